// The electricity and water run on a real database: rows stored per plot and meter, zero
// readings closed, invoiced rows and readings left alone on a rerun, the negative loss asked
// with the open charges kept on "Nein", vacant plots and sub-meters taken from the club only.

#include "BillingTestSupport.h"
#include "TestAppContext.h"

#include "billing/charges/ChargeEngine.h"
#include "billing/charges/FirebirdChargeDataSource.h"
#include "billing/charges/MediaChargeAdapter.h"
#include "billing/charges/MediaCharges.h"
#include "billing/ui/ChargeRuns.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/ScriptedPrompter.h"

namespace qel {
namespace {

using test::money;

// Runs the club's electricity and water charge computation against a real database and checks what
// it writes to T_MG_SOLL and how it marks the readings. MediaChargeRunTest sets up two clubs with
// members, plots and billing settings. Its helpers insert meters, readings and price rows. runClub
// drives RecomputeClubCharges through a MediaChargeAdapter on the fixture's ScriptedPrompter and
// keeps the protocol lines and the result for the checks. NegativeLossRunTest adds readings and a
// club total that make the loss negative. CountingCalculator and WarningWatch wrap the calculator
// and the prompter and use the OpenBesidesTheRunsLock query to count the connection's open
// transactions at the moment a question or warning comes.
class MediaChargeRunTest : public test::DatabaseTest {
protected:
    // Every test starts from the same setup: clubs 7 and 8, members 123, 124 and 500 in club 7 and
    // member 600 in club 8, club 7's 2024 billing settings, and five plots. Plot 40 in club 7 and
    // plot 41 in club 8 have no member.
    MediaChargeRunTest()
    {
        data.club(7);
        data.club(8);
        data.member(123, 7);
        data.member(124, 7);
        data.member(500, 7);
        data.member(600, 8);
        // Members 500 and 600 get STATUS 'V'. The vacant-plot test expects plot 40's sub-meter row
        // to land on member 500.
        exec("update T_MITGL set STATUS = 'V' where ID_MG in (500, 600)");
        // Only club 7 gets a settings row, so a run for club 8 has no settings in these tests.
        // Both electricity and water periods cover the whole year 2024.
        exec("insert into T_ABRVORG_VE (ID_VE, JAHR, AZ_ENERGIE_VON, AZ_ENERGIE_BIS, VORSCH_ENERGIE, "
             "VORSCH_MODE_ENERGIE, AZ_WASSER_VON, AZ_WASSER_BIS) values (?, 2024, ?, ?, 50, 'O', ?, ?)",
             {7, QDate(2024, 1, 1), QDate(2024, 12, 31), QDate(2024, 1, 1), QDate(2024, 12, 31)});
        plot(31, 7, 123, "12", "a");
        plot(32, 7, 124, "13", "");
        plot(40, 7, 0, "40", "");
        plot(41, 8, 0, "41", "");
        plot(42, 8, 600, "42", "");
    }

    // Runs the statement on the fixture's database. params defaults to empty for statements
    // without placeholders.
    void exec(const char* sql, const db::Params& params = {})
    {
        ExecuteIBSQL(db(), QString::fromUtf8(sql), params);
    }

    void plot(int idPz, int idVe, int idMg, const char* garden, const char* addition)
    {
        // Every plot gets 'J' in ELT and WASSER. An idMg of 0 is stored as NULL, which makes the
        // plot vacant.
        exec("insert into T_PARZ (ID_PZ, ID_VE, ID_MG, GARTEN, ATT, ELT, WASSER) values (?, ?, ?, ?, ?, 'J', 'J')",
             {idPz, idVe, idMg ? Value(idMg) : Value(), QString::fromUtf8(garden), QString::fromUtf8(addition)});
    }

    void meter(int idPz, const char* number, const char* active = "J")
    {
        // Meters default to active ('J'). Every meter gets the same creation date, well before the
        // 2024 period.
        exec("insert into T_PARZ_EZ (ID_PZ, ZNUMMER, AKTIV, ANGELEGT) values (?, ?, ?, ?)",
             {idPz, QString::fromLatin1(number), QString::fromLatin1(active), QDate(2020, 1, 1)});
    }

    int reading(int idPz, const char* number, const QDate& date, const char* before, const char* after,
                const QString& renr = {})
    {
        // Reading ids count up from 1 per fixture instance, so they never collide within a test.
        // The loop test inserts its reading ids directly because it empties the tables for each
        // case.
        const int id = ++m_reading;
        exec("insert into T_PARZ_EZ_ABL (ID_ABL, ID_PZ, ZNUMMER, DATUM, ANFSTAND, ENDSTAND, VERBRAUCH, RENR) "
             "values (?, ?, ?, ?, ?, ?, ?, ?)",
             {id, idPz, QString::fromLatin1(number), date, money(before), money(after), money(after) - money(before),
              renr.isEmpty() ? Value() : Value(renr)});
        return id;
    }

    QString readingRenr(int idAbl)
    {
        // A NULL RENR comes back as an empty QString, so an open reading compares equal to
        // QString().
        return data.value(QStringLiteral("RENR"), QStringLiteral("select RENR from T_PARZ_EZ_ABL where ID_ABL = ?"), {idAbl})
            .toString();
    }

