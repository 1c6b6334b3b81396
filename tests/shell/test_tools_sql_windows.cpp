// The SQL and table tools as windows on a test installation: the statement list with its
// filters and dialog, the script runner, the table access and the deletion dialog.

#include "ModalDialogs.h"
#include "TestInstallation.h"

#include "shell/tools/SelectGuard.h"
#include "shell/ui/tools/TfDataDelete.h"
#include "shell/ui/tools/TfSQLMask.h"
#include "shell/ui/tools/TfSQLStatements.h"
#include "shell/ui/tools/TfSkriptEngine.h"
#include "shell/ui/tools/TfTabAccess.h"

#include "foundation/core/Error.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/tempdb/TempDatabase.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qel;
using Answer = Prompter::Answer;

namespace {

// Builds a data module on a test installation, connects it, checks the temp database and wires all
// three into env. showTable only collects the views the tools ask to show. Two clubs are seeded
// for every test.
class SqlWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dm = std::make_unique<TDM>(m_install.state);
        ASSERT_TRUE(m_dm->ConnectIB());
        ASSERT_TRUE(m_temp.CheckDatabase());
        env.state = &m_install.state;
        env.dm = m_dm.get();
        env.temp = &m_temp;
        env.showTable = [this](const TempTableView& view) { shown << view; };
        for (int i = 1; i <= 2; ++i)
            ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (?, ?, ?)"),
                                     {i, QStringLiteral("V%1").arg(i), QStringLiteral("Am Stadtpark %1").arg(i)}));
    }
    db::Database& main() { return m_dm->IB(); }
    int count(const QString& sql) { return GetIBSQLResult(main(), QStringLiteral("N"), sql).toInt(); }

    ScriptedPrompter prompter;
    ScopedPrompter scope{prompter};
    // m_install is declared before m_dm, so the data module, built from its state, is destroyed
    // first.
    test::TestInstallation m_install;
    std::unique_ptr<TDM> m_dm;
    TADBs m_temp;
    ToolsEnvironment env;
    QList<TempTableView> shown;
};

TEST_F(SqlWindows, StatementListFiltersByEditionAndDatabase)
{
    TfSQLStatements list(env);
    RecordSet& rows = list.grid()->CD();
    // Five statements are stored, and both the A and S filter buttons start checked.
    EXPECT_EQ(rows.rowCount(), 5);
    EXPECT_TRUE(list.button(QStringLiteral("A"))->isChecked());
    EXPECT_TRUE(list.button(QStringLiteral("S"))->isChecked());

    list.setEdition(StatementEdition::Federation);
    // Three statements are shared by both editions, and the fourth belongs to the edition chosen.
    EXPECT_EQ(rows.rowCount(), 4); // three for both editions, one for the federation's
    list.setEdition(StatementEdition::Club);
    EXPECT_EQ(rows.rowCount(), 4);
    // The club edition also checks its own VE button.
    EXPECT_TRUE(list.button(QStringLiteral("VE"))->isChecked());

    // Without the bookkeeping the filter stays on the main database.
    EXPECT_FALSE(list.setDatabaseFilter(StatementDatabase::Bookkeeping));
    // The refused switch leaves the main database filter and its S button as they were.
    EXPECT_EQ(list.databaseFilter(), StatementDatabase::Main);
    EXPECT_TRUE(list.button(QStringLiteral("S"))->isChecked());
}

