// Bookings: the checks, the tax split and the one sign rule of every balance, on a real
// bookkeeping database with the delivered club chart.

#include "BookingTestSupport.h"

#include "bookkeeping/Balances.h"
#include "bookkeeping/VoucherNumbers.h"
#include "foundation/db/DbError.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::money;

class Bookings : public test::BookingDatabase {};

TEST(TaxSplit, GrossAmountsSplitIntoNetAndTaxThatAddUpToTheTypedAmount)
{
    const struct { const char* gross; int percent; const char* net; const char* tax; } cases[] = {
        {"119.00", 19, "100.00", "19.00"}, {"0.03", 19, "0.03", "0.00"}, {"0.08", 7, "0.07", "0.01"},
        {"-119.00", 19, "-100.00", "-19.00"}, {"10.00", 19, "8.40", "1.60"}, {"1.00", 0, "1.00", "0.00"},
    };
    for (const auto& c : cases) {
        const TaxSplit split = SplitGross(money(c.gross), Money::fromInt(c.percent));
        EXPECT_EQ(split.net, money(c.net)) << c.gross;
        EXPECT_EQ(split.tax, money(c.tax)) << c.gross;
        EXPECT_EQ(split.net + split.tax, money(c.gross)) << c.gross;
    }
    EXPECT_EQ(TaxOnNet(money("100.00"), Money::fromInt(19)), money("19.00"));
    EXPECT_EQ(TaxOnNet(money("0.03"), Money::fromInt(19)), money("0.01"));
    EXPECT_EQ(TaxOnNet(money("-10.05"), Money::fromInt(7)), money("-0.70"));
}