    // The member's price row of the cost type (no plot).
    void price(int idMg, int idKa, const char* unitPrice) { data.memberCharge(idMg, 2024, idKa, "0", unitPrice); }

    // Looks up one column of the charge row for a cost type, plot and meter number.
    // coalesce(ZNUMMER, '') lets the default empty number match a row without a meter number.
    Value charge(const char* column, int idKa, int idPz, const char* number = "")
    {
        return data.value(QString::fromLatin1(column),
                          QStringLiteral("select %1 from T_MG_SOLL where ID_KA = ? and ID_PZ = ? "
                                         "and coalesce(ZNUMMER, '') = ?")
                              .arg(QString::fromLatin1(column)),
                          {idKa, idPz, QString::fromLatin1(number)});
    }

    // Counts only rows tied to a plot. The member price rows written by price() are left out, so
    // the count shows just the computed consumption rows.
    int plotRows(int idKa) { return data.count(QStringLiteral("T_MG_SOLL where ID_KA = ? and ID_PZ > 0"), {idKa}); }

    // The club's run of the member charge computation for the given cost types.
    bool runClub(int idVe, const QList<int>& costTypes)
    {
        // The adapter asks the fixture's prompter, so the questions and messages scripted on it
        // apply to this run.
        charges::MediaChargeAdapter media(prompter);
        charges::ChargeRunOptions options;
        // Captures the fixture by reference: every protocol line of the run is appended to
        // protocol, across all runs in the test until it is cleared.
        options.protocol = [&](const QString& line) { protocol << line; };
        options.media = &media;
        // The result stays in the fixture so tests can check its message, notices and report after
        // a failed run.
        result = charges::RecomputeClubCharges(db(), options, idVe, 2024, costTypes);
        return result.ok();
    }

