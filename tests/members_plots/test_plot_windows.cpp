// The plot list, the plot form and the club form's plots page driven headless as a user would:
// following the current club, editing and saving a plot with its tenant and parcel, "frei",
// the tenant history, new plots, and the checks of the form.

#include "PlotsTestSupport.h"
#include "ShownReports.h"
#include "foundation/FormTestSupport.h"

#include "members_plots/PlotGridData.h"
#include "members_plots/PlotMessages.h"
#include "members_plots/ui/AttachmentPage.h"
#include "members_plots/ui/ClubPlotsPage.h"
#include "members_plots/ui/MemberDetailPages.h"
#include "members_plots/ui/TfAttMask.h"
#include "members_plots/ui/TfMitgliedMask.h"
#include "members_plots/ui/TfMitglieder.h"
#include "members_plots/ui/TfPaechterMask.h"
#include "members_plots/ui/TfParzMask.h"
#include "members_plots/ui/TfParzellen.h"
#include "members_plots/ui/TfrMitgl.h"

#include "foundation/core/Money.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/widgets/controls/MoneyEdit.h"
#include "foundation/widgets/controls/TNSQLComboBox.h"
#include "foundation/widgets/controls/TSQLComboBox.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"
#include "reports/TQELR.h"

#include <QCheckBox>
#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace qel {
namespace {

using Answer = Prompter::Answer;
using Kind = ScriptedPrompter::MessageKind;
using test::pickEntry;
using test::typeText;

// Fixture for the plot list and plot form: three plots, two in club 1 and one in club 2. The list
// is created by openList, and each helper below reads through it, so a test calls openList before
// using them.
class PlotWindows : public test::PlotsTest {
protected:
    PlotWindows()
    {
        // Plot 2 gets "a" as its second number part, and the duplicate check later treats it as "2
        // a" in "Nord". Plot 3 is the only plot of club 2.
        plot(1, 1, "1", {}, "Nord");
        plot(2, 1, "2", "a", "Nord");
        plot(3, 2, "1", {}, "Süd");
    }

    // Replaces any list opened before. A later call therefore builds a fresh window that reads the
    // layout stored when the previous one closed.
    TfParzellen& openList()
    {
        list = std::make_unique<TfParzellen>(context);
        return *list;
    }
    // Valid only after openList; it returns the grid's record set, so it moves with the grid's
    // current row.
    RecordSet& rows() { return list->frTab()->CD(); }
    // Builds "GARTEN/ID_VE" strings and sorts them, so tests compare which plots are shown
    // regardless of grid order. For example, plot 3 of club 2 yields "1/2".
    QStringList gardens()
    {
        QStringList values;
        for (int row = 0; row < rows().rowCount(); ++row)
            values << rows().value(row, rows().fieldIndex("GARTEN")).toString() + u'/'
                          + rows().value(row, rows().fieldIndex("ID_VE")).toString();
        values.sort();
        return values;
    }
    QLineEdit* edit(TfParzMask& form, const char* field)
    {
        // Returns null when the field's editor is not a QLineEdit, so callers assume text fields.
        return qobject_cast<QLineEdit*>(form.editorFor(QString::fromLatin1(field)));
    }
    // Opens the form on the list's current row; `steps` drive it. Returns the form's result.
    int runForm(const std::function<void(TfParzMask&)>& steps)
    {
        // Stays -1 if the runner is never called, so a test can tell that no form was opened.
        int result = -1;
        // The runner captures by reference and is read right after frTabGridDblClick returns, so
        // the form must be run within that call.
        list->setMaskRunner([&](TfParzMask& form) {
            steps(form);
            result = form.result();
            return result;
        });
        list->frTabGridDblClick();
        return result;
    }
    // Chooses the member in the tenant box as a user would.
    void chooseTenant(TfParzMask& form, qint64 idMg)
    {
        // The entry is matched by the ID_MG column of the box's rows, not by its text, because the
        // text shows the member number rather than the key.
        TSQLComboBox* box = form.tenantFrame()->MBox();
        const RecordSet& members = box->rows();
        for (int row = 0; row < members.rowCount(); ++row)
            if (members.value(row, members.fieldIndex("ID_MG")).toInt64() == idMg) {
                pickEntry(box, row);
                return;
            }
        // A non-fatal failure: the test goes on with the tenant left unchanged.
        ADD_FAILURE() << "member " << idMg << " not offered";
    }

