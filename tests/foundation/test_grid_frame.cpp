/*
 * Drives the TfrTabG grid frame against a test database, checking what the user sees and what
 * reaches the table. The fixture creates T_GRIDTEST with five rows and a check constraint that
 * refuses negative amounts, which several tests use to provoke refused writes. open() builds a
 * frame over an in-memory layout store and opens it for user "tester" and module GRIDTEST. A
 * ScriptedPrompter, installed for the fixture's lifetime, records every message and answers every
 * question from a script, so the tests can assert on exact German texts. The tests cover opening,
 * display formatting, sorting, marks, filters, stored layouts, editing and writing back, refused
 * rows, frozen columns, host buttons, and the export dialogs and file modes.
 */
#include "ModalDialogs.h"
#include "TestDatabase.h"

#include "foundation/core/Error.h"
#include "foundation/grid/GridLayoutStore.h"
#include "foundation/dataset/RowReconcile.h"
#include "foundation/db/Transaction.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/ReconcileDialog.h"
#include "foundation/grid/ui/TfExportAssistent.h"
#include "foundation/grid/ui/TfGridProperties.h"
#include "foundation/grid/ui/TfmyExport2.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <sys/stat.h>

using namespace qel;

namespace {

// The default select has no ORDER BY; the tests show such a list ordered by its first visible
// column, ID.
const QString Select = QStringLiteral("select ID, NAME, ORT, BETRAG from T_GRIDTEST");

// Reads a whole file, giving an empty array when it cannot be opened.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class GridFrame : public qel::test::DatabaseTest {
protected:
    void SetUp() override
    {
        // The check on BETRAG is what makes the database refuse the value -1 in the tests on
        // refused and reconciled rows.
        ASSERT_TRUE(ExecuteIBSQL(db(), "create table T_GRIDTEST (ID integer not null primary key, NAME varchar(40), "
                                       "ORT varchar(30), BETRAG numeric(18,4) check (BETRAG >= 0))"));
        // Amounts in cents: 10,50, 200,00, 3,25, 10,50 and 7,00. The cities pair up (two Berlin,
        // two Köln, one Aachen) so that sorting by ORT then BETRAG has ties to break.
        const VarArray rows[] = {{1, "Müller", "Berlin", Money::fromCents(1050)},
                                 {2, "Adler", "Köln", Money::fromCents(20000)},
                                 {3, "Zander", "Berlin", Money::fromCents(325)},
                                 {4, "Becker", "Aachen", Money::fromCents(1050)},
                                 {5, "Özdemir", "Köln", Money::fromCents(700)}};
        for (const VarArray& row : rows)
            ASSERT_TRUE(ExecuteIBSQL(db(), "insert into T_GRIDTEST values (?, ?, ?, ?)", row));
    }

    // The layout store is set before OpenIB so a layout stored by an earlier frame is applied on
    // open, and resize fixes the geometry. An empty table name opens the list view-only, as the
    // view-only test shows, and a table that does not exist makes OpenIB throw Error.
    std::unique_ptr<TfrTabG> open(const QString& sql = Select, const QString& table = QStringLiteral("T_GRIDTEST"))
    {
        auto frame = std::make_unique<TfrTabG>();
        frame->setLayoutStore(&m_store);
        frame->resize(900, 500);
        frame->OpenIB(sql, table, QStringLiteral("GRIDTEST"), QStringLiteral("tester"), db());
        return frame;
    }

    // Collects one field's values as strings in the current row order of CD(), which is what
    // sorting and filtering change.
    static QStringList column(const TfrTabG& frame, const QString& field)
    {
        QStringList values;
        for (int row = 0; row < frame.CD().rowCount(); ++row)
            values << frame.CD().value(row, frame.CD().fieldIndex(field)).toString();
        return values;
    }
    // Returns the row index CD().find gives for the ID value; the tests treat -1 as no such row.
    static int rowOfId(const TfrTabG& frame, int id)
    {
        return frame.CD().find({QStringLiteral("ID")}, {id});
    }

    // Shared by every frame a test opens, so a layout written on close is what the next open()
    // reads. One test resets it per loop pass.
    MemoryGridLayoutStore m_store;
    ScriptedPrompter m_prompter;
    // Declared after m_prompter, so it is destroyed first and the prompter is uninstalled while it
    // still exists.
    ScopedPrompter m_scope{m_prompter};
};

TEST_F(GridFrame, OpensOverAQuery)
{
    auto frame = open();
    // A frame opened through OpenIB reports tpIBx, and EditFields lists every field of the select
    // in order.
    EXPECT_EQ(frame->DBTyp(), TfrTabG::TDBTyp::tpIBx);
    EXPECT_EQ(frame->Tablename_i(), "T_GRIDTEST");
    EXPECT_EQ(frame->Modulname(), "GRIDTEST");
    EXPECT_EQ(frame->EditFields(), (QStringList{"ID", "NAME", "ORT", "BETRAG"}));
    EXPECT_EQ(frame->lCount()->text(), "5");
    EXPECT_EQ(frame->model()->columnCount(), 4);
    // The row of ID 2 in column 3, BETRAG: 20000 cents are shown in German format as 200,00.
    EXPECT_EQ(frame->model()->data(frame->model()->index(rowOfId(*frame, 2), 3), Qt::DisplayRole).toString(), "200,00");
    // Without ORDER BY: ordered by the first visible column, whose values fill the search box.
    EXPECT_EQ(column(*frame, "ID"), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_TRUE(frame->SB()->isEnabled());
    EXPECT_EQ(frame->SB()->count(), 5);
    EXPECT_EQ(frame->SBFeldliste(), "ID");

    // An ORDER BY in the select turns the search box off until the user sorts by a title click.
    auto ordered = open(Select + " order by ID desc");
    EXPECT_FALSE(ordered->SB()->isEnabled());
    EXPECT_EQ(column(*ordered, "ID").first(), "5");
    ordered->GridTitleClick(ordered->ColumnByName("ORT"), false);
    EXPECT_TRUE(ordered->SB()->isEnabled());

    // The temporary unique_ptr is destroyed while the exception propagates.
    EXPECT_THROW(open(Select, QStringLiteral("T_GIBTSNICHT")), Error);
}

// Integers are years, numbers and keys: no thousands separator ("2026", not "2.026");
// amounts keep theirs.
TEST_F(GridFrame, IntegersShowNoThousandsSeparatorAmountsDo)
{
    // An empty table name opens the list view-only; RDB$DATABASE returns exactly one row.
    auto frame = open(QStringLiteral("select cast(2026 as integer) as JAHR, cast(123456 as bigint) as MNR, "
                                     "cast(1234.56 as numeric(18,2)) as BETRAG from RDB$DATABASE"),
                      QString());
    const struct {
        const char* field;
        const char* shown;
    } cases[] = {{"JAHR", "2026"}, {"MNR", "123456"}, {"BETRAG", "1.234,56"}};
    for (const auto& c : cases)
        EXPECT_EQ(frame->model()->data(frame->model()->index(0, frame->ColumnByName(c.field)), Qt::DisplayRole).toString(),
                  c.shown)
            << c.field;
}

// A rich text in a cell (a form set's letterhead) shows its words on one line; the row keeps
// the rich text itself.
TEST_F(GridFrame, ARichTextShowsItsWordsNotItsControlWords)
{
    ASSERT_TRUE(ExecuteIBSQL(db(), "create table T_RTFTEST (ID integer not null primary key, ABSENDER blob sub_type text, "
                                   "NAME varchar(40))"));
    // The control words are not part of the display. Two \par in a row between "1" and "04109"
    // still produce only one " · " separator in the expected text.
    const QString rtf = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 "
                                       "KGV Sonnenschein e.V.\\par Hauptstra\\'dfe 1\\par\\par 04109 Leipzig\\par}");
    ASSERT_TRUE(ExecuteIBSQL(db(), "insert into T_RTFTEST values (1, ?, 'Müller')", {rtf}));
    auto frame = open(QStringLiteral("select * from T_RTFTEST"), QStringLiteral("T_RTFTEST"));
    EXPECT_EQ(frame->model()->data(frame->model()->index(0, frame->ColumnByName("ABSENDER")), Qt::DisplayRole).toString(),
              QStringLiteral("KGV Sonnenschein e.V. · Hauptstraße 1 · 04109 Leipzig"));
    // The record set keeps the stored text unchanged; only DisplayRole is flattened.
    EXPECT_EQ(frame->CD().value(0, frame->CD().fieldIndex("ABSENDER")).toString(), rtf);
    EXPECT_EQ(frame->model()->data(frame->model()->index(0, frame->ColumnByName("NAME")), Qt::DisplayRole).toString(),
              QStringLiteral("Müller"));
}