    // Declared first so it is built on db() before the constructor body uses it to insert the
    // clubs and members.
    test::BillingData data{db()};
    ScriptedPrompter prompter;
    QStringList protocol;
    charges::ChargeRunResult result;
    // The last reading id handed out by reading().
    int m_reading = 0;
};

TEST_F(MediaChargeRunTest, ConsumptionRowsAreStoredPerMeterAndARerunGivesTheSameRows)
{
    // Plot 31 gets two meters. E1 has one reading with consumption and one without. E2 has only
    // zero readings, and one of them is already invoiced.
    meter(31, "E1");
    meter(31, "E2");
    const int used = reading(31, "E1", QDate(2024, 3, 1), "0", "120.25");
    const int idle = reading(31, "E1", QDate(2024, 9, 1), "120.25", "120.25");
    const int zero = reading(31, "E2", QDate(2024, 3, 1), "5", "5");
    const int billed = reading(31, "E2", QDate(2024, 4, 1), "5", "5", QStringLiteral("R-2023-1"));
    price(123, 8300, "0.3125");

    // The second pass reruns the same computation on the rows the first pass wrote. Each check
    // carries the pass number so a failure shows which run broke.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(runClub(7, {8300})) << pass;
        EXPECT_TRUE(prompter.messages().isEmpty()) << pass;
        // Only meter E1 gets a row. E2 had no consumption, so no row is written for it.
        EXPECT_EQ(plotRows(8300), 1) << pass;
        EXPECT_EQ(charge("BMENGE", 8300, 31, "E1").toMoney(), money("120.25")) << pass;
        EXPECT_EQ(charge("EBETRAG", 8300, 31, "E1").toMoney(), money("0.3125")) << pass;
        // 120.25 kWh × 0.3125 = 37.578125, stored rounded to 37.58.
        EXPECT_EQ(charge("GBETRAG", 8300, 31, "E1").toMoney(), money("37.58")) << pass; // 37.578125
        EXPECT_EQ(charge("TEXT", 8300, 31, "E1").toString(), QStringLiteral("Kostenart 8300 für Parzelle 12 a"));
        EXPECT_EQ(charge("GARTEN", 8300, 31, "E1").toInt(), 12);
        // The plot's garden "12" and addition "a" show up spaced as "12 a" in TEXT and joined as
        // "12a" in PARZELLEN.
        EXPECT_EQ(charge("PARZELLEN", 8300, 31, "E1").toString(), QStringLiteral("12a"));
        EXPECT_TRUE(charge("ANHANG", 8300, 31, "E1").toString().startsWith(QStringLiteral("Ablesungen für Zähler: E1\r\n")));
        // The meter without consumption is settled; the used meter's readings stay open.
        EXPECT_EQ(readingRenr(zero), QStringLiteral("ABGERECHNET")) << pass;
        // The reading invoiced before keeps its own number and is not overwritten by the settled
        // mark.
        EXPECT_EQ(readingRenr(billed), QStringLiteral("R-2023-1")) << pass;
        EXPECT_EQ(readingRenr(used), QString()) << pass;
        EXPECT_EQ(readingRenr(idle), QString()) << pass;
    }
    // The header line for the cost type must appear in the protocol at least once over both
    // passes.
    EXPECT_TRUE(protocol.contains(QStringLiteral("<<<<<<<<<<<< Berechnung Kostenart 8300 >>>>>>>>>>>>")));
}

// The windows start the computation with electricity and water computed, not refused.
TEST_F(MediaChargeRunTest, TheMemberFormsComputationComputesElectricity)
{
    meter(31, "E1");
    reading(31, "E1", QDate(2024, 3, 1), "0", "120.25");
    // memberCharge returns the new price row's id, which the member window's computation takes as
    // the rows to compute.
    const qint64 priceRow = data.memberCharge(123, 2024, 8300, "0", "0.3125");
    test::TestAppContext context{db()};

    // Uses the app-level entry point with a TestAppContext instead of runClub. A refusal would
    // show up as a message on the context's prompter.
    ASSERT_TRUE(RunMemberRowComputation(context, 7, 123, {priceRow}));
    EXPECT_TRUE(context.scriptedPrompter().messages().isEmpty());
    // 120.25 × 0.3125 gives the same 37.58 as the club run.
    EXPECT_EQ(charge("GBETRAG", 8300, 31, "E1").toMoney(), money("37.58"));
}

TEST_F(MediaChargeRunTest, ARerunAfterInvoicingLeavesInvoicedRowsAndRecomputesOpenOnes)
{
    meter(31, "E1");
    meter(32, "E7");
    reading(31, "E1", QDate(2024, 3, 1), "0", "100");
    reading(32, "E7", QDate(2024, 3, 1), "0", "10");
    price(123, 8300, "0.30");
    price(124, 8300, "0.30");
    // The first run writes one row for each plot: 100 kWh on plot 31 and 10 kWh on plot 32.
    ASSERT_TRUE(runClub(7, {8300}));
    ASSERT_EQ(plotRows(8300), 2);

    // Plot 31's charge is invoiced; both meters are read again.
    exec("update T_MG_SOLL set RENR = 'R-1' where ID_KA = 8300 and ID_PZ = 31");
    // The new readings add 50 on E1 and 20.5 on E7.
    reading(31, "E1", QDate(2024, 10, 1), "100", "150");
    reading(32, "E7", QDate(2024, 10, 1), "10", "30.5");
    // Two more runs: the second confirms that a rerun next to the invoiced row is stable.
    ASSERT_TRUE(runClub(7, {8300}));
    ASSERT_TRUE(runClub(7, {8300}));

    EXPECT_EQ(plotRows(8300), 2); // no second row beside the invoiced one
    // Plot 31's invoiced row keeps the first run's 100 kWh and 30.00 (100 × 0.30), not 150.
    EXPECT_EQ(charge("BMENGE", 8300, 31, "E1").toMoney(), money("100"));
    EXPECT_EQ(charge("GBETRAG", 8300, 31, "E1").toMoney(), money("30"));
    EXPECT_EQ(charge("RENR", 8300, 31, "E1").toString(), QStringLiteral("R-1"));
    // Plot 32 is still open, so it is recomputed from both readings: 10 + 20.5 = 30.5 kWh, and
    // 30.5 × 0.30 = 9.15.
    EXPECT_EQ(charge("BMENGE", 8300, 32, "E7").toMoney(), money("30.5"));
    EXPECT_EQ(charge("GBETRAG", 8300, 32, "E7").toMoney(), money("9.15"));
}

// Readings are not marked with the invoice number: a reading entered after the consumption
// row was invoiced makes the rerun count the billed readings again with the new one. The
// invoiced row stays as it is and the run tells the user the difference nobody billed.
TEST_F(MediaChargeRunTest, ARerunBesideAnInvoicedConsumptionRowTellsTheDifferenceItDidNotBill)
{
    // Each case sets up one meter on plot 31 for a cost type: electricity (EZ tables) or water (WZ
    // tables). lateReading says whether a reading is added after the invoice. notices is what the
    // rerun must report.
    struct Case {
        int idKa;
        const char* medium; // the meter tables' infix
        const char* number;
        const char* unit;
        bool lateReading;
        QStringList notices;
    };
    // Builds the full notice text from its varying head, which names the meter, plot, cost type,
    // year, quantities and invoice number.
    const auto notice = [](const char* head) {
        return QString::fromUtf8(head) + QStringLiteral(" wurde nicht in Rechnung gestellt. Bitte erfassen Sie sie als "
                                                        "eigene Sollstellung.");
    };
    // With a late reading the computed consumption is 6.75 + 1.75 = 8.50 against 6.75 invoiced, a
    // difference of 1.75. Without one, the two match and no notice is expected.
    const QList<Case> cases = {
        {9300, "WZ", "W-88", "m³", true,
         {notice("Zähler W-88 (Parzelle 12 a, Kostenart 9300, Jahr 2024): berechneter Verbrauch 8,50 m³ weicht vom "
                 "bereits abgerechneten Verbrauch 6,75 m³ (Rechnung 260000102) ab; die Differenz von 1,75 m³")}},
        {8300, "EZ", "E-5", "kWh", true,
         {notice("Zähler E-5 (Parzelle 12 a, Kostenart 8300, Jahr 2024): berechneter Verbrauch 8,50 kWh weicht vom "
                 "bereits abgerechneten Verbrauch 6,75 kWh (Rechnung 260000102) ab; die Differenz von 1,75 kWh")}},
        {9300, "WZ", "W-88", "m³", false, {}}, // nothing read since the invoice
    };
    // Puts every charge row into one string, ordered by id, covering its key, quantity, amount,
    // invoice number and text. Comparing the string before and after the rerun shows whether
    // anything was written or changed.
    const QString rows = QStringLiteral(
        "select list(ID_SOLL || ':' || ID_KA || ':' || coalesce(ID_PZ, 0) || ':' || coalesce(ZNUMMER, '') || ':' || "
        "coalesce(BMENGE, 0) || ':' || coalesce(GBETRAG, 0) || ':' || coalesce(RENR, '') || ':' || coalesce(TEXT, ''), "
        "' | ') as R from (select * from T_MG_SOLL order by ID_SOLL)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idKa);
        SCOPED_TRACE(c.lateReading);
        // The fixture stays alive across the cases, so every charge, reading and meter of both
        // media is removed before each case starts.
        exec("delete from T_MG_SOLL");
        exec("delete from T_PARZ_EZ_ABL");
        exec("delete from T_PARZ_WZ_ABL");
        exec("delete from T_PARZ_EZ");
        exec("delete from T_PARZ_WZ");
        const QString medium = QString::fromLatin1(c.medium);
        const QString number = QString::fromUtf8(c.number);
        // Inserts a reading into the case's medium table for plot 31, with the consumption taken
        // as the difference.
        const auto read = [&](int idAbl, const QDate& date, const char* before, const char* after) {
            ExecuteIBSQL(db(), QStringLiteral("insert into T_PARZ_%1_ABL (ID_ABL, ID_PZ, ZNUMMER, DATUM, ANFSTAND, ENDSTAND, "
                                              "VERBRAUCH) values (?, 31, ?, ?, ?, ?, ?)").arg(medium),
                         {idAbl, number, date, money(before), money(after), money(after) - money(before)});
        };
        ExecuteIBSQL(db(), QStringLiteral("insert into T_PARZ_%1 (ID_PZ, ZNUMMER, AKTIV, ANGELEGT) values (31, ?, 'J', ?)")
                               .arg(medium),
                     {number, QDate(2020, 1, 1)});
        // The first reading gives 106.75 - 100 = 6.75.
        read(1, QDate(2024, 3, 1), "100", "106.75");
        price(123, c.idKa, "2.00");
        // Sets the unit on the price row so that the notices show m³ or kWh. The club-window test
        // does not set it, and its text shows "Stk".
        ExecuteIBSQL(db(), QStringLiteral("update T_MG_SOLL set ME = ? where ID_KA = ?"), {QString::fromUtf8(c.unit), c.idKa});
        // Computes once to write the consumption row, which is then invoiced as 260000102.
        ASSERT_TRUE(runClub(7, {c.idKa}));
        ASSERT_EQ(charge("BMENGE", c.idKa, 31, c.number).toMoney(), money("6.75"));
        ExecuteIBSQL(db(), QStringLiteral("update T_MG_SOLL set RENR = '260000102' where ID_KA = ? and ID_PZ = 31"), {c.idKa});
        if (c.lateReading)
            read(2, QDate(2024, 12, 31), "106.75", "108.5");
        const QString before = data.value(QStringLiteral("R"), rows).toString();

        protocol.clear();
        // The run must still succeed. On failure the report is printed.
        ASSERT_TRUE(runClub(7, {c.idKa})) << result.report().toStdString();
        EXPECT_EQ(data.value(QStringLiteral("R"), rows).toString(), before); // nothing written, nothing changed
        // The notice has to reach the result, the protocol and the report alike. The case without
        // a late reading expects an empty list.
        EXPECT_EQ(result.notices, c.notices);
        for (const QString& text : c.notices) {
            EXPECT_TRUE(protocol.contains(text));
            EXPECT_TRUE(result.report().contains(text));
        }
        // Neither run puts an invoice number or settled mark on any reading in this setup.
        EXPECT_EQ(data.count(QStringLiteral("T_PARZ_%1_ABL where RENR is not null").arg(medium)), 0);
    }
}

// The club's run in the window tells the difference in its closing box; the rows were written.
TEST_F(MediaChargeRunTest, TheClubRunsBoxShowsTheConsumptionLeftOut)
{
    meter(31, "E1");
    reading(31, "E1", QDate(2024, 3, 1), "0", "100");
    price(123, 8300, "0.30");
    // The row for 100 kWh is written, then invoiced. The reading added after that brings the
    // computed total to 150.
    ASSERT_TRUE(runClub(7, {8300}));
    exec("update T_MG_SOLL set RENR = '260000102' where ID_KA = 8300 and ID_PZ = 31");
    reading(31, "E1", QDate(2024, 10, 1), "100", "150");
    test::TestAppContext context{db()};

    // Runs through the club window's entry point. The single message must be the closing warning,
    // which carries the difference of 150 - 100 = 50.
    ASSERT_TRUE(RunMemberChargeComputation(context, 7, 2024, {8300}, nullptr));
    const QList<ScriptedPrompter::Message>& shown = context.scriptedPrompter().messages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.front().kind, ScriptedPrompter::MessageKind::Warning);
    EXPECT_TRUE(shown.front().text.contains(QStringLiteral("Zähler E1 (Parzelle 12 a, Kostenart 8300, Jahr 2024): "
                                                           "berechneter Verbrauch 150,00 Stk weicht vom bereits "
                                                           "abgerechneten Verbrauch 100,00 Stk (Rechnung 260000102) ab; "
                                                           "die Differenz von 50,00 Stk wurde nicht in Rechnung gestellt.")))
        << shown.front().text.toStdString();
}