    std::unique_ptr<TfParzellen> list;
};

// The list shows the current club's plots and follows club changes only through clubSynchro. The
// "Alle" button widens it to every club until it is released.
TEST_F(PlotWindows, TheListFollowsTheCurrentClubAndShowsAllWithAlle)
{
    openList();
    EXPECT_EQ(gardens(), (QStringList{"1/1", "2/1"}));
    // The main window tells its followers of the new club.
    context.setCurrentClub(2);
    list->clubSynchro(2);
    EXPECT_EQ(gardens(), (QStringList{"1/2"}));
    list->frTab()->UB(1)->click();  // "Alle"
    EXPECT_EQ(gardens(), (QStringList{"1/1", "1/2", "2/1"}));
    context.setCurrentClub(1);
    list->clubSynchro(1);
    // While "Alle" is pressed, a club change keeps all three rows instead of narrowing to the new
    // club.
    EXPECT_EQ(rows().rowCount(), 3) << "\"Alle\" stays down";
    // The second click releases "Alle", so the list falls back to club 1's two plots.
    list->frTab()->UB(1)->click();
    EXPECT_EQ(gardens(), (QStringList{"1/1", "2/1"}));
}

// The list opens ordered by garden, the numbers by value (1, 2, 2a, 10, 11), at the first
// opening and with the layout it stored; a click on the title turns the order.
TEST_F(PlotWindows, TheListOrdersGardensByTheirNumbers)
{
    // "10" and "11" are added because a text sort would place them before "2"; numeric ordering
    // must give 1, 2, 2a, 10, 11.
    plot(4, 1, "10");
    plot(5, 1, "2a");
    plot(6, 1, "11");
    auto shown = [&] {
        QStringList values;
        for (int row = 0; row < rows().rowCount(); ++row)
            values << rows().value(row, rows().fieldIndex("GARTEN")).toString();
        return values;
    };
    const QStringList ascending{"1", "2", "2a", "10", "11"};
    openList();
    EXPECT_EQ(shown(), ascending) << "first opening";
    // A title click on GARTEN flips the order to descending, and the numeric rule still holds in
    // reverse.
    list->frTab()->GridTitleClick(list->frTab()->ColumnByName("GARTEN"), false);
    EXPECT_EQ(shown(), (QStringList{"11", "10", "2a", "2", "1"}));
    list->close();
    // Closing the list stores its layout under the current user and the key "PARZELLEN", which the
    // next opening reads.
    ASSERT_FALSE(context.layouts().read(context.state().CurrentUser, "PARZELLEN").isEmpty());
    openList();
    // The stored layout still yields the ascending order, rather than the descending order left by
    // the title click.
    EXPECT_EQ(shown(), ascending) << "with the stored layout";
}

// A club change while the plot form is open waits for the form (reading the list then would
// post the form's unfinished edit); the list follows once the form is closed instead of
// staying on the former club's plots.
TEST_F(PlotWindows, AClubChangeWhileTheFormIsOpenIsFollowedAfterTheForm)
{
    openList();
    ASSERT_TRUE(rows().locate("ID_PZ", 2));
    const int result = runForm([&](TfParzMask& form) {
        // Pending input in the form; the later check shows that the club change does not post it
        // to the database.
        typeText(edit(form, "BEREICH"), "Ost");
        context.setCurrentClub(2);
        list->clubSynchro(2);
        // The list keeps the former club's rows while the form is open.
        EXPECT_EQ(gardens(), (QStringList{"1/1", "2/1"})) << "the list waits";
        form.CancelClick();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(column(2, "BEREICH").toString(), "Nord") << "the cancelled input is not written";
    // After the form closes, the list has applied the deferred club change.
    EXPECT_EQ(gardens(), (QStringList{"1/2"})) << "then the list follows the club";
}

// Without a report module in the context, the print menu lists its entries but none can be
// triggered.
TEST_F(PlotWindows, ThePrintEntriesAreListedAndOffUntilTheirPrintsExist)
{
    openList();
    QStringList entries;
    bool anyEnabled = false;
    // Top-level entries that carry a submenu are not counted as enabled themselves; only their
    // inner entries are.
    for (QAction* action : list->frTab()->prntMenu()->actions()) {
        entries << action->text();
        anyEnabled = anyEnabled || (action->isEnabled() && !action->menu());
        if (QMenu* sub = action->menu())
            for (QAction* inner : sub->actions()) {
                entries << "  " + inner->text();
                anyEnabled = anyEnabled || inner->isEnabled();
            }
    }
    EXPECT_EQ(entries, (QStringList{"Parzellen-Liste (schmal) (Tabellendaten)", "Parzellen-Liste (schmal)",
                                    "  Sortiert nach &Parzelle", "  Sortiert nach &Name", "Freie Parzellen (Detail)",
                                    "Freie Parzellen", "Freie Parzellen nach Datum sortiert"}));
    EXPECT_FALSE(anyEnabled);
}

// With the report module each entry prints its plot list; "(Tabellendaten)" the plots the
// grid shows.
TEST_F(PlotWindows, EachPrintEntryShowsItsPlotList)
{
    // Reports read their definitions from a temporary folder. With embedmode off, each definition
    // comes from the database.
    QTemporaryDir folders;
    context.state().paths.F_ReportPath = folders.filePath("FREPORTS") + u'/';
    context.state().conn.embedmode = false;
    TQELR module(db(), context.tempTables(), context.settings(), context.state());
    // Records each preview the module would show, so the test can count prints and read the last
    // report's name.
    test::ShownReports previews;
    previews.attach(module);
    // Set before openList; the previous test shows the entries disabled when no module is
    // provided.
    context.reportsOverride = &module;
    openList();
    // A slash separates a top-level entry from its submenu entry. No entry text here contains a
    // slash, so splitting gives one or two parts.
    const std::pair<const char*, const char*> cases[] = {
        {"Parzellen-Liste (schmal) (Tabellendaten)", "PARZELLEN_LISTE_VE"},
        {"Parzellen-Liste (schmal)/Sortiert nach &Parzelle", "PARZELLEN_LISTE_VE"},
        {"Parzellen-Liste (schmal)/Sortiert nach &Name", "PARZELLEN_LISTE_VE"},
        {"Freie Parzellen (Detail)", "PARZELLEN_FREI_DETAIL"},
        {"Freie Parzellen", "PARZELLEN_FREI_LISTE"},
        {"Freie Parzellen nach Datum sortiert", "PARZELLEN_FREI_LISTE_D"},
    };
    for (const auto& [path, report] : cases) {
        SCOPED_TRACE(path);
        const QStringList parts = QString::fromUtf8(path).split(u'/');
        QAction* entry = nullptr;
        // The whole menu is scanned, and the last matching action wins. A one-part path matches
        // only top-level entries, and a two-part path matches only inside submenus.
        for (QAction* action : list->frTab()->prntMenu()->actions()) {
            if (action->text() == parts[0] && parts.size() == 1)
                entry = action;
            if (action->text() == parts[0] && parts.size() == 2 && action->menu())
                for (QAction* inner : action->menu()->actions())
                    if (inner->text() == parts[1])
                        entry = inner;
        }
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->isEnabled());
        const qsizetype before = previews.size();
        entry->trigger();
        // On failure, the last prompter message is appended to explain why no preview appeared.
        ASSERT_EQ(previews.size(), before + 1) << (prompter.messages().isEmpty() ? std::string() : prompter.lastMessage().text.toStdString());
        EXPECT_EQ(previews.lastName(), QString::fromLatin1(report));
    }
    // The temporary selection table TEMP_FI must be gone once the prints have finished.
    EXPECT_FALSE(context.tempTables().tableExists("TEMP_FI")) << "the selection goes with the print";
    EXPECT_TRUE(prompter.messages().isEmpty());
}

// Editing the number and location and choosing a tenant must write the plot, open a lease from
// today, refresh the list row and add one journal line.
TEST_F(PlotWindows, TheFormEditsAndSavesAPlotWithItsTenant)
{
    openList();
    ASSERT_TRUE(rows().locate("ID_PZ", 1));
    const int result = runForm([&](TfParzMask& form) {
        EXPECT_EQ(form.aIDPZ(), 1);
        EXPECT_EQ(edit(form, "GARTEN")->text(), "1");
        // A plot without a tenant shows the clearing fields; choosing a tenant hides them (checked
        // below).
        EXPECT_TRUE(form.clearingControls()->isVisibleTo(&form)) << "a free plot shows the clearing fields";
        typeText(edit(form, "GARTEN"), "A12");
        typeText(edit(form, "LAGE"), "am Teich, Süd-Ost");
        chooseTenant(form, jens);
        EXPECT_EQ(form.tenantFrame()->EName()->text(), "Größer");
        // The picker shows the member number 18 under "MNR:", not the member's key.
        ASSERT_NE(jens, 18);
        // The box text ends with the member number 18 and not the key; the assertion above ensures
        // the two differ, so the check can tell them apart.
        EXPECT_EQ(form.tenantFrame()->MBox()->currentText(), "Größer, Jens, Dresden, Gartenweg 1, 18");
        EXPECT_FALSE(form.clearingControls()->isVisibleTo(&form));
        EXPECT_TRUE(form.SaveClick());
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(column(1, "GARTEN").toString(), "A12");
    EXPECT_EQ(column(1, "LAGE").toString(), "am Teich, Süd-Ost");
    EXPECT_EQ(column(1, "ID_MG").toInt64(), jens);
    // A new tenant without a typed handover date starts a lease dated today.
    EXPECT_EQ(leases(1), QStringList{lease(jens, QDate::currentDate())});
    // The list is back on the plot and shows the tenant's name joined from the members.
    EXPECT_EQ(rows().value("ID_PZ").toInt64(), 1);
    EXPECT_EQ(rows().value("NAME").toString(), "Größer");
    // After the save the list is back in browse mode on plot 1, with no pending edit.
    EXPECT_EQ(rows().state(), RecordSet::State::Browse);
    const QStringList lines = journal();
    ASSERT_EQ(lines.size(), 1);
    // The single journal line starts with the plot key, then a summary of the saved plot (A12,
    // empty, Nord), then old>new pairs. ID_MG comes first, then GARTEN from 1 to A12.
    EXPECT_TRUE(lines[0].startsWith("C|1|G=A12, A=, B=Nord ID_MG:n>" + QString::number(jens) + ", GARTEN:1>A12, "))
        << lines[0].toStdString();
    // The handover date field was empty before, and the save sets it to today; its pair closes the
    // line.
    EXPECT_TRUE(lines[0].endsWith("LPACHTWECHSEL:n>" + QDate::currentDate().toString("dd.MM.yyyy"))) << lines[0].toStdString();
}

// Cancel must drop both the chosen tenant and the typed area. It must leave no lease and no
// journal line.
TEST_F(PlotWindows, CancelTakesTheTenantChoiceBack)
{
    openList();
    ASSERT_TRUE(rows().locate("ID_PZ", 2));
    const int result = runForm([&](TfParzMask& form) {
        chooseTenant(form, erika);
        typeText(edit(form, "BEREICH"), "Ost");
        form.CancelClick();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(column(2, "ID_MG").isEmpty());
    EXPECT_EQ(column(2, "BEREICH").toString(), "Nord");
    EXPECT_TRUE(leases(2).isEmpty());
    EXPECT_TRUE(journal().isEmpty());
}

TEST_F(PlotWindows, TheParcelBoxSetsTheLessorAndShowsTheLease)
{
    // Parcel 7 belongs to club 1, with lessor 3, a lease of 0.2512 per m² and no property tax B.
    // Parcel 8 belongs to club 2, so it must not be offered.
    ExecuteIBSQL(db(), "insert into T_VERPACHT (ID_VP, NAME) values (3, 'Stadt Dresden')");
    ExecuteIBSQL(db(), "insert into T_FLURST (ID_FL, ID_VE, ID_VP, FLURSTUECK, GEMARKUNG, EPACHT, GSBPFLICHTIG) "
                       "values (7, 1, 3, '112/4', 'Striesen', 0.2512, 'N')");
    ExecuteIBSQL(db(), "insert into T_FLURST (ID_FL, ID_VE, FLURSTUECK, GEMARKUNG, EPACHT) values (8, 2, '9', 'Mickten', 1)");
    // Gives the plot an area, so the total lease can be worked out: 300 × 0.2512 = 75.36.
    ExecuteIBSQL(db(), "update T_PARZ set FLAECHE=300 where ID_PZ=1");
    openList();
    ASSERT_TRUE(rows().locate("ID_PZ", 1));
    runForm([&](TfParzMask& form) {
        TNSQLComboBox* parcels = form.parcelBox();
        ASSERT_EQ(parcels->count(), 1) << "only the club's parcels are offered";
        // Tax B is editable before a parcel is chosen; choosing parcel 7, whose GSBPFLICHTIG is
        // 'N', disables it.
        EXPECT_TRUE(form.gsbEdit()->isEnabled());
        pickEntry(parcels, 0);
        // Picking the parcel sets both the parcel key and the lessor key in the form's binding.
        EXPECT_EQ(form.binding().value("ID_FL").toInt64(), 7);
        EXPECT_EQ(form.binding().value("ID_VP").toInt64(), 3);
        EXPECT_EQ(form.lessorLabel()->text(), "Stadt Dresden");
        EXPECT_EQ(form.leasePerSqmLabel()->text(), "0,2512");
        EXPECT_EQ(form.totalLeaseLabel()->text(), "75,36");  // 300 m² × 0,2512
        // The parcel owes no property tax B.
        EXPECT_FALSE(form.gsbEdit()->isEnabled());
        EXPECT_FALSE(form.gsbLabel()->isEnabled());
        typeText(qobject_cast<QLineEdit*>(form.editorFor("FLAECHE")), "400");
        // Typing a new area recomputes the total at once: 400 × 0.2512 = 100.48.
        EXPECT_EQ(form.totalLeaseLabel()->text(), "100,48");
        EXPECT_TRUE(form.SaveClick());
    });
    EXPECT_EQ(column(1, "ID_FL").toInt(), 7);
    EXPECT_EQ(column(1, "ID_VP").toInt(), 3);
    // The list row shows the parcel number and lessor name joined to the saved plot.
    EXPECT_EQ(rows().value("FLURSTUECK").toString(), "112/4");
    EXPECT_EQ(rows().value("VPNAME").toString(), "Stadt Dresden");
}

TEST_F(PlotWindows, TaxesTheClubComputesAreNotTypedIn)
{
    // For club 1, the settings row marks tax A as computed ('J') and tax B as not computed ('N').
    // So the form locks tax A and leaves tax B editable.
    ExecuteIBSQL(db(), "insert into T_ABRVORG_VE (ID_VE, JAHR, CALC_GSA, CALC_GSB) values (1, 2024, 'J', 'N')");
    openList();
    ASSERT_TRUE(rows().locate("ID_PZ", 1));
    runForm([&](TfParzMask& form) {
        EXPECT_FALSE(form.gsaEdit()->isEnabled());
        EXPECT_FALSE(form.gsaLabel()->isEnabled());
        EXPECT_TRUE(form.gsbEdit()->isEnabled());
        form.CancelClick();
    });
}

TEST_F(PlotWindows, TaxAOrBAndTheVirtualArea)
{
    // Starts with tax B at 7 and an area of 25, so both clearing rules below have something to
    // clear.
    ExecuteIBSQL(db(), "update T_PARZ set FLAECHE=25, GSB=7 where ID_PZ=1");
    openList();
    ASSERT_TRUE(rows().locate("ID_PZ", 1));
    runForm([&](TfParzMask& form) {
        // Leaving A with an amount clears B.
        typeText(form.gsaEdit(), "12");
        // The signal is emitted directly, so the form runs its leave-the-field handler, which
        // zeroes tax B once tax A has an amount.
        emit form.gsaEdit()->editingFinished();
        EXPECT_TRUE(form.binding().value("GSB").toMoney().isZero());
        // Switching to virtual clears the area; switching back does not restore it.
        pickEntry(form.classBox(), 1);
        EXPECT_EQ(prompter.lastMessage().text, PlotMessages::VirtualArea);
        EXPECT_TRUE(form.binding().value("FLAECHE").toMoney().isZero());
        // Going back to entry 0 leaves the area at zero. Entry 0 is the class saved as "P", as the
        // final check shows.
        pickEntry(form.classBox(), 0);
        EXPECT_TRUE(form.binding().value("FLAECHE").toMoney().isZero());
        // A save with both taxes is refused, whatever way they got there.
        form.binding().setValue("GSB", Money::fromInt(3));
        EXPECT_FALSE(form.SaveClick());
        EXPECT_EQ(prompter.lastMessage().text, PlotMessages::PropertyTaxBoth);
        form.binding().setValue("GSB", Money());
        EXPECT_TRUE(form.SaveClick());
    });
    EXPECT_EQ(column(1, "GSA").toMoney(), Money::fromInt(12));
    EXPECT_EQ(column(1, "KL").toString(), "P");
}

TEST_F(PlotWindows, AnEmptyNumberKeepsTheFormOpenAndADuplicateWarns)
{
    openList();
    ASSERT_TRUE(rows().locate("ID_PZ", 1));
    runForm([&](TfParzMask& form) {
        // An empty garden number must be refused by the save. The form stays open and nothing
        // reaches the database.
        typeText(edit(form, "GARTEN"), "");
        EXPECT_FALSE(form.SaveClick());
        EXPECT_EQ(prompter.lastMessage().text, PlotMessages::EmptyGarden);
        // A result of 0 means the dialog has been neither accepted nor rejected, so it is still
        // open.
        EXPECT_EQ(form.result(), 0);
        // A page change saves too, and refuses the empty number just the same.
        prompter.clear();
        // Switching pages runs the same save. On failure it stays on the general page and shows
        // the same message.
        form.setActivePage(TfParzMask::Paechterjournal);
        EXPECT_EQ(prompter.lastMessage().text, PlotMessages::EmptyGarden);
        EXPECT_EQ(form.PageControl()->currentIndex(), int(TfParzMask::Allgemein));
        EXPECT_EQ(column(1, "GARTEN").toString(), "1") << "nothing was written";
        // Plot 2 is "2 a" in "Nord".
        typeText(edit(form, "GARTEN"), "2");
        typeText(edit(form, "ATT"), "a");
        EXPECT_TRUE(form.SaveClick());
        EXPECT_EQ(prompter.lastMessage().text, PlotMessages::DuplicateCombination);
        EXPECT_EQ(prompter.lastMessage().kind, Kind::Warning);
    });
    EXPECT_EQ(column(1, "GARTEN").toString(), "2");
}

// "Frei" removes the tenant in the database at once and closes the lease. Cancel does not undo it,
// but it drops the other pending input.
TEST_F(PlotWindows, FreiIsWrittenAtOnceAndNotUndoneByCancel)
{
    // An activated arbor insurance row for plot 1; freeing the plot is expected to set it to 'N'.
    ExecuteIBSQL(db(), "insert into T_PARZ_LAUBENVERS (ID_LV, ID_PZ, JAHR, AKTIVIERT) values (1, 1, 2024, 'J')");
    openList();
    ASSERT_TRUE(rows().locate("ID_PZ", 1));
    // First run: gives plot 1 a tenant, so the second run has something to free.
    runForm([&](TfParzMask& form) {
        chooseTenant(form, erika);
        EXPECT_TRUE(form.SaveClick());
    });
    ASSERT_EQ(column(1, "ID_MG").toInt64(), erika);
    ASSERT_TRUE(rows().locate("ID_PZ", 1));
    runForm([&](TfParzMask& form) {
        typeText(edit(form, "LAGE"), "wird verworfen");
        // Queues the Yes answer to the confirmation that FreiClick asks.
        prompter.expectQuestion(Answer::Yes);
        form.FreiClick();
        EXPECT_EQ(prompter.lastMessage().text, PlotMessages::FreeDone);
        // The tenant is already gone from the table while the form is still open.
        EXPECT_TRUE(column(1, "ID_MG").isEmpty()) << "written at once";
        EXPECT_EQ(edit(form, "LAGE")->text(), "wird verworfen") << "other input stays pending";
        EXPECT_TRUE(form.tenantFrame()->EName()->text().isEmpty());
        EXPECT_TRUE(form.clearingControls()->isVisibleTo(&form));
        form.CancelClick();
    });
    EXPECT_TRUE(column(1, "ID_MG").isEmpty());
    EXPECT_TRUE(column(1, "LAGE").isEmpty());
    // The lease of the freed tenant starts and ends today, because no handover date was typed.
    EXPECT_EQ(leases(1), QStringList{lease(erika, QDate::currentDate(), QDate::currentDate())});
    EXPECT_EQ(count("select count(*) as ANZ from T_PARZ_LAUBENVERS where AKTIVIERT='N'"), 1);
    // The list row is re-read, so it no longer shows a tenant.
    EXPECT_TRUE(rows().value("ID_MG").isEmpty());
}

// A typed handover date dates each step. It sets a lease's beginning, ends the previous tenant's
// lease on the same day and starts the next one, and "frei" uses it as the end.
TEST_F(PlotWindows, AHandoverDateTypedInTheFormDatesTheLeasesAlsoWhenFreed)
{
    openList();
    ASSERT_TRUE(rows().locate("ID_PZ", 1));
    runForm([&](TfParzMask& form) {
        chooseTenant(form, erika);
        typeText(edit(form, "LPACHTWECHSEL"), "01.01.2024");
        EXPECT_TRUE(form.SaveClick());
    });
    EXPECT_EQ(leases(1), QStringList{lease(erika, QDate(2024, 1, 1))});
    // Handed over in the middle of the year: the new tenant with the day of the handover.
    ASSERT_TRUE(rows().locate("ID_PZ", 1));
    runForm([&](TfParzMask& form) {
        chooseTenant(form, jens);
        typeText(edit(form, "LPACHTWECHSEL"), "01.07.2024");
        EXPECT_TRUE(form.SaveClick());
    });
    EXPECT_EQ(column(1, "LPACHTWECHSEL").toDate(), QDate(2024, 7, 1));
    // The former lease ends on 1 July, the day the new one begins, so the two leases meet without
    // a gap.
    EXPECT_EQ(leases(1), (QStringList{lease(erika, QDate(2024, 1, 1), QDate(2024, 7, 1)), lease(jens, QDate(2024, 7, 1))}));
    // The tenant gives the plot up at the end of November: the typed day ends the lease.
    ASSERT_TRUE(rows().locate("ID_PZ", 1));
    runForm([&](TfParzMask& form) {
        // Typed before "frei", so the freeing ends the current lease on 30 November instead of
        // today.
        typeText(edit(form, "LPACHTWECHSEL"), "30.11.2024");
        prompter.expectQuestion(Answer::Yes);
        form.FreiClick();
        EXPECT_EQ(prompter.lastMessage().text, PlotMessages::FreeDone);
        // The typed date stays in the field after freeing and is saved with the plot.
        EXPECT_EQ(edit(form, "LPACHTWECHSEL")->text(), "30.11.2024");
        EXPECT_TRUE(form.SaveClick());
    });
    EXPECT_TRUE(column(1, "ID_MG").isEmpty());
    EXPECT_EQ(column(1, "LPACHTWECHSEL").toDate(), QDate(2024, 11, 30));
    EXPECT_EQ(leases(1), (QStringList{lease(erika, QDate(2024, 1, 1), QDate(2024, 7, 1)),
                                      lease(jens, QDate(2024, 7, 1), QDate(2024, 11, 30))}));
}

TEST_F(PlotWindows, FreiOnADayBeforeTheLeaseBeganChangesNothing)
{
    // The day "frei" ends the lease on: the one typed, or today when none is typed (a lease
    // handed over for a day still to come has not begun today).
    const QDate today = QDate::currentDate();
    // Each case holds the lease's beginning, the date typed before "frei" (empty for none), and
    // the date the refusal message must name.
    const struct {
        QDate begun;
        QString typed;
        QDate refused;
    } cases[] = {
        {QDate(2024, 7, 1), "30.06.2023", QDate(2023, 6, 30)},
        {today.addDays(10), {}, today},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.isEmpty() ? "kein Datum" : c.typed.toStdString());
        // Each case starts from a plot without tenant, handover date or leases, so the first form
        // run creates exactly one lease.
        ExecuteIBSQL(db(), "delete from T_PARZ_PACHT where ID_PZ=1");
        ExecuteIBSQL(db(), "update T_PARZ set ID_MG=null, LPACHTWECHSEL=null where ID_PZ=1");
        // The list is reopened for each case, so it reads the reset plot.
        openList();
        ASSERT_TRUE(rows().locate("ID_PZ", 1));
        runForm([&](TfParzMask& form) {
            chooseTenant(form, erika);
            typeText(edit(form, "LPACHTWECHSEL"), c.begun.toString("dd.MM.yyyy"));
            EXPECT_TRUE(form.SaveClick());
        });
        ASSERT_EQ(leases(1), QStringList{lease(erika, c.begun)});
        ASSERT_TRUE(rows().locate("ID_PZ", 1));
        runForm([&](TfParzMask& form) {
            if (!c.typed.isEmpty())
                typeText(edit(form, "LPACHTWECHSEL"), c.typed);
            prompter.expectQuestion(Answer::Yes);
            form.FreiClick();
            // Only the start of the message is compared: it names the refused date and says it
            // lies before the lease began.
            EXPECT_TRUE(prompter.lastMessage().text.startsWith(
                "Das Datum des Pächterwechsels (" + c.refused.toString("dd.MM.yyyy") + ") liegt vor dem Beginn"))
                << prompter.lastMessage().text.toStdString();
            // After the refusal the form still holds the tenant, and the database checks after
            // Cancel show nothing changed.
            EXPECT_EQ(form.binding().value("ID_MG").toInt64(), erika);
            form.CancelClick();
        });
        EXPECT_EQ(column(1, "ID_MG").toInt64(), erika);
        EXPECT_EQ(column(1, "LPACHTWECHSEL").toDate(), c.begun);
        EXPECT_EQ(leases(1), QStringList{lease(erika, c.begun)});
    }
}

TEST_F(PlotWindows, FreiWithOpenReadingsChangesNothing)
{
    ExecuteIBSQL(db(), "update T_PARZ set ID_MG=? where ID_PZ=1", {erika});
    // One open electricity reading and one open water reading for plot 1. Either would block
    // freeing, but only the first one checked is reported.
    ExecuteIBSQL(db(), "insert into T_PARZ_EZ_ABL (ID_ABL, ID_PZ, ZNUMMER, VERBRAUCH) values (1, 1, 'E1', 40)");
    ExecuteIBSQL(db(), "insert into T_PARZ_WZ_ABL (ID_ABL, ID_PZ, ZNUMMER, VERBRAUCH) values (1, 1, 'W1', 4)");
    openList();
    ASSERT_TRUE(rows().locate("ID_PZ", 1));
    runForm([&](TfParzMask& form) {
        prompter.expectQuestion(Answer::Yes);
        form.FreiClick();
        // Electricity is checked first; the water check does not run.
        ASSERT_EQ(prompter.messages().size(), 1);
        EXPECT_EQ(prompter.lastMessage().text,
                  PlotMessages::OpenReadings(u'E', PlotMessages::FreeingNotPossible));
        EXPECT_EQ(form.binding().value("ID_MG").toInt64(), erika);
        // Unchecking the water connection only warns.
        form.waterBox()->setChecked(true);
        form.waterBox()->click();
        EXPECT_EQ(prompter.lastMessage().text,
                  PlotMessages::OpenReadings(u'W', PlotMessages::DisconnectNotAdvised));
        // The warning does not tick the box again; unchecking goes through.
        EXPECT_FALSE(form.waterBox()->isChecked());
        form.CancelClick();
    });
    EXPECT_EQ(column(1, "ID_MG").toInt64(), erika);
}

// A new plot opens the form on a freshly keyed record with the club's defaults. Cancel leaves no
// row, and with no club chosen no plot is made.
TEST_F(PlotWindows, ANewPlotOpensTheFormAndCancelLeavesNothing)
{
    openList();
    const int before = rows().rowCount();
    list->setMaskRunner([&](TfParzMask& form) {
        // The record gets its key before the form opens and takes the current club, water "J" and
        // class "P".
        EXPECT_GT(form.aIDPZ(), 0);
        EXPECT_EQ(form.binding().value("ID_VE").toInt(), 1);
        EXPECT_EQ(form.binding().value("WASSER").toString(), "J");
        EXPECT_EQ(form.binding().value("KL").toString(), "P");
        form.CancelClick();
        return form.result();
    });
    list->NewPlot();
    // Both the grid and the table keep their counts, so the cancelled record is neither shown nor
    // stored.
    EXPECT_EQ(rows().rowCount(), before);
    EXPECT_EQ(count("select count(*) as ANZ from T_PARZ"), 3);

    // With no club chosen, NewPlot only shows the message. The runner stays set, but the count
    // shows that no plot was made.
    context.state().pID_VE = 0;
    list->NewPlot();
    EXPECT_EQ(prompter.lastMessage().text, "Bitte wählen Sie vorher den gewünschten Verein");
    EXPECT_EQ(count("select count(*) as ANZ from T_PARZ"), 3);
}

TEST_F(PlotWindows, PagesSaveThePlotAndTheHistoryShowsItsLeases)
{
    // One closed lease of another member from 2019 to 2023, so the history page has a row before
    // anything is added.
    ExecuteIBSQL(db(), "insert into T_PARZ_PACHT (ID_PZ, ID_MG, ID_VE, BEGINN, ENDE) values (1, ?, 1, '2019-04-01', '2023-03-31')",
                 {anna});
    openList();
    ASSERT_TRUE(rows().locate("ID_PZ", 1));
    runForm([&](TfParzMask& form) {
        EXPECT_EQ(form.PageControl()->count(), 8);
        EXPECT_EQ(form.PageControl()->tabText(2), "Laubenversicherung");
        EXPECT_EQ(form.PageControl()->tabText(6), "Pächterjournal");
        typeText(edit(form, "LAGE"), "Waldrand");
        // Entering the tenant history page saves the plot first, so LAGE is already in the table.
        form.setActivePage(TfParzMask::Paechterjournal);
        EXPECT_EQ(column(1, "LAGE").toString(), "Waldrand") << "entering a page saves the plot";
        RecordSet& history = form.historyFrame()->CD();
        ASSERT_EQ(history.rowCount(), 1);
        EXPECT_EQ(history.value("NAME").toString(), "Abend");

        // A new lease row through the tenant dialog.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TfPaechterMask*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            TSQLComboBox* box = dialog->memberFrame()->MBox();
            for (int row = 0; row < box->rows().rowCount(); ++row)
                if (box->rows().value(row, box->rows().fieldIndex("ID_MG")).toInt64() == jens)
                    pickEntry(box, row);
            dialog->SaveClick();
        });
        form.NewLeaseRow();
        // The dialog's row is appended to the history and becomes its current row.
        EXPECT_EQ(history.rowCount(), 2);
        EXPECT_EQ(history.value("ID_MG").toInt64(), jens);
        form.setActivePage(TfParzMask::Allgemein);
        EXPECT_TRUE(form.SaveClick());
    });
    // The old lease is kept, and the new row is a lease of the picked member from today.
    EXPECT_EQ(leases(1), (QStringList{lease(anna, QDate(2019, 4, 1), QDate(2023, 3, 31)), lease(jens, QDate::currentDate())}));
    EXPECT_TRUE(column(1, "ID_MG").isEmpty()) << "the history does not change the current tenant";
}

TEST_F(PlotWindows, ALeaseRowWithoutTenantIsRefusedAndNotWritten)
{
    openList();
    ASSERT_TRUE(rows().locate("ID_PZ", 1));
    runForm([&](TfParzMask& form) {
        form.setActivePage(TfParzMask::Paechterjournal);
        RecordSet& history = form.historyFrame()->CD();
        // Same modal pattern as above, but the dialog is saved without a member and then closed by
        // reject.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TfPaechterMask*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // "Speichern" straight away, no member chosen: the dialog says so and stays open.
            EXPECT_FALSE(dialog->SaveClick());
            EXPECT_EQ(prompter.lastMessage().text, PlotMessages::LeaseNeedsTenant);
            EXPECT_TRUE(dialog->isVisible());
            dialog->reject();
        });
        form.NewLeaseRow();
        // The rejected dialog adds no history row, and the later checks show nothing reaches the
        // lease table.
        EXPECT_EQ(history.rowCount(), 0);
        form.setActivePage(TfParzMask::Allgemein);
        EXPECT_TRUE(form.SaveClick());
    });
    EXPECT_TRUE(leases(1).isEmpty());
    EXPECT_EQ(count("select count(*) as ANZ from T_PARZ_PACHT"), 0);
}

TEST_F(PlotWindows, TheTakeoverDataNameTheFormerAndTheNewTenant)
{
    // The current tenant took over on 31 March 2024, the day the previous lease ended. The two
    // water readings lie before and after that day.
    ExecuteIBSQL(db(), "update T_PARZ set ID_MG=? where ID_PZ=1", {jens});
    ExecuteIBSQL(db(), "insert into T_PARZ_PACHT (ID_PZ, ID_MG, ID_VE, BEGINN, ENDE) values (1, ?, 1, '2019-04-01', '2024-03-31')",
                 {erika});
    ExecuteIBSQL(db(), "insert into T_PARZ_PACHT (ID_PZ, ID_MG, ID_VE, BEGINN) values (1, ?, 1, '2024-03-31')", {jens});
    ExecuteIBSQL(db(), "insert into T_PARZ_WZ_ABL (ID_ABL, ID_PZ, ZNUMMER, DATUM, ENDSTAND) values (1, 1, 'W', '2024-03-30', 123.5)");
    ExecuteIBSQL(db(), "insert into T_PARZ_WZ_ABL (ID_ABL, ID_PZ, ZNUMMER, DATUM, ENDSTAND) values (2, 1, 'W', '2024-05-30', 130)");
    openList();
    ASSERT_TRUE(rows().locate("ID_PZ", 1));
    runForm([&](TfParzMask& form) {
        form.setActivePage(TfParzMask::Paechterjournal);
        // Writes the takeover data into the temporary table TEMP and shows it; shownTempTables
        // records that name.
        form.ExportTakeoverData();
        form.CancelClick();
    });
    ASSERT_EQ(context.shownTempTables, QStringList{"TEMP"});
    const RecordData temp = context.tempTables().readQuery(
        "select NAME, V_NAME, UDATUM, WSTAND, ESTAND, GARTEN, VEREIN from TEMP");
    ASSERT_EQ(temp.rows.size(), 1u);
    const VarArray& row = temp.rows[0];
    EXPECT_EQ(row[0].toString(), "Größer");
    EXPECT_EQ(row[1].toString(), "Muster");
    // The handover date is the day the former lease ended and the current one began.
    EXPECT_EQ(row[2].toString(), "31.03.2024");
    // The water value is 123.5 from the reading before the handover, not 130 from May. The
    // electricity value is zero because plot 1 has no electricity reading.
    EXPECT_EQ(row[3].toMoney(), *Money::parse(u"123.5"));
    EXPECT_TRUE(row[4].toMoney().isZero());
    EXPECT_EQ(row[6].toString(), "KGV Sonnenschein");
}

TEST_F(PlotWindows, TheSheetPrintsTheSavedPlotWithItsParcelLessorAndClub)
{
    ExecuteIBSQL(db(), "insert into T_VERPACHT (ID_VP, NAME) values (3, 'Stadt Dresden')");
    ExecuteIBSQL(db(), "insert into T_FLURST (ID_FL, ID_VE, ID_VP, FLURSTUECK, GEMARKUNG, EPACHT) values (7, 1, 3, '112/4', 'Striesen', 0.25)");
    // Plot 2 gets parcel 7, lessor 3 and an area of 312.5, so the sheet can show them.
    ExecuteIBSQL(db(), "update T_PARZ set ID_FL=7, ID_VP=3, FLAECHE=312.5 where ID_PZ=2");
    QTemporaryDir folders;
    context.state().paths.F_ReportPath = folders.filePath("FREPORTS") + u'/';
    context.state().conn.embedmode = false;  // the definition as the database holds it
    TQELR module(db(), context.tempTables(), context.settings(), context.state());
    std::vector<reports::PreparedReport> shown;
    // Collects each prepared report instead of showing it, so the test can read the page text.
    module.setShowHandler([&](const reports::PreparedReport& pages, TQELR&) { shown.push_back(pages); });
    context.reportsOverride = &module;
    openList();
    ASSERT_TRUE(rows().locate("ID_PZ", 2));
    runForm([&](TfParzMask& form) {
        ASSERT_TRUE(form.sheetButton()->isEnabled());
        typeText(edit(form, "BEREICH"), "Süd-West");
        // The click saves the form first, so the typed area "Süd-West" appears on the sheet even
        // though the form is cancelled afterwards.
        form.sheetButton()->click();
        form.CancelClick();
    });
    ASSERT_EQ(shown.size(), 1u) << (prompter.messages().isEmpty() ? std::string() : prompter.lastMessage().text.toStdString());
    const QString sheet = shown[0].pageText(0);
    // The title joins the garden "2" and its second part "a". The next line holds the club's
    // number and name.
    EXPECT_TRUE(sheet.startsWith("Stammblatt Parzelle 2 a\nVerein 101 KGV Sonnenschein")) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains("Bereich:\nSüd-West")) << "the plot is saved first";
    // The area is printed with two decimals and a decimal comma: 312.5 becomes "312,50".
    EXPECT_TRUE(sheet.contains("Fläche (m²):\n312,50")) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains("Gemarkung:\nStriesen"));
    EXPECT_TRUE(sheet.contains("Stadt Dresden"));
}

