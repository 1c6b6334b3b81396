// The club list headless: it opens on the current club, a new club is made through the form,
// saved, listed and made current; a click hands the club to the main window (and, with the
// synchronisation button down, to the following lists); delete, renumber and the last club.

#include "ClubTestSupport.h"

#include "federation_clubs/ui/TfVereine.h"
#include "federation_clubs/ui/TfVereinsMask.h"
#include "foundation/FormTestSupport.h"
#include "foundation/data/UserValues.h"
#include "foundation/settings/Settings.h"
#include "foundation/grid/GridTableModel.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace qel {
namespace {

using Answer = Prompter::Answer;

// Every test starts with three clubs, keys 5, 6 and 7, named Eins, Zwei and Drei, so a row count
// of 3 below means nothing was added or lost. Forms the list would show go through onForm and are
// counted in formsShown. Questions and texts are answered by the scripted prompter in the order
// they were queued.
class ClubListTest : public test::DatabaseTest {
protected:
    ClubListTest()
    {
        // The members data and context are built before this body runs, so the clubs can be
        // written here; the current club is refreshed only after all three rows exist.
        data.club(5, "Eins");
        data.club(6, "Zwei");
        data.club(7, "Drei");
        context.currentClub().Refresh();
    }

    std::unique_ptr<TfVereine> openList()
    {
        auto list = std::make_unique<TfVereine>(context);
        // The runner stands in for the modal club form. Each call adds one to formsShown and
        // returns what onForm returns, or QDialog::Rejected while no onForm is set, so a test that
        // never sets onForm still never blocks on a dialog.
        list->setFormRunner([this](TfVereinsMask& form) {
            ++formsShown;
            return onForm ? onForm(form) : int(QDialog::Rejected);
        });
        return list;
    }
    // rows is the record set behind the list's grid; currentKey reads ID_VE from its current row,
    // which is how the tests see where the list stands.
    static RecordSet& rows(TfVereine& list) { return list.frTab()->CD(); }
    static int currentKey(TfVereine& list) { return rows(list).value("ID_VE").toInt(); }
    // Clicks the row of the club in the grid, as the user does.
    static void clickClub(TfVereine& list, int idVe)
    {
        RecordSet& set = rows(list);
        // find returns a negative row when the key is not listed; the ASSERT then leaves this
        // helper before an invalid index reaches the grid.
        const int row = set.find({"ID_VE"}, {idVe});
        ASSERT_GE(row, 0);
        GridView* grid = list.frTab()->Grid();
        const QModelIndex index = grid->model()->index(row, 0);
        // The current index is set before clicked is emitted, so a handler that reads the grid's
        // current row finds the clicked club, as after a real mouse click.
        grid->setCurrentIndex(index);
        emit grid->clicked(index);
    }
    QAction* functionEntry(TfVereine& list, const QString& text)
    {
        // Texts are compared exactly, accelerator ampersands included, so callers pass strings
        // such as "&VNR als Mandatsreferenz setzen". When nothing matches, a non-fatal failure is
        // recorded and nullptr is returned.
        for (QAction* a : list.functionMenu()->actions())
            if (a->text() == text)
                return a;
        ADD_FAILURE() << "no entry " << text.toStdString();
        return nullptr;
    }

