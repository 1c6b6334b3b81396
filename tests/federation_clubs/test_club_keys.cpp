// Club keys: new keys pass over keys already in use; renumbering moves a club with all its
// rows and refuses a key that anything in the database already carries.

#include "ClubTestSupport.h"

#include "federation_clubs/ClubKeys.h"
#include "foundation/core/Error.h"

namespace qel {
namespace {

class ClubKeysTest : public test::DatabaseTest {
protected:
    test::ClubData data{db()};

    void change(int from, int to)
    {
        db::Transaction transaction(db());
        ChangeClubKey(transaction, from, to);
        transaction.commit();
    }
};

TEST_F(ClubKeysTest, TypedKeysAreWholeNumbersAboveZero)
{
    const struct {
        const char* text;
        std::optional<int> key;
    } cases[] = {{"17", 17}, {" 4 ", 4}, {"0", std::nullopt}, {"-3", std::nullopt},
                 {"", std::nullopt}, {"12a", std::nullopt}, {"1,5", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseClubKey(QString::fromUtf8(c.text)), c.key) << c.text;
}

TEST_F(ClubKeysTest, NewKeysAreFreshAndPassOverKeysInUse)
{
    const int first = NextClubKey(db());
    const int second = NextClubKey(db());
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);
    // Keys typed by hand ahead of the sequence, on a club and on a plot only (a member needs
    // its club to exist).
    data.club(second + 1, "Vorgriff");
    data.plot(900, second + 2, Value(), Value(), "300");
    EXPECT_EQ(NextClubKey(db()), second + 3);
}

TEST_F(ClubKeysTest, RenumberingMovesTheClubWithAllItsRows)
{
    data.club(5, "Alt");
    data.club(6, "Nachbar");
    data.member(50, 5);
    data.plot(500, 5, 50, {}, "300");
    data.parcel(70, 5, "1000");
    data.clubBilling(5, 80, 81);
    data.member(60, 6);

    change(5, 42);

    EXPECT_EQ(data.count("T_VEREINE", "ID_VE", 5), 0);
    EXPECT_EQ(data.clubValue(42, "VEREIN").toString(), QStringLiteral("Alt"));
    for (const char* table : {"T_MITGL", "T_PARZ", "T_FLURST", "T_VE_SOLL", "T_VB_REKOPF"}) {
        EXPECT_EQ(data.count(table, "ID_VE", 42), 1) << table;
        EXPECT_EQ(data.count(table, "ID_VE", 5), 0) << table;
    }
    EXPECT_EQ(data.count("T_MITGL", "ID_VE", 6), 1);
}

TEST_F(ClubKeysTest, RenumberingOntoAKeyInUseIsRefusedAndChangesNothing)
{
    data.club(5, "Alt");
    data.member(50, 5);
    data.club(6, "Nachbar");
    data.plot(700, 9, Value(), Value(), "300"); // rows of a key without a club of its own
    for (int used : {6, 9}) {
        db::Transaction transaction(db());
        try {
            ChangeClubKey(transaction, 5, used);
            ADD_FAILURE() << "renumbered onto " << used;
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Die ID_VE %1 ist bereits vergeben.").arg(used)))
                << e.message().toStdString();
        }
    }
    EXPECT_EQ(data.count("T_MITGL", "ID_VE", 5), 1);
    EXPECT_EQ(data.count("T_PARZ", "ID_VE", 9), 1);
    EXPECT_EQ(data.count("T_VEREINE", "ID_VE", 5), 1);
    EXPECT_EQ(data.count("T_VEREINE", "ID_VE", 6), 1);
}

TEST_F(ClubKeysTest, TheDatabaseItselfRefusesAKeyInUse)
{
    data.club(5, "Alt");
    data.plot(700, 9, Value(), Value(), "300");
    EXPECT_THROW(ExecuteIBSQL(db(), "execute procedure P_CHANGE_ID_VE(5, 9)"), Error);
    EXPECT_EQ(data.count("T_VEREINE", "ID_VE", 5), 1);
}

TEST_F(ClubKeysTest, UnknownClubsAndInvalidKeysAreRefused)
{
    data.club(5, "Alt");
    EXPECT_THROW(change(77, 78), Error);
    EXPECT_THROW(change(5, 0), Error);
    change(5, 5); // the same key: nothing to do
    EXPECT_EQ(data.count("T_VEREINE", "ID_VE", 5), 1);
}

} // namespace
} // namespace qel
