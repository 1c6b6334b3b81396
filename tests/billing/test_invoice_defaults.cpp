// The sender's invoice defaults, the member number and the plots text of invoices.

#include "BillingTestSupport.h"

#include "billing/InvoiceDefaults.h"

namespace qel {
namespace {

using test::money;

// Club 7 with member 123, whose member number 4711 is read back in the last test.
class InvoiceDefaultsTest : public test::DatabaseTest {
protected:
    InvoiceDefaultsTest()
    {
        data.club(7);
        data.member(123, 7, 4711);
    }
    test::BillingData data{db()};
    QStringList errors;
    // Collects every reported message, so each test can require none or count them.
    ErrorSink sink = [this](const QString& message) { errors << message; };
};

TEST_F(InvoiceDefaultsTest, ClubDefaultsOfTheYear)
{
    ExecuteIBSQL(db(), "update T_VEREINE set REFORMULAR = 'RE-Standard', MAHNFORMULAR = 'Mahnung 1' where ID_VE = 7");
    ExecuteIBSQL(db(), "insert into T_ABRVORG_VE (ID_VE, JAHR, MAHNFRIST1, MAHNFRIST2) values (7, 2024, 14, 28)");
    // The club's prices for 6200 and 6210 in 2024 become the first and second reminder fees, 2.5
    // and 5.
    ExecuteIBSQL(db(), "insert into T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_KA, EBETRAG) values (1, 7, 2024, 'M', 6200, 2.5)");
    ExecuteIBSQL(db(), "insert into T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_KA, EBETRAG) values (2, 7, 2024, 'M', 6210, 5)");

    InvoiceDefaults d;
    // false selects a club sender, identified by its id 7.
    LoadRechnungsVorgaben(db(), false, 7, 2024, d, sink);
    EXPECT_EQ(d.ReFormular, QStringLiteral("RE-Standard"));
    EXPECT_EQ(d.MahnFormular, QStringLiteral("Mahnung 1"));
    EXPECT_EQ(d.ReID_VE, 7);
    EXPECT_EQ(d.MahnFrist, (std::array<int, 2>{14, 28}));
    EXPECT_EQ(d.MahnGebuehr1, money("2.5"));
    EXPECT_EQ(d.MahnGebuehr2, money("5"));

    // Another year without settings or prices: periods and fees 0, the form names stay.
    LoadRechnungsVorgaben(db(), false, 7, 2025, d, sink);
    EXPECT_EQ(d.MahnFrist, (std::array<int, 2>{0, 0}));
    EXPECT_EQ(d.MahnGebuehr1, Money());
    EXPECT_EQ(d.ReFormular, QStringLiteral("RE-Standard"));
    // A club that does not exist leaves the form names as they were.
    LoadRechnungsVorgaben(db(), false, 99, 2024, d, sink);
    EXPECT_EQ(d.ReFormular, QStringLiteral("RE-Standard"));
    EXPECT_EQ(d.ReID_VE, 99);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(InvoiceDefaultsTest, FederationDefaults)
{
    ExecuteIBSQL(db(), "insert into T_VERBAND (ID_VB, NAME) values (1, 'Landesverband')");
    ExecuteIBSQL(db(), "insert into T_ABRVORG_VB (ID_VB, JAHR, MAHNFRIST1, MAHNFRIST2) values (1, 2024, 10, 20)");
    ExecuteIBSQL(db(), "insert into T_KA_VB (ID_VB, JAHR, ID_KA, EBETRAG) values (1, 2024, 6200, 3)");
    // The federation row gets its form columns with the federation form; until then the names
    // keep their values.
    const bool hasForms = data.value("N", "select count(*) as N from RDB$RELATION_FIELDS where "
                                          "RDB$RELATION_NAME = 'T_VERBAND' and RDB$FIELD_NAME = 'REFORMULAR'")
                              .toInt() > 0;
    if (hasForms)
        ExecuteIBSQL(db(), "update T_VERBAND set REFORMULAR = 'VB-Rechnung'");
    InvoiceDefaults d;
    d.ReFormular = QStringLiteral("bisher");
    // true selects the federation sender; ReID_VE stays 0.
    LoadRechnungsVorgaben(db(), true, 0, 2024, d, sink);
    EXPECT_EQ(d.MahnFrist, (std::array<int, 2>{10, 20}));
    EXPECT_EQ(d.MahnGebuehr1, money("3"));
    // Only 6200 has a price, so the second fee stays zero.
    EXPECT_EQ(d.MahnGebuehr2, Money());
    EXPECT_EQ(d.ReID_VE, 0);
    EXPECT_EQ(d.ReFormular, hasForms ? QStringLiteral("VB-Rechnung") : QStringLiteral("bisher"));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(InvoiceDefaultsTest, SenderErrorsAreShownAndTheLoadGoesOn)
{
    ExecuteIBSQL(db(), "insert into T_ABRVORG_VE (ID_VE, JAHR, MAHNFRIST1, MAHNFRIST2) values (7, 2024, 14, 28)");
    // A computed column dividing by zero makes reading the club row fail. Exactly one error is
    // reported, and the reminder periods from T_ABRVORG_VE still load.
    ExecuteIBSQL(db(), "alter table T_VEREINE add KAPUTT computed by (1 / 0)");
    InvoiceDefaults d;
    LoadRechnungsVorgaben(db(), false, 7, 2024, d, sink);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(d.MahnFrist, (std::array<int, 2>{14, 28}));
}

TEST_F(InvoiceDefaultsTest, MemberNumberAndPlots)
{
    // The member number comes back as text; an unknown member gives an empty string.
    EXPECT_EQ(GetMNR_Mitgl(db(), 123), QStringLiteral("4711"));
    EXPECT_EQ(GetMNR_Mitgl(db(), 999), QString());

    ExecuteIBSQL(db(), "insert into T_PARZ (ID_PZ, ID_VE, ID_MG, GARTEN, ATT, BEREICH) values (1, 7, 123, '12', 'a', 'Nord')");
    ExecuteIBSQL(db(), "insert into T_PARZ (ID_PZ, ID_VE, ID_MG, GARTEN, ATT, BEREICH) values (2, 7, 123, '13', '', 'Süd')");
    ExecuteIBSQL(db(), "insert into T_PARZ (ID_PZ, ID_VE, ID_MG, GARTEN) values (3, 7, 124, '14')");
    // GARTEN and ATT are joined by a blank and the plots by "; ", so an empty ATT leaves "13 ".
    // With true, BEREICH follows after another blank, giving the double blank in "13  Süd". Member
    // 124's plot is never included.
    EXPECT_EQ(GetGaertenText(db(), 123, false, sink), QStringLiteral("12 a; 13 "));
    EXPECT_EQ(GetGaertenText(db(), 123, true, sink), QStringLiteral("12 a Nord; 13  Süd"));
    EXPECT_EQ(GetGaertenText(db(), 999, false, sink), QString());
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace
} // namespace qel