TEST_F(GridFrame, SortsByTitleClickAndShiftClick)
{
    auto frame = open();
    const int name = frame->ColumnByName("NAME");
    // Each click on the same title cycles ascending, descending, then off, where off returns to
    // the select's order. The header text gains ▲ or ▼ and loses it again when off.
    frame->GridTitleClick(name, false);
    EXPECT_EQ(column(*frame, "NAME"), (QStringList{"Adler", "Becker", "Müller", "Özdemir", "Zander"}));
    EXPECT_TRUE(frame->model()->headerData(name, Qt::Horizontal, Qt::DisplayRole).toString().endsWith("\u25B2"));
    frame->GridTitleClick(name, false);
    EXPECT_EQ(column(*frame, "NAME"), (QStringList{"Zander", "Özdemir", "Müller", "Becker", "Adler"}));
    frame->GridTitleClick(name, false);
    EXPECT_EQ(column(*frame, "ID"), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(frame->model()->headerData(name, Qt::Horizontal, Qt::DisplayRole).toString(), "NAME");

    frame->GridTitleClick(frame->ColumnByName("ORT"), false);
    // A shift click adds BETRAG as a second key, and the second shift click turns it descending.
    // Sorting ORT ascending, then BETRAG descending gives Aachen: Becker; Berlin: Müller (10,50)
    // before Zander (3,25); Köln: Adler (200,00) before Özdemir (7,00).
    frame->GridTitleClick(frame->ColumnByName("BETRAG"), true);
    frame->GridTitleClick(frame->ColumnByName("BETRAG"), true);
    EXPECT_EQ(column(*frame, "NAME"), (QStringList{"Becker", "Müller", "Zander", "Adler", "Özdemir"}));
    EXPECT_EQ(frame->Felder().indexFields(), "ORT;BETRAG");
    EXPECT_EQ(frame->SBFeldliste(), "ORT;BETRAG");
    // A secondary key's header shows its direction followed by its position in the key list.
    EXPECT_TRUE(frame->model()->headerData(frame->ColumnByName("BETRAG"), Qt::Horizontal, Qt::DisplayRole)
                    .toString().endsWith("\u25BC2"));

    // A plain click drops the earlier keys and sorts by NAME alone; that order then survives
    // Refresh.
    frame->GridTitleClick(name, false);
    EXPECT_EQ(frame->Felder().indexFields(), "NAME");
    // The order stays over a refresh.
    ASSERT_TRUE(frame->Refresh());
    EXPECT_EQ(column(*frame, "NAME").first(), "Adler");
}

TEST_F(GridFrame, MarksAreKeysThatSurviveSortAndFilter)
{
    auto frame = open();
    // Marking 5 twice unmarks it. markedKeys returns the keys in the order they were marked, 3
    // before 2, not in row order.
    frame->toggleMark(rowOfId(*frame, 3));
    frame->toggleMark(rowOfId(*frame, 2));
    frame->toggleMark(rowOfId(*frame, 5));
    frame->toggleMark(rowOfId(*frame, 5));
    EXPECT_EQ(frame->markedKeys("ID"), (QList<qint64>{3, 2}));
    EXPECT_TRUE(frame->model()->headerData(rowOfId(*frame, 3), Qt::Vertical, Qt::DisplayRole).toString().startsWith("\u2713"));

    frame->GridTitleClick(frame->ColumnByName("NAME"), false);
    EXPECT_TRUE(m_prompter.allAnswersUsed());
    // The filter text "köln" matches the stored "Köln", and the filtered-out row 3 stays marked.
    // lCount still shows all five rows.
    frame->GridFilterApply(frame->ColumnByName("ORT"), "köln");
    EXPECT_EQ(column(*frame, "NAME"), (QStringList{"Adler", "Özdemir"}));
    EXPECT_EQ(frame->markedKeys("ID"), (QList<qint64>{3, 2}));
    EXPECT_EQ(frame->lCount()->text(), "5");

    // btSAllClick marks only the rows the filter lets through, so the marks become 2 and 5 (the
    // two Köln rows).
    frame->btClearAllClick();
    EXPECT_TRUE(frame->markedRows().empty());
    frame->btSAllClick();
    EXPECT_EQ(frame->markedKeys("ID"), (QList<qint64>{2, 5}));
    frame->markRange(0);
    EXPECT_EQ(frame->markedKeys("ID"), (QList<qint64>{2, 5}));
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

TEST_F(GridFrame, ColumnFilterIsKeptOverAReopen)
{
    auto frame = open();
    // "ber" leaves Müller and Zander, both in Berlin. The mark set on row 0 is dropped by Refresh,
    // while the filter and its text in the filter bar are kept.
    frame->GridFilterApply(frame->ColumnByName("ORT"), "ber");
    EXPECT_EQ(frame->CD().rowCount(), 2);
    frame->toggleMark(0);
    ASSERT_TRUE(frame->Refresh());
    EXPECT_TRUE(frame->is_filtered());
    EXPECT_EQ(frame->CD().rowCount(), 2);
    EXPECT_EQ(frame->Grid()->filterHeader()->filterText(frame->ColumnByName("ORT")), "ber");
    EXPECT_TRUE(frame->markedRows().empty());  // a refresh unmarks

    frame->Clear_GridFilter();
    EXPECT_EQ(frame->CD().rowCount(), 5);
    EXPECT_FALSE(frame->is_filtered());

    // Data that come back empty drop the kept filter.
    frame->GridFilterApply(frame->ColumnByName("ORT"), "köln");
    // With a select that returns no rows, Refresh drops the kept filter, so the later Refresh with
    // the full select shows all five rows.
    frame->setSQLCmd(Select + " where ID > 100");
    ASSERT_TRUE(frame->Refresh());
    EXPECT_FALSE(frame->is_filtered());
    frame->setSQLCmd(Select);
    ASSERT_TRUE(frame->Refresh());
    EXPECT_EQ(frame->CD().rowCount(), 5);
}

// The reopen lays the columns out as the user moved them: each kept filter stays with its field.
TEST_F(GridFrame, AKeptColumnFilterStaysWithItsFieldWhenColumnsWereMoved)
{
    // Each pass moves one column to another display position before the reopen; the two filters
    // leave only ID 3 (Zander, Berlin) visible.
    const struct { const char* moved; int to; } moves[] = {{"ORT", 0}, {"BETRAG", 0}, {"NAME", 3}, {"ID", 2}};
    for (const auto& move : moves) {
        SCOPED_TRACE(std::string(move.moved) + " to " + std::to_string(move.to));
        // A fresh store for each pass, so a layout from the previous pass does not shape this one.
        m_store = MemoryGridLayoutStore();
        auto frame = open();
        frame->GridFilterApply(frame->ColumnByName("ORT"), "ber");
        frame->GridFilterApply(frame->ColumnByName("NAME"), "z");
        ASSERT_EQ(column(*frame, "ID"), QStringList{"3"});
        QHeaderView* header = frame->Grid()->horizontalHeader();
        header->moveSection(header->visualIndex(frame->ColumnByName(move.moved)), move.to);
        ASSERT_TRUE(frame->Refresh());
        // currentColumns is in display order, so index move.to must hold the moved field after
        // Refresh.
        EXPECT_EQ(frame->currentColumns()[size_t(move.to)].fieldName, move.moved) << "the reopen keeps the move";
        EXPECT_EQ(column(*frame, "ID"), QStringList{"3"});
        // Every field's filter text must match its own filter, or be empty, after the columns were
        // laid out anew.
        for (const char* field : {"ID", "NAME", "ORT", "BETRAG"})
            EXPECT_EQ(frame->Grid()->filterHeader()->filterText(frame->ColumnByName(field)),
                      QString(field == QString("ORT") ? "ber" : field == QString("NAME") ? "z" : ""))
                << field;
        EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastMessage();
    }
}

// Gardens and streets are texts whose digits order by value, by the title both ways and in
// the search box; "01" beside "1" keeps the select's order.
TEST_F(GridFrame, NumberedTextsOrderByTheirNumbers)
{
    ASSERT_TRUE(ExecuteIBSQL(db(), "create table T_GARTENTEST (ID integer not null primary key, GARTEN varchar(10), "
                                   "STRASSE varchar(30))"));
    // Gardens mix plain numbers, a leading zero and a letter suffix. Two streets are both "Weg 2",
    // and "Weg 100" is the largest number among the streets.
    const VarArray rows[] = {{1, "10", "Weg 10"}, {2, "2a", "Weg 2"}, {3, "1", "Weg 1"},
                             {4, "11", "Weg 11"}, {5, "2", "Weg 2"},  {6, "01", "Weg 100"}};
    for (const VarArray& row : rows)
        ASSERT_TRUE(ExecuteIBSQL(db(), "insert into T_GARTENTEST values (?, ?, ?)", row));
    auto frame = open(QStringLiteral("select ID, GARTEN, STRASSE from T_GARTENTEST"), QStringLiteral("T_GARTENTEST"));
    const struct {
        const char* title;
        QStringList gardens;  // after the click
        QStringList ids;
    } clicks[] = {
        {"GARTEN", {"1", "01", "2", "2a", "10", "11"}, {"3", "6", "5", "2", "1", "4"}},
        {"GARTEN", {"11", "10", "2a", "2", "1", "01"}, {"4", "1", "2", "5", "3", "6"}},
        {"STRASSE", {"1", "2a", "2", "10", "11", "01"}, {"3", "2", "5", "1", "4", "6"}},
        {"STRASSE", {"01", "11", "10", "2a", "2", "1"}, {"6", "4", "1", "2", "5", "3"}},
    };
    for (const auto& c : clicks) {
        frame->GridTitleClick(frame->ColumnByName(QString::fromLatin1(c.title)), false);
        EXPECT_EQ(column(*frame, "GARTEN"), c.gardens) << c.title;
        EXPECT_EQ(column(*frame, "ID"), c.ids) << c.title;
    }
    // STRASSE was clicked twice already, so this third click turns its sort off, and the GARTEN
    // click then sorts ascending again.
    frame->GridTitleClick(frame->ColumnByName("STRASSE"), false);  // back to the select's order
    frame->GridTitleClick(frame->ColumnByName("GARTEN"), false);
    QStringList entries;
    for (int i = 0; i < frame->SB()->count(); ++i)
        entries << frame->SB()->itemText(i);
    // The search box lists "01" before "1", unlike the grid, where the tie keeps the select's
    // order.
    EXPECT_EQ(entries, (QStringList{"01", "1", "2", "2a", "10", "11"}));
    EXPECT_TRUE(frame->SBClick("2a"));
    EXPECT_EQ(frame->CD().value("ID").toInt(), 2);
}

TEST_F(GridFrame, SearchBoxMovesToTheFirstMatchingRow)
{
    auto frame = open();
    // Sorting by ORT and then NAME makes the search box show both fields, joined by two spaces,
    // "|" and two spaces.
    frame->GridTitleClick(frame->ColumnByName("ORT"), false);
    frame->GridTitleClick(frame->ColumnByName("NAME"), true);
    const QStringList entries = static_cast<QStringList>([&] {
        QStringList l;
        for (int i = 0; i < frame->SB()->count(); ++i)
            l << frame->SB()->itemText(i);
        return l;
    }());
    EXPECT_EQ(entries, (QStringList{"Aachen  |  Becker", "Berlin  |  Müller", "Berlin  |  Zander", "Köln  |  Adler",
                                    "Köln  |  Özdemir"}));
    // A hit moves CD()'s current row and keeps the grid's current index on the same row.
    EXPECT_TRUE(frame->SBClick("Berlin  |  Zander"));
    EXPECT_EQ(frame->CD().value("ID").toInt(), 3);
    EXPECT_EQ(frame->Grid()->currentIndex().row(), frame->CD().currentRow());
    // An incomplete entry still finds Özdemir, and an entry that matches nothing returns false and
    // leaves the current row as it was.
    EXPECT_TRUE(frame->SBClick("Köln  |  Ö"));
    EXPECT_EQ(frame->CD().value("ID").toInt(), 5);
    EXPECT_FALSE(frame->SBClick("Hamburg"));
    EXPECT_EQ(frame->CD().value("ID").toInt(), 5);
}

TEST_F(GridFrame, LayoutIsStoredPerUserAndRestored)
{
    {
        auto frame = open();
        std::vector<GridColumnDef> columns = frame->currentColumns();
        // Rotating by three gives BETRAG, ID, NAME, ORT; the next lines set ID's width, NAME's
        // title and width, hide ORT, and give BETRAG three decimals.
        std::rotate(columns.begin(), columns.begin() + 3, columns.end());  // BETRAG first
        columns[1].width = 40;
        columns[2].title = "Nachname";
        columns[2].width = 150;
        columns[3].visible = false;  // ORT
        columns[0].displayFormat = ",0.000";
        frame->applyColumns(columns);
        // CloseDataset writes the layout to m_store under the user and module used in open().
        ASSERT_TRUE(frame->CloseDataset());
    }
    // The read with the user in upper case finds the layout stored for "tester".
    const QString stored = m_store.read("TESTER", "GRIDTEST");
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_TRUE(stored.startsWith("5,"));

    auto again = open();
    const auto columns = again->currentColumns();
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_EQ(columns[0].fieldName, "BETRAG");
    EXPECT_EQ(columns[2].title, "Nachname");
    EXPECT_EQ(columns[2].width, 150);
    EXPECT_FALSE(columns[3].visible);
    EXPECT_TRUE(again->Grid()->isColumnHidden(again->ColumnByName("ORT")));
    // The stored display format ",0.000" shows 20000 cents as 200,000.
    EXPECT_EQ(again->model()->data(again->model()->index(rowOfId(*again, 2), again->ColumnByName("BETRAG")), Qt::DisplayRole)
                  .toString(), "200,000");
    ASSERT_TRUE(again->CloseDataset());

    // A field the select no longer delivers is skipped; a new one comes last.
    auto changed = open("select ID, NAME, BETRAG, cast('x' as varchar(5)) as NEU from T_GRIDTEST", "");
    const auto now = changed->currentColumns();
    ASSERT_EQ(now.size(), 4u);
    EXPECT_EQ(now[0].fieldName, "BETRAG");
    EXPECT_EQ(now[1].fieldName, "ID");
    EXPECT_EQ(now[1].width, 40);
    EXPECT_EQ(now[2].title, "Nachname");
    EXPECT_EQ(now[3].fieldName, "NEU");
    EXPECT_TRUE(now[3].visible);
}

TEST_F(GridFrame, LayoutGoesThroughThePerUserValuesOfTheDatabase)
{
    // A layout store backed by the database itself; for this user and module it starts empty.
    DbGridLayoutStore store(db());
    EXPECT_TRUE(store.read("tester", "GRIDTEST").isEmpty());
    {
        auto frame = open();
        // The store is swapped after open, so the close below writes into the database store.
        frame->setLayoutStore(&store);
        auto columns = frame->currentColumns();
        columns[1].title = "Name, Vorname";
        frame->applyColumns(columns);
        ASSERT_TRUE(frame->CloseDataset());
    }
    // Lookups match case-insensitively here as well, and the title containing a comma is stored in
    // quotes.
    EXPECT_TRUE(store.read("TESTER", "gridtest").contains("\"Name, Vorname\""));

    // An unreadable stored layout gives the default columns, which the next close stores.
    ASSERT_TRUE(store.write("TESTER", "GRIDTEST", "kaputt"));
    // Built by hand rather than through open(), so it uses the database store holding the
    // unreadable text.
    auto frame = std::make_unique<TfrTabG>();
    frame->setLayoutStore(&store);
    frame->OpenIB(Select, "T_GRIDTEST", "GRIDTEST", "tester", db());
    EXPECT_EQ(frame->currentColumns()[1].title, "NAME");
    ASSERT_TRUE(frame->CloseDataset());
    // Closing stores the default layout, replacing the unreadable text.
    EXPECT_TRUE(store.read("TESTER", "GRIDTEST").startsWith("5,"));
}

TEST_F(GridFrame, EditIsPostedAndApplied)
{
    auto frame = open();
    GridTableModel* model = frame->model();
    const int row = rowOfId(*frame, 2);
    // Two fields of the same row are edited, so the record set enters Edit state, and both count
    // as a single changed row after the post.
    ASSERT_TRUE(model->setData(model->index(row, frame->ColumnByName("NAME")), "Adlerhorst", Qt::EditRole));
    ASSERT_TRUE(model->setData(model->index(row, frame->ColumnByName("BETRAG")), "1.234,56", Qt::EditRole));
    EXPECT_EQ(frame->CD().state(), RecordSet::State::Edit);
    // Moving the current index to another row posts the edit, but nothing is written until
    // ApplyPendingUpdates.
    frame->Grid()->setCurrentIndex(model->index(rowOfId(*frame, 4), 1));  // leaving the row posts
    EXPECT_EQ(frame->CD().state(), RecordSet::State::Browse);
    EXPECT_EQ(frame->CD().changeCount(), 1);
    ASSERT_TRUE(frame->ApplyPendingUpdates());
    EXPECT_EQ(GetIBSQLResult(db(), "NAME", "select NAME from T_GRIDTEST where ID = 2").toString(), "Adlerhorst");
    // The typed "1.234,56" is read in German notation as 123456 cents.
    EXPECT_EQ(GetIBSQLResult(db(), "BETRAG", "select BETRAG from T_GRIDTEST where ID = 2").toMoney(), Money::fromCents(123456));

    // An edit left open is written when the window closes.
    ASSERT_TRUE(model->setData(model->index(rowOfId(*frame, 5), frame->ColumnByName("ORT")), "Düren", Qt::EditRole));
    ASSERT_TRUE(frame->CloseDataset());
    EXPECT_EQ(GetIBSQLResult(db(), "ORT", "select ORT from T_GRIDTEST where ID = 5").toString(), "Düren");
}

TEST_F(GridFrame, AmountsTypedIntoCellsAreReadTheGermanWay)
{
    auto frame = open();
    GridTableModel* model = frame->model();
    const QModelIndex betrag = model->index(rowOfId(*frame, 3), frame->ColumnByName("BETRAG"));
    // A single point is read as a thousands separator, so "1.234" is 1234.
    ASSERT_TRUE(model->setData(betrag, "1.234", Qt::EditRole));
    EXPECT_EQ(frame->CD().value("BETRAG").toMoney(), Money::fromInt(1234));
    // Misplaced thousands points are refused with one message naming them, and the previous value
    // stays.
    EXPECT_FALSE(model->setData(betrag, "1.2.3,4", Qt::EditRole));
    EXPECT_EQ(frame->CD().value("BETRAG").toMoney(), Money::fromInt(1234));
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(m_prompter.lastMessage().text.contains("Tausenderpunkte")) << m_prompter.lastMessage();
}

// A timestamp cell keeps the time typed with or without seconds; a time that cannot be read is
// refused with the reason, never stored as midnight.
TEST_F(GridFrame, ATimestampTypedIntoACellKeepsItsTime)
{
    ASSERT_TRUE(ExecuteIBSQL(db(), "create table T_STAMPTEST (ID integer not null primary key, ZEIT timestamp)"));
    ASSERT_TRUE(ExecuteIBSQL(db(), "insert into T_STAMPTEST values (1, '2020-05-05 08:15:00')"));
    const QString before = QStringLiteral("05.05.2020 08:15:00");
    // Cases with a null stored value must be refused; the others give the stored date and time
    // formatted as dd.MM.yyyy hh:mm:ss, with missing seconds and a missing time completed with
    // zeros.
    const struct { const char* typed; const char* stored; } cases[] = {
        {"01.02.2024 10:00", "01.02.2024 10:00:00"},    {"1.2.2024 10:00:30", "01.02.2024 10:00:30"},
        {"01.02.2024 10:00:30", "01.02.2024 10:00:30"}, {"3.2.2024 7:45", "03.02.2024 07:45:00"},
        {"01.02.2024", "01.02.2024 00:00:00"},          {"01.02.2024 25:00", nullptr},
        {"01.02.2024 10.00", nullptr},                  {"01.02.2024 abends", nullptr},
    };
    const auto text = [](const Value& v) { return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The row is reset and a fresh frame opened for each case, so each case starts from the
        // same stored value.
        ASSERT_TRUE(ExecuteIBSQL(db(), "update T_STAMPTEST set ZEIT = '2020-05-05 08:15:00' where ID = 1"));
        auto frame = open("select ID, ZEIT from T_STAMPTEST", "T_STAMPTEST");
        GridTableModel* model = frame->model();
        // The message count before the edit, so exactly one new message can be required for a
        // refused entry.
        const qsizetype shown = m_prompter.messages().size();
        const bool refused = c.stored == nullptr;
        const QString stored = refused ? before : QString(c.stored);
        EXPECT_EQ(model->setData(model->index(0, frame->ColumnByName("ZEIT")), c.typed, Qt::EditRole), !refused);
        if (refused) {
            ASSERT_EQ(m_prompter.messages().size(), shown + 1);
            EXPECT_EQ(m_prompter.lastMessage().text,
                      QString("Feld ZEIT: \"%1\" ist kein gültiger Zeitpunkt. Geben Sie Datum und Uhrzeit z. B. als 01.02.2024 10:00 "
                              "oder 01.02.2024 10:00:30 ein.").arg(c.typed));
        } else {
            EXPECT_EQ(m_prompter.messages().size(), shown);
        }
        // A refused entry leaves the old value both in the record set and, after CloseDataset, in
        // the table.
        EXPECT_EQ(text(frame->CD().value("ZEIT")), stored);
        ASSERT_TRUE(frame->CloseDataset());
        EXPECT_EQ(text(GetIBSQLResult(db(), "ZEIT", "select ZEIT from T_STAMPTEST where ID = 1")), stored);
    }
}

TEST_F(GridFrame, RefusedChangesStayUntilWrittenOrDropped)
{
    auto frame = open();
    GridTableModel* model = frame->model();
    // -1 is accepted by the grid but violates the table's check, so closing fails with one error
    // message. The set stays open with its change.
    ASSERT_TRUE(model->setData(model->index(rowOfId(*frame, 1), frame->ColumnByName("BETRAG")), "-1", Qt::EditRole));
    EXPECT_FALSE(frame->CloseDataset());
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(m_prompter.messages().front().kind, ScriptedPrompter::MessageKind::Error);
    EXPECT_TRUE(frame->CD().isOpen());
    EXPECT_EQ(frame->CD().changeCount(), 1);
    // Refresh also refuses while the rejected change is pending, and keeps it.
    EXPECT_FALSE(frame->Refresh());
    EXPECT_EQ(frame->CD().changeCount(), 1);

    // Only after cancelUpdates drops the change can the frame close, with the stored 10,50
    // unchanged.
    frame->CD().cancelUpdates();
    EXPECT_TRUE(frame->CloseDataset());
    EXPECT_EQ(GetIBSQLResult(db(), "BETRAG", "select BETRAG from T_GRIDTEST where ID = 1").toMoney(), Money::fromCents(1050));
}

TEST_F(GridFrame, ViewOnlyGridTakesNoEdits)
{
    // An empty table name makes the list view-only: cells are not editable and setData refuses.
    auto frame = open(Select, "");
    GridTableModel* model = frame->model();
    EXPECT_FALSE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->setData(model->index(0, 1), "Neu", Qt::EditRole));
    EXPECT_TRUE(frame->CloseDataset());
    EXPECT_EQ(GetIBSQLResult(db(), "NAME", "select NAME from T_GRIDTEST where ID = 1").toString(), "Müller");
}

namespace {

// Sends a key press and release. text is the character a printable key types; it is empty for keys
// such as F2 or Return.
void typeInto(QWidget* widget, Qt::Key key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

// An open cell editor (a closed one is hidden before it goes).
bool editing(GridView* grid)
{
    for (QLineEdit* editor : grid->viewport()->findChildren<QLineEdit*>())
        if (editor->isVisible())
            return true;
    return false;
}

QLineEdit* openEditor(GridView* grid)
{
    for (QLineEdit* editor : grid->viewport()->findChildren<QLineEdit*>())
        if (editor->isVisible())
            return editor;
    return nullptr;
}

// Sends a press and release before the double-click event, the sequence a real double click
// produces.
void doubleClick(GridView* grid, const QModelIndex& index)
{
    const QPoint at = grid->visualRect(index).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &release);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &dbl);
}

} // namespace

