// Voucher numbers: the circles of a year, padding, giving a number back and the circle a
// booking draws from.

#include "BookingTestSupport.h"

#include "bookkeeping/BatchEntry.h"
#include "bookkeeping/BookingBatch.h"
#include "bookkeeping/FibuSettings.h"
#include "bookkeeping/VoucherNumbers.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/db/DbError.h"

#include <gtest/gtest.h>

#include <functional>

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

// The form the checks compare: upper case, the counter without its leading zeros; a rest that
// is no number stays whole.
TEST(VoucherNumber, TheKeyIsThePrefixInUpperCaseAndTheCounterWithoutZeros)
{
    const struct { const char* voucher; const char* key; } cases[] = {
        {"k0005", "K5"}, {" K5 ", "K5"}, {"0005", "5"}, {"000", "0"}, {"ab0", "AB0"}, {"x-01", "X-01"},
        {"AB", "AB"}, {"", ""}, {"Ä12", "Ä12"}, {"00020260315001", "20260315001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VoucherKey(QString::fromUtf8(c.voucher)), QString::fromUtf8(c.key)) << c.voucher;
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
    // A booking of the common circle as every path books it: drawn, or typed and taken first.
    QString bookDrawn()
    {
        BookingRequest r = request("2000", "1200", "1.00");
        r.beleg.clear();
        r.drawFrom = QString();
        return book(r).voucher;
    }
    // The refusal of a typed number; empty when it was taken and booked.
    QString bookTyped(const QString& voucher)
    {
        BookingRequest r = request("2000", "1200", "1.00");
        r.beleg = voucher;
        try {
            UnitOfWork::run(db(), [&](db::Transaction& t) {
                TakeVoucher(t, voucher, Year);
                Buche(t, r, env);
            });
        } catch (const Error& e) {
            return e.message();
        }
        return {};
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

// Typed ahead, a number is taken and the circle goes on after it; a used number, with or
// without its leading zeros, is refused; a number passed over may still be typed.
TEST_F(VoucherTable, ATypedNumberIsTakenOnceAndTheDrawsGoOnAfterIt)
{
    EXPECT_EQ(bookDrawn(), QStringLiteral("0001"));
    EXPECT_EQ(bookTyped(QStringLiteral("0003")), QString());
    EXPECT_EQ(nr(QString()), 3) << "the circle moved past the typed number";
    for (const char* expected : {"0004", "0005", "0006", "0007"})
        EXPECT_EQ(bookDrawn(), QString::fromLatin1(expected));
    for (const char* typed : {"0003", "3", "003", "0001", "0007"})
        EXPECT_EQ(bookTyped(QString::fromLatin1(typed)),
                  QStringLiteral("Belegnummer %1 ist in 2024 bereits vergeben (Buchung vom 15.06.2024).").arg(QLatin1String(typed)));
    EXPECT_EQ(bookTyped(QStringLiteral("0002")), QString()) << "a number passed over is free";
    EXPECT_EQ(nr(QString()), 7) << "a lower typed number leaves the circle";
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG")), 7);
    EXPECT_EQ(count(QStringLiteral("select count(distinct BELEG) as N from T_BUCHUNG")), 7) << "one booking per number";
    // The next year has its own numbers.
    EXPECT_EQ(draw(QString(), 2025), QStringLiteral("0001"));
}

// Drawing passes over a number whatever carries it in the year: a booking written outside the
// circle, a batch row, an asset's own voucher (in any case of its letters, with or without its
// zeros); an asset booked in another year does not hold the number.
TEST_F(VoucherTable, DrawingPassesOverEveryUseOfTheYear)
{
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_BELEGNR (BELEG, JAHR, NR) values ('K', ?, 1)"), {Year}));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("execute procedure P_F_WRITE_BUCHUNG(0, 'K0002', '2024-02-01', '2000', 2024, 'H', 1, "
                                                  "'Spende', null, '1000', null, 0, 0)")));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_BUCHSTAPEL (JAHR, DATUM, BELEG, KONTO, GELDKONTO, BETRAG) "
                                                  "values (2024, '2024-02-02', 'K3', '2300', '1000', 1)")));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_ANLAGEN (ID_ANL, JAHR, ANLNR, BELEG, DATUM) "
                                                  "values (1, 2024, 1, 'k0004', '2024-02-03')")));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_ANLAGEN (ID_ANL, JAHR, ANLNR, BELEG, DATUM) "
                                                  "values (2, 2024, 2, 'K0005', '2023-11-30')")));
    EXPECT_EQ(UnitOfWork::read(db(), [](db::Transaction& t) { return PeekNextBelegnr(t, {QStringLiteral("K"), Year}); }), 5)
        << "the batch mask proposes what the draw will give";
    EXPECT_EQ(draw(QStringLiteral("K")), QStringLiteral("K0005"));
    EXPECT_EQ(draw(QStringLiteral("K")), QStringLiteral("K0006"));
    const auto refusal = [&](const char* voucher) {
        return UnitOfWork::read(db(), [&](db::Transaction& t) { return VoucherRefusal(t, QString::fromLatin1(voucher), Year); });
    };
    EXPECT_EQ(refusal("K2"), QStringLiteral("Belegnummer K2 ist in 2024 bereits vergeben (Buchung vom 01.02.2024)."));
    EXPECT_EQ(refusal("K0003"), QStringLiteral("Belegnummer K0003 ist in 2024 bereits vergeben (Buchung vom 02.02.2024)."));
    EXPECT_EQ(refusal("K0004"), QStringLiteral("Belegnummer K0004 ist in 2024 bereits vergeben (Buchung vom 03.02.2024)."));
    EXPECT_EQ(refusal("KA0004"), QString()) << "another prefix is another number";
    EXPECT_EQ(refusal("K-0004"), QString());
}