// The club form's plots page lists only its club's plots. New plots take that club and its
// defaults, and no journal line is written.
TEST_F(PlotWindows, TheClubPageListsTheClubsPlotsAndMakesNewOnesWithItsDefaults)
{
    // The page is built for club 2 with a callback that always answers true.
    ClubPlotsPage page(context, 2, [] { return true; });
    page.enter();
    RecordSet& set = page.frTabParz()->CD();
    // Club 2 holds only plot 3, whose garden number is "1".
    ASSERT_EQ(set.rowCount(), 1);
    EXPECT_EQ(set.value("GARTEN").toString(), "1");
    page.setMaskRunner([&](TfParzMask& form) {
        EXPECT_EQ(form.aIDVE(), 2);
        typeText(edit(form, "GARTEN"), "7");
        chooseTenant(form, anna);
        EXPECT_TRUE(form.SaveClick());
        return form.result();
    });
    page.NewPlot();
    EXPECT_EQ(set.rowCount(), 2);
    // The stored plot has club 2, garden 7, water "J" and electricity "N".
    EXPECT_EQ(count("select count(*) as ANZ from T_PARZ where ID_VE=2 and GARTEN='7' and WASSER='J' and ELT='N'"), 1);
    EXPECT_EQ(set.value("NAME").toString(), "Abend");
    EXPECT_TRUE(journal().isEmpty()) << "only the plot list keeps the journal";
    // Leaving the page succeeds once the form has been saved.
    EXPECT_TRUE(page.leave());
}

