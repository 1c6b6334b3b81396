/*
 * Shows the clubs of T_VEREINE in the list frame and ties the grid's row events to the club form,
 * key drawing, deletion and functions over the whole database. A new row passes through two steps.
 * The set's AfterInsert hook (prepareNewClub) draws the key, then the navigator's insert signal
 * (afterInsertAction) either drops the row and shows the error or opens the form. The BeforeDelete
 * hook deletes the club in the database, and AfterDelete merges the change log so the grid writes
 * nothing further. Selecting a row sets pID_VE and, while "Abgleichen" is checked, synchronises
 * the follower windows. Closing makes the list's current row the current club.
 */
#include "federation_clubs/ui/TfVereine.h"

#include "billing/ui/TfSollDlg_VE.h"

#include "federation_clubs/ClubDeletion.h"
#include "federation_clubs/ClubHandOver.h"
#include "federation_clubs/ClubKeys.h"
#include "federation_clubs/FormSets.h"
#include "federation_clubs/ClubMaintenance.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "federation_clubs/ui/TfVereinsMask.h"

#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/data/CurrentClub.h"
#include "foundation/data/UserValues.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/db/Transaction.h"
#include "foundation/grid/GridTableModel.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/settings/Storage.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/tempdb/TempDatabase.h"
#include "reports/ClubLists.h"
#include "reports/ParcelLists.h"
#include "reports/TQELR.h"

#include <QAction>
#include <functional>
#include <QComboBox>
#include <QCoreApplication>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace qel {

namespace {

const QString kIdVe = QStringLiteral("ID_VE");

// The key column shows the key but takes no input: keys change only through renumbering.
class KeyColumnDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Returning no editor keeps the cell from being edited in place, while it still shows its
    // value.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return nullptr;
    }
};

// Asked only when manual keys are enabled. For a drawn key of 42 the text reads "Das wäre die
// ID_VE = 42".
QString newKeyQuestion(int key)
{
    return QStringLiteral("Der neue Verein bekommt automatisch die nächsthöhere ID_VE\nDas wäre die ID_VE = %1\n"
                          "Bei gemeinsam genutzten Verbandsversionen kann es u.U. erforderlich sein,\n"
                          "die ID_VE auf einen bestimmten - eindeutigen - Wert festzuschreiben.\n"
                          "Falls Sie das möchten, klicken Sie auf Ja, ansonsten wird die o.g. ID_VE vergeben.")
        .arg(key);
}

const QString kDeleteQuestion = QStringLiteral(
    "A C H T U N G !\nEs werden alle Daten des Vereins unwiderruflich gelöscht,\n(Mitglieder, Parzellen usw. ... alles)!\n"
    "Eine vorherige Datensicherung wird dringend empfohlen!\nLöschen ausführen?");

QString renumberQuestion(int key)
{
    // Renumbering never deletes data under the new key; a key in use is refused instead.
    return QStringLiteral("A C H T U N G !\nDie ID_VE des aktuellen Vereins mit der ID_VE %1 wird in der gesamten "
                          "Datenbank geändert!\n"
                          "(Diese Funktion ist nur im Umfeld einer Verbandsversion zwecks Datensynchronisation sinnvoll)\n"
                          "Die neue ID_VE darf noch nicht existieren!\n"
                          "Ist sie bereits vergeben, wird nichts geändert.\n"
                          "Eine vorherige Datensicherung wird dringend empfohlen!\nWeiter?")
        .arg(key);
}

// The print entries of the list. "(Tabellendaten)" prints the clubs of the grid as it stands
// (its filter and order): a selection table TEMP_FI of their keys, or TEMP holding the rows.
enum class ClubRows { None, Selection, Rows };
// Each print entry has a caption, the kind of club rows it uses, a print callback for the
// Selection and None kinds, and a report name for the Rows kind.
struct ClubPrint {
    const char* caption;
    ClubRows rows;
    std::function<void(TQELR&, const QString& selection)> print;
    const char* report = nullptr;                                   // for ClubRows::Rows
};

