// The member charge runs on a real database: what they write through P_SET_MG_SOLL, reruns,
// invoiced rows, errors of one member, progress, and the procedures they read.

#include "BillingTestSupport.h"

#include "billing/charges/ChargeEngine.h"
#include "billing/charges/ChargeContext.h"
#include "billing/charges/FirebirdChargeDataSource.h"

#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::charges;
using qel::test::money;

namespace {

constexpr int Year = 2024;

// Fixture for club 1 with members 10, 11 and 12, one parcel of 2000 m² and five plots. Members 10
// and 11 each get six open charge rows for Year, and each test checks what the computation leaves
// in T_MG_SOLL. Member 12 is created with "J". The runs count only members 10 and 11, and the
// newspaper count leaves member 12's copies out, so that member stands for the archived one.
class ChargeRuns : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        data.club(1);
        data.member(10, 1);
        data.member(11, 1);
        data.member(12, 1, {}, QStringLiteral("J"));
        // Status 'P' makes member 11 the passive member. The runs then give it 0 on cost type 1000
        // where member 10 pays 30.
        exec("update T_MITGL set STATUS = 'P' where ID_MG = 11");
        // Settings of club 1 for Year; a run without them stops (see
        // MissingSettingsStopTheRunAndWriteNothing). SOLL_PFLICHTSTUNDEN 10 is the hours due.
        // Member 10 did 6, so 4 hours at 15 give the 60 of cost type 6300. Plot 101's arbour of 30
        // is above LIM_FLAECHE_LAUBE 24 and owes tax B, while plot 100's 20 owes tax A.
        exec("insert into T_ABRVORG_VE (ID_VE, JAHR, MODUS_PACHTZINS, MODUS_PACHTZINS_OEFF, CALC_GSA, CALC_GSB, "
             "LIM_FLAECHE_LAUBE, SOLL_PFLICHTSTUNDEN, APPEND_JAHR) values (1, ?, 'F', 'G', 'J', 'J', 24, 10, 'N')", {Year});
        // The parcel's EPACHT 0.25 is the lease price per m²: 400 × 0.25 = 100 and 300 × 0.25 = 75
        // for cost type 5000. Its 2000 m² minus the 1200 m² occupied gives the public area.
        exec("insert into T_FLURST (ID_FL, ID_VE, GEMARKUNG, FLURSTUECK, FLAECHE, EPACHT, GSBPFLICHTIG) "
             "values (1, 1, 'Lindenau', '12/3', 2000, 0.25, 'J')");
        // District rates of the parcel's GEMARKUNG, read by the tax procedures and by
        // ComputedTaxA/ComputedTaxB.
        exec("insert into T_GEMARKUNG_SATZ (GEMARKUNG, JAHR, BODENWERT, HEBESATZ_A, HEBESATZ_B) values ('Lindenau', ?, 10, 300, 500)",
             {Year});
        // Member 10 holds plots 100, 101 and the virtual 104, and member 11 holds 102. Plot 103
        // has no member, so idMg 0 is written as NULL. The occupied physical area is 400 + 300 +
        // 500 = 1200 m².
        plot(100, 10, "1", "", "400", "20");
        plot(101, 10, "2", "a", "300", "30");
        plot(102, 11, "3", "", "500", "10");
        plot(103, 0, "4", "", "200", "10");
        plot(104, 10, "5", "", "50", "0", "V");
        // Member 10's hours: 6 in Year count for this year's run. The 9 of 2023 are used only when
        // the 2023 row is computed in MemberEntryPoints.
        exec("insert into T_MITGL_ARBL (ID_MG, DATUM, POS, STUNDEN) values (10, '2024-04-13', 1, 6)");
        exec("insert into T_MITGL_ARBL (ID_MG, DATUM, POS, STUNDEN) values (10, '2023-04-13', 1, 9)");
        // Open rows of six cost types for members 10 and 11, as quantity and unit price. The runs
        // fill in quantities and totals: 1000 at 30, 1020 per m² at 0.10, 6300 at 15 per missing
        // hour. The others start at 0.
        for (int member : {10, 11}) {
            data.memberCharge(member, Year, 1000, "1", "30");
            data.memberCharge(member, Year, 1020, "0", "0.10");
            data.memberCharge(member, Year, 5000, "0", "0");
            data.memberCharge(member, Year, 4000, "0", "0");
            data.memberCharge(member, Year, 5200, "0", "0");
            data.memberCharge(member, Year, 6300, "0", "15");
        }
    }

    // Runs one statement on the test database outside any fixture transaction; params bind to the
    // '?' marks in order.
    void exec(const char* sql, const db::Params& params = {})
    {
        ExecuteIBSQL(db(), QString::fromUtf8(sql), params);
    }

    // Inserts one plot of club 1 on parcel 1. An idMg of 0 becomes NULL, area and arbour go
    // through money(), and kl defaults to "P" (plot 104 passes "V").
    void plot(int idPz, int idMg, const char* garden, const char* att, const char* area, const char* arbour,
              const char* kl = "P")
    {
        exec("insert into T_PARZ (ID_PZ, ID_VE, ID_FL, ID_MG, GARTEN, ATT, FLAECHE, LFLAECHE, KL) values (?, 1, 1, ?, ?, ?, ?, ?, ?)",
             {idPz, idMg ? Value(idMg) : Value(), garden, att, money(area), money(arbour), kl});
    }

    // The rows of a select as text, one line each, NULL spelled out.
    QStringList rowsAsText(const QString& sql)
    {
        db::Transaction t(db(), db::Transaction::Mode::ReadOnly);
        db::Statement s(t, sql);
        db::ResultSet rs = s.open();
        QStringList rows;
        while (rs.next()) {
            QStringList cells;
            for (const Value& v : rs.row())
                cells << (v.isEmpty() ? QStringLiteral("NULL") : v.toString());
            // Cells are joined by '|', so expectations such as "10|4|Z" list the columns in select
            // order.
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    // Every stored charge in key order (the date of the computation left out).
    QStringList snapshot()
    {
        // Ordered by ID_SOLL, so two snapshots differ when a row is re-inserted under a new key,
        // not only when a value changes.
        return rowsAsText(QStringLiteral(
            "select ID_SOLL, ID_MG, JAHR, ID_KA, coalesce(ID_PZ, 0), GARTEN, ATT, BMENGE, EBETRAG, GBETRAG, TEXT, ZUSATZ, "
            "ANHANG, ZNUMMER, PARZELLEN, SIGNATUR, RENR from T_MG_SOLL order by ID_SOLL"));
    }

    // GBETRAG of one member's row of Year for a cost type. idPz 0 selects the row without a plot,
    // because NULL plots are coalesced to 0.
    Money total(int idMg, int ka, int idPz = 0)
    {
        return data.value(QStringLiteral("G"), QStringLiteral("select GBETRAG as G from T_MG_SOLL where ID_MG = ? and ID_KA = ? "
                                                              "and JAHR = ? and coalesce(ID_PZ, 0) = ?"),
                          {idMg, ka, Year, idPz}).toMoney();
    }

    ChargeRunOptions options()
    {
        ChargeRunOptions o;
        // Collects every protocol line the run emits so tests can look for headings and notices.
        o.protocol = [this](const QString& line) { protocol << line; };
        return o;
    }

    // Writes members and charges and reads single values through the fixture's database.
    test::BillingData data{db()};
    QStringList protocol;
};

} // namespace