// --- The plot's attachments -------------------------------------------------------------------------

class PlotAttachments : public PlotWindows {
protected:
    // Writes a small JPEG and a PDF into the temporary folder for the attachment tests to load.
    PlotAttachments()
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        EXPECT_TRUE(image.save(dir.filePath("Laube.jpg"), "JPEG"));
        QPdfWriter pdf(dir.filePath("Pachtvertrag.pdf"));
        QPainter painter(&pdf);
        // The painter and writer go out of scope at the end of the constructor, which finishes the
        // PDF file before any test uses it.
        painter.drawText(100, 100, QStringLiteral("Pachtvertrag Parzelle 1"));
    }
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // The attachment page of the form on the objects database of the test, entered.
    AttachmentPage& attachments(TfParzMask& form)
    {
        // The objects database is set before the page is entered, so entering reads the
        // attachments from the test's own database.
        form.attachmentPage()->setObjectsDatabase(&objects.db());
        form.setActivePage(TfParzMask::Anhaenge);
        return *form.attachmentPage();
    }
    // A new attachment with the file and title, as the user adds it.
    void add(AttachmentPage& page, const char* name, const QString& title)
    {
        // The runner is stored on the page, so name and title are copied into it. It queues the
        // file answer before LadenClick asks for a file, sets the title and confirms.
        page.dialogRunner = [&, name, title](QDialog& d) {
            auto& dialog = static_cast<TfAttMask&>(d);
            prompter.expectFile(file(name));
            dialog.LadenClick();
            dialog.binding().setValue(QStringLiteral("TITEL"), title);
            dialog.okCancel()->ok();
            return dialog.result();
        };
        // The grid's insert action opens the attachment dialog through the runner set above.
        page.grid()->navigatorAction(QStringLiteral("insert"))->trigger();
    }
    QStringList titles(AttachmentPage& page)
    {
        // Titles are sorted so tests compare the set of attachments regardless of grid order.
        QStringList list;
        const RecordSet& set = page.grid()->CD();
        for (int row = 0; row < set.rowCount(); ++row)
            list << set.value(row, set.fieldIndex("TITEL")).toString();
        list.sort();
        return list;
    }

    QTemporaryDir dir;
    // A separate database built from the objects template, where attachments are stored apart from
    // the plots.
    test::TestDatabase objects{test::Template::Objects};
};

