// The universal table window, the table editor and the dataset dialog "Tabelle".

#include "TestDatabase.h"

#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/db/DbError.h"
#include "foundation/grid/GridLayoutStore.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/tempdb/TempDatabase.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"
#include "foundation/unitab/ui/TfEditDataset.h"
#include "foundation/unitab/ui/TfUniTab2.h"
#include "foundation/unitab/ui/TfUnitabIBEditor.h"

#include <QAction>

#include <gtest/gtest.h>

namespace qel {
namespace {

// Builds a FieldDef from a name, a type and a size; size 0 is left for types without a length.
FieldDef fieldOf(const QString& name, Value::Type type, int size = 0)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    return f;
}

// Collects the field names of the visible columns in the frame's current order, so a test can
// compare both the set and the order of the columns shown.
QStringList shownColumns(const TfrTabG& frame)
{
    QStringList names;
    for (const GridColumnDef& c : frame.currentColumns())
        if (c.visible)
            names << c.fieldName;
    return names;
}

// Uses the model flags of the first cell as the test's measure of whether the frame takes edits;
// the table must have at least one row.
bool editable(const TfrTabG& frame)
{
    return frame.model()->flags(frame.model()->index(0, 0)) & Qt::ItemIsEditable;
}

// Creates T_UT with two rows, checks the temporary database, and hands the window a memory layout
// store, the user TESTER and the main database. m_temp is declared before m_window, which is built
// with its address, so the temporary database is created first and destroyed last.
class UniTab : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ExecuteIBSQL(db(), "create table T_UT (ID integer not null primary key, NAME varchar(40))"));
        ASSERT_TRUE(ExecuteIBSQL(db(), "insert into T_UT values (1, 'Laube')"));
        ASSERT_TRUE(ExecuteIBSQL(db(), "insert into T_UT values (2, 'Beet')"));
        ASSERT_TRUE(m_temp.CheckDatabase());
        m_window.setLayoutStore(&m_layouts);
        m_window.g_username = QStringLiteral("TESTER");
        m_window.Set_FB_DB(db());
    }

    // Shows the window as the user would see it, runs `user` on it and presses OK or Cancel.
    void answer(std::function<void(TfUniTab2&)> user, bool ok = true)
    {
        // Replaces the modal loop. It counts each show in m_shown, runs the user's actions on the
        // shown dialog, presses OK or Cancel, and returns the dialog's result as the exec result.
        m_window.setExecHook([this, user, ok](QDialog& dialog) {
            ++m_shown;
            dialog.show();
            user(m_window);
            ok ? m_window.okCancel()->ok() : m_window.okCancel()->cancel();
            return dialog.result();
        });
    }

    QString nameOf(int id)
    {
        return GetIBSQLResult(db(), "NAME", "select NAME from T_UT where ID = ?", {id}).toString();
    }

    ScriptedPrompter m_prompter;
    // Routes messages to m_prompter for the fixture's lifetime; it is declared after m_prompter,
    // which it refers to.
    ScopedPrompter m_scope{m_prompter};
    MemoryGridLayoutStore m_layouts;
    TADBs m_temp;
    TfUniTab2 m_window{&m_temp};
    int m_shown = 0;
};

TEST_F(UniTab, TemporaryTableShowsItsCurrentColumnsInTableOrder)
{
    // Column B comes before A in the table, and the view must show them in that order.
    m_temp.createTable("TEMP", {fieldOf("B", Value::Type::Text, 10), fieldOf("A", Value::Type::Int)});
    m_temp.insertRows("TEMP", {{"eins", 1}});
    QStringList seen;
    answer([&](TfUniTab2& w) {
        seen = shownColumns(*w.frTab());
        // The first use leaves a layout with a narrow, moved column behind.
        std::vector<GridColumnDef> moved(2);
        moved[0].fieldName = QStringLiteral("A");
        moved[1].fieldName = QStringLiteral("B");
        w.frTab()->applyColumns(moved);
    });
    m_window.ShowTMPUnitab2("TEMP");
    EXPECT_EQ(seen, (QStringList{"B", "A"}));
    // The layout is kept for the user TESTER under UT7T_ followed by the temporary table name.
    EXPECT_FALSE(m_layouts.read("TESTER", "UT7T_TEMP").isEmpty());

    // TEMP is created again with other columns. The layout saved on first use names only A and B,
    // yet the view shows the new table order Z, A, X.
    m_temp.createTable("TEMP", {fieldOf("Z", Value::Type::Int), fieldOf("A", Value::Type::Int),
                                fieldOf("X", Value::Type::Text, 5)});
    m_temp.insertRows("TEMP", {{7, 1, "x"}});
    answer([&](TfUniTab2& w) {
        seen = shownColumns(*w.frTab());
        // Column 2 is X; this edit of the temporary table must reach it once the window closes.
        ASSERT_TRUE(w.frTab()->model()->setData(w.frTab()->model()->index(0, 2), "neu", Qt::EditRole));
    });
    m_window.ShowTMPUnitab2("TEMP");
    EXPECT_EQ(seen, (QStringList{"Z", "A", "X"}));
    // Edits of a temporary table are written to it.
    EXPECT_EQ(m_temp.GetAbsSQLResult("X", "select X from TEMP").toString(), "neu");
    // Closing the window leaves the frame's dataset closed.
    EXPECT_FALSE(m_window.frTab()->CD().isOpen());
}