    test::ClubData data{db()};
    test::ClubTestContext context{db()};
    ScriptedPrompter& prompter = context.scriptedPrompter();
    // Set by a test before it starts a form; what it returns is the dialog result the list sees,
    // normally form.result() after a button click.
    std::function<int(TfVereinsMask&)> onForm;
    int formsShown = 0;
};

TEST_F(ClubListTest, OpensWithEveryClubOnTheCurrentOne)
{
    context.currentClub().setID_VE(6);
    auto list = openList();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Vereine"));
    EXPECT_EQ(rows(*list).rowCount(), 3);
    // The grid starts on club 6, the club made current before the list opened, not on its first
    // row.
    EXPECT_EQ(currentKey(*list), 6);
    EXPECT_EQ(list->frTab()->Tablename_i(), QStringLiteral("T_VEREINE"));
    EXPECT_EQ(list->frTab()->Modulname(), QStringLiteral("VEREINE"));
    // The key is shown but not typed over.
    const int keyColumn = list->frTab()->ColumnByName("ID_VE");
    ASSERT_GE(keyColumn, 0);
    const QModelIndex key = list->frTab()->model()->index(0, keyColumn);
    // A delegate that makes no editor for the key column means the cell cannot be typed over; the
    // null parent and default option are only there to make the call.
    EXPECT_EQ(list->frTab()->Grid()->itemDelegateForColumn(keyColumn)->createEditor(nullptr, {}, key), nullptr);
}

// The key column stays protected when the list is read again, and the list goes without its
// slot being called on the half-destroyed window (the frame resets its model while it goes):
// a debug or sanitizer build stopped the program there.
TEST_F(ClubListTest, TheKeyStaysProtectedAfterARefreshAndTheListGoesCleanly)
{
    auto list = openList();
    // Refresh reads the rows again, and the key column's delegate is then looked up afresh, so a
    // delegate lost on reload would show up as null here.
    ASSERT_TRUE(list->frTab()->Refresh());
    const int keyColumn = list->frTab()->ColumnByName("ID_VE");
    ASSERT_GE(keyColumn, 0);
    const QModelIndex key = list->frTab()->model()->index(0, keyColumn);
    QAbstractItemDelegate* delegate = list->frTab()->Grid()->itemDelegateForColumn(keyColumn);
    ASSERT_NE(delegate, nullptr);
    EXPECT_EQ(delegate->createEditor(nullptr, {}, key), nullptr);
    // Destroying the list is the step under test; the check after it is only a statement that runs
    // once the destructor has returned.
    list.reset();
    EXPECT_EQ(list, nullptr);
}

TEST_F(ClubListTest, ANewClubIsMadeThroughTheFormSavedListedAndMadeCurrent)
{
    auto list = openList();
    int keyShown = 0;
    onForm = [&](TfVereinsMask& form) {
        // FormActivate runs before the editors are read, so the key label already shows the key
        // drawn for the new club; the key sits in a label, not in a line edit.
        form.FormActivate();
        keyShown = qobject_cast<QLabel*>(form.editorFor("ID_VE"))->text().toInt();
        test::typeText(qobject_cast<QLineEdit*>(form.editorFor("VEREIN")), "Neuland");
        test::typeText(qobject_cast<QLineEdit*>(form.editorFor("NAME")), "Kleingärten Neuland e.V.");
        // Save closes the dialog with its result, and the lambda passes that result back to the
        // list as the form runner's answer.
        form.saveButton()->click();
        return form.result();
    };

    list->NewClub();

    ASSERT_EQ(formsShown, 1);
    ASSERT_GT(keyShown, 0);
    EXPECT_EQ(data.count("T_VEREINE"), 4);
    EXPECT_EQ(data.clubValue(keyShown, "VEREIN").toString(), QStringLiteral("Neuland"));
    EXPECT_EQ(data.clubValue(keyShown, "MITFIBU").toString(), QStringLiteral("J")); // club edition
    EXPECT_EQ(rows(*list).rowCount(), 4);
    EXPECT_EQ(currentKey(*list), keyShown);
    // After the save, the list's record set holds no pending change.
    EXPECT_EQ(rows(*list).changeCount(), 0);
    EXPECT_EQ(context.state().pID_VE, keyShown);
    EXPECT_EQ(context.currentClub().ID_VE(), keyShown);
    EXPECT_EQ(context.currentClub().Verein(), QStringLiteral("Neuland"));
    // LASTVID is the per-user parameter that the last-club button reads (see
    // TheLastClubOpensAgain), so saving also records the new key there.
    EXPECT_EQ(ReadUsrParam(db(), context.state().CurrentUser, "LASTVID", {}), QString::number(keyShown));
    EXPECT_TRUE(prompter.messages().isEmpty());
    // The club has its own delivered invoice and reminder forms, and they are its current ones.
    EXPECT_EQ(data.clubValue(keyShown, "REFORMULAR").toString(), QStringLiteral("Standard"));
    EXPECT_EQ(data.clubValue(keyShown, "MAHNFORMULAR").toString(), QStringLiteral("Standard"));
    // list() joins TYP:FORMFILE of the club's Standard rows in TYP order, so all three rows can be
    // checked as one string.
    EXPECT_EQ(GetIBSQLResult(db(), "V", "select list(TYP || ':' || FORMFILE, ',') as V from (select * from T_VE_REFORM "
                                        "where ID_VE = ? and FORMULAR = 'Standard' order by TYP)",
                             {keyShown}).toString(),
              QStringLiteral("M1:VE_MAHNUNG,M2:VE_MAHNUNG,R:VE_RECHNUNG"));
    EXPECT_EQ(data.count("T_VE_REFORM"), 3) << "the other clubs get none";
    // Its billing settings of the business year, with the settings page's defaults, so that
    // its first charge run needs no visit to that page.
    EXPECT_EQ(GetIBSQLResult(db(), "V", "select ABRMODUS_LV as V from T_ABRVORG_VE where ID_VE = ? and JAHR = ?",
                             {keyShown, context.state().gjahr}).toString(),
              QStringLiteral("D"));
}

TEST_F(ClubListTest, ANewClubLeftWithCancelLeavesNoRow)
{
    // With vVerband set, the program runs as the federation edition, and the new club's MITFIBU
    // default below is N instead of the J seen in the previous test.
    context.state().vVerband = true;
    auto list = openList();
    QString mitFibu;
    onForm = [&](TfVereinsMask& form) {
        // MITFIBU is read from the new row before anything is typed, so it is the default the list
        // gives a new club.
        mitFibu = form.club().value("MITFIBU").toString();
        form.cancelButton()->click();
        return form.result();
    };
    list->NewClub();
    EXPECT_EQ(mitFibu, QStringLiteral("N")); // federation edition
    EXPECT_EQ(rows(*list).rowCount(), 3);
    EXPECT_EQ(rows(*list).changeCount(), 0);
    EXPECT_EQ(data.count("T_VEREINE"), 3);
}

// A new club typed and then cancelled: the club current before stays current in the main
// window, for "Aktueller Verein" and in the list.
TEST_F(ClubListTest, ANewClubLeftWithCancelKeepsTheCurrentClub)
{
    context.state().vVerband = true;
    context.currentClub().setID_VE(6);
    auto list = openList();
    int currentWhileTyping = 0, newKey = 0;
    onForm = [&](TfVereinsMask& form) {
        form.FormActivate();
        newKey = qobject_cast<QLabel*>(form.editorFor("ID_VE"))->text().toInt();
        test::typeText(qobject_cast<QLineEdit*>(form.editorFor("VNR")), "4713");
        test::typeText(qobject_cast<QLineEdit*>(form.editorFor("VEREIN")), "Neuland");
        // This is read while the form is still open, before cancel is pressed.
        currentWhileTyping = context.currentClub().ID_VE();
        form.cancelButton()->click();
        return form.result();
    };
    list->NewClub();
    ASSERT_EQ(formsShown, 1);
    EXPECT_EQ(currentWhileTyping, 6) << "the new club is not current before it is saved";
    EXPECT_EQ(rows(*list).rowCount(), 3);
    EXPECT_EQ(data.count("T_VEREINE"), 3);
    EXPECT_EQ(context.currentClub().ID_VE(), 6);
    EXPECT_EQ(context.currentClub().comboText(), QStringLiteral("Zwei | 6"));
    // The settings' LID_VE, pID_VE in the app state, the club box text "Zwei | 6" and the list all
    // still point at club 6. The drawn key newKey must be neither 6 nor the value stored in
    // LASTVID.
    EXPECT_EQ(context.settings().readInt(Settings::LID_VE), 6);
    EXPECT_EQ(context.state().pID_VE, 6);
    EXPECT_EQ(currentKey(*list), 6);
    ASSERT_GT(newKey, 0);
    ASSERT_NE(newKey, 6);
    EXPECT_NE(ReadUsrParam(db(), context.state().CurrentUser, "LASTVID", {}), QString::number(newKey));
    int opened = 0;
    // OpenCurrentClubForm opens the form of whichever club is current; aIDVE 6 shows that the
    // cancelled key left no trace there either.
    OpenCurrentClubForm(context, [&](TfVereinsMask& form) {
        opened = form.aIDVE();
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(opened, 6);
    EXPECT_TRUE(prompter.messages().isEmpty());
}

// A new club needs a name, short or full; the free club number is no name. A club without
// one is refused with the message, the form stays open, nothing is written and the club current
// before stays current.
TEST_F(ClubListTest, ANewClubWithoutANameIsRefused)
{
    struct Case {
        const char* vnr;
        const char* verein;
        const char* name;
        bool saved;
    };
    // An empty form, and a VNR with a name of blanks only, are refused. A full name alone, or a
    // short name alone, is enough to save.
    const Case cases[] = {
        {"", "", "", false},
        {"4713", "  ", "", false},
        {"", "", "Kleingärten Neuland e.V.", true},
        {"", "Neuland", "", true},
    };
    context.state().vVerband = true;
    // The expected club count starts at the fixture's 3 and grows by one for each saved case,
    // because every case opens a new list over the same database.
    int clubs = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vnr) + "|" + c.verein + "|" + c.name);
        // A saved case makes its new club current, so club 6 is made current again before each
        // case; a refusal is then checked against it.
        context.currentClub().setID_VE(6);
        prompter.clear();
        auto list = openList();
        bool stayedOpen = false;
        onForm = [&](TfVereinsMask& form) {
            form.FormActivate();
            // Only fields with text are typed, since *text is false for an empty string; the other
            // editors keep what the new row holds.
            for (const auto& [field, text] : {std::pair{"VNR", c.vnr}, {"VEREIN", c.verein}, {"NAME", c.name}})
                if (*text)
                    test::typeText(qobject_cast<QLineEdit*>(form.editorFor(field)), QString::fromUtf8(text));
            form.saveButton()->click();
            // A refused save leaves the dialog open without an Accepted result. The test notes
            // that and presses cancel, so the runner returns and NewClub finishes.
            if (form.result() != QDialog::Accepted) {
                stayedOpen = true;
                form.cancelButton()->click();
            }
            return form.result();
        };
        const int shownBefore = formsShown;
        list->NewClub();
        ASSERT_EQ(formsShown, shownBefore + 1);
        if (c.saved) {
            ++clubs;
            EXPECT_FALSE(stayedOpen);
            EXPECT_TRUE(prompter.messages().isEmpty());
            EXPECT_NE(context.currentClub().ID_VE(), 6);
        } else {
            EXPECT_TRUE(stayedOpen);
            ASSERT_EQ(prompter.messages().size(), 1);
            EXPECT_EQ(prompter.lastMessage().kind, ScriptedPrompter::MessageKind::Error);
            EXPECT_EQ(prompter.lastMessage().text, TfVereinsMask::ClubNameMissing);
            EXPECT_EQ(context.currentClub().ID_VE(), 6);
            EXPECT_EQ(context.state().pID_VE, 6);
        }
        EXPECT_EQ(data.count("T_VEREINE"), clubs);
        EXPECT_EQ(rows(*list).rowCount(), clubs);
    }
}

