// The land-parcel and lessor windows driven headless as a user would: the lists following the
// club, new parcels with their checks, the district catalogue, the form's pages, new lessors,
// deleting lessors, the payment-date and area buttons, the month's lease transfers, the club
// form's parcels page and the registration under the main menu's keys.

#include "ShownReports.h"
#include "ParcelsTestSupport.h"
#include "foundation/FormTestSupport.h"

#include "members_plots/LandParcels.h"
#include "members_plots/ui/ClubParcelsPage.h"
#include "members_plots/ui/ParcelWindows.h"
#include "members_plots/ui/TfFlurstckMask.h"
#include "members_plots/ui/TfFlurstuecke.h"
#include "members_plots/ui/TfVerpacht.h"
#include "members_plots/ui/TfVerpachtMask.h"
#include "payments/transfers/LeaseTransfers.h"
#include "reports/ListPrint.h"
#include "reports/PreparedReport.h"
#include "reports/TQELR.h"

#include "foundation/app/WindowRegistry.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/widgets/controls/TNSQLComboBox.h"
#include "foundation/widgets/controls/TSQLComboBox.h"
#include "payments/ui/TfUebWList.h"
#include "payments/ui/TfrBLZBankG.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace qel {
namespace {

using Answer = Prompter::Answer;
using Kind = ScriptedPrompter::MessageKind;
using test::typeText;

// Casts a form's editor to a line edit; qobject_cast yields nullptr when the editor is some other
// widget type, so a caller typing into a field whose editor is not a line edit gets a null
// pointer.
QLineEdit* lineEdit(QWidget* widget)
{
    return qobject_cast<QLineEdit*>(widget);
}

// Fixture seeding two lessors and two parcels: parcel1 "12/1" in club 1 leased from lessorA with
// two payment dates, and parcel2 "7" in club 2 leased from lessorB with one date. Forms opened by
// the windows run through runner(), which hands each one to the hook set for its type and counts
// it in formsShown.
class ParcelWindows : public test::ParcelsTest {
protected:
    ParcelWindows()
    {
        // Later tests lean on these values: parcel1's "123" and "0.3333" reappear in the area sum
        // (123 + 50 = 173) and in Ähre's March transfer (123 × 0.3333 ≈ 41.00), and lessorB starts
        // with an empty IBAN and BIC.
        lessorA = insertLessor({"Ähre", "Eva", "DE89370400440532013000", "COBADEFFXXX", "7"});
        lessorB = insertLessor({"Birke", "Ben", "", "", "8"});
        parcel1 = insertParcel({1, lessorA, "12/1", "123", "0.3333", "15.03.", "15.09."});
        parcel2 = insertParcel({2, lessorB, "7", "100", "0.5", "01.03."});
    }

    // Every modal form goes through here; the steps of the test answer it by type.
    DialogRunner runner()
    {
        // Each dialog is counted first, so formsShown also counts forms whose type has no hook;
        // such a form is returned with whatever result it already holds. A hook closes its form
        // itself (save, OK, cancel, abort), and dialog.result() then reports that choice to the
        // window that opened it. The lambda can be re-entered: a hook may open a nested form,
        // which passes through the same runner.
        return [this](QDialog& dialog) {
            ++formsShown;
            if (auto* parcelForm = qobject_cast<TfFlurstckMask*>(&dialog); parcelForm && onParcelForm)
                onParcelForm(*parcelForm);
            else if (auto* lessorForm = qobject_cast<TfVerpachtMask*>(&dialog); lessorForm && onLessorForm)
                onLessorForm(*lessorForm);
            return dialog.result();
        };
    }
    // Looks up the editor bound to a field name; the result is null if that field's editor is not
    // a line edit.
    QLineEdit* edit(TfFlurstckMask& form, const char* field)
    {
        return lineEdit(form.editorFor(QString::fromLatin1(field)));
    }
    QLineEdit* edit(TfVerpachtMask& form, const char* field)
    {
        return lineEdit(form.editorFor(QString::fromLatin1(field)));
    }
    // Collects FLURSTUECK from every row of the frame's record set and sorts, so expectations do
    // not depend on grid order; string sorting puts "12/1" before "7" because '1' < '7'.
    QStringList numbers(TfrTabG& frame)
    {
        QStringList out;
        RecordSet& set = frame.CD();
        for (int row = 0; row < set.rowCount(); ++row)
            out << set.value(row, set.fieldIndex("FLURSTUECK")).toString();
        out.sort();
        return out;
    }
    // Walks the lessor combo entry by entry, making each current, and calls choose on the first
    // whose row has the wanted ID_VP. When no entry matches, ADD_FAILURE marks the test failed
    // without stopping it, so the hook goes on and its later checks still run.
    void chooseLessor(TfFlurstckMask& form, qint64 id)
    {
        TNSQLComboBox* box = form.lessorBox();
        for (int i = 0; i < box->count(); ++i) {
            box->setCurrentIndex(i);
            if (box->rows().value(i, box->rows().fieldIndex("ID_VP")).toInt64() == id) {
                box->choose(i);
                return;
            }
        }
        ADD_FAILURE() << "lessor " << id << " not offered";
    }