TEST_F(Bookings, CaseTable)
{
    // Account 2010 carries its own tax code, as "X" takes it.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_KONTEN set STCODE = 'U19' where KONTO = '2010'")));
    const QString twenty = QStringLiteral("ER-2024-000000000001");
    ASSERT_EQ(twenty.size(), 20);
    const QString unknown = QStringLiteral("Steuercode U99 unbekannt,\nKeine Steuerbuchung möglich!");
    const QString onMoney = QStringLiteral("Ungültige Kontoart für Steuerbuchung bei Konto 1210 gefunden ,\nKeine Steuerbuchung möglich!");

    struct Case {
        const char* name;
        const char* konto;
        const char* geldkonto;
        const char* amount;
        const char* code;
        bool net = false;
        int idRe = 0;
        int relNr = 0;
        bool vatLiable = true;
        const char* mainAmount = "";
        const char* taxAmount = "0";
        const char* taxAccount = "";
        const char* taxText = "";
        QString notice = {};
        QString voucher = QStringLiteral("B0001");
    };
    const Case cases[] = {
        {"gross income", "2000", "1200", "119.00", "U19", false, 0, 0, true, "100.00", "19.00", "1720", "UST: "},
        {"gross expense", "2300", "1000", "119.00", "U19", false, 0, 0, true, "100.00", "19.00", "1610", "VST: "},
        {"net income", "2000", "1200", "100.00", "U19", true, 0, 0, true, "100.00", "19.00", "1720", "UST: "},
        {"gross 0.03 at 19", "2000", "1200", "0.03", "U19", false, 0, 0, true, "0.03", "0"},
        {"gross 0.08 at 7", "2000", "1200", "0.08", "U7", false, 0, 0, true, "0.07", "0.01", "1720", "UST: "},
        {"zero rate", "2000", "1200", "50.00", "U0", false, 0, 0, true, "50.00", "0"},
        {"X without own code", "2000", "1200", "119.00", "X", false, 0, 0, true, "119.00", "0"},
        {"X with own code", "2010", "1200", "119.00", "X", false, 0, 0, true, "100.00", "19.00", "1720", "UST: "},
        {"unknown code", "2000", "1200", "119.00", "U99", false, 0, 0, true, "119.00", "0", "", "", unknown},
        {"code on a money account", "1210", "1200", "119.00", "U19", false, 0, 0, true, "119.00", "0", "", "", onMoney},
        {"payment on an expense account", "2300", "1200", "119.00", "U19", false, 5, 0, true, "-100.00", "-19.00", "1610", "VST: "},
        {"payment on an income account", "2000", "1200", "119.00", "", false, 5, 0, true, "119.00", "0"},
        {"asset booking", "0400", "1200", "119.00", "U19", false, 0, 7, true, "100.00", "0"},
        {"asset purchase", "0400", "1200", "119.00", "U19", false, 0, 0, true, "100.00", "19.00", "1610", "VST: "},
        {"not liable to VAT", "2000", "1200", "119.00", "U19", false, 0, 0, false, "119.00", "0"},
        {"amount in cents", "2300", "1000", "12.345", "", false, 0, 0, true, "12.35", "0"},
        {"20-character voucher", "2000", "1200", "119.00", "U19", false, 0, 0, true, "100.00", "19.00", "1720", "UST: ", {}, twenty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BookingRequest r = request(c.konto, c.geldkonto, c.amount, c.code);
        r.netto = c.net;
        r.idRe = c.idRe;
        r.relNr = c.relNr;
        r.beleg = c.voucher;
        env.vatLiable = c.vatLiable;

        db::Transaction t(db());
        const BookingResult result = Buche(t, r, env);
        EXPECT_EQ(result.notices, c.notice.isEmpty() ? QStringList() : QStringList{c.notice});
        EXPECT_EQ(result.amount, money(c.mainAmount));
        EXPECT_EQ(result.tax, money(c.taxAmount));
        EXPECT_EQ(result.id, result.taxId ? result.taxId : result.mainId);

        db::Statement rows(t, QStringLiteral("select KONTO, BETRAG, TEXT, BELEG, GELDKONTO, STCODE, ID_HBUCH, ID_RE "
                                             "from T_BUCHUNG order by ID_BUCH"));
        db::ResultSet set = rows.open();
        ASSERT_TRUE(set.next());
        EXPECT_EQ(set.value(0).toString(), QString::fromLatin1(c.konto));
        EXPECT_EQ(set.value(1).toMoney(), money(c.mainAmount));
        EXPECT_EQ(set.value(2).toString(), QStringLiteral("Gartenfest Würstchen"));
        EXPECT_EQ(set.value(3).toString(), c.voucher);
        EXPECT_EQ(set.value(4).toString(), QString::fromLatin1(c.geldkonto));
        EXPECT_EQ(set.value(6).toInt(), c.relNr);
        EXPECT_EQ(set.value(7).toInt(), c.idRe);
        if (*c.taxAccount) {
            ASSERT_TRUE(set.next());
            EXPECT_EQ(set.value(0).toString(), QString::fromLatin1(c.taxAccount));
            EXPECT_EQ(set.value(1).toMoney(), money(c.taxAmount));
            EXPECT_EQ(set.value(2).toString(), QString::fromUtf8(c.taxText) + QStringLiteral("Gartenfest Würstchen"));
            EXPECT_EQ(set.value(3).toString(), c.voucher) << "the tax booking keeps the voucher whole as well";
            EXPECT_EQ(set.value(4).toString(), QString::fromLatin1(c.geldkonto));
        }
        EXPECT_FALSE(set.next());
        set.close();
        t.rollback();
    }
}

TEST_F(Bookings, RefusalsInTheirOrderWriteNothing)
{
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("execute procedure P_F_CREATE_KONTEN_FOR_YEAR('VE', 2023)")));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_JAHRABSCHLUSS (ID_MANDANT, JAHR) values (?, 2023)"), {Client}));
    const struct { const char* konto; const char* geldkonto; QDate date; int year; const char* voucher; const char* message; } cases[] = {
        {"", "1200", QDate(2024, 1, 1), 2024, "B1", "Konto leer!\nBuchung nicht möglich"},
        {"  ", "9999", QDate(2025, 1, 1), 2024, "B1", "Konto leer!\nBuchung nicht möglich"},
        {"2000", "", QDate(2024, 1, 1), 2024, "B1", "Konto leer!\nBuchung nicht möglich"},
        {"9999", "9998", QDate(2025, 1, 1), 2024, "B1", "Konto 9999 existiert in 2024 nicht.\nBuchung nicht möglich"},
        {"2000", "9998", QDate(2025, 1, 1), 2024, "B1", "Konto 9998 existiert in 2024 nicht.\nBuchung nicht möglich"},
        {"2000", "1200", QDate(2025, 1, 1), 2024, "B1", "Aktuelles Geschäftsjahr entspricht nicht dem Buchungsdatum!"},
        {"2000", "1200", QDate(2023, 5, 1), 2023, "B1", "Geschäftsjahr abgeschlossen, Änderungen nicht mehr möglich"},
        {"2000", "1200", QDate(2024, 5, 1), 2024, "ER-2024-0000000000001",
         "Die Belegnummer ER-2024-0000000000001 ist länger als 20 Zeichen.\nBuchung nicht möglich"},
    };
    for (const auto& c : cases) {
        BookingRequest r = request(c.konto, c.geldkonto, "10.00");
        r.datum = c.date;
        r.jahr = c.year;
        r.beleg = QString::fromLatin1(c.voucher);
        try {
            book(r);
            ADD_FAILURE() << c.message << " was not refused";
        } catch (const BookingRefused& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG")), 0);
}

TEST_F(Bookings, AFailedTaxBookingLeavesNoBookingNoBalanceAndNoNumber)
{
    db::Transaction t(db());
    BookingRequest first = request("2000", "1200", "119.00", "U19");
    first.beleg.clear();
    first.drawFrom = QStringLiteral("AR");
    EXPECT_EQ(Buche(t, first, env).voucher, QStringLiteral("AR0001"));

    // The output-tax account is missing in the year: the tax booking fails.
    env.outputTaxAccount = QStringLiteral("1799");
    BookingRequest second = first;
    second.betrag = money("238.00");
    try {
        Buche(t, second, env);
        ADD_FAILURE() << "the failed tax booking was not reported";
    } catch (const BookingRefused& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Buchung: AR0002 auf Konto 2000  fehlgeschlagen!\n"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("Konto 1799 existiert in 2024 nicht."))) << e.message().toStdString();
    }
    t.commit();

    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG")), 2) << "the first booking and its tax stay";
    EXPECT_EQ(saldo(QStringLiteral("1200")), money("119.00"));
    EXPECT_EQ(saldo(QStringLiteral("2000")), money("100.00"));
    EXPECT_EQ(saldo(QStringLiteral("1720")), money("19.00"));
    EXPECT_EQ(count(QStringLiteral("select NR as N from T_BELEGNR where BELEG = 'AR' and JAHR = 2024")), 1)
        << "the number drawn for the failed booking was given back";
}

// Every balance the program keeps equals the recalculation and the balance read by date.
void expectBalancesAgree(db::Database& database, int year)
{
    QList<std::pair<QString, Money>> kept;
    {
        db::Transaction t(database, db::Transaction::Mode::ReadOnly);
        db::Statement rows(t, QStringLiteral("select KONTO, SALDO from T_KONTEN where JAHR = ? order by KONTO"));
        db::ResultSet set = rows.open({year});
        while (set.next())
            kept.append({set.value(0).toString(), set.value(1).toMoney()});
    }
    for (const auto& [account, balance] : kept) {
        const Money byDate = GetIBSQLResult(database, QStringLiteral("SALDO"), QStringLiteral("select SALDO from P_F_GETSALDO_VOM(?, ?)"),
                                            {account, QDate(year, 12, 31)}).toMoney();
        EXPECT_EQ(byDate, balance) << account.toStdString();
    }
    {
        db::Transaction t(database);
        RecalcAllSaldi(t, year);
        t.commit();
    }
    db::Transaction t(database, db::Transaction::Mode::ReadOnly);
    db::Statement rows(t, QStringLiteral("select KONTO, SALDO from T_KONTEN where JAHR = ? order by KONTO"));
    db::ResultSet set = rows.open({year});
    for (const auto& [account, balance] : kept) {
        ASSERT_TRUE(set.next());
        EXPECT_EQ(set.value(1).toMoney(), balance) << account.toStdString() << " differs from its recalculation";
    }
}

TEST_F(Bookings, AYearOfMixedBookingsBalancesToTheCent)
{
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_KONTEN set ANFSTAND = 1000 where KONTO = '1200' and JAHR = 2024")));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_KONTEN set ANFSTAND = 150.50 where KONTO = '1000' and JAHR = 2024")));
    EXPECT_EQ(saldo(QStringLiteral("1200")), money("1000")) << "a new opening balance is the balance";

    book(request("2000", "1200", "119.00", "U19"));          // income with tax
    book(request("2010", "1000", "25.00"));                   // income
    book(request("2300", "1000", "47.60", "U19"));            // expense with tax
    book(request("1200", "1000", "100.00"));                  // cash paid into the bank
    BookingRequest payment = request("2300", "1200", "8.00");
    payment.idRe = 3;                                          // refund received on an expense account
    book(payment);
    BookingRequest net = request("2100", "1200", "100.00", "U7");
    net.netto = true;
    book(net);

    const Money bankBefore = saldo(QStringLiteral("1200"));
    book(request("0400", "1200", "119.00", "U19"));           // asset purchase with tax
    EXPECT_EQ(saldo(QStringLiteral("1200")), bankBefore - money("119.00")) << "the bank pays the gross price";
    EXPECT_EQ(saldo(QStringLiteral("0400")), money("100.00"));
    EXPECT_EQ(saldo(QStringLiteral("1610")), money("26.60"));

    EXPECT_EQ(saldo(QStringLiteral("1200")), money("1000") + money("119") + money("100") + money("8") + money("107") - money("119"));
    EXPECT_EQ(saldo(QStringLiteral("1000")), money("150.50") + money("25") - money("47.60") - money("100"));
    EXPECT_EQ(saldo(QStringLiteral("1720")), money("26.00"));

    // Money and asset accounts moved by exactly income minus expense.
    const auto movement = [&](const char* kinds) {
        return GetIBSQLResult(db(), QStringLiteral("N"),
                              QStringLiteral("select sum(SALDO - ANFSTAND) as N from T_KONTEN where JAHR = 2024 and ART in (%1)")
                                  .arg(QString::fromLatin1(kinds))).toMoney();
    };
    EXPECT_EQ(movement("'G', 'V'"), movement("'E'") - movement("'A'"));

    expectBalancesAgree(db(), Year);

    // Deleting and changing bookings by other paths keeps the balances by the same rule.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("delete from T_BUCHUNG where KONTO = '2010'")));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_BUCHUNG set BETRAG = BETRAG + 1 where KONTO = '2300' and ID_RE = 0")));
    expectBalancesAgree(db(), Year);
    // A changed kind turns the sign on the money accounts.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_KONTEN set ART = 'A' where KONTO = '2100' and JAHR = 2024")));
    expectBalancesAgree(db(), Year);
}

