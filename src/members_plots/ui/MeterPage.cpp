/*
 * A page that shows one owner's meters of one kind in an upper grid and the current meter's
 * readings in a lower grid, with dialogs to add, edit and delete both. The readings follow the
 * meter grid: its AfterScroll hook calls meterChanged, which reopens the readings when the current
 * meter number differs. While the meter grid itself is being opened or closed, m_opening
 * suppresses this. Every write runs in its own transaction, with failures shown. Afterwards the
 * affected grid is read again, or only the changed row is refreshed. enter opens the page; leave
 * closes both grids and forgets the current meter.
 */
#include "members_plots/ui/MeterPage.h"

#include "members_plots/ui/TfAblesung.h"
#include "members_plots/ui/TfZKorr.h"
#include "members_plots/ui/TfZaehlerdaten.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/grid/ui/FormRoundTrip.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/pickers/ui/BoundSelect.h"

#include <QAction>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

namespace qel {

namespace {

const QString F_ZNUMMER = QStringLiteral("ZNUMMER");
const QString F_ID_ABL = QStringLiteral("ID_ABL");

// The key combines main or plot meter, the kind letter, and whether the grid is the readings grid.
// For example, a main meter with letter 'E' in the readings grid gives "HAUPT_EZ_ABL". Any letter
// other than 'E' gives "WZ".
QString layoutKey(MeterKind kind, bool readings)
{
    const QString base = IsMainMeter(kind) ? QStringLiteral("HAUPT_") : QStringLiteral("PARZ_");
    const QString letter = KindLetter(kind) == u'E' ? QStringLiteral("EZ") : QStringLiteral("WZ");
    return base + letter + (readings ? QStringLiteral("_ABL") : QString());
}

TfrTabG* newGrid(AppContext& context, const QString& name, QWidget* parent)
{
    // Each grid uses the context's layout store, so its columns are kept under the key it is
    // opened with.
    auto* grid = new TfrTabG(parent);
    grid->setObjectName(name);
    grid->setLayoutStore(&context.layouts());
    return grid;
}

} // namespace

MeterPage::MeterPage(AppContext& context, MeterKind kind, QWidget* parent) : QWidget(parent), m_context(context), m_kind(kind)
{
    // The object name carries the kind letter, which keeps the pages of different kinds apart.
    setObjectName(QStringLiteral("MeterPage") + KindLetter(kind));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    auto* top = new QWidget(splitter);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(new QLabel(QStringLiteral("Zählerinformationen:"), top));
    m_meters = newGrid(context, QStringLiteral("frZaehler"), top);
    // The start value is shown with digit grouping and two to four decimals.
    m_meters->setFieldFormat(QStringLiteral("ASTAND"), QStringLiteral(",0.00##"));
    topLayout->addWidget(m_meters);
    auto* bottom = new QWidget(splitter);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(new QLabel(QStringLiteral("Ablesungen:"), bottom));
    m_readings = newGrid(context, QStringLiteral("frAblesungen"), bottom);
    // Readings keep four decimals; the grid shows what is stored, not a rounded 2-decimal text.
    for (const char* field : {"ANFSTAND", "ENDSTAND", "VERBRAUCH"})
        m_readings->setFieldFormat(QString::fromLatin1(field), QStringLiteral(",0.00##"));
    bottomLayout->addWidget(m_readings);
    splitter->addWidget(top);
    splitter->addWidget(bottom);
    layout->addWidget(splitter);

    // The navigators' insert, edit and delete buttons run this page's handlers, and a double click
    // edits just as the edit button does.
    m_meters->takeNavigatorAction(QStringLiteral("insert"), this, [this] { NewMeter(); });
    m_meters->takeNavigatorAction(QStringLiteral("edit"), this, [this] { EditMeter(); });
    m_meters->takeNavigatorAction(QStringLiteral("delete"), this, [this] { DeleteMeterClick(); });
    connect(m_meters->Grid(), &QAbstractItemView::doubleClicked, this, [this] { EditMeter(); });
    m_readings->takeNavigatorAction(QStringLiteral("insert"), this, [this] { NewReading(); });
    m_readings->takeNavigatorAction(QStringLiteral("edit"), this, [this] { EditReading(); });
    m_readings->takeNavigatorAction(QStringLiteral("delete"), this, [this] { DeleteReadingClick(); });
    connect(m_readings->Grid(), &QAbstractItemView::doubleClicked, this, [this] { EditReading(); });
    // The correction and invoice number items exist only for plot meters; their handlers check the
    // kind again.
    if (!IsMainMeter(kind)) {
        m_readings->AddFMenuItem(QStringLiteral("Korrekturbuchung Zähler"),
                                 QStringLiteral("Der Zähler steht ab einem Datum auf einem anderen Stand"),
                                 [this] { CorrectionClick(); });
        m_readings->AddFMenuItem(QStringLiteral("RENR nachtragen, falls bereits berechnet"),
                                 QStringLiteral("Die Rechnungsnummer der Abrechnung dieses Verbrauchs eintragen"),
                                 [this] { InvoiceNumberClick(); });
    }
    // Fires on every move of the meter set, including those caused by opening, which m_opening
    // masks.
    m_meters->CD().addHook(RecordSet::Event::AfterScroll, [this](RecordSet&) { meterChanged(); });
}

MeterPage::~MeterPage() = default;

// --- Opening -------------------------------------------------------------------------------------

void MeterPage::enter()
{
    openMeters();
}

bool MeterPage::leave()
{
    // The grids only show; closing them stores their layouts.
    bool closed = true;
    // Both grids are closed even if the first close fails; `closed` is false if either failed. The
    // readings grid is closed first; the meter grid is closed with m_opening set so that its
    // scrolling does not reopen the readings.
    if (m_readings->CD().isOpen())
        closed = m_readings->CloseDataset() && closed;
    if (m_meters->CD().isOpen()) {
        m_opening = true;
        closed = m_meters->CloseDataset() && closed;
        m_opening = false;
    }
    // Once the page is left, no meter counts as shown.
    m_currentNumber.clear();
    return closed;
}

void MeterPage::openMeters(const QString& locateNumber)
{
    const MeterTables& t = TablesOf(m_kind);
    // While m_opening is set, the scroll hook does nothing. The readings are then opened once,
    // below, for the meter the grid ends on, rather than once for each scroll during the open and
    // the locate.
    m_opening = true;
    runGuarded(
        [&] {
            if (m_meters->CD().isOpen())
                m_meters->CloseDataset();
            // Meters in use first: after an exchange the new meter is the current one, so a
            // reading typed next goes onto it and not onto the retired meter.
            OpenIBBound(*m_meters,
                        QStringLiteral("select Z.* from %1 Z where Z.%2=? order by iif(Z.AKTIV = 'J', 0, 1), Z.ZNUMMER")
                            .arg(t.meters, t.owner),
                        {m_owner}, QString(), layoutKey(m_kind, false), m_context.state().CurrentUser,
                        m_context.mainDatabase());
            // With no number to locate, the first row stays current, which by this order is an
            // active meter if there is one.
            if (!locateNumber.isEmpty())
                m_meters->CD().locate(F_ZNUMMER, locateNumber);
        },
        m_context.prompter());
    // This runs whether or not the open succeeded, because runGuarded does not let the error out.
    // Without a current meter the number is empty, and the readings are opened for it.
    m_opening = false;
    m_currentNumber = currentMeter().number;
    openReadings();
}

void MeterPage::openReadings(qint64 locateId)
{
    const MeterTables& t = TablesOf(m_kind);
    // The grid is disabled while it is reopened and enabled again afterwards, whether or not the
    // open succeeded.
    m_readings->setEnabled(false);
    runGuarded(
        [&] {
            if (m_readings->CD().isOpen())
                m_readings->CloseDataset();
            // The statement is built anew for the current meter at every open.
            OpenIBBound(*m_readings,
                        QStringLiteral("select A.* from %1 A where A.%2=? and A.ZNUMMER=? order by A.DATUM desc, A.ID_ABL desc")
                            .arg(t.readings, t.owner),
                        {m_owner, m_currentNumber}, QString(), layoutKey(m_kind, true), m_context.state().CurrentUser,
                        m_context.mainDatabase());
            // A locateId of 0 (the default) keeps the first, newest reading current.
            if (locateId > 0)
                m_readings->CD().locate(F_ID_ABL, locateId);
        },
        m_context.prompter());
    m_readings->setEnabled(true);
}

void MeterPage::meterChanged()
{
    if (m_opening)
        return;
    const QString number = currentMeter().number;
    // Scrolling within the same meter keeps the readings. They are reopened only for another
    // number, or when they are not open, for example after a failed open.
    if (number == m_currentNumber && m_readings->CD().isOpen())
        return;
    m_currentNumber = number;
    openReadings();
}

MeterRef MeterPage::currentMeter() const
{
    // The number stays empty when no meter row is current; callers take an empty number to mean
    // "no meter".
    MeterRef meter{m_kind, m_owner, {}};
    const RecordSet& set = m_meters->CD();
    if (set.isOpen() && set.currentId() != 0)
        meter.number = set.value(F_ZNUMMER).toString().trimmed();
    return meter;
}

qint64 MeterPage::currentReading() const
{
    return CurrentKey(m_readings->CD(), F_ID_ABL);
}

// --- Meters --------------------------------------------------------------------------------------

void MeterPage::NewMeter()
{
    // Meters hang on a stored plot or club.
    if (m_owner <= 0)
        return;
    // An empty stored number means a new meter.
    openMeterDialog(QString());
}

void MeterPage::EditMeter()
{
    const MeterRef meter = currentMeter();
    if (meter.number.isEmpty())
        return;
    openMeterDialog(meter.number);
}

void MeterPage::openMeterDialog(const QString& storedNumber)
{
    // Starts from the kind's default data. When a stored meter is edited, that meter is read
    // instead, and a failed read ends here without a dialog.
    MeterData data = NewMeterData(m_kind);
    if (!storedNumber.isEmpty()
        && !runGuarded([&] { data = ReadMeter(m_context.mainDatabase(), {m_kind, m_owner, storedNumber}); }, m_context.prompter()))
        return;
    std::unique_ptr<TfZaehlerdaten> dialog;
    // Main meters get their own dialog subclass; all other kinds share the base dialog.
    if (IsMainMeter(m_kind))
        dialog = std::make_unique<TfHZaehlerdaten>(m_context, m_kind, this);
    else
        dialog = std::make_unique<TfZaehlerdaten>(m_context, m_kind, this);
    dialog->setData(data);
    QString saved;
    // The saver may run several times while the dialog is open. Each call is its own transaction,
    // gets the data as read before editing, and records the trimmed number only when it succeeds.
    dialog->setSaver([&](const MeterData& typed) {
        const bool ok = UnitOfWork::runReported(
            m_context.mainDatabase(), [&](db::Transaction& t) { SaveMeter(t, m_kind, m_owner, storedNumber, typed, &data); },
            m_context.prompter());
        if (ok)
            saved = typed.number.trimmed();
        return ok;
    });
    // A dialog that is accepted without a successful save changes nothing here.
    if (dialog->exec() != QDialog::Accepted || saved.isEmpty())
        return;
    // A new meter may have put others out of use: the meters are read again.
    openMeters(saved);
}

void MeterPage::DeleteMeterClick()
{
    const MeterRef meter = currentMeter();
    if (meter.number.isEmpty())
        return;
    Prompter& prompter = m_context.prompter();
    // The count only shapes the question. With number X, for example: 0 readings gives "Zähler X
    // löschen?", 1 gives "… mit seiner Ablesung löschen?", and 3 gives "… mit seinen 3 Ablesungen
    // löschen?".
    int readings = 0;
    if (!runGuarded([&] { readings = ReadingCount(m_context.mainDatabase(), meter); }, prompter))
        return;
    QString question = QStringLiteral("Zähler %1 löschen?").arg(meter.number);
    if (readings == 1)
        question = QStringLiteral("Zähler %1 mit seiner Ablesung löschen?").arg(meter.number);
    else if (readings > 1)
        question = QStringLiteral("Zähler %1 mit seinen %2 Ablesungen löschen?").arg(meter.number).arg(readings);
    if (prompter.askYesNo(question, {}, true) != Prompter::Answer::Yes)
        return;
    // The meters are read again only after a successful deletion.
    if (UnitOfWork::runReported(m_context.mainDatabase(), [&](db::Transaction& t) { DeleteMeter(t, meter); }, prompter))
        openMeters();
}

// --- Readings ------------------------------------------------------------------------------------

void MeterPage::NewReading()
{
    const MeterRef meter = currentMeter();
    if (meter.number.isEmpty()) {
        m_context.prompter().information(QStringLiteral("Bitte legen Sie zuerst einen Zähler an."));
        return;
    }
    Reading reading;
    // Qualified with qel:: because inside this member function the unqualified name would find
    // MeterPage::NewReading. An invalid QDate passes no date.
    if (!runGuarded([&] { reading = qel::NewReading(m_context.mainDatabase(), meter, QDate()); }, m_context.prompter()))
        return;
    openReadingDialog(reading);
}

void MeterPage::EditReading()
{
    const qint64 id = currentReading();
    if (id == 0)
        return;
    Reading reading;
    if (!runGuarded([&] { reading = ReadReading(m_context.mainDatabase(), m_kind, id); }, m_context.prompter()))
        return;
    openReadingDialog(reading);
}

void MeterPage::openReadingDialog(const Reading& reading)
{
    const MeterRef meter = currentMeter();
    TfAblesung dialog(m_context, meter, this);
    // The default date callback is used only for plot meters, and only when one is set.
    if (m_defaultDate && !IsMainMeter(m_kind))
        dialog.Default_Date = m_defaultDate();
    dialog.setReading(reading);
    // The id stays empty when the transaction failed. `exception` is passed through to SaveReading
    // unchanged.
    dialog.setSaver([&](const Reading& typed, bool exception) -> std::optional<qint64> {
        std::optional<qint64> id;
        UnitOfWork::runReported(
            m_context.mainDatabase(), [&](db::Transaction& t) { id = SaveReading(t, meter, typed, exception, &reading); },
            m_context.prompter());
        return id;
    });
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The callback is told the date of the accepted reading.
    if (m_dateUsed)
        m_dateUsed(dialog.reading().date);
    // A changed value was carried into the following reading: the meter's few readings are read again.
    if (reading.id != 0 && reading.current == dialog.reading().current)
        m_readings->RefreshRow(F_ID_ABL, dialog.savedId());
    else
        openReadings(dialog.savedId());
}

void MeterPage::DeleteReadingClick()
{
    const qint64 id = currentReading();
    if (id == 0)
        return;
    Prompter& prompter = m_context.prompter();
    // The date is taken from the grid row and is used only in the question, formatted as
    // dd.MM.yyyy.
    const QDate date = m_readings->CD().value(QStringLiteral("DATUM")).toDate();
    if (prompter.askYesNo(QStringLiteral("Ablesung vom %1 löschen?").arg(date.toString(QStringLiteral("dd.MM.yyyy"))), {}, true)
        != Prompter::Answer::Yes)
        return;
    if (UnitOfWork::runReported(m_context.mainDatabase(), [&](db::Transaction& t) { DeleteReading(t, m_kind, id); }, prompter))
        openReadings();
}

void MeterPage::CorrectionClick()
{
    const MeterRef meter = currentMeter();
    if (meter.number.isEmpty() || IsMainMeter(m_kind))
        return;
    MeterData data;
    if (!runGuarded([&] { data = ReadMeter(m_context.mainDatabase(), meter); }, m_context.prompter()))
        return;
    // The correction dialog gets the meter's start value. The readings are reopened after it
    // closes, whether it was accepted or not.
    TfZKorr dialog(m_context, meter, data.start, this);
    dialog.exec();
    openReadings();
}

void MeterPage::InvoiceNumberClick()
{
    const MeterRef meter = currentMeter();
    const qint64 id = currentReading();
    if (meter.number.isEmpty() || id == 0 || IsMainMeter(m_kind))
        return;
    Prompter& prompter = m_context.prompter();
    Reading reading;
    if (!runGuarded([&] { reading = ReadReading(m_context.mainDatabase(), m_kind, id); }, prompter))
        return;
    // An invoice number that is already set is never overwritten.
    if (!reading.invoiceNumber.isEmpty()) {
        prompter.warning(QStringLiteral("RENR bereits vorhanden"));
        return;
    }
    QString invoice;
    // The charged invoice is looked up by the reading's consumption; an empty result means no
    // charged position matches it.
    if (!runGuarded([&] { invoice = ChargedInvoiceNumber(m_context.mainDatabase(), meter, Consumption(reading)); }, prompter))
        return;
    if (invoice.isEmpty()) {
        prompter.information(QStringLiteral("Keine berechnete Soll-Position mit diesem Verbrauch gefunden."));
        return;
    }
    // On success only this reading's row is refreshed.
    if (UnitOfWork::runReported(m_context.mainDatabase(),
                                [&](db::Transaction& t) { SetReadingInvoiceNumber(t, m_kind, id, invoice); }, prompter))
        m_readings->RefreshRow(F_ID_ABL, id);
}

} // namespace qel