TEST_F(PlotAttachments, AnAttachmentStaysWithItsPlotAndShowsOnNoOther)
{
    openList();
    ASSERT_TRUE(rows().locate("ID_PZ", 1));
    runForm([&](TfParzMask& form) {
        AttachmentPage& page = attachments(form);
        EXPECT_TRUE(titles(page).isEmpty());
        add(page, "Laube.jpg", QStringLiteral("Laube von Süden"));
        add(page, "Pachtvertrag.pdf", QStringLiteral("Pachtvertrag"));
        EXPECT_EQ(titles(page), (QStringList{"Laube von Süden", "Pachtvertrag"}));
        EXPECT_TRUE(form.SaveClick());
    });
    // Reopened: the plot's documents are there.
    ASSERT_TRUE(rows().locate("ID_PZ", 1));
    runForm([&](TfParzMask& form) {
        EXPECT_EQ(titles(attachments(form)), (QStringList{"Laube von Süden", "Pachtvertrag"}));
        form.CancelClick();
    });
    // Another plot, also one with the same key in another owner kind, shows none of them.
    ExecuteIBSQL(objects.db(), "insert into T_OBJECTS (ID_B, BEZUG, ID_BEZ, TITEL) values (900, 'MG', 2, 'Mitglied')");
    ASSERT_TRUE(rows().locate("ID_PZ", 2));
    runForm([&](TfParzMask& form) {
        EXPECT_TRUE(titles(attachments(form)).isEmpty());
        form.CancelClick();
    });
    const QStringList stored = [&] {
        QStringList list;
        db::Transaction t(objects.db(), db::Transaction::Mode::ReadOnly);
        // Each stored row is flattened to owner kind, key, file type and title, keeping only plot
        // attachments.
        db::Statement s(t, "select BEZUG || ID_BEZ || ':' || EXT || ':' || TITEL from T_OBJECTS where BEZUG='PZ' order by ID_B");
        db::ResultSet r = s.open();
        while (r.next())
            list << r.value(0).toString();
        t.commit();
        return list;
    }();
    // Both attachments belong to plot 1 under kind "PZ". The file type is stored in upper case
    // from the file's extension.
    EXPECT_EQ(stored, (QStringList{"PZ1:JPG:Laube von Süden", "PZ1:PDF:Pachtvertrag"}));
}

