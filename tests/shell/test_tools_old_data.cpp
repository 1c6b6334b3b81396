// "alte Daten löschen" on real databases: every kind up to and including the year, its
// positions with it, the next year untouched; one transaction per kind; a report of what went.

#include "TestDatabase.h"

#include "shell/tools/OldDataDeletion.h"

#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/SqlHelpers.h"

#include <gtest/gtest.h>

using namespace qel;

namespace {

// Tables of windows not built yet, with the columns the deletion reads.
void ensureTable(db::Database& database, const QString& table, const QString& columns)
{
    // Looks the table up in RDB$RELATIONS and creates it with the given columns only when it is
    // absent, so the setup works whether or not the template already has it.
    const bool exists = GetIBSQLResult(database, QStringLiteral("N"),
                                       QStringLiteral("select count(*) as N from RDB$RELATIONS where RDB$RELATION_NAME = ?"),
                                       {table})
                            .toInt() > 0;
    if (!exists) {
        ASSERT_TRUE(ExecuteIBSQL(database, QStringLiteral("create table %1 (%2)").arg(table, columns)));
    }
}

void run(db::Database& database, const QString& sql, const db::Params& params = {})
{
    // Prints the failing statement. An ASSERT inside a void helper returns only from the helper,
    // so the calling test goes on after a failure.
    ASSERT_TRUE(ExecuteIBSQL(database, sql, params)) << sql.toStdString();
}

class OldData : public ::testing::Test {
protected:
    void SetUp() override
    {
        db::Database& m = main();
        ensureTable(m, QStringLiteral("T_MITGL_ZEITUNG"), QStringLiteral("ID_MG integer, JAHR integer"));
        ensureTable(m, QStringLiteral("T_PARZ_LAUBENVERS"), QStringLiteral("ID_PZ integer, JAHR integer"));
        ensureTable(m, QStringLiteral("T_HAUPT_WZ_ABL"), QStringLiteral("ID_ABL integer, ID_VE integer, ZNUMMER varchar(25), DATUM date"));
        db::Database& f = fibu();
                ensureTable(f, QStringLiteral("T_KONTENGR"), QStringLiteral("GRUPPE varchar(10), JAHR integer"));
        ensureTable(f, QStringLiteral("T_BUCHJOURNAL"), QStringLiteral("ID integer, JAHR integer"));

        // The two data sets straddle the cut: ID 1 is dated on the last day of 2022 and ID 2 on
        // the first day of 2023. Deleting up to 2022 must remove ID 1 and keep ID 2.
        const QDate last(2022, 12, 31), first(2023, 1, 1);
        // ID 1 gets two positions and ID 2 one, so the positions left afterwards show which head
        // survived.
        for (const auto& [id, date, positions] : {std::tuple{1, last, 2}, std::tuple{2, first, 1}}) {
            for (const QString& kind : {QStringLiteral("VE"), QStringLiteral("VB")}) {
                // Both invoice kinds, VE and VB, use the same IDs; their table names are built as
                // T_VE_ or T_VB_ plus REKOPF or REPOS.
                run(m, QStringLiteral("insert into T_%1_REKOPF (ID_RE, RENR, DATUM) values (?, ?, ?)").arg(kind), {id, QString::number(id), date});
                for (int pos = 1; pos <= positions; ++pos)
                    run(m, QStringLiteral("insert into T_%1_REPOS (ID_RE, POS) values (?, ?)").arg(kind), {id, pos});
            }
            run(m, QStringLiteral("insert into T_MG_SOLL (ID_SOLL, JAHR, DATUM) values (?, ?, ?)"), {id, date.year(), date});
            run(m, QStringLiteral("insert into T_VE_SOLL (ID_SOLL, JAHR) values (?, ?)"), {id, date.year()});
            run(m, QStringLiteral("insert into T_PARZ_WZ_ABL (ID_ABL, ID_PZ, ZNUMMER, DATUM) values (?, 1, 'W1', ?)"), {id, date});
            run(m, QStringLiteral("insert into T_HAUPT_WZ_ABL (ID_ABL, ID_VE, ZNUMMER, DATUM) values (?, 1, 'H1', ?)"), {id, date});
            run(m, QStringLiteral("insert into T_MITGL_ARBL (ID_MG, POS, DATUM) values (1, ?, ?)"), {id, date});
            run(m, QStringLiteral("insert into T_MITGL_ZEITUNG (ID_MG, JAHR) values (1, ?)"), {date.year()});
            run(m, QStringLiteral("insert into T_PARZ_LAUBENVERS (ID_PZ, JAHR) values (1, ?)"), {date.year()});
            // Bookkeeping rows go into the separate Fibu database: a booking, a batch, an account
            // and an asset per year.
            run(f, QStringLiteral("insert into T_BUCHUNG (ID_BUCH, DATUM, JAHR, KONTO, GELDKONTO, BETRAG) values (?, ?, ?, '1000', '1200', 5)"),
                {id, date, date.year()});
            run(f, QStringLiteral("insert into T_BUCHSTAPEL (ID_STAPEL, JAHR) values (?, ?)"), {id, date.year()});
            run(f, QStringLiteral("insert into T_KONTEN (KONTO, JAHR) values ('1000', ?)"), {date.year()});
            // RESTDAUER 0 marks these assets as fully written off.
            run(f, QStringLiteral("insert into T_ANLAGEN (ID_ANL, ANLNR, JAHR, RESTDAUER) values (?, ?, ?, 0)"), {id, id, date.year()});
        }
        // One position for each of the two member charges.
        run(m, QStringLiteral("insert into T_MG_SOLL_VERBRAUCH (ID_SOLL, POS, VERBRAUCH) values (1, 1, 12)"));
        run(m, QStringLiteral("insert into T_MG_SOLL_VERBRAUCH (ID_SOLL, POS, VERBRAUCH) values (2, 1, 14)"));
        run(f, QStringLiteral("insert into T_ANLAGEN (ID_ANL, ANLNR, JAHR, RESTDAUER) values (3, 3, 2022, 4)")); // not yet written off
        // 2022 is closed: only the deletion of old data passes its lock.
        run(f, QStringLiteral("insert into T_JAHRABSCHLUSS (ID_MANDANT, JAHR) values (0, 2022)"));
    }