TEST_F(ClubListTest, ATypedKeyForANewClub)
{
    // With IDVEMAN set, NewClub first asks whether to type the key by hand. A Yes is followed by a
    // text box, here answered with 55.
    context.setFlag("IDVEMAN", true);
    auto list = openList();
    onForm = [](TfVereinsMask& form) {
        test::typeText(qobject_cast<QLineEdit*>(form.editorFor("VEREIN")), "Neuland");
        form.saveButton()->click();
        return form.result();
    };

    prompter.expectQuestion(Answer::Yes);
    prompter.expectText("55");
    list->NewClub();
    EXPECT_EQ(data.count("T_VEREINE", "ID_VE", 55), 1);
    // The question offers the drawn key, and its text starts with this phrase.
    EXPECT_TRUE(prompter.questions().first().contains("Das wäre die ID_VE = "));

    // A key in use, or no number: the new row goes again with a message.
    for (const char* typed : {"6", "abc"}) {
        prompter.clear();
        prompter.expectQuestion(Answer::Yes);
        prompter.expectText(QString::fromLatin1(typed));
        list->NewClub();
        EXPECT_EQ(prompter.messages().size(), 1) << typed;
        EXPECT_EQ(rows(*list).rowCount(), 4) << typed;
    }
    EXPECT_EQ(formsShown, 1);

    // No: the key drawn is taken without an input box.
    prompter.clear();
    // With No, no text is queued. The drawn key is used, the form is shown a second time, and a
    // fifth club is saved.
    prompter.expectQuestion(Answer::No);
    list->NewClub();
    EXPECT_EQ(formsShown, 2);
    EXPECT_EQ(data.count("T_VEREINE"), 5);
}