// A key whose rows were not read with the member (the procedure stores it) is told alike.
TEST_F(MediaChargeRunTest, TheProcedurePathTellsTheConsumptionLeftOutToo)
{
    // An invoiced water row for 6.75 m³ is already stored for plot 31 and meter W-88. The store
    // itself must notice when a computed quantity differs from it.
    exec("insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, ID_KA, ME, BMENGE, EBETRAG, GBETRAG, ID_PZ, ZNUMMER, RENR) "
         "values (901, 123, 2024, 9300, 'm³', 6.75, 2, 13.5, 31, 'W-88', '260000102')");
    charges::ChargeRunCache cache;
    QStringList notices;
    {
        db::Transaction t(db());
        // Stores through the Firebird store directly, bypassing the run. The notice sink collects
        // what the store reports.
        charges::FirebirdChargeStore store(t, cache);
        store.setNoticeSink([&](const QString& text) { notices << text; });
        charges::ChargeRecord r;
        r.idMg = 123;
        r.ka = 9300;
        r.jahr = 2024;
        r.me = QStringLiteral("m³");
        r.setPlot(31, QStringLiteral("12"), QStringLiteral("a"));
        r.znr = QStringLiteral("W-88");
        r.ep = money("2");
        // Stores 8.5 first and then 6.75 for the same key. Only the 8.5 differs from the invoiced
        // 6.75, so exactly one notice is expected.
        for (const char* quantity : {"8.5", "6.75"}) {
            r.bm = money(quantity);
            store.store(r, QStringLiteral("S"));
        }
        t.commit();
        cache.statements.clear();
    }
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.front().startsWith(QStringLiteral("Zähler W-88 (Parzelle 12 a, Kostenart 9300, Jahr 2024): "
                                                          "berechneter Verbrauch 8,50 m³ weicht vom bereits abgerechneten "
                                                          "Verbrauch 6,75 m³ (Rechnung 260000102) ab; die Differenz von "
                                                          "1,75 m³")))
        << notices.front().toStdString();
    // Neither store call adds a row beside the invoiced one.
    EXPECT_EQ(data.count(QStringLiteral("T_MG_SOLL")), 1);
}