TEST_F(GridFrame, ListEditedThroughAFormTakesNoTypingAndOpensTheFormOnADoubleClick)
{
    auto frame = open();
    int opened = 0;
    // With a form callback set, the list counts as edited through a form; the callback only counts
    // its calls.
    frame->setEditedByForm([&opened] { ++opened; });
    frame->show();
    GridView* grid = frame->Grid();
    const QModelIndex name = frame->model()->index(rowOfId(*frame, 2), frame->ColumnByName("NAME"));
    grid->setCurrentIndex(name);
    grid->setFocus();

    // Typing, Return and F2 must all leave the cell without an editor. If one opened anyway, it is
    // closed with Return so the later checks are not thrown off.
    typeInto(grid, Qt::Key_X, "X");
    typeInto(grid, Qt::Key_Y, "Y");
    EXPECT_FALSE(editing(grid));
    if (QLineEdit* editor = openEditor(grid))
        typeInto(editor, Qt::Key_Return);
    typeInto(grid, Qt::Key_Return);
    typeInto(grid, Qt::Key_F2);
    EXPECT_FALSE(editing(grid));
    // setData is refused as well, so no change is pending and the form was not opened by any of
    // this.
    EXPECT_FALSE(frame->model()->setData(name, "XY", Qt::EditRole));
    EXPECT_EQ(frame->CD().changeCount(), 0);
    EXPECT_EQ(opened, 0);

    // A double click on the cell opens the form, and so does the navigator's edit action.
    doubleClick(grid, name);
    EXPECT_EQ(opened, 1);
    frame->navigatorAction("edit")->trigger();
    EXPECT_EQ(opened, 2);
    ASSERT_TRUE(frame->CloseDataset());
    // Nothing was written, so ID 2 keeps its name.
    EXPECT_EQ(GetIBSQLResult(db(), "NAME", "select NAME from T_GRIDTEST where ID = 2").toString(), "Adler");
}