    db::Database& main() { return m_main.db(); }
    db::Database& fibu() { return m_fibu.db(); }
    int count(db::Database& database, const QString& table)
    {
        return GetIBSQLResult(database, QStringLiteral("N"), QStringLiteral("select count(*) as N from %1").arg(table)).toInt();
    }
    // Builds a request for the given year with every kind from OldDataKinds selected.
    OldDataRequest everything(int year)
    {
        OldDataRequest r;
        r.year = year;
        for (OldDataKind kind : OldDataKinds())
            r.kinds.insert(kind);
        return r;
    }

    test::TestDatabase m_main{test::Template::Main};
    test::TestDatabase m_fibu{test::Template::Fibu};
};

TEST_F(OldData, EverythingUpToTheYearGoesWithItsPositionsAndTheNextYearStays)
{
    QList<int> progress;
    // The bookkeeping database is passed as a callback that returns it on demand, rather than as
    // an open connection.
    const OldDataReport report = DeleteOldData(main(), [this] { return &fibu(); }, everything(2022),
                                               [&](int p) { progress << p; });
    EXPECT_TRUE(report.failure.isEmpty()) << report.failure.toStdString();
    // One progress step of 10 per kind up to 90, then a final 0.
    EXPECT_EQ(progress, (QList<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 0}));

    // Rows left per table. VE invoice 1 goes with its two positions. The VB tables keep 2 heads
    // and 3 positions, because without the federation flag only VE invoices are deleted. Asset 3
    // stays beside the 2023 asset because it is still being written off.
    const struct { bool onMain; const char* table; int left; } expected[] = {
        {true, "T_VE_REKOPF", 1}, {true, "T_VE_REPOS", 1}, {true, "T_VB_REKOPF", 2}, {true, "T_VB_REPOS", 3},
        {true, "T_MG_SOLL", 1}, {true, "T_MG_SOLL_VERBRAUCH", 1}, {true, "T_VE_SOLL", 1},
        {true, "T_PARZ_WZ_ABL", 1}, {true, "T_HAUPT_WZ_ABL", 1}, {true, "T_MITGL_ARBL", 1},
        {true, "T_MITGL_ZEITUNG", 1}, {true, "T_PARZ_LAUBENVERS", 1},
        {false, "T_BUCHUNG", 1}, {false, "T_BUCHSTAPEL", 1}, {false, "T_KONTEN", 1}, {false, "T_ANLAGEN", 2},
    };
    for (const auto& e : expected)
        EXPECT_EQ(count(e.onMain ? main() : fibu(), QString::fromUtf8(e.table)), e.left) << e.table;
    // What stays is the next year's (and the asset still being written off).
    EXPECT_EQ(GetIBSQLResult(main(), QStringLiteral("ID_RE"), QStringLiteral("select ID_RE from T_VE_REPOS")).toInt(), 2);
    EXPECT_EQ(GetIBSQLResult(fibu(), QStringLiteral("N"), QStringLiteral("select min(JAHR) as N from T_ANLAGEN")).toInt(), 2022);