// Selection entries are passed the table name TEMP_FI; None entries get an empty name and so
// receive no selection table.
const ClubPrint kPrintEntries[] = {
    {"Vereine m. 1.Vors.schmal (Tabellendaten)", ClubRows::Selection,
     [](TQELR& r, const QString& sel) { Print_Vereinsliste(r, QStringLiteral("S"), {}, sel); }},
    {"&Vereine m. 1.Vors. breit (Tabellendaten)", ClubRows::Selection,
     [](TQELR& r, const QString& sel) { Print_Vereinsliste(r, QStringLiteral("B"), {}, sel); }},
    {"Vereinsliste schma&l (Tabellendaten)", ClubRows::Rows, {}, "VEREINE_SCHMAL"},
    {"Vereinsliste &breit (Tabellendaten)", ClubRows::Rows, {}, "VEREINE_BREIT"},
    {"Vereinsvorsitzende (Tabellendaten)", ClubRows::Selection,
     [](TQELR& r, const QString& sel) { Print_Vereinsvorsitzende(r, {}, sel); }},
    {"Vereine- Mitgl.-Parzellen (Tabellendaten)", ClubRows::Selection,
     [](TQELR& r, const QString& sel) { Print_Vereine_Mitgl_Parz(r, sel); }},
    {"Vereinsvorsitzende (nur 1. Vors.) (Tabellendaten)", ClubRows::Selection,
     [](TQELR& r, const QString& sel) { Print_Vereinsvorsitzende(r, QStringLiteral("1"), sel); }},
    {"&Flurstücke (Tabellendaten)", ClubRows::Selection, [](TQELR& r, const QString& sel) { Print_Flurstuecke(r, sel); }},
    {"Verpächter (Tabellendaten)", ClubRows::Selection, [](TQELR& r, const QString& sel) { Print_Verpaechter(r, sel); }},
    {"Leerstand pro Verein (Tabellendaten)", ClubRows::Selection, [](TQELR& r, const QString& sel) { Print_Leerstand(r, sel); }},
    {"Vereinsvorsitzende ", ClubRows::None, [](TQELR& r, const QString&) { Print_Vereinsvorsitzende(r, {}, {}); }},
    {"Vereinsvorsitzende (alle)", ClubRows::None, [](TQELR& r, const QString&) { Print_Vereinsvorsitzende(r, {}, {}); }},
    {"Vereine- Mitgl.-Parzellen", ClubRows::None, [](TQELR& r, const QString&) { Print_Vereine_Mitgl_Parz(r, {}); }},
    {"Vereinsvorsitzende (nur 1. Vors.)", ClubRows::None,
     [](TQELR& r, const QString&) { Print_Vereinsvorsitzende(r, QStringLiteral("1"), {}); }},
    {"&Flurstücke", ClubRows::None, [](TQELR& r, const QString&) { Print_Flurstuecke(r, {}); }},
    {"&Verpächter", ClubRows::None, [](TQELR& r, const QString&) { Print_Verpaechter(r, {}); }},
    {"&Leerstand pro Verein", ClubRows::None, [](TQELR& r, const QString&) { Print_Leerstand(r, {}); }},
};

// The Rows kind hands the record set and the report name to printRows. The Selection kind copies
// the set's rows into TEMP_FI, prints and then drops the table.
void printClubList(AppContext& context, RecordSet& set, const ClubPrint& entry)
{
    TQELR* reports = context.reports();
    // Without a report engine or an open set, nothing is printed.
    if (!reports || !set.isOpen())
        return;
    if (entry.rows == ClubRows::Rows) {
        context.printRows(set, QString::fromLatin1(entry.report));
        return;
    }
    const QString selection = entry.rows == ClubRows::Selection ? QStringLiteral("TEMP_FI") : QString();
    TADBs& temp = context.tempTables();
    runGuarded([&] {
        if (!selection.isEmpty())
            temp.CopyCDSToAbs(set, selection);
        entry.print(*reports, selection);
    }, context.prompter());
    // The selection table is dropped whether or not printing succeeded, because the first
    // runGuarded returns in either case.
    if (!selection.isEmpty())
        runGuarded([&] { temp.dropTable(selection); });
}

} // namespace

