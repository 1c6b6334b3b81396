// Voucher numbers: the circles of a year, padding, giving a number back and the circle a
// booking draws from.

#include "BookingTestSupport.h"

#include "bookkeeping/FibuSettings.h"
#include "bookkeeping/VoucherNumbers.h"
#include "foundation/db/DbError.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

TEST(VoucherNumber, PaddedToVornullDigitsNeverCut)
{
    const struct { const char* prefix; qint64 number; int vornull; const char* voucher; } cases[] = {
        {"AR", 3, 4, "AR0003"}, {"AR", 12345, 4, "AR12345"}, {"", 7, 3, "007"}, {"K", 1, 6, "K000001"},
        {"B", 42, 0, "B42"}, {"ER", 1000, 4, "ER1000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatVoucher(QString::fromLatin1(c.prefix), c.number, c.vornull), QString::fromLatin1(c.voucher));
}

TEST(VoucherCircle, TheBookedAccountOrTheMoneyAccountDecides)
{
    FibuSettings byKind;
    byKind.byAccountKind = true;
    FibuSettings byMoney;
    byMoney.byMoneyAccount = true;
    const FibuSettings common;
    const QDate date(2025, 2, 3);
    const struct { const FibuSettings* settings; const char* kind; const char* money; QDate date; const char* prefix; int year; } cases[] = {
        {&byKind, "E", "1200", date, "AR", 2025}, {&byKind, "A", "1200", date, "ER", 2025},
        {&byKind, "G", "1200", date, "GT", 2025}, {&byKind, "V", "1200", date, "", 2025},
        {&byMoney, "E", "1000", date, "K", 2025}, {&byMoney, "A", "1200", date, "B", 2025},
        {&common, "E", "1000", date, "", 2025}, {&common, "A", "1200", QDate(), "", 2024},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CircleForBooking(*c.settings, QString::fromLatin1(c.kind), QString::fromLatin1(c.money), c.date, 2024),
                  (VoucherCircle{QString::fromLatin1(c.prefix), c.year}))
            << c.kind << " " << c.money;
    EXPECT_EQ(AutomaticVoucherPrefix(byKind), QStringLiteral("AR"));
    byKind.kar = QStringLiteral("XY");
    EXPECT_EQ(AutomaticVoucherPrefix(byKind), QStringLiteral("AR")) << "whatever KAR holds";
    EXPECT_EQ(AutomaticVoucherPrefix(common), QString());
}

class VoucherTable : public test::BookingDatabase {
protected:
    QString draw(const QString& prefix, int year = Year)
    {
        db::Transaction t(db());
        const QString voucher = GetNextBelegnr(t, prefix, year, 4);
        t.commit();
        return voucher;
    }
    int nr(const QString& prefix)
    {
        return count(QStringLiteral("select NR as N from T_BELEGNR where BELEG = ? and JAHR = ?"), {prefix, Year});
    }
    bool reset(const QString& voucher)
    {
        db::Transaction t(db());
        const bool done = ResetBelegnrIfLast(t, voucher, Year);
        t.commit();
        return done;
    }
};

TEST_F(VoucherTable, CirclesAreCreatedOnceAndCountOnPerPrefixAndYear)
{
    FibuSettings settings;
    {
        db::Transaction t(db());
        CheckBelegNrKreise(t, settings, Year);
        CheckBelegNrKreise(t, settings, Year);
        t.commit();
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BELEGNR where JAHR = ? and NR = 0"), {Year}), 6);
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BELEGNR where BELEG = ''")), 1) << "the common circle is the empty text";

    EXPECT_EQ(draw(QStringLiteral("AR")), QStringLiteral("AR0001"));
    EXPECT_EQ(draw(QStringLiteral("AR")), QStringLiteral("AR0002"));
    EXPECT_EQ(draw(QStringLiteral("AR")), QStringLiteral("AR0003"));
    EXPECT_EQ(draw(QStringLiteral("   ")), QStringLiteral("0001")) << "blanks name the common circle";
    EXPECT_EQ(draw(QString()), QStringLiteral("0002"));
    EXPECT_EQ(draw(QStringLiteral("AR"), 2025), QStringLiteral("AR0001")) << "a missing circle starts at 1";

    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_BELEGNR set NR = 12344 where BELEG = 'AR' and JAHR = ?"), {Year}));
    EXPECT_EQ(draw(QStringLiteral("AR")), QStringLiteral("AR12345"));
}

TEST_F(VoucherTable, OnlyTheLastNumberIsGivenBack)
{
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_BELEGNR (BELEG, JAHR, NR) values ('AR', ?, 7)"), {Year}));
    EXPECT_FALSE(reset(QStringLiteral("AR0005")));
    EXPECT_EQ(nr(QStringLiteral("AR")), 7);
    EXPECT_TRUE(reset(QStringLiteral("AR0007")));
    EXPECT_EQ(nr(QStringLiteral("AR")), 6);
    EXPECT_FALSE(reset(QStringLiteral("ARX7")));
    EXPECT_FALSE(reset(QStringLiteral("GT0006")));
    EXPECT_EQ(nr(QStringLiteral("AR")), 6);
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_BELEGNR (BELEG, JAHR, NR) values ('', ?, 3)"), {Year}));
    EXPECT_TRUE(reset(QStringLiteral("0003")));
    EXPECT_EQ(nr(QString()), 2);
}


TEST_F(VoucherTable, ACounterNeverFallsBelowANumberABookingCarries)
{
    BookingRequest typed = request("2000", "1200", "5.00");
    typed.beleg = QStringLiteral("AR0005");
    book(typed);
    {
        db::Transaction t(db());
        CheckBelegNrKreise(t, FibuSettings(), Year);
        t.commit();
    }
    EXPECT_EQ(nr(QStringLiteral("AR")), 5) << "a new circle starts after the numbers in use";
    EXPECT_EQ(draw(QStringLiteral("AR")), QStringLiteral("AR0006"));
    try {
        ExecuteIBSQL(db(), QStringLiteral("update T_BELEGNR set NR = 4 where BELEG = 'AR' and JAHR = ?"), {Year});
        ADD_FAILURE() << "a counter below a used number was taken";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Im Nummernkreis \"AR\" 2024 ist die Nummer 5 bereits vergeben; "
                                                          "der Zähler kann nicht kleiner sein.")))
            << e.message().toStdString();
    }
    EXPECT_TRUE(reset(QStringLiteral("AR0006")));
    EXPECT_FALSE(reset(QStringLiteral("AR0005"))) << "a booked number is not given back";
    EXPECT_EQ(nr(QStringLiteral("AR")), 5);
    EXPECT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_BELEGNR set NR = 9 where BELEG = 'AR' and JAHR = ?"), {Year}));
    EXPECT_EQ(draw(QStringLiteral("B"), 2025), QStringLiteral("B0001"));
}

} // namespace
} // namespace qel
