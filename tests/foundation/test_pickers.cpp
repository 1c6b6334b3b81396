// The selection module and its chooser dialog, answered by a scripted user.

#include "TestDatabase.h"

#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/db/DbError.h"
#include "foundation/grid/GridLayoutStore.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/pickers/TDM_QEL_SEL.h"
#include "foundation/pickers/ui/DialogChooser.h"
#include "foundation/pickers/ui/ScriptedChooserRunner.h"
#include "foundation/pickers/ui/TfrmSelect_Form_IB.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QCheckBox>

#include <gtest/gtest.h>

namespace qel {
namespace {

// Each test gets a database, a selection module whose chooser dialog is answered by a
// ScriptedChooserRunner in place of a person, an in-memory grid layout store, and a scripted
// prompter that collects the messages shown.
class Pickers : public test::DatabaseTest {
protected:
    Pickers()
    {
        m_state.CurrentUser = QStringLiteral("TESTER");
        // The raw pointer is taken before the runner is moved into the DialogChooser, because the
        // local unique_ptr is empty after the move.
        auto runner = std::make_unique<ScriptedChooserRunner>();
        m_user = runner.get();
        m_sel = std::make_unique<TDM_QEL_SEL>(db(), m_state,
                                              std::make_unique<DialogChooser>(&m_layouts, nullptr, std::move(runner)));
    }

    // ASSERT_TRUE in this void helper only leaves the helper, so a failed statement fails the test
    // but the calling test body goes on.
    void exec(const QString& sql, const VarArray& values = {}) { ASSERT_TRUE(ExecuteIBSQL(db(), sql, values)); }

    // Reads the field's text for each marked row, in the order marks() gives the row ids; called
    // from inspect steps while the dialog is open.
    static QStringList marked(TfrmSelect_Form_IB& dialog, const QString& field)
    {
        const RecordSet& set = dialog.frTab()->CD();
        QStringList values;
        for (RecordSet::RowId id : set.marks())
            values << set.valueOf(id, set.fieldIndex(field)).toString();
        return values;
    }