    qint64 lessorA = 0;
    qint64 lessorB = 0;
    qint64 parcel1 = 0;
    qint64 parcel2 = 0;
    // Number of modal forms passed through runner() during the whole test, nested ones included.
    int formsShown = 0;
    // Empty unless a test sets it; while empty, forms of this type are returned by the runner
    // untouched.
    std::function<void(TfFlurstckMask&)> onParcelForm;
    std::function<void(TfVerpachtMask&)> onLessorForm;
};

// --- The parcel list ----------------------------------------------------------------------------

TEST_F(ParcelWindows, TheParcelListFollowsTheClub)
{
    // Club 1 is current when the list opens, so only parcel1 shows.
    TfFlurstuecke list(context);
    EXPECT_EQ(numbers(*list.frTab()), QStringList{"12/1"});
    // The open list publishes its current row's ID_FL in the shared state; closing the list resets
    // the value to 0 at the end.
    EXPECT_EQ(context.state().pID_FL, parcel1);
    // The check state is set and the click handler called by hand, which is how these tests press
    // the "Alle" button; unchecking and clicking again returns to the club's parcels.
    list.frTab()->UB(1)->setChecked(true);
    list.UB1Click();
    EXPECT_EQ(numbers(*list.frTab()), (QStringList{"12/1", "7"})) << "Alle";
    list.frTab()->UB(1)->setChecked(false);
    list.UB1Click();
    // A club change sets the shared club id and then notifies the window through clubSynchro with
    // the same id.
    context.state().pID_VE = 2;
    list.clubSynchro(2);
    EXPECT_EQ(numbers(*list.frTab()), QStringList{"7"});
    // Club id 0 means no club is chosen; the list then shows the parcels of every club.
    context.state().pID_VE = 0;
    list.clubSynchro(0);
    EXPECT_EQ(numbers(*list.frTab()), (QStringList{"12/1", "7"})) << "no club chosen";
    // No report module is set on the context here, so each print entry stays disabled.
    for (QAction* print : list.printActions())
        EXPECT_FALSE(print->isEnabled()) << "prints come with the report module";
    list.close();
    EXPECT_EQ(context.state().pID_FL, 0);
}

// A club change while a row's form is open waits for the form (reading the list then would
// post the form's unfinished edit); the list follows once the form is closed.
TEST_F(ParcelWindows, AClubChangeWhileAFormIsOpenWaitsForTheForm)
{
    TfFlurstuecke parcels(context);
    parcels.setDialogRunner(runner());
    // PKN is read before the form opens so the cancelled edit can be compared against it
    // afterwards.
    const QString pkn = parcel(parcel1, "PKN").toString();
    onParcelForm = [&](TfFlurstckMask& form) {
        typeText(edit(form, "PKN"), "nie gespeichert");
        context.state().pID_VE = 2;
        parcels.clubSynchro(2);
        // Still club 1's row while the form holds it; the reload happens only after
        // frTabGridDblClick returns.
        EXPECT_EQ(numbers(*parcels.frTab()), QStringList{"12/1"}) << "the list waits";
        form.CancelClick();
    };
    parcels.frTabGridDblClick();
    EXPECT_EQ(parcel(parcel1, "PKN").toString(), pkn) << "the cancelled input is not written";
    EXPECT_EQ(numbers(*parcels.frTab()), QStringList{"7"}) << "then the list follows the club";

    context.state().pID_VE = 1;
    // The lessor list repeats the same check, with club 1 restored in the shared state first.
    TfVerpacht lessors(context);
    lessors.setDialogRunner(runner());
    const auto names = [&] {
        QStringList out;
        RecordSet& set = lessors.frTab()->CD();
        for (int row = 0; row < set.rowCount(); ++row)
            out << set.value(row, set.fieldIndex("NAME")).toString();
        return out;
    };
    ASSERT_EQ(names(), QStringList{"Ähre"});
    onLessorForm = [&](TfVerpachtMask& form) {
        typeText(edit(form, "NAME"), "Nie gespeichert");
        context.state().pID_VE = 2;
        lessors.clubSynchro(2);
        // Here the list already shows the typed name: the form edits the list's own current row,
        // so the unposted value is visible in the list's record set until the cancel drops it.
        EXPECT_EQ(names(), QStringList{"Nie gespeichert"}) << "the list waits";
        form.CancelClick();
    };
    lessors.frTabGridDblClick();
    // Ähre is still stored under its old name, so the cancelled rename never reached T_VERPACHT.
    EXPECT_EQ(count("select count(*) as N from T_VERPACHT where NAME = ?", {QStringLiteral("Ähre")}), 1) << "nothing written";
    EXPECT_EQ(names(), QStringList{"Birke"}) << "then the list follows the club";
    // One form per list, and the deferred reloads raised no prompt.
    EXPECT_EQ(formsShown, 2);
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(ParcelWindows, ANewParcelNeedsItsNumberBeforeAnythingIsSaved)
{
    TfFlurstuecke list(context);
    list.setDialogRunner(runner());
    qint64 id = 0;
    onParcelForm = [&](TfFlurstckMask& form) {
        // The form has an ID_FL before anything is saved, yet no T_FLURST row exists until a save
        // succeeds.
        id = form.aIDFL();
        // A new parcel is bound to the current club, 1 here.
        EXPECT_EQ(form.binding().value("ID_VE").toInt(), 1) << "the current club";
        typeText(edit(form, "ZUSATZ"), "am Bach");
        // ZUSATZ alone is not enough: SpeichernClick returns false and shows NumberMissing as an
        // error.
        EXPECT_FALSE(form.SpeichernClick());
        EXPECT_EQ(prompter.lastMessage(), (ScriptedPrompter::Message{Kind::Error, ParcelMessages::NumberMissing}));
        EXPECT_EQ(count("select count(*) as N from T_FLURST where ID_FL = ?", {id}), 0) << "nothing saved";
        // Leaving the first page saves too: not without the number either.
        form.setActivePage(TfFlurstckMask::Pachtzinsverlauf);
        // The page change is refused, so the form stays on its first page, writes nothing and
        // keeps the typed ZUSATZ.
        EXPECT_EQ(form.activePage(), TfFlurstckMask::Flurstueck);
        EXPECT_EQ(count("select count(*) as N from T_FLURST where ID_FL = ?", {id}), 0);
        EXPECT_EQ(edit(form, "ZUSATZ")->text(), "am Bach") << "the input is kept";

        typeText(edit(form, "FLURSTUECK"), "44/2");
        // Choosing lessorB fills the lessor detail fields, NAME "Birke" among them.
        chooseLessor(form, lessorB);
        EXPECT_EQ(form.lessorDetail("NAME")->text(), "Birke");
        typeText(form.districtBox(), "O'Brien-Flur");
        // Leaving the district box adds an unknown district to the T_GEMARKUNG catalogue and
        // reloads the box's items; the name holds a single quote and comes back unchanged from the
        // catalogue and the parcel row.
        form.DistrictExit();
        EXPECT_TRUE(DistrictKnown(db(), "O'Brien-Flur"));
        EXPECT_GE(form.districtBox()->findText("O'Brien-Flur"), 0) << "the box offers it now";
        EXPECT_TRUE(form.SpeichernClick());
    };
    list.NewParcel();
    EXPECT_EQ(formsShown, 1);
    // Fatal here, so the reads of parcel(id, …) below never run with id 0.
    ASSERT_GT(id, 0);
    EXPECT_EQ(parcel(id, "FLURSTUECK").toString(), "44/2");
    EXPECT_EQ(parcel(id, "ZUSATZ").toString(), "am Bach");
    EXPECT_EQ(parcel(id, "GEMARKUNG").toString(), "O'Brien-Flur");
    EXPECT_EQ(parcel(id, "ID_VE").toInt(), 1);
    RecordSet& rows = list.frTab()->CD();
    // After the save the list is positioned on the new row, shows the joined lessor name read from
    // the database, and is back in Browse with no pending changes.
    EXPECT_EQ(rows.value("ID_FL").toInt64(), id) << "the list stays on the new parcel";
    EXPECT_EQ(rows.value("NAME").toString(), "Birke") << "the lessor's name is read again";
    EXPECT_EQ(rows.state(), RecordSet::State::Browse);
    EXPECT_FALSE(rows.hasChanges());
}

TEST_F(ParcelWindows, AParcelWithoutDistrictIsSavedWithAWarning)
{
    TfFlurstuecke list(context);
    list.setDialogRunner(runner());
    // Makes parcel1 current so the double click opens its form.
    ASSERT_TRUE(list.frTab()->CD().locate("ID_FL", parcel1));
    onParcelForm = [&](TfFlurstckMask& form) {
        EXPECT_EQ(edit(form, "FLURSTUECK")->text(), "12/1");
        // The lessor detail fields show the parcel's lessor, Ähre, Eva.
        EXPECT_EQ(form.lessorDetail("NAME")->text(), "Ähre");
        EXPECT_EQ(form.lessorDetail("VORNAME")->text(), "Eva");
        typeText(form.districtBox(), "");
        form.DistrictExit();
        typeText(edit(form, "PKN"), "P-9");
        // Unlike a missing number, a missing district does not block the save; DistrictMissing is
        // still shown with Error kind.
        EXPECT_TRUE(form.SpeichernClick());
        EXPECT_EQ(prompter.lastMessage(), (ScriptedPrompter::Message{Kind::Error, ParcelMessages::DistrictMissing}));
    };
    list.frTabGridDblClick();
    EXPECT_EQ(parcel(parcel1, "PKN").toString(), "P-9");
    // DistrictExit with an empty box left the catalogue at its single row.
    EXPECT_EQ(count("select count(*) as N from T_GEMARKUNG"), 1) << "no empty district in the catalogue";
}

// A payment date in no month is refused before anything is saved: the parcel would drop out of
// every month's lease list and transfer run.
TEST_F(ParcelWindows, APaymentDateInNoMonthIsNotSaved)
{
    TfFlurstuecke list(context);
    list.setDialogRunner(runner());
    ASSERT_TRUE(list.frTab()->CD().locate("ID_FL", parcel1));
    // Kept to show that the refused save left the stored date untouched.
    const QString stored = parcel(parcel1, "ZAHLTERMIN1").toString();
    onParcelForm = [&](TfFlurstckMask& form) {
        // "31.13." has month 13, so no month matches; the save returns false and the message names
        // the field and the bad value.
        typeText(edit(form, "ZAHLTERMIN1"), "31.13.");
        EXPECT_FALSE(form.SpeichernClick());
        EXPECT_EQ(prompter.lastMessage().text, "Zahltermin 1 „31.13.“ ist kein gültiger Termin (TT.MM.): die Pacht "
                                               "würde in keinem Monat überwiesen.");
        EXPECT_EQ(parcel(parcel1, "ZAHLTERMIN1").toString(), stored) << "nothing saved";
        // A valid date then saves from the same form.
        typeText(edit(form, "ZAHLTERMIN1"), "01.09.");
        EXPECT_TRUE(form.SpeichernClick());
    };
    list.frTabGridDblClick();
    EXPECT_EQ(parcel(parcel1, "ZAHLTERMIN1").toString(), "01.09.");
}

TEST_F(ParcelWindows, AbortDropsWhatWasTypedSinceTheLastSave)
{
    TfFlurstuecke list(context);
    list.setDialogRunner(runner());
    onParcelForm = [&](TfFlurstckMask& form) {
        // Switching to the lease page saves first, so "gespeichert" reaches the database; the
        // switch succeeds because the parcel has its number.
        typeText(edit(form, "PKN"), "gespeichert");
        form.setActivePage(TfFlurstckMask::Pachtzinsverlauf);  // saves
        EXPECT_EQ(form.activePage(), TfFlurstckMask::Pachtzinsverlauf);
        form.setActivePage(TfFlurstckMask::Flurstueck);
        // Only this later edit is dropped by AbbrechenClick; the save made by the page change
        // stays.
        typeText(edit(form, "PKN"), "verworfen");
        form.AbbrechenClick();
    };
    list.frTabGridDblClick();
    EXPECT_EQ(parcel(parcel1, "PKN").toString(), "gespeichert");
    // The list's row shows the saved value and carries no pending changes.
    EXPECT_EQ(list.frTab()->CD().value("PKN").toString(), "gespeichert");
    EXPECT_FALSE(list.frTab()->CD().hasChanges());

    // A new parcel left with the abort button leaves no row behind.
    const int before = list.frTab()->CD().rowCount();
    // Aborting a new parcel: the list keeps its row count and T_FLURST still holds only the two
    // fixture parcels.
    onParcelForm = [&](TfFlurstckMask& form) { form.AbbrechenClick(); };
    list.NewParcel();
    EXPECT_EQ(list.frTab()->CD().rowCount(), before);
    EXPECT_EQ(count("select count(*) as N from T_FLURST"), 2);
}

TEST_F(ParcelWindows, TheFormsPagesShowLeasesPlotsAndLessors)
{
    // One lease period from 2020, a member and a plot on parcel1 give each page rows to show.
    ExecuteIBSQL(db(), "insert into T_FLURST_PACHT (ID_FL, BEGINN, EPACHT) values (?, '2020-01-01', 0.3)", {parcel1});
    ExecuteIBSQL(db(), "insert into T_MITGL (ID_MG, ID_VE, NAME, VORNAME) values (5, 1, 'Gärtner', 'Gisela')");
    ExecuteIBSQL(db(), "insert into T_PARZ (ID_PZ, ID_VE, ID_FL, ID_MG, GARTEN) values (1, 1, ?, 5, '17')", {parcel1});
    TfFlurstuecke list(context);
    list.setDialogRunner(runner());
    onParcelForm = [&](TfFlurstckMask& form) {
        form.setActivePage(TfFlurstckMask::Pachtzinsverlauf);
        RecordSet& leases = form.leasesGrid()->CD();
        ASSERT_EQ(leases.rowCount(), 1);
        // A new lease period is pre-filled with the parcel's ID_FL and 1 January of the current
        // year as BEGINN.
        leases.append();
        EXPECT_EQ(leases.value("ID_FL").toInt64(), parcel1);
        EXPECT_EQ(leases.value("BEGINN").toDate(), QDate(QDate::currentDate().year(), 1, 1));
        // Money::parse is dereferenced directly; "0.35" is expected to parse.
        leases.setValue("EPACHT", *Money::parse(QStringLiteral("0.35")));
        leases.post();

        // Leaving the lease page writes the posted period: 1 stored + 1 new = 2 rows for parcel1.
        form.setActivePage(TfFlurstckMask::Parzellen);
        EXPECT_EQ(count("select count(*) as N from T_FLURST_PACHT where ID_FL = ?", {parcel1}), 2)
            << "leaving the page wrote the new period";
        RecordSet& plots = form.plotsGrid()->CD();
        ASSERT_EQ(plots.rowCount(), 1);
        EXPECT_EQ(plots.value("NAME").toString(), "Gärtner");
        // The plots grid shows the plot's member by name and refuses edits.
        EXPECT_TRUE(plots.isReadOnly()) << "plots are kept in the plot form";

        form.setActivePage(TfFlurstckMask::Verpaechter);
        // The lessor page lists both fixture lessors, Birke too although its only parcel belongs
        // to club 2.
        EXPECT_EQ(form.lessorsGrid()->CD().rowCount(), 2);
        EXPECT_TRUE(form.SpeichernClick());
    };
    list.frTabGridDblClick();
    // Switching pages opened no extra form.
    EXPECT_EQ(formsShown, 1);
}

TEST_F(ParcelWindows, ANewLessorFromTheParcelFormCanBeChosenThere)
{
    TfFlurstuecke list(context);
    list.setDialogRunner(runner());
    qint64 newLessor = 0;
    onLessorForm = [&](TfVerpachtMask& form) {
        // The new lessor's ID_VP is known before OK and is kept for the parcel form's choice.
        newLessor = form.aIDVP();
        typeText(edit(form, "NAME"), "Canna");
        typeText(edit(form, "VORNAME"), "Cora");
        EXPECT_TRUE(form.OKClick());
    };
    onParcelForm = [&](TfFlurstckMask& form) {
        // Opens the nested lessor form through the same runner; after its OK the parcel form is
        // back on its first page and its lessor box offers the new lessor.
        form.NeuerVerpaechterClick();
        EXPECT_EQ(form.activePage(), TfFlurstckMask::Flurstueck) << "back on the first page";
        ASSERT_GT(newLessor, 0);
        chooseLessor(form, newLessor);
        EXPECT_EQ(form.lessorDetail("VORNAME")->text(), "Cora");
        EXPECT_TRUE(form.SpeichernClick());
    };
    list.frTabGridDblClick();
    // Two forms: the parcel form and the lessor form opened from it.
    EXPECT_EQ(formsShown, 2);
    EXPECT_EQ(lessor(newLessor, "NAME").toString(), "Canna");
    EXPECT_EQ(parcel(parcel1, "ID_VP").toInt64(), newLessor);
    // The list row shows the new lessor's first name after the parcel form is saved.
    EXPECT_EQ(list.frTab()->CD().value("VORNAME").toString(), "Cora");
}

// --- The lessor list and form ---------------------------------------------------------------------

TEST_F(ParcelWindows, TheLessorListShowsTheClubsLessorsAndNewOnesStayVisible)
{
    // A lessor without parcels: the club-1 list below shows only Ähre and not this one.
    insertLessor({"Canna", "Cora"});
    TfVerpacht list(context);
    list.setDialogRunner(runner());
    EXPECT_EQ(list.frTab()->CD().rowCount(), 1);
    // The current lessor's ID_VP is published in the shared state, as pID_FL is for parcels.
    EXPECT_EQ(context.state().pID_VP, lessorA);
    onLessorForm = [&](TfVerpachtMask& form) {
        typeText(edit(form, "NAME"), "Dahlie");
        EXPECT_TRUE(form.OKClick());
    };
    // A lessor with no parcel falls outside the club filter, so NewLessor switches "Alle" on; the
    // 4 rows are Ähre, Birke, Canna and Dahlie, with Dahlie current.
    list.NewLessor();
    EXPECT_TRUE(list.frTab()->UB(1)->isChecked()) << "Alle is down for the new lessor";
    EXPECT_EQ(list.frTab()->CD().rowCount(), 4);
    EXPECT_EQ(list.frTab()->CD().value("NAME").toString(), "Dahlie");
    for (QAction* print : list.printActions())
        EXPECT_FALSE(print->isEnabled());
}

TEST_F(ParcelWindows, OnlyALessorWithoutParcelsIsDeleted)
{
    // Linked to no parcel, unlike lessorA (parcel1) and lessorB (parcel2).
    const qint64 lonely = insertLessor({"Canna", "Cora"});
    TfVerpacht list(context);
    // "Alle" on shows all three lessors.
    list.frTab()->UB(1)->setChecked(true);
    list.UB1Click();
    RecordSet& rows = list.frTab()->CD();
    ASSERT_TRUE(rows.locate("ID_VP", lessorA));
    // lessorA still leases parcel1, so deletion is refused with the parcel count, 1, in the error,
    // and all three rows stay.
    list.DeleteLessor();
    EXPECT_EQ(prompter.lastMessage(), (ScriptedPrompter::Message{Kind::Error, LessorHasParcelsMessage(1)}));
    EXPECT_EQ(count("select count(*) as N from T_VERPACHT"), 3);

    ASSERT_TRUE(rows.locate("ID_VP", lonely));
    // The confirmation is answered No first, keeping three rows, then Yes, which deletes the row.
    prompter.expectQuestion(Answer::No);
    list.DeleteLessor();
    EXPECT_EQ(count("select count(*) as N from T_VERPACHT"), 3);
    prompter.expectQuestion(Answer::Yes);
    list.DeleteLessor();
    // The question names the lessor as "NAME, VORNAME".
    EXPECT_EQ(prompter.questions().last(), "Verpächter Canna, Cora löschen?");
    EXPECT_EQ(count("select count(*) as N from T_VERPACHT"), 2);
    // The list drops the row too and has no pending changes; allAnswersUsed confirms both scripted
    // answers were consumed.
    EXPECT_EQ(rows.rowCount(), 2);
    EXPECT_FALSE(rows.hasChanges());
    EXPECT_TRUE(prompter.allAnswersUsed());
}

TEST_F(ParcelWindows, TheParcelFormsLessorPageDeletesOnlyALessorWithoutParcels)
{
    const qint64 lonely = insertLessor({"Canna", "Cora"});
    TfFlurstuecke list(context);
    list.setDialogRunner(runner());
    onParcelForm = [&](TfFlurstckMask& form) {
        form.setActivePage(TfFlurstckMask::Verpaechter);
        RecordSet& rows = form.lessorsGrid()->CD();
        // The grid's navigator delete action applies the same parcel check as the lessor list.
        QAction* remove = form.lessorsGrid()->navigatorAction("delete");
        ASSERT_TRUE(rows.locate("ID_VP", lessorA));
        remove->trigger();
        EXPECT_EQ(prompter.lastMessage(), (ScriptedPrompter::Message{Kind::Error, LessorHasParcelsMessage(1)}));
        // The refused delete left nothing pending, so leaving the page writes nothing for lessorA.
        form.setActivePage(TfFlurstckMask::Flurstueck);
        EXPECT_EQ(count("select count(*) as N from T_VERPACHT where ID_VP = ?", {lessorA}), 1)
            << "leaving the page wrote nothing";

        form.setActivePage(TfFlurstckMask::Verpaechter);
        ASSERT_TRUE(rows.locate("ID_VP", lonely));
        prompter.expectQuestion(Answer::Yes);
        remove->trigger();
        EXPECT_EQ(prompter.questions().last(), "Verpächter Canna, Cora löschen?");
        // The permitted delete is written at once, while the parcel form is still open, and the
        // row leaves the grid.
        EXPECT_EQ(count("select count(*) as N from T_VERPACHT where ID_VP = ?", {lonely}), 0);
        EXPECT_FALSE(rows.locate("ID_VP", lonely));
        EXPECT_TRUE(form.SpeichernClick());
    };
    list.frTabGridDblClick();
    EXPECT_EQ(formsShown, 1);
    // parcel1 still points at lessorA.
    EXPECT_EQ(count("select count(*) as N from T_FLURST where ID_VP = ?", {lessorA}), 1) << "no parcel orphaned";
    EXPECT_TRUE(prompter.allAnswersUsed());
}

TEST_F(ParcelWindows, TheLessorFormKeepsPaymentDataAndItsParcels)
{
    // A club-2 parcel of lessorA with area "50" and date "01.01."; it separates the club-bound
    // actions below from those spanning all of the lessor's parcels.
    const qint64 foreign = insertParcel({2, lessorA, "99", "50", "1", "01.01."});
    TfVerpacht list(context);
    list.setDialogRunner(runner());
    ASSERT_TRUE(list.frTab()->CD().locate("ID_VP", lessorA));
    // Reached through ParcelDblClick on the lessor form's parcel page below.
    onParcelForm = [&](TfFlurstckMask& form) {
        typeText(edit(form, "GRUNDBUCHNR"), "GB 5");
        EXPECT_TRUE(form.SpeichernClick());
    };
    onLessorForm = [&](TfVerpachtMask& form) {
        form.setActivePage(TfVerpachtMask::Zahlungsdaten);
        // The IBAN is typed in groups with spaces and is stored without them, as checked after the
        // form closes.
        typeText(form.bankFrame()->EIBAN(), "DE12 5001 0517 0648 4898 90");
        typeText(edit(form, "ZAHLTERMIN1"), "31.13.");
        // PaymentDateClick(1) copies the lessor's first payment date to parcels; the invalid
        // "31.13." is refused with a message and copied nowhere.
        form.PaymentDateClick(1);
        EXPECT_EQ(prompter.lastMessage().text, "Zahlungstermin 1 „31.13.“ ist kein gültiger Termin (TT.MM.): die "
                                               "Pacht würde in keinem Monat überwiesen.");
        EXPECT_NE(parcel(parcel1, "ZAHLTERMIN1").toString(), "31.13.") << "no parcel takes it";
        typeText(edit(form, "ZAHLTERMIN1"), "01.04.");
        form.PaymentDateClick(1);
        // The valid date reaches parcel1 but not the club-2 parcel, so the copy is limited to the
        // current club's parcels.
        EXPECT_EQ(parcel(parcel1, "ZAHLTERMIN1").toString(), "01.04.");
        EXPECT_EQ(parcel(foreign, "ZAHLTERMIN1").toString(), "01.01.") << "another club's parcel";

        prompter.expectQuestion(Answer::Yes);
        // The area sum spans both parcels regardless of club, 123 + 50 = 173, shown with a decimal
        // comma as "173,00"; Yes writes it to GFLAECHE.
        form.AreaClick();
        EXPECT_EQ(prompter.questions().last(), "Fläche Flurstücke : 173,00\nÜbernehmen?");
        EXPECT_EQ(form.binding().value("GFLAECHE").toMoney(), Money::fromInt(173));

        form.setActivePage(TfVerpachtMask::Flurstuecke);
        // The parcel page lists the lessor's parcels of both clubs.
        EXPECT_EQ(numbers(*form.parcelsGrid()), (QStringList{"12/1", "99"}));
        ASSERT_TRUE(form.parcelsGrid()->CD().locate("ID_FL", parcel1));
        // Opens the parcel form on parcel1; after its save the grid row is read again and shows
        // the new GRUNDBUCHNR.
        form.ParcelDblClick();
        EXPECT_EQ(form.parcelsGrid()->CD().value("GRUNDBUCHNR").toString(), "GB 5");
        // Without a report module the sheet button is disabled.
        EXPECT_FALSE(form.sheetButton()->isEnabled());
        EXPECT_TRUE(form.OKClick());
    };
    list.frTabGridDblClick();
    // The lessor form plus the parcel form opened from it.
    EXPECT_EQ(formsShown, 2);
    EXPECT_EQ(lessor(lessorA, "IBAN").toString(), "DE12500105170648489890");
    EXPECT_EQ(lessor(lessorA, "GFLAECHE").toMoney(), Money::fromInt(173));
    EXPECT_EQ(parcel(parcel1, "GRUNDBUCHNR").toString(), "GB 5");
}

TEST_F(ParcelWindows, TheMonthsLeaseTransfersAreWrittenInOneRun)
{
    // Three lessors of the club: two payment dates, one date, no bank data.
    const qint64 lessorC = insertLessor({"Canna", "Cora", "", "", "9"});
    // Birke's club-1 parcel, 80.5 × 1 with one date in March; Birke gets bank data just below.
    insertParcel({1, lessorB, "8", "80.5", "1", "01.03."});
    ExecuteIBSQL(db(), "update T_VERPACHT set IBAN = 'DE12500105170648489890', BIC = 'INGDDEFFXXX' where ID_VP = ?",
                 {lessorB});
    insertParcel({1, lessorC, "9", "60", "1", "01.03."});
    // A second parcel of Ähre with the same two payment dates as parcel1.
    insertParcel({1, lessorA, "12/2", "100", "1", "15.03.", "15.09."});
    bool bookkeeping = false;
    // Records that the run connects to bookkeeping and lets the connection succeed.
    context.connectBookkeepingFn = [&] {
        bookkeeping = true;
        return true;
    };
    TfVerpacht list(context);
    int asked = 0;
    // Counts how often the month is asked; 3 selects March.
    list.setMonthChooser([&] {
        ++asked;
        return 3;
    });
    // The transfer list, open beside it, shows the new rows at once.
    auto* transfers = new TfUebWList(context);
    // Registered with the context under its class name, the transfer list is refreshed by the run
    // while open beside the lessor list.
    context.adoptWindow(QStringLiteral("TfUebWList"), transfers);
    EXPECT_EQ(transfers->frTab()->CD().rowCount(), 0);
    prompter.expectQuestion(Answer::Yes);
    // One click asks the month and the Create question, connects bookkeeping and writes the
    // transfers; the closing Error message lists lessorC's missing bank data and the two transfers
    // made.
    list.UB2Click();
    EXPECT_EQ(transfers->frTab()->CD().rowCount(), 2);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(bookkeeping);
    EXPECT_EQ(prompter.questions(), QStringList{LeaseTransferMessages::Create});
    EXPECT_EQ(prompter.lastMessage(),
              (ScriptedPrompter::Message{Kind::Error, "Fehler aufgetreten:\nBankdaten Verpächter Canna Cora fehlen\n\n"
                                                      "2 Überweisungen wurden erzeugt"}));
    // Ähre: 41.00 + 100.00 over two dates, half in March; Birke: its club-1 parcel only (80.50),
    // its parcel of club 2 (01.03.) is club 2's to pay.
    QStringList written;
    // Read-only transaction, ordered by EMPF so the expected list has a fixed order.
    db::Transaction t(db(), db::Transaction::Mode::ReadOnly);
    db::Statement select(t, "select EMPF, BETRAG, ZAHLPFL, IBAN_Z, EBENE from T_UEBWLIST order by EMPF");
    db::ResultSet r = select.open();
    while (r.next())
        written << r.value(0).toString() + u'|' + r.value(1).toMoney().toString(2) + u'|' + r.value(2).toString() + u'|'
                       + r.value(3).toString() + u'|' + r.value(4).toString();
    // Ähre's 41.00 (123 × 0.3333 rounded to cents) and 100.00 are each split over two dates:
    // (41.00 + 100.00) / 2 = 70.50. The recipient's umlaut is written as "AE", and both rows carry
    // the same payer, IBAN_Z and EBENE.
    EXPECT_EQ(written, (QStringList{"AEhre Eva|70.50|KGV Sonnenschein e.V.|DE02120300000000202051|M",
                                    "Birke Ben|80.50|KGV Sonnenschein e.V.|DE02120300000000202051|M"}));
}

TEST_F(ParcelWindows, AStoppedOrCancelledRunLeavesNothing)
{
    TfVerpacht list(context);
    // Month 0 stops the run before any question.
    list.setMonthChooser([] { return 0; });
    list.UB2Click();
    EXPECT_TRUE(prompter.questions().isEmpty()) << "no month, no run";

    list.setMonthChooser([] { return 3; });
    // Answering No to the Create question writes nothing.
    prompter.expectQuestion(Answer::No);
    list.UB2Click();
    EXPECT_EQ(count("select count(*) as N from T_UEBWLIST"), 0);

    // Bookkeeping that cannot be connected ends the run with NoBookkeeping and no rows.
    context.connectBookkeepingFn = [] { return false; };
    prompter.expectQuestion(Answer::Yes);
    list.UB2Click();
    EXPECT_EQ(prompter.lastMessage(), (ScriptedPrompter::Message{Kind::Error, LeaseTransferMessages::NoBookkeeping}));
    EXPECT_EQ(count("select count(*) as N from T_UEBWLIST"), 0);

    // A lessor whose IBAN fails its check: "Abbrechen? Ja" rolls back the lessor written before.
    ExecuteIBSQL(db(), "update T_VERPACHT set IBAN = 'DE00370400440532013000' where ID_VP = ?", {lessorA});
    // A lessor with valid bank data and a March parcel, so the run has a row written when
    // lessorA's IBAN fails.
    const qint64 early = insertLessor({"Aalbeere", "Anton", "DE12500105170648489890", "INGDDEFFXXX", "1"});
    insertParcel({1, early, "1", "10", "1", "01.03."});
    context.connectBookkeepingFn = [] { return true; };
    prompter.expectQuestion(Answer::Yes);  // create
    prompter.expectQuestion(Answer::Yes);  // stop
    // The IBAN failure asks whether to stop; Yes rolls back everything this run wrote, reported as
    // NothingWritten with Information kind, leaving T_UEBWLIST empty.
    list.UB2Click();
    EXPECT_TRUE(prompter.questions().last().endsWith("\nAbbrechen?"));
    EXPECT_EQ(prompter.lastMessage(), (ScriptedPrompter::Message{Kind::Information, LeaseTransferMessages::NothingWritten}));
    EXPECT_EQ(count("select count(*) as N from T_UEBWLIST"), 0);
    EXPECT_TRUE(prompter.allAnswersUsed());
}

TEST_F(ParcelWindows, TheLesseeTableOfTheMarkedLessors)
{
    ExecuteIBSQL(db(), "insert into T_PARZ (ID_PZ, ID_VE, ID_FL, GARTEN) values (1, 1, ?, '17')", {parcel1});
    TfVerpacht list(context);
    // With argument "T" the lessee table goes to temp table TEMP1, which the context records as
    // shown; the one plot on parcel1 gives one row.
    list.G_Paecht_f_BE("T");
    EXPECT_EQ(context.shownTempTables, QStringList{"TEMP1"});
    EXPECT_EQ(context.tempTables().readQuery("select GARTEN from TEMP1").rows.size(), 1u);
}

TEST_F(ParcelWindows, TheListsHandTheirRowsToThePrints)
{
    TfVerpacht lessors(context);
    lessors.frTab()->UB(1)->setChecked(true);
    lessors.UB1Click();
    // With "Alle" on both fixture lessors are copied to TEMP, and the return value is that row
    // count.
    EXPECT_EQ(lessors.LessorListToTemp(), 2);
    EXPECT_EQ(context.tempTables().readQuery("select NAME from TEMP order by NAME").rows.size(), 2u);
    TfFlurstuecke parcels(context);
    // The parcel list, still on club 1, hands over one row with the lessor's name and the club's
    // name joined in.
    EXPECT_EQ(parcels.ParcelListToTemp(), 1);
    const RecordData rows = context.tempTables().readQuery("select FLURSTUECK, NAME, VEREIN from TEMP");
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows[0][1].toString(), "Ähre");
    EXPECT_EQ(rows.rows[0][2].toString(), "KGV Sonnenschein");
}

TEST_F(ParcelWindows, TheLessorListsPrintThroughTheReportModule)
{
    // A member with MNR and a plot with ATT "b" on parcel1, for the lessee list.
    ExecuteIBSQL(db(), "insert into T_MITGL (ID_MG, ID_VE, MNR, NAME, VORNAME) values (1, 1, 1, 'Kühn', 'Jörg')");
    ExecuteIBSQL(db(), "insert into T_PARZ (ID_PZ, ID_VE, ID_FL, ID_MG, GARTEN, ATT) values (1, 1, ?, 1, '17', 'b')",
                 {parcel1});
    {
        // Without the report module the prints are not offered.
        TfVerpacht list(context);
        // This list is destroyed at the block's end, before the report module is set on the
        // context.
        for (QAction* action : list.printActions())
            EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    }
    // The shipped definitions come from the rows of the template database.
    context.state().conn.embedmode = true;
    // embedmode is set on the state this module is built with.
    TQELR module(db(), context.tempTables(), context.settings(), context.state());
    std::vector<reports::PreparedReport> shown;
    // The handler collects each prepared report so its pages can be read as text.
    module.setShowHandler([&](const reports::PreparedReport& pages, TQELR&) { shown.push_back(pages); });
    context.reportsOverride = &module;

    // With the module in place, five entries are enabled, in this order.
    TfVerpacht list(context);
    list.frTab()->UB(1)->setChecked(true);
    list.UB1Click();
    QStringList enabled;
    for (QAction* action : list.printActions())
        if (action->isEnabled())
            enabled << action->text();
    EXPECT_EQ(enabled, (QStringList{"Verpächterliste (schmal)", "Verpächterblatt von markierten Verpächtern", "Pachtzahlungen",
                                    "Alle Pacht-Überweisungen monatsbezogen", "Pächterliste v. Bodeneigentümer als Liste"}));

    // The narrow list holds both lessors as "NAME, VORNAME" and their count.
    list.PrintLessorList();
    ASSERT_EQ(shown.size(), 1u);
    const QString narrow = shown[0].pageText(0);
    EXPECT_TRUE(narrow.startsWith("Verpächterliste\nReportname: VERPAECHTER_SCHMAL")) << narrow.toStdString();
    EXPECT_TRUE(narrow.contains("Ähre, Eva")) << narrow.toStdString();
    EXPECT_TRUE(narrow.contains("Birke, Ben")) << narrow.toStdString();
    EXPECT_TRUE(narrow.contains("2 Verpächter")) << narrow.toStdString();

    ASSERT_TRUE(list.frTab()->CD().locate("ID_VP", lessorA));
    // With "L" the lessee list of the current lessor is shown as a report: garden "17" with ATT
    // "b", then its member.
    list.G_Paecht_f_BE("L");
    ASSERT_EQ(shown.size(), 2u);
    const QString lessees = shown[1].pageText(0);
    EXPECT_TRUE(lessees.startsWith("Pächterliste des Bodeneigentümers Eva Ähre")) << lessees.toStdString();
    EXPECT_TRUE(lessees.contains("17 b\nKühn, Jörg")) << lessees.toStdString();
    EXPECT_TRUE(lessees.contains("Verein 101 KGV Sonnenschein")) << lessees.toStdString();

    // The sheet of the marked lessors, one preview each; without marks the current one.
    ASSERT_TRUE(list.frTab()->CD().locate("ID_VP", lessorA));
    // One preview follows, for lessorA.
    list.PrintLessorSheets();
    ASSERT_EQ(shown.size(), 3u);
    const QString sheet = shown[2].pageText(0);
    EXPECT_TRUE(sheet.startsWith("Stammblatt Verpächter")) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains("Ähre")) << sheet.toStdString();

