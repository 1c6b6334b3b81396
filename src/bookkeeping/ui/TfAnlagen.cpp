/*
 * Lists the assets of the year in the spin box, or of every year while the "Alle" button is
 * checked, as a read-only grid. All changes go through the mask or the function menu. Each
 * function reads the current row fresh through currentAsset, turns away disposed assets in
 * assetNotDisposed and runs its booking in RunBookingWork under runGuarded. It then calls
 * relocate, which reopens the list and puts the cursor back on the asset's ID_ANL. After every
 * openList, Set_Sperre applies isLocked, hiding insert, delete and refresh and disabling the
 * function button. Every dialog goes through m_runner.
 */
#include "bookkeeping/ui/TfAnlagen.h"

#include "bookkeeping/ui/BookkeepingUiSupport.h"
#include "bookkeeping/AssetReports.h"
#include "bookkeeping/BookingWork.h"
#include "bookkeeping/BookkeepingModule.h"
#include "bookkeeping/ui/TfAfaDlg.h"
#include "bookkeeping/ui/TfAnlVerkauf.h"
#include "bookkeeping/ui/TfAnlagenMask.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/grid/GridTableModel.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/pickers/ui/BoundSelect.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/Storage.h"
#include "foundation/widgets/dialogs/TfJahrDlg.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel {

namespace {

// Key column used to find an asset's row again after the list is reopened.
const QString F_ID_ANL = QStringLiteral("ID_ANL");
// Background of rows whose ID_BUCH is at least 1, set by the cell handler below.
const QColor BookedRowColour(255, 253, 230); // $00E6FDFF
const QStringList LockedAssetButtons{QStringLiteral("insert"), QStringLiteral("delete"), QStringLiteral("edit"),
                                     QStringLiteral("post"), QStringLiteral("cancel"), QStringLiteral("refresh")};

} // namespace

TfAnlagen::TfAnlagen(AppContext& context, QWidget* parent)
    : ListWindow(context, QStringLiteral("Anlagen-Verzeichnis"), QStringLiteral("TfAnlagen"), QStringLiteral("ANLAGEN"), parent)
{
    resize(1000, 600);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Jahr:")));
    m_year = NewYearBox(m_context.businessYear());
    top->addWidget(m_year);
    m_copy = new QPushButton(QStringLiteral("Daten in neues Jahr kopieren"));
    m_copy->setObjectName(QStringLiteral("BitBtn4"));
    m_copy->setToolTip(QStringLiteral("Kopiert die nicht ausgebuchten Anlagen mit ihrem Buchwert in ein neues Jahr"));
    top->addWidget(m_copy);
    top->addStretch();
    windowLayout()->insertLayout(0, top);

    m_frame->setLayoutStore(&m_context.layouts());
    // Slot 1 is the "Alle" toggle; a checkable button whose click reopens the list for every year
    // or for the shown one.
    m_all = m_frame->setupUB(1, QStringLiteral("Alle"), QStringLiteral("Anlagen aller Jahre anzeigen"), [this] { AlleClick(); });
    m_all->setCheckable(true);
    m_functions = new QMenu(this);
    m_functions->addAction(QStringLiteral("Neue Anlage buchen (Erstbuchung)"), this, &TfAnlagen::AnlageBuchen);
    m_functions->addAction(QStringLiteral("Abschreibung buchen (aktuelle Anlage)"), this, [this] { AfABuchen(); });
    m_functions->addAction(QStringLiteral("Alle Abschreibungen buchen"), this, &TfAnlagen::AlleAfABuchen);
    m_functions->addSeparator();
    m_functions->addAction(QStringLiteral("Abschreibungsbuchung löschen (aktuelle Anlage)"), this, &TfAnlagen::AfALoeschen);
    m_functions->addSeparator();
    m_functions->addAction(QStringLiteral("Anlage ausbuchen"), this, &TfAnlagen::AnlageAusbuchen);
    m_functions->addAction(QStringLiteral("Anlage löschen"), this, &TfAnlagen::AnlageLoeschen);
    // Slot 3 holds the function menu; Set_Sperre enables or disables exactly this button through
    // UB(3).
    m_frame->setupUB(3, QStringLiteral("Funktionen"), QStringLiteral("Anlagenfunktionen"), {}, m_functions);

    m_frame->PrintMenuClear();
    m_frame->AddPrintMenuItem(QStringLiteral("Abschreibungsplan"), QStringLiteral("Abschreibungsplan der aktuellen Anlage"),
                              [this] { printPlan(); });
    m_frame->AddPrintMenuItem(QStringLiteral("Anlagenübersicht"), QStringLiteral("Alle Anlagen des Jahres mit ihrer AfA"),
                              [this] { printList(); });

    // Rows are changed through the mask and the functions only, so that each change and its
    // bookings go together.
    m_frame->takeNavigatorAction(QStringLiteral("insert"), this, [this] { newAsset(); });
    // The navigator's delete runs the full deletion, so the asset's bookings go with it.
    m_frame->takeNavigatorAction(QStringLiteral("delete"), this, [this] { AnlageLoeschen(); });
    // Post and cancel are hidden because the record set is opened read-only and rows are never
    // edited in the grid.
    for (const char* name : {"post", "cancel"})
        if (QAction* action = m_frame->navigatorAction(QString::fromLatin1(name)))
            action->setVisible(false);
    // Editing a row opens the mask for the current asset instead of the grid editor.
    m_frame->setEditedByForm([this] { openMask(false); });
    // A row whose ID_BUCH is at least 1 is painted in BookedRowColour with black text, except in
    // the BELEG and DATUM columns. With no ID_BUCH column, or a value of 0 or null (toInt gives
    // 0), the row keeps its default colours.
    m_frame->setCellParamsHandler([this](const CellContext& cell, CellColors& colors) {
        const RecordSet& rows = m_frame->CD();
        const int booked = rows.fieldIndex(QStringLiteral("ID_BUCH"));
        if (booked < 0 || rows.value(cell.row, booked).toInt() < 1)
            return;
        if (cell.fieldName == QLatin1String("BELEG") || cell.fieldName == QLatin1String("DATUM"))
            return;
        colors.background = BookedRowColour;
        colors.font = Qt::black;
    });

    // Every year change reopens the list, which also reapplies the lock for the new year.
    connect(m_year, &QSpinBox::valueChanged, this, [this] { EGJahrChange(); });
    connect(m_copy, &QPushButton::clicked, this, &TfAnlagen::BitBtn4Click);
    // A failing first open is reported through the prompter instead of leaving the constructor.
    runGuarded([this] { openList(); }, m_context.prompter());
    placeAndScale();
}

