// Lease transfers: payment months, the yearly lease of a parcel, the halves of a lease paid
// twice a year, and the run that turns a month's due leases into transfer rows.

#include "TestDatabase.h"
#include "TestInstallation.h"

#include "payments/transfers/LeaseTransfers.h"

#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/tempdb/TempDatabase.h"

#include <gtest/gtest.h>

#include <thread>

namespace qel {
namespace {

// The parsed value is dereferenced unchecked, so every literal passed here must be a valid amount.
Money money(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

TEST(LeasePayments, PaymentMonths)
{
    struct Case {
        const char* date;
        int month;
    };
    // A date is read as day.month, with an optional trailing dot and blanks, or as a bare month
    // number. A month outside 1 to 12, or text that cannot be parsed, gives 0, meaning no month.
    const Case cases[] = {
        {"15.03.", 3}, {"01.12.", 12}, {"31.12.", 12}, {"1.1.", 1},  {"12", 12},  {"5", 5},
        {"01.13.", 0}, {"01.00.", 0},  {"", 0},        {"xx.yy.", 0}, {"15.3", 3}, {" 15. 9.", 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaymentMonth(QString::fromLatin1(c.date)), c.month) << c.date;
}

// A date in no month would leave its lease out of every month's list and transfers.
TEST(LeasePayments, ADateInNoMonthIsRefused)
{
    // An empty or blank date counts as no date and is accepted. Only text that gives month 0 is
    // refused.
    for (const char* kept : {"", "  ", "01.03.", "15.9", "12"})
        EXPECT_EQ(PaymentDateProblem(QStringLiteral("Zahltermin 1"), QString::fromLatin1(kept)), QString()) << kept;
    // The message quotes the field label and the trimmed date.
    EXPECT_EQ(PaymentDateProblem(QStringLiteral("Zahltermin 2"), QStringLiteral(" 31.13. ")),
              QStringLiteral("Zahltermin 2 „31.13.“ ist kein gültiger Termin (TT.MM.): die Pacht würde in keinem "
                             "Monat überwiesen."));
    // Month names are not read, so "März" is refused like any other text.
    for (const char* refused : {"01.00.", "März", "xx.yy."})
        EXPECT_NE(PaymentDateProblem(QStringLiteral("Zahltermin 1"), QString::fromUtf8(refused)), QString()) << refused;
}

TEST(LeasePayments, YearlyLeaseIsExactToTheCent)
{
    struct Case {
        const char* price;
        const char* area;
        const char* lease;
    };
    // The price is multiplied by the area and rounded once to cents, half away from zero. So
    // 0.0001 * 50 = 0.005 becomes 0.01, but 0.004999 becomes 0.00. Likewise 1.2345 * 999999.99 =
    // 1234499.987655 becomes 1234499.99.
    const Case cases[] = {
        {"0.3333", "123", "41.00"},       // 40.9959
        {"0.25", "1000", "250.00"},
        {"0.1234", "0.5", "0.06"},        // 0.0617
        {"0.0001", "49.99", "0.00"},      // 0.004999
        {"0.0001", "50", "0.01"},         // 0.005, half away from zero
        {"1.2345", "999999.99", "1234499.99"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YearlyLease(money(c.price), money(c.area)), money(c.lease)) << c.price << " * " << c.area;
}

TEST(LeasePayments, HalvesAddUpToTheLease)
{
    struct Case {
        const char* lease;
        const char* first;
        const char* second;
    };
    // When the two dates fall in different months, the first date's month gets half the lease
    // rounded up to the cent and the second gets the rest. An odd cent therefore goes to the first
    // half: 100.01 splits into 50.01 and 50.00.
    const Case cases[] = {
        {"100.01", "50.01", "50.00"},
        {"0.03", "0.02", "0.01"},
        {"1234.57", "617.29", "617.28"},
        {"0.01", "0.01", "0.00"},
        {"200.00", "100.00", "100.00"},
    };
    for (const Case& c : cases) {
        const Money lease = money(c.lease);
        const Money first = LeaseInstalment(lease, "15.03.", "15.09.", 3);
        const Money second = LeaseInstalment(lease, "15.03.", "15.09.", 9);
        EXPECT_EQ(first, money(c.first)) << c.lease;
        EXPECT_EQ(second, money(c.second)) << c.lease;
        // This would catch a split that rounds both halves the same way and so gains or loses a
        // cent.
        EXPECT_EQ(first + second, lease) << c.lease;
        // Both halves must already be whole cents, with no fraction below a cent left over.
        EXPECT_EQ(first.roundedToCents(), first);
        EXPECT_EQ(second.roundedToCents(), second);
    }
    const Money lease = money("100.01");
    EXPECT_EQ(LeaseInstalment(lease, "01.06.", "30.06.", 6), lease) << "both dates in the month: the whole lease";
    EXPECT_EQ(LeaseInstalment(lease, "01.06.", "", 6), lease) << "one date: the whole lease";
    EXPECT_EQ(LeaseInstalment(lease, "", "01.06.", 6), lease);
    // A month that matches neither date gives a zero amount.
    EXPECT_EQ(LeaseInstalment(lease, "01.06.", "01.12.", 7), Money()) << "not due";
}

// --- The run ---------------------------------------------------------------------------------------

LeaseDue due(const char* name, const char* iban, const char* bic, const char* z1, const char* z2, const char* lease,
             int club = 1)
{
    // The first name is fixed, and the vpnr is "VP-" plus the first three characters of the name.
    // The club defaults to 1, the only club a run in this fixture pays for.
    LeaseDue d;
    d.name = QString::fromUtf8(name);
    d.vorname = QStringLiteral("Eva");
    d.iban = QString::fromLatin1(iban);
    d.bic = QString::fromLatin1(bic);
    d.vpnr = QStringLiteral("VP-") + d.name.left(3);
    d.bank = QStringLiteral("Bank");
    d.zahltermin1 = QString::fromLatin1(z1);
    d.zahltermin2 = QString::fromLatin1(z2);
    d.betrag = money(lease);
    d.idVe = club;
    return d;
}

LeasePayer clubPayer()
{
    // Only the name, BIC and IBAN are filled; the two fields between them stay empty.
    return {QStringLiteral("KGV Sonnenschein"), QString(), QString(), QStringLiteral("BYLADEM1001"),
            QStringLiteral("DE02120300000000202051")};
}

class LeaseTransferRunTest : public test::DatabaseTest {
protected:
    LeaseTransferOutcome runMonth(int month, const std::vector<LeaseDue>& rows, LeasePayer payer = clubPayer(),
                                  const AskAbortRun& ask = {})
    {
        // today is fixed so that rows() can check the SEPA date. onlyClub 1 makes the run skip the
        // rows of other clubs.
        LeaseTransferRun run;
        run.month = month;
        run.payer = std::move(payer);
        run.today = QDate(2024, 3, 15);
        run.onlyClub = 1;
        db::Transaction transaction(db());
        LeaseTransferOutcome outcome = CreateLeaseTransfers(transaction, rows, run, ask);
        // A cancelled run is left uncommitted, and the stopped-run test checks that none of its
        // rows stay.
        if (!outcome.cancelled)
            transaction.commit();
        return outcome;
    }
    // "EMPF|IBAN_E|BETRAG|REFNR|MANDANT_ID" of every row, by key.
    QStringList rows()
    {
        QStringList out;
        // The separate read-only transaction sees what earlier runs committed.
        db::Transaction t(db(), db::Transaction::Mode::ReadOnly);
        db::Statement select(t, "select EMPF, IBAN_E, BETRAG, REFNR, MANDANT_ID, VZWECK, TYP, ZAHLPFL, IBAN_Z, "
                                "SEPA_DATUM from T_UEBWLIST order by ID_UEBW");
        db::ResultSet r = select.open();
        while (r.next()) {
            out << QStringList{r.value(0).toString(), r.value(1).toString(), r.value(2).toMoney().toString(2),
                               r.value(3).toString(), r.value(4).toString()}
                       .join(u'|');
            // Besides the five joined columns, every row must carry the same purpose text, type,
            // payer name, payer IBAN and run date, so these are checked here once for all tests.
            EXPECT_EQ(r.value(5).toString(), QStringLiteral("Pacht "));
            EXPECT_EQ(r.value(6).toString(), QStringLiteral("G"));
            EXPECT_EQ(r.value(7).toString(), QStringLiteral("KGV Sonnenschein"));
            EXPECT_EQ(r.value(8).toString(), QStringLiteral("DE02120300000000202051"));
            EXPECT_EQ(r.value(9).toDate(), QDate(2024, 3, 15));
        }
        return out;
    }
};

TEST_F(LeaseTransferRunTest, ThreeLessorsGiveTheirRowsAndTheErrorList)
{
    const std::vector<LeaseDue> march = {
        // Two parcels with the same dates: one transfer over the sum, half of it in March.
        due("Ähre", "DE89370400440532013000", "COBADEFFXXX", "15.03.", "15.09.", "100.00"),
        due("Ähre", "DE89370400440532013000", "COBADEFFXXX", "15.03.", "15.09.", "100.01"),
        // One date: the whole lease.
        due("Birke", "DE12500105170648489890", "INGDDEFFXXX", "01.03.", "", "80.50"),
        // Bad bank data: no transfer, one line.
        due("Canna", "", "INGDDEFFXXX", "01.03.", "", "60.00"),
        // A lease of 0 and a row without name are passed over silently.
        due("Dahlie", "DE21370400441111111111", "COBADEFFXXX", "01.03.", "", "0.00"),
        due("", "DE21370400441111111111", "COBADEFFXXX", "01.03.", "", "10.00"),
        // Another club's parcel is not this club's to pay.
        due("Erle", "DE37120300000002222222", "BYLADEM1001", "01.03.", "", "55.00", 2),
    };
    // Worked: the two rows of one lessor sum to 200.01, whose March half is 100.01. The
    // single-date lessor gets the whole 80.50. The row without an IBAN is the only error. The zero
    // lease, the nameless row and the club-2 row add nothing, so 2 rows are written.
    const LeaseTransferOutcome outcome = runMonth(3, march);
    EXPECT_EQ(outcome.written, 2);
    EXPECT_EQ(outcome.errors, QStringList{"Bankdaten Verpächter Canna Eva fehlen"});
    EXPECT_FALSE(outcome.cancelled);
    // One transfer per lessor, in the order of the names; the names reduced for the bank.
    EXPECT_EQ(rows(), (QStringList{"Birke Eva|DE12500105170648489890|80.50|Birke|VP-Bir",
                                   "AEhre Eva|DE89370400440532013000|100.01|AEhre|VP-AEhr"}));
    // The summary gives a heading, one line per error, a blank line and then the count.
    EXPECT_EQ(LeaseTransferSummary(outcome),
              QStringLiteral("Fehler aufgetreten:\nBankdaten Verpächter Canna Eva fehlen\n\n2 Überweisungen wurden erzeugt"));

    // September pays the second half of the summed lease: 200.01 - 100.01.
    std::vector<LeaseDue> september = {march[0], march[1]};
    // The March rows stay in the table, so the September row is the last one.
    EXPECT_EQ(runMonth(9, september).written, 1);
    EXPECT_EQ(rows().last(), QStringLiteral("AEhre Eva|DE89370400440532013000|100.00|AEhre|VP-AEhr"));
}

TEST_F(LeaseTransferRunTest, WithoutPayerAccountEveryRowIsAnError)
{
    LeasePayer payer = clubPayer();
    // Clearing only the payer's BIC turns every due row into an error, even one with good bank
    // data, and nothing is written.
    payer.bic.clear();
    const LeaseTransferOutcome outcome =
        runMonth(3, {due("Birke", "DE12500105170648489890", "INGDDEFFXXX", "01.03.", "", "80.50"),
                     due("Canna", "", "", "01.03.", "", "60.00")},
                 payer);
    EXPECT_EQ(outcome.written, 0);
    EXPECT_EQ(outcome.errors, (QStringList{"Bankdaten Zahlungspflichtiger fehlen", "Bankdaten Zahlungspflichtiger fehlen"}));
    EXPECT_TRUE(rows().isEmpty());
    // With no errors, the summary is just the count line.
    EXPECT_EQ(LeaseTransferSummary({0, {}, false}), QStringLiteral("0 Überweisungen wurden erzeugt"));
}

TEST_F(LeaseTransferRunTest, ARefusedTransferAsksAndMayStopTheRun)
{
    const std::vector<LeaseDue> rowsDue = {
        due("Birke", "DE12500105170648489890", "INGDDEFFXXX", "01.03.", "", "80.50"),
        due("Canna", "DE00500105170648489890", "INGDDEFFXXX", "01.03.", "", "60.00"),  // check digits wrong
        due("Dahlie", "DE21370400441111111111", "COBADEFFXXX", "01.03.", "", "10.00"),
    };
    QStringList asked;
    // "No" goes on with the next lessor.
    LeaseTransferOutcome outcome = runMonth(3, rowsDue, clubPayer(), [&](const QString& message) {
        asked << message;
        return false;
    });
    EXPECT_EQ(outcome.written, 2);
    ASSERT_EQ(asked.size(), 1);
    // The message is the refused IBAN on its first line and the question on its last.
    EXPECT_TRUE(asked.front().startsWith("IBAN Empfänger ungültig: DE00500105170648489890\n")) << asked.front();
    EXPECT_TRUE(asked.front().endsWith("\nAbbrechen?"));
    EXPECT_EQ(rows().size(), 2);

    // "Yes" stops the run; the caller rolls it back.
    ExecuteIBSQL(db(), "delete from T_UEBWLIST");
    // Returning true ends the run with cancelled set, and runMonth then does not commit.
    outcome = runMonth(3, rowsDue, clubPayer(), [](const QString&) { return true; });
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_TRUE(rows().isEmpty()) << "nothing of a stopped run stays";
}

TEST_F(LeaseTransferRunTest, ThePayerIsTheFederationOrTheClub)
{
    // The federation and the club hold different accounts, so each assertion shows which table
    // ReadLeasePayer read.
    ExecuteIBSQL(db(), "insert into T_VERBAND (ID_VB, NAME, BLZ1, KTO1, BIC1, IBAN1) values "
                       "(1, 'Landesverband', '12030000', '202051', 'BYLADEM1001', 'DE02120300000000202051')");
    ExecuteIBSQL(db(), "insert into T_VEREINE (ID_VE, VEREIN, NAME, BLZ, KTO, BIC, IBAN) values "
                       "(7, 'KGV', 'KGV Sonnenschein e.V.', '37040044', '532013000', 'COBADEFFXXX', "
                       "'DE89370400440532013000')");
    // With true, the federation's NAME, IBAN1, BIC1 and KTO1 fill the payer.
    LeasePayer federation = ReadLeasePayer(db(), true, 7);
    EXPECT_EQ(federation.name, QStringLiteral("Landesverband"));
    EXPECT_EQ(federation.iban, QStringLiteral("DE02120300000000202051"));
    EXPECT_EQ(federation.bic, QStringLiteral("BYLADEM1001"));
    EXPECT_EQ(federation.kto, QStringLiteral("202051"));
    // With false, the club with the given id is read, taking its full NAME rather than the VEREIN
    // column.
    LeasePayer club = ReadLeasePayer(db(), false, 7);
    EXPECT_EQ(club.name, QStringLiteral("KGV Sonnenschein e.V."));
    EXPECT_EQ(club.blz, QStringLiteral("37040044"));
    EXPECT_EQ(club.iban, QStringLiteral("DE89370400440532013000"));
    // An unknown club gives an empty payer, not an error.
    LeasePayer none = ReadLeasePayer(db(), false, 8);
    EXPECT_TRUE(none.name.isEmpty() && none.iban.isEmpty() && none.bic.isEmpty());
}

TEST(LeasePayments, DueRowsAreReadAndGroupedFromTheTemporaryTable)
{
    TADBs temp;
    ASSERT_TRUE(temp.CheckDatabase());
    EXPECT_TRUE(ReadDueLeases(temp).empty()) << "no table, no rows";
    auto text = [](const char* name) {
        FieldDef f;
        f.name = QString::fromLatin1(name);
        f.type = Value::Type::Text;
        f.size = 40;
        return f;
    };
    // BETRAG keeps four decimals and is read back as Money.
    FieldDef amount;
    amount.name = QStringLiteral("BETRAG");
    amount.type = Value::Type::Money;
    amount.precision = 18;
    amount.scale = 4;
    FieldDef club;
    club.name = QStringLiteral("ID_VE");
    club.type = Value::Type::Int;
    temp.createTable("TEMP", {text("NAME"), text("VORNAME"), text("IBAN"), text("BIC"), text("VPNR"),
                              text("ZAHLTERMIN1"), text("ZAHLTERMIN2"), amount, club});
    // The two B rows differ only in amount and club, and the A row is inserted between them.
    temp.insertRows("TEMP", {{"B", "x", "I", "C", "2", "01.03.", Value(), money("0.10"), 1},
                             {"A", "x", "I", "C", "1", "01.03.", Value(), money("0.20"), 1},
                             {"B", "x", "I", "C", "2", "01.03.", Value(), money("0.30"), 2}});
    // Reading keeps the insertion order and the club id, so the third row is B of club 2 with
    // 0.30.
    const std::vector<LeaseDue> read = ReadDueLeases(temp);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[2].idVe, 2);
    EXPECT_EQ(read[2].betrag, money("0.30"));
    // Grouping orders the rows by name and merges the two B rows even though their clubs differ:
    // 0.10 + 0.30 = 0.40.
    const std::vector<LeaseDue> grouped = GroupDueLeases(read);
    ASSERT_EQ(grouped.size(), 2u);
    EXPECT_EQ(grouped[0].name, QStringLiteral("A"));
    EXPECT_EQ(grouped[1].name, QStringLiteral("B"));
    EXPECT_EQ(grouped[1].betrag, money("0.40"));
}

// Two seats writing lease transfers at the same time: every row is kept under a key of its own.
TEST(LeaseTransfersTwoSeats, BothRunsAreWrittenCompletely)
{
    // Two connections to one file need a server, so the test is skipped when no server address is
    // set.
    if (test::serverAddress().isEmpty())
        GTEST_SKIP() << "Kein Firebird-Server auf 127.0.0.1 gestartet (QEL_TEST_SERVER leer).";
    test::TestDatabase local;
    local.db().detach();
    auto attach = [&](db::Database& seat) {
        db::ConnectParams params;
        params.database = test::serverAddress() + u':' + local.path();
        params.password = test::serverPassword();
        seat.attach(params);
    };
    db::Database first;
    db::Database second;
    attach(first);
    attach(second);
    LeaseTransferRun run;
    run.month = 3;
    run.payer = clubPayer();
    run.today = QDate(2024, 3, 1);
    std::vector<LeaseDue> rows;
    // A two-digit index keeps the 20 names distinct. Rows sharing a name would merge into one
    // transfer, as in the March test.
    for (int i = 0; i < 20; ++i)
        rows.push_back(due(QStringLiteral("Lessor%1").arg(i, 2, 10, QLatin1Char('0')).toUtf8().constData(),
                           "DE89370400440532013000", "COBADEFFXXX", "01.03.", "", "12.34"));
    db::Transaction a(first);
    db::Transaction b(second);
    // Both transactions are open together, so the keys are drawn interleaved.
    EXPECT_EQ(CreateLeaseTransfers(a, rows, run, {}).written, 20);
    EXPECT_EQ(CreateLeaseTransfers(b, rows, run, {}).written, 20);
    a.commit();
    b.commit();
    // Twenty rows per seat must give 40 distinct keys and an amount of 40 * 12.34 = 493.60, so no
    // row was lost or overwritten.
    EXPECT_EQ(GetIBSQLResult(first, "N", "select count(distinct ID_UEBW) as N from T_UEBWLIST").toInt(), 40);
    EXPECT_EQ(GetIBSQLResult(first, "S", "select sum(BETRAG) as S from T_UEBWLIST").toMoney(), money("493.60"));
}

} // namespace
} // namespace qel
