// The income/expense list definition window as a treasurer meets it on a new bookkeeping
// database: it offers the delivered standard, keeps headings free of accounts, picks accounts
// of the position's kind, and its three buttons never double a row.

#include "BookkeepingWindowTestSupport.h"

#include "bookkeeping/ChartOfAccounts.h"
#include "bookkeeping/ui/TfEALDef.h"
#include "bookkeeping/ui/TfKtoAuswahl.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/db/Transaction.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/widgets/controls/TSQLComboBox.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>

#include <gtest/gtest.h>

namespace qel {
namespace {

using Answer = Prompter::Answer;

// Opens the window on a bookkeeping database whose working list tables start empty, so each open
// asks whether to take the standard. The tests compare the working tables with the delivered
// counts taken in SetUp.
class EalDefinitionWindow : public test::BookkeepingWindowTest {
protected:
    void SetUp() override
    {
        BookkeepingWindowTest::SetUp();
        // A fatal failure in the base setup leaves no database to build on, so SetUp stops before
        // touching it.
        if (HasFatalFailure())
            return;
        // Creates the chart for Year from the template "VE" inside one unit of work.
        UnitOfWork::run(fb(), [](db::Transaction& t) { CreateChartForYear(t, QStringLiteral("VE"), Year); });
        // The installation's template databases, as the program knows them.
        m_context->state().names = m_install->state.names;
        m_context->state().conn = m_install->state.conn;
        // The delivered rows are counted before any test changes them. Requiring more than ten of
        // each keeps the later equality checks from passing on a near-empty standard.
        deliveredEntries = count(QStringLiteral("select count(*) as N from T_VE_EAL_K"));
        deliveredAccounts = count(QStringLiteral("select count(*) as N from T_VE_EAL_POS"));
        ASSERT_GT(deliveredEntries, 10);
        ASSERT_GT(deliveredAccounts, 10);
    }

    // The window on the standard list, taken over from the saved standard when asked.
    std::unique_ptr<TfEALDef> openWindow(Answer takeStandard = Answer::Yes)
    {
        auto window = std::make_unique<TfEALDef>(*m_context);
        // The answer is queued before FormActivate, because activating on an empty list is what
        // asks whether to take the standard.
        prompter().expectQuestion(takeStandard);
        window->FormActivate();
        return window;
    }

    // Scans the header grid for area, kind and position, and makes the matching row current; the
    // tests rely on this to drive the position grid. Kinds are compared trimmed, a heading is
    // looked up with an empty kind, and the result is false when nothing matches.
    static bool locateEntry(TfEALDef& window, int area, const char* kind, int pos)
    {
        RecordSet& set = window.frTab_LKopf()->CD();
        for (int row = 0; row < set.rowCount(); ++row) {
            if (set.value(row, set.fieldIndex(QStringLiteral("BEREICH"))).toInt() == area
                && set.value(row, set.fieldIndex(QStringLiteral("ART"))).toString().trimmed() == QString::fromLatin1(kind)
                && set.value(row, set.fieldIndex(QStringLiteral("POS"))).toInt() == pos) {
                set.setCurrentRow(row);
                return true;
            }
        }
        return false;
    }

    // These count the working tables the window edits, as against the delivered T_VE_ tables
    // counted in SetUp.
    int entries() { return count(QStringLiteral("select count(*) as N from T_EALSTDEF")); }
    int accounts() { return count(QStringLiteral("select count(*) as N from T_EALSTKTO")); }