// The club form's plots page opens the same form, with its attachment page.
TEST_F(PlotAttachments, TheClubPagesPlotFormHasTheAttachments)
{
    // The page is built for club 1 with a callback that always answers true, and the plot is
    // opened through its grid's double click.
    ClubPlotsPage page(context, 1, [] { return true; });
    page.enter();
    ASSERT_TRUE(page.frTabParz()->CD().locate("ID_PZ", 2));
    QStringList shown;
    page.setMaskRunner([&](TfParzMask& form) {
        AttachmentPage& attached = attachments(form);
        add(attached, "Laube.jpg", QStringLiteral("Zaun"));
        shown = titles(attached);
        EXPECT_TRUE(form.SaveClick());
        return form.result();
    });
    // The runner attaches one file, records the titles and saves; the check below reads the
    // recorded titles.
    page.frTabParzGridDblClick();
    EXPECT_EQ(shown, QStringList{"Zaun"});
    EXPECT_TRUE(page.leave());
}

// --- The member form's plots page --------------------------------------------------------------------

class MemberPlots : public test::PlotsTest {
protected:
    // Plots 1 and 2 belong to the page's member and plot 3 to another, so the page lists two
    // plots. The owner reports that member and club 1. saveMember counts saves instead of writing
    // the member.
    MemberPlots()
    {
        plot(1, 1, "1", {}, "Nord", erika);
        plot(2, 1, "2", "a", "Nord", erika);
        plot(3, 1, "3", {}, "Nord", jens);
        page = std::make_unique<MemberPlotsPage>(context, MemberPageOwner{[this] { return erika; }, [] { return 1; }});
        page->saveMember = [this] {
            ++memberSaves;
            return true;
        };
        page->enter();
    }
    // The page is destroyed in the destructor body, before the remaining members and the base
    // fixture.
    ~MemberPlots() override { page.reset(); }
    RecordSet& rows() { return page->grid()->CD(); }
    // Only the garden numbers are collected; every listed plot belongs to club 1.
    QStringList gardens()
    {
        QStringList values;
        for (int row = 0; row < rows().rowCount(); ++row)
            values << rows().value(row, rows().fieldIndex("GARTEN")).toString();
        values.sort();
        return values;
    }
    QLineEdit* edit(TfParzMask& form, const char* field)
    {
        return qobject_cast<QLineEdit*>(form.editorFor(QString::fromLatin1(field)));
    }
    void chooseTenant(TfParzMask& form, qint64 idMg)
    {
        TSQLComboBox* box = form.tenantFrame()->MBox();
        const RecordSet& members = box->rows();
        for (int row = 0; row < members.rowCount(); ++row)
            if (members.value(row, members.fieldIndex("ID_MG")).toInt64() == idMg) {
                pickEntry(box, row);
                return;
            }
        ADD_FAILURE() << "member " << idMg << " not offered";
    }

