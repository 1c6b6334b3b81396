// The lease lists of the payment dates: one reader of the dates, the month list that the lease
// transfers read afterwards, the payment-date list and the transfer list by date.

#include "ParcelListTestSupport.h"

#include "foundation/core/Error.h"
#include "members_plots/LeasePrints.h"
#include "payments/transfers/LeaseTransfers.h"

using namespace qel;
using namespace qel::test;

namespace {

class LeasePrints : public ParcelListTest {};

LeaseMonthChooser month(int m)
{
    return [m] { return m; };
}

} // namespace

TEST(LeasePaymentDates, DayAndMonthAsTheListsReadThem)
{
    struct Case {
        const char* text;
        int day;
        int month;
        int paymentMonth;
    };
    const Case cases[] = {
        {"15.03.", 15, 3, 3}, {"31.12.", 31, 12, 12}, {"01.03.", 1, 3, 3},  {"15.13.", 15, 13, 0},
        {"1503", 0, 1503, 0}, {"15.3.s", 15, 3, 3},   {"", 0, 0, 0},         {"ab.cd.", 0, 0, 0},
        {"x.5.", 0, 5, 5},    {"15. 9.", 15, 9, 9},   {"15.03.s ", 15, 3, 3},
    };
    for (const Case& c : cases) {
        const PaymentDate date = ReadPaymentDate(QString::fromLatin1(c.text));
        EXPECT_EQ(date.day, c.day) << c.text;
        EXPECT_EQ(date.month, c.month) << c.text;
        EXPECT_EQ(PaymentMonth(QString::fromLatin1(c.text)), c.paymentMonth) << c.text;
    }
}

TEST_F(LeasePrints, AParcelOfTwoDatesIsDueInBothMonthsOnly)
{
    struct Case {
        int month;
        const char* scope;
        int club;
        QStringList expected; // parcel|M1|M2|yearly lease|paid this month
    };
    const std::vector<Case> cases = {
        {3, "", -1, {"78|3|0|100|100", "77|3|9|41|20,5"}},
        {9, "", -1, {"77|3|9|41|20,5"}},
        {6, "", -1, {}},
        {12, "", -1, {"79|12|0|0,13|0,13"}},
        // A lessor of club 1 comes with all his parcels, those of club 2 as well.
        {12, "V", 1, {"79|12|0|0,13|0,13"}},
        {12, "V", 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month);
        state().pID_VE = c.club;
        ASSERT_TRUE(Print_Pachtzinsueberweisung_Monat(module(), QString::fromLatin1(c.scope), QStringLiteral("V"), month(c.month)));
        EXPECT_EQ(module().reportname, QStringLiteral("PACHT_PRO_MONAT"));
        EXPECT_EQ(rows(QStringLiteral("select FLURSTUECK, M1, M2, BETRAG, ZAHLBETRAG from TEMP")), c.expected);
        // The lease transfers read the rows the list leaves.
        EXPECT_EQ(ReadDueLeases(m_context.tempTables()).size(), size_t(c.expected.size()));
    }
    ASSERT_TRUE(Print_Pacht_UW_Liste(module(), QString(), month(3)));
    EXPECT_EQ(module().reportname, QStringLiteral("UWLISTE_PACHT"));
    EXPECT_EQ(rows(QStringLiteral("select FLURSTUECK, ZAHLBETRAG from TEMP")),
              QStringList({QStringLiteral("78|100"), QStringLiteral("77|20,5")}));
    EXPECT_THROW(Print_Pachtzinsueberweisung_Monat(module(), QString(), QStringLiteral("X"), month(3)), Error);
}

TEST_F(LeasePrints, ACancelledMonthLeavesNoRowsAndShowsNothing)
{
    ASSERT_TRUE(Print_Pachtzinsueberweisung_Monat(module(), QString(), QStringLiteral("V"), month(3)));
    const size_t before = shown.size();
    EXPECT_FALSE(Print_Pachtzinsueberweisung_Monat(module(), QString(), QStringLiteral("V"), month(0)));
    EXPECT_FALSE(Print_Pacht_UW_Liste(module(), QStringLiteral("V"), {}));
    EXPECT_EQ(shown.size(), before);
    EXPECT_FALSE(m_context.tempTables().tableExists(QStringLiteral("TEMP")));
    EXPECT_TRUE(ReadDueLeases(m_context.tempTables()).empty());
}

TEST_F(LeasePrints, PaymentDateListAndTransfersByDate)
{
    ASSERT_TRUE(Print_PachtzinsTerminliste(module()));
    // One row per date and lessor with the leases summed; a parcel without date gives month and day 0.
    EXPECT_EQ(rows(QStringLiteral("select MONAT, TAG, ZAHLTERMIN1, VPNR, PACHT from TEMP")),
              QStringList({QStringLiteral("0|0||7|3250,78"), QStringLiteral("3|1|01.03.|9|100"), QStringLiteral("3|15|15.03.|9|41"),
                           QStringLiteral("12|31|31.12.|9|0,13")}));
    ASSERT_TRUE(Print_Pachtzinsueberweisung(module()));
    // By the numbers of the first date: day 1 of March before day 15, December last.
    EXPECT_EQ(rows(QStringLiteral("select FLURSTUECK, MONAT, TAG, PACHT from TEMP")),
              QStringList({QStringLiteral("12/3|0|0|1250"), QStringLiteral("14|0|0|2000"), QStringLiteral("2|0|0|0,78"),
                           QStringLiteral("78|3|1|100"), QStringLiteral("77|3|15|41"), QStringLiteral("79|12|31|0,13")}));
    state().pID_VE = 2;
    ASSERT_TRUE(Print_PachtzinsTerminliste(module()));
    EXPECT_EQ(rows(QStringLiteral("select ZAHLTERMIN1, PACHT from TEMP")),
              QStringList({QStringLiteral("15.03.|41"), QStringLiteral("31.12.|0,13")}));
}
