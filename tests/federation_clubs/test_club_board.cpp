// The boards of the clubs: the footer line of a board member, the one active holder of each
// chair position, and the board page with its dialog on a real database.

#include "TestAppContext.h"
#include "TestDatabase.h"
#include "TestInstallation.h"

#include "federation_clubs/BoardRules.h"
#include "federation_clubs/ui/ClubBoardPage.h"
#include "federation_clubs/ui/TfVorstMask.h"
#include "foundation/FormTestSupport.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/data/CurrentClub.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/widgets/controls/TNSQLComboBox.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QToolButton>

#include <gtest/gtest.h>

namespace qel {
namespace {

using Answer = Prompter::Answer;

// Each part is trimmed and blank parts are dropped. The private phone wins over the mobile, and
// the mobile is used only when the private phone is blank. The parts are joined with "," and the
// Mail part brings its own leading space, giving ",  Mail:". All blank gives an empty string.
TEST(BoardInfo, FooterLineOfAMember)
{
    const struct {
        const char* privatePhone;
        const char* mobile;
        const char* mail;
        const char* expected;
    } cases[] = {
        {"0341 123", "0170 9", "rosa@example.org", " Tel: 0341 123,  Mail: rosa@example.org"},
        {"  ", " 0170 9 ", "", " Tel: 0170 9"},
        {"", "", " rosa@example.org ", " Mail: rosa@example.org"},
        {"0341 123", "", "", " Tel: 0341 123"},
        {"", "", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BoardInfoText(QString::fromUtf8(c.privatePhone), QString::fromUtf8(c.mobile), QString::fromUtf8(c.mail)),
                  QString::fromUtf8(c.expected))
            << c.privatePhone << "|" << c.mobile << "|" << c.mail;
}

// Clubs 5 and 6. Members 50 to 53 belong to club 5 and member 60 to club 6. Club 5 is current.
class ClubBoardTest : public test::DatabaseTest {
protected:
    ClubBoardTest()
    {
        exec("insert into T_VEREINE (ID_VE, VEREIN) values (5, 'Eins')");
        exec("insert into T_VEREINE (ID_VE, VEREIN) values (6, 'Zwei')");
        // 50 has a private phone and mail, 51 only a mobile, 52 and 53 no contact data, and 60
        // belongs to the other club.
        member(50, 5, "Beet", "Rosa", "0341 1", "", "rosa@example.org");
        member(51, 5, "Kraut", "Karl", "", "0170 2", "");
        member(52, 5, "Ehemalig", "Erna", "", "", "");
        member(53, 5, "Neu", "Nora", "", "", "");
        member(60, 6, "Anders", "Anton", "", "", "");
        context.state().pID_VE = 5;
    }

    void exec(const char* sql, const db::Params& params = {})
    {
        ASSERT_TRUE(ExecuteIBSQL(db(), QString::fromUtf8(sql), params));
    }
    void member(int id, int club, const char* name, const char* first, const char* phone, const char* mobile,
                const char* mail)
    {
        exec("insert into T_MITGL (ID_MG, ID_VE, NAME, VORNAME, TEL_P, TEL_FUNK, EMAIL) values (?, ?, ?, ?, ?, ?, ?)",
             {id, club, QString::fromUtf8(name), QString::fromUtf8(first), QString::fromUtf8(phone),
              QString::fromUtf8(mobile), QString::fromUtf8(mail)});
    }
    // Posts start on 2020-01-01, so they never match a row the dialog saves with today's date,
    // unless a test moves VON.
    void post(int club, int idMg, const char* function, const char* vpos, const char* active)
    {
        exec("insert into T_VE_VORSTAND (ID_VE, ID_MG, FUNKTION, VPOS, AKTIV, VON) values (?, ?, ?, ?, ?, ?)",
             {club, idMg, QString::fromUtf8(function), QString::fromUtf8(vpos), QString::fromUtf8(active),
              QDate(2020, 1, 1)});
    }
    // VPOS is trimmed before it is returned, and a cleared position comes back as an empty string.
    QString position(int club, int idMg)
    {
        return GetIBSQLResult(db(), "VPOS", "select VPOS from T_VE_VORSTAND where ID_VE = ? and ID_MG = ?", {club, idMg})
            .toString()
            .trimmed();
    }
    int boardRows(int club)
    {
        return GetIBSQLResult(db(), "N", "select count(*) as N from T_VE_VORSTAND where ID_VE = ?", {club}).toInt();
    }

    // The board page of club 5 whose dialog is driven by `drive`.
    std::unique_ptr<ClubBoardPage> page(std::function<int(TfVorstMask&)> drive)
    {
        // The page is bound to club 5. Every dialog it runs is treated as TfVorstMask, and enter()
        // opens its grid.
        auto p = std::make_unique<ClubBoardPage>(context, [] { return 5; });
        p->dialogRunner = [drive](QDialog& d) { return drive(static_cast<TfVorstMask&>(d)); };
        p->enter();
        return p;
    }
    // Find() moves the box to the member's row, and choose() takes that row as a user's pick. A
    // failed ASSERT returns only from this helper.
    static void chooseMember(TfVorstMask& dialog, qint64 idMg)
    {
        TNSQLComboBox* box = dialog.memberBox();
        ASSERT_TRUE(box->Find(QStringLiteral("ID_MG"), idMg));
        box->choose(box->currentIndex());
    }
    static void choose(QComboBox* box, const QString& text)
    {
        // The entry is matched by prefix, so "1 =" picks the position entry whose text starts with
        // it.
        const int index = box->findText(text, Qt::MatchStartsWith);
        ASSERT_GE(index, 0) << qPrintable(text);
        test::pickEntry(box, index);
    }
    // The dialog's result after OK is what the page gets back from dialogRunner.
    static int ok(TfVorstMask& dialog)
    {
        dialog.okCancel()->ok();
        return dialog.result();
    }

    test::TestAppContext context{db()};
    // Held as a member so it lasts as long as the fixture.
    ScopedPrompter scoped{context.scriptedPrompter()};
};

TEST_F(ClubBoardTest, FooterLineFromTheMemberRow)
{
    EXPECT_EQ(ReadBoardInfo(db(), 50), QStringLiteral(" Tel: 0341 1,  Mail: rosa@example.org"));
    EXPECT_EQ(ReadBoardInfo(db(), 51), QStringLiteral(" Tel: 0170 2"));
    EXPECT_EQ(ReadBoardInfo(db(), 52), QString());
    // An unknown member gives an empty line, the same as a member without contact data.
    EXPECT_EQ(ReadBoardInfo(db(), 999), QString());
}

TEST_F(ClubBoardTest, ClearingAChairTouchesOnlyActiveHoldersOfTheSameClub)
{
    // Only row 50 is active, in club 5, at position "1", and not the new holder 53, so only its
    // VPOS is cleared.
    post(5, 50, "1. Vorsitzender", "1", "J");
    post(5, 52, "1. Vorsitzender", "1", "N");
    post(5, 51, "Kassierer", "3", "J");
    post(6, 60, "1. Vorsitzender", "1", "J");
    post(5, 53, "Beisitzer", "1", "J");  // the new holder's own row stays

    // The clearing needs an open transaction, which UnitOfWork::run provides.
    UnitOfWork::run(db(), [](db::Transaction& t) { ClearFormerChairHolder(t, 5, 53, QStringLiteral("1")); });

    EXPECT_EQ(position(5, 50), QString());
    EXPECT_EQ(position(5, 52), QStringLiteral("1"));  // inactive
    EXPECT_EQ(position(5, 51), QStringLiteral("3"));  // another position
    EXPECT_EQ(position(6, 60), QStringLiteral("1"));  // another club
    EXPECT_EQ(position(5, 53), QStringLiteral("1"));

    // The other posts have no single holder.
    UnitOfWork::run(db(), [](db::Transaction& t) { ClearFormerChairHolder(t, 5, 53, QString()); });
    EXPECT_EQ(position(5, 51), QStringLiteral("3"));
}

TEST_F(ClubBoardTest, TheBoardPageAddsABoardMemberThroughTheDialog)
{
    post(5, 50, "1. Vorsitzender", "1", "J");
    post(6, 60, "1. Vorsitzender", "1", "J");
    QStringList offered;
    auto p = page([&](TfVorstMask& dialog) {
        for (int i = 0; i < dialog.memberBox()->count(); ++i)
            offered << dialog.memberBox()->itemText(i);
        chooseMember(dialog, 51);
        choose(dialog.functionBox(), QStringLiteral("1. Vorsitzender"));
        choose(dialog.positionBox(), QStringLiteral("1 ="));
        return ok(dialog);
    });
    ASSERT_EQ(p->grid()->CD().rowCount(), 1);

    // Insert opens the dialog through dialogRunner, which picks member 51 as first chair.
    p->grid()->navigatorAction(QStringLiteral("insert"))->trigger();

    // The members of the row's club only.
    EXPECT_EQ(offered.size(), 4) << qPrintable(offered.join(u'|'));
    EXPECT_TRUE(context.scriptedPrompter().messages().isEmpty());
    EXPECT_EQ(boardRows(5), 2);
    EXPECT_EQ(position(5, 51), QStringLiteral("1"));
    // Appointing 51 cleared the former chair 50 of the same club in the same save.
    EXPECT_EQ(position(5, 50), QString());            // the former first chair
    EXPECT_EQ(position(6, 60), QStringLiteral("1"));  // of another club
    // R_INFO holds the footer line built from member 51's contact data, as ReadBoardInfo gives it.
    EXPECT_EQ(GetIBSQLResult(db(), "R_INFO", "select R_INFO from T_VE_VORSTAND where ID_MG = 51").toString(),
              QStringLiteral(" Tel: 0170 2"));
    EXPECT_EQ(GetIBSQLResult(db(), "VON", "select VON from T_VE_VORSTAND where ID_MG = 51").toDate(),
              QDate::currentDate());
    // The grid shows both, read again.
    EXPECT_EQ(p->grid()->CD().rowCount(), 2);
}

TEST_F(ClubBoardTest, CancelKeepsBothHolders)
{
    post(5, 50, "1. Vorsitzender", "1", "J");
    post(5, 51, "Kassierer", "3", "J");
    auto p = page([&](TfVorstMask& dialog) {
        choose(dialog.positionBox(), QStringLiteral("1 ="));
        dialog.okCancel()->cancel();
        return dialog.result();
    });
    // The grid is placed on 51's row so that editBoardMember opens that row.
    ASSERT_TRUE(p->grid()->CD().locate(QStringLiteral("ID_MG"), 51));

    p->editBoardMember();

    // Cancelling after choosing position "1" clears nobody and moves nobody.
    EXPECT_EQ(position(5, 50), QStringLiteral("1"));
    EXPECT_EQ(position(5, 51), QStringLiteral("3"));
}

TEST_F(ClubBoardTest, ADialogWithoutMemberOrFunctionIsRefused)
{
    auto p = page([&](TfVorstMask& dialog) {
        choose(dialog.functionBox(), QStringLiteral("Beisitzer"));
        // Before a member is picked, OK does not accept. It shows the first message and leaves the
        // dialog open.
        EXPECT_FALSE(dialog.okCancel()->accepted());
        dialog.okCancel()->ok();
        EXPECT_EQ(context.scriptedPrompter().lastMessage().text, QStringLiteral("Bitte wählen Sie ein Mitglied aus."));
        chooseMember(dialog, 52);
        // The box and the binding are cleared separately, so the function is empty in the value
        // the check reads, not only in the box.
        dialog.functionBox()->setCurrentIndex(-1);
        dialog.binding().setValue(QStringLiteral("FUNKTION"), Value());
        dialog.okCancel()->ok();
        EXPECT_EQ(context.scriptedPrompter().lastMessage().text, QStringLiteral("Bitte geben Sie ein Funktion an."));
        EXPECT_FALSE(dialog.okCancel()->accepted());
        dialog.okCancel()->cancel();
        return dialog.result();
    });
    p->newBoardMember();
    EXPECT_EQ(boardRows(5), 0);
    // One message per refused OK; the cancel adds none.
    EXPECT_EQ(context.scriptedPrompter().messages().size(), 2);
}

TEST_F(ClubBoardTest, ARowTheDatabaseRefusesIsReportedAndDropped)
{
    // The same person, function and start date twice.
    post(5, 50, "Beisitzer", "", "J");
    // Moving VON to today makes member 50's Beisitzer row identical in person, function and start
    // date to what the dialog saves.
    exec("update T_VE_VORSTAND set VON = ?", {QDate::currentDate()});
    post(5, 51, "1. Vorsitzender", "1", "J");
    auto p = page([&](TfVorstMask& dialog) {
        chooseMember(dialog, 50);
        choose(dialog.functionBox(), QStringLiteral("Beisitzer"));
        choose(dialog.positionBox(), QStringLiteral("1 ="));
        return ok(dialog);
    });
    p->newBoardMember();

    ASSERT_FALSE(context.scriptedPrompter().messages().isEmpty());
    EXPECT_TRUE(context.scriptedPrompter().lastMessage().text.startsWith(QStringLiteral("Fehler beim Speichern.")));
    // The refused insert leaves the two earlier rows. Member 51 still holding "1" shows that the
    // chair clearing done in the same save was undone too.
    EXPECT_EQ(boardRows(5), 2);
    // Nothing of the refused save stays: the first chair keeps the position.
    EXPECT_EQ(position(5, 51), QStringLiteral("1"));
}

TEST_F(ClubBoardTest, ActiveAndInactiveEntries)
{
    post(5, 50, "1. Vorsitzender", "1", "J");
    post(5, 52, "Kassierer", "", "N");
    auto p = page([](TfVorstMask& d) { return d.result(); });
    // The grid starts with active entries only, so Kassierer 52 ('N') is hidden. NAME is shown as
    // "surname, first name".
    ASSERT_EQ(p->grid()->CD().rowCount(), 1);
    EXPECT_EQ(p->grid()->CD().value(QStringLiteral("NAME")).toString(), QStringLiteral("Beet, Rosa"));
    // Unchecking button 2 and handling the click switches the grid to the inactive entries,
    // leaving only 52.
    p->grid()->UB(2)->setChecked(false);
    p->activeClick();
    ASSERT_EQ(p->grid()->CD().rowCount(), 1);
    EXPECT_EQ(p->grid()->CD().value(QStringLiteral("ID_MG")).toInt(), 52);
}

// Two seats on one club's board through the server: while one seat is saving a new first
// chair (its transaction open), the other seat's save of another first chair is refused as a
// whole, so the club never ends up with two active first chairs.
TEST(ClubBoardSeats, ASecondSeatCannotAppointAFirstChairWhileTheFirstOneDoes)
{
    // This test runs only when a server address is configured.
    if (test::serverAddress().isEmpty())
        GTEST_SKIP() << "QEL_TEST_SERVER nicht gesetzt: kein Firebird-Server für den Server-Test";
    test::TestInstallation installation(test::Access::Server);
    TVEREIN club(installation.state);
    TDM dm(installation.state, &club);
    ASSERT_TRUE(dm.ConnectIB());
    db::Database& mine = dm.IB();
    // A second, separate connection with the same parameters plays the other seat.
    db::Database theirs;
    theirs.attach(mine.params());
    for (const char* sql : {"insert into T_VEREINE (ID_VE, VEREIN) values (5, 'Eins')",
                            "insert into T_MITGL (ID_MG, ID_VE, NAME) values (50, 5, 'Alt')",
                            "insert into T_MITGL (ID_MG, ID_VE, NAME) values (51, 5, 'Hier')",
                            "insert into T_MITGL (ID_MG, ID_VE, NAME) values (52, 5, 'Dort')",
                            "insert into T_VE_VORSTAND (ID_VE, ID_MG, FUNKTION, VPOS, AKTIV) "
                            "values (5, 50, '1. Vorsitzender', '1', 'J')"})
        ASSERT_TRUE(ExecuteIBSQL(mine, QString::fromLatin1(sql)));

    test::TestAppContext context(mine);
    ScopedPrompter scoped{context.scriptedPrompter()};
    ClubBoardPage page(context, [] { return 5; });
    page.dialogRunner = [](QDialog& d) {
        auto& dialog = static_cast<TfVorstMask&>(d);
        TNSQLComboBox* box = dialog.memberBox();
        EXPECT_TRUE(box->Find(QStringLiteral("ID_MG"), 51));
        box->choose(box->currentIndex());
        test::pickEntry(dialog.functionBox(), dialog.functionBox()->findText(QStringLiteral("1. Vorsitzender")));
        test::pickEntry(dialog.positionBox(), 0);
        dialog.okCancel()->ok();
        return dialog.result();
    };
    page.enter();

    {
        // The other seat is in the middle of saving member 52 as first chair.
        db::Transaction other(theirs);
        // The other seat's open transaction has already changed member 50's row and added 52 as
        // holder of "1". This seat's save, which clears the same chair, is refused.
        ClearFormerChairHolder(other, 5, 52, QStringLiteral("1"));
        db::Statement(other, QStringLiteral("insert into T_VE_VORSTAND (ID_VE, ID_MG, FUNKTION, VPOS, AKTIV) "
                                            "values (5, 52, 'Beisitzer', '1', 'J')"))
            .execute();

        page.newBoardMember();

        ASSERT_FALSE(context.scriptedPrompter().messages().isEmpty());
        EXPECT_TRUE(context.scriptedPrompter().lastMessage().text.startsWith(QStringLiteral("Fehler beim Speichern.")));
        // The other seat commits only after this seat's save has failed.
        other.commit();
    }
    const auto holders = [&] {
        return GetIBSQLResult(mine, "N", "select count(*) as N from T_VE_VORSTAND where ID_VE = 5 and AKTIV = 'J' "
                                         "and VPOS = '1'").toInt();
    };
    EXPECT_EQ(holders(), 1);
    EXPECT_EQ(GetIBSQLResult(mine, "ID_MG", "select ID_MG from T_VE_VORSTAND where VPOS = '1'").toInt(), 52);
    // Member 51 has no row at all, so the refused save left nothing of its insert behind.
    EXPECT_EQ(GetIBSQLResult(mine, "N", "select count(*) as N from T_VE_VORSTAND where ID_MG = 51").toInt(), 0);

    // Once the other seat is done, this seat's save goes through and takes the position over.
    page.newBoardMember();
    EXPECT_EQ(holders(), 1);
    EXPECT_EQ(GetIBSQLResult(mine, "ID_MG", "select ID_MG from T_VE_VORSTAND where VPOS = '1'").toInt(), 51);
}

} // namespace
} // namespace qel