TEST_F(ChargeRuns, OnlyMissingHoursCarryTheCodeZ)
{
    // Member 11 did all 10 hours (and more); member 10 did 6 and misses 4.
    exec("insert into T_MITGL_ARBL (ID_MG, DATUM, POS, STUNDEN) values (11, '2024-05-04', 1, 12)");
    // A code left from an earlier run when hours were missing goes with the rerun.
    exec("update T_MG_SOLL set ZNUMMER = 'Z' where ID_MG = 11 and ID_KA = 6300");
    // Member 10 misses 4 hours and keeps quantity 4 with "Z". Member 11 did 12 of 10, so quantity
    // 0, and the "Z" set above must be cleared by the rerun.
    const ChargeRunResult result = RecomputeClubCharges(db(), options(), 1, Year);
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
    EXPECT_EQ(rowsAsText(QStringLiteral("select ID_MG, BMENGE, coalesce(ZNUMMER, '') from T_MG_SOLL where ID_KA = 6300 "
                                        "order by ID_MG")),
              (QStringList{"10|4|Z", "11|0|"}));
}

TEST_F(ChargeRuns, ClubRunWritesTheMembersCharges)
{
    const ChargeRunResult result = RecomputeClubCharges(db(), options(), 1, Year);
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
    EXPECT_EQ(result.members, 2); // the archived member is left out

    // Cost type 1000: quantity 1 × 30 for the active member.
    EXPECT_EQ(total(10, 1000), money("30"));
    EXPECT_EQ(total(11, 1000), money("0")); // passive
    // Per plot, virtual plots included: 400, 300 and 50 m² at 0.10.
    EXPECT_EQ(total(10, 1020, 100), money("40"));
    EXPECT_EQ(total(10, 1020, 101), money("30"));
    // The virtual plot 104 is charged for its 50 m² here but gets no lease row below.
    EXPECT_EQ(total(10, 1020, 104), money("5"));
    EXPECT_EQ(total(11, 1020, 102), money("0"));
    // Lease of the physical plots by the parcel's price.
    EXPECT_EQ(total(10, 5000, 100), money("100"));
    EXPECT_EQ(total(10, 5000, 101), money("75"));
    EXPECT_EQ(data.count(QStringLiteral("T_MG_SOLL where ID_KA = 5000 and ID_PZ = 104")), 0);
    // Tax A: 400 m² → 1.9879; 300 m² (arbour 30 m² on a B-liable parcel) owes B, not A.
    EXPECT_EQ(total(10, 4000, 100), money("1.99"));
    EXPECT_EQ(total(10, 4000, 101), money("0"));
    // Public area: parcels 2000 m², occupied 1200 m² on 3 plots; 800 / 3 per plot, two plots.
    EXPECT_EQ(data.value(QStringLiteral("B"), QStringLiteral("select BMENGE as B from T_MG_SOLL where ID_MG = 10 and ID_KA = 5200")).toMoney(),
              money("533.33"));
    EXPECT_EQ(total(10, 5200), money("133.33"));
    // Work hours: 6 of 10 done in the year.
    EXPECT_EQ(total(10, 6300), money("60"));
    EXPECT_EQ(data.value(QStringLiteral("Z"), QStringLiteral("select ZNUMMER as Z from T_MG_SOLL where ID_MG = 10 and ID_KA = 6300")).toString(),
              QStringLiteral("Z"));
    // Per-plot rows name the plot by garden and ATT, here "2 a".
    EXPECT_EQ(data.value(QStringLiteral("T"), QStringLiteral("select TEXT as T from T_MG_SOLL where ID_MG = 10 and ID_KA = 1020 and ID_PZ = 101")).toString(),
              QStringLiteral("Kostenart 1020 für Parzelle 2 a"));
    // The protocol carries a heading line for each cost type computed.
    EXPECT_TRUE(protocol.contains(QStringLiteral("<<<<<<<<<<<< Berechnung Kostenart 5200 >>>>>>>>>>>>")));
}