TEST_F(GridFrame, GridWithoutAFormEditsOnF2OrATypedCharacterButNotOnADoubleClick)
{
    auto frame = open();
    frame->show();
    GridView* grid = frame->Grid();
    const QModelIndex name = frame->model()->index(rowOfId(*frame, 2), frame->ColumnByName("NAME"));
    grid->setCurrentIndex(name);

    // Without a form a double click opens no editor, while F2 and a typed character do; Escape
    // closes the editor again.
    doubleClick(grid, name);
    EXPECT_FALSE(editing(grid));
    typeInto(grid, Qt::Key_F2);
    EXPECT_TRUE(editing(grid));
    QLineEdit* editor = openEditor(grid);
    ASSERT_NE(editor, nullptr);
    typeInto(editor, Qt::Key_Escape);
    EXPECT_FALSE(editing(grid));
    typeInto(grid, Qt::Key_Z, "Z");
    EXPECT_TRUE(editing(grid));
}

// A host or navigator button takes no focus from a cell editor: what is typed there counts
// all the same when the button closes, reads again, sorts or writes the rows, in the scrolling
// columns and in the frozen ones.
TEST_F(GridFrame, TextStillOpenInACellEditorIsKeptByButtonsThatTakeNoFocus)
{
    // Each step closes, refreshes, posts or sorts while text is still in an open editor. The two
    // frozen-column steps repeat two of them with ID and NAME frozen at the left.
    const struct {
        const char* step;
        int frozen;
        std::function<void(TfrTabG&)> run;
    } steps[] = {
        {"host button writing the data", 0, [](TfrTabG& f) { f.UB(1)->click(); }},
        {"navigator refresh", 0, [](TfrTabG& f) { f.navigatorAction("refresh")->trigger(); }},
        {"navigator post", 0,
         [](TfrTabG& f) {
             // After the post the set is back in Browse state; the post alone does not write, so
             // ApplyPendingUpdates follows.
             f.navigatorAction("post")->trigger();
             EXPECT_EQ(f.CD().state(), RecordSet::State::Browse);
             EXPECT_TRUE(f.ApplyPendingUpdates());
         }},
        {"title click", 0,
         [](TfrTabG& f) {
             // The sort must take over the open text first; writing it is left to
             // ApplyPendingUpdates.
             f.GridTitleClick(f.ColumnByName("ORT"), false);
             EXPECT_TRUE(f.ApplyPendingUpdates());
         }},
        {"host button, two frozen columns", 2, [](TfrTabG& f) { f.UB(1)->click(); }},
        {"navigator refresh, two frozen columns", 2, [](TfrTabG& f) { f.navigatorAction("refresh")->trigger(); }},
    };
    // NAME is a frozen column when two are frozen and BETRAG never is, so each step is tried in
    // both parts of the grid.
    const struct { const char* field; const char* typed; const char* stored; } edits[] = {
        {"NAME", "Adlerhorst", "Adlerhorst"},
        {"BETRAG", "99,99", "99,99"},
    };
    // Finds the visible editor in either the scrolling view or the frozen one; frozenView may be
    // null, which is skipped.
    const auto cellEditor = [](GridView* grid) -> QLineEdit* {
        for (QTableView* view : {static_cast<QTableView*>(grid), grid->frozenView()})
            if (view)
                for (QLineEdit* editor : view->viewport()->findChildren<QLineEdit*>())
                    if (editor->isVisible())
                        return editor;
        return nullptr;
    };
    for (const auto& step : steps)
        for (const auto& edit : edits) {
            SCOPED_TRACE(std::string(step.step) + ", " + edit.field);
            // The row is reset before every combination, so a value left by an earlier pass cannot
            // pass for this one's.
            ASSERT_TRUE(ExecuteIBSQL(db(), "update T_GRIDTEST set NAME = 'Adler', BETRAG = 200 where ID = 2"));
            auto frame = open();
            // Host button 1 closes the dataset, which writes pending changes.
            frame->setupUB(1, "Daten in Datenbank schreiben", "", [&frame] { frame->CloseDataset(); });
            frame->show();
            frame->setFixedColumns(step.frozen);
            QCoreApplication::processEvents();
            GridView* grid = frame->Grid();
            const QModelIndex cell = frame->model()->index(rowOfId(*frame, 2), frame->ColumnByName(edit.field));
            grid->setCurrentIndex(cell);
            grid->setFocus();
            typeInto(grid, Qt::Key_F2);
            QLineEdit* editor = cellEditor(grid);
            ASSERT_NE(editor, nullptr);
            // The editor sits in a view's viewport, so its parent's parent is the view. It must be
            // the frozen view exactly when columns are frozen and the edited field is NAME.
            EXPECT_EQ(editor->parentWidget()->parentWidget() == grid->frozenView(), step.frozen > 0 && edit.field == QString("NAME"));
            // Only the editor's text is set; nothing commits it, so the step itself must take it
            // over.
            editor->setText(edit.typed);
            step.run(*frame);
            // After every step the editor is gone, the typed value is in the table, and no message
            // was shown.
            EXPECT_EQ(cellEditor(grid), nullptr);
            EXPECT_EQ(GetIBSQLResult(db(), edit.field, QString("select %1 from T_GRIDTEST where ID = 2").arg(edit.field)).toString(),
                      QString(edit.stored));
            EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastMessage();
        }
}