    std::unique_ptr<MemberPlotsPage> page;
    int memberSaves = 0;
};

// Opening a plot from the member's page saves the member first and runs the plot form. Afterwards
// it re-reads only the edited row, and mask() points at the form only while it is open.
TEST_F(MemberPlots, ADoubleClickOpensThePlotFormAndOnlyItsRowIsReadAgain)
{
    ASSERT_EQ(gardens(), (QStringList{"1", "2"}));
    ASSERT_TRUE(rows().locate("ID_PZ", 2));
    // Added after the page was entered. Plot 4 stays hidden below because only the edited row is
    // re-read.
    plot(4, 1, "4", {}, "Nord", erika);  // another seat, meanwhile
    int opened = 0;
    page->maskRunner = [&](TfParzMask& form) {
        ++opened;
        EXPECT_EQ(form.aIDPZ(), 2);
        EXPECT_EQ(form.aIDVE(), 1);
        // While the form runs, the page exposes it through mask(); after the form closes, mask()
        // is null again.
        EXPECT_EQ(page->mask(), &form);
        typeText(edit(form, "LAGE"), "am Teich");
        EXPECT_TRUE(form.SaveClick());
        return form.result();
    };
    page->OpenPlot();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(memberSaves, 1) << "the member is saved before the plot form opens";
    EXPECT_EQ(column(2, "LAGE").toString(), "am Teich");
    EXPECT_EQ(rows().value("LAGE").toString(), "am Teich") << "the row shows what was saved";
    EXPECT_EQ(rows().value("ID_PZ").toInt64(), 2);
    EXPECT_EQ(gardens(), (QStringList{"1", "2"})) << "the other rows are not read again";
    EXPECT_EQ(page->mask(), nullptr);

    // Cancelled: nothing of the edit stays.
    page->maskRunner = [&](TfParzMask& form) {
        typeText(edit(form, "LAGE"), "hinten links");
        form.CancelClick();
        return form.result();
    };
    page->OpenPlot();
    EXPECT_EQ(column(2, "LAGE").toString(), "am Teich");
    EXPECT_EQ(rows().value("LAGE").toString(), "am Teich");
    EXPECT_TRUE(page->leave());
}