TEST_F(ChargeRuns, RunningTwiceGivesTheSameRows)
{
    // The second run on unchanged data must give the identical snapshot, ID_SOLL included. Rows
    // are therefore updated in place, never deleted and inserted again.
    ASSERT_TRUE(RecomputeClubCharges(db(), options(), 1, Year).ok());
    const QStringList first = snapshot();
    ASSERT_TRUE(RecomputeClubCharges(db(), options(), 1, Year).ok());
    EXPECT_EQ(snapshot(), first);
}

TEST_F(ChargeRuns, RerunAfterPartialInvoicingKeepsInvoicedRows)
{
    ASSERT_TRUE(RecomputeClubCharges(db(), options(), 1, Year).ok());
    // Giving the rows an invoice number (RENR) marks them invoiced, so the rerun must not change
    // them.
    exec("update T_MG_SOLL set RENR = 'R-2024-1', REPOS = 1 where ID_MG = 10 and ID_KA = 1020 and ID_PZ = 100");
    exec("update T_MG_SOLL set RENR = 'R-2024-1', REPOS = 2 where ID_MG = 10 and ID_KA = 1000");
    // Every plot grows by 50 m², so each open row has a new value to take.
    exec("update T_PARZ set FLAECHE = FLAECHE + 50");
    const int rows = data.count(QStringLiteral("T_MG_SOLL"));

    const ChargeRunResult result = RecomputeClubCharges(db(), options(), 1, Year);
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
    // Neither extra rows beside the invoiced ones nor a second row per key (member, year, cost
    // type, plot) may appear.
    EXPECT_EQ(data.count(QStringLiteral("T_MG_SOLL")), rows);
    EXPECT_EQ(data.count(QStringLiteral("T_MG_SOLL group by ID_MG, JAHR, ID_KA, coalesce(ID_PZ, 0) having count(*) > 1")), 0);
    // The invoiced row keeps 400 × 0.10 = 40, although the plot is now 450 m².
    EXPECT_EQ(total(10, 1020, 100), money("40"));  // invoiced: as billed
    EXPECT_EQ(total(10, 1020, 101), money("35"));  // open: 350 m²
    EXPECT_EQ(total(10, 1000), money("30"));
    // 450 × 0.25 = 112.5, since only cost types 1000 and 1020 have invoiced rows.
    EXPECT_EQ(total(10, 5000, 100), money("112.5")); // open: 450 m² × 0.25
}

// The store updates the open row it read by its key; a row invoiced or deleted since it was
// read goes by the procedure's rules: the invoiced row keeps its values, the key's next open
// row takes them, a deleted key gets a new row.
TEST_F(ChargeRuns, RowsChangedSinceTheyWereReadAreStoredByTheProceduresRules)
{
    // The fixture's row of cost type 1000 for member 10, about to be invoiced behind the store's
    // back.
    const int first = data.value(QStringLiteral("I"), QStringLiteral(
        "select min(ID_SOLL) as I from T_MG_SOLL where ID_MG = 10 and ID_KA = 1000")).toInt();
    // A second open row of the same key. It is the one that has to take the new values once the
    // first is invoiced.
    const qint64 second = data.memberCharge(10, Year, 1000, "1", "5");
    const int work = data.value(QStringLiteral("I"), QStringLiteral(
        "select ID_SOLL as I from T_MG_SOLL where ID_MG = 10 and ID_KA = 6300")).toInt();
    const int area = data.value(QStringLiteral("I"), QStringLiteral(
        "select ID_SOLL as I from T_MG_SOLL where ID_MG = 10 and ID_KA = 1020")).toInt();
    {
        db::Transaction t(db());
        ChargeRunCache cache;
        FirebirdChargeStore store(t, cache);
        // The store learns member 10's rows as they are before the invoicing and the delete below,
        // so its view is stale on purpose.
        store.setMemberRows(ReadChargeRows(cache, t, QStringLiteral("where S.ID_MG = ? and S.JAHR = ?"), {10, Year}));
        // Another transaction invoices the first row of 1000 and deletes the row of 6300.
        exec("update T_MG_SOLL set RENR = 'R-1' where ID_SOLL = ?", {first});
        exec("delete from T_MG_SOLL where ID_SOLL = ?", {work});

        ChargeRecord record;
        record.idMg = 10;
        record.jahr = Year;
        record.da = QStringLiteral("N");
        // Three cases in one pass. 1000 meets a row invoiced since it was read, 6300 meets a row
        // deleted since it was read, and 1020 meets a row still open.
        for (const auto& [ka, quantity, price] : {std::tuple{1000, "1", "31"}, std::tuple{6300, "4", "15"},
                                                  std::tuple{1020, "2.5", "0.1"}}) {
            record.ka = ka;
            record.bm = money(quantity);
            record.ep = money(price);
            record.txt = QStringLiteral("Kostenart %1").arg(ka);
            store.store(record, QStringLiteral("SIG"));
        }
        t.commit();
    }
    const auto column = [&](const char* name, qint64 idSoll) {
        return data.value(QString::fromLatin1(name),
                          QStringLiteral("select %1 from T_MG_SOLL where ID_SOLL = ?").arg(QString::fromLatin1(name)), {idSoll});
    };
    // The invoiced row keeps its 30 and its invoice number; the new 31 and the signature went to
    // the second row.
    EXPECT_EQ(column("GBETRAG", first).toMoney(), money("30"));
    EXPECT_EQ(column("RENR", first).toString(), QStringLiteral("R-1"));
    EXPECT_EQ(column("GBETRAG", second).toMoney(), money("31"));
    EXPECT_EQ(column("SIGNATUR", second).toString(), QStringLiteral("SIG"));
    // Exactly one 6300 row exists again, carrying 4 × 15 = 60. The newly inserted row has no
    // KONTO.
    EXPECT_EQ(data.count(QStringLiteral("T_MG_SOLL where ID_MG = 10 and ID_KA = 6300")), 1);
    EXPECT_EQ(total(10, 6300), money("60"));
    EXPECT_EQ(data.value(QStringLiteral("K"), QStringLiteral(
                  "select KONTO as K from T_MG_SOLL where ID_MG = 10 and ID_KA = 6300")).toString(), QString());
    // The row read and still open is updated by its key: total rounded to cents.
    EXPECT_EQ(column("GBETRAG", area).toMoney(), money("0.25"));
    EXPECT_EQ(column("BMENGE", area).toMoney(), money("2.5"));
}