    // The counts match the setup: Sollstellungen 2 is one member charge plus one club charge, with
    // 1 position. Zählerablesungen 2 is one parcel reading plus one main meter reading. Buchungen
    // 2 matches the one booking and one batch of 2022 removed from T_BUCHUNG and T_BUCHSTAPEL.
    EXPECT_EQ(report.text(), QStringLiteral("Gelöscht wurden:\n"
                                            "Rechnungen: 1 (mit 2 Positionen)\n"
                                            "Sollstellungen: 2 (mit 1 Positionen)\n"
                                            "Zählerablesungen: 2\n"
                                            "Arbeitsleistungen: 1\n"
                                            "Zeitungsbezug: 1\n"
                                            "Laubenversicherungen: 1\n"
                                            "Buchungen: 2\n"
                                            "Kontenpläne: 1\n"
                                            "Anlagen: 1"));
}

TEST_F(OldData, TheFederationsInvoicesInTheFederationEdition)
{
    OldDataRequest r;
    r.year = 2022;
    // With the federation flag the 2022 VB invoice goes and both VE invoices stay, the reverse of
    // the default edition.
    r.federation = true;
    r.kinds = {OldDataKind::Rechnungen};
    // No bookkeeping callback is given, since only a main-database kind is chosen.
    DeleteOldData(main(), {}, r);
    EXPECT_EQ(count(main(), QStringLiteral("T_VB_REKOPF")), 1);
    EXPECT_EQ(count(main(), QStringLiteral("T_VB_REPOS")), 1);
    EXPECT_EQ(count(main(), QStringLiteral("T_VE_REKOPF")), 2);
}

// Invoices and charges of the next year written in December of the year deleted stay, in both
// editions; the year's own invoices and charges go with it.
TEST_F(OldData, TheNextYearsChargesAndInvoicesWrittenInDecemberStay)
{
    const QDate december(2022, 12, 15);
    // Charge 5 belongs to 2023 but is dated December 2022; charge 6 belongs to 2022 with the same
    // date, so only 6 may go.
    run(main(), QStringLiteral("insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, DATUM, RENR) values (5, 7, 2023, ?, 'M-5')"), {december});
    run(main(), QStringLiteral("insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, DATUM, RENR) values (6, 7, 2022, ?, 'M-6')"), {december});
    run(main(), QStringLiteral("insert into T_MG_SOLL_VERBRAUCH (ID_SOLL, POS, VERBRAUCH) values (5, 1, 3)"));
    run(main(), QStringLiteral("insert into T_VE_SOLL (ID_SOLL, ID_VE, BEZUG, JAHR, RENR) values (5, 3, 'V', 2023, 'V-5')"));
    // Invoices carry the RENR of these charges; M-5 belongs to the 2023 charge and must stay, M-6
    // must go.
    for (const auto& [id, renr] : {std::pair{5, "M-5"}, std::pair{6, "M-6"}}) {
        run(main(), QStringLiteral("insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, DATUM) values (?, ?, 7, ?)"),
            {id, QString::fromLatin1(renr), december});
        run(main(), QStringLiteral("insert into T_VE_REPOS (ID_RE, POS) values (?, 1)"), {id});
    }
    run(main(), QStringLiteral("insert into T_VB_REKOPF (ID_RE, RENR, ID_VE, DATUM) values (5, 'V-5', 3, ?)"), {december});
    run(main(), QStringLiteral("insert into T_VB_REPOS (ID_RE, POS) values (5, 1)"));

    // Both editions run one after the other on the same data, so each must spare the next year's
    // rows.
    for (const bool federation : {false, true}) {
        OldDataRequest r;
        r.year = 2022;
        r.federation = federation;
        r.kinds = {OldDataKind::Rechnungen, OldDataKind::Sollstellungen};
        const OldDataReport report = DeleteOldData(main(), {}, r);
        EXPECT_TRUE(report.failure.isEmpty()) << report.failure.toStdString();
    }
    const auto ids = [&](const QString& sql) {
        QStringList found;
        // A read-only transaction collects the first column of every row into a comma-separated
        // list.
        db::Transaction t(main(), db::Transaction::Mode::ReadOnly);
        db::Statement statement(t, sql);
        db::ResultSet rows = statement.open();
        while (rows.next())
            found << rows.value(0).toString();
        return found.join(QLatin1Char(','));
    };
    // 2 is the 2023 row from setup and 5 the next year's entry written in December; 1 and 6 are
    // gone.
    EXPECT_EQ(ids(QStringLiteral("select ID_SOLL from T_MG_SOLL order by 1")), QStringLiteral("2,5"));
    EXPECT_EQ(ids(QStringLiteral("select ID_SOLL from T_MG_SOLL_VERBRAUCH order by 1")), QStringLiteral("2,5"));
    EXPECT_EQ(ids(QStringLiteral("select ID_SOLL from T_VE_SOLL order by 1")), QStringLiteral("2,5"));
    EXPECT_EQ(ids(QStringLiteral("select ID_RE from T_VE_REKOPF order by 1")), QStringLiteral("2,5"));
    EXPECT_EQ(ids(QStringLiteral("select distinct ID_RE from T_VE_REPOS order by 1")), QStringLiteral("2,5"));
    EXPECT_EQ(ids(QStringLiteral("select ID_RE from T_VB_REKOPF order by 1")), QStringLiteral("2,5"));
    EXPECT_EQ(ids(QStringLiteral("select distinct ID_RE from T_VB_REPOS order by 1")), QStringLiteral("2,5"));
}