TEST_F(UniTab, SelectWithBaseTableWritesPostedEditsWhicheverButtonCloses)
{
    QString caption;
    answer(
        [&](TfUniTab2& w) {
            caption = w.windowTitle();
            // A select with base table T_UT gives the layout key UT7I_ followed by the table name.
            EXPECT_EQ(w.frTab()->Modulname(), "UT7I_T_UT");
            const int row = w.frTab()->CD().find({"ID"}, {2});
            ASSERT_TRUE(w.frTab()->model()->setData(w.frTab()->model()->index(row, 1), "Hecke", Qt::EditRole));
            // The posted edit is written even though this use closes with Cancel (answer is called
            // with false).
            w.frTab()->CD().post();
        },
        false);
    EXPECT_EQ(m_window.ShowIBSQLUnitab2("select ID, NAME from T_UT", "T_UT", "Tabelle: T_UT"), QDialog::Rejected);
    EXPECT_EQ(caption, "Tabelle: T_UT");
    EXPECT_EQ(nameOf(2), "Hecke");
    // Writing the edit shows no message.
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

TEST_F(UniTab, ASelectWithoutBaseTableOrInReadOnlyModeTakesNoEdits)
{
    // table "" means no base table; insertOffered is whether the insert and delete navigator
    // actions are expected to be visible.
    struct Case {
        const char* table;
        bool readonly;
        bool insertOffered;
    };
    // Without a base table and not read-only, insert and delete are still offered, yet no cell
    // takes an edit. Read-only hides both actions. In every case edit() throws.
    for (const Case& c : {Case{"", false, true}, Case{"T_UT", true, false}, Case{"", true, false}}) {
        SCOPED_TRACE(std::string(c.table) + (c.readonly ? " readonly" : ""));
        m_window.readonly = c.readonly;
        answer([&](TfUniTab2& w) {
            EXPECT_FALSE(editable(*w.frTab()));
            EXPECT_EQ(w.frTab()->navigatorAction("insert")->isVisible(), c.insertOffered);
            EXPECT_EQ(w.frTab()->navigatorAction("delete")->isVisible(), c.insertOffered);
            EXPECT_THROW(w.frTab()->CD().edit(), Error);
        });
        m_window.ShowIBSQLUnitab2("select ID, NAME from T_UT", c.table, "Ansicht");
    }
    // m_window is shared by every use in this test, so read-only is switched off before the
    // editable case.
    m_window.readonly = false;
    answer([&](TfUniTab2& w) {
        EXPECT_TRUE(editable(*w.frTab()));
        EXPECT_TRUE(w.frTab()->navigatorAction("insert")->isVisible());
    });
    m_window.ShowIBSQLUnitab2("select ID, NAME from T_UT", "T_UT", "Bearbeiten");
    // Nothing is edited in the editable case, so the stored name is unchanged.
    EXPECT_EQ(nameOf(1), "Laube");
}

TEST_F(UniTab, ActivationWarnsAboutAMissingUserOrDatabaseAndGoesOn)
{
    m_temp.createTable("TLIST", {fieldOf("A", Value::Type::Int)});
    // This window has no layout store, no user name and no database. Showing it warns twice, in
    // the order checked below, but still shows it and returns Accepted.
    TfUniTab2 window(&m_temp);
    window.sTitel = QStringLiteral("Tabelle: TLIST");
    QString caption;
    window.setExecHook([&](QDialog& dialog) {
        dialog.show();
        caption = dialog.windowTitle();
        dialog.accept();
        return dialog.result();
    });
    EXPECT_EQ(window.ShowTMPUnitab2("TLIST"), QDialog::Accepted);
    EXPECT_EQ(caption, "Tabelle: TLIST");
    ASSERT_EQ(m_prompter.messages().size(), 2);
    EXPECT_EQ(m_prompter.messages()[0].text, "USERNAME für Parameterspeicher fehlt in UniTab");
    EXPECT_EQ(m_prompter.messages()[1].text, "Unitab-DB unassigned");
}

TEST_F(UniTab, AFailingSelectOrABadTableNameStopsBeforeTheWindowIsShown)
{
    answer([](TfUniTab2&) {});
    // The failing select throws DbError. A temporary table name with a semicolon, and one that
    // does not exist, throw Error. All three stop before the exec hook, so m_shown stays 0.
    EXPECT_THROW(m_window.ShowIBSQLUnitab2("select * from T_GIBT_ES_NICHT", "", "x"), DbError);
    EXPECT_THROW(m_window.ShowTMPUnitab2("TEMP; drop table X"), Error);
    EXPECT_THROW(m_window.ShowTMPUnitab2("FEHLT"), Error);
    EXPECT_EQ(m_shown, 0);
}

// Reuses UniTab's setup: T_UT, the layout store and the prompter.
class TableEditor : public UniTab {};

TEST_F(TableEditor, WritesEditsToTheBaseTableWhenItCloses)
{
    // The editor is configured through public fields. The layout store and user name let its
    // layout be kept under UTE_T_UT when it closes.
    TfUnitabIBEditor editor;
    editor.setLayoutStore(&m_layouts);
    editor.sql = QStringLiteral("select * from T_UT");
    editor.Tabname = QStringLiteral("T_UT");
    editor.username = QStringLiteral("TESTER");
    editor.DB = &db();
    editor.setExecHook([&](QDialog& dialog) {
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Tabellen-Editor");
        TfrTabG& frame = *editor.frTab();
        EXPECT_EQ(frame.Modulname(), "UTE_T_UT");
        // Appends a row and fills it without posting; pressing OK writes it to T_UT.
        frame.CD().append();
        frame.CD().setValue("ID", 3);
        frame.CD().setValue("NAME", "Teich");
        editor.okCancel()->ok();
        return dialog.result();
    });
    EXPECT_EQ(editor.showModal(), QDialog::Accepted);
    EXPECT_EQ(nameOf(3), "Teich");
    EXPECT_FALSE(editor.frTab()->CD().isOpen());
    EXPECT_FALSE(m_layouts.read("TESTER", "UTE_T_UT").isEmpty());
}

TEST_F(TableEditor, WithoutBaseTableItOnlyShowsEveryField)
{
    // Without Tabname the editor only shows the columns of the select, in select order including
    // the computed DOPPELT, and takes no edits. The hook returns Rejected without showing the
    // dialog.
    TfUnitabIBEditor editor;
    editor.sql = QStringLiteral("select NAME, ID, ID * 2 as DOPPELT from T_UT");
    editor.DB = &db();
    QStringList columns;
    editor.setExecHook([&](QDialog& dialog) {
        columns = shownColumns(*editor.frTab());
        EXPECT_FALSE(editable(*editor.frTab()));
        return int(QDialog::Rejected);
    });
    editor.showModal();
    EXPECT_EQ(columns, (QStringList{"NAME", "ID", "DOPPELT"}));
}

// Works on an in-memory RecordSet with two rows. NAME is required, so an inserted row without a
// name cannot be posted.
class EditDataset : public ::testing::Test {
protected:
    void SetUp() override
    {
        FieldDef id = fieldOf("ID", Value::Type::Int);
        FieldDef name = fieldOf("NAME", Value::Type::Text, 20);
        name.required = true;
        m_set.open(RecordData{{id, name}, {{1, "Laube"}, {2, "Beet"}}});
    }
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scope{m_prompter};
    RecordSet m_set;
};

TEST_F(EditDataset, TheCallersDatasetKeepsTheEdits)
{
    // The dialog edits the caller's set in place, so the edit and its one logged change remain
    // after OK.
    TfEditDataset dialog(m_set);
    EXPECT_EQ(dialog.windowTitle(), "Tabelle");
    ASSERT_TRUE(dialog.model()->setData(dialog.model()->index(0, 1), "Hecke", Qt::EditRole));
    dialog.okCancel()->ok();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_set.state(), RecordSet::State::Browse);
    EXPECT_EQ(m_set.value(0, 1).toString(), "Hecke");
    EXPECT_EQ(m_set.changeCount(), 1);
}