class NegativeLossRunTest : public MediaChargeRunTest {
protected:
    // Sets up plot 31 with meter E1 reading 100 and plot 32 with meter E7 reading 50, which makes
    // 150 kWh on the sub-meters in total.
    NegativeLossRunTest()
    {
        meter(31, "E1");
        meter(32, "E7");
        reading(31, "E1", QDate(2024, 3, 1), "0", "100");
        reading(32, "E7", QDate(2024, 3, 1), "0", "50");
        // The club's hand-entered total is below what the sub-meters measured: the loss is -50.
        exec("insert into T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_KA, TEXT, BMENGE, EBETRAG) "
             "values (1, 7, 2024, 'M', 8510, 'Schwund', 100, 0.25)");
        price(123, 8510, "0.25");
        price(124, 8510, "0.25");
        // An open loss charge of an earlier run.
        exec("insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, ID_KA, TEXT, BMENGE, EBETRAG, GBETRAG, ID_PZ, ZNUMMER) "
             "values (900, 123, 2024, 8510, 'Schwund für Parzelle 12 a', 5, 0.25, 1.25, 31, 'E1')");
    }
};

TEST_F(NegativeLossRunTest, NoStopsTheRunAndKeepsTheOpenCharges)
{
    // Answering No must make the run fail without touching the open row.
    prompter.expectQuestion(Prompter::Answer::No);
    EXPECT_FALSE(runClub(7, {8510}));
    EXPECT_EQ(prompter.questions(), QStringList{charges::NegativeLossQuestion()});
    EXPECT_FALSE(result.message.isEmpty());
    // The member is computed only once: the run stops at the answer, so the header appears a
    // single time.
    EXPECT_EQ(protocol.count(QStringLiteral("<<<<<<<<<<<< Berechnung Kostenart 8510 >>>>>>>>>>>>")), 1);
    // The one plot row left is row 900, still at 5 kWh.
    EXPECT_EQ(plotRows(8510), 1);
    EXPECT_EQ(data.value(QStringLiteral("BMENGE"), QStringLiteral("select BMENGE from T_MG_SOLL where ID_SOLL = 900")).toMoney(),
              money("5"));
}