    // The month's lease payments and transfers: the month asked, then the list.
    list.setMonthChooser([] { return 3; });
    // Each of the two month reports asks the month (3) and shows one preview; module.reportname
    // tells which definition was used.
    for (const auto& [caption, report] : {std::pair{"Pachtzahlungen", "PACHT_PRO_MONAT"},
                                          std::pair{"Alle Pacht-Überweisungen monatsbezogen", "UWLISTE_PACHT"}}) {
        SCOPED_TRACE(caption);
        const size_t before = shown.size();
        // Entries are matched by their exact caption text.
        for (QAction* action : list.printActions())
            if (action->text() == QString::fromUtf8(caption))
                action->trigger();
        ASSERT_EQ(shown.size(), before + 1);
        EXPECT_EQ(module.reportname, QString::fromLatin1(report));
    }
    EXPECT_TRUE(context.scriptedPrompter().messages().isEmpty());
    // The table filled for printing is closed again once the print is done.
    EXPECT_FALSE(context.tempTables().ATAB().isOpen()) << "the print closes its table";
}

// The parcel list's prints: its rows, per club and by class (a cancelled class picker lists
// all classes); the main menu's lease lists register with the parcel windows.
TEST_F(ParcelWindows, TheParcelListAndTheLeaseEntriesPrintTheirLists)
{
    context.state().conn.embedmode = true;
    TQELR module(db(), context.tempTables(), context.settings(), context.state());
    // Records each preview's report name and text from the module.
    test::ShownReports previews;
    previews.attach(module);
    context.reportsOverride = &module;
    // Row prints of the parcel list go through the same module, with the scripted prompter passed
    // in.
    context.printRowsFn = [&](RecordSet& rows, const QString& report) {
        return PrintRowsWithReport(module, rows, report, context.scriptedPrompter());
    };
    TfFlurstuecke parcels(context);
    // Captions are matched exactly, so the trailing space in the first is part of that entry's
    // text.
    const std::pair<const char*, const char*> cases[] = {
        {"Liste der Flurstücke ", "FLURSTUECKE"},
        {"Flurstücke pro Verein", "FLURST_PRO_VEREIN"},
        {"Flurstücke nach Klasse ... als Summe", "FLURST_PRO_KLASSE"},
        {"Flurstücke nach Klasse ... einzelne Flurst.", "FLURST_PRO_KLASSE_E"},
    };
    for (const auto& [caption, report] : cases) {
        SCOPED_TRACE(caption);
        QAction* entry = nullptr;
        for (QAction* action : parcels.printActions())
            if (action->text() == QString::fromUtf8(caption))
                entry = action;
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->isEnabled());
        const qsizetype before = previews.size();
        entry->trigger();
        ASSERT_EQ(previews.size(), before + 1);
        EXPECT_EQ(previews.lastName(), QString::fromLatin1(report));
    }
    // The first preview, the parcel list, contains the lessor's name.
    EXPECT_TRUE(previews.shown[0].second.contains("Ähre")) << previews.shown[0].second.toStdString();

    WindowRegistry registry;
    // The registry's two lease commands run their reports directly; the monthly key is only
    // checked for registration.
    registerParcelWindows(registry, context);
    for (const auto& [key, report] : {std::pair{"print:Pachtzinsueberweisung", "VE_PACHTZINS_UW"},
                                      std::pair{"print:PachtzinsTerminliste", "PACHTTERMINLISTE"}}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(registry.hasCommand(key));
        (*registry.command(key))();
        EXPECT_EQ(previews.lastName(), QString::fromLatin1(report));
    }
    EXPECT_TRUE(registry.hasCommand("print:Pachtzinsueberweisung_Monat:-:V"));
    EXPECT_TRUE(context.scriptedPrompter().messages().isEmpty());
}