TEST_F(EditDataset, CancelDropsOnlyThePendingEdit)
{
    TfEditDataset dialog(m_set);
    // The inserted row Teich is posted before row 0 is edited. Cancel drops only the unposted edit
    // of row 0, so three rows remain and Laube is back.
    dialog.navigatorAction("insert")->trigger();
    m_set.setValue("ID", 3);
    m_set.setValue("NAME", "Teich");
    dialog.navigatorAction("post")->trigger();
    dialog.navigatorAction("first")->trigger();
    ASSERT_TRUE(dialog.model()->setData(dialog.model()->index(0, 1), "Hecke", Qt::EditRole));
    dialog.okCancel()->cancel();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(m_set.rowCount(), 3);
    EXPECT_EQ(m_set.value(0, 1).toString(), "Laube");
    EXPECT_EQ(m_set.value(2, 1).toString(), "Teich");
}

TEST_F(EditDataset, ARefusedPostKeepsTheDialogOpenWithItsMessage)
{
    TfEditDataset dialog(m_set);
    dialog.show();
    dialog.navigatorAction("insert")->trigger();
    m_set.setValue("ID", 3);
    // The new row lacks the required NAME, so OK's post is refused. The dialog stays visible, the
    // set stays in Insert, and one error message is shown.
    dialog.okCancel()->ok();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(m_set.state(), RecordSet::State::Insert);
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(m_prompter.lastMessage().kind, ScriptedPrompter::MessageKind::Error);
}

} // namespace
} // namespace qel
