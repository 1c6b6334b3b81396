// The windows a club works in, opened on what the takeover brought: the member list, a plot
// form and the accounts overview.

#include "BookkeepingFixtures.h"
#include "MemberPlotFixtures.h"
#include "TakeoverFixtures.h"
#include "TakeoverTest.h"
#include "TestAppContext.h"
#include "TestInstallation.h"

#include "bookkeeping/BookkeepingModule.h"
#include "bookkeeping/ui/TfKonten.h"
#include "foundation/data/CurrentClub.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"
#include "foundation/sql/SqlHelpers.h"
#include "members_plots/ui/TfMitglieder.h"
#include "members_plots/ui/TfParzMask.h"
#include "members_plots/ui/TfParzellen.h"

#include <QDir>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace qel::exchange {
namespace {

// Each test gets a fresh temporary folder and an embedded installation; m_bu is left empty here
// and is built by the test only after the club id the takeover wrote has been set into the state
// and the context.
class TakeoverWindows : public ::testing::Test {
protected:
    // All source tables and the bookkeeping folder are written before any takeover runs; business
    // and bookkeeping years are both 2012, the year in the FIBU/2012 path, and the context's gjahr
    // is set to the same year.
    void SetUp() override
    {
        test::WriteTakeoverFolder(m_folder.path());
        test::WriteMemberPlotTables(m_folder.path());
        test::WriteTaxCodeTable(m_folder.path());
        m_settings.sourceFolder = m_folder.path();
        m_settings.fromFederation = false;
        m_settings.businessYear = 2012;
        m_settings.bookkeepingYear = 2012;
        m_settings.bookkeepingFolder = QDir(m_folder.path()).filePath(QStringLiteral("FIBU/2012"));
        test::WriteBookkeepingFolder(m_settings.bookkeepingFolder);

        m_install = std::make_unique<test::TestInstallation>(test::Access::Embedded);
        m_verein = std::make_unique<TVEREIN>(m_install->state);
        m_dm = std::make_unique<TDM>(m_install->state, m_verein.get());
        // A fatal assertion in SetUp makes gtest skip the test body, so no test runs on a failed
        // connection.
        ASSERT_TRUE(m_dm->ConnectIB());
        // The context is built on the same connection the takeover writes to, so the windows
        // opened later read the rows the takeover wrote.
        m_context = std::make_unique<test::TestAppContext>(m_dm->IB());
        m_context->state().gjahr = 2012;
    }

    ScriptedPrompter& prompter() { return m_context->scriptedPrompter(); }
    // The error messages the windows showed.
    QStringList shownErrors()
    {
        // Keeps only messages of the Error kind, in the order they were recorded, so an empty
        // result means no window reported an error through the prompter.
        QStringList found;
        for (const ScriptedPrompter::Message& message : prompter().messages()) {
            if (message.kind == ScriptedPrompter::MessageKind::Error)
                found << message.text;
        }
        return found;
    }

