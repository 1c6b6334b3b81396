// The procedures that store computed charges and read prices and open items: invoiced charges
// are never changed, totals are whole cents.

#include "BillingTestSupport.h"

#include "billing/InvoiceWriter.h"

namespace qel {
namespace {

using test::money;

// Each test starts with club 7 and its member 123; the charge procedures, the open-item queries
// and the invoice list below all rely on member 123 belonging to club 7.
class ChargeProcedureTest : public test::DatabaseTest {
protected:
    ChargeProcedureTest()
    {
        data.club(7);
        data.member(123, 7);
    }

    // The member engine's call: 18 values in its order.
    void setMemberCharge(int idKa, int idPz, const QString& znummer, const char* quantity, const char* price,
                         const QString& text)
    {
        // The total passed is the product of the scaled quantity and price units, divided once by
        // UnitsPerOne to bring it back to one scale; a plot id above 0 also passes garden 12,
        // otherwise null, and the plot id itself goes in as the fourteenth value.
        ExecuteIBSQL(db(), QStringLiteral("execute procedure P_SET_MG_SOLL(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                          "?, ?, ?)"),
                     {123, 2024, QDate(2024, 2, 1), idKa, idPz > 0 ? Value(12) : Value(), QStringLiteral("a"),
                      money(quantity), QStringLiteral("m²"), money(price),
                      Money::fromUnits(money(quantity).units() * money(price).units() / Money::UnitsPerOne), text,
                      QString(), QStringLiteral("Hinweis ***\nBerechnet"), idPz, znummer, QStringLiteral("J"),
                      QStringLiteral("12a"), QStringLiteral("NFDOOONNNA N ")});
    }

    // Counts the rows of one cost type whatever their plot or meter, so a second row for the same
    // key shows up as 2.
    int memberRows(int idKa) { return data.count(QStringLiteral("T_MG_SOLL where ID_KA = ?"), {idKa}); }
    Value memberValue(const char* column, int idKa, int idPz = 0)
    {
        // coalesce(ID_PZ, 0) lets plot 0 match rows stored without a plot, and "rows 1" in ID_SOLL
        // order returns the oldest row when several match, e.g. the two meter rows of 9300.
        return data.value(QString::fromLatin1(column),
                          QStringLiteral("select %1 from T_MG_SOLL where ID_KA = ? and coalesce(ID_PZ, 0) = ? "
                                         "order by ID_SOLL rows 1")
                              .arg(QString::fromLatin1(column)),
                          {idKa, idPz});
    }