TEST_F(SqlWindows, ANewStatementGetsItsDefaultsAndIsStoredWithOk)
{
    TfSQLStatements list(env);
    // The runner stands in for showing the mask, fills it as a user would and returns the dialog
    // code.
    list.setMaskRunner([](TfSQLMask& mask) {
        mask.nameEdit()->setText(QStringLiteral("Vereine mit V"));
        // setText does not emit textEdited in Qt, so the signal is emitted by hand to act like
        // typing.
        emit mask.nameEdit()->textEdited(mask.nameEdit()->text()); // as typed
        mask.sqlEdit()->setPlainText(QStringLiteral("select * from T_VEREINE where VNR starting with 'V'"));
        mask.okCancel()->ok();
        return int(QDialog::Accepted);
    });
    list.newStatement();
    VarArray row;
    // A new statement gets these defaults: an ID of at least 1000, PVERS VE, ART U, SQLTYP and DB
    // S, and today's date.
    ASSERT_TRUE(GetIBSQLResults(main(), QStringLiteral("ID,PVERS,ART,SQLTYP,DB,DATUM,SQLCMD"),
                                QStringLiteral("select ID, PVERS, ART, SQLTYP, DB, DATUM, SQLCMD from T_SQL_STATEMENTS "
                                               "where NAME = 'Vereine mit V'"),
                                row));
    EXPECT_GE(row[0].toInt(), 1000);
    EXPECT_EQ(row[1].toString(), QStringLiteral("VE"));
    EXPECT_EQ(row[2].toString(), QStringLiteral("U"));
    EXPECT_EQ(row[3].toString(), QStringLiteral("S"));
    EXPECT_EQ(row[4].toString(), QStringLiteral("S"));
    EXPECT_EQ(row[5].toDate(), QDate::currentDate());
    // After storing, the grid's current row is the new statement.
    EXPECT_EQ(list.grid()->CD().value(QStringLiteral("ID")).toInt(), row[0].toInt()); // found again

    // Cancel leaves the stored statement as it was.
    list.setMaskRunner([](TfSQLMask& mask) {
        mask.sqlEdit()->setPlainText(QStringLiteral("select 1 from RDB$DATABASE"));
        mask.okCancel()->cancel();
        return int(QDialog::Rejected);
    });
    list.editStatement();
    // No stored command starts with the cancelled text, so nothing was written.
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_SQL_STATEMENTS where SQLCMD starting with 'select 1 '")), 0);
}

TEST_F(SqlWindows, TheDialogRunsQueriesWithTheirParametersAndRefusesTheRest)
{
    TfSQLStatements list(env);
    list.setMaskRunner([this](TfSQLMask& mask) {
        QStringList asked;
        // The editor stands in for the parameter table. It records each name with the value it was
        // offered, then sets 'V2'.
        mask.setParameterEditor([&](QList<QPair<QString, QString>>& rows) {
            for (auto& [name, value] : rows) {
                asked << name + QLatin1Char('=') + value;
                value = QStringLiteral("'V2'");
            }
            return true;
        });
        mask.sqlEdit()->setPlainText(QStringLiteral("select VEREIN from T_VEREINE where VNR = :VNR or VEREIN = :VNR"));
        // The reports are split at commas and trimmed, and the empty entry after the last comma is
        // dropped.
        mask.reportsEdit()->setText(QStringLiteral("VEREINSLISTE, ETIKETTEN ,"));
        EXPECT_TRUE(mask.run());
        EXPECT_TRUE(mask.run()); // the value typed before is offered again
        // :VNR appears twice but is asked once. The second run offers the 'V2' set in the first
        // run.
        EXPECT_EQ(asked, (QStringList{QStringLiteral(":VNR="), QStringLiteral(":VNR='V2'")}));

        mask.sqlEdit()->setPlainText(QStringLiteral("delete\nfrom T_VEREINE"));
        // The delete is refused with the select-only message and does not run.
        EXPECT_FALSE(mask.run());
        EXPECT_EQ(prompter.lastMessage().text, SelectOnlyMessage());
        mask.sqlEdit()->setPlainText(QStringLiteral("select * from T_VEREINE where VNR = 'keiner'"));
        // A select with no rows returns false and shows a message instead of a table.
        EXPECT_FALSE(mask.run());
        EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("Nichts gefunden"));
        mask.okCancel()->cancel();
        return int(QDialog::Rejected);
    });
    list.editStatement();
    // Only the two runs that found rows were shown.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].table, QStringLiteral("TEMP"));
    EXPECT_EQ(shown[0].reports, (QStringList{QStringLiteral("VEREINSLISTE"), QStringLiteral("ETIKETTEN")}));
    // The result was copied into the TEMP table of the temp database.
    EXPECT_EQ(m_temp.GetAbsSQLResult(QStringLiteral("VEREIN"), QStringLiteral("select VEREIN from TEMP")).toString(),
              QStringLiteral("Am Stadtpark 2"));
    // The refused delete left both clubs.
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_VEREINE")), 2);
}

// The value editor open in the parameter table, if any.
QLineEdit* valueEditor(QTableWidget* table)
{
    // findChildren also finds editors that are not shown, so only a visible one counts as open.
    for (QLineEdit* editor : table->viewport()->findChildren<QLineEdit*>())
        if (editor->isVisible())
            return editor;
    return nullptr;
}