// A used number is found in whatever form it was written: any case of its prefix, any number of
// leading zeros up to the voucher's full length, the earliest use's date; a voucher that is no
// number is compared whole, and another year's use does not count.
TEST_F(VoucherTable, AUsedNumberIsFoundInEveryFormItCanBeWrittenIn)
{
    const struct {
        const char* voucher;
        const char* date;
    } stored[] = {
        {"k0005", "2024-03-05"}, {"K5", "2024-03-01"}, {"K0000000000000000007", "2024-03-07"}, {"0", "2024-03-10"},
        {"X-1", "2024-03-11"}, {"AB000", "2024-03-12"}, {"K9", "2023-12-31"}, {"12345678901234567890", "2024-03-13"},
    };
    for (const auto& row : stored)
        ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_BUCHSTAPEL (JAHR, DATUM, BELEG, KONTO, GELDKONTO, BETRAG) "
                                                      "values (?, ?, ?, '2300', '1000', 1)"),
                                 {QDate::fromString(QLatin1String(row.date), Qt::ISODate).year(),
                                  QDate::fromString(QLatin1String(row.date), Qt::ISODate), QString::fromLatin1(row.voucher)}));
    const struct {
        const char* typed;
        const char* usedOn; // empty: free
    } cases[] = {
        {"K05", "01.03.2024"}, {"k000005", "01.03.2024"}, {"K7", "07.03.2024"}, {"K007", "07.03.2024"},
        {"KK7", ""}, {"K6", ""}, {"0", "10.03.2024"}, {"000000", "10.03.2024"}, {"x-1", "11.03.2024"},
        {"X-01", ""}, {"ab0", "12.03.2024"}, {"AB", ""}, {"K9", ""}, {"12345678901234567890", "13.03.2024"},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromLatin1(c.typed);
        const QString expected = *c.usedOn ? QStringLiteral("Belegnummer %1 ist in 2024 bereits vergeben (Buchung vom %2).")
                                                 .arg(typed, QLatin1String(c.usedOn))
                                           : QString();
        EXPECT_EQ(UnitOfWork::read(db(), [&](db::Transaction& t) { return VoucherRefusal(t, typed, Year); }), expected)
            << c.typed;
    }
}