TEST_F(NegativeLossRunTest, YesAsksOnceAndWritesZeroForEveryPlot)
{
    // Answering Yes sets the loss for every plot to zero.
    prompter.expectQuestion(Prompter::Answer::Yes);
    EXPECT_TRUE(runClub(7, {8510}));
    EXPECT_EQ(prompter.questions().size(), 1);
    // The member computed again with the answer has its protocol lines once.
    EXPECT_EQ(protocol.count(QStringLiteral("<<<<<<<<<<<< Berechnung Kostenart 8510 >>>>>>>>>>>>")), 2);
    // The sub-meter total is 100 + 50 = 150 kWh, and it is logged once on each of the two
    // computations.
    EXPECT_EQ(protocol.count(QStringLiteral("Schwundberechn., Gesamtverbr. lt. Zähler: 150,00 kWh")), 2);
    EXPECT_EQ(plotRows(8510), 2);
    // Both plots get a row with zero quantity and zero amount. Row 900's 5 kWh is replaced.
    for (const auto& [idPz, number] : {std::pair{31, "E1"}, std::pair{32, "E7"}}) {
        EXPECT_EQ(charge("BMENGE", 8510, idPz, number).toMoney(), Money()) << idPz;
        EXPECT_EQ(charge("GBETRAG", 8510, idPz, number).toMoney(), Money()) << idPz;
    }
}

// The connection's open transactions but the one that only holds the run's lock row (a charge run
// holds it in a transaction of its own while it runs, so that other seats see it going on).
const QString OpenBesidesTheRunsLock = QStringLiteral(
    "select count(*) as N from MON$TRANSACTIONS T where T.MON$ATTACHMENT_ID = current_connection "
    "and not exists (select 1 from MON$TABLE_STATS S join MON$RECORD_STATS R on R.MON$STAT_ID = S.MON$RECORD_STAT_ID "
    "where S.MON$STAT_ID = T.MON$STAT_ID and S.MON$TABLE_NAME = 'T_SOLL_LAUF_SPERREN' and R.MON$RECORD_LOCKS > 0)");

// The run's calculator, counting the connection's open transactions when the question comes.
class CountingCalculator final : public charges::MediaChargeCalculator {
public:
    // Holds references to the calculator it wraps and to the database. Both must outlive it.
    CountingCalculator(charges::MediaChargeCalculator& inner, db::Database& database) : m_inner(inner), m_db(database) {}

    // Passes the calculation on unchanged.
    charges::RowOutcome calculate(charges::ChargeContext& context, db::Transaction& transaction) override
    {
        return m_inner.calculate(context, transaction);
    }
    bool ask(const QString& question) override
    {
        // The count's own transaction is the only one besides the run's lock.
        openTransactions = data.value(QStringLiteral("N"), OpenBesidesTheRunsLock).toInt();
        return m_inner.ask(question);
    }

    // Stays -1 if the run never asks a question.
    int openTransactions = -1;

private:
    charges::MediaChargeCalculator& m_inner;
    db::Database& m_db;
    // Declared after m_db, so m_db is already bound when this is initialized from it.
    test::BillingData data{m_db};
};

TEST_F(NegativeLossRunTest, TheQuestionWaitsWithNoTransactionOpenAndTheMemberIsComputedWithTheAnswer)
{
    prompter.expectQuestion(Prompter::Answer::Yes);
    charges::MediaChargeAdapter media(prompter);
    CountingCalculator counting(media, db());
    charges::ChargeRunOptions options;
    // No protocol callback is set here. Only the wrapped adapter and the counting of open
    // transactions take part.
    options.media = &counting;
    result = charges::RecomputeClubCharges(db(), options, 7, 2024, {8510});
    EXPECT_TRUE(result.ok()) << result.report().toStdString();
    // 1 is the count's own transaction: no run transaction is open while the question waits.
    EXPECT_EQ(counting.openTransactions, 1);
    // Club 7 has three members: 123, 124 and 500.
    EXPECT_EQ(result.members, 3);
    EXPECT_EQ(charge("BMENGE", 8510, 31, "E1").toMoney(), Money());
    EXPECT_EQ(charge("GBETRAG", 8510, 32, "E7").toMoney(), Money());
}

// Forwards to the scripted prompter; counts the connection's open transactions at each warning.
class WarningWatch final : public Prompter {
public:
    // Holds references to the scripted prompter and the database. Both must outlive it.
    WarningWatch(ScriptedPrompter& inner, db::Database& database) : m_inner(inner), m_data(database) {}

    // Only warnings are counted. Every other call is passed to the scripted prompter unchanged.
    void warning(const QString& text, const QString& caption) override
    {
        // The count's own transaction is the only one besides the run's lock when nothing else is open.
        openTransactions << m_data.value(QStringLiteral("N"), OpenBesidesTheRunsLock).toInt();
        m_inner.warning(text, caption);
    }
    void information(const QString& text, const QString& caption) override { m_inner.information(text, caption); }
    void error(const QString& text, const QString& caption) override { m_inner.error(text, caption); }
    Answer askYesNo(const QString& text, const QString& caption, bool defaultNo) override
    {
        return m_inner.askYesNo(text, caption, defaultNo);
    }
    Answer askYesNoCancel(const QString& text, const QString& caption) override { return m_inner.askYesNoCancel(text, caption); }
    Answer askOkCancel(const QString& text, const QString& caption) override { return m_inner.askOkCancel(text, caption); }
    std::optional<QString> askText(const QString& prompt, const QString& initial, const QString& caption,
                                   bool secret) override
    {
        return m_inner.askText(prompt, initial, caption, secret);
    }
    std::optional<double> askNumber(const QString& prompt, double initial, int decimals, const QString& caption) override
    {
        return m_inner.askNumber(prompt, initial, decimals, caption);
    }
    std::optional<QDate> askDate(const QString& prompt, const QDate& initial, const QString& caption) override
    {
        return m_inner.askDate(prompt, initial, caption);
    }
    std::optional<QString> chooseOpenFile(const QString& caption, const QString& folder, const QString& filter) override
    {
        return m_inner.chooseOpenFile(caption, folder, filter);
    }
    std::optional<QStringList> chooseOpenFiles(const QString& caption, const QString& folder,
                                               const QString& filter) override
    {
        return m_inner.chooseOpenFiles(caption, folder, filter);
    }
    std::optional<QString> chooseSaveFile(const QString& caption, const QString& suggested, const QString& filter) override
    {
        return m_inner.chooseSaveFile(caption, suggested, filter);
    }
    std::optional<QString> chooseFolder(const QString& caption, const QString& folder) override
    {
        return m_inner.chooseFolder(caption, folder);
    }