    QTemporaryDir m_folder;
    TakeoverSettings m_settings;
    std::unique_ptr<test::TestInstallation> m_install;
    std::unique_ptr<TVEREIN> m_verein;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<test::TestAppContext> m_context;
    // Stays null until the test creates it after the first takeover run, once a club id exists.
    std::unique_ptr<TDMBu> m_bu;
};

TEST_F(TakeoverWindows, TheMemberListAPlotFormAndTheAccountsOverviewOpenOnTheTakenOverData)
{
    TakeoverView view;
    QStringList errors;
    view.error = [&](const QString& line) { errors << line; };
    QList<int> mainSteps;
    // The first run takes these nine steps, looked up by caption; the bookkeeping steps run
    // separately later because they read settings.bookkeeping, which is only set once the club's
    // bookkeeping connection exists.
    for (const char* caption : {"Vereine", "Verpächter", "Flurstücke", "Mitglieder", "Parzellen", "Stromdaten", "Wasserdaten",
                                "Laubenversicherungen", "Steuer-Codes (Umsatzsteuer)"})
        mainSteps << stepIndex(QString::fromUtf8(caption));
    // Any outcome other than Finished ends the test, since the windows below need the written
    // rows.
    ASSERT_EQ(RunTakeover(m_dm->IB(), m_settings, mainSteps, view), TakeoverOutcome::Finished);

    // Club 42 is the current client; its bookkeeping database is made on connecting.
    const int club = GetIBSQLResult(m_dm->IB(), QStringLiteral("ID_VE"), QStringLiteral("select ID_VE from T_VEREINE where VNR = '42'")).toInt();
    // toInt yields 0 when no row with VNR '42' was found, so a club id of 0 or less means the
    // takeover did not write that club.
    ASSERT_GT(club, 0);
    // The club id must be in both the installation state and the context before TDMBu is built and
    // ConnectToFiBu is called.
    m_install->state.pID_VE = club;
    m_context->setCurrentClub(club);
    m_bu = std::make_unique<TDMBu>(m_install->state, *m_dm, *m_context, m_verein.get());
    ASSERT_TRUE(m_bu->ConnectToFiBu());
    m_context->bookkeepingOverride = m_bu.get();
    // The callback reads m_bu each time it is called; it captures this, so it must not be called
    // after the fixture is gone.
    m_settings.bookkeeping = [this] { return BookkeepingConnection{&m_bu->FB(), m_bu->aMandant.ID}; };
    // Every yes/no question of the second run is answered yes.
    view.askYesNo = [](const QString&) { return true; };
    ASSERT_EQ(RunTakeover(m_dm->IB(), m_settings,
                          {stepIndex(QStringLiteral("Konten eines Jahres")), stepIndex(QStringLiteral("Anlagen")),
                           stepIndex(QStringLiteral("Rechnungen")), stepIndex(QStringLiteral("Buchungen"))},
                          view),
              TakeoverOutcome::Finished);
    // Errors from both runs are collected in one list; some may occur, but none may mention the
    // Geschäftsjahr.
    for (const QString& line : errors)
        EXPECT_FALSE(line.contains(QStringLiteral("Geschäftsjahr"))) << line.toStdString();

    {
        // Each window lives in its own block, so it is destroyed before the next one is opened.
        TfMitglieder members(*m_context);
        RecordSet& rows = members.frTab()->CD();
        // The O'Brien lookup also checks that a name with an apostrophe arrives exactly as
        // written.
        EXPECT_GE(rows.rowCount(), 2);
        EXPECT_TRUE(rows.locate("NAME", QStringLiteral("O'Brien")));
    }
    {
        TfParzellen plots(*m_context);
        RecordSet& rows = plots.frTab()->CD();
        // locate moves to the plot with GARTEN 12; the double click below is expected to open the
        // form on that row, which shownGarden then confirms.
        ASSERT_TRUE(rows.locate("GARTEN", QStringLiteral("12")));
        QString shownGarden;
        // The mask runner takes the place of showing the form: it reads the GARTEN editor, cancels
        // and returns the form's result, so no dialog waits for input.
        plots.setMaskRunner([&](TfParzMask& form) {
            // If the GARTEN editor is not a QLineEdit, shownGarden stays empty and the check below
            // fails.
            if (auto* garden = qobject_cast<QLineEdit*>(form.editorFor(QStringLiteral("GARTEN"))))
                shownGarden = garden->text();
            form.okCancel()->cancel();
            return form.result();
        });
        plots.frTabGridDblClick();
        EXPECT_EQ(shownGarden, QStringLiteral("12"));
    }
    {
        // The predecessor has no account groups: the overview offers the standard ones.
        prompter().expectQuestion(Prompter::Answer::No);
        // The No answer queued above is used by the question the overview asks while it is being
        // built.
        TfKonten accounts(*m_context);
        EXPECT_EQ(accounts.frTabKonten()->CD().rowCount(), 3);
    }
    // Only prompter errors are checked here; errors of the takeover runs went to view.error
    // instead.
    EXPECT_EQ(shownErrors(), QStringList());
}

} // namespace
} // namespace qel::exchange