// A plot's consumption computed anew replaces its open charge of that year only: the open
// charge of the year before (its readings lie outside this year's period) stays.
TEST_F(ChargeRuns, AnOpenPlotChargeOfAnotherYearIsNotReplaced)
{
    // Rows of cost type 8300 for plot 100 in the year before and in Year, both open.
    exec("insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, ID_KA, ID_PZ, BMENGE, EBETRAG, GBETRAG) "
         "values (9101, 10, ?, 8300, 100, 100, 0.3, 30)", {Year - 1});
    exec("insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, ID_KA, ID_PZ, BMENGE, EBETRAG, GBETRAG) "
         "values (9102, 10, ?, 8300, 100, 40, 0.3, 12)", {Year});
    db::Transaction t(db());
    ChargeRunCache cache;
    FirebirdChargeStore store(t, cache);
    std::vector<StoredChargeColumns> stored;
    // No JAHR filter: the store is given the member's rows of every year with their stored
    // columns, so both 8300 rows are known to it.
    store.setMemberRows(ReadChargeRows(cache, t, QStringLiteral("where S.ID_MG = ?"), {10}, &stored), stored);
    // Removes only the open row of Year for cost type 8300 and plot 100; 9101 of Year − 1 must
    // survive.
    store.deleteOpenPlotCharges(10, Year, 8300, 100);
    t.commit();
    EXPECT_EQ(data.count(QStringLiteral("T_MG_SOLL where ID_SOLL = 9101")), 1);
    EXPECT_EQ(data.count(QStringLiteral("T_MG_SOLL where ID_SOLL = 9102")), 0);
}

// A key the member has no row of gets a new row carrying what the member's first row of the
// year and cost type carries. The store inserts it itself from the rows it read and wrote, and
// gives the same rows as the procedure's lookups: also after a delete, and never a second row
// beside an invoiced one.
TEST_F(ChargeRuns, NewKeysAreStoredAsTheProcedureStoresThem)
{
    // Member 10's first 1020 row gets account, group, NKST, status and kinds that new rows of the
    // key must copy. Member 11's row has them cleared, so its new rows show what an empty first
    // row gives.
    exec("update T_MG_SOLL set KONTO = '4711', GRUPPE = 'Fläche', NKST = 3, STATUS = 'B', TYP = 'U', "
         "BERECHNUNGSART = 'F' where ID_MG = 10 and ID_KA = 1020");
    exec("update T_MG_SOLL set KONTO = null, NKST = null, STATUS = null where ID_MG = 11 and ID_KA = 1020");
    // An invoiced row for plot 103 of member 10. Storing plot 103 must leave it as it is and add
    // no row beside it.
    exec("insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, ID_KA, ID_PZ, BMENGE, EBETRAG, GBETRAG, RENR) "
         "values (9001, 10, ?, 1020, 103, 1, 1, 1, 'R-9')", {Year});
    // Stores the same sequence for members 10 and 11, each in its own transaction. It then returns
    // all per-plot rows of 1020. known decides whether the stored columns read with the rows are
    // handed to the store, so both paths can be compared.
    const auto storeRows = [&](bool known) {
        for (int member : {10, 11}) {
            db::Transaction t(db());
            ChargeRunCache cache;
            FirebirdChargeStore store(t, cache);
            std::vector<StoredChargeColumns> stored;
            const std::vector<ChargeRow> rows =
                ReadChargeRows(cache, t, QStringLiteral("where S.ID_MG = ? and S.JAHR = ?"), {member, Year}, &stored);
            store.setMemberRows(rows, known ? stored : std::vector<StoredChargeColumns>{});
            ChargeRecord record;
            record.idMg = member;
            record.jahr = Year;
            record.ka = 1020;
            record.da = QStringLiteral("N");
            record.txt = QStringLiteral("Fläche");
            record.ep = money("0.5");
            // Three plots at 0.5 per m²: 2, 4 and 6, the last on the invoiced plot 103 of member
            // 10.
            for (const auto& [plot, quantity] : {std::pair{100, "2"}, std::pair{101, "4"}, std::pair{103, "6"}}) {
                record.idPz = plot;
                record.bm = money(quantity);
                store.store(record, QStringLiteral("SIG"));
            }
            // Plot 100 computed anew: its open row goes, the new one takes its place.
            store.deleteOpenPlotCharges(member, Year, 1020, 100);
            record.idPz = 100;
            record.bm = money("3");
            store.store(record, QStringLiteral("SIG"));
            record.idPz = 101; // the row written above is updated
            record.bm = money("5");
            store.store(record, QStringLiteral("SIG"));
            t.commit();
        }
        return rowsAsText(QStringLiteral(
            "select ID_MG, ID_PZ, KONTO, GRUPPE, NKST, STATUS, TYP, BERECHNUNGSART, BEZUG, BMENGE, EBETRAG, GBETRAG, "
            "TEXT, SIGNATUR, RENR from T_MG_SOLL where ID_KA = 1020 and ID_PZ > 0 order by ID_MG, ID_PZ, ID_SOLL"));
    };
    // The first pass uses the stored columns. Deleting every open per-plot 1020 row afterwards
    // brings the table back to the invoiced 9001 alone. The second pass, without stored columns,
    // then starts from the same state.
    const QStringList byStore = storeRows(true);
    exec("delete from T_MG_SOLL where ID_KA = 1020 and ID_PZ > 0 and RENR is null");
    const QStringList byProcedure = storeRows(false);
    EXPECT_EQ(byStore, byProcedure);
    // Six rows: member 10 on plots 100, 101 and the invoiced 103, and member 11 on 100, 101 and
    // 103.
    ASSERT_EQ(byStore.size(), 6);
    // Plot 100 holds the rewrite of 3 × 0.5 = 1.5, with the columns copied from member 10's first
    // row of 1020.
    EXPECT_EQ(byStore[0], QStringLiteral("10|100|4711|Fläche|3|B|U|F|M|3|0,5|1,5|Fläche|SIG|NULL"));
    EXPECT_EQ(byStore[1], QStringLiteral("10|101|4711|Fläche|3|B|U|F|M|5|0,5|2,5|Fläche|SIG|NULL"));
    // The invoiced row is unchanged, and the quantity 6 was not written anywhere for member 10's
    // plot 103.
    EXPECT_EQ(byStore[2], QStringLiteral("10|103|NULL|NULL|2|A|NULL|NULL|M|1|1|1|NULL|NULL|R-9"));
    EXPECT_TRUE(byStore[3].startsWith(QStringLiteral("11|100|NULL|")));
    // Member 11's first row had no KONTO, NKST or STATUS. Its new rows carry NULL, 2 and A, as
    // member 10's invoiced row inserted without them does.
    EXPECT_TRUE(byStore[3].contains(QStringLiteral("|2|A|"))) << byStore[3].toStdString();
}

