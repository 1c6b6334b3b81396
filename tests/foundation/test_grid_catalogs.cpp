// A grid column bound to a catalog, in a list that edits in place: the cell editor offers the
// catalog's values, a typed value from the catalog is taken (in the catalog's spelling), any
// other is refused with a German message and changes nothing.

#include "TestDatabase.h"

#include "foundation/grid/GridCatalogs.h"
#include "foundation/grid/GridLayoutStore.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

using namespace qel;

namespace {

// Sends both press and release straight to the widget, so no focus or shown window is needed.
void key(QWidget* widget, Qt::Key key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

void typeKeys(QWidget* widget, const QString& text)
{
    // Key_unknown with the character as text: only the text matters to the editor.
    for (const QChar c : text)
        key(widget, Qt::Key_unknown, QString(c));
}

// Enter commits the cell editor through the event loop.
void pressEnter(QWidget* widget)
{
    key(widget, Qt::Key_Return);
    // Lets the queued commit run before the caller checks the result.
    QApplication::processEvents();
}

QComboBox* catalogEditor(GridView* grid)
{
    // The editor is found by object name among visible combo boxes of the viewport, so a hidden
    // leftover is skipped. Null means no editor is open.
    for (auto* box : grid->viewport()->findChildren<QComboBox*>(QStringLiteral("CatalogEditor")))
        if (box->isVisible())
            return box;
    return nullptr;
}

class GridCatalogs : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        // A small known catalog instead of what the template ships.
        ASSERT_TRUE(ExecuteIBSQL(db(), "delete from T_GEMARKUNG_SATZ"));
        ASSERT_TRUE(ExecuteIBSQL(db(), "delete from T_GEMARKUNG"));
        // Districts are inserted unsorted; the catalog must come back sorted: Altstadt, Dölzig,
        // Schönau.
        for (const char* district : {"Dölzig", "Altstadt", "Schönau"})
            ASSERT_TRUE(ExecuteIBSQL(db(), "insert into T_GEMARKUNG (GEMARKUNG) values (?)", {QString::fromUtf8(district)}));
        ASSERT_TRUE(ExecuteIBSQL(db(), "insert into T_GEMARKUNG_SATZ (GEMARKUNG, JAHR) values ('Altstadt', 2024)"));
        frame.setLayoutStore(&store);
        frame.resize(900, 400);
        // Opens the grid on the row table, with its table name, a layout name and a user.
        frame.OpenIB(QStringLiteral("select * from T_GEMARKUNG_SATZ"), QStringLiteral("T_GEMARKUNG_SATZ"),
                     QStringLiteral("GEMARKUNG_SATZ"), QStringLiteral("tester"), db());
        // Row 0 of the GEMARKUNG column is the one cell every test edits.
        district = frame.model()->index(0, frame.ColumnByName(QStringLiteral("GEMARKUNG")));
    }

    // Reads the stored value of the current row, not the cell's display text.
    QString shown() const { return frame.CD().value(QStringLiteral("GEMARKUNG")).toString(); }

    MemoryGridLayoutStore store;
    ScriptedPrompter prompter;
    ScopedPrompter scope{prompter};
    TfrTabG frame;
    QModelIndex district;
};

TEST_F(GridCatalogs, OnlyTheBoundColumnsOfATableHaveACatalog)
{
    // The table name is matched regardless of case: a lowercase t_mitgl still finds the catalog.
    const auto bound = CatalogOfColumn(QStringLiteral("t_mitgl"), QStringLiteral("anrede"));
    ASSERT_TRUE(bound.has_value());
    EXPECT_EQ(bound->catalogTable, "T_ANREDEN");
    EXPECT_FALSE(CatalogOfColumn(QStringLiteral("T_MITGL"), QStringLiteral("NAME")).has_value());
    EXPECT_FALSE(CatalogOfColumn(QStringLiteral("T_VE_SOLL"), QStringLiteral("STATUS")).has_value())
        << "a charge's status is no member status";

    ASSERT_NE(frame.model()->catalogOf(district.column()), nullptr);
    EXPECT_EQ(*frame.model()->catalogOf(district.column()), (QStringList{"Altstadt", "Dölzig", "Schönau"}));
    // A column without a catalog gives null.
    EXPECT_EQ(frame.model()->catalogOf(frame.ColumnByName(QStringLiteral("JAHR"))), nullptr);
}