    AppState m_state;
    MemoryGridLayoutStore m_layouts;
    ScriptedPrompter m_prompter;
    // Declared after m_prompter, so it is built after it and destroyed before it.
    ScopedPrompter m_scope{m_prompter};
    ScriptedChooserRunner* m_user = nullptr;
    std::unique_ptr<TDM_QEL_SEL> m_sel;
};

TEST_F(Pickers, SingleRowPickerTakesTheFirstMarkedRow)
{
    // Three invoices of member 7 and one of member 8, so the offered row count shows the member
    // filter.
    for (const VarArray& invoice : {VarArray{10, "2401", 7}, VarArray{11, "2402", 7}, VarArray{12, "2403", 7},
                                    VarArray{13, "2404", 8}})
        exec("insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, DATUM) values (?, ?, ?, current_date)", invoice);

    // Three rows marked in the order 12, 10, 11: the first marked one is taken.
    m_user->mark("ID_RE", {"12", "10", "11"}).choose();
    // 10 and 11 are also marked, but the single-row picker returns only the ID_RE marked first.
    EXPECT_EQ(m_sel->Get_RE_ID_MG(7), 12);
    EXPECT_EQ(m_user->lastRows().size(), 3u);  // only the member's invoices were offered
    EXPECT_TRUE(m_sel->selection().empty());    // the picker emptied it again
    EXPECT_TRUE(m_user->allStepsUsed());
    EXPECT_TRUE(m_prompter.messages().isEmpty());

    // The dialog's position is kept under the picker's key and the user, the column layout
    // of all pickers under "QEL".
    EXPECT_EQ(GetIBSQLResult(db(), "N", "select count(*) as N from T_FORM_KOORD where FORM = ? and NAME = ?",
                             {"SFRM_RECHNUNG_MG", "TESTER"}).toInt(), 1);
    EXPECT_FALSE(m_layouts.read("TESTER", "QEL").isEmpty());
}

// Five invoices in states E, O, B, S and Z, with ids 21 to 25, go into both the member and the
// club invoice tables, so both pickers see the same states.
TEST_F(Pickers, InvoicePickersOfferOnlyInvoicesThatTakeCharges)
{
    int id = 20;
    for (const char* state : {"E", "O", "B", "S", "Z"}) {
        ++id;
        exec("insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, DATUM, STATUS) values (?, ?, 7, current_date, ?)",
             {id, QStringLiteral("24000070%1").arg(id - 20), state});
        exec("insert into T_VB_REKOPF (ID_RE, RENR, ID_VE, DATUM, STATUS) values (?, ?, 3, current_date, ?)",
             {id, QStringLiteral("24000030%1").arg(id - 20), state});
    }
    // Cancelling this picker gives 0, unlike the -1 of the form and list pickers in the cancel
    // test below.
    m_user->cancel();
    EXPECT_EQ(m_sel->Get_RE_ID_MG(7), 0);
    EXPECT_EQ(m_user->lastRows().size(), 3u) << "draft, open and paid; not cancelled or reset";
    m_user->cancel();
    EXPECT_EQ(m_sel->Get_RE_ID_VE(3), 0);
    EXPECT_EQ(m_user->lastRows().size(), 3u);
}

TEST_F(Pickers, ChooseWithNothingMarkedKeepsTheDialogOpen)
{
    exec("insert into T_AUSZEICHNUNG (AUSZEICHNUNG) values ('Ehrennadel in Gold')");
    exec("insert into T_AUSZEICHNUNG (AUSZEICHNUNG) values ('Ehrennadel in Silber')");
    bool openAfterwards = false;
    // The first choose has nothing marked, so the inspect step runs on the dialog that stayed
    // open, and the script then marks and chooses again.
    m_user->choose()
        .inspect([&](TfrmSelect_Form_IB& dialog) { openAfterwards = !dialog.isClosed() && dialog.isVisible(); })
        .mark("AUSZEICHNUNG", {"Ehrennadel in Silber"})
        .choose();
    QString award = QStringLiteral("alt");
    // It returns 0 and overwrites the old text "alt" with the chosen award.
    EXPECT_EQ(m_sel->GET_AUSZEICHNUNG(award), 0);
    EXPECT_EQ(award, "Ehrennadel in Silber");
    EXPECT_TRUE(openAfterwards);
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(m_prompter.lastMessage(), (ScriptedPrompter::Message{ScriptedPrompter::MessageKind::Error,
                                                                   "Nichts ausgewählt!"}));
}

// A double click on a row chooses it (a single-row picker takes it alone, whatever was
// marked before); Enter on a row chooses it when nothing is marked.
TEST_F(Pickers, ADoubleClickOrEnterOnARowChoosesIt)
{
    for (const char* award : {"Ehrennadel in Bronze", "Ehrennadel in Gold", "Ehrennadel in Silber"})
        exec("insert into T_AUSZEICHNUNG (AUSZEICHNUNG) values (?)", {QString::fromLatin1(award)});
    // Moves the record set's current row onto the row holding the value and returns its index,
    // used as the model row for the grid cell.
    auto rowOf = [](TfrmSelect_Form_IB& dialog, const char* value) {
        RecordSet& set = dialog.frTab()->CD();
        EXPECT_TRUE(set.locate("AUSZEICHNUNG", QString::fromLatin1(value))) << value;
        return set.currentRow();
    };
    // The button state is LeftButton for press and double click and NoButton after a release, as a
    // real mouse reports it.
    auto send = [](QWidget* target, QEvent::Type type, QPoint at) {
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };

    // Bronze is marked first; the double click on Silber must still give Silber alone.
    m_user->mark("AUSZEICHNUNG", {"Ehrennadel in Bronze"}).inspect([&](TfrmSelect_Form_IB& dialog) {
        GridView* grid = dialog.frTab()->Grid();
        const QModelIndex cell = grid->model()->index(rowOf(dialog, "Ehrennadel in Silber"), 0);
        const QPoint at = grid->visualRect(cell).center();
        // Press, release, double click and release is the order a real double click delivers.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease})
            send(grid->viewport(), type, at);
    });
    QString award;
    EXPECT_EQ(m_sel->GET_AUSZEICHNUNG(award), 0);
    EXPECT_EQ(award, "Ehrennadel in Silber");

    // Nothing is marked here: only the current index is set to Gold, and Return goes to the grid
    // itself.
    m_user->inspect([&](TfrmSelect_Form_IB& dialog) {
        GridView* grid = dialog.frTab()->Grid();
        grid->setCurrentIndex(grid->model()->index(rowOf(dialog, "Ehrennadel in Gold"), 0));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(grid, &enter);
    });
    EXPECT_EQ(m_sel->GET_AUSZEICHNUNG(award), 0);
    EXPECT_EQ(award, "Ehrennadel in Gold");
    EXPECT_TRUE(m_user->allStepsUsed());
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

// Each case scripts one answer, a cancel or the close box, before calling its picker. Get_RE_ID_MG
// gives 0 and all the others give -1. The out value is kept for forms and cost types, emptied for
// function and classes, and for member groups the groups are kept while the descriptions are
// emptied.
TEST_F(Pickers, CancelGivesMinusOneAndLeavesOrEmptiesTheOutValuesAsEachPickerSays)
{
    exec("insert into T_VE_REKOPF (ID_RE, RENR, ID_MG) values (1, '2401', 7)");
    exec("insert into T_VE_REFORM (ID_VE, FORMULAR, TYP) values (3, 'Standard', 'R')");
    exec("insert into T_KLASS_FLURST (KLASSE) values ('A')");
    exec("delete from T_KOST_ART"); // the shipped catalogue aside: a small known one
    exec("insert into T_KOST_ART (ID_KA, BEZUG, TEXT, STATUS) values (1000, 'M', 'Beitrag', 'A')");

    struct Case {
        const char* name;
        std::function<void(ScriptedChooserRunner&)> answer;
        std::function<void(TDM_QEL_SEL&)> check;
    };
    const auto cancel = [](ScriptedChooserRunner& r) { r.cancel(); };
    const auto closeBox = [](ScriptedChooserRunner& r) { r.closeBox(); };
    const Case cases[] = {
        {"invoice of a member, cancel", cancel, [](TDM_QEL_SEL& s) { EXPECT_EQ(s.Get_RE_ID_MG(7), 0); }},
        {"invoice of a member, close box", closeBox, [](TDM_QEL_SEL& s) { EXPECT_EQ(s.Get_RE_ID_MG(7), 0); }},
        {"member without invoices", cancel, [](TDM_QEL_SEL& s) { EXPECT_EQ(s.Get_RE_ID_MG(99), 0); }},
        {"invoice form", cancel,
         [](TDM_QEL_SEL& s) {
             QString form = QStringLiteral("Bisher");
             EXPECT_EQ(s.Get_RE_FORMULAR("VE", 3, form), -1);
             EXPECT_EQ(form, "Bisher");
         }},
        {"reminder form", closeBox,
         [](TDM_QEL_SEL& s) {
             QString form = QStringLiteral("Bisher");
             EXPECT_EQ(s.Get_MA_FORMULAR("VE", 3, form), -1);
             EXPECT_EQ(form, "Bisher");
         }},
        {"function", cancel,
         [](TDM_QEL_SEL& s) {
             QString function = QStringLiteral("Kassierer");
             EXPECT_EQ(s.GET_FUNKTION(function), -1);
             EXPECT_EQ(function, "");
         }},
        {"classes", cancel,
         [](TDM_QEL_SEL& s) {
             QString list = QStringLiteral("A");
             EXPECT_EQ(s.GET_KLASSEN(list), -1);
             EXPECT_EQ(list, "");
         }},
        {"cost types", cancel,
         [](TDM_QEL_SEL& s) {
             QString list = QStringLiteral("1000,");
             EXPECT_EQ(s.GET_KA(list, "M"), -1);
             EXPECT_EQ(list, "1000,");
         }},
        {"member groups", closeBox,
         [](TDM_QEL_SEL& s) {
             QString groups = QStringLiteral("A,"), descriptions = QStringLiteral("alt");
             EXPECT_EQ(s.Get_UmlageGruppe(groups, descriptions), -1);
             EXPECT_EQ(groups, "A,");
             EXPECT_EQ(descriptions, "");
         }},
    };
    // After each case the single scripted answer must be used up and the selection empty. This
    // holds even for member 99, who has no invoices.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.answer(*m_user);
        c.check(*m_sel);
        EXPECT_TRUE(m_user->allStepsUsed());
        EXPECT_TRUE(m_sel->selection().empty());
    }
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

// In the pre-selection text each value that ends with a comma marks the UGRUPPE row with that
// exact text; marks follow row order, not text order.
TEST_F(Pickers, PreSelectionMarksTheRowsWhoseValueEndsWithAComma)
{
    for (const char* group : {"A", "B", "C", "D"})
        exec("insert into T_UMLAGE_GRUPPE (UGRUPPE, BESCHREIBUNG) values (?, ?)",
             {group, QStringLiteral("Gruppe ") + group});
    struct Case {
        const char* preSelection;
        QStringList marked;
    };
    const Case cases[] = {
        {"A,C,", {"A", "C"}},
        {"A,C", {"A"}},        // text after the last comma is no value
        {"C,A,", {"A", "C"}},  // walked in row order
        {"", {}},
        {"X,", {}},
        {"a,", {}},            // compared as text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preSelection);
        QStringList seen;
        // The inspect step is queued before the cancel, so it sees the marks and the current row
        // as the dialog first shows them.
        m_user->inspect([&](TfrmSelect_Form_IB& dialog) {
            seen = marked(dialog, "UGRUPPE");
            EXPECT_EQ(dialog.frTab()->CD().currentRow(), 0);
        });
        m_user->cancel();
        QString groups = QString::fromUtf8(c.preSelection), descriptions;
        // The result is not checked here; only the marks recorded by the inspect step matter.
        m_sel->Get_UmlageGruppe(groups, descriptions);
        EXPECT_EQ(seen, c.marked);
    }

    // Chosen as pre-selected, plus one marked by the user afterwards.
    m_user->mark("UGRUPPE", {"D"}).choose();
    QString groups = QStringLiteral("C,A,"), descriptions;
    EXPECT_EQ(m_sel->Get_UmlageGruppe(groups, descriptions), 0);
    EXPECT_EQ(groups, "A,C,D");
    EXPECT_EQ(descriptions, "Gruppe A,Gruppe C,Gruppe D");
}

// Of the four cost types, only 1000 and 2000 are active with reference M; 3000 is inactive and
// 4000 has reference V.
TEST_F(Pickers, ListPickersJoinTheChosenValuesInMarkingOrder)
{
    exec("delete from T_KOST_ART"); // the shipped catalogue aside: a small known one
    exec("insert into T_KOST_ART (ID_KA, BEZUG, TEXT, STATUS) values (1000, 'M', 'Beitrag', 'A')");
    exec("insert into T_KOST_ART (ID_KA, BEZUG, TEXT, STATUS) values (2000, 'M', 'Wasser', 'A')");
    exec("insert into T_KOST_ART (ID_KA, BEZUG, TEXT, STATUS) values (3000, 'M', 'Alt', 'I')");
    exec("insert into T_KOST_ART (ID_KA, BEZUG, TEXT, STATUS) values (4000, 'V', 'Verband', 'A')");

    QStringList preMarked;
    m_user->inspect([&](TfrmSelect_Form_IB& dialog) { preMarked = marked(dialog, "ID_KA"); }).choose();
    QString costTypes = QStringLiteral("2000,");
    EXPECT_EQ(m_sel->GET_KA(costTypes, "M"), 0);
    EXPECT_EQ(preMarked, QStringList{"2000"});
    // The pre-selected value comes back without its trailing comma.
    EXPECT_EQ(costTypes, "2000");
    EXPECT_EQ(m_user->lastRows().size(), 2u);  // active cost types of the reference only

    // P is marked before A, and the result keeps that marking order.
    m_user->mark("STATUS", {"P", "A"}).choose();
    QString status;
    EXPECT_EQ(m_sel->GET_MGSTATUS(status), 0);
    EXPECT_EQ(status, "P,A");

    exec("insert into T_KLASS_FLURST (KLASSE) values ('K1')");
    exec("insert into T_KLASS_FLURST (KLASSE) values ('K2')");
    // Rows are marked by index here rather than by value.
    m_user->markRows({1}).choose();
    QString classes;
    EXPECT_EQ(m_sel->GET_KLASSEN(classes), 0);
    EXPECT_EQ(classes, "K2");
}

// Mode VE reads club 3's forms from T_VE_REFORM, and modes VB and empty read the federation's
// forms from T_VB_REFORM. The invoice picker takes type R, and the reminder picker takes the
// club's M1 or the federation's M.
TEST_F(Pickers, FormPickersReadTheClubsOrTheFederationsFormSets)
{
    exec("insert into T_VE_REFORM (ID_VE, FORMULAR, TYP) values (3, 'Verein R', 'R')");
    exec("insert into T_VE_REFORM (ID_VE, FORMULAR, TYP) values (3, 'Verein M', 'M1')");
    exec("insert into T_VE_REFORM (ID_VE, FORMULAR, TYP) values (4, 'Anderer Verein', 'R')");
    exec("delete from T_VB_REFORM"); // the delivered sets, here in the way of the count
    exec("insert into T_VB_REFORM (ID_VB, FORMULAR, TYP) values (1, 'Verband R', 'R')");
    exec("insert into T_VB_REFORM (ID_VB, FORMULAR, TYP) values (1, 'Verband M', 'M')");
    struct Case {
        const char* mode;
        bool reminder;
        const char* form;
    };
    for (const Case& c : {Case{"VE", false, "Verein R"}, Case{"VE", true, "Verein M"}, Case{"VB", false, "Verband R"},
                          Case{"", true, "Verband M"}}) {
        SCOPED_TRACE(c.form);
        // Each case offers exactly one row, so marking row 0 picks the expected form.
        m_user->markRows({0}).choose();
        QString form;
        const int result = c.reminder ? m_sel->Get_MA_FORMULAR(c.mode, 3, form) : m_sel->Get_RE_FORMULAR(c.mode, 3, form);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(m_user->lastRows().size(), 1u);
        EXPECT_EQ(form, c.form);
    }
}

TEST_F(Pickers, FunctionsOfBothCatalogsAreOfferedOnce)
{
    // Kassierer is now in both catalogs; the union distinct count below proves it is offered only
    // once.
    exec("insert into T_SOFUNKTIONEN (FUNKTION) values ('Kassierer')");  // also a board function
    m_user->mark("FUNKTION", {"Fachberater"}).choose();
    QString function;
    EXPECT_EQ(m_sel->GET_FUNKTION(function), 0);
    EXPECT_EQ(function, "Fachberater");
    const auto rows = GetIBSQLResult(db(), "N",
                                     "select count(*) as N from (select FUNKTION from T_WFUNKTIONEN union distinct "
                                     "select FUNKTION from T_SOFUNKTIONEN)");
    // The offered row count must equal the number of distinct functions across both tables.
    EXPECT_EQ(int(m_user->lastRows().size()), rows.toInt());
}

TEST_F(Pickers, ANullColumnOfTheChosenMemberComesBackEmpty)
{
    // The member table gains its address columns with the member windows; add what is missing here.
    for (const char* column : {"ANREDE", "NAME", "VORNAME", "STRASSE", "PLZ", "ORT", "ZAHLART", "ZAHLUNGSMODUS"})
        if (!TDM::FieldExists(db(), "T_MITGL", column))
            exec(QStringLiteral("alter table T_MITGL add %1 varchar(40)").arg(QString::fromLatin1(column)));
    for (const int club : {3, 4})  // a member belongs to a club that exists
        if (!GetIBSQLResult(db(), "N", "select count(*) as N from T_VEREINE where ID_VE = ?", {club}).toInt())
            exec(QStringLiteral("insert into T_VEREINE (ID_VE, VEREIN) values (%1, 'Verein %1')").arg(club));
    exec("insert into T_MITGL (ID_MG, ID_VE, ANREDE, NAME, VORNAME, STRASSE, PLZ, ORT) "
         "values (70, 3, 'Frau', 'Sommer', 'Erika', null, '09111', 'Chemnitz')");
    exec("insert into T_MITGL (ID_MG, ID_VE, NAME) values (71, 4, 'Anders')");
    // Only club 3's member is offered, so row 0 is member 70.
    m_user->markRows({0}).choose();
    ReRecMG member;
    member.STRASSE = QStringLiteral("alt");
    EXPECT_EQ(m_sel->GET_REREC_MG(3, member), 0);
    EXPECT_EQ(member.ID_MG, 70);
    EXPECT_EQ(member.NAME, "Sommer");
    EXPECT_EQ(member.VORNAME, "Erika");
    // The null STRASSE of the chosen member overwrites the old "alt" with an empty text.
    EXPECT_EQ(member.STRASSE, "");
    EXPECT_EQ(member.ORT, "Chemnitz");
    EXPECT_EQ(m_user->lastRows().size(), 1u);
}

// The select fails before any dialog is shown, so the runner has shown nothing and the selection
// stays empty.
TEST_F(Pickers, AFailingSelectReachesTheCallerBeforeTheDialogIsShown)
{
    EXPECT_THROW(m_sel->PickRows("QEL", "SFRM_X", "select A from T_GIBT_ES_NICHT", "A"), DbError);
    EXPECT_EQ(m_user->shownCount(), 0);
    EXPECT_TRUE(m_sel->selection().empty());
}

// The field list is separated by semicolons, and each selected row holds the values in that list's
// order; a name the select does not deliver gives an empty value.
TEST_F(Pickers, PickRowsHandsBackTheFieldListInItsOrder)
{
    exec("insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, DATUM) values (5, '2405', 7, '2024-03-01')");
    m_user->markRows({0}).choose();
    ASSERT_EQ(m_sel->PickRows("QEL", "SFRM_TEST", "select ID_RE, RENR, DATUM from T_VE_REKOPF where ID_MG = ?",
                              "DATUM;GIBTSNICHT;ID_RE", {7}), 0);
    ASSERT_EQ(m_sel->selection().size(), 1u);
    const VarArray& row = m_sel->selection().front();
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[0].toDate(), QDate(2024, 3, 1));
    EXPECT_TRUE(row[1].isEmpty());  // a field the select does not deliver
    EXPECT_EQ(row[2].toInt(), 5);
}

// Schreibschutz starts checked and read-only. Unchecking it shows only the edit action, and the
// edit posted in the grid's record set is still not written to the table. toggleMark marks the row
// so that the choose that follows succeeds.
TEST_F(Pickers, ChangesWithoutSchreibschutzAreNeverWritten)
{
    exec("insert into T_AUSZEICHNUNG (AUSZEICHNUNG) values ('Ehrenurkunde')");
    m_user->inspect([](TfrmSelect_Form_IB& dialog) {
        TfrTabG& frame = *dialog.frTab();
        EXPECT_TRUE(dialog.cbSchreibschutz()->isChecked());
        EXPECT_FALSE(frame.navigatorAction("edit")->isVisible());
        EXPECT_FALSE(frame.model()->flags(frame.model()->index(0, 0)) & Qt::ItemIsEditable);
        dialog.cbSchreibschutz()->setChecked(false);
        EXPECT_TRUE(frame.navigatorAction("edit")->isVisible());
        EXPECT_FALSE(frame.navigatorAction("insert")->isVisible());
        EXPECT_FALSE(frame.navigatorAction("delete")->isVisible());
        ASSERT_TRUE(frame.model()->setData(frame.model()->index(0, 0), "Geändert", Qt::EditRole));
        frame.CD().post();
        frame.toggleMark(0);
    });
    m_user->choose();
    QString award;
    EXPECT_EQ(m_sel->GET_AUSZEICHNUNG(award), 0);
    EXPECT_EQ(GetIBSQLResult(db(), "AUSZEICHNUNG", "select AUSZEICHNUNG from T_AUSZEICHNUNG").toString(),
              "Ehrenurkunde");
}

TEST_F(Pickers, ADialogTheScriptDoesNotAnswerIsAnError)
{
    exec("insert into T_KLASS_FLURST (KLASSE) values ('A')");
    QString classes;
    // No answer is scripted for the dialog this picker shows, and that shows up as an Error thrown
    // from the picker.
    EXPECT_THROW(m_sel->GET_KLASSEN(classes), Error);
}

} // namespace
} // namespace qel
