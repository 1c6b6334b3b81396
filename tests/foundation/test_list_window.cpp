#include "TestAppContext.h"
#include "TestDatabase.h"

#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/dataset/RowReconcile.h"
#include "foundation/grid/ui/FormRoundTrip.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/ListWindow.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qel;
using Kind = ScriptedPrompter::MessageKind;

namespace {

const QString F_ID = QStringLiteral("ID");
const QString F_NAME = QStringLiteral("NAME");
const QString Refused = QStringLiteral("Der Datensatz wird von einem anderen Arbeitsplatz bearbeitet.");

// The rows of a small table "in the database": what the list reads and where its changes go.
// Writing fails while `refuse` is set, as a database that refuses the change does.
class Garden : public RecordProvider {
public:
    Garden()
    {
        FieldDef id;
        id.name = F_ID;
        id.type = Value::Type::Int;
        id.isKey = true;
        FieldDef name;
        name.name = F_NAME;
        name.size = 40;
        m_data.fields = {id, name};
        m_data.rows = {{11, QStringLiteral("Ährenweg")}, {12, QStringLiteral("Birkenhain")},
                       {13, QStringLiteral("Quellgrund")}};
    }

    RecordData fetch() override
    {
        ++fetches;
        return m_data;
    }
    void applyUpdates(RecordSet& set) override
    {
        if (refuse)
            throw Error(Refused);
        ++writes;
        for (int row = 0; row < set.rowCount(); ++row)
            storedName(set.value(row, 0).toInt64()) = set.value(row, 1);
        set.mergeChangeLog();
    }
    bool canFetchRow() const override { return true; }
    std::optional<VarArray> fetchRow(const FieldDefs&, const QString&, const Value& key) override
    {
        ++rowFetches;
        return VarArray{key, storedName(key.toInt64())};
    }

    Value& storedName(qint64 id)
    {
        for (VarArray& row : m_data.rows)
            if (row[0].toInt64() == id)
                return row[1];
        throw Error(QStringLiteral("kein Satz %1").arg(id));
    }

    bool refuse = false;
    int fetches = 0;
    int rowFetches = 0;
    int writes = 0;

private:
    RecordData m_data;
};

// A list window as small as one can be: the rows, the key it keeps, its place.
class GardenList : public ListWindow {
public:
    explicit GardenList(AppContext& context)
        : ListWindow(context, QStringLiteral("Gärten"), QStringLiteral("fGaerten"), QStringLiteral("GAERTEN_Z"))
    {
        auto rows = std::make_unique<Garden>();
        garden = rows.get();
        frTab()->CD().setProvider(std::move(rows));
        frTab()->CD().open();
        keepCurrentKey(F_ID, &AppState::pID_FL);
        placeAndScale();
    }
    RecordSet& rows() { return frTab()->CD(); }
    Garden* garden = nullptr;
};

// A list of the current club's rows on a real table (the salutations); `inForm` runs a row's form
// as the windows do; `reads` counts the times the rows are read.
class ClubSalutationList : public ClubListWindow {
public:
    ClubSalutationList(AppContext& context, db::Database& database)
        : ClubListWindow(context, QStringLiteral("Anreden"), QStringLiteral("fAnreden"), QStringLiteral("ANREDEN_Z"))
    {
        addShowAll(QStringLiteral("Anreden aller Vereine anzeigen"));
        frTab()->CD().addHook(RecordSet::Event::AfterOpen, [this](RecordSet&) { ++reads; });
        frTab()->OpenIB(QStringLiteral("select ANREDE, BANREDE from T_ANREDEN"), QStringLiteral("T_ANREDEN"),
                        QStringLiteral("ANREDEN"), context.state().CurrentUser, database);
        placeAndScale();
    }
    void inForm(const std::function<void()>& form) { whileRowFormOpen(form); }
    bool all() const { return showsAll(); }
    RecordSet& rows() { return frTab()->CD(); }
    int reads = 0;
};

class ListWindowTest : public test::DatabaseTest {
protected:
    // The form on the current row: changes the name and posts, as a form's save does.
    void editInForm(GardenList& list, const QString& name)
    {
        list.rows().edit();
        list.rows().setValue(F_NAME, name);
        list.rows().post();
    }
    int errorsShown()
    {
        int n = 0;
        for (const auto& message : context.scriptedPrompter().messages())
            n += message.kind == Kind::Error ? 1 : 0;
        return n;
    }