TEST_F(GridCatalogs, ACatalogValueIsTakenAnyOtherRefused)
{
    struct Case {
        const char* typed;
        bool taken;
        const char* value; // in the cell afterwards
    };
    // Matching ignores case and surrounding blanks, and it stores the catalog's spelling. A name
    // with extra characters is refused, even though it begins with a catalog entry.
    const Case cases[] = {
        {"Dölzig", true, "Dölzig"},
        {"schönau", true, "Schönau"},   // the catalog's spelling
        {" Altstadt ", true, "Altstadt"},
        {"XY", false, "Altstadt"},
        {"Dölzig-Ost", false, "Altstadt"},
    };
    for (const Case& c : cases) {
        prompter.clear();
        // A refusal makes setData return false and leaves the cell at Altstadt. Exactly one
        // message quotes the typed text, trimmed.
        EXPECT_EQ(frame.model()->setData(district, QString::fromUtf8(c.typed), Qt::EditRole), c.taken) << c.typed;
        EXPECT_EQ(shown(), QString::fromUtf8(c.value)) << c.typed;
        if (c.taken) {
            EXPECT_TRUE(prompter.messages().isEmpty()) << c.typed;
        } else {
            ASSERT_EQ(prompter.messages().size(), 1) << c.typed;
            EXPECT_EQ(prompter.lastMessage().text,
                      QStringLiteral("„%1“ steht nicht in der Liste für „Gemarkung“. Bitte einen Eintrag der Liste wählen.")
                          .arg(QString::fromUtf8(c.typed).trimmed()));
        }
        // Back to the start for the next case.
        frame.model()->setData(district, QStringLiteral("Altstadt"), Qt::EditRole);
    }
    // Writing the pending updates leaves Altstadt in the database.
    ASSERT_TRUE(frame.ApplyPendingUpdates());
    EXPECT_EQ(GetIBSQLResult(db(), "GEMARKUNG", "select GEMARKUNG from T_GEMARKUNG_SATZ").toString(), "Altstadt");
}

TEST_F(GridCatalogs, TheCellEditorOffersTheCatalogAndATypedStrangerIsNotWritten)
{
    frame.show();
    GridView* grid = frame.Grid();
    grid->setCurrentIndex(district);
    grid->setFocus();

    // F2 opens the catalog editor on the current cell.
    key(grid, Qt::Key_F2);
    QComboBox* box = catalogEditor(grid);
    ASSERT_NE(box, nullptr);
    QStringList offered;
    for (int i = 0; i < box->count(); ++i)
        offered << box->itemText(i);
    EXPECT_EQ(offered, (QStringList{"Altstadt", "Dölzig", "Schönau"}));
    EXPECT_EQ(box->currentText(), "Altstadt");
    // "XY" plus Enter closes the editor without writing and raises one message.
    box->lineEdit()->clear();
    typeKeys(box->lineEdit(), QStringLiteral("XY"));
    pressEnter(box->lineEdit());
    EXPECT_EQ(catalogEditor(grid), nullptr);
    EXPECT_EQ(shown(), "Altstadt");
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.lastMessage().text.startsWith(QStringLiteral("„XY“ steht nicht in der Liste")));

    // A typed character opens the editor with it, the catalog completes the rest, Enter takes it.
    key(grid, Qt::Key_S, QStringLiteral("s"));
    box = catalogEditor(grid);
    ASSERT_NE(box, nullptr);
    typeKeys(box->lineEdit(), QStringLiteral("ch"));
    EXPECT_EQ(box->currentText(), "schönau") << "completed from the catalog";
    pressEnter(box->lineEdit());
    EXPECT_EQ(shown(), "Schönau");
    // Closing the dataset writes the change. The message count stays 1, because the accepted value
    // raised no new message.
    ASSERT_TRUE(frame.CloseDataset());
    EXPECT_EQ(GetIBSQLResult(db(), "GEMARKUNG", "select GEMARKUNG from T_GEMARKUNG_SATZ").toString(), "Schönau");
    EXPECT_EQ(prompter.messages().size(), 1);
}