TfVereine::TfVereine(AppContext& context, QWidget* parent)
    : ListWindow(context, QStringLiteral("Vereine"), QStringLiteral("TfVereine"), FormKey, parent)
{
    m_frame->setLayoutStore(&context.layouts());

    // The checkable button decides in GridClick whether the follower windows follow the selected
    // club.
    QToolButton* sync = m_frame->setupUB(2, QStringLiteral("Abgleichen"), QStringLiteral("Synchronisiert andere Fenster"));
    sync->setCheckable(true);
    m_functions = new QMenu(this);
    m_functions->addAction(QStringLiteral("Update (Konsolidierung) aller Datensätze"), this, &TfVereine::UpdateAllClubs);
    m_functions->addAction(QStringLiteral("&VNR als Mandatsreferenz setzen"), this, &TfVereine::SetVnrAsMandateReference);
    m_functions->addAction(QStringLiteral("&Abgleich Rechnungsempfängerdaten mit Vorstandsdaten"), this,
                           &TfVereine::CompleteInvoiceRecipients);
    m_functions->addAction(QStringLiteral("Wechseln der ID_VE"), this, &TfVereine::RenumberClub);
    // The clubs' charges towards the federation from their reported basis, for the business year.
    m_functions->addAction(QStringLiteral("Für vorhandene Soll-Positionen Werte aus Mitgliederdaten ermitteln"), this,
                           [this] { OpenClubBasisDialog(m_context, 0, m_context.businessYear(), this); });
    m_frame->setupUB(3, QStringLiteral("Funktionen"), QStringLiteral("Funktionen"), {}, m_functions);
    m_frame->setupUB(4, QStringLiteral("Letzter Verein"), QStringLiteral("Den zuletzt geöffneten Verein öffnen"),
                     [this] { OpenLastClub(); });
    // entry refers into the static array, so the reference captured by the lambda stays valid for
    // as long as the window exists.
    for (const ClubPrint& entry : kPrintEntries) {
        QAction* action = m_frame->AddPrintMenuItem(QString::fromUtf8(entry.caption), QString(),
                                                    [this, &entry] { printClubList(m_context, m_frame->CD(), entry); });
        // An entry is enabled only when a report engine exists and the entry has a print callback
        // or a report name.
        action->setEnabled(m_context.reports() && (entry.print || entry.report));
    }

    RecordSet& set = m_frame->CD();
    // The new row's key and defaults are set here, before afterInsertAction runs on the
    // navigator's signal.
    set.addHook(RecordSet::Event::AfterInsert, [this](RecordSet&) { prepareNewClub(); });
    // The club's data is deleted in the database before the grid removes the row.
    set.addHook(RecordSet::Event::BeforeDelete, [this](RecordSet&) { deleteClub(); });
    set.addHook(RecordSet::Event::AfterDelete, [this](RecordSet& s) {
        // The database has deleted the club already; the row has nothing left to write.
        if (m_deletedInDatabase)
            s.mergeChangeLog();
        // The flag is cleared after every delete, so it applies to that deletion alone.
        m_deletedInDatabase = false;
    });

    GridView* grid = m_frame->Grid();
    connect(grid, &QAbstractItemView::clicked, this, [this](const QModelIndex&) { GridClick(); });
    m_frame->setEditedByForm([this] { OpenClub(); });
    // Picking an entry in the frame's SB combo box is handled like a click, which updates pID_VE
    // and the followers.
    connect(m_frame->SB(), &QComboBox::activated, this, [this](int) { GridClick(); });
    // Runs after the frame has appended the row.
    connect(m_frame->navigatorAction(QStringLiteral("insert")), &QAction::triggered, this, &TfVereine::afterInsertAction);
    // Column positions can change after a model reset or a reopen, so the key column's delegate is
    // set again each time.
    connect(m_frame->model(), &QAbstractItemModel::modelReset, this, &TfVereine::protectKeyColumn);
    connect(m_frame, &TfrTabG::opened, this, &TfVereine::protectKeyColumn);

    openList();
    // The club that is current in the application becomes the list's current row when the list
    // holds it.
    if (m_context.currentClub().ID_VE() > 0)
        locateClub(m_context.currentClub().ID_VE());
    placeAndScale();
}