TEST_F(Bookings, ALockedYearIsClosedInTheDatabase)
{
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("execute procedure P_F_CREATE_KONTEN_FOR_YEAR('VE', 2023)")));
    BookingRequest r = request("2000", "1200", "10.00");
    r.datum = QDate(2023, 3, 1);
    r.jahr = 2023;
    book(r);
    book(request("2010", "1000", "3.00"));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_JAHRABSCHLUSS (ID_MANDANT, JAHR) values (?, 2023)"), {Client}));

    const QString locked = QStringLiteral("Geschäftsjahr abgeschlossen, Änderungen nicht mehr möglich");
    EXPECT_THROW(book(r), BookingRefused);
    for (const char* sql : {"insert into T_BUCHUNG (ID_BUCH, DATUM, JAHR, KONTO, GELDKONTO, BETRAG) values (99, '2023-05-01', 2023, '2000', '1200', 5)",
                            "delete from T_BUCHUNG where JAHR = 2023",
                            "update T_BUCHUNG set BETRAG = 1 where JAHR = 2023",
                            "update T_BUCHUNG set JAHR = 2023, DATUM = '2023-12-31' where JAHR = 2024"}) {
        try {
            ExecuteIBSQL(db(), QString::fromLatin1(sql));
            ADD_FAILURE() << sql << " was not refused";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().startsWith(locked)) << e.message().toStdString();
        }
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG where JAHR = 2023")), 1);
    // The next year books as before.
    r.datum = QDate(2024, 3, 1);
    r.jahr = 2024;
    EXPECT_NO_THROW(book(r));
}