// --- The club form's page and the registration ----------------------------------------------------

TEST_F(ParcelWindows, TheClubPageListsAndAddsTheClubsParcels)
{
    ClubParcelsPage page(context);
    // The page is set to club 2, not the shared state's club 1, and loads its rows on enter.
    page.setClub(2);
    page.setDialogRunner(runner());
    int saves = 0;
    // Counts the club-save calls the page makes around opening parcels.
    page.setSaveClub([&] {
        ++saves;
        return true;
    });
    page.enter();
    EXPECT_EQ(numbers(*page.frTabFlurst()), QStringList{"7"});
    EXPECT_EQ(page.frTabFlurst()->CD().value("NAME").toString(), "Birke");
    qint64 id = 0;
    onParcelForm = [&](TfFlurstckMask& form) {
        id = form.aIDFL();
        typeText(edit(form, "FLURSTUECK"), "3a");
        EXPECT_TRUE(form.SpeichernClick());
    };
    // The new parcel is bound to the page's club, 2.
    page.NewParcel();
    EXPECT_EQ(parcel(id, "ID_VE").toInt(), 2);
    // The hook is still set, so the form opened here saves again.
    page.frTabFlurstGridDblClick();
    // Over NewParcel and the double click together, the club row was saved once.
    EXPECT_EQ(saves, 1) << "the club row is saved before a parcel opens";
    // leave returns true and closes the parcel record set.
    EXPECT_TRUE(page.leave());
    EXPECT_FALSE(page.frTabFlurst()->CD().isOpen());
}

TEST_F(ParcelWindows, BothListsAreRegisteredUnderTheMenuKeys)
{
    WindowRegistry registry;
    registerParcelWindows(registry, context);
    for (const char* key : {"TfFlurstuecke", "TfVerpacht"}) {
        ASSERT_TRUE(registry.hasWindow(key)) << key;
        // Each menu key builds a window; unique_ptr deletes it at the end of the iteration.
        std::unique_ptr<QWidget> window((*registry.window(key))());
        ASSERT_NE(window, nullptr) << key;
        // Each registered list must accept club changes through ClubSyncReceiver.
        EXPECT_NE(dynamic_cast<ClubSyncReceiver*>(window.get()), nullptr) << key << " follows the club";
    }
}

} // namespace
} // namespace qel