// The locked part of a stored attachment (before "***") stays in front of what the run
// computes; an attachment without one is replaced.
TEST_F(ChargeRuns, ALockedAttachmentStaysAndAnOtherIsReplaced)
{
    // The locked part ends with "***"; a CR LF and an old text follow it, and the run must drop
    // that old text.
    exec("update T_MG_SOLL set ANHANG = 'Absprache vom 2.1. ***' || ascii_char(13) || ascii_char(10) || 'alt' "
         "where ID_MG = 10 and ID_KA = 1000");
    exec("update T_MG_SOLL set ANHANG = 'ohne Sperre' where ID_MG = 11 and ID_KA = 1000");
    const ChargeRunResult result = RecomputeClubCharges(db(), options(), 1, Year);
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
    const auto attachment = [&](int idMg) {
        return data.value(QStringLiteral("A"), QStringLiteral(
            "select ANHANG as A from T_MG_SOLL where ID_MG = ? and ID_KA = 1000"), {idMg}).toString();
    };
    // The run's own text follows the locked part, and the old line after the marker is gone.
    EXPECT_TRUE(attachment(10).startsWith(QStringLiteral("Absprache vom 2.1. ***"))) << attachment(10).toStdString();
    EXPECT_FALSE(attachment(10).contains(QStringLiteral("\nalt")));
    EXPECT_FALSE(attachment(11).contains(QStringLiteral("ohne Sperre"))) << attachment(11).toStdString();
}

// A row's kinds are its own unless they are empty or blank; then its cost type's (read once
// per run), as the database's coalesce(nullif(trim(...), ''), ...) gives them.
TEST_F(ChargeRuns, ARowWithoutKindsOfItsOwnTakesItsCostTypes)
{
    // Blanks around the cost type's kinds: the expectations take ' K' as "K" but 'B ' with its
    // trailing space.
    exec("update T_KOST_ART set TYP = ' K', BERECHNUNGSART = 'B ' where ID_KA = 1000 and BEZUG = 'M'");
    exec("update T_KOST_ART set TYP = null, BERECHNUNGSART = null where ID_KA = 1020 and BEZUG = 'M'");
    // A null pointer becomes a NULL column, a string becomes that text.
    const auto text = [](const char* value) { return value ? Value(QString::fromUtf8(value)) : Value(); };
    // Member 10's rows: cost type, own TYP, own BERECHNUNGSART.
    for (const auto& [ka, typ, berechnungsart] : {std::tuple<int, const char*, const char*>{1000, nullptr, " "},
                                                  {1020, "  ", ""}, {5000, " U", "X "}, {4000, "\t", nullptr}})
        exec("update T_MG_SOLL set TYP = ?, BERECHNUNGSART = ? where ID_MG = 10 and ID_KA = ?",
             {text(typ), text(berechnungsart), ka});
    db::Transaction t(db());
    ChargeRunCache cache;
    const std::vector<ChargeRow> rows =
        ReadChargeRows(cache, t, QStringLiteral("where S.ID_MG = ? and S.JAHR = ?"), {10, Year});
    // Six rows: the fixture's cost types of member 10 in Year.
    ASSERT_EQ(rows.size(), 6u);
    const QString joined = QStringLiteral(
        "from T_MG_SOLL S left join T_KOST_ART K on K.ID_KA = S.ID_KA and K.BEZUG = 'M' where S.ID_SOLL = ?");
    for (const ChargeRow& row : rows) {
        const QString typ = data.value(QStringLiteral("T"), QStringLiteral(
            "select coalesce(nullif(trim(S.TYP), ''), K.TYP) as T ") + joined, {row.idSoll}).toString();
        const QString berechnungsart = data.value(QStringLiteral("B"), QStringLiteral(
            "select coalesce(nullif(trim(S.BERECHNUNGSART), ''), K.BERECHNUNGSART) as B ") + joined, {row.idSoll}).toString();
        // TYP is compared trimmed and BERECHNUNGSART as it stands, so a trailing blank of
        // BERECHNUNGSART must be kept.
        EXPECT_EQ(row.typ, typ.trimmed()) << row.idKa;
        EXPECT_EQ(row.berechnungsart, berechnungsart) << row.idKa;
    }
    // The expectations take the first row read to be the 1000 row: no kinds of its own, so the
    // cost type's ' K' trimmed and 'B ' as it is.
    EXPECT_EQ(rows.front().typ, QStringLiteral("K"));
    EXPECT_EQ(rows.front().berechnungsart, QStringLiteral("B "));
}