TEST_F(ClubListTest, ARowClickHandsTheClubToTheMainWindowAndWithSyncToTheFollowingLists)
{
    auto list = openList();
    clickClub(*list, 7);
    EXPECT_EQ(context.state().pID_VE, 7);
    // Without the synchronisation button nothing is handed on; context.synced records each key
    // passed to the following lists.
    EXPECT_TRUE(context.synced.isEmpty());

    list->frTab()->UB(2)->click(); // "Synchronisiert andere Fenster" down
    clickClub(*list, 5);
    EXPECT_EQ(context.state().pID_VE, 5);
    // With the button down, one click hands exactly one key, 5, to the following lists, and no
    // click opens the form.
    EXPECT_EQ(context.synced, QList<int>{5});
    EXPECT_EQ(formsShown, 0);
}

TEST_F(ClubListTest, TheClubChangeMessageMovesToTheCurrentClubWithoutReloading)
{
    auto list = openList();
    // Club 8 is inserted after the list opened. clubSynchro only moves the list's cursor to key 7
    // and does not read the rows again, so the row count stays 3.
    data.club(8, "Nachzügler");
    context.state().pID_VE = 7;
    list->clubSynchro(7);
    EXPECT_EQ(currentKey(*list), 7);
    EXPECT_EQ(rows(*list).rowCount(), 3);
}

