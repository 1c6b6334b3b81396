// Two seats working on the members of one server database at once: new members' numbers, a
// club deleted by the other seat, and the per-user values written after a save.

#include "MembersTestSupport.h"
#include "TestInstallation.h"

#include "foundation/core/Abort.h"
#include "foundation/data/UserValues.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/db/DbError.h"
#include "members_plots/JournaledProvider.h"
#include "members_plots/MemberListData.h"
#include "members_plots/MemberNumbers.h"

#include <QSet>

#include <gtest/gtest.h>

namespace qel {
namespace {

// What the club deletion does to a club with members, in the caller's transaction: the
// members first, then the club.
void deleteClub(db::Transaction& transaction, int club)
{
    db::Statement(transaction, "delete from T_MITGL where ID_VE = ?").execute({club});
    db::Statement(transaction, "delete from T_VEREINE where ID_VE = ?").execute({club});
}

// One seat: its own connection through the server, its own list with the member rules.
struct Seat {
    explicit Seat(AppContext& context)
    {
        data = std::make_unique<MemberListData>(context, set, [this] { return ApplyCDSUpdates(&set); });
        auto provider = std::make_unique<JournaledProvider>(context.mainDatabase(), "T_MITGL", "V_TAB_MITGL", "ID_MG");
        data->attachTo(*provider);
        const ListQuery q = data->listQuery();
        provider->setSql(q.sql, q.params);
        set.setProvider(std::move(provider));
        set.open();
    }
    // A new member with a name, not yet saved.
    void begin(const QString& name)
    {
        ASSERT_TRUE(data->newMember());
        set.setValue("NAME", name);
        set.setValue("VORNAME", "Vera");
    }
    // Saves the row being made; false when the save was refused.
    bool save()
    {
        try {
            set.post();
            return true;
        } catch (const Abort&) {
            return false;
        }
    }

    RecordSet set;
    std::unique_ptr<MemberListData> data;
};

class MemberSeats : public test::MembersTest {
protected:
    void SetUp() override
    {
        const QString server = test::serverAddress();
        if (server.isEmpty())
            GTEST_SKIP() << "Kein Firebird-Server für Tests mit zwei Arbeitsplätzen gestartet (QEL_TEST_SERVER leer).";
        // Both seats reach the same file through the server; the embedded attachment goes.
        db::ConnectParams params;
        params.database = server + QLatin1Char(':') + m_database.path();
        params.password = test::serverPassword();
        db().detach();
        db().attach(params);
        m_other.attach(params);
    }

    QList<qint64> numbers(int club)
    {
        QList<qint64> result;
        db::Transaction t(db(), db::Transaction::Mode::ReadOnly);
        db::Statement s(t, "select MNR from T_MITGL where ID_VE = ? order by ID_MG");
        db::ResultSet rows = s.open({club});
        while (rows.next())
            result << rows.value(0).toInt64();
        t.commit();
        return result;
    }