// A plot's policy is its first active insurance row of the year by key, whatever order the
// rows were entered in.
TEST_F(ChargeRuns, APlotsPolicyIsItsFirstActiveRowOfTheYear)
{
    // Rows are entered out of key order. The active rows of Year are 40, 45 and 50, so 40
    // ("ERSTE") must win. Row 30 is inactive and row 20 belongs to the year before. Each
    // ABSCHLUSSDATUM is 2020-01-01 plus the row's ID_LV.
    for (const auto& [idLv, year, active, policy] : {std::tuple{50, Year, "J", "DRITTE"}, std::tuple{30, Year, "N", "AUS"},
                                                     std::tuple{40, Year, "J", "ERSTE"}, std::tuple{20, Year - 1, "J", "VORJAHR"},
                                                     std::tuple{45, Year, "J", "ZWEITE"}})
        exec("insert into T_PARZ_LAUBENVERS (ID_LV, ID_PZ, JAHR, ID_VER, AKTIVIERT, VERSNR, ABSCHLUSSDATUM) "
             "values (?, 100, ?, 1, ?, ?, ?)",
             {idLv, year, active, policy, QDate(2020, 1, 1).addDays(idLv)});
    db::Transaction t(db());
    ChargeRunCache cache;
    FirebirdChargeDataSource source(t, cache);
    // Member 10's plots for Year with their insurance facts; the first is expected to be plot 100.
    const std::vector<PlotFacts> plots = source.plots(10, Year);
    ASSERT_FALSE(plots.empty());
    EXPECT_EQ(plots.front().idPz, 100);
    EXPECT_EQ(plots.front().versnr, QStringLiteral("ERSTE"));
    EXPECT_EQ(plots.front().abschlussdatum, QDate(2020, 1, 1).addDays(40));
    // No other plot of member 10 has insurance rows, so each must come without a policy number.
    for (const PlotFacts& plot : plots)
        if (plot.idPz != 100) {
            EXPECT_TRUE(plot.versnr.isEmpty()) << plot.idPz;
        }
}

TEST_F(ChargeRuns, MissingSettingsStopTheRunAndWriteNothing)
{
    // With no settings row the run has to stop before touching any member.
    exec("delete from T_ABRVORG_VE");
    const QStringList before = snapshot();
    const ChargeRunResult result = RecomputeClubCharges(db(), options(), 1, Year);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("Keine Abrechnungseinstellungen für Verein und Jahr gefunden.")));
    EXPECT_EQ(result.members, 0);
    // Nothing is written: the snapshot equals the one taken before the run.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ChargeRuns, AReminderFeeRowIsLeftOutWithANoticeAndTheRestIsComputed)
{
    // Rows of the fees made before the assignments left them out.
    for (int member : {10, 11}) {
        // Rows of the reminder fees 6200 and 6210 for both members, which the computation leaves
        // out.
        data.memberCharge(member, Year, 6200, "1", "2.50");
        data.memberCharge(member, Year, 6210, "1", "5");
    }
    const ChargeRunResult result = RecomputeClubCharges(db(), options(), 1, Year);
    EXPECT_TRUE(result.ok()) << result.report().toStdString();
    EXPECT_EQ(result.members, 2);
    // Each fee yields one notice per cost type, in cost type order, although two members have such
    // rows.
    EXPECT_EQ(result.notices, (QStringList{
                                  QStringLiteral("Die Mahngebühr (Kostenart 6200) wird nicht mit den Sollstellungen berechnet."),
                                  QStringLiteral("Die Mahngebühr (Kostenart 6210) wird nicht mit den Sollstellungen berechnet."),
                              })) << "once per cost type, not per member";
    EXPECT_EQ(total(10, 1020, 100), money("40")) << "the other cost types are computed";
    EXPECT_EQ(total(10, 6200), money("2.50")) << "the fee row stays as it was";
    EXPECT_TRUE(protocol.contains(QStringLiteral("Die Mahngebühr (Kostenart 6200) wird nicht mit den Sollstellungen berechnet.")));

    // Any other id the computation does not know still stops the run.
    data.memberCharge(10, Year, 4711, "1", "1");
    const ChargeRunResult stopped = RecomputeClubCharges(db(), options(), 1, Year);
    EXPECT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.message, QStringLiteral("Die ID_KA 4711 ist unzulässig!\nDie Berechnung wird abgebrochen."));
}