// A counter beyond what a circle counts is refused when typed, naming the largest allowed,
// whatever its prefix; leading zeros do not make a counter larger. Nothing is booked and no
// circle moves.
TEST_F(VoucherTable, ATypedCounterBeyondNineDigitsIsRefusedNamingTheLargest)
{
    const struct { const char* typed; bool refused; } cases[] = {
        {"20260315001", true}, {"K1000000000", true}, {"ar2147483648", true}, {"12345678901234567890", true},
        {"999999999", false}, {"K0000000000007", false},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromLatin1(c.typed);
        const QString expected = c.refused ? QStringLiteral("Die Belegnummer %1 ist zu groß: die laufende Nummer darf "
                                                            "höchstens 999.999.999 sein.").arg(typed)
                                           : QString();
        EXPECT_EQ(UnitOfWork::read(db(), [&](db::Transaction& t) { return VoucherRefusal(t, typed, Year); }), expected)
            << c.typed;
        EXPECT_EQ(bookTyped(typed), expected) << c.typed;
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG")), 2);
    EXPECT_EQ(nr(QString()), 999999999);
    EXPECT_EQ(nr(QStringLiteral("K")), 7);
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BELEGNR where BELEG in ('AR', 'ar')")), 0);
}

// Once 999999999 is taken, no path draws past it: the draw is refused with the message of a
// typed number, naming the number it would have given; the circle stays, nothing is written.
TEST_F(VoucherTable, TheDrawAfterTheLargestCounterIsRefusedByNameOnEveryPath)
{
    ASSERT_EQ(bookTyped(QStringLiteral("999999999")), QString());
    const auto refusal = [this](const std::function<void(db::Transaction&)>& work) {
        try {
            UnitOfWork::run(db(), work);
        } catch (const Error& e) {
            return e.message();
        }
        return QString();
    };
    const struct {
        const char* path;
        std::function<void(db::Transaction&)> draw;
    } paths[] = {
        {"drawn", [](db::Transaction& t) { GetNextBelegnr(t, QString(), Year, 4); }},
        {"booking", [this](db::Transaction& t) {
             BookingRequest r = request("2000", "1200", "1.00");
             r.beleg.clear();
             r.drawFrom = QString();
             Buche(t, r, env);
         }},
        {"batch row", [](db::Transaction& t) {
             BatchRow row{.client = Client, .datum = QDate(Year, 4, 1), .jahr = Year, .konto = QStringLiteral("2000"),
                          .geldkonto = QStringLiteral("1000"), .text = QStringLiteral("Spende Gärtnerin"),
                          .betrag = test::money("12.50")};
             row.lfd = NextBatchLfd(t);
             SaveBatchRow(t, row, {BatchVoucher::Kind::Draw, {QString(), Year}, 0}, 4);
         }},
        {"asset", [](db::Transaction& t) { SaveAsset(t, test::newAssetDrawingFrom(QString(), Year), {}); }},
    };
    for (const auto& p : paths)
        EXPECT_EQ(refusal(p.draw), QStringLiteral("Die Belegnummer 1000000000 ist zu groß: die laufende Nummer darf "
                                                  "höchstens 999.999.999 sein."))
            << p.path;
    EXPECT_EQ(nr(QString()), 999999999);
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHSTAPEL")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_ANLAGEN")), 0);
}

// A batch row carrying a counter past the largest (drawn before the limit held) is refused when
// it is saved again, with its voucher kept, typed unchanged, or shared as a split row; another
// number saves it.
TEST_F(VoucherTable, AStoredBatchRowPastTheLargestCounterIsRefusedWhenSavedAgain)
{
    for (const char* type : {"H", "U"})
        ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_BUCHSTAPEL (ID_MD, LFD, JAHR, DATUM, BELEG, KONTO, GELDKONTO, "
                                                      "TEXT, BETRAG, TYP) values (?, 1, 2024, '2024-02-02', 'K1000000000', "
                                                      "'2000', '1000', 'Spende', 1, ?)"),
                                 {Client, QString::fromLatin1(type)}));
    const std::vector<BatchRow> stored = UnitOfWork::read(db(), [](db::Transaction& t) { return ReadBatch(t); });
    ASSERT_EQ(stored.size(), 2u);
    const auto saveAgain = [this](BatchRow row, const BatchVoucher& voucher) {
        row.text = QStringLiteral("Spende Gärtnerverein Süd");
        try {
            return UnitOfWork::run(db(), [&](db::Transaction& t) { return SaveBatchRow(t, row, voucher, 4); });
        } catch (const VoucherRefused& e) {
            return e.message();
        }
    };
    const QString tooLarge = QStringLiteral("Die Belegnummer K1000000000 ist zu groß: die laufende Nummer darf höchstens "
                                            "999.999.999 sein.");
    EXPECT_EQ(saveAgain(stored[0], {}), tooLarge) << "kept";
    EXPECT_EQ(saveAgain(stored[0], {BatchVoucher::Kind::Typed, {QStringLiteral("K"), Year}, 1000000000}), tooLarge)
        << "typed unchanged";
    EXPECT_EQ(saveAgain(stored[1], {}), tooLarge) << "split row";
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHSTAPEL where TEXT = 'Spende'")), 2);
    EXPECT_EQ(saveAgain(stored[0], {BatchVoucher::Kind::Typed, {QStringLiteral("K"), Year}, 5}), QStringLiteral("K0005"));
}