    int deliveredEntries = 0;
    int deliveredAccounts = 0;
};

// The window's place is a convenience: one that cannot be read or written is no message.
TEST_F(EalDefinitionWindow, APlaceThatCannotBeKeptIsNoMessage)
{
    ExecuteIBSQL(m_context->mainDatabase(), QStringLiteral("drop procedure P_WRITE_FORMKOORD"));
    ExecuteIBSQL(m_context->mainDatabase(), QStringLiteral("drop table T_FORM_KOORD"));
    {
        auto window = openWindow(Answer::No);
        window->OKBtnClick();
        EXPECT_EQ(window->result(), QDialog::Accepted);
    }
    EXPECT_TRUE(prompter().messages().isEmpty()) << prompter().lastMessage().text.toStdString();
}

TEST_F(EalDefinitionWindow, AnEmptyListAsksAndTakesTheStandard)
{
    {
        // Answering no leaves the list empty, and because it stays empty the second open asks
        // again. Answering yes copies exactly the delivered rows into both working tables.
        auto window = openWindow(Answer::No);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Listendefinition für Einnahmen-Ausgaben-Überschussliste"));
        EXPECT_EQ(prompter().questions().last(),
                  QStringLiteral("Es ist keine Listendefinition  vorhanden.\nWollen Sie die Standard-Definition übernehmen?"));
        EXPECT_EQ(window->frTab_LKopf()->CD().rowCount(), 0) << "no leaves the list empty";
    }
    auto window = openWindow(Answer::Yes);
    EXPECT_EQ(window->frTab_LKopf()->CD().rowCount(), deliveredEntries);
    EXPECT_EQ(entries(), deliveredEntries);
    EXPECT_EQ(accounts(), deliveredAccounts);
    EXPECT_TRUE(prompter().messages().isEmpty());
}

TEST_F(EalDefinitionWindow, AHeadingOffersNoAccountsAndThePickerOnlyThePositionsKind)
{
    auto window = openWindow();
    int pickerRuns = 0;
    QStringList kindsOffered;
    // Stands in for the modal account picker. It records the kind of every account offered and
    // picks account 2190; returning Accepted makes the window take that choice.
    window->setPickerRunner([&](TfKtoAuswahl& picker) {
        ++pickerRuns;
        picker.FormActivate();
        const RecordSet& rows = picker.KontoBox()->rows();
        int chosen = -1;
        for (int row = 0; row < rows.rowCount(); ++row) {
            kindsOffered << rows.value(row, rows.fieldIndex(QStringLiteral("ART"))).toString().trimmed();
            if (rows.value(row, rows.fieldIndex(QStringLiteral("KONTO"))).toString().trimmed() == QLatin1String("2190"))
                chosen = row;
        }
        picker.chooseEntry(chosen);
        return int(QDialog::Accepted);
    });

    // A heading (area 1, position 0, no kind) disables the position navigator, and double-clicking
    // its empty position grid must not open the picker.
    ASSERT_TRUE(locateEntry(*window, 1, "", 0));
    EXPECT_FALSE(window->frTab_LPos()->Navigator()->isEnabled()) << "a heading takes no accounts";
    window->frTab_LPosGridDblClick();
    EXPECT_EQ(pickerRuns, 0);

    ASSERT_TRUE(locateEntry(*window, 1, "E", 2)); // "Umlagen" with account 2020
    EXPECT_TRUE(window->frTab_LPos()->Navigator()->isEnabled());
    ASSERT_EQ(window->frTab_LPos()->CD().rowCount(), 1);
    // Double-clicking the position's one account row opens the picker and replaces that row's
    // account: 2190 is stored under the position, and 2020 is gone.
    window->frTab_LPosGridDblClick();
    EXPECT_EQ(pickerRuns, 1);
    // Duplicates are dropped so that the check is on the set of kinds: an income position is
    // offered income accounts only.
    kindsOffered.removeDuplicates();
    EXPECT_EQ(kindsOffered, QStringList{QStringLiteral("E")});
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_EALSTKTO where BEREICH = 1 and ART = 'E' and POS = 2 "
                                   "and KONTO = '2190'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_EALSTKTO where KONTO = '2020'")), 0);
    EXPECT_EQ(window->frTab_LPos()->CD().value(QStringLiteral("TEXT")).toString(),
              QStringLiteral("Sonstige Einnahmen ideeller Bereich"));
    EXPECT_TRUE(prompter().messages().isEmpty()) << prompter().lastMessage().text.toStdString();
}

TEST_F(EalDefinitionWindow, TakingTheSavedStandardTwiceAddsNoRowAndKeepsOwnAccounts)
{
    auto window = openWindow();
    // An own account row is added straight to the working table, beside the rows copied from the
    // standard.
    ASSERT_TRUE(ExecuteIBSQL(fb(), QStringLiteral("insert into T_EALSTKTO (BEREICH, ART, POS, KONTO) values (1, 'E', 2, '2190')")));
    // Taking the standard twice must keep the entry count at the delivered one and the account
    // count one above it. The copy neither doubles rows nor removes the own one.
    for (int run = 0; run < 2; ++run) {
        prompter().expectQuestion(Answer::Yes);
        window->BitBtn2Click();
        EXPECT_EQ(prompter().questions().last(), QStringLiteral("Programmvorgaben übernehmen?"));
        EXPECT_EQ(entries(), deliveredEntries);
        EXPECT_EQ(accounts(), deliveredAccounts + 1) << "the own account row stays, none is doubled";
    }
    EXPECT_TRUE(prompter().messages().isEmpty()) << prompter().lastMessage().text.toStdString();
}