TDMBu& TfAnlagen::books()
{
    return ConnectedBooks(m_context);
}

int TfAnlagen::year() const
{
    return m_year->value();
}

bool TfAnlagen::isLocked() const
{
    const TDMBu* module = m_context.bookkeeping();
    // Locked when there is no module, or when "Alle" is off and the shown year is at or before
    // SperrJahr. For example, SperrJahr 2022 locks the year 2022 but not 2023; with "Alle"
    // checked, only a missing module locks.
    return !module || (!m_all->isChecked() && module->SperrJahr >= year());
}

AssetSettings TfAnlagen::assetSettings() const
{
    return AssetSettings::read(m_context.settings());
}

void TfAnlagen::openList()
{
    TDMBu& module = books();
    // A dataset that refuses to close ends the open with Abort before any query runs.
    if (!m_frame->CloseDataset())
        throw Abort();
    const QString& user = m_context.state().CurrentUser;
    // The all-years query has no parameter; the year query binds year().
    if (m_all->isChecked())
        m_frame->OpenIB(QStringLiteral("select A.* from T_ANLAGEN A order by ANLNR"), QStringLiteral("T_ANLAGEN"),
                        QStringLiteral("ANLAGEN"), user, module.FB());
    else
        OpenIBBound(*m_frame, QStringLiteral("select A.* from T_ANLAGEN A where A.JAHR = ? order by A.ANLNR"), {year()},
                    QStringLiteral("T_ANLAGEN"), QStringLiteral("ANLAGEN"), user, module.FB());
    // Read-only, so that changes and their bookings always go together through the mask and the
    // functions.
    m_frame->CD().setReadOnly(true);
    // Runs after each open, so the navigator and the function button follow the year now shown.
    Set_Sperre();
}

void TfAnlagen::Set_Sperre()
{
    const bool editable = !isLocked();
    for (const QString& name : {QStringLiteral("insert"), QStringLiteral("delete"), QStringLiteral("refresh")})
        if (QAction* action = m_frame->navigatorAction(name))
            action->setVisible(editable);
    m_frame->UB(3)->setEnabled(editable);
}