void typeAndEnter(QLineEdit* editor, const QString& text)
{
    // Selecting all first makes the typed text replace a value already there, such as alt.
    editor->selectAll();
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        // A key event with key 0 but with text inserts that text into the editor.
        QKeyEvent key(type, 0, Qt::NoModifier, text);
        QApplication::sendEvent(editor, &key);
    }
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent key(type, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &key);
    }
    // Lets the table handle the Return before the caller looks for the next editor.
    QCoreApplication::processEvents();
}

TEST(ParameterTable, ValuesAreTypedAtOnceAndTheLastEnterRunsTheStatement)
{
    QList<QPair<QString, QString>> rows{{":VON", ""}, {":BIS", "alt"}};
    QStringList seen;
    // The callback runs while the dialog is modal. Before each value it expects an editor to be
    // open already. If none is open, it records that and rejects, so the test fails instead of
    // hanging.
    test::answerModal<QDialog>([&seen](QDialog& dialog) {
        auto* table = dialog.findChild<QTableWidget*>();
        for (const char* value : {"01067", "01099"}) {
            QCoreApplication::processEvents();
            QLineEdit* editor = valueEditor(table);
            if (!editor) {
                seen << "no editor";
                dialog.reject();
                return;
            }
            seen << table->item(table->currentRow(), 0)->text();
            typeAndEnter(editor, QString::fromLatin1(value));
        }
    });
    // True means the Enter on the last row accepted the dialog.
    ASSERT_TRUE(EditParameterTable(rows)) << qPrintable(seen.join(", "));
    // Editing starts on the first row and moves to the next after each Enter, with no click
    // needed.
    EXPECT_EQ(seen, (QStringList{":VON", ":BIS"}));
    // The old value alt was replaced.
    EXPECT_EQ(rows, (QList<QPair<QString, QString>>{{":VON", "01067"}, {":BIS", "01099"}}));
}

TEST_F(SqlWindows, ScriptRunnerAsksForTheCommitAndPausesWhenAsked)
{
    // A runner with no database refuses to run and shows a message.
    TfSkriptEngine none(nullptr, QString());
    none.scriptMemo()->setPlainText(QStringLiteral("delete from T_VEREINE;"));
    EXPECT_FALSE(none.execute());
    EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("Datenbank nicht zugewiesen oder nicht geöffnet"));

    TfSkriptEngine engine(&main(), QString());
    int pauses = 0;
    // The pause hook replaces the wait, so each statement counts one pause instead of blocking.
    engine.setPauseWait([&] { ++pauses; });
    engine.pauseBox()->setChecked(true);
    engine.scriptMemo()->setPlainText(QStringLiteral("insert into T_VEREINE (ID_VE, VEREIN) values (3, 'Neu');\n"
                                                     "update T_VEREINE set VNR = 'X' where ID_VE = 3;\n"));
    // The No to the commit rolls back, so there are still two clubs.
    prompter.expectQuestion(Answer::No);
    EXPECT_TRUE(engine.execute());
    EXPECT_EQ(pauses, 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_VEREINE")), 2);
    EXPECT_TRUE(engine.protocolMemo()->toPlainText().startsWith(QStringLiteral("Processed Statement INSERT\n")));

    engine.pauseBox()->setChecked(false);
    prompter.expectQuestion(Answer::Yes);
    // The second run gets a Yes, so its insert and update stay.
    EXPECT_TRUE(engine.execute());
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_VEREINE where VNR = 'X'")), 1);
    // Each run asked the commit question exactly once.
    EXPECT_EQ(prompter.questions(), (QStringList{QStringLiteral("Commit ausführen?"), QStringLiteral("Commit ausführen?")}));

    engine.scriptMemo()->setPlainText(QStringLiteral("select 1 from RDB$DATABASE;\nslect 2;"));
    EXPECT_EQ(engine.parse(), 1);
    EXPECT_TRUE(engine.errorMemo()->toPlainText().startsWith(QStringLiteral("Error Line # 2\nslect 2")));
    EXPECT_FALSE(engine.validate());
    EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("Invalid"));
    // A missing file only produces a message naming it.
    engine.loadScript(QStringLiteral("/nicht/da.sql"));
    EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("/nicht/da.sql nicht gefunden"));
}