    db::Database m_other;
};

TEST_F(MemberSeats, MembersAddedAtOnceGetDifferentNumbers)
{
    insertMember({1, "Amsel", "Anna", 7});
    Seat first(context);
    // The other seat: the same login with the same settings on its own connection.
    test::TestAppContext otherContext(m_other);
    for (const char* key : {"AUTOMNR", "MPJOURNALE"})
        otherContext.settings().WriteItem("QEL", key, true);
    otherContext.setCurrentClub(1);
    Seat second(otherContext);

    // Both seats have their form open before either saves, round after round.
    for (int round = 0; round < 10; ++round) {
        first.begin(QStringLiteral("Erster %1").arg(round));
        second.begin(QStringLiteral("Zweiter %1").arg(round));
        EXPECT_TRUE(first.save()) << round;
        EXPECT_TRUE(second.save()) << round;
    }
    const QList<qint64> drawn = numbers(1);
    ASSERT_EQ(drawn.size(), 21);
    EXPECT_EQ(QSet<qint64>(drawn.begin(), drawn.end()).size(), 21) << "duplicate member numbers";
    EXPECT_EQ(*std::max_element(drawn.begin(), drawn.end()), 27);
    // Each list shows the number its row got.
    EXPECT_EQ(first.set.value("MNR").toInt64(), 26);
    EXPECT_EQ(second.set.value("MNR").toInt64(), 27);
    EXPECT_TRUE(journal().contains("I|" + second.set.value("ID_MG").toString() + "|Zweiter 9, Vera, MNR=27"));
}

TEST_F(MemberSeats, ANumberHeldByTheOtherSeatsOpenSaveIsSkipped)
{
    insertMember({1, "Amsel", "Anna", 41});
    const auto newRow = [](db::Transaction& t, qint64 id) {
        db::Statement(t, "insert into T_MITGL (ID_MG, ID_VE, NAME, STATUS, ARCHIVSATZ) values (?, 1, 'Neu', 'A', 'N')")
            .execute({id});
    };
    db::Transaction one(db());
    newRow(one, 5001);
    EXPECT_EQ(DrawMemberNumber(one, 5001, 1), 42);
    db::Transaction two(m_other);
    newRow(two, 5002);
    EXPECT_EQ(DrawMemberNumber(two, 5002, 1), 43) << "42 is taken by the first seat's open save";
    one.commit();
    two.commit();
    EXPECT_EQ(numbers(1), (QList<qint64>{41, 42, 43}));

    // A typed number that exists is kept: the member rules only warn about it.
    ASSERT_TRUE(ExecuteIBSQL(db(), "insert into T_MITGL (ID_MG, ID_VE, NAME, MNR, STATUS, ARCHIVSATZ) "
                                   "values (5003, 1, 'Doppelt', 42, 'A', 'N')"));
    EXPECT_EQ(numbers(1), (QList<qint64>{41, 42, 43, 42}));
    // A drawn number changed by hand is a typed one.
    ASSERT_TRUE(ExecuteIBSQL(db(), "update T_MITGL set MNR = 43 where ID_MG = 5001"));
    EXPECT_EQ(numbers(1), (QList<qint64>{41, 43, 43, 42}));
}

TEST_F(MemberSeats, AMemberOfAClubTheOtherSeatDeletedIsRefused)
{
    ASSERT_TRUE(ExecuteIBSQL(db(), "insert into T_VEREINE (ID_VE, VNR, VEREIN) values (3, '103', 'KGV Morgentau')"));
    context.setCurrentClub(3);
    Seat first(context);
    first.begin("Zaunkönig");

    // The other seat deletes the club meanwhile.
    {
        db::Transaction t(m_other);
        deleteClub(t, 3);
        t.commit();
    }
    EXPECT_FALSE(first.save());
    EXPECT_EQ(count("select count(*) as ANZ from T_MITGL where ID_VE = 3"), 0);
    ASSERT_FALSE(prompter.messages().isEmpty());
    EXPECT_TRUE(prompter.lastMessage().text.contains("gelöscht")) << qPrintable(prompter.lastMessage().text);

    // While the other seat's deletion is still open, the save is refused too, and the deletion
    // then goes through without leaving a member behind.
    ASSERT_TRUE(ExecuteIBSQL(db(), "insert into T_VEREINE (ID_VE, VNR, VEREIN) values (4, '104', 'KGV Mittag')"));
    context.setCurrentClub(4);
    Seat again(context);
    again.begin("Zilpzalp");
    db::Transaction deletion(m_other);
    deleteClub(deletion, 4);
    EXPECT_FALSE(again.save());
    deletion.commit();
    EXPECT_EQ(count("select count(*) as ANZ from T_MITGL where ID_VE = 4"), 0);
    EXPECT_EQ(count("select count(*) as ANZ from T_MITGL M where not exists "
                    "(select 1 from T_VEREINE V where V.ID_VE = M.ID_VE)"), 0);
}

TEST_F(MemberSeats, RenumberingAndDeletingAClubWithMembersStillWork)
{
    ASSERT_TRUE(ExecuteIBSQL(db(), "insert into T_VEREINE (ID_VE, VNR, VEREIN) values (3, '103', 'KGV Morgentau')"));
    const qint64 member = insertMember({3, "Meise", "Mia", 1});
    ASSERT_TRUE(ExecuteIBSQL(db(), "execute procedure P_CHANGE_ID_VE(?, ?)", {3, 30}));
    EXPECT_EQ(column(member, "ID_VE").toInt(), 30);
    {
        db::Transaction t(db());
        deleteClub(t, 30);
        t.commit();
    }
    EXPECT_EQ(count("select count(*) as ANZ from T_MITGL where ID_MG = ?", {member}), 0);
}

TEST_F(MemberSeats, APerUserValueConflictAfterASaveLeavesTheSaveStanding)
{
    Seat first(context);
    first.begin("Rotkehlchen");
    // The same login on the other seat is writing its last member right now.
    db::Transaction other(m_other);
    db::Statement(other, "execute procedure P_WRITE_USR_PARAM(?, ?, ?)").execute({state.CurrentUser, "LASTMID", "1"});

    EXPECT_TRUE(first.save());
    EXPECT_EQ(count("select count(*) as ANZ from T_MITGL where NAME = 'Rotkehlchen'"), 1);
    EXPECT_TRUE(prompter.messages().isEmpty()) << qPrintable(prompter.lastMessage().text);
    other.commit();

    // Writing the value itself: a conflict is not an exception; once the other seat let go it goes in.
    db::Transaction holds(m_other);
    db::Statement(holds, "execute procedure P_WRITE_USR_PARAM(?, ?, ?)").execute({state.CurrentUser, "LASTMID", "2"});
    EXPECT_FALSE(WriteUsrParam(db(), state.CurrentUser, "LASTMID", "3"));
    holds.commit();
    EXPECT_TRUE(WriteUsrParam(db(), state.CurrentUser, "LASTMID", "3"));
    EXPECT_EQ(ReadUsrParam(db(), state.CurrentUser, "LASTMID", {}), "3");
}

} // namespace
} // namespace qel