    // One entry per warning, in the order the warnings were shown.
    QList<int> openTransactions;

private:
    ScriptedPrompter& m_inner;
    test::BillingData m_data;
};

// An ambiguous loss preset is a warning; it is shown once, while the run holds no transaction,
// and the run goes on.
TEST_F(MediaChargeRunTest, WarningsAreShownOnceWithNoTransactionOpen)
{
    meter(31, "E1");
    meter(32, "E7");
    reading(31, "E1", QDate(2024, 3, 1), "0", "100");
    reading(32, "E7", QDate(2024, 3, 1), "0", "50");
    // Two club rows with the same text and quantity for cost types 8510 and 8500 are set up. The
    // run answers this with the "Abfrage mehrdeutig!" warning.
    exec("insert into T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_KA, TEXT, BMENGE, EBETRAG) "
         "values (1, 7, 2024, 'M', 8510, 'Schwund', 200, 0.25)");
    exec("insert into T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_KA, TEXT, BMENGE, EBETRAG) "
         "values (2, 7, 2024, 'M', 8500, 'Schwund', 200, 0.25)");
    price(123, 8510, "0.25");
    price(124, 8510, "0.25");
    prompter.expectQuestion(Prompter::Answer::Yes); // without a total the loss is negative

    WarningWatch watch(prompter, db());
    charges::MediaChargeAdapter media(watch);
    charges::ChargeRunOptions options;
    options.media = &media;
    result = charges::RecomputeClubCharges(db(), options, 7, 2024, {8510});
    EXPECT_TRUE(result.ok()) << result.report().toStdString();
    // Exactly one warning was shown, and at that moment nothing was open besides the count's own
    // transaction.
    EXPECT_EQ(watch.openTransactions, QList<int>{1});
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages().front().text, QStringLiteral("Abfrage mehrdeutig!"));
    // Despite the warning, the run still writes rows for both plots.
    EXPECT_EQ(plotRows(8510), 2);
}

TEST_F(MediaChargeRunTest, VacantPlotsAndSubMetersAreTheClubsOwn)
{
    // Club 7 has sub-meters on plots 31, 32 and the vacant plot 40. Club 8's plots 41 and 42 get
    // meters too, so the test can check that they are left out.
    meter(31, "E1");
    meter(32, "E7");
    meter(40, "E40");
    meter(41, "E41");
    meter(42, "E42");
    reading(31, "E1", QDate(2024, 3, 1), "0", "300");
    reading(32, "E7", QDate(2024, 3, 1), "0", "566.7");
    // Club 7's sub-meters sum to 300 + 566.7 + 33.3 = 900 kWh.
    reading(40, "E40", QDate(2024, 3, 1), "0", "33.3");
    // The other club's readings would turn the loss negative if they were counted.
    reading(41, "E41", QDate(2024, 3, 1), "0", "5000");
    reading(42, "E42", QDate(2024, 3, 1), "0", "5000");
    exec("insert into T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_KA, TEXT, BMENGE, EBETRAG) "
         "values (1, 7, 2024, 'M', 8500, 'Schwund', 1000, 0.25)");
    price(123, 8500, "0.25");
    price(500, 8320, "0.40");
    price(600, 8320, "0.40");

    // 8500 splits the loss over the plots. 8320 bills the vacant plot's meter to the club's member
    // 500.
    ASSERT_TRUE(runClub(7, {8500, 8320}));
    // Loss 1000 - 900 = 100; plot 31 used 300 of 900.
    EXPECT_EQ(charge("BMENGE", 8500, 31, "E1").toMoney(), money("33.3333"));
    // 33.3333 × 0.25 = 8.333325, stored as 8.33.
    EXPECT_EQ(charge("GBETRAG", 8500, 31, "E1").toMoney(), money("8.33"));
    // Only plot 40 gets an 8320 row. Club 8's vacant plot 41 gets none, even though member 600 has
    // a price.
    EXPECT_EQ(data.count(QStringLiteral("T_MG_SOLL where ID_KA = 8320 and ID_PZ > 0")), 1);
    EXPECT_EQ(charge("ID_MG", 8320, 40, "E40").toInt(), 500);
    EXPECT_EQ(charge("BMENGE", 8320, 40, "E40").toMoney(), money("33.3"));
    // 33.3 × 0.40 = 13.32.
    EXPECT_EQ(charge("GBETRAG", 8320, 40, "E40").toMoney(), money("13.32"));
}

