// The chart of accounts of a year: from the delivered templates, carried into the next year
// with its balances, and ledger accounts per lessor or club.

#include "BookingTestSupport.h"

#include "bookkeeping/FibuSettings.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::money;

// The fixture runs the chart functions against a booking database and reads the results back per
// account and year: account text and opening balance from T_KONTEN, and balances after bookings
// through the base class. clone runs the copy into another year inside its own transaction and
// commits only when the copy returns, so a thrown error leaves that transaction uncommitted and
// the copied rows are absent afterwards, as checked in the tests below. in dates a booking on the
// first of July of the given year and sets its year, so one test can book into two years.
class Chart : public test::BookingDatabase {
protected:
    QString text(const QString& account, int year)
    {
        return GetIBSQLResult(db(), QStringLiteral("TEXT"), QStringLiteral("select TEXT from T_KONTEN where KONTO = ? and JAHR = ?"),
                              {account, year}).toString();
    }
    Money opening(const QString& account, int year)
    {
        return GetIBSQLResult(db(), QStringLiteral("ANFSTAND"),
                              QStringLiteral("select ANFSTAND from T_KONTEN where KONTO = ? and JAHR = ?"), {account, year}).toMoney();
    }
    void clone(int from, int to)
    {
        db::Transaction t(db());
        CloneKONTEN_Jahr(t, Client, from, to);
        t.commit();
    }
    BookingRequest in(int year, const char* konto, const char* geldkonto, const char* amount)
    {
        BookingRequest r = request(konto, geldkonto, amount);
        r.datum = QDate(year, 7, 1);
        r.jahr = year;
        return r;
    }
};

TEST_F(Chart, BothEditionsDeliverEveryAccountTheSettingsName)
{
    const FibuSettings defaults;
    for (const QString& edition : {QStringLiteral("VB"), QStringLiteral("VE")}) {
        // The VE chart is already in the base year, while the VB edition is written for 2030 here
        // so the two editions do not meet in one year.
        const int year = edition == QLatin1String("VB") ? 2030 : Year;
        if (edition == QLatin1String("VB")) {
            db::Transaction t(db());
            CreateChartForYear(t, edition, year);
            t.commit();
        }
        // Each account named by the settings defaults, together with fixed numbers, must exist
        // with the given kind letter in both editions.
        const struct { QString account; const char* kind; } named[] = {
            {defaults.cashAccount, "G"}, {defaults.inputTaxAccount, "A"}, {defaults.outputTaxAccount, "E"},
            {QStringLiteral("1400"), "V"}, {QStringLiteral("1900"), "V"}, {QStringLiteral("2500"), "A"},
            {QStringLiteral("2510"), "A"}, {QStringLiteral("4800"), "A"}, {QStringLiteral("4810"), "A"},
        };
        for (const auto& n : named)
            EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("ART"), QStringLiteral("select ART from T_KONTEN where KONTO = ? and JAHR = ?"),
                                     {n.account, year}).toString(), QString::fromLatin1(n.kind))
                << edition.toStdString() << " " << n.account.toStdString();
        // Every template row becomes one account, and six groups are written along with them.
        EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_KONTEN where JAHR = ?"), {year}),
                  count(QStringLiteral("select count(*) as N from T_%1_KONTEN").arg(edition)));
        EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_KONTENGR where JAHR = ?"), {year}), 6);
        // The group of an account is its first digit, 4200 lying in group 4.
        EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_KONTEN where JAHR = ? and KOGRUPPE <> substring(KONTO from 1 for 1)"),
                        {year}), 0) << "each account lies in the group of its class digit";
    }
}

TEST_F(Chart, TheTemplateResetsUnbookedAccountsOnly)
{
    // One booking marks 2000 as booked; 2010 gets the same changed text but stays unbooked, and
    // 2999 is an account not in the template.
    book(request("2000", "1200", "10.00"));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_KONTEN set TEXT = 'Beiträge (geändert)' where KONTO in ('2000', '2010')")));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_KONTEN (KONTO, JAHR, TEXT, ART) values ('2999', 2024, 'Eigenes Konto', 'E')")));
    db::Transaction t(db());
    CreateChartForYear(t, QStringLiteral("VE"), Year);
    t.commit();
    EXPECT_EQ(text(QStringLiteral("2000"), Year), QStringLiteral("Beiträge (geändert)")) << "booked: unchanged";
    EXPECT_EQ(text(QStringLiteral("2010"), Year), QStringLiteral("Aufnahmegebühren")) << "unbooked: the template again";
    EXPECT_EQ(text(QStringLiteral("2999"), Year), QStringLiteral("Eigenes Konto")) << "own accounts stay";
}