TEST_F(ChargeRuns, ADatabaseErrorOfOneMemberIsReportedAndTheRunGoesOn)
{
    // The trigger raises an error whenever member 10's 5000 row is inserted or updated. Only that
    // member's writing fails.
    exec("create exception E_TEST_SOLL 'gesperrt'");
    exec("create trigger T_TEST_SOLL for T_MG_SOLL before insert or update as begin if (new.ID_MG = 10 and new.ID_KA = 5000) then "
         "exception E_TEST_SOLL; end");
    const QStringList before = snapshot();
    const ChargeRunResult result = RecomputeClubCharges(db(), options(), 1, Year);
    EXPECT_FALSE(result.ok());
    // One failure, prefixed with the member id; only member 11 counts as computed.
    ASSERT_EQ(result.failures.size(), 1);
    EXPECT_TRUE(result.failures[0].startsWith(QStringLiteral("Fehler bei ID_MG: 10: "))) << result.failures[0].toStdString();
    EXPECT_EQ(result.members, 1);
    EXPECT_TRUE(result.report().contains(QStringLiteral("Fehler bei ID_MG: 10")));
    // Member 10's rows stay as they were, member 11 is computed.
    EXPECT_EQ(total(10, 1020), money("0"));
    EXPECT_EQ(data.count(QStringLiteral("T_MG_SOLL where ID_MG = 10")), 6);
    // Member 11's expectations are those of the full club run.
    EXPECT_EQ(total(11, 1020, 102), money("0"));
    EXPECT_EQ(total(11, 1000), money("0"));
}

TEST_F(ChargeRuns, ProgressAndCancelBetweenMembers)
{
    ChargeRunOptions o = options();
    QList<QPair<int, int>> steps;
    // Progress is called with (done, all) before each member. Cancel is asked after it, and turns
    // true once the second call has been made, so the run stops after member 10.
    o.progress = [&](int done, int all) { steps << qMakePair(done, all); };
    o.cancelled = [&] { return steps.size() >= 2; };
    const ChargeRunResult result = RecomputeClubCharges(db(), o, 1, Year);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.members, 1);
    EXPECT_EQ(steps, (QList<QPair<int, int>>{{0, 2}, {1, 2}}));
    EXPECT_EQ(total(10, 1020, 100), money("40"));
    // Member 11's row keeps the fixture's 30, since the passive member's 0 is never written.
    EXPECT_EQ(total(11, 1000), money("30")); // not reached
}

TEST_F(ChargeRuns, MemberEntryPoints)
{
    const int idSoll = data.value(QStringLiteral("I"), QStringLiteral("select ID_SOLL as I from T_MG_SOLL where ID_MG = 11 and ID_KA = 1000")).toInt();
    // Only the listed ID_SOLL is computed: one row, passive member 11's 1000 row set to 0.
    ChargeRunResult result = RecomputeMemberCharges(db(), options(), 1, 11, {idSoll});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.rows, 1);
    EXPECT_EQ(total(11, 1000), money("0"));
    EXPECT_EQ(total(11, 6300), money("0")); // not asked for: as stored

    // Open rows of every year: a row of the year before is computed with that year's settings.
    exec("insert into T_ABRVORG_VE (ID_VE, JAHR, SOLL_PFLICHTSTUNDEN) values (1, 2023, 12)");
    data.memberCharge(10, 2023, 6300, "0", "10");
    // Computes every open row of member 10, of every year, each with its year's settings and
    // hours.
    result = RecomputeOpenMemberCharges(db(), options(), 1, 10);
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
    EXPECT_EQ(data.value(QStringLiteral("G"), QStringLiteral("select GBETRAG as G from T_MG_SOLL where ID_MG = 10 and ID_KA = 6300 and JAHR = 2023")).toMoney(),
              money("30")); // 12 - 9 hours × 10
    // The row of Year keeps 4 × 15 = 60 from its own settings.
    EXPECT_EQ(total(10, 6300), money("60"));
}

TEST_F(ChargeRuns, PropertyTaxProceduresComputeAsTheChargesDo)
{
    db::Transaction t(db(), db::Transaction::Mode::ReadOnly);
    // Tax A per plot from the procedure, for club 1 and Year.
    db::Statement a(t, QStringLiteral("select ID_PZ, ID_MG, GSA from P_GET_TAB_GSA(1, ?, 'N') order by ID_PZ"));
    db::ResultSet rs = a.open({Year});
    // Only hebesatzA is set; the rest of the rates keep their defaults.
    DistrictRates rates;
    rates.hebesatzA = money("300");
    QList<QPair<int, Money>> rows;
    while (rs.next())
        rows << qMakePair(rs.value(0).toInt(), rs.value(2).toMoney());
    // Plots 100 to 103; the virtual plot 104 gets no row.
    ASSERT_EQ(rows.size(), 4); // the virtual plot is left out
    EXPECT_EQ(rows[0], qMakePair(100, ComputedTaxA(money("400"), rates, true)));
    EXPECT_EQ(rows[0].second, money("1.9879"));
    // Plot 101 owes tax B, so its tax A is an empty Money.
    EXPECT_EQ(rows[1], qMakePair(101, Money())); // liable for B
    EXPECT_EQ(rows[2], qMakePair(102, ComputedTaxA(money("500"), rates, true)));
    EXPECT_EQ(rows[3], qMakePair(103, ComputedTaxA(money("200"), rates, true)));

    // Only plots with a tax B are listed; plot 101 must be the one row.
    db::Statement b(t, QStringLiteral("select ID_PZ, GSB from P_GET_TAB_GSB(1, ?, 'N') where GSB <> 0"));
    db::ResultSet taxB = b.open({Year});
    ASSERT_TRUE(taxB.next());
    EXPECT_EQ(taxB.value(0).toInt(), 101);
    EXPECT_EQ(taxB.value(1).toMoney(), money("76.6938")); // Int(300 × 10 / 100) × 5 = 150 / 1.95583
    EXPECT_FALSE(taxB.next());
}