TEST_F(ClubListTest, ClosingMakesTheRowsClubCurrentInTheMainWindow)
{
    auto list = openList();
    clickClub(*list, 7);
    list->close();
    // boxShown records each key the main window's club box was set to; closing sets it once, to
    // the club of the list's current row.
    EXPECT_EQ(context.boxShown, QList<int>{7});
    EXPECT_EQ(context.currentClub().ID_VE(), 7);
    EXPECT_EQ(context.currentClub().Verein(), QStringLiteral("Drei"));
}

TEST_F(ClubListTest, DeletingAClubTakesItsDataAfterTheWarning)
{
    data.member(50, 6);
    data.plot(600, 6, 50, "P", "300");
    data.parcel(60, 6, "1000");
    auto list = openList();
    // locate puts the list on club 6, which has a member, a plot and a parcel that go with it.
    rows(*list).locate("ID_VE", 6);
    QAction* remove = list->frTab()->navigatorAction("delete");

    // Both confirmations are answered from the queue in order; No to the second leaves the club
    // and its member in place.
    prompter.expectQuestion(Answer::Yes); // "Datensatz löschen?"
    prompter.expectQuestion(Answer::No);  // the warning
    remove->trigger();
    EXPECT_EQ(rows(*list).rowCount(), 3);
    EXPECT_EQ(data.count("T_MITGL", "ID_VE", 6), 1);

    prompter.expectQuestion(Answer::Yes);
    prompter.expectQuestion(Answer::Yes);
    remove->trigger();
    // The last question asked is the warning. With two Yes answers, the club row and its rows in
    // T_MITGL, T_PARZ and T_FLURST are gone, and the record set holds no pending change.
    EXPECT_TRUE(prompter.questions().last().startsWith("A C H T U N G !\nEs werden alle Daten des Vereins"));
    EXPECT_EQ(rows(*list).rowCount(), 2);
    EXPECT_EQ(rows(*list).changeCount(), 0);
    EXPECT_EQ(data.count("T_VEREINE", "ID_VE", 6), 0);
    EXPECT_EQ(data.count("T_MITGL", "ID_VE", 6), 0);
    EXPECT_EQ(data.count("T_PARZ", "ID_VE", 6), 0);
    EXPECT_EQ(data.count("T_FLURST", "ID_VE", 6), 0);
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(ClubListTest, ADeletionTheDatabaseRefusesKeepsTheClubAndItsData)
{
    data.member(50, 6);
    // The trigger raises E_TEST_KEEP before every delete on T_VEREINE, so the database refuses the
    // deletion even after both confirmations.
    ExecuteIBSQL(db(), "create exception E_TEST_KEEP 'Verein wird noch gebraucht'");
    ExecuteIBSQL(db(), "create trigger T_TEST_KEEP for T_VEREINE before delete as begin exception E_TEST_KEEP; end");
    auto list = openList();
    rows(*list).locate("ID_VE", 6);
    prompter.expectQuestion(Answer::Yes);
    prompter.expectQuestion(Answer::Yes);
    list->frTab()->navigatorAction("delete")->trigger();
    ASSERT_EQ(prompter.messages().size(), 1);
    // The exception's text reaches the user as the only message, and the list keeps 3 rows and
    // stays on club 6.
    EXPECT_TRUE(prompter.lastMessage().text.contains("Verein wird noch gebraucht"));
    EXPECT_EQ(rows(*list).rowCount(), 3);
    EXPECT_EQ(currentKey(*list), 6);
    EXPECT_EQ(data.count("T_MITGL", "ID_VE", 6), 1);
}

TEST_F(ClubListTest, RenumberingRefusesAKeyInUseAndMovesTheClubOtherwise)
{
    data.member(50, 6);
    context.currentClub().setID_VE(6);
    auto list = openList();
    // The entry works on the list's current row, here club 6, which was made current above.
    QAction* renumber = functionEntry(*list, "Wechseln der ID_VE");

    // The new key is typed first and then confirmed. Key 7 belongs to club Drei, so the refusal
    // names it and club 6 keeps its key.
    prompter.expectText("7");
    prompter.expectQuestion(Answer::Yes);
    renumber->trigger();
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.lastMessage().text.startsWith("Die ID_VE 7 ist bereits vergeben."));
    EXPECT_EQ(data.count("T_VEREINE", "ID_VE", 6), 1);
    EXPECT_EQ(rows(*list).rowCount(), 3);

    // No number, or 0: nothing happens and nothing is said.
    prompter.clear();
    // There are three attempts: an empty text, 0 and a non-number. Only text answers are queued;
    // allAnswersUsed shows each was asked for, and no message is shown.
    for (const char* typed : {"", "0", "x"})
        prompter.expectText(QString::fromLatin1(typed));
    for (int i = 0; i < 3; ++i)
        renumber->trigger();
    EXPECT_TRUE(prompter.allAnswersUsed());
    EXPECT_TRUE(prompter.messages().isEmpty());

    prompter.expectText("40");
    prompter.expectQuestion(Answer::Yes);
    // Key 40 is free, so the club and its member move, and the list, the current club and pID_VE
    // all follow to 40.
    renumber->trigger();
    EXPECT_EQ(data.count("T_VEREINE", "ID_VE", 40), 1);
    EXPECT_EQ(data.count("T_MITGL", "ID_VE", 40), 1);
    EXPECT_EQ(currentKey(*list), 40);
    EXPECT_EQ(context.currentClub().ID_VE(), 40);
    EXPECT_EQ(context.state().pID_VE, 40);
}