TEST_F(EalDefinitionWindow, TheDeliveredStateComesBackAfterTheStandardWasOverwritten)
{
    auto window = openWindow();
    // The working list is changed, then BitBtn1 writes it over the saved standard. Afterwards the
    // saved heading text is the changed one, and fewer accounts remain there.
    ASSERT_TRUE(ExecuteIBSQL(fb(), QStringLiteral("delete from T_EALSTKTO where BEREICH = 1")));
    ASSERT_TRUE(ExecuteIBSQL(fb(), QStringLiteral("update T_EALSTDEF set TEXT = 'Eigene Gliederung' where BEREICH = 1 and POS = 0")));
    prompter().expectQuestion(Answer::Yes);
    window->BitBtn1Click();
    EXPECT_TRUE(prompter().questions().last().startsWith(QStringLiteral("Damit überschreiben Sie die Programmvorgaben")));
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_VE_EAL_K where TEXT = 'Eigene Gliederung'")), 1);
    EXPECT_LT(count(QStringLiteral("select count(*) as N from T_VE_EAL_POS")), deliveredAccounts);

    prompter().expectQuestion(Answer::Yes);
    // BitBtn3 brings back the delivered counts and heading text and reloads the header grid,
    // although the saved standard was just overwritten. It therefore reads from a source other
    // than those tables.
    window->BitBtn3Click();
    EXPECT_TRUE(prompter().questions().last().startsWith(QStringLiteral("Es werden die Programm-Vorgaben für die EAL-Liste")));
    EXPECT_EQ(entries(), deliveredEntries);
    EXPECT_EQ(accounts(), deliveredAccounts);
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_EALSTDEF where TEXT = 'Ideeller Bereich'")), 1);
    EXPECT_EQ(window->frTab_LKopf()->CD().rowCount(), deliveredEntries);
    EXPECT_TRUE(prompter().messages().isEmpty()) << prompter().lastMessage().text.toStdString();

    // The other list is a definition of its own.
    window->rbVariante1()->setChecked(true);
    // The handler is called directly after the button is checked. Refusing the standard leaves
    // this list empty, while the first list is still filled.
    prompter().expectQuestion(Answer::No);
    window->rbVariante1Click();
    EXPECT_EQ(window->list(), EalList::Variant1);
    EXPECT_EQ(window->frTab_LKopf()->CD().rowCount(), 0);
}

TEST_F(EalDefinitionWindow, ANewPositionIsSavedAndGetsItsAccountFromThePicker)
{
    auto window = openWindow();
    // The local name hides the fixture's entries() counter inside this test.
    RecordSet& entries = window->frTab_LKopf()->CD();
    entries.append();
    entries.setValue(QStringLiteral("BEREICH"), 1);
    entries.setValue(QStringLiteral("ART"), QStringLiteral("A"));
    entries.setValue(QStringLiteral("POS"), 9);
    entries.setValue(QStringLiteral("EBENE"), QStringLiteral("1"));
    entries.setValue(QStringLiteral("TEXT"), QStringLiteral("Gemeinschaftsarbeit Geräte"));
    // Posting the new header row saves it. processEvents lets anything the post queued run before
    // the table is counted.
    entries.post();
    QCoreApplication::processEvents();
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_EALSTDEF where BEREICH = 1 and ART = 'A' and POS = 9 "
                                   "and TEXT = 'Gemeinschaftsarbeit Geräte'")), 1);
    // The account appended below is checked under position 9, so the test stops here if another
    // entry became current.
    ASSERT_EQ(window->frTab_LKopf()->CD().value(QStringLiteral("POS")).toInt(), 9) << "the new entry stays current";
    EXPECT_TRUE(window->frTab_LPos()->Navigator()->isEnabled());

    // This runner picks account 2400 and accepts. Appending to the position grid then stores 2400
    // under the new entry, which shows that the append goes through the picker.
    window->setPickerRunner([](TfKtoAuswahl& picker) {
        picker.FormActivate();
        const RecordSet& rows = picker.KontoBox()->rows();
        for (int row = 0; row < rows.rowCount(); ++row)
            if (rows.value(row, rows.fieldIndex(QStringLiteral("KONTO"))).toString().trimmed() == QLatin1String("2400"))
                picker.chooseEntry(row);
        return int(QDialog::Accepted);
    });
    window->frTab_LPos()->CD().append();
    QCoreApplication::processEvents();
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_EALSTKTO where BEREICH = 1 and ART = 'A' and POS = 9 "
                                   "and KONTO = '2400'")), 1);
    EXPECT_TRUE(prompter().messages().isEmpty()) << prompter().lastMessage().text.toStdString();
}

} // namespace
} // namespace qel