// A cost type's group comes from the groups of its own level (BEZUG): a club's member group
// is no group of the federation's cost types.
TEST_F(GridCatalogs, ACostTypesGroupIsOneOfItsLevelsGroups)
{
    const auto bound = CatalogOfColumn(QStringLiteral("T_KOST_ART"), QStringLiteral("GRUPPE"));
    ASSERT_TRUE(bound.has_value());
    // The key field BEZUG makes the catalog depend on each row's own level.
    EXPECT_EQ(bound->keyField, "BEZUG");
    // Each row holds ID_KA, BEZUG and GRUPPE.
    for (const VarArray& row : {VarArray{6001, "V", "Verbandsgruppe Ost"}, VarArray{6002, "V", "Verbandsgruppe Ost"},
                                VarArray{6001, "M", "Gartengruppe Süd"}})
        ASSERT_TRUE(ExecuteIBSQL(db(), "insert into T_KOST_ART (ID_KA, BEZUG, TEXT, GRUPPE) values (?, ?, 'Umlage', ?)", row));
    TfrTabG types;
    types.setLayoutStore(&store);
    // Ordering by BEZUG descending puts the two V rows at 0 and 1 and the M row at 2.
    types.OpenIB(QStringLiteral("select * from T_KOST_ART where ID_KA in (6001, 6002) order by BEZUG desc, ID_KA"),
                 QStringLiteral("T_KOST_ART"), QStringLiteral("KOSTENARTEN"), QStringLiteral("tester"), db());
    ASSERT_EQ(types.CD().rowCount(), 3);
    const int group = types.ColumnByName(QStringLiteral("GRUPPE"));
    // The column as a whole has no catalog; catalogAt gives each cell the list for its row's
    // level.
    EXPECT_EQ(types.model()->catalogOf(group), nullptr) << "no catalog for every row";
    struct Case {
        int row;  // 0 and 1: level V, 2: level M
        const char* typed;
        bool taken;
        const char* value;
    };
    const Case cases[] = {
        {0, "verbandsgruppe ost", true, "Verbandsgruppe Ost"},
        {0, "Gartengruppe Süd", false, "Verbandsgruppe Ost"},
        {2, "Gartengruppe Süd", true, "Gartengruppe Süd"},
        {2, "Verbandsgruppe Ost", false, "Gartengruppe Süd"},
        {2, "Neue Gruppe", false, "Gartengruppe Süd"},
    };
    for (const Case& c : cases) {
        prompter.clear();
        const QModelIndex cell = types.model()->index(c.row, group);
        const QStringList* offered = types.model()->catalogAt(cell);
        ASSERT_NE(offered, nullptr) << c.typed;
        // V rows offer only the V groups, and the M row offers only the M groups.
        EXPECT_EQ(offered->contains(QStringLiteral("Verbandsgruppe Ost")), c.row < 2) << c.typed;
        EXPECT_EQ(offered->contains(QStringLiteral("Gartengruppe Süd")), c.row == 2) << c.typed;
        // A group of the other level is refused like an unknown name, with one message and no
        // change.
        EXPECT_EQ(types.model()->setData(cell, QString::fromUtf8(c.typed), Qt::EditRole), c.taken) << c.typed;
        EXPECT_EQ(types.CD().value(c.row, types.CD().fieldIndex(QStringLiteral("GRUPPE"))).toString(),
                  QString::fromUtf8(c.value))
            << c.typed;
        EXPECT_EQ(prompter.messages().size(), c.taken ? 0 : 1) << c.typed;
    }
    // Closing writes the accepted group values and must succeed.
    ASSERT_TRUE(types.CloseDataset());
}

} // namespace