void TfAnlagen::EGJahrChange()
{
    runGuarded([this] { openList(); }, m_context.prompter());
}

void TfAnlagen::AlleClick()
{
    runGuarded([this] { openList(); }, m_context.prompter());
}

void TfAnlagen::relocate(int idAnl)
{
    // The list is reopened, then searched linearly for idAnl. When the asset is no longer listed
    // (deleted, or another year), the current row stays where opening left it.
    runGuarded([&] {
        openList();
        RecordSet& set = m_frame->CD();
        for (int row = 0; row < set.rowCount(); ++row) {
            if (set.value(row, set.fieldIndex(F_ID_ANL)).toInt() == idAnl) {
                set.setCurrentRow(row);
                break;
            }
        }
    }, m_context.prompter());
}

std::optional<Asset> TfAnlagen::assetNotDisposed()
{
    std::optional<Asset> current;
    // Without a readable current row this returns nothing silently; only a disposed asset gets a
    // message.
    if (!runGuarded([&] { current = currentAsset(); }, m_context.prompter()) || !current)
        return std::nullopt;
    if (AnlageVerkauft(*current)) {
        m_context.prompter().information(QStringLiteral("Anlage verkauft!"));
        return std::nullopt;
    }
    return current;
}

std::optional<Asset> TfAnlagen::currentAsset()
{
    RecordSet& set = m_frame->CD();
    // No open set or no current row gives nothing, which every caller treats as "no asset chosen".
    if (!set.isOpen() || set.currentRow() < 0)
        return std::nullopt;
    const int id = set.value(F_ID_ANL).toInt();
    // The asset is read from the database in a read unit of work, so the functions act on the
    // stored state rather than on grid values.
    return UnitOfWork::read(books().FB(), [&](db::Transaction& t) { return ReadAsset(t, id); });
}

void TfAnlagen::FormActivate()
{
    const TStorage& settings = m_context.settings();
    // The stored GWG limit is a float and is compared within 0.001 of 410. The hint shows when
    // that holds and the business year is 2018 or later.
    if (std::abs(settings.readFloat(Settings::GWG) - 410.0) < 0.001 && m_context.businessYear() > 2017)
        m_context.prompter().information(QStringLiteral("Ab 2018 beträgt der Nettowert für GWG 800€.\n"
                                                        "Nach Abschluss von 2017 bitte in Fibu-Einstellungen ändern."));
}