TEST_F(GridFrame, ReopenedOnOtherDataTheFilterBarHasOneEditPerColumnAndTheTitlesShow)
{
    // As in a modal window opened from another: the replaced filter edits are not deleted
    // before that window ends, and must not cover the titles meanwhile.
    auto frame = open();
    frame->show();
    // The same frame is reopened on a select with two fields, so the filter bar must show two
    // edits.
    frame->OpenIB("select NAME, ORT from T_GRIDTEST", "", "GRIDTEST2", "tester", db());
    FilterHeader* header = frame->Grid()->filterHeader();
    int visible = 0;
    for (QLineEdit* edit : header->findChildren<QLineEdit*>())
        visible += edit->isVisible() ? 1 : 0;
    EXPECT_EQ(visible, 2);
    EXPECT_EQ(frame->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString().left(4), "NAME");
}

TEST_F(GridFrame, CellColoursOfHostMarksAndRows)
{
    auto frame = open();
    // The handler colours only the NAME cell of Zander red, so the other cells of that row keep
    // the row colour.
    frame->setCellParamsHandler([](const CellContext& cell, CellColors& colors) {
        if (cell.fieldName == "NAME" && cell.value.toString() == "Zander")
            colors.background = Qt::red;
    });
    const int name = frame->ColumnByName("NAME");
    const int zander = rowOfId(*frame, 3);
    EXPECT_EQ(frame->GridGetCellParams(zander, name).background, QColor(Qt::red));
    EXPECT_EQ(frame->model()->data(frame->model()->index(zander, name), Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    // Row colours alternate by record number counted from 1: Zander at row index 2 is record 3 and
    // gets the odd colour, and row index 1 is record 2, even.
    EXPECT_EQ(frame->GridGetCellParams(zander, 0).background, toQColor(GridColors::DefaultOdd));  // record 3
    EXPECT_EQ(frame->GridGetCellParams(1, 0).background, toQColor(GridColors::DefaultEven));
    // A marked row shows the mark colour with white text, overriding the handler's red.
    frame->toggleMark(zander);
    const CellColors marked = frame->GridGetCellParams(zander, name);
    EXPECT_EQ(marked.background, toQColor(GridColors::DefaultMark));
    EXPECT_EQ(marked.font, QColor(Qt::white));

    GridColors colors;
    colors.oddColor = 0x0000FF;  // red as $00BBGGRR
    frame->setColors(colors);
    // Row 0 is record 1, an odd row, so the new odd colour applies.
    EXPECT_EQ(frame->GridGetCellParams(0, 0).background, QColor(Qt::red));
}

TEST_F(GridFrame, NavigatorDeleteAsksAboutMarkedRows)
{
    auto frame = open();
    frame->toggleMark(rowOfId(*frame, 2));
    frame->toggleMark(rowOfId(*frame, 4));
    // The current row is ID 1, which is not marked, so it can be shown that "Nein" spares it as
    // well.
    frame->CD().setCurrentRow(rowOfId(*frame, 1));
    // "Nein" deletes nothing, neither the marked rows nor the current one.
    m_prompter.expectQuestion(Prompter::Answer::No);
    frame->NavigatorDeleteRecord();
    EXPECT_EQ(m_prompter.questions(), QStringList{"Alle markierten Zeilen löschen ?"});
    EXPECT_EQ(column(*frame, "ID"), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(frame->markedKeys("ID"), (QList<qint64>{2, 4}));

    m_prompter.expectQuestion(Prompter::Answer::Yes);
    // Yes deletes both marked rows, 2 and 4, and clears the marks. With no marks left, the next
    // delete asks about the current record instead.
    frame->NavigatorDeleteRecord();
    EXPECT_EQ(column(*frame, "ID"), (QStringList{"1", "3", "5"}));
    EXPECT_TRUE(frame->markedRows().empty());

    m_prompter.expectQuestion(Prompter::Answer::No);
    frame->NavigatorDeleteRecord();
    EXPECT_EQ(m_prompter.questions().last(), "Datensatz löschen?");
    EXPECT_EQ(frame->CD().rowCount(), 3);
    // The deletions are written when the dataset closes, leaving three rows in the table.
    ASSERT_TRUE(frame->CloseDataset());
    EXPECT_EQ(GetIBSQLResult(db(), "N", "select count(*) as N from T_GRIDTEST").toInt(), 3);
}

// Lists read single rows again instead of reopening: the count follows rows added, deleted or
// dropped by such a read, and stays as it is while a filter hides rows.
TEST_F(GridFrame, TheRecordCountFollowsAddedAndRemovedRowsButNotFilters)
{
    auto frame = open();
    RecordSet& set = frame->CD();
    // Processes pending events before reading the label, so the text read includes any update
    // still waiting in the event loop.
    const auto count = [&] {
        QCoreApplication::processEvents();
        return frame->lCount()->text();
    };
    // An appended, posted row raises the count from 5 to 6, and deleting ID 1 after the scripted
    // Yes lowers it back to 5.
    set.append();
    set.setValue("ID", 6);
    set.setValue("NAME", "Neu");
    set.setValue("ORT", "Köln");
    set.post();
    EXPECT_EQ(count(), "6");

    m_prompter.expectQuestion(Prompter::Answer::Yes);
    set.setCurrentRow(rowOfId(*frame, 1));
    frame->NavigatorDeleteRecord();
    EXPECT_EQ(count(), "5");

    // The filter hides rows but the count stays 5.
    frame->GridFilterApply(frame->ColumnByName("ORT"), "köln");
    EXPECT_LT(set.rowCount(), 5);
    EXPECT_EQ(count(), "5");

    // Another seat moved row 2 out of the list's select.
    auto koeln = open("select ID, NAME, ORT from T_GRIDTEST where ORT='Köln'");
    const QString before = koeln->lCount()->text();
    ASSERT_TRUE(ExecuteIBSQL(db(), "update T_GRIDTEST set ORT='Bonn' where ID=2"));
    // The changed row is located first, then re-read alone; as it no longer matches the select it
    // is dropped and the count falls by one.
    ASSERT_TRUE(koeln->CD().locate("ID", 2));
    ASSERT_TRUE(koeln->ApplyAndRefreshRow("ID", 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(koeln->lCount()->text(), QString::number(before.toInt() - 1));
}

TEST_F(GridFrame, HostButtonsAndMenus)
{
    auto frame = open();
    QMenu menu;
    menu.addAction("Eintrag");
    // Button 1 has a menu and no handler, button 2 has neither, and button 3 has only a click
    // handler; button 4 is never set up and stays hidden.
    frame->setupUB(1, "Liste", "Listen", {}, &menu);
    frame->setupUB(2, "Leer", "ohne Menü");
    int clicked = 0;
    frame->setupUB(3, "Eigen", "eigener Klick", [&] { ++clicked; });
    // UbtClick returns true when the button has a menu to show, and the test hides that menu at
    // once. A button with neither menu nor handler returns false.
    EXPECT_TRUE(frame->UbtClick(frame->UB(1)));
    menu.hide();
    EXPECT_FALSE(frame->UbtClick(frame->UB(2)));
    frame->UB(3)->click();
    EXPECT_EQ(clicked, 1);
    EXPECT_TRUE(frame->UB(1)->isVisibleTo(frame.get()));
    EXPECT_FALSE(frame->UB(4)->isVisibleTo(frame.get()));

    // The print button is hidden while the print menu is empty, and PrintMenuClear hides it again.
    // The item keeps the number passed in as its data and is checked once triggered.
    EXPECT_FALSE(frame->btPrint()->isVisibleTo(frame.get()));
    int printed = 0;
    QAction* item = frame->AddPrintMenuItem("Mitgliederliste", "druckt die Liste", [&] { ++printed; }, 7);
    EXPECT_TRUE(frame->btPrint()->isVisibleTo(frame.get()));
    EXPECT_EQ(item->data().toInt(), 7);
    item->trigger();
    EXPECT_EQ(printed, 1);
    EXPECT_TRUE(item->isChecked());
    frame->PrintMenuClear();
    EXPECT_TRUE(frame->prntMenu()->actions().isEmpty());
    EXPECT_FALSE(frame->btPrint()->isVisibleTo(frame.get()));
    // The first function menu item makes btFunc visible.
    frame->AddFMenuItem("Serienbrief", "", {});
    EXPECT_TRUE(frame->btFunc()->isVisibleTo(frame.get()));
}

TEST_F(GridFrame, NavigatorFilterPatterns)
{
    auto frame = open();
    // Conditions are patterns per field: NAME containing "er" and ORT starting with B leaves
    // Müller and Zander. Becker and Adler also contain "er" but are in Aachen and Köln. An empty
    // list removes the filter.
    frame->setFilterConditions({{"NAME", "%er%"}, {"ORT", "B%"}});
    EXPECT_EQ(column(*frame, "NAME"), (QStringList{"Müller", "Zander"}));
    frame->setFilterConditions({});
    EXPECT_EQ(frame->CD().rowCount(), 5);
}

TEST_F(GridFrame, PropertiesDialogShowsAndRestoresColumns)
{
    auto frame = open();
    auto columns = frame->currentColumns();
    // ORT is hidden before the dialog opens, so its entry starts unticked.
    columns[2].visible = false;  // ORT
    frame->applyColumns(columns);
    {
        TfGridProperties dialog(*frame);
        ASSERT_EQ(dialog.entries().size(), 4u);
        EXPECT_FALSE(dialog.entryTicked(2));
        // Ticking a column shows it at once, before OK or Cancel.
        dialog.setEntryVisible(2, true);
        EXPECT_FALSE(frame->Grid()->isColumnHidden(frame->ColumnByName("ORT")));
        // Entry 3 is BETRAG, a number column, so the number group is shown with its current
        // format: two decimals, thousands separator, and up to five decimals selectable.
        dialog.selectEntry(3);
        EXPECT_TRUE(dialog.numberGroupVisible());
        EXPECT_EQ(dialog.decimalsShown(), 2);
        EXPECT_TRUE(dialog.thousandsShown());
        EXPECT_EQ(dialog.maxDecimalsShown(), 5);
        dialog.setTitle("Betrag");
        dialog.setFixedColumns(2);
        // Cancel undoes the visibility and the title, but the number of fixed columns set in the
        // dialog is kept.
        dialog.cancelClick();
    }
    EXPECT_TRUE(frame->Grid()->isColumnHidden(frame->ColumnByName("ORT")));
    EXPECT_EQ(frame->currentColumns()[3].title, "BETRAG");
    EXPECT_EQ(frame->fixedColumns(), 2);  // stays after Cancel
    {
        TfGridProperties dialog(*frame);
        dialog.selectEntry(1);
        EXPECT_FALSE(dialog.numberGroupVisible());
        dialog.setTitle("Nachname");
        dialog.selectEntry(3);
        // No thousands separator and no decimals: 20000 cents are then shown as 200.
        dialog.setNumberFormat(false, 0);
        dialog.okClick();
    }
    EXPECT_EQ(frame->currentColumns()[1].title, "Nachname");
    EXPECT_EQ(frame->model()->data(frame->model()->index(rowOfId(*frame, 2), 3), Qt::DisplayRole).toString(), "200");
    EXPECT_TRUE(frame->GetGridColumnDefs().contains("Nachname"));
    {
        // standardClick asks before resetting, and the scripted Yes lets it restore the default
        // columns; the dialog then ends Rejected.
        m_prompter.expectQuestion(Prompter::Answer::Yes);
        TfGridProperties dialog(*frame);
        dialog.standardClick();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(frame->currentColumns()[1].title, "NAME");
}

TEST_F(GridFrame, ExportDialogProposesNameAndAsksBeforeOverwriting)
{
    auto frame = open();
    QTemporaryDir dir;
    TfmyExport2 dialog(*frame);
    dialog.setOpenAfterExport(false);
    dialog.setExportpath(dir.path());
    // The proposed file name drops the "T_" of the table name and adds the format's upper-case
    // extension; no export is possible until a format is chosen.
    dialog.setFilename("T_MITGL");
    EXPECT_FALSE(dialog.exportEnabled());
    // Index 0 is the old Excel format, 1 the newer one, and 5 the semicolon text file, as the
    // proposed extensions show.
    dialog.chooseFormat(0);
    EXPECT_TRUE(dialog.exportEnabled());
    EXPECT_EQ(dialog.exportFile(), dir.path() + "/MITGL.XLS");
    dialog.chooseFormat(1);
    EXPECT_EQ(dialog.exportFile(), dir.path() + "/MITGL.XLSX");
    EXPECT_EQ(dialog.sqlTableName(), "T_MITGL");
    dialog.chooseFormat(5);
    EXPECT_EQ(dialog.exportFile(), dir.path() + "/MITGL.CSV");
    ASSERT_TRUE(dialog.exportClick());
    QFile file(dialog.exportFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Özdemir's row with 700 cents written as 7,00 confirms a semicolon-separated export with
    // German amounts.
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains("Özdemir;Köln;7,00"));
    file.close();

    // The file now exists, so a second export asks before overwriting, and No cancels it with a
    // false result.
    m_prompter.expectQuestion(Prompter::Answer::No);
    EXPECT_FALSE(dialog.exportClick());
    EXPECT_EQ(m_prompter.questions(), QStringList{"Datei existiert schon!\nÜberschreiben?"});
}

// "nach Export öffnen" hands the file to the desktop; when no program takes it, the user is
// told so and where the file is.
TEST_F(GridFrame, AnExportNoProgramOpensIsReported)
{
    auto frame = open();
    QTemporaryDir dir;
    TfmyExport2 dialog(*frame);
    dialog.setExportpath(dir.path());
    dialog.setFilename("T_MITGL");
    // The CSV format is found by its extension, so the test does not depend on its position in the
    // list.
    dialog.chooseFormat(int(std::find_if(TfmyExport2::formats().begin(), TfmyExport2::formats().end(),
                                         [](const auto& f) { return f.extension == "CSV"; })
                            - TfmyExport2::formats().begin()));
    // The scripted prompter reports the document as opened and records its path; with false it
    // reports failure, and the dialog must then tell the user where the file was saved.
    m_prompter.setDocumentsOpen(true);
    ASSERT_TRUE(dialog.exportClick());
    EXPECT_EQ(m_prompter.openedDocuments(), QStringList{dir.path() + "/MITGL.CSV"});
    EXPECT_TRUE(m_prompter.messages().isEmpty());

    m_prompter.setDocumentsOpen(false);
    m_prompter.expectQuestion(Prompter::Answer::Yes);  // overwrite
    ASSERT_TRUE(dialog.exportClick());
    ASSERT_FALSE(m_prompter.messages().isEmpty());
    EXPECT_EQ(m_prompter.lastMessage().text,
              "Keine Anwendung für MITGL.CSV gefunden.\nDie Datei ist gespeichert: " + dir.path() + "/MITGL.CSV");
}

// "Assistent": the columns, separator, encoding and title row the user chooses.
TEST_F(GridFrame, TheExportAssistantWritesTheChosenColumnsAsChosen)
{
    // The explicit ORDER BY fixes the row order of the expected file.
    auto frame = open("select ID, NAME, ORT, BETRAG from T_GRIDTEST order by ID");
    QTemporaryDir dir;
    const QString file = dir.filePath("MITGL.CSV");
    TfExportAssistent assistent(*frame, file);
    QListWidget* columns = assistent.columnList();
    ASSERT_EQ(columns->count(), 4);
    EXPECT_EQ(columns->item(1)->checkState(), Qt::Checked);
    // ID and BETRAG are unticked, so only NAME and ORT are written, in that order, separated by
    // "|".
    columns->item(0)->setCheckState(Qt::Unchecked);  // ID
    columns->item(3)->setCheckState(Qt::Unchecked);  // BETRAG
    assistent.separatorBox()->setCurrentIndex(assistent.separatorBox()->findData("|"));
    assistent.encodingBox()->setCurrentIndex(1);
    ASSERT_TRUE(assistent.exportClick());
    // The expected bytes show the encoding chosen at index 1, with no byte order mark; lines end
    // with CR LF, including the last.
    EXPECT_EQ(readFile(file), QByteArray("NAME|ORT\r\nM\xFCller|Berlin\r\nAdler|K\xF6ln\r\nZander|Berlin\r\n"
                                         "Becker|Aachen\r\n\xD6zdemir|K\xF6ln\r\n"));

    m_prompter.expectQuestion(Prompter::Answer::Yes);  // overwrite
    // Second export: no title row, encoding index 0 and ";" as separator; the file then starts
    // with a byte order mark and the first data row.
    assistent.titleRowBox()->setChecked(false);
    assistent.encodingBox()->setCurrentIndex(0);
    assistent.separatorBox()->setCurrentIndex(assistent.separatorBox()->findData(";"));
    ASSERT_TRUE(assistent.exportClick());
    EXPECT_TRUE(readFile(file).startsWith("\xEF\xBB\xBFM\xC3\xBCller;Berlin\r\n"));
}

// A grid's rows are members, plots, invoices: every file its export writes, the assistant's
// included, is the owner's alone whatever the umask.
TEST_F(GridFrame, EveryExportFileIsTheOwnersAlone)
{
    auto frame = open();
    QTemporaryDir dir;
    // A umask of 022 would normally give new files mode 0644, so 0600 shows the export sets the
    // mode itself. The previous mask is restored at the end.
    const mode_t previousMask = ::umask(022);
    // Returns the permission bits of a file, or -1 when stat fails.
    const auto modeOf = [](const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
    };
    for (size_t i = 0; i < TfmyExport2::formats().size(); ++i) {
        const TfmyExport2::Format& format = TfmyExport2::formats()[i];
        // The clipboard format writes no file and is skipped.
        if (format.format == ExportFormat::Clipboard)
            continue;
        SCOPED_TRACE(format.caption.toStdString());
        TfmyExport2 dialog(*frame);
        dialog.setOpenAfterExport(false);
        // Each format gets its own not-yet-existing subfolder, so every export also creates its
        // folder.
        dialog.setExportpath(dir.filePath(QString::number(i)) + u'/');
        dialog.setFilename("T_MITGL");
        dialog.chooseFormat(int(i));
        EXPECT_TRUE(dialog.exportClick());
        EXPECT_EQ(modeOf(dialog.exportFile()), 0600);
    }
    const QString assisted = dir.filePath("assistent.csv");
    TfExportAssistent assistent(*frame, assisted);
    EXPECT_TRUE(assistent.exportClick());
    EXPECT_EQ(modeOf(assisted), 0600);
    ::umask(previousMask);
}

// After a form edited a row the list writes it and reads that row alone: its joined values
// are right, the marks, order and the place stay, the other rows are not read again.
TEST_F(GridFrame, AfterAFormTheRowIsWrittenAndReadAgainAloneWithItsJoinedValues)
{
    // A second table joined to the list supplies LAND, which must follow a row's changed ORT when
    // that row alone is read again.
    ASSERT_TRUE(ExecuteIBSQL(db(), "create table T_GRIDPLACE (ORT varchar(30) not null primary key, LAND varchar(2))"));
    for (const auto& [ort, land] : {std::pair{"Berlin", "BE"}, {"Köln", "NW"}, {"Aachen", "NW"}})
        ASSERT_TRUE(ExecuteIBSQL(db(), "insert into T_GRIDPLACE values (?, ?)", {ort, land}));
    auto frame = open("select G.ID, G.NAME, G.ORT, G.BETRAG, P.LAND from T_GRIDTEST G "
                      "left join T_GRIDPLACE P on P.ORT=G.ORT");
    RecordSet& set = frame->CD();
    frame->GridTitleClick(frame->ColumnByName("NAME"), false);
    // Rows are marked through their ids, and the insert of ID 6 behind the list's back shows
    // whether the whole select is read again.
    set.setMarked(set.idAt(rowOfId(*frame, 2)), true);
    set.setMarked(set.idAt(rowOfId(*frame, 5)), true);
    ASSERT_TRUE(ExecuteIBSQL(db(), "insert into T_GRIDTEST values (6, 'Neu', 'Köln', 1)"));

    // The form moves Zander from Berlin to Köln.
    set.locate("ID", 3);
    set.edit();
    set.setValue("ORT", "Köln");
    set.post();
    ASSERT_TRUE(frame->ApplyAndRefreshRow("ID", 3));
    EXPECT_EQ(GetIBSQLResult(db(), "ORT", "select ORT from T_GRIDTEST where ID=3").toString(), "Köln");
    EXPECT_EQ(set.value("ID").toInt(), 3);
    // The re-read row carries the joined value for Köln, while the NAME order, the marks on 2 and
    // 5 and the current row are unchanged.
    EXPECT_EQ(set.value("LAND").toString(), "NW");
    EXPECT_EQ(column(*frame, "NAME"), (QStringList{"Adler", "Becker", "Müller", "Özdemir", "Zander"}));
    EXPECT_EQ(frame->markedKeys("ID"), (QList<qint64>{2, 5}));
    EXPECT_EQ(rowOfId(*frame, 6), -1);  // no reread

    // A row the select no longer delivers leaves the list, as after a reread.
    auto berlin = open("select ID, NAME, ORT from T_GRIDTEST where ORT='Berlin'");
    RecordSet& rows = berlin->CD();
    ASSERT_EQ(rows.rowCount(), 1);
    rows.locate("ID", 1);
    rows.edit();
    rows.setValue("ORT", "Köln");
    rows.post();
    ASSERT_TRUE(berlin->ApplyAndRefreshRow("ID", 1));
    // Once written, the row no longer matches the select, so it leaves the list and no change
    // remains pending.
    EXPECT_EQ(rows.rowCount(), 0);
    EXPECT_EQ(rows.changeCount(), 0);
}

TEST_F(GridFrame, ExportDialogProposesTheExportFolderAndMakesItWhenMissing)
{
    auto frame = open();
    QTemporaryDir dir;
    // A folder name with spaces and an umlaut that does not exist yet; index 3 is the OpenDocument
    // spreadsheet format.
    const QString folder = dir.filePath("Exporte für Vorstand");
    setSharedExportFolder(folder);
    {
        TfmyExport2 dialog(*frame);
        dialog.setOpenAfterExport(false);
        dialog.setFilename("T_MITGL");
        dialog.chooseFormat(3);
        EXPECT_EQ(dialog.exportFile(), folder + "/MITGL.ODS");
        ASSERT_TRUE(dialog.exportClick()) << m_prompter.lastMessage();
        EXPECT_TRUE(QFileInfo(folder + "/MITGL.ODS").size() > 0);
    }
    // The process-wide setting is cleared so later tests fall back to the home directory folder.
    setSharedExportFolder(QString());
}

} // namespace

namespace {

// A press and release at the cell's centre, as a single click.
void clickCell(QTableView* view, const QModelIndex& index)
{
    const QPoint at = view->visualRect(index).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, view->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &release);
}

} // namespace

TEST_F(GridFrame, FixedColumnsStayAtTheLeftWhileTheOthersScroll)
{
    {
        auto frame = open();
        // 600 pixels is less than the four 250-pixel columns set below, so the grid can scroll
        // horizontally.
        frame->resize(600, 150);  // three rows and not all columns in sight
        frame->show();
        auto columns = frame->currentColumns();
        for (GridColumnDef& c : columns)
            c.width = 250;
        frame->applyColumns(columns);
        {
            TfGridProperties dialog(*frame);
            dialog.setFixedColumns(2);
            dialog.okClick();
        }
        QCoreApplication::processEvents();
        GridView* grid = frame->Grid();
        QTableView* frozen = grid->frozenView();
        ASSERT_NE(frozen, nullptr);
        EXPECT_TRUE(frozen->isVisible());
        const int id = frame->ColumnByName("ID");
        const int name = frame->ColumnByName("NAME");
        const int ort = frame->ColumnByName("ORT");
        const int betrag = frame->ColumnByName("BETRAG");
        // With two columns frozen, the frozen view shows ID and NAME, hides the others, is 2 × 250
        // = 500 wide, and shares the grid's selection model.
        EXPECT_EQ(grid->frozenColumns(), (QList<int>{id, name}));
        EXPECT_TRUE(frozen->isColumnHidden(ort));
        EXPECT_EQ(frozen->width(), 500);
        EXPECT_EQ(frozen->selectionModel(), grid->selectionModel());

        // Scrolled to the right, the frozen columns stay where they were; the others pass under.
        const QPoint left = frozen->pos();
        // The grid is scrolled fully to the right. The frozen view keeps its position and its
        // columns at 0 and 250, while the grid's own ID column moves to a negative offset.
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
        QCoreApplication::processEvents();
        EXPECT_GT(grid->horizontalScrollBar()->value(), 0);
        EXPECT_EQ(frozen->pos(), left);
        EXPECT_EQ(frozen->columnViewportPosition(id), 0);
        EXPECT_EQ(frozen->columnViewportPosition(name), 250);
        EXPECT_LT(grid->columnViewportPosition(id), 0);

        // The keyboard crosses between both parts; a scrolling cell comes out from under the
        // frozen ones.
        grid->setFocus();
        grid->setCurrentIndex(frame->model()->index(0, betrag));
        // Left from BETRAG reaches ORT, which is scrolled into view to the right of the 500-pixel
        // frozen part. The next Left crosses into the frozen NAME, whose current index follows the
        // grid's, and Right comes back.
        typeInto(grid, Qt::Key_Left);
        EXPECT_EQ(grid->currentIndex().column(), ort);
        EXPECT_GE(grid->visualRect(grid->currentIndex()).left(), 500);
        typeInto(grid, Qt::Key_Left);
        EXPECT_EQ(grid->currentIndex().column(), name);
        EXPECT_EQ(frozen->currentIndex(), grid->currentIndex());
        typeInto(grid, Qt::Key_Right);
        EXPECT_EQ(grid->currentIndex().column(), ort);
        EXPECT_GE(grid->visualRect(grid->currentIndex()).left(), 500);

        // Typing into a frozen cell edits it where it can be seen.
        grid->setCurrentIndex(frame->model()->index(0, name));
        // F2 on a frozen cell opens the editor in the frozen view, where the cell is visible, not
        // in the grid underneath.
        typeInto(grid, Qt::Key_F2);
        bool frozenEditor = false;
        for (QLineEdit* editor : frozen->viewport()->findChildren<QLineEdit*>())
            frozenEditor = frozenEditor || editor->isVisible();
        EXPECT_TRUE(frozenEditor);
        EXPECT_FALSE(editing(grid));
        // Closes that editor and cancels the edit, so nothing is pending for the close at the end.
        frozen->closePersistentEditor(grid->currentIndex());
        frame->CD().cancel();

        // Rows scroll together; a click into the frozen part moves the current row.
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        EXPECT_GT(grid->verticalScrollBar()->value(), 0);
        EXPECT_EQ(frozen->verticalScrollBar()->value(), grid->verticalScrollBar()->value());
        EXPECT_EQ(frozen->rowViewportPosition(4), grid->rowViewportPosition(4));
        clickCell(frozen, frame->model()->index(4, name));
        EXPECT_EQ(frame->CD().currentRow(), 4);
        EXPECT_EQ(grid->currentIndex(), frame->model()->index(4, name));
        grid->verticalHeader()->resizeSection(4, 40);
        EXPECT_EQ(frozen->rowHeight(4), 40);

        // Widths, order, titles and sorting follow the grid.
        grid->horizontalHeader()->resizeSection(name, 120);
        EXPECT_EQ(frozen->columnWidth(name), 120);
        EXPECT_EQ(frozen->width(), 370);
        // A title click in the frozen header sorts the grid, here NAME ascending.
        emit frozen->horizontalHeader()->sectionClicked(name);
        EXPECT_EQ(frame->Felder().direction("NAME"), "A");
        // Frozen columns are the first two visible in display order: ORT moved to the front gives
        // ORT and ID, and hiding ORT again gives ID and NAME.
        grid->horizontalHeader()->moveSection(grid->horizontalHeader()->visualIndex(ort), 0);
        EXPECT_EQ(grid->frozenColumns(), (QList<int>{ort, id}));
        EXPECT_FALSE(frozen->isColumnHidden(ort));
        EXPECT_TRUE(frozen->isColumnHidden(name));
        EXPECT_EQ(frozen->horizontalHeader()->visualIndex(ort), 0);
        grid->setColumnHidden(ort, true);
        EXPECT_EQ(grid->frozenColumns(), (QList<int>{id, name}));

        // The filter bar of the frozen columns is the grid's.
        const auto filter = frozen->horizontalHeader()->findChildren<QLineEdit*>();
        EXPECT_EQ(std::count_if(filter.begin(), filter.end(), [](QLineEdit* e) { return e->isVisible(); }), 2);
        grid->filterHeader()->setFilterText(name, "X");
        EXPECT_EQ(static_cast<FilterHeader*>(frozen->horizontalHeader())->filterText(name), "X");
        grid->filterHeader()->setFilterText(name, QString());
        ASSERT_TRUE(frame->CloseDataset());
    }
    EXPECT_TRUE(m_store.read("TESTER", "GRIDTEST").startsWith("5,6,2,"));

    // Reopened, the stored layout freezes them again; 0 unfreezes.
    auto again = open();
    again->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(again->fixedColumns(), 2);
    ASSERT_NE(again->Grid()->frozenView(), nullptr);
    EXPECT_TRUE(again->Grid()->frozenView()->isVisible());
    EXPECT_EQ(again->Grid()->frozenColumns().size(), 2);
    again->setFixedColumns(0);
    EXPECT_FALSE(again->Grid()->frozenView()->isVisible());
    EXPECT_TRUE(again->Grid()->frozenColumns().isEmpty());
    EXPECT_EQ(m_prompter.messages().size(), 0);
}

TEST_F(GridFrame, ARefusedRowIsShownAloneAndCorrectedOrSkippedWhileTheOthersAreWritten)
{
    // Refused rows are decided through DecideRefusedRow for the rest of the test; the
    // ReconcileDialog it opens is answered by answerModal below.
    ScopedRowDecider decider(DecideRefusedRow);
    auto frame = open();
    GridTableModel* model = frame->model();
    const int betrag = frame->ColumnByName("BETRAG");
    // Row ID 1 gets a value the table's check refuses, and row ID 2 a valid one; both are pending
    // after the post.
    ASSERT_TRUE(model->setData(model->index(rowOfId(*frame, 1), betrag), "-1", Qt::EditRole));
    ASSERT_TRUE(model->setData(model->index(rowOfId(*frame, 2), frame->ColumnByName("NAME")), "Adlerhorst", Qt::EditRole));
    frame->CD().post();

    QStringList seen;
    // The handler runs when the dialog shows. It records the title, the reason and row 3 of the
    // field table, which is BETRAG, then enters 2,50 and retries.
    test::answerModal<ReconcileDialog>([&](ReconcileDialog& dialog) {
        seen << dialog.windowTitle() << dialog.reason()->text();
        const QTableWidget* fields = dialog.fields();
        for (int column = 0; column < 3; ++column)
            seen << fields->item(3, column)->text();
        dialog.setValueText(frame->CD().fieldIndex("BETRAG"), "2,50");
        dialog.retryClick();
    });
    EXPECT_TRUE(frame->CloseDataset());
    // The field row holds the field name, the refused value -1,00 and the value read from the
    // table, 10,50. After the retry the table holds 2,50, and the valid row was written as well.
    ASSERT_EQ(seen.size(), 5);
    EXPECT_EQ(seen[0], "Datensatz nicht gespeichert");
    EXPECT_TRUE(seen[1].startsWith("Der Datensatz konnte nicht gespeichert werden:\n")) << seen[1].toStdString();
    EXPECT_EQ(seen[2], "BETRAG");
    EXPECT_EQ(seen[3], "-1,00");
    EXPECT_EQ(seen[4], "10,50");
    EXPECT_EQ(GetIBSQLResult(db(), "BETRAG", "select BETRAG from T_GRIDTEST where ID = 1").toMoney(), Money::fromCents(250));
    EXPECT_EQ(GetIBSQLResult(db(), "NAME", "select NAME from T_GRIDTEST where ID = 2").toString(), "Adlerhorst");
    EXPECT_TRUE(m_prompter.messages().isEmpty());

    // Skipped, the row stays changed and the list does not close over it.
    auto again = open();
    // ID 3 gets a refused value and ID 4 a valid one; skipping the refused row still writes ID 4.
    ASSERT_TRUE(again->model()->setData(again->model()->index(rowOfId(*again, 3), betrag), "-3", Qt::EditRole));
    ASSERT_TRUE(again->model()->setData(again->model()->index(rowOfId(*again, 4), betrag), "4", Qt::EditRole));
    again->CD().post();
    test::answerModal<ReconcileDialog>([](ReconcileDialog& dialog) { dialog.skipClick(); });
    // A skipped row stays changed, so the close fails with one information message and ID 3 keeps
    // its stored 3,25.
    EXPECT_FALSE(again->CloseDataset());
    EXPECT_TRUE(again->CD().isOpen());
    EXPECT_EQ(again->CD().changeCount(), 1);
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(m_prompter.lastMessage().kind, ScriptedPrompter::MessageKind::Information);
    EXPECT_EQ(GetIBSQLResult(db(), "BETRAG", "select BETRAG from T_GRIDTEST where ID = 4").toMoney(), Money::fromInt(4));
    EXPECT_EQ(GetIBSQLResult(db(), "BETRAG", "select BETRAG from T_GRIDTEST where ID = 3").toMoney(), Money::fromCents(325));

    // Its change dropped in the dialog, the list closes.
    test::answerModal<ReconcileDialog>([](ReconcileDialog& dialog) { dialog.dropClick(); });
    EXPECT_TRUE(again->CloseDataset());
}

// Saving again is offered where it can succeed: not for a row another seat changed or deleted
// since it was read (the same values would be refused again).
TEST_F(GridFrame, SavingARefusedRowAgainIsOfferedOnlyWhereItCanSucceed)
{
    auto frame = open();
    // Only the status is set; the dialog is built straight from a RefusedRow with each kind of
    // error.
    RecordSet::Change change;
    change.status = RecordSet::RowStatus::Modified;
    const struct {
        ResolveError::Kind kind;
        bool offered;
    } cases[] = {{ResolveError::Kind::Stale, false}, {ResolveError::Kind::Conflict, true}, {ResolveError::Kind::Failed, true}};
    for (const auto& c : cases) {
        ReconcileDialog dialog(RefusedRow{frame->CD(), change, c.kind, QStringLiteral("abgelehnt")});
        const auto* retry = dialog.findChild<QPushButton*>(QStringLiteral("btRetry"));
        ASSERT_NE(retry, nullptr);
        EXPECT_EQ(retry->isEnabled(), c.offered) << int(c.kind);
        EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("btDrop"))->isEnabled());
    }
}

TEST_F(GridFrame, ApplyingIntoTheCallersTransactionStaysAllOrNothing)
{
    // Inside the caller's transaction a refused row must not be decided one by one; the decider
    // fails the test if it is called.
    ScopedRowDecider decider([](const RefusedRow&) {
        ADD_FAILURE() << "a row was decided alone inside the caller's transaction";
        return RowDecision{RowAction::Skip, {}};
    });
    auto frame = open();
    GridTableModel* model = frame->model();
    ASSERT_TRUE(model->setData(model->index(rowOfId(*frame, 2), frame->ColumnByName("NAME")), "Adlerhorst", Qt::EditRole));
    ASSERT_TRUE(model->setData(model->index(rowOfId(*frame, 1), frame->ColumnByName("BETRAG")), "-1", Qt::EditRole));
    frame->CD().post();
    auto transaction = frame->GetTransaction();
    // One refused row makes the whole apply throw ResolveError. After the rollback even the valid
    // rename is gone, and both changes remain pending.
    EXPECT_THROW(frame->ApplyPendingUpdates(*transaction), ResolveError);
    transaction->rollback();
    EXPECT_EQ(GetIBSQLResult(db(), "NAME", "select NAME from T_GRIDTEST where ID = 2").toString(), "Adler");
    EXPECT_EQ(frame->CD().changeCount(), 2);
    // Drops both pending changes before the frame goes out of scope.
    frame->CD().cancelUpdates();
}