    test::TestAppContext context{db()};
};

TEST_F(ListWindowTest, TheCurrentKeyFollowsTheRowsAndGoesWithTheWindow)
{
    {
        GardenList list(context);
        EXPECT_EQ(list.objectName(), "fGaerten");
        EXPECT_EQ(list.windowTitle(), "Gärten");
        EXPECT_EQ(context.state().pID_FL, 11) << "the first row is current when the list opens";
        list.rows().next();
        EXPECT_EQ(context.state().pID_FL, 12);
        list.rows().locate(F_ID, 13);
        EXPECT_EQ(context.state().pID_FL, 13);
        list.close();
        EXPECT_EQ(context.state().pID_FL, 0);
        EXPECT_FALSE(list.rows().isOpen());
    }
    {
        // A window destroyed without a close leaves no key behind either.
        GardenList list(context);
        list.rows().last();
        EXPECT_EQ(context.state().pID_FL, 13);
    }
    EXPECT_EQ(context.state().pID_FL, 0);
    EXPECT_EQ(errorsShown(), 0);
}

TEST_F(ListWindowTest, AClosingListWritesItsChangesAndDropsWhatTheDatabaseRefuses)
{
    GardenList written(context);
    editInForm(written, QStringLiteral("Zur Linde"));
    written.close();
    EXPECT_EQ(written.garden->storedName(11).toString(), "Zur Linde");

    GardenList refused(context);
    refused.garden->refuse = true;
    editInForm(refused, QStringLiteral("Verworfen"));
    refused.close();
    EXPECT_EQ(errorsShown(), 1);
    EXPECT_EQ(context.scriptedPrompter().lastMessage().text, Refused);
    EXPECT_FALSE(refused.rows().isOpen()) << "the window closes all the same";
    EXPECT_EQ(context.state().pID_FL, 0);
}

// Closing the window is no click into the grid: a name still open in its cell editor is
// written with the other changes.
TEST_F(ListWindowTest, AClosingListWritesWhatIsStillTypedInACell)
{
    GardenList list(context);
    list.show();
    GridView* grid = list.frTab()->Grid();
    grid->setCurrentIndex(list.frTab()->model()->index(1, list.frTab()->ColumnByName(F_NAME)));
    grid->setFocus();
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(grid, &f2);
    const QList<QLineEdit*> editors = grid->viewport()->findChildren<QLineEdit*>();
    ASSERT_EQ(editors.size(), 1);
    editors.front()->setText(QStringLiteral("Birkenhain Süd"));
    EXPECT_TRUE(list.close());
    EXPECT_EQ(list.garden->storedName(12).toString(), QStringLiteral("Birkenhain Süd"));
    EXPECT_EQ(errorsShown(), 0);
}

// Another seat changed a row meanwhile: the user who keeps the changes in the refusal dialog
// (cancel) keeps the window with them; one who drops the refused row closes it with the
// other rows written.
TEST_F(ListWindowTest, AClosingListStaysWithTheChangesTheUserKept)
{
    ClubSalutationList list(context, db());
    ASSERT_GE(list.rows().rowCount(), 2) << "the template's salutations";
    const QString first = list.rows().value(0, list.rows().fieldIndex(QStringLiteral("ANREDE"))).toString();
    const QString second = list.rows().value(1, list.rows().fieldIndex(QStringLiteral("ANREDE"))).toString();
    for (const QString& key : {first, second}) {
        list.rows().locate(QStringLiteral("ANREDE"), key);
        list.rows().edit();
        list.rows().setValue(QStringLiteral("BANREDE"), QStringLiteral("Geändert ") + key);
        list.rows().post();
    }
    ExecuteIBSQL(db(), QStringLiteral("update T_ANREDEN set BANREDE = 'Anderer Platz' where ANREDE = ?"), {second});
    const auto stored = [&](const QString& key) {
        return GetIBSQLResult(db(), QStringLiteral("B"), QStringLiteral("select BANREDE as B from T_ANREDEN where ANREDE = ?"),
                              {key}).toString();
    };
    RowAction answer = RowAction::Cancel;
    int asked = 0;
    ScopedRowDecider decider([&](const RefusedRow&) {
        ++asked;
        return RowDecision{answer, {}};
    });
    EXPECT_FALSE(list.close());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(list.rows().isOpen());
    EXPECT_TRUE(list.rows().hasChanges()) << "the changes stay, as the dialog said";

    answer = RowAction::Drop;
    EXPECT_TRUE(list.close());
    EXPECT_FALSE(list.rows().isOpen());
    EXPECT_EQ(stored(first), QStringLiteral("Geändert ") + first);
    EXPECT_EQ(stored(second), QStringLiteral("Anderer Platz"));
}

TEST_F(ListWindowTest, AfterOkTheRowIsWrittenAndReadAgainAlone)
{
    GardenList list(context);
    list.rows().locate(F_ID, 12);
    const int fetches = list.garden->fetches;
    editInForm(list, QStringLiteral("Birkenhain-Süd"));
    list.rows().edit();  // a form may leave its row in edit
    FinishFormReturn(*list.frTab(), context.prompter(), F_ID, 12, true);
    EXPECT_EQ(list.garden->storedName(12).toString(), "Birkenhain-Süd");
    EXPECT_EQ(list.garden->rowFetches, 1);
    EXPECT_EQ(list.garden->fetches, fetches) << "the other rows are not read again";
    EXPECT_EQ(list.rows().value(F_ID).toInt(), 12);
    EXPECT_FALSE(list.rows().hasChanges());

    // A form that changed other rows too: the list's way of reading them is told so.
    QList<bool> rereads;
    FormReturnSteps steps;
    steps.reread = [&](bool othersChanged) { rereads << othersChanged; };
    editInForm(list, QStringLiteral("Birkenhain-Nord"));
    FinishFormReturn(*list.frTab(), context.prompter(), F_ID, 12, true, true, steps);
    EXPECT_EQ(rereads, QList<bool>{true});
    EXPECT_EQ(list.garden->storedName(12).toString(), "Birkenhain-Nord");
    EXPECT_EQ(errorsShown(), 0);
}

TEST_F(ListWindowTest, ACancelDropsWhatASaveCouldNotWrite)
{
    GardenList list(context);
    list.rows().locate(F_ID, 13);
    list.garden->refuse = true;
    editInForm(list, QStringLiteral("Nie gespeichert"));
    list.rows().locate(F_ID, 11);  // the form moved the list
    FinishFormReturn(*list.frTab(), context.prompter(), F_ID, 13, false);
    EXPECT_FALSE(list.rows().hasChanges());
    EXPECT_EQ(list.rows().value(F_ID).toInt(), 13);
    EXPECT_EQ(list.rows().value(F_NAME).toString(), "Quellgrund");
    EXPECT_EQ(list.garden->writes, 0);

    // Nothing left behind: the list goes back to the row; nothing is read or written.
    const int fetches = list.garden->fetches;
    const int rowFetches = list.garden->rowFetches;
    list.rows().first();
    FinishFormReturn(*list.frTab(), context.prompter(), F_ID, 12, false);
    EXPECT_EQ(list.rows().value(F_ID).toInt(), 12);
    EXPECT_EQ(list.garden->fetches, fetches);
    EXPECT_EQ(list.garden->rowFetches, rowFetches);
    EXPECT_EQ(errorsShown(), 0);
}

TEST_F(ListWindowTest, AWriteTheDatabaseRefusesIsShownOnceAndKept)
{
    GardenList list(context);
    list.garden->refuse = true;
    editInForm(list, QStringLiteral("Abgelehnt"));
    int reread = 0;
    FormReturnSteps steps;
    steps.reread = [&](bool) { ++reread; };
    FinishFormReturn(*list.frTab(), context.prompter(), F_ID, 11, true, false, steps);
    EXPECT_EQ(errorsShown(), 1);
    EXPECT_EQ(context.scriptedPrompter().lastMessage().text, Refused);
    EXPECT_EQ(reread, 0) << "nothing is read after a failed write";
    EXPECT_TRUE(list.rows().hasChanges()) << "the change waits to be written";

    // A step of the list's own that fails is shown once too.
    FormReturnSteps failingDrop;
    failingDrop.dropUnwritten = [] { throw Error(QStringLiteral("Verwerfen misslungen.")); };
    FinishFormReturn(*list.frTab(), context.prompter(), F_ID, 11, false, false, failingDrop);
    EXPECT_EQ(errorsShown(), 2);
    EXPECT_EQ(context.scriptedPrompter().lastMessage().text, "Verwerfen misslungen.");
}

TEST_F(ListWindowTest, ANewRowGetsItsKeyOrLeavesNothingBehind)
{
    GardenList list(context);
    RecordSet& rows = list.rows();
    const int before = rows.rowCount();
    const qint64 key = AppendKeyedRow(rows, context.prompter(), F_ID, [] { return qint64(14); },
                                      [&] { rows.setValue(F_NAME, QStringLiteral("Neuer Garten")); });
    EXPECT_EQ(key, 14);
    EXPECT_EQ(rows.state(), RecordSet::State::Insert);
    EXPECT_EQ(rows.value(F_ID).toInt(), 14);
    EXPECT_EQ(rows.value(F_NAME).toString(), "Neuer Garten");
    rows.cancel();

    // Defaults that fail: the half-made row goes, the message comes once.
    const qint64 none = AppendKeyedRow(rows, context.prompter(), F_ID, [] { return qint64(15); },
                                       [] { throw Error(QStringLiteral("Kein Verein gewählt.")); });
    EXPECT_EQ(none, 0);
    EXPECT_EQ(rows.rowCount(), before);
    EXPECT_FALSE(rows.isEditing());
    EXPECT_EQ(errorsShown(), 1);
    EXPECT_EQ(context.scriptedPrompter().lastMessage().text, "Kein Verein gewählt.");
}

TEST_F(ListWindowTest, AClubListFollowsTheClubOnceTheRowsFormIsClosed)
{
    ClubSalutationList list(context, db());
    ASSERT_GT(list.rows().rowCount(), 0) << "the template's salutations";
    const QString salutation = list.rows().value(QStringLiteral("ANREDE")).toString();
    const QString stored = list.rows().value(QStringLiteral("BANREDE")).toString();
    const int reads = list.reads;
    list.clubSynchro(2);
    EXPECT_EQ(list.reads, reads + 1) << "no form open: the rows are read at once";

    // The form holds an unfinished edit of its row when the club changes: nothing is read or
    // written until the form and its way back are done; then the rows are read once.
    list.inForm([&] {
        list.rows().edit();
        list.rows().setValue(QStringLiteral("BANREDE"), QStringLiteral("Nie gespeichert"));
        list.clubSynchro(3);
        list.clubSynchro(4);
        EXPECT_EQ(list.reads, reads + 1);
        EXPECT_TRUE(list.rows().isEditing()) << "the form's edit stays";
        list.rows().cancel();  // the form is cancelled
        FinishFormReturn(*list.frTab(), context.prompter(), QStringLiteral("ANREDE"), 0, false);
    });
    EXPECT_EQ(list.reads, reads + 2);
    EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("BANREDE"),
                             QStringLiteral("select BANREDE from T_ANREDEN where ANREDE = ?"), {salutation})
                  .toString(),
              stored)
        << "the cancelled edit is not written";

    // A form without a club change meanwhile: nothing more is read.
    list.inForm([] {});
    EXPECT_EQ(list.reads, reads + 2);
    EXPECT_EQ(errorsShown(), 0);
}

TEST_F(ListWindowTest, AllOfAClubListIsHostButtonOneAndReadsTheRowsAgain)
{
    ClubSalutationList list(context, db());
    QToolButton* all = list.frTab()->UB(1);
    EXPECT_EQ(all->text(), "Alle");
    EXPECT_EQ(all->toolTip(), "Anreden aller Vereine anzeigen");
    EXPECT_TRUE(all->isCheckable());
    EXPECT_FALSE(list.all());
    const int reads = list.reads;
    all->click();
    EXPECT_TRUE(list.all());
    EXPECT_EQ(list.reads, reads + 1);
    all->click();
    EXPECT_FALSE(list.all());
    EXPECT_EQ(list.reads, reads + 2);
}

} // namespace