TEST_F(MediaChargeRunTest, TheAdvanceReadsTheLastInvoiceOfThePlotsOwnMeter)
{
    // Switches club 7's electricity advance mode from 'O' to 'B' for this test.
    exec("update T_ABRVORG_VE set VORSCH_MODE_ENERGIE = 'B' where ID_VE = 7");
    meter(31, "E1");
    meter(42, "E1"); // the same meter number in the other club
    // The 2023 invoice of plot 31's meter E1 is 370.20.
    exec("insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, ID_KA, BMENGE, EBETRAG, GBETRAG, ID_PZ, ZNUMMER, RENR) "
         "values (901, 123, 2023, 8300, 1234, 0.3, 370.2, 31, 'E1', 'R-2023-5')");
    // A 2024 invoice for the same meter number on club 8's plot 42. Its 2999.70 must not be used
    // for plot 31.
    exec("insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, ID_KA, BMENGE, EBETRAG, GBETRAG, ID_PZ, ZNUMMER, RENR) "
         "values (902, 600, 2024, 8300, 9999, 0.3, 2999.7, 42, 'E1', 'R-2024-9')");
    price(123, 8400, "0.30");
    ASSERT_TRUE(runClub(7, {8400}));
    // The advance is stored as quantity 1, with the amount as the unit price.
    EXPECT_EQ(charge("BMENGE", 8400, 31, "E1").toMoney(), money("1"));
    // 370.20 with the preset 50 gives 185.10, and the run cuts that to 185.
    EXPECT_EQ(charge("EBETRAG", 8400, 31, "E1").toMoney(), money("185")); // 185.10 cut to whole euros
    EXPECT_EQ(charge("GBETRAG", 8400, 31, "E1").toMoney(), money("185"));
}

TEST_F(MediaChargeRunTest, ARunWithoutBillingSettingsOrPeriodStopsWithTheMessage)
{
    meter(31, "E1");
    price(123, 8300, "0.3");
    // Removes the end of the electricity period, which leaves the period incomplete.
    exec("update T_ABRVORG_VE set AZ_ENERGIE_BIS = null where ID_VE = 7");
    EXPECT_FALSE(runClub(7, {8300}));
    EXPECT_TRUE(result.message.startsWith(
        QStringLiteral("Kein korrekter Abrechnungszeitraum für Strom und Abrechnungsjahr eingegeben,")));
    // The run stops before writing any plot row.
    EXPECT_EQ(plotRows(8300), 0);

    // Without a settings row at all, the run fails with a different message.
    exec("delete from T_ABRVORG_VE");
    EXPECT_FALSE(runClub(7, {8300}));
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("Keine Abrechnungseinstellungen für Verein und Jahr gefunden.")));
}

TEST_F(MediaChargeRunTest, TheReadingsProceduresListEveryReadingWithMeterAndClub)
{
    meter(31, "E1");
    // An inactive meter on club 8's plot 41, to show that the procedure lists readings regardless
    // of meter status and club.
    meter(41, "E41", "N");
    reading(31, "E1", QDate(2024, 3, 1), "0", "12.5");
    reading(41, "E41", QDate(2024, 4, 1), "7", "9");
    // A water meter on club 7's plot 32, with GUTHABEN set, for the water procedure.
    exec("insert into T_PARZ_WZ (ID_PZ, ZNUMMER, GUTHABEN) values (32, 'W1', 3.5)");
    exec("insert into T_PARZ_WZ_ABL (ID_ABL, ID_PZ, ZNUMMER, DATUM, ANFSTAND, ENDSTAND, VERBRAUCH) "
         "values (1, 32, 'W1', '2024-05-01', 1, 4, 3)");
    // Both electricity readings are listed, the one from club 8 included.
    EXPECT_EQ(data.count(QStringLiteral("P_GET_TAB_ENERGIE_ABL")), 2);
    EXPECT_EQ(data.value(QStringLiteral("ID_VE"), QStringLiteral("select ID_VE from P_GET_TAB_ENERGIE_ABL where ZNUMMER = 'E41'"))
                  .toInt(),
              8);
    EXPECT_EQ(data.value(QStringLiteral("AKTIV"), QStringLiteral("select AKTIV from P_GET_TAB_ENERGIE_ABL where ZNUMMER = 'E41'"))
                  .toString(),
              QStringLiteral("N"));
    // VERBRAUCH comes through as stored: 12.5 - 0.
    EXPECT_EQ(data.value(QStringLiteral("VERBRAUCH"), QStringLiteral("select VERBRAUCH from P_GET_TAB_ENERGIE_ABL where ID_PZ = 31"))
                  .toMoney(),
              money("12.5"));
    EXPECT_EQ(data.value(QStringLiteral("GUTHABEN"), QStringLiteral("select GUTHABEN from P_GET_TAB_WASSER_ABL where ID_PZ = 32"))
                  .toMoney(),
              money("3.5"));
    // The water reading's club is taken from plot 32, which belongs to club 7.
    EXPECT_EQ(data.value(QStringLiteral("ID_VE"), QStringLiteral("select ID_VE from P_GET_TAB_WASSER_ABL")).toInt(), 7);
}

} // namespace
} // namespace qel