TEST_F(SqlWindows, TableAccessListsTheProgramsTablesAndOpensOnlyThose)
{
    // T_LOGGING exists but must not be listed, so the list is not every table starting with T_.
    ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("create table T_LOGGING (ID integer)")));
    TfTabAccess access(env);
    QStringList tables;
    for (int i = 0; i < access.tables()->count(); ++i)
        tables << access.tables()->item(i)->text();
    EXPECT_TRUE(tables.contains(QStringLiteral("T_VEREINE")));
    EXPECT_TRUE(tables.contains(QStringLiteral("T_SQL_STATEMENTS")));
    EXPECT_FALSE(tables.contains(QStringLiteral("T_LOGGING")));
    EXPECT_FALSE(tables.contains(QStringLiteral("RDB$DATABASE")));

    access.openTable(QStringLiteral("T_VEREINE"));
    RecordSet& rows = access.grid()->CD();
    ASSERT_EQ(rows.rowCount(), 2);
    rows.first();
    rows.edit();
    rows.setValue(QStringLiteral("VEREIN"), QStringLiteral("Umbenannt"));
    rows.post();
    // writeData stores the row edited in the grid back to T_VEREINE.
    EXPECT_TRUE(access.writeData());
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_VEREINE where VEREIN = 'Umbenannt'")), 1);

    // A name that is not one of the listed tables is refused with an Error.
    EXPECT_THROW(access.openTable(QStringLiteral("T_VEREINE; drop table T_VEREINE")), Error);

    // env has no bookkeeping database, so that tab lists nothing and has no database.
    access.tabs()->setCurrentIndex(int(TfTabAccess::Target::Bookkeeping)); // no bookkeeping here
    EXPECT_EQ(access.tables()->count(), 0);
    EXPECT_EQ(access.database(), nullptr);
}

// After the script runner the grid shows no columns of a table it no longer holds.
TEST_F(SqlWindows, TableAccessEmptiesTheGridForTheScriptRunner)
{
    TfTabAccess access(env);
    access.openTable(QStringLiteral("T_VEREINE"));
    ASSERT_GT(access.grid()->model()->columnCount(), 0);
    // The script runner dialog is closed at once. The test only checks what runScript leaves in
    // the grid afterwards.
    test::answerModal<QDialog>([](QDialog& runner) { runner.reject(); });
    access.runScript();
    EXPECT_FALSE(access.grid()->CD().isOpen());
    EXPECT_EQ(access.grid()->model()->columnCount(), 0);
}

TEST_F(SqlWindows, TableAccessShowsTheTableNamesInFull)
{
    TfTabAccess access(env);
    // Showing the window and processing events gives the list its real size before it is measured.
    access.show();
    QApplication::processEvents();
    const QListWidget* list = access.tables();
    ASSERT_GT(list->count(), 0);
    // At the size the window opens with, T_LAUBENVER_PRSTAFFEL_TEMPLATE and its like are not cut off.
    EXPECT_GE(list->viewport()->width(), list->sizeHintForColumn(0));
    access.close();
}

TEST_F(SqlWindows, DeletionDialogAsksForTheYearAndTheGoAhead)
{
    TfDataDelete dialog(env);
    // Checking All checks every kind, and unchecking it clears them again.
    dialog.allBox()->setChecked(true);
    for (OldDataKind kind : OldDataKinds())
        EXPECT_TRUE(dialog.box(kind)->isChecked());
    dialog.allBox()->setChecked(false);
    EXPECT_FALSE(dialog.box(OldDataKind::Anlagen)->isChecked());

    dialog.deleteNow();
    // Without a year, nothing is asked or deleted, and only this message appears.
    EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("Bitte Jahr eingeben"));

    // An invoice dated before the chosen year, which the deletion must reach.
    ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("insert into T_VE_REKOPF (ID_RE, DATUM) values (1, '2019-05-01')")));
    dialog.yearEdit()->setValue(2020);
    dialog.box(OldDataKind::Rechnungen)->setChecked(true);
    prompter.expectQuestion(Answer::No);
    // The No leaves the invoice where it is.
    dialog.deleteNow();
    EXPECT_EQ(prompter.questions().last(), QStringLiteral("Löschen bis einschließlich 2020 jetzt ausführen?"));
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_VE_REKOPF")), 1);

    prompter.expectQuestion(Answer::Yes);
    dialog.deleteNow();
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_VE_REKOPF")), 0);
    // The Yes deletes it, and the message counts what was deleted per kind.
    EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("Gelöscht wurden:\nRechnungen: 1"));
}

} // namespace