TEST_F(ClubListTest, TheFunctionMenuUpdatesAllClubs)
{
    // Every club's VNR becomes V followed by its key, for example V7 for club 7, so the copy into
    // MANDATS_REF can be checked per club.
    ExecuteIBSQL(db(), "update T_VEREINE set VNR = 'V' || ID_VE");
    auto list = openList();
    prompter.expectQuestion(Answer::Yes);
    functionEntry(*list, "&VNR als Mandatsreferenz setzen")->trigger();
    EXPECT_EQ(data.clubValue(7, "MANDATS_REF").toString(), QStringLiteral("V7"));
    // The list's own row also shows the V prefix, which proves it read the rows again after the
    // update.
    EXPECT_EQ(rows(*list).value("MANDATS_REF").toString().left(1), QStringLiteral("V")); // reloaded
    functionEntry(*list, "Update (Konsolidierung) aller Datensätze")->trigger();
    functionEntry(*list, "&Abgleich Rechnungsempfängerdaten mit Vorstandsdaten")->trigger();
    EXPECT_TRUE(prompter.messages().isEmpty());
    EXPECT_EQ(rows(*list).rowCount(), 3);
}

TEST_F(ClubListTest, TheLastClubOpensAgain)
{
    auto list = openList();
    // No LASTVID is stored for the user yet, so the button opens no form.
    list->frTab()->UB(4)->click();
    EXPECT_EQ(formsShown, 0); // nothing stored yet

    int opened = 0;
    onForm = [&](TfVereinsMask& form) {
        opened = form.aIDVE();
        return int(QDialog::Rejected);
    };
    // With LASTVID 6 stored, the button opens the form of club 6 and makes that club current in
    // the app state.
    WriteUsrParam(db(), context.state().CurrentUser, "LASTVID", "6");
    list->frTab()->UB(4)->click();
    EXPECT_EQ(opened, 6);
    EXPECT_EQ(context.state().pID_VE, 6);
}