void TfAnlagen::changeEvent(QEvent* event)
{
    ListWindow::changeEvent(event);
    // Runs on every activation, so the hint reappears each time the window becomes active while
    // the setting stays.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TfAnlagen::newAsset()
{
    // Inserting is refused in a locked year.
    if (isLocked() || m_busy)
        return;
    openMask(true);
}

void TfAnlagen::openMask(bool isNew)
{
    // A mask that is already open blocks a second one.
    if (m_mask || m_busy)
        return;
    Asset asset;
    if (isNew) {
        // A new asset belongs to the year the list shows.
        asset.JAHR = year();
    } else {
        std::optional<Asset> current;
        if (!runGuarded([&] { current = currentAsset(); }, m_context.prompter()) || !current)
            return;
        asset = *current;
    }
    int result = QDialog::Rejected;
    Asset saved;
    {
        // For an existing asset the mask gets the asset's own JAHR rather than the shown year.
        // This matters with "Alle", where the mask compares SperrJahr against that year. The inner
        // block destroys the mask after saved() has been copied out.
        TfAnlagenMask mask(m_context, asset, isNew ? year() : asset.JAHR, isNew, this);
        result = ShowRowForm(mask, m_mask, m_runner);
        saved = mask.saved();
    }
    if (result != QDialog::Accepted)
        return;
    // Relocating makes the saved asset the current row, and AnlageBuchen below works on the
    // current row.
    relocate(saved.ID_ANL);
    // Saving records the asset; its acquisition is booked by the initial booking, without which
    // no depreciation can be booked. A new asset of the year offers it at once.
    if (isNew && !isLocked() && ImAnschaffungsjahr(saved, m_context.businessYear())
        && m_context.prompter().askYesNo(QStringLiteral("Die Anlage ist gespeichert, aber noch nicht gebucht.\n"
                                                        "Anschaffung jetzt buchen (Erstbuchung)?"))
               == Prompter::Answer::Yes)
        AnlageBuchen();
}

// The initial booking is only allowed in the acquisition year. An asset that already has
// depreciation booked is refused; one booked without depreciation is rebooked only after
// confirmation.
void TfAnlagen::AnlageBuchen()
{
    const std::optional<Asset> current = assetNotDisposed();
    if (!current)
        return;
    Asset a = *current;
    Prompter& prompter = m_context.prompter();
    const int businessYear = m_context.businessYear();
    if (!ImAnschaffungsjahr(a, businessYear)) {
        prompter.information(QStringLiteral("Erstbuchung nur im Anschaffungsjahr erforderlich!"));
        return;
    }
    if (AnlageGebucht(a)) {
        if (AfAGebucht(a)) {
            prompter.error(QStringLiteral("Anlage bereits gebucht und Abschreibungen gebucht\nBuchen nicht möglich!"));
            return;
        }
        if (!prompter.confirm(QStringLiteral("Anlage bereits gebucht!\nÜberschreiben?")))
            return;
    }
    const AssetSettings settings = assetSettings();
    // The GWG question is asked only when AWERT is at most the limit (short-circuit). For example,
    // with a limit of 800, an AWERT of 800,00 asks and 800,01 books normally.
    const bool lowValue = a.AWERT <= settings.gwgLimit()
                          && prompter.confirm(QStringLiteral("Anlage als GWG (geringwertiges Wirtschaftsgut) buchen?\n"
                                                             "Die Anlage wird dann sofort mit Erinnerungswert von 0,00 abgeschrieben"));
    const bool booked = runGuarded([&] {
        TDMBu& module = books();
        const BookingEnvironment environment = module.bookingEnvironment();
        RunBookingWork(module.FB(), [&](db::Transaction& t) {
            // Re-read inside the transaction so the booking uses the stored state.
            Asset fresh = ReadAsset(t, a.ID_ANL);
            BookAcquisition(t, fresh, businessYear, environment, settings, lowValue);
        });
    }, prompter);
    if (booked)
        prompter.information(QStringLiteral("Anlage gebucht"));
    // Relocates even when the booking failed, so the grid shows the stored state either way.
    relocate(a.ID_ANL);
}

// The order is: refusal check on the asset, an account check in a read transaction, the amount
// dialog with the proposal, then the booking. The result is true only when the booking body
// finished; a cancelled dialog leaves it false.
bool TfAnlagen::AfABuchen()
{
    const std::optional<Asset> current = assetNotDisposed();
    if (!current)
        return false;
    const Asset a = *current;
    Prompter& prompter = m_context.prompter();
    const AssetSettings settings = assetSettings();
    const QString refusal = DepreciationRefusal(a, settings);
    if (!refusal.isEmpty()) {
        prompter.error(refusal);
        return false;
    }
    const int businessYear = m_context.businessYear();
    bool booked = false;
    runGuarded([&] {
        TDMBu& module = books();
        UnitOfWork::read(module.FB(), [&](db::Transaction& t) { CheckDepreciationAccounts(t, a, businessYear, settings); });
        TfAfaDlg dialog(m_context, a, ProposedDepreciation(a, businessYear, false), this);
        if (RunDialog(m_runner, dialog) != QDialog::Accepted)
            return;
        const Money amount = dialog.amount();
        const BookingEnvironment environment = module.bookingEnvironment();
        RunBookingWork(module.FB(), [&](db::Transaction& t) {
            Asset fresh = ReadAsset(t, a.ID_ANL);
            // Checked again inside the transaction, so depreciation booked since the asset was
            // read, for example by an earlier pass of AlleAfABuchen, is not booked twice.
            if (AfAGebucht(fresh))
                throw Error(QStringLiteral("Abschreibungen bereits gebucht\nBuchung nicht möglich!"));
            BookDepreciation(t, fresh, businessYear, amount, environment, settings);
        });
        booked = true;
    }, prompter);
    relocate(a.ID_ANL);
    return booked;
}

void TfAnlagen::AlleAfABuchen()
{
    RecordSet& set = m_frame->CD();
    if (!set.isOpen())
        return;
    // The IDs are collected first because each AfABuchen relocates and reopens the set, which
    // would lose a position kept while iterating. Only rows with ID_BUCH 0 and a TYP other than
    // "V" are taken. Each one still goes through its own dialog and all the checks of AfABuchen,
    // so three such rows mean three dialogs.
    QList<int> open;
    for (int row = 0; row < set.rowCount(); ++row)
        if (set.value(row, set.fieldIndex(QStringLiteral("ID_BUCH"))).toInt() == 0
            && set.value(row, set.fieldIndex(QStringLiteral("TYP"))).toString().trimmed() != QLatin1String("V"))
            open << set.value(row, set.fieldIndex(F_ID_ANL)).toInt();
    WaitCursor wait;
    for (int id : open) {
        relocate(id);
        AfABuchen();
    }
    if (set.rowCount() > 0)
        set.setCurrentRow(0);
}

void TfAnlagen::AfALoeschen()
{
    const std::optional<Asset> current = assetNotDisposed();
    // An asset without booked depreciation is left alone without a message.
    if (!current || !AfAGebucht(*current))
        return;
    // The question names the current business year and every later one; DeleteDepreciation
    // receives the business year.
    if (!m_context.prompter().confirm(QStringLiteral("Abschreibungen für das aktuelle Geschäftsjahr und alle evtl. Folgejahre löschen?")))
        return;
    const int businessYear = m_context.businessYear();
    runGuarded([&] {
        RunBookingWork(books().FB(), [&](db::Transaction& t) {
            Asset fresh = ReadAsset(t, current->ID_ANL);
            DeleteDepreciation(t, fresh, businessYear);
        });
    }, m_context.prompter());
    relocate(current->ID_ANL);
}

void TfAnlagen::AnlageAusbuchen()
{
    const std::optional<Asset> current = assetNotDisposed();
    if (!current)
        return;
    {
        TfAnlVerkauf dialog(m_context, *current, assetSettings(), this);
        // Called before RunDialog so the notice and the proposal do not depend on a show event;
        // FormActivate's guard turns the later showEvent call into a no-op.
        dialog.FormActivate();
        RunDialog(m_runner, dialog);
    }
    // The dialog's scope has ended, so the list is reread whether the disposal was booked or not.
    relocate(current->ID_ANL);
}

void TfAnlagen::AnlageLoeschen()
{
    // Also guards the navigator's delete, which calls this directly.
    if (isLocked())
        return;
    const std::optional<Asset> current = assetNotDisposed();
    if (!current)
        return;
    if (!m_context.prompter().confirm(QStringLiteral("Anlage inkl. aller zugehörigen Buchungen löschen?")))
        return;
    const AssetSettings settings = assetSettings();
    runGuarded([&] {
        RunBookingWork(books().FB(), [&](db::Transaction& t) { DeleteAsset(t, *current, settings); });
        // The whole list is reopened instead of relocating, since the asset no longer exists.
        openList();
    }, m_context.prompter());
}

void TfAnlagen::BitBtn4Click()
{
    TfJahrDlg dialog(this);
    dialog.setTitel(QStringLiteral("Kopiere nach Jahr:"));
    // Proposes the year after the shown one. For example, with 2023 shown the dialog offers 2024,
    // which is refused below when SperrJahr is 2024 or later.
    dialog.EJahr()->setValue(year() + 1);
    if (RunDialog(m_runner, dialog) != QDialog::Accepted)
        return;
    const int target = dialog.jahr();
    TDMBu* module = m_context.bookkeeping();
    if (!module)
        return;
    // A target year at or before SperrJahr only shows the lock notice.
    if (target <= module->SperrJahr) {
        module->JahrGesperrt();
        return;
    }
    runGuarded([&] {
        openList();
        if (target != 0)
            UnitOfWork::run(module->FB(), [&](db::Transaction& t) { module->CloneAnlagen_Jahr(t, year(), target); });
        openList();
    }, m_context.prompter());
}

void TfAnlagen::printPlan()
{
    TQELR* reports = m_context.reports();
    if (!reports)
        return;
    runGuarded([&] {
        // Without a current row nothing is printed.
        if (const std::optional<Asset> current = currentAsset())
            PrintDepreciationPlan(*reports, *current);
    }, m_context.prompter());
}

void TfAnlagen::printList()
{
    TQELR* reports = m_context.reports();
    if (!reports)
        return;
    // Prints the shown year with the asset settings as they are now.
    runGuarded([&] { PrintAssetList(*reports, books().FB(), year(), assetSettings()); }, m_context.prompter());
}

} // namespace qel
