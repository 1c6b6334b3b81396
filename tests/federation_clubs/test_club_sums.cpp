// The club form's sums from a table of plots: occupied, free (no leaseholder: NULL or 0),
// virtual and without class; areas of plots and land parcels; the same values for all clubs.

#include "ClubTestSupport.h"

#include "federation_clubs/ClubSums.h"

namespace qel {
namespace {

// Fixture with club 5 ("Voll") holding seven plots of every kind and two land parcels, and club 6
// ("Leer") holding nothing, so each sum can be checked against a filled club and an empty one.
class ClubSumsTest : public test::DatabaseTest {
protected:
    ClubSumsTest()
    {
        data.club(5, "Voll");
        data.club(6, "Leer");
        // Each row gives a plot's leaseholder and class as a Value, where {} stands for NULL. This
        // lets free plots be built both with a NULL leaseholder and with leaseholder 0.
        const struct {
            int id;
            Value leaseholder;
            Value kl;
            const char* area;
        } plots[] = {
            {700, 50, "P", "300"},  // occupied
            {701, {}, "P", "250,5"}, // free: no leaseholder
            {702, 0, "P", "200"},   // free: leaseholder 0
            {703, 51, "V", "100"},  // virtual, occupied
            {704, {}, "V", "50"},   // virtual, free
            {705, 52, {}, "400"},   // no class, occupied
            {706, 0, {}, "150"},    // no class, free
        };
        // All plots go to club 5. Areas are written with a decimal comma, as in "250,5".
        for (const auto& p : plots)
            data.plot(p.id, 5, p.leaseholder, p.kl, QString::fromLatin1(p.area));
        // The parcels give club 5 a total area of 2000 + 1000 = 3000.
        data.parcel(80, 5, "2000");
        data.parcel(81, 5, "1000");
    }

    // An empty optional becomes the text "none", so a sum that cannot be computed stays distinct
    // from a sum of 0.
    Value sum(int idVe, ClubSum s) { return ComputeClubSum(db(), idVe, s).value_or(Value("none")); }
    // Builds an expected area value from text such as "1300,5", parsed by Money::parse.
    static Value area(const char* text) { return Value(*Money::parse(QString::fromLatin1(text))); }