// The currency setting decides the divisor alike in the procedures and in the computation that
// reads them: "EUR" divides the computed tax by 1.95583, another currency does not.
TEST_F(ChargeRuns, PropertyTaxFollowsTheCurrencyInProceduresAndComputation)
{
    // GSA_GES 100 is the amount that the public-area share (cost type 4050) divides among the
    // occupied plots once their tax A is taken off.
    exec("update T_ABRVORG_VE set GSA_GES = 100 where ID_VE = 1 and JAHR = ?", {Year});
    DistrictRates rates;
    rates.bodenwert = money("10");
    rates.hebesatzA = money("300");
    rates.hebesatzB = money("500");
    struct Case {
        const char* currency;
        bool euro;
        // For EUR 8.748 / 1.95583 ≈ 4.4728, the DM sum divided as the currency rule says.
        const char* occupiedSum; // tax A of plots 100 and 102 (101 is liable for B)
        // EUR: (100 − 4.4728) / 3 = 31.8424 → 31.84. DM: (100 − 8.748) / 3 = 30.417 → 30.42.
        const char* publicShare; // (100 - sum) / 3 occupied plots, in cents
    };
    for (const Case& c : {Case{"EUR", true, "4.4728", "31.84"}, Case{"DM", false, "8.748", "30.42"}}) {
        SCOPED_TRACE(c.currency);
        const QString currency = QString::fromLatin1(c.currency);
        EXPECT_EQ(ComputedTaxA(money("400"), rates, c.euro) + ComputedTaxA(money("500"), rates, c.euro), money(c.occupiedSum));
        {
            db::Transaction t(db(), db::Transaction::Mode::ReadOnly);
            // The fourth parameter passes the currency; ID_MG > 0 leaves out plot 103, which has
            // no member.
            db::Statement a(t, QStringLiteral("select sum(GSA) from P_GET_TAB_GSA(1, ?, 'N', ?) where ID_MG > 0"));
            db::ResultSet sumA = a.open({Year, currency});
            ASSERT_TRUE(sumA.next());
            EXPECT_EQ(sumA.value(0).toMoney(), money(c.occupiedSum));
            db::Statement b(t, QStringLiteral("select GSB from P_GET_TAB_GSB(1, ?, 'N', ?) where ID_PZ = 101"));
            db::ResultSet taxB = b.open({Year, currency});
            ASSERT_TRUE(taxB.next());
            EXPECT_EQ(taxB.value(0).toMoney(), ComputedTaxB(money("300"), rates, c.euro));
        }
        // The run reads the same currency as the procedures, through its options.
        ChargeRunOptions o = options();
        o.currency = currency;
        for (int member : {10, 11})
            data.memberCharge(member, Year, 4050, "0", "0");
        // Only cost types 4000 and 4050 are computed; the new 4050 rows are for members 10 and 11.
        const ChargeRunResult result = RecomputeClubCharges(db(), o, 1, Year, {4000, 4050});
        ASSERT_TRUE(result.ok()) << result.report().toStdString();
        EXPECT_EQ(total(10, 4000, 100), ComputedTaxA(money("400"), rates, c.euro).roundedToCents());
        EXPECT_EQ(total(11, 4000, 102), ComputedTaxA(money("500"), rates, c.euro).roundedToCents());
        // Every occupied plot, both of member 10's and member 11's, gets the same share.
        for (const auto& [member, plot] : {std::pair{10, 100}, std::pair{10, 101}, std::pair{11, 102}})
            EXPECT_EQ(total(member, 4050, plot), money(c.publicShare)) << plot;
        // Removes this case's 4050 rows so the next currency starts from the fixture's rows and
        // its own new ones.
        exec("delete from T_MG_SOLL where ID_KA = 4050");
    }
}

TEST_F(ChargeRuns, NewspaperCountOfMemberAndClub)
{
    // Newspaper counts per member and year: 3 for member 10, 12 for the archived member 12, and 5
    // for member 10 in 2023.
    exec("execute procedure P_SET_MITGL_ZEITUNG(10, 3, '', ?)", {Year});
    exec("execute procedure P_SET_MITGL_ZEITUNG(11, 0, '211111111111', ?)", {Year});
    exec("execute procedure P_SET_MITGL_ZEITUNG(12, 12, '', ?)", {Year});
    exec("execute procedure P_SET_MITGL_ZEITUNG(10, 5, '', 2023)");
    const auto count = [&](int member) {
        return data.value(QStringLiteral("ANZ"), QStringLiteral("select ANZ from P_GET_ANZ_ZEITUNGEN(1, ?, ?, 'J')"), {Year, member}).toInt();
    };
    EXPECT_EQ(count(10), 3);
    EXPECT_EQ(count(11), 13);
    // With member 0 the club's total is returned: 3 + 13 = 16. Member 12's 12 copies are not
    // added.
    EXPECT_EQ(count(0), 16); // the archived member is left out
    // No counts were set for 2022, so the procedure gives 0.
    EXPECT_EQ(data.value(QStringLiteral("ANZ"), QStringLiteral("select ANZ from P_GET_ANZ_ZEITUNGEN(1, 2022, 10, 'J')")).toInt(), 0);

    data.memberCharge(10, Year, 6100, "0", "2.5");
    // Only cost type 6100 is computed: 3 copies × 2.5 = 7.5.
    ASSERT_TRUE(RecomputeClubCharges(db(), options(), 1, Year, {6100}).ok());
    EXPECT_EQ(total(10, 6100), money("7.5"));
    EXPECT_EQ(total(10, 1020, 100), money("0")); // not chosen: not computed
}