TEST_F(OldData, NothingChosenDeletesNothingAndStillReportsProgress)
{
    OldDataRequest r;
    // No kinds are selected.
    r.year = 2030;
    QList<int> progress;
    const OldDataReport report = DeleteOldData(main(), [this] { return &fibu(); }, r, [&](int p) { progress << p; });
    EXPECT_EQ(report.text(), QStringLiteral("Es wurden keine Daten gelöscht."));
    // There are still ten progress calls, the same number as in a full run.
    EXPECT_EQ(progress.size(), 10);
    EXPECT_EQ(count(main(), QStringLiteral("T_VE_REKOPF")), 2);
    EXPECT_EQ(count(fibu(), QStringLiteral("T_BUCHUNG")), 2);
}

TEST_F(OldData, AFailingKindIsRolledBackAndEndsTheRunKeepingWhatWasDone)
{
    // A trigger that refuses to delete 2022 newspaper rows makes the newspaper kind fail.
    run(main(), QStringLiteral("create exception E_GESPERRT 'gesperrt'"));
    run(main(), QStringLiteral("create trigger T_ZEITUNG_BD for T_MITGL_ZEITUNG before delete as begin "
                               "if (old.JAHR = 2022) then exception E_GESPERRT; end"));
    // An extra 2021 row gives three newspaper rows (2021, 2022, 2023); after the rollback all
    // three must be back.
    run(main(), QStringLiteral("insert into T_MITGL_ZEITUNG (ID_MG, JAHR) values (2, 2021)"));
    int bookkeepingAsked = 0;
    const OldDataReport report = DeleteOldData(main(), [&]() -> db::Database* { ++bookkeepingAsked; return &fibu(); },
                                               everything(2022));
    EXPECT_TRUE(report.failure.startsWith(QStringLiteral("Zeitungsbezug: "))) << report.failure.toStdString();
    EXPECT_EQ(count(main(), QStringLiteral("T_VE_REKOPF")), 1);      // before: done
    EXPECT_EQ(count(main(), QStringLiteral("T_MITGL_ZEITUNG")), 3);  // the failing kind: all of it back
    EXPECT_EQ(count(main(), QStringLiteral("T_PARZ_LAUBENVERS")), 2); // after: not run
    // The failure ends the run before any bookkeeping kind, so the database callback is never
    // called.
    EXPECT_EQ(bookkeepingAsked, 0);
    EXPECT_TRUE(report.text().contains(QStringLiteral("Abgebrochen wegen eines Fehlers:")));
}

TEST_F(OldData, BookkeepingKindsAreSkippedWithoutTheirDatabase)
{
    OldDataRequest r = everything(2022);
    // A callback returning nullptr means there is no bookkeeping connection. Those kinds are then
    // reported as skipped rather than as a failure, and the bookkeeping rows stay.
    const OldDataReport report = DeleteOldData(main(), [] { return nullptr; }, r);
    EXPECT_TRUE(report.failure.isEmpty());
    EXPECT_EQ(count(fibu(), QStringLiteral("T_BUCHUNG")), 2);
    EXPECT_TRUE(report.text().endsWith(QStringLiteral("Anlagen: übersprungen (keine Verbindung zur Buchhaltung)")));
}

} // namespace