// Bookings a data package or the takeover brought with counters beyond a circle's count are no
// numbers of a circle: a new circle starts after the year's real numbers, and the last drawn
// batch row's number goes back when the row is deleted.
TEST_F(VoucherTable, AStoredLongVoucherNeitherMovesNorBlocksTheCircle)
{
    for (const char* stored : {"20260315001", "K20260315001", "0000000003", "K99999999999999999"})
        ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("execute procedure P_F_WRITE_BUCHUNG(0, ?, '2024-02-01', '2000', 2024, 'H', "
                                                      "1, 'Übernahme', null, '1000', null, 0, 0)"),
                                 {QString::fromLatin1(stored)}));
    {
        db::Transaction t(db());
        CheckBelegNrKreise(t, FibuSettings(), Year);
        t.commit();
    }
    EXPECT_EQ(nr(QString()), 3) << "the common circle starts after 0000000003, not after 20260315001";
    EXPECT_EQ(draw(QStringLiteral("K")), QStringLiteral("K0001")) << "K20260315001 did not move the circle";

    BatchRow row{.client = Client, .datum = QDate(Year, 4, 1), .jahr = Year, .konto = QStringLiteral("2000"),
                 .geldkonto = QStringLiteral("1000"), .text = QStringLiteral("Spende Gärtnerin"), .betrag = test::money("12.50")};
    const QString voucher = UnitOfWork::run(db(), [&](db::Transaction& t) {
        row.lfd = NextBatchLfd(t);
        return SaveBatchRow(t, row, {BatchVoucher::Kind::Draw, {QString(), Year}, 0}, 4);
    });
    EXPECT_EQ(voucher, QStringLiteral("0004"));
    EXPECT_EQ(nr(QString()), 4);
    EXPECT_NO_THROW(UnitOfWork::run(db(), [&](db::Transaction& t) { DeleteBatchRow(t, row.id); }));
    EXPECT_EQ(nr(QString()), 3) << "the deleted row's number went back";
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHSTAPEL")), 0);
    EXPECT_TRUE(reset(QStringLiteral("K0001")));
    EXPECT_EQ(nr(QStringLiteral("K")), 0);
}

// A number still carried by a batch row or an asset, or one of a closed year, is not given
// back to its circle.
TEST_F(VoucherTable, ANumberInUseOrOfAClosedYearIsNotGivenBack)
{
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_BELEGNR (BELEG, JAHR, NR) values ('AR', ?, 8)"), {Year}));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_BUCHSTAPEL (JAHR, DATUM, BELEG, KONTO, GELDKONTO, BETRAG) "
                                                  "values (2024, '2024-02-02', 'AR0008', '2000', '1000', 1)")));
    EXPECT_FALSE(reset(QStringLiteral("AR0008")));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("delete from T_BUCHSTAPEL")));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_ANLAGEN (ID_ANL, JAHR, ANLNR, BELEG, DATUM) "
                                                  "values (1, 2024, 1, 'AR0008', '2024-02-03')")));
    EXPECT_FALSE(reset(QStringLiteral("AR0008")));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("delete from T_ANLAGEN")));
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_JAHRABSCHLUSS (ID_MANDANT, JAHR) values (?, ?)"), {Client, Year}));
    EXPECT_FALSE(reset(QStringLiteral("AR0008")));
    EXPECT_EQ(nr(QStringLiteral("AR")), 8);
}

} // namespace
} // namespace qel