// The plot form is reached from the member list, through the member form's plots page. The plot is
// saved before the member form is confirmed.
TEST_F(MemberPlots, TheMemberFormOpensThePlotFormOnItsPlotsPage)
{
    TfMitglieder list(context);
    ASSERT_TRUE(list.frTab()->CD().locate("ID_MG", erika));
    QList<qint64> opened;
    list.setMaskRunner([&](TfMitgliedMask& form) {
        // The page is entered before its detail page is fetched and given a runner.
        form.setActivePage(TfMitgliedMask::Parzellen);
        MemberPlotsPage& plots = *form.detailPages().plots();
        plots.maskRunner = [&](TfParzMask& plotForm) {
            opened << plotForm.aIDPZ();
            typeText(edit(plotForm, "BEREICH"), "Süd");
            EXPECT_TRUE(plotForm.SaveClick());
            return plotForm.result();
        };
        EXPECT_TRUE(plots.grid()->CD().locate("ID_PZ", 2));
        plots.OpenPlot();
        EXPECT_EQ(plots.grid()->CD().value("BEREICH").toString(), "Süd");
        EXPECT_TRUE(form.OKClick());
        return form.result();
    });
    list.frTabGridDblClick();
    EXPECT_EQ(opened, QList<qint64>{2});
    EXPECT_EQ(column(2, "BEREICH").toString(), "Süd");
}

// Giving the plot to another member saves it with a lease from today. The page then drops the row,
// since it lists the member's plots only.
TEST_F(MemberPlots, APlotGivenToAnotherTenantLeavesThePageWithItsLeases)
{
    ASSERT_TRUE(rows().locate("ID_PZ", 1));
    page->maskRunner = [&](TfParzMask& form) {
        chooseTenant(form, jens);
        EXPECT_TRUE(form.SaveClick());
        return form.result();
    };
    page->OpenPlot();
    EXPECT_EQ(column(1, "ID_MG").toInt64(), jens);
    EXPECT_EQ(leases(1), (QStringList{lease(jens, QDate::currentDate())}));
    EXPECT_EQ(gardens(), QStringList{"2"});
    EXPECT_TRUE(page->leave());
}

TEST_F(MemberPlots, FreiKeepsTheFormOnItsPlotAlthoughThePageListsTheMembersPlotsOnly)
{
    // Saved or cancelled after "frei": the form stays on the plot it freed, the other plot of
    // the member takes none of its input, and the page no longer lists the freed plot.
    for (const bool save : {true, false}) {
        // The first pass saves after freeing and the second cancels. The freed plot's tenant is
        // cleared in both, but LAGE is kept only when saving.
        SCOPED_TRACE(save ? "Speichern" : "Abbrechen");
        ExecuteIBSQL(db(), "update T_PARZ set ID_MG=" + QString::number(erika) + " where ID_PZ=1");
        // Restores the member as tenant and re-reads the grid while keeping plot 1 current, so
        // both passes start from the same two rows.
        ASSERT_TRUE(page->grid()->RefreshKeeping("ID_PZ", 1));
        ASSERT_EQ(gardens(), (QStringList{"1", "2"}));
        ASSERT_TRUE(rows().locate("ID_PZ", 1));
        page->maskRunner = [&](TfParzMask& form) {
            typeText(edit(form, "LAGE"), "am Zaun");
            prompter.expectQuestion(Answer::Yes);
            form.FreiClick();
            EXPECT_EQ(prompter.lastMessage().text, PlotMessages::FreeDone);
            // After freeing, the form still holds plot 1, even though the page's list no longer
            // includes it.
            EXPECT_EQ(form.binding().value("ID_PZ").toInt64(), 1) << "the form edits the plot it freed";
            EXPECT_EQ(edit(form, "GARTEN")->text(), "1");
            EXPECT_EQ(edit(form, "LAGE")->text(), "am Zaun");
            EXPECT_TRUE(form.binding().value("ID_MG").isEmpty());
            if (save)
                EXPECT_TRUE(form.SaveClick());
            else
                form.CancelClick();
            return form.result();
        };
        page->OpenPlot();
        EXPECT_TRUE(column(1, "ID_MG").isEmpty());
        EXPECT_EQ(column(1, "LAGE").toString(), save ? "am Zaun" : "");
        // Plot 2 is the member's other plot; it must not receive the typed location or lose its
        // tenant.
        EXPECT_EQ(column(2, "LAGE").toString(), "") << "the member's other plot keeps its values";
        EXPECT_EQ(column(2, "ID_MG").toInt64(), erika);
        EXPECT_EQ(gardens(), QStringList{"2"});
        // Neither pass may produce an error message, in either branch.
        for (const auto& message : prompter.messages())
            EXPECT_NE(message.kind, Kind::Error) << message.text.toStdString();
        // Removes the lease and the typed values, so the next pass starts from the same state.
        ExecuteIBSQL(db(), "delete from T_PARZ_PACHT where ID_PZ=1");
        ExecuteIBSQL(db(), "update T_PARZ set LAGE=null, LPACHTWECHSEL=null where ID_PZ=1");
    }
    EXPECT_TRUE(page->leave());
}

// A new plot from the member's page needs a confirmation. "No" opens nothing and a cancelled form
// keeps nothing. A saved plot gets the member as tenant and a lease from today, without a journal
// line.
TEST_F(MemberPlots, ANewPlotIsMadeAfterTheQuestionWithTheMemberAsTenant)
{
    // "No": nothing is made, no form opens.
    int opened = 0;
    page->maskRunner = [&](TfParzMask& form) {
        ++opened;
        form.CancelClick();
        return form.result();
    };
    // Answers the confirmation with "No", so the form is never opened.
    prompter.expectQuestion(Answer::No);
    page->grid()->navigatorAction(QStringLiteral("insert"))->trigger();
    EXPECT_EQ(opened, 0);
    ASSERT_FALSE(prompter.questions().isEmpty());
    EXPECT_EQ(prompter.questions().last(),
              "Möchten Sie wirklich eine neue Parzelle anlegen?\nWenn Sie nur eine vorhandene Parzelle zuordnen möchten,\n"
              "nutzen Sie bitte die Funktion rechts außen.\nNeue Parzelle anlegen?");
    EXPECT_EQ(rows().rowCount(), 2);

    // Cancelled in the form: the drawn plot is not kept.
    prompter.expectQuestion(Answer::Yes);
    page->grid()->navigatorAction(QStringLiteral("insert"))->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(rows().rowCount(), 2);
    EXPECT_EQ(count("select count(*) as ANZ from T_PARZ"), 3);

    prompter.expectQuestion(Answer::Yes);
    page->maskRunner = [&](TfParzMask& form) {
        EXPECT_GT(form.aIDPZ(), 899);
        EXPECT_EQ(form.aIDVE(), 1);
        typeText(edit(form, "GARTEN"), "9");
        EXPECT_TRUE(form.SaveClick());
        return form.result();
    };
    // Calling NewPlot directly asks the same question, answered by the queued Yes.
    page->NewPlot();
    EXPECT_EQ(gardens(), (QStringList{"1", "2", "9"}));
    const qint64 id = rows().value("ID_PZ").toInt64();
    // The saved plot has club 1, the page's member as tenant, garden 9 and class "P".
    EXPECT_EQ(count("select count(*) as ANZ from T_PARZ where ID_PZ=? and ID_VE=1 and ID_MG=? and GARTEN='9' and KL='P'",
                    {id, erika}),
              1);
    EXPECT_EQ(leases(id), (QStringList{lease(erika, QDate::currentDate())}));
    EXPECT_EQ(rows().value("NAME").toString(), "Muster") << "the tenant's name is read with the row";
    EXPECT_TRUE(journal().isEmpty()) << "only the plot list keeps the journal";
    // Every queued answer was consumed, so each insert asked exactly one question.
    EXPECT_TRUE(prompter.allAnswersUsed());
    EXPECT_TRUE(page->leave());
}

} // namespace
} // namespace qel