    // Declared as a member, it is set up before the constructor body runs, so the constructor can
    // already add the club and member through it.
    test::BillingData data{db()};
};

TEST_F(ChargeProcedureTest, MemberChargeIsStoredPerCostTypePlotAndMeter)
{
    // KONTO and NKST are not among the 18 values the procedure takes; the member row's 4020 and 3
    // checked below come from this club row of cost type 5000.
    ExecuteIBSQL(db(), "insert into T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_KA, KONTO, GRUPPE, NKST, TYP) "
                       "values (1, 7, 2024, 'M', 5000, '4020', 'Pacht', 3, 'P')");
    setMemberCharge(5000, 31, {}, "312.5", "0.1234", QStringLiteral("Pacht für Parzelle 12 a"));
    ASSERT_EQ(memberRows(5000), 1);
    EXPECT_EQ(memberValue("GBETRAG", 5000, 31).toMoney(), money("38.56")); // 38.5625, rounded
    EXPECT_EQ(memberValue("KONTO", 5000, 31).toString(), QStringLiteral("4020"));
    EXPECT_EQ(memberValue("NKST", 5000, 31).toInt(), 3);
    // 12 is the garden the call passes because plot 31 is above 0.
    EXPECT_EQ(memberValue("GARTEN", 5000, 31).toInt(), 12);
    EXPECT_EQ(memberValue("SIGNATUR", 5000, 31).toString(), QStringLiteral("NFDOOONNNA N "));
    EXPECT_EQ(memberValue("ANHANG", 5000, 31).toString(), QStringLiteral("Hinweis ***\nBerechnet"));

    // The same key again replaces the values; another plot is a row of its own.
    setMemberCharge(5000, 31, {}, "300", "0.1234", QStringLiteral("Pacht für Parzelle 12 a"));
    setMemberCharge(5000, 32, {}, "100", "0.1234", QStringLiteral("Pacht für Parzelle 13"));
    EXPECT_EQ(memberRows(5000), 2);
    // 300 × 0.1234 = 37.02 exactly; with the row count still 2, the plot-31 row was replaced, not
    // duplicated.
    EXPECT_EQ(memberValue("GBETRAG", 5000, 31).toMoney(), money("37.02"));

    // Meters belong to the key of consumption charges.
    setMemberCharge(9300, 31, QStringLiteral("WZ-1"), "10", "2", QStringLiteral("Wasser"));
    setMemberCharge(9300, 31, QStringLiteral("WZ-2"), "5", "2", QStringLiteral("Wasser"));
    // WZ-1 and WZ-2 differ only in ZNUMMER, and for cost type 9300 that yields two rows.
    EXPECT_EQ(memberRows(9300), 2);
    // For work hours ZNUMMER is a code that may change: still one row.
    setMemberCharge(6400, 0, QStringLiteral("B"), "-2", "5", QStringLiteral("Stunden"));
    setMemberCharge(6400, 0, QStringLiteral("G"), "-2", "0", QStringLiteral("Stunden"));
    EXPECT_EQ(memberRows(6400), 1);
    // The later call with code G and price 0 replaced the single row, so its ZNUMMER now reads G.
    EXPECT_EQ(memberValue("ZNUMMER", 6400).toString(), QStringLiteral("G"));
}

TEST_F(ChargeProcedureTest, InvoicedMemberChargesStayAsTheyAre)
{
    const qint64 billed = data.memberCharge(123, 2024, 1010, "1", "30");
    // Writing the invoice gives the charge an invoice number, which from then on marks the row as
    // invoiced.
    InvoiceWriter(db(), test::keyNumbering()).invoiceCharges(InvoiceLevel::Member, 123, {billed}, QDate(2024, 3, 1));
    const QString renr = data.chargeRenr(billed);
    ASSERT_FALSE(renr.isEmpty());

    setMemberCharge(1010, 0, {}, "1", "35", QStringLiteral("Beitrag"));
    EXPECT_EQ(memberRows(1010), 1); // no second row beside the billed one
    // The price 35 of the later call is ignored: the billed row keeps price and total 30 and its
    // invoice number.
    EXPECT_EQ(memberValue("EBETRAG", 1010).toMoney(), money("30"));
    EXPECT_EQ(memberValue("GBETRAG", 1010).toMoney(), money("30"));
    EXPECT_EQ(data.chargeRenr(billed), renr);

    // The seventh argument is the charge's invoice number, so this row counts as invoiced; the
    // procedure's quantity −4 therefore leaves its −3 in place and adds no row.
    data.memberCharge(123, 2024, 6400, "-3", "0", QStringLiteral("G"), QStringLiteral("Umbuchung"));
    setMemberCharge(6400, 0, QStringLiteral("G"), "-4", "0", QStringLiteral("Stunden"));
    EXPECT_EQ(memberRows(6400), 1);
    EXPECT_EQ(memberValue("BMENGE", 6400).toMoney(), money("-3"));
}

TEST_F(ChargeProcedureTest, ClubChargeFlagsComputeOrCopy)
{
    // The federation row for cost type 5000 supplies KONTO 4300 to the club row written by
    // P_SET_VE_SOLL.
    ExecuteIBSQL(db(), "insert into T_KA_VB (ID_VB, JAHR, ID_KA, KONTO, GRUPPE, NKST, DA, TYP) "
                       "values (1, 2024, 5000, '4300', 'Pacht', 4, 'J', 'P')");
    const auto set = [&](int idFl, const char* quantity, const char* price, const char* flag) {
        // The last value is the flag: J computes and overwrites the row, N only copies, i.e.
        // inserts a row that is missing and leaves an existing one alone.
        ExecuteIBSQL(db(), "execute procedure P_SET_VE_SOLL(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {1, 7, 2024, QDate(2024, 2, 1), 5000, money(quantity), QStringLiteral("m²"), money(price),
                      Money(), QStringLiteral("Pacht für Flurstück 17/3"), QString(), QString(), idFl,
                      QString::fromLatin1(flag)});
    };
    const auto value = [&](const char* column, int idFl) {
        return data.value(QString::fromLatin1(column),
                          QStringLiteral("select %1 from T_VE_SOLL where ID_KA = 5000 and ID_FL = ?")
                              .arg(QString::fromLatin1(column)),
                          {idFl});
    };
    set(17, "1250", "0.25", "J");
    // 1250 × 0.25 = 312.50; the plot id 17 is stored as DETAIL "17" and the row gets BEZUG V.
    EXPECT_EQ(value("GBETRAG", 17).toMoney(), money("312.50"));
    EXPECT_EQ(value("KONTO", 17).toString(), QStringLiteral("4300"));
    EXPECT_EQ(value("DETAIL", 17).toString(), QStringLiteral("17"));
    EXPECT_EQ(value("BEZUG", 17).toString(), QStringLiteral("V"));
    set(17, "1250", "0.30", "N"); // a copy never overwrites
    EXPECT_EQ(value("EBETRAG", 17).toMoney(), money("0.25"));
    set(17, "1250", "0.30", "J");
    // With J the new price is taken: 1250 × 0.30 = 375.00.
    EXPECT_EQ(value("GBETRAG", 17).toMoney(), money("375.00"));
    set(18, "100", "0.30", "N"); // a copy adds a missing row
    EXPECT_EQ(data.count(QStringLiteral("T_VE_SOLL where ID_KA = 5000")), 2);