TfVereine::~TfVereine()
{
    // The frame resets its model once more while it goes, after this object's own part is
    // gone: nothing is left to protect then.
    disconnect(m_frame->model(), nullptr, this, nullptr);
}

QStringList TfVereine::SyncKinds()
{
    // The window kinds that follow the selected club when "Abgleichen" is checked.
    return {QStringLiteral("TfFlurstuecke"), QStringLiteral("TfMitglieder"), QStringLiteral("TfParzellen"),
            QStringLiteral("TfVerpacht")};
}

bool TfVereine::readFlag(const QString& key) const
{
    try {
        // The flag is read from the "QEL" section; a settings error counts as false.
        return m_context.settings().readBool(QStringLiteral("QEL"), key);
    } catch (const Error&) {
        return false;
    }
}

void TfVereine::openList()
{
    try {
        m_frame->OpenIB(ListSql, QStringLiteral("T_VEREINE"), QStringLiteral("VEREINE"), m_context.state().CurrentUser,
                        m_context.mainDatabase());
    } catch (const Abort&) {
    } catch (const Error& e) {
        prompter().error(e.message());
    }
}

void TfVereine::locateClub(int idVe)
{
    RecordSet& set = m_frame->CD();
    if (!set.isOpen())
        return;
    // A key below 1 or one not in the list moves to the first row. For example, locating 99 when
    // it is missing goes to row one.
    if (idVe < 1 || !set.locate(kIdVe, idVe))
        set.first();
}

void TfVereine::protectKeyColumn()
{
    // The delegate is created once, with this window as parent, and is reused after every reset.
    if (!m_keyDelegate)
        m_keyDelegate = new KeyColumnDelegate(this);
    const int key = m_frame->ColumnByName(kIdVe);
    // Every column except ID_VE gets its default delegate back, so moved columns lose an earlier
    // key delegate.
    for (int column = 0; column < m_frame->model()->columnCount(); ++column)
        m_frame->Grid()->setItemDelegateForColumn(column, column == key ? m_keyDelegate : nullptr);
}

// --- Current club --------------------------------------------------------------------------------

void TfVereine::GridClick()
{
    RecordSet& set = m_frame->CD();
    if (set.currentRow() < 0)
        return;
    const int idVe = set.value(kIdVe).toInt();
    m_context.state().pID_VE = idVe;
    // Follower windows are told only while the "Abgleichen" button is checked.
    if (m_frame->UB(2)->isChecked())
        m_context.syncClubFollowers(SyncKinds(), idVe);
}

