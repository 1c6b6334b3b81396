#pragma once

// A club with its bookkeeping database of the business year 2024, liable to VAT, and a test
// context around it: what the bookkeeping windows are tried on.

#include "TestAppContext.h"
#include "TestInstallation.h"

#include "bookkeeping/BookkeepingModule.h"
#include "bookkeeping/ui/TfKonten.h"
#include "foundation/data/CurrentClub.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"

#include <gtest/gtest.h>

namespace qel::test {

class BookkeepingWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_install = m_access == Access::Server
                        ? std::make_unique<test::TestInstallation>(Access::Server, QStringLiteral("GÄRTNERIN"), true)
                        : std::make_unique<test::TestInstallation>(Access::Embedded);
        m_verein = std::make_unique<TVEREIN>(m_install->state);
        m_dm = std::make_unique<TDM>(m_install->state, m_verein.get());
        ASSERT_TRUE(m_dm->ConnectIB());
        m_context = std::make_unique<test::TestAppContext>(m_dm->IB());
        ASSERT_TRUE(ExecuteIBSQL(m_dm->IB(), QStringLiteral("insert into T_VEREINE (ID_VE, VEREIN, NAME, ORT, STPFLICHT) "
                                                            "values (42, 'Sonnenschein', 'Sonnenschein e.V.', 'Görlitz', 'J')")));
        m_install->state.pID_VE = 42;
        m_bu = std::make_unique<TDMBu>(m_install->state, *m_dm, *m_context, m_verein.get());
        ASSERT_TRUE(m_bu->ConnectToFiBu());
        m_context->bookkeepingOverride = m_bu.get();
        m_context->state().gjahr = Year;
    }

    ScriptedPrompter& prompter() { return m_context->scriptedPrompter(); }
    db::Database& fb() { return m_bu->FB(); }
    int count(const QString& sql)
    {
        return GetIBSQLResult(fb(), QStringLiteral("N"), sql).toInt();
    }
    // The overview of the year with the delivered chart taken over.
    std::unique_ptr<TfKonten> overviewWithChart()
    {
        prompter().expectQuestion(Prompter::Answer::Yes);
        return std::make_unique<TfKonten>(*m_context);
    }
    bool locate(TfrTabG& grid, const QString& account)
    {
        RecordSet& set = grid.CD();
        for (int row = 0; row < set.rowCount(); ++row) {
            if (set.value(row, set.fieldIndex(QStringLiteral("KONTO"))).toString() == account) {
                set.setCurrentRow(row);
                return true;
            }
        }
        return false;
    }

    static constexpr int Year = 2024;
    // A derived fixture of two seats sets Access::Server (after checking serverAddress()) before
    // this SetUp: the program's databases are then reached through the test server.
    Access m_access = Access::Embedded;
    std::unique_ptr<test::TestInstallation> m_install;
    std::unique_ptr<TVEREIN> m_verein;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<test::TestAppContext> m_context;
    std::unique_ptr<TDMBu> m_bu;
};

} // namespace qel::test