    // Giving row 17 an invoice number makes it invoiced, so the following compute call with 1 × 1
    // keeps 375.00 and adds no row.
    ExecuteIBSQL(db(), "update T_VE_SOLL set RENR = '240000701' where ID_FL = 17");
    set(17, "1", "1", "J");
    EXPECT_EQ(value("GBETRAG", 17).toMoney(), money("375.00"));
    EXPECT_EQ(data.count(QStringLiteral("T_VE_SOLL where ID_KA = 5000")), 2);
}

TEST_F(ChargeProcedureTest, ClubListSettersChangeOpenRowsOnly)
{
    const qint64 open = data.clubCharge(7, 2024, 2300, "1", "10");
    const qint64 billed = data.clubCharge(7, 2023, 2300, "1", "10", QStringLiteral("230000701"));
    const qint64 lease = data.clubCharge(7, 2024, 5000, "0", "0");
    // DETAIL 17 is what the BMENGE setter for cost type 5000 matches below through its fifth
    // value.
    ExecuteIBSQL(db(), "update T_VE_SOLL set DETAIL = '17' where ID_SOLL = ?", {lease});
    // The club list's statements, with the values bound.
    ExecuteIBSQL(db(), "execute procedure P_SET_VE_SOLL_EBETRAG(?, ?, ?, ?, ?, ?, 'N')",
                 {7, 2024, QDate(2024, 3, 1), 2300, QString(), money("65")});
    // Run after the price setter, this one works with the stored price 65: 1.5 × 65 = 97.50 is
    // checked below.
    ExecuteIBSQL(db(), "execute procedure P_SET_VE_SOLL_BMENGE(?, ?, ?, ?, ?, ?, 'N')",
                 {7, 2024, QDate(2024, 3, 1), 2300, QString(), money("1.5")});
    ExecuteIBSQL(db(), "execute procedure P_SET_VE_SOLL_BMENGE(?, ?, ?, ?, ?, ?, 'N')",
                 {7, 2024, QDate(2024, 3, 1), 5000, QStringLiteral("17"), money("1250.5")});
    // Year 2023 reaches only the billed row, whose total stays 10 because rows with an invoice
    // number are not changed.
    ExecuteIBSQL(db(), "execute procedure P_SET_VE_SOLL_EBETRAG(?, ?, ?, ?, ?, ?, 'N')",
                 {7, 2023, QDate(2024, 3, 1), 2300, QString(), money("99")});
    const auto total = [&](qint64 id) {
        return data.value("GBETRAG", "select GBETRAG from T_VE_SOLL where ID_SOLL = ?", {id}).toMoney();
    };
    EXPECT_EQ(total(open), money("97.50"));
    // The setters also store the date passed to them, here 1 March 2024.
    EXPECT_EQ(data.value("DATUM", "select DATUM from T_VE_SOLL where ID_SOLL = ?", {open}).toDate(), QDate(2024, 3, 1));
    EXPECT_EQ(data.value("BMENGE", "select BMENGE from T_VE_SOLL where ID_SOLL = ?", {lease}).toMoney(), money("1250.5"));
    EXPECT_EQ(total(billed), money("10"));
}

TEST_F(ChargeProcedureTest, PricesOfTheFederationAndOfAClub)
{
    // The federation price exists for 2024 only, so asking for 2025 gives no value.
    ExecuteIBSQL(db(), "insert into T_KA_VB (ID_VB, JAHR, ID_KA, EBETRAG) values (1, 2024, 6200, 2.5)");
    // Two club rows of cost type 6210: P_GET_KOSTENSATZ_M returns 5 from the BEZUG M row, not 9
    // from the V row.
    ExecuteIBSQL(db(), "insert into T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_KA, EBETRAG) values (1, 7, 2024, 'M', 6210, 5)");
    ExecuteIBSQL(db(), "insert into T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_KA, EBETRAG) values (2, 7, 2024, 'V', 6210, 9)");
    EXPECT_EQ(data.value("EPREIS", "select EPREIS from P_GET_KOSTENSATZ_V(1, 6200, 2024)").toMoney(), money("2.5"));
    EXPECT_TRUE(data.value("EPREIS", "select EPREIS from P_GET_KOSTENSATZ_V(1, 6200, 2025)").isEmpty());
    EXPECT_EQ(data.value("EPREIS", "select EPREIS from P_GET_KOSTENSATZ_M(7, 6210, 2024)").toMoney(), money("5"));
    // Cost type 6200 has no club row, and the federation's price for it is not taken instead.
    EXPECT_TRUE(data.value("EPREIS", "select EPREIS from P_GET_KOSTENSATZ_M(7, 6200, 2024)").isEmpty());
}

TEST_F(ChargeProcedureTest, OpenItemsAreThePreviousYearsUnpaidInvoices)
{
    data.member(124, 7);
    data.club(8);
    // Every invoice totals 50; the last argument is the amount still open.
    const auto invoice = [&](int id, int mg, int abs, const char* date, const char* status, const char* open) {
        ExecuteIBSQL(db(), "insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, ID_ABS, DATUM, STATUS, SUMME, OSUMME) "
                           "values (?, ?, ?, ?, ?, ?, 50, ?)",
                     {id, QString::number(id), mg, abs, QDate::fromString(QString::fromLatin1(date), Qt::ISODate),
                      QString::fromLatin1(status), money(open)});
    };
    // For 2024 only invoices 1 and 2 count, 20 + 5.5 = 25.5: invoice 3 is of 2022, and statuses B
    // and S are left out.
    invoice(1, 123, 7, "2023-03-01", "O", "20");
    invoice(2, 123, 7, "2023-09-01", "O", "5.5");
    invoice(3, 123, 7, "2022-03-01", "O", "30"); // carried into 2023 already
    invoice(4, 123, 7, "2023-03-01", "B", "0.05");
    invoice(5, 123, 7, "2023-03-01", "S", "50");
    invoice(6, 124, 7, "2023-03-01", "E", "50");  // never sent
    invoice(7, 124, 8, "2023-03-01", "O", "50");  // another club's
    EXPECT_EQ(data.value("S", "select sum(OSUMME) as S from P_GET_TAB_OPOS_VE(7, 2024) where ID_MG = 123").toMoney(),
              money("25.5"));
    // The two rows match invoices 1 and 2; the draft of member 124 and the invoice sent by club 8
    // are not among them.
    EXPECT_EQ(data.count(QStringLiteral("P_GET_TAB_OPOS_VE(7, 2024)")), 2);

    ExecuteIBSQL(db(), "insert into T_VB_REKOPF (ID_RE, RENR, ID_VE, ID_ABS, DATUM, STATUS, SUMME, OSUMME) "
                       "values (1, '230000701', 7, 1, '2023-02-01', 'O', 100, 40)");
    ExecuteIBSQL(db(), "insert into T_VB_REKOPF (ID_RE, RENR, ID_VE, ID_ABS, DATUM, STATUS, SUMME, OSUMME) "
                       "values (2, '240000701', 7, 1, '2024-02-01', 'O', 100, 100)");
    // Only the 2023 invoice is an open item of 2024, so the sum is its 40, not 140.
    EXPECT_EQ(data.value("O", "select sum(osumme) as O from P_GET_TAB_OPOS_VB(2024) where (ID_VE = 7)").toMoney(),
              money("40"));
}

// The first invoices of a year are often written in the December before it: they are that
// year's own open items, not the year before's, and an invoice of the old year written in
// January is the old year's.
TEST_F(ChargeProcedureTest, OpenItemsBelongToTheYearOfTheChargesBilled)
{
    InvoiceWriter writer(db(), test::keyNumbering());
    const auto write = [&](InvoiceLevel level, int recipient, qint64 charge, QDate date) {
        const InvoiceResult r = writer.invoiceCharges(level, recipient, {charge}, date);
        EXPECT_EQ(r.outcome, InvoiceResult::Outcome::Written);
        const char* table = level == InvoiceLevel::Member ? "T_VE_REKOPF" : "T_VB_REKOPF";
        // A written invoice starts as a draft (status E, as the last test shows); setting O makes
        // it count as sent and open.
        ExecuteIBSQL(db(), QStringLiteral("update %1 set STATUS = 'O' where ID_RE = ?").arg(QString::fromLatin1(table)),
                     {r.idRe}); // printed
    };
    // A 2025 charge billed in December 2024 belongs to 2025, so it is an open item when asked for
    // 2026, not 2025.
    write(InvoiceLevel::Member, 123, data.memberCharge(123, 2025, 1010, "1", "75.5"), QDate(2024, 12, 15));
    write(InvoiceLevel::Member, 123, data.memberCharge(123, 2024, 1010, "1", "20"), QDate(2025, 1, 10));
    write(InvoiceLevel::Club, 7, data.clubCharge(7, 2025, 1, "1", "60"), QDate(2024, 12, 15));
    write(InvoiceLevel::Club, 7, data.clubCharge(7, 2024, 1, "1", "30"), QDate(2025, 1, 10));
    const auto open = [&](const QString& sql) { return data.value(QStringLiteral("O"), sql).toMoney(); };
    // The year asked for takes the unpaid invoices of the previous year's charges: 2025 finds the
    // 20 of the 2024 charge billed in January 2025.
    EXPECT_EQ(open("select sum(OSUMME) as O from P_GET_TAB_OPOS_VE(7, 2025) where ID_MG = 123"), money("20"));
    EXPECT_EQ(open("select sum(OSUMME) as O from P_GET_TAB_OPOS_VE(7, 2026) where ID_MG = 123"), money("75.5"));
    EXPECT_EQ(open("select sum(OSUMME) as O from P_GET_TAB_OPOS_VB(2025) where ID_VE = 7"), money("30"));
    EXPECT_EQ(open("select sum(OSUMME) as O from P_GET_TAB_OPOS_VB(2026) where ID_VE = 7"), money("60"));
}

TEST_F(ChargeProcedureTest, InvoiceListRowsCarryClubAndMemberNumber)
{
    // MNR 4711 must show up in the invoice list row below.
    ExecuteIBSQL(db(), "update T_MITGL set MNR = 4711 where ID_MG = 123");
    const qint64 c = data.memberCharge(123, 2024, 1010, "1", "30");
    const InvoiceResult r = InvoiceWriter(db(), test::keyNumbering()).invoiceCharges(InvoiceLevel::Member, 123, {c}, QDate(2024, 3, 1));
    VarArray row;
    ASSERT_TRUE(GetIBSQLResults(db(), "RENR,ID_VE,MNR,SUMME,STATUS",
                                "select K.* from P_GET_TAB_VE_RECHNUNG K where ID_VE = 7", row));
    // The list row carries the member's club 7 and MNR 4711 beside the new invoice's number and
    // total, and a newly written invoice has status E.
    EXPECT_EQ(row, (VarArray{r.renr, 7, 4711, money("30"), QStringLiteral("E")}));
}

} // namespace
} // namespace qel