void TfVereine::clubSynchro(int idVe)
{
    Q_UNUSED(idVe);
    // The club is taken from pID_VE, not from the argument.
    const int current = m_context.state().pID_VE;
    if (current > 0)
        m_frame->CD().locate(kIdVe, current);
    // Pending events such as repaints run, but user input does not, so the user cannot act on the
    // list in the meantime.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// --- Opening a club ------------------------------------------------------------------------------

void TfVereine::OpenClub()
{
    RecordSet& set = m_frame->CD();
    // While a form is open, a second request, for example another double click, is ignored.
    if (m_formOpen || set.currentRow() < 0)
        return;
    const int idVe = set.value(kIdVe).toInt();
    AppState& state = m_context.state();
    // A new club is handed over once the form has saved it; until then the club current before
    // stays current in the main window.
    const bool isNew = set.state() == RecordSet::State::Insert;
    // Errors in the handover are ignored, so the form opens even when the club cannot be
    // remembered.
    const auto handOver = [&](int key) {
        try {
            OpenedClubBecomesCurrent(state, m_context.currentClub(), m_context.mainDatabase(), key);
        } catch (const Error&) {
            // The remembered club is a convenience; the club opens anyway.
        }
    };
    // An existing club becomes current before its form opens.
    if (!isNew)
        handOver(idVe);
    // Bookkeeping is connected depending on the edition, the VE_FIBU flag and the row's MITFIBU.
    if (OpeningConnectsBookkeeping(state.vVerband, readFlag(QStringLiteral("VE_FIBU")),
                                   set.value(QStringLiteral("MITFIBU")).toString()))
        m_context.connectBookkeeping();

    int result = QDialog::Rejected;
    int shown = idVe;
    {
        // The form lives in this block, so it is destroyed before the list is refreshed; its final
        // key is read before it goes.
        TfVereinsMask form(m_context, set, m_frame, idVe, m_context.dialogParent());
        m_formOpen = true;
        try {
            result = m_runner ? m_runner(form) : form.exec();
        } catch (...) {
            m_formOpen = false;
            throw;
        }
        m_formOpen = false;
        // The form can change the club's key, so the key it ends with is what the list must show.
        shown = form.aIDVE();
    }
    if (isNew) {
        // Saving made the new club current; a cancelled one gives the current club back.
        if (m_context.currentClub().ID_VE() == idVe) {
            handOver(idVe);
        } else {
            // A new club that was cancelled gives pID_VE back to the club that was current before
            // the insert. If its row is gone, the list returns to that club.
            state.pID_VE = m_clubBeforeNew;
            if (set.find({kIdVe}, {idVe}) < 0)
                locateClub(m_clubBeforeNew);
        }
    }
    if (result != QDialog::Accepted)
        return;
    // The form wrote its club: that row alone is read again (its sums and joined values),
    // unless the club got another key there, which the whole list must show.
    const bool kept = shown == idVe ? m_frame->ApplyAndRefreshRow(kIdVe, shown) : m_frame->RefreshKeeping(kIdVe, shown);
    // The club is located only when the refresh succeeded.
    if (kept)
        locateClub(shown);
}

void TfVereine::OpenLastClub()
{
    std::optional<int> last;
    try {
        // The last club is read for the current user; a read error counts as no last club.
        last = LastOpenedClub(m_context.mainDatabase(), m_context.state().CurrentUser);
    } catch (const Error&) {
    }
    // Nothing opens when there is no last club or the list does not contain it.
    if (!last || !m_frame->CD().locate(kIdVe, *last))
        return;
    OpenClub();
}

// --- New club ------------------------------------------------------------------------------------

void TfVereine::NewClub()
{
    // Triggering the navigator's insert makes a new club take the same path through the hooks as
    // the navigator button.
    m_frame->navigatorAction(QStringLiteral("insert"))->trigger();
}

void TfVereine::prepareNewClub()
{
    // The state is reset on every insert, so an earlier failure does not affect this one.
    m_newClubPending = false;
    m_newClubError.clear();
    RecordSet& set = m_frame->CD();
    AppState& state = m_context.state();
    // The club current before the insert is remembered so that a cancelled new club can restore
    // it.
    m_clubBeforeNew = state.pID_VE;
    try {
        int key = NextClubKey(m_context.mainDatabase());
        // A key is typed in only when the IDVEMAN flag is set and the user confirms the question.
        if (readFlag(QStringLiteral("IDVEMAN")) && prompter().confirm(newKeyQuestion(key))) {
            // As an input box does, cancelling keeps the key offered.
            const std::optional<QString> typed =
                prompter().askText(QStringLiteral("Freie ID_VE"), QString::number(key), QStringLiteral("Eingabe ID_VE"));
            if (typed) {
                const std::optional<int> chosen = ParseClubKey(*typed);
                if (!chosen) {
                    // Leaving m_newClubError set makes afterInsertAction drop the row and show the
                    // message.
                    m_newClubError = QStringLiteral("„%1“ ist keine gültige ID_VE (eine ganze Zahl über 0).").arg(*typed);
                    return;
                }
                // The drawn key is not checked. For example, with 42 drawn and 17 typed, 17 is
                // refused if any table holds it.
                const bool taken = *chosen != key && UnitOfWork::read(m_context.mainDatabase(), [&](db::Transaction& t) {
                    return !TablesUsingClubKey(t, *chosen).isEmpty();
                });
                if (taken) {
                    m_newClubError = QStringLiteral("Die ID_VE %1 ist bereits vergeben.").arg(*chosen);
                    return;
                }
                key = *chosen;
            }
        }
        set.setValue(kIdVe, key);
        set.setValue(QStringLiteral("MITFIBU"), NewClubMitFibu(state.vVerband));
        // The club's delivered form sets (made when the club is first saved) are its current ones.
        set.setValue(QStringLiteral("REFORMULAR"), StandardFormSetName);
        set.setValue(QStringLiteral("MAHNFORMULAR"), StandardFormSetName);
        // pID_VE points to the new key until the form ends; OpenClub restores m_clubBeforeNew if
        // the club was not saved.
        state.pID_VE = key;
        m_newClubPending = true;
    } catch (const Error& e) {
        m_newClubError = e.message();
    }
}

void TfVereine::afterInsertAction()
{
    RecordSet& set = m_frame->CD();
    // The error left by prepareNewClub is shown once and then cleared.
    if (!m_newClubError.isEmpty()) {
        const QString message = m_newClubError;
        m_newClubError.clear();
        // A new row without a usable key is dropped again.
        if (set.state() == RecordSet::State::Insert)
            set.cancel();
        prompter().error(message);
        return;
    }
    // Only an insert that prepareNewClub completed opens the form.
    if (!m_newClubPending)
        return;
    m_newClubPending = false;
    OpenClub();
}

// --- Deleting a club -----------------------------------------------------------------------------

void TfVereine::deleteClub()
{
    RecordSet& set = m_frame->CD();
    m_deletedInDatabase = false;
    const int idVe = set.value(kIdVe).toInt();
    // When the user declines, Abort is thrown out of the BeforeDelete hook.
    if (!prompter().confirm(kDeleteQuestion, {}, true))
        throw Abort();
    // A row never written has nothing in the database.
    if (set.rowStatus(set.currentId()) == RecordSet::RowStatus::Inserted)
        return;
    // The list's other changes are written first, so that only the deletion remains.
    if (!m_frame->ApplyPendingUpdates())
        throw Abort();
    // DeleteClub runs in one transaction; if it fails the error is reported and Abort is thrown.
    if (!UnitOfWork::runReported(m_context.mainDatabase(), [&](db::Transaction& t) { DeleteClub(t, idVe); },
                                 prompter()))
        throw Abort();
    // Set so that the AfterDelete hook merges the change log.
    m_deletedInDatabase = true;
}

// --- Function menu -------------------------------------------------------------------------------

void TfVereine::runOverAllClubs(const std::function<void(db::Transaction&)>& work)
{
    // The dataset is closed first, so no grid edits are open while every club changes; if closing
    // is refused, nothing runs.
    if (!m_frame->CloseDataset())
        return;
    if (!UnitOfWork::runReported(m_context.mainDatabase(), work, prompter()))
        return;
    // The current club is read before the refresh, so the list can go back to it afterwards.
    const int current = m_context.state().pID_VE;
    m_frame->Refresh();
    locateClub(current);
}

void TfVereine::UpdateAllClubs()
{
    runOverAllClubs([](db::Transaction& transaction) { ConsolidateClubs(transaction); });
}

void TfVereine::SetVnrAsMandateReference()
{
    if (!prompter().confirm(
            QStringLiteral("Bei allen Vereinen wird die Mandatsreferenznr mit der VNR überschreiben.\nWeiter?")))
        return;
    runOverAllClubs([](db::Transaction& transaction) { SetMandateReferencesFromVnr(transaction); });
}

void TfVereine::CompleteInvoiceRecipients()
{
    runOverAllClubs([](db::Transaction& transaction) { qel::CompleteInvoiceRecipients(transaction); });
}

void TfVereine::RenumberClub()
{
    RecordSet& set = m_frame->CD();
    if (set.currentRow() < 0)
        return;
    const int oldKey = set.value(kIdVe).toInt();
    const std::optional<QString> typed = prompter().askText(QStringLiteral("Bitte neue ID_VE eingeben!"),
                                                            QString::number(oldKey), QStringLiteral("Neue ID_VE"));
    // Each of the cases that follow ends silently: a cancelled entry, an invalid number, a
    // declined question or an unchanged key.
    if (!typed)
        return;
    const std::optional<int> newKey = ParseClubKey(*typed);
    if (!newKey)
        return;
    if (!prompter().confirm(renumberQuestion(oldKey), {}, true))
        return;
    if (*newKey == oldKey)
        return;
    // A key in use is refused before anything is closed or written.
    QStringList used;
    // A failed lookup is shown and stops the renumbering before anything is closed.
    if (!runGuarded([&] {
            used = UnitOfWork::read(m_context.mainDatabase(),
                                    [&](db::Transaction& t) { return TablesUsingClubKey(t, *newKey); });
        }, prompter()))
        return;
    // For example, typing 17 while other tables hold club 17 lists those tables and changes
    // nothing.
    if (!used.isEmpty()) {
        prompter().error(QStringLiteral("Die ID_VE %1 ist bereits vergeben.\nSie kommt vor in: %2\n"
                                        "Es wurde nichts geändert.")
                             .arg(*newKey)
                             .arg(used.join(QStringLiteral(", "))));
        return;
    }
    // The dataset is closed before the key changes throughout the database.
    if (!m_frame->CloseDataset())
        return;
    if (!UnitOfWork::runReported(m_context.mainDatabase(),
                                 [&](db::Transaction& t) { ChangeClubKey(t, oldKey, *newKey); }, prompter()))
        return;
    // The current club follows its new key.
    AppState& state = m_context.state();
    TVEREIN& current = m_context.currentClub();
    // The current club follows the new key if either the loaded club or pID_VE held the old one.
    if (current.ID_VE() == oldKey || state.pID_VE == oldKey) {
        current.Refresh();
        current.setID_VE(*newKey);
        state.pID_VE = *newKey;
    }
    m_frame->Refresh();
    locateClub(*newKey);
}

// --- Club charges --------------------------------------------------------------------------------

bool TfVereine::SetEBetrag(int ve, int ka, int jahr, const QString& det, const QDate& datum, Money preis)
{
    // The built call carries the SQL text that an error message shows; a failure returns false
    // after the message.
    const ClubChargeCall call = ClubChargePriceCall(ve, ka, jahr, det, datum, preis);
    try {
        RunClubChargeCall(m_context.mainDatabase(), call);
        return true;
    } catch (const Error&) {
        prompter().error(QStringLiteral("Fehler bei Setzen des Preises in\n") + call.shownSql);
        return false;
    }
}

bool TfVereine::SetBMenge(int ve, int ka, int jahr, const QString& det, const QDate& datum, double bmenge)
{
    // As with the price, the call's shownSql appears in the message when the quantity cannot be
    // set.
    const ClubChargeCall call = ClubChargeQuantityCall(ve, ka, jahr, det, datum, bmenge);
    try {
        RunClubChargeCall(m_context.mainDatabase(), call);
        return true;
    } catch (const Error&) {
        prompter().error(QStringLiteral("Fehler bei Setzen der Bezugsmenge in\n") + call.shownSql);
        return false;
    }
}

// --- Closing -------------------------------------------------------------------------------------

void TfVereine::leaving()
{
    TVEREIN& current = m_context.currentClub();
    try {
        // The current club is refreshed first, and an Error anywhere here leaves it as it was.
        current.Refresh();
        RecordSet& set = m_frame->CD();
        // An unsaved new row is never made current; only a stored row with a current position is.
        if (set.isOpen() && set.currentRow() >= 0 && set.state() != RecordSet::State::Insert) {
            const int idVe = set.value(kIdVe).toInt();
            const QString verein = set.value(QStringLiteral("VEREIN")).toString();
            // The name is set only when setID_VE reports success.
            if (current.setID_VE(idVe))
                current.setVerein(verein);
            m_context.setCurrentClub(idVe);
        }
    } catch (const Error&) {
        // The current club stays as it was; the window closes anyway.
    }
}

} // namespace qel