TEST_F(ClubListTest, OpeningAClubConnectsItsBookkeepingAsTheEditionSays)
{
    // All three cases open club 5, which is set to MITFIBU N here.
    ExecuteIBSQL(db(), "update T_VEREINE set MITFIBU = 'N' where ID_VE = 5");
    const struct {
        bool federation, perClub;
        int connects;
    } cases[] = {{false, true, 0}, {false, false, 1}, {true, false, 0}};
    for (const auto& c : cases) {
        context.state().vVerband = c.federation;
        context.setFlag("VE_FIBU", c.perClub);
        // The counter is reset and a new list is opened for each case, so counts do not add up
        // across cases.
        context.bookkeepingConnects = 0;
        auto list = openList();
        rows(*list).locate("ID_VE", 5);
        list->OpenClub();
        EXPECT_EQ(context.bookkeepingConnects, c.connects) << c.federation << c.perClub;
    }
}

TEST_F(ClubListTest, ChargeSettersShowTheStatementThatFailed)
{
    ExecuteIBSQL(db(), "create exception E_TEST_SOLL 'kein Soll'");
    // The procedure is replaced by one that always raises E_TEST_SOLL, so every call of the price
    // setter fails.
    ExecuteIBSQL(db(), "create or alter procedure P_SET_VE_SOLL_EBETRAG (VE integer, JAHR integer, DATUM date, "
                       "KA integer, DETAIL varchar(40), WERT numeric(18,4), KZ char(1)) as begin exception E_TEST_SOLL; end");
    auto list = openList();
    // The arguments are club 5, cost type 4711, year 2024, an empty detail, 31 Jan 2024 and 3. The
    // message lists them in the procedure's order VE, JAHR, DATUM, KA, DETAIL, WERT, KZ, with the
    // date as 31.01.2024 and KZ as N.
    EXPECT_FALSE(list->SetEBetrag(5, 4711, 2024, "", QDate(2024, 1, 31), Money::fromInt(3)));
    EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("Fehler bei Setzen des Preises in\n"
                                                          "execute procedure P_SET_VE_SOLL_EBETRAG(5,2024,'31.01.2024',4711,'',3,'N')"));
}

} // namespace
} // namespace qel
