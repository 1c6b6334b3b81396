#pragma once

// A takeover run on a real main database from tables written in the predecessor's format.

#include "TakeoverFixtures.h"
#include "TestDatabase.h"

#include "exchange/takeover/TakeoverRun.h"
#include "exchange/takeover/TakeoverSteps.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qel::exchange {

inline int stepIndex(const QString& caption)
{
    const std::vector<TakeoverStep>& steps = TakeoverSteps();
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].caption == caption)
            return int(i);
    }
    return -1;
}

// The steps of federation, clubs and catalogs.
inline QList<int> federationAndClubSteps()
{
    QList<int> steps;
    for (const char* caption : {"Anreden", "Auszeichnungen", "Wahlfunktionen", "Sonderfunktionen", "Flurstücksklassen",
                                "Standorte", "Verband", "Vereine", "Abrechnungseinstellungen Verband",
                                "Abrechnungseinstellungen Verein", "Verpächter", "Flurstücke", "VB-Vorstände", "VE-Vorstände"})
        steps << stepIndex(QString::fromUtf8(caption));
    return steps;
}

inline QList<int> allSteps()
{
    QList<int> all;
    for (size_t i = 0; i < TakeoverSteps().size(); ++i)
        all << int(i);
    return all;
}

class TakeoverTest : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        test::WriteTakeoverFolder(m_folder.path());
        m_settings.sourceFolder = m_folder.path();
        m_settings.clublessNumber = QStringLiteral("99");
        m_settings.businessYear = 2012;
        m_view.memo = [this](const QString& line) { memo << line; };
        m_view.error = [this](const QString& line) { errors << line; };
        m_view.counters = [this](int rows, int written, int failed) { counters = {rows, written, failed}; };
        m_view.keepGoing = [this] { return !m_cancel; };
    }

    TakeoverOutcome run(const QList<int>& steps, std::function<void(int)> done = {})
    {
        return RunTakeover(db(), m_settings, steps, m_view, done);
    }
    TakeoverOutcome run(const QStringList& captions)
    {
        QList<int> steps;
        for (const QString& caption : captions)
            steps << stepIndex(caption);
        return run(steps);
    }

    std::vector<VarArray> rows(const QString& sql)
    {
        return UnitOfWork::read(db(), [&](db::Transaction& t) {
            std::vector<VarArray> result;
            db::Statement statement(t, sql);
            db::ResultSet set = statement.open();
            while (set.next())
                result.push_back(set.row());
            return result;
        });
    }
    Value one(const QString& sql)
    {
        const std::vector<VarArray> found = rows(sql);
        return found.empty() ? Value() : found.front().front();
    }
    void exec(const QString& sql, const db::Params& params = {})
    {
        UnitOfWork::run(db(), [&](db::Transaction& t) { db::Statement(t, sql).execute(params); });
    }
    // A club 42 with a member 7, as a club form would have made it: its number with zeros.
    void addClubWithMember()
    {
        exec(QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (5, '0042', 'Alt')"));
        exec(QStringLiteral("insert into T_MITGL (ID_MG, ID_VE, MNR, NAME, VORNAME) values (70, 5, 7, 'Müller', 'Änne')"));
    }
    // Everything the steps write, for comparing two runs.
    QString contents(const std::vector<const char*>& more = {})
    {
        QStringList dump;
        std::vector<const char*> queries =
             {"select * from T_ANREDEN order by ANREDE", "select * from T_AUSZEICHNUNG order by 1",
              "select * from T_WFUNKTIONEN order by 1", "select * from T_SOFUNKTIONEN order by 1",
              "select * from T_KLASS_FLURST order by 1", "select * from T_GEMARKUNG_SATZ order by 1, 2",
              "select * from T_VERBAND", "select * from T_VEREINE order by ID_VE", "select * from T_ABRVORG_VB",
              "select * from T_LAUBENVER_POS_VB", "select ID_VE, JAHR, ID_KA, BEZUG, EBETRAG from T_VE_SOLL order by 1, 2, 3",
              "select * from T_ABRVORG_VE", "select * from T_VE_ABR_BASIS", "select * from T_LAUBENVER_POS",
              "select * from T_VERPACHT order by ID_VP", "select * from T_FLURST order by ID_FL",
              "select * from T_FLURST_PACHT", "select * from T_VB_VORSTAND", "select * from T_VE_VORSTAND",
              "select ID_VB, JAHR, ID_KA, EBETRAG from T_KA_VB order by 1, 2, 3"};
        queries.insert(queries.end(), more.begin(), more.end());
        for (const char* sql : queries) {
            for (const VarArray& row : rows(QString::fromLatin1(sql))) {
                QStringList values;
                for (const Value& value : row)
                    values << value.toString();
                dump << values.join(QLatin1Char('|'));
            }
        }
        return dump.join(QLatin1Char('\n'));
    }

    QTemporaryDir m_folder;
    TakeoverSettings m_settings;
    TakeoverView m_view;
    bool m_cancel = false;
    QStringList memo;
    QStringList errors;
    std::tuple<int, int, int> counters;
};

} // namespace qel::exchange