TEST_F(Chart, CloneOpensMoneyAndAssetAccountsWithTheYearEndBalance)
{
    // Opening balances 1000 on 1200, 100 on 1000 and 40 on income account 2000 before the year's
    // bookings.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_KONTEN set ANFSTAND = 1000 where KONTO = '1200' and JAHR = 2024")));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_KONTEN set ANFSTAND = 100 where KONTO = '1000' and JAHR = 2024")));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_KONTEN set ANFSTAND = 40 where KONTO = '2000' and JAHR = 2024")));
    book(in(2024, "2000", "1200", "500.00"));
    book(in(2024, "2300", "1000", "80.00"));
    book(in(2024, "0400", "1200", "300.00"));

    clone(2024, 2025);
    // Money and asset accounts carry their year-end balance: 1200 is 1000 + 500 - 300 = 1200, 1000
    // is 100 - 80 = 20, 0400 is 0 + 300 = 300. Income and expense accounts such as 2000 and 2300
    // open at zero, the 40 on 2000 included.
    const struct { const char* account; const char* opening; } expected[] = {
        {"1200", "1200.00"}, {"1000", "20.00"}, {"0400", "300.00"}, {"2000", "0"}, {"2300", "0"}, {"1720", "0"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(opening(QString::fromLatin1(e.account), 2025), money(e.opening)) << e.account;
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_KONTENGR where JAHR = 2025")), 6);
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_KONTEN where JAHR = 2025")),
              count(QStringLiteral("select count(*) as N from T_KONTEN where JAHR = 2024")));

    // The new year books; then a late booking of the old year and the copy once more.
    book(in(2025, "2000", "1200", "50.00"));
    book(in(2024, "2010", "1200", "25.00"));
    // The copy repeated after a late 2024 booking of 25 updates the opening to 1000 + 500 - 300 +
    // 25 = 1225 and leaves the 2025 booking of 50 in place, giving 1275.
    clone(2024, 2025);
    EXPECT_EQ(opening(QStringLiteral("1200"), 2025), money("1225.00")) << "the corrected balance is carried";
    EXPECT_EQ(saldo(QStringLiteral("1200"), 2025), money("1275.00")) << "the new year's booking is kept";
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG where JAHR = 2025")), 1);
}

TEST_F(Chart, CloneIsAllOrNothingAndRefusesALockedYear)
{
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("create exception E_TEST_ABBRUCH 'Testabbruch'")));
    // The trigger fails the insert of account 2300 for 2026 only, partway through the copy.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("create trigger TR_TEST_ABBRUCH for T_KONTEN active before insert position 99 as "
                                                  "begin if (new.KONTO = '2300' and new.JAHR = 2026) then exception E_TEST_ABBRUCH; end")));
    try {
        clone(2024, 2026);
        ADD_FAILURE() << "the failing row was not reported";
    } catch (const Error& e) {
        // The error names the failing write with its account and target year.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Übernahmefehler bei P_F_WRITE_KONTO('2300', 2026"))) << e.message().toStdString();
    }
    // Neither accounts nor groups of 2026 remain, so the rows written before 2300 were not
    // committed.
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_KONTEN where JAHR = 2026")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_KONTENGR where JAHR = 2026")), 0);

    // The closing row is for 2027, yet the copy into 2025 is refused with the lock message and
    // writes nothing.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_JAHRABSCHLUSS (ID_MANDANT, JAHR) values (?, 2027)"), {Client}));
    try {
        clone(2024, 2025);
        ADD_FAILURE() << "the locked year was not refused";
    } catch (const BookingRefused& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Geschäftsjahr abgeschlossen, Änderungen nicht mehr möglich"));
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_KONTEN where JAHR = 2025")), 0);
}

TEST_F(Chart, CloneRefusesItsOwnYearAndEarlierYears)
{
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_KONTEN set ANFSTAND = 1000 where KONTO = '1200' and JAHR = 2024")));
    book(in(2024, "2000", "1200", "234.56"));
    ASSERT_EQ(saldo(QStringLiteral("1200"), 2024), money("1234.56"));

    // The same year and an earlier year are both refused with the same message, naming the source
    // year and the target.
    for (const int target : {2024, 2023}) {
        try {
            clone(2024, target);
            ADD_FAILURE() << "the copy into " << target << " was not refused";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Die Konten des Jahres 2024 können nur in ein späteres Jahr kopiert "
                                                  "werden, nicht nach %1.").arg(target));
        }
        EXPECT_EQ(opening(QStringLiteral("1200"), 2024), money("1000.00")) << target;
        // The refused copy leaves the 2024 opening at 1000, so the year's bookings are not counted
        // into it a second time.
        EXPECT_EQ(saldo(QStringLiteral("1200"), 2024), money("1234.56")) << "the year's turnover is not added again";
        EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_KONTEN where JAHR = 2023")), 0) << target;
    }
}

TEST_F(Chart, LedgerAccountsPerLessorOrClub)
{
    // The owners cover a number padded with spaces and longer than four characters, a number that
    // already exists, a missing number and a short number without a place.
    const QList<LedgerOwner> owners{{QStringLiteral(" 12345 "), QStringLiteral("Müller"), QStringLiteral("Görlitz")},
                                    {QStringLiteral("2000"), QStringLiteral("Stadt Zittau"), QString()},
                                    {QString(), QStringLiteral("Ohne Nummer"), QString()},
                                    {QStringLiteral("77"), QStringLiteral("Gartenfreunde Süd"), QString()}};
    db::Transaction t(db());
    const QStringList failures = CreateLedgerAccounts(t, owners, Year, QStringLiteral("A"));
    t.commit();
    // Failures come back as text, one per owner skipped, in the order of the owners, while the
    // other owners still get their accounts.
    ASSERT_EQ(failures.size(), 2);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("Konto 2000 ist in 2024 bereits vorhanden und bleibt unverändert."))) << failures[0].toStdString();
    EXPECT_EQ(failures[1], QStringLiteral("Ohne Nummer: keine Nummer, kein Sachkonto angelegt."));
    // " 12345 " is trimmed and cut to 1234; the place follows the name after a comma, and an owner
    // without a place gets the name alone.
    EXPECT_EQ(text(QStringLiteral("1234"), Year), QStringLiteral("Müller, Görlitz"));
    EXPECT_EQ(text(QStringLiteral("77"), Year), QStringLiteral("Gartenfreunde Süd"));
    EXPECT_EQ(text(QStringLiteral("2000"), Year), QStringLiteral("Mitgliedsbeiträge")) << "the existing account is unchanged";
    // The new account lies in the group of its first digit.
    EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("KOGRUPPE"), QStringLiteral("select KOGRUPPE from T_KONTEN where KONTO = '1234'")).toString(),
              QStringLiteral("1"));
}

} // namespace
} // namespace qel