    test::ClubData data{db()};
};

TEST_F(ClubSumsTest, PlotCountsByKind)
{
    const struct {
        char kind;
        int count;
    } cases[] = {{'B', 2}, {'L', 3}, {'V', 2}, {'P', 3}, {'X', 7}};
    // The expected counts show that virtual plots count neither as occupied nor as free. B is 700
    // and 705 (2), L is 701, 702 and 706 (3), P counts class "P" only, and X counts all seven.
    for (const auto& c : cases) {
        EXPECT_EQ(GetAnzParzellen(db(), 5, QChar::fromLatin1(c.kind)), c.count) << c.kind;
        EXPECT_EQ(GetAnzParzellen(db(), 6, QChar::fromLatin1(c.kind)), 0) << c.kind;
    }
}

// The area of the plots leaves out the virtual plots 703 and 704: 300 + 250,5 + 200 + 400 + 150 =
// 1300,5. The occupied area is 300 + 400 = 700, and the free area is 250,5 + 200 + 150 = 600,5.
TEST_F(ClubSumsTest, ValuesOfTheClubsButtons)
{
    const struct {
        ClubSum sum;
        Value full;
        Value empty;
    } cases[] = {
        {ClubSum::Parzellen, 2, 0},
        {ClubSum::Leerstehend, 3, 0},
        {ClubSum::Virtuell, 2, 0},
        {ClubSum::FlaecheKG, area("1300,5"), area("0")},
        {ClubSum::FlaecheBelegt, area("700"), area("0")},
        {ClubSum::FlaecheLeer, area("600,5"), area("0")},
        {ClubSum::FlaecheGes, area("3000"), area("0")},
        // Land parcels minus the occupied plots, virtual ones included.
        {ClubSum::FlaecheOeff, area("2200"), Value("none")},
    };
    // Club 6 has no plots and no parcels, so every count and area it gets is 0. The public area is
    // the exception: with no parcels it has no value and comes back as "none".
    for (const auto& c : cases) {
        EXPECT_EQ(sum(5, c.sum), c.full) << ClubSumInfoOf(c.sum).field.toStdString();
        EXPECT_EQ(sum(6, c.sum), c.empty) << ClubSumInfoOf(c.sum).field.toStdString();
    }
}

TEST_F(ClubSumsTest, QuestionsShowCountsAndAreasAsNumbers)
{
    EXPECT_EQ(ClubSumText(Value(2)), QStringLiteral("2"));
    EXPECT_EQ(ClubSumText(area("1300,5")), QStringLiteral("1300,5"));
    EXPECT_EQ(ClubSumText(area("0")), QStringLiteral("0"));
}

TEST_F(ClubSumsTest, AllClubsGetTheirOwnClubsValue)
{
    for (const ClubSumInfo& info : ClubSumInfos()) {
        // The public area is left out because club 6 has no parcels, and that case needs the
        // question callback tested below.
        if (info.sum == ClubSum::FlaecheOeff)
            continue;
        QList<QPair<qint64, qint64>> progress;
        const AllClubsSumResult result = ApplySumToAllClubs(
            db(), info.sum, [&](qint64 position, qint64 count) { progress << qMakePair(position, count); });
        EXPECT_EQ(result.updated, 2) << info.field.toStdString();
        EXPECT_TRUE(result.failures.isEmpty());
        // The value stored in each club's field must equal what ComputeClubSum returns for that
        // club.
        EXPECT_EQ(data.clubValue(5, info.field), sum(5, info.sum)) << info.field.toStdString();
        EXPECT_EQ(data.clubValue(6, info.field), sum(6, info.sum)) << info.field.toStdString();
        EXPECT_EQ(progress, (QList<QPair<qint64, qint64>>{{1, 2}, {2, 2}, {0, 0}}));
    }
}

TEST_F(ClubSumsTest, PublicAreaForAllClubsAsksAboutClubsWithoutParcels)
{
    QList<int> asked;
    // The callback is only asked about clubs without parcels. Returning false skips that club
    // without cancelling the run.
    AllClubsSumResult result = ApplySumToAllClubs(db(), ClubSum::FlaecheOeff, {}, [&](int idVe) {
        asked << idVe;
        return false; // go on without that club
    });
    EXPECT_EQ(asked, QList<int>{6});
    EXPECT_EQ(result.updated, 1);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(data.clubValue(5, "FLAECHE_OEFF"), area("2200"));
    // Club 6 was skipped, so its field stays empty rather than 0.
    EXPECT_TRUE(data.clubValue(6, "FLAECHE_OEFF").isEmpty());

    data.club(4, "Ohne");
    // Returning true from the callback cancels the whole run.
    result = ApplySumToAllClubs(db(), ClubSum::FlaecheOeff, {}, [](int) { return true; });
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.updated, 0); // club 4 comes first and ends the run
}

TEST_F(ClubSumsTest, AFailingUpdateIsReportedAndTheOthersGoOn)
{
    ExecuteIBSQL(db(), "create exception E_TEST_LOCKED 'gesperrt'");
    // The trigger makes the update of club 5 fail while club 6 can still be updated.
    ExecuteIBSQL(db(), "create trigger T_TEST_LOCKED for T_VEREINE before update as "
                       "begin if (new.ID_VE = 5) then exception E_TEST_LOCKED; end");
    // Club 6 starts at 9, so reading 0 afterwards proves its update ran even though club 5's
    // update failed.
    ExecuteIBSQL(db(), "update T_VEREINE set PARZELLEN = 9 where ID_VE = 6");
    const AllClubsSumResult result = ApplySumToAllClubs(db(), ClubSum::Parzellen);
    ASSERT_EQ(result.failures.size(), 1);
    // Each failure is reported with the club's ID_VE as a prefix.
    EXPECT_TRUE(result.failures.first().startsWith(QStringLiteral("ID_VE 5: "))) << result.failures.first().toStdString();
    EXPECT_EQ(result.updated, 1);
    EXPECT_EQ(data.clubValue(6, "PARZELLEN").toInt(), 0);
}

} // namespace
} // namespace qel