TEST_F(Bookings, BookedAccountsKeepTheirNumberAndStay)
{
    book(request("2000", "1200", "10.00"));
    for (const char* sql : {"delete from T_KONTEN where KONTO = '2000'", "update T_KONTEN set KONTO = '2001' where KONTO = '1200'"}) {
        try {
            ExecuteIBSQL(db(), QString::fromLatin1(sql));
            ADD_FAILURE() << sql << " was not refused";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("hat Buchungen in 2024 und kann nicht gelöscht oder umnummeriert werden")))
                << e.message().toStdString();
        }
    }
    EXPECT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_KONTEN set KONTO = '2999' where KONTO = '2010'")));
    EXPECT_TRUE(ExecuteIBSQL(db(), QStringLiteral("delete from T_KONTEN where KONTO = '2999'")));
}

TEST_F(Bookings, AssetBookingsAreRemovedByNumberAndYear)
{
    for (const auto& [typ, year, amount] : {std::tuple{"H", 2024, "500.00"}, std::tuple{"A", 2024, "100.00"},
                                            std::tuple{"A", 2025, "100.00"}}) {
        if (year == 2025) {
            ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("execute procedure P_F_CREATE_KONTEN_FOR_YEAR('VE', 2025)")));
        }
        BookingRequest r = request("0400", "1200", amount);
        r.typ = QString::fromLatin1(typ);
        r.relNr = 17;
        r.beleg = QStringLiteral("AN17");
        r.datum = QDate(year, 12, 31);
        r.jahr = year;
        book(r);
    }
    db::Transaction t(db());
    EXPECT_EQ(DelAfaByANLNR_JAHR(t, 17, 2024), money("100.00"));
    EXPECT_EQ(DelAfaByANLNR_JAHR(t, 17, 2024), Money());
    EXPECT_EQ(DelAfaByANLNR_JAHR(t, 0, 2024), Money());
    DelAnlageErstBuch(t, 17, QStringLiteral("AN17"));
    t.commit();
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG")), 0);
    EXPECT_EQ(saldo(QStringLiteral("1200")), Money());
    EXPECT_EQ(saldo(QStringLiteral("0400")), Money());
}

} // namespace
} // namespace qel
