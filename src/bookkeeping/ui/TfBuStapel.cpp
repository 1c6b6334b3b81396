/*
 * Keeps a batch of bookings in the grid and lets each row be typed and saved through the batch
 * mask. newRow reads the next LFD, then appends; the AfterInsert hook presets the new row from the
 * last posted row and the copy checkboxes. editRow runs the mask, whose save step is
 * saveCurrentRow, so a row is stored in its own transaction when OK is pressed. After a row is
 * accepted, rememberPosted keeps its text, accounts, voucher and date for the next row. In split
 * mode, new rows take type "U" and the voucher and money account of the row they are inserted
 * from, and CalcBetrag shows that voucher's total. Posting closes the grid, books the whole batch
 * and reopens it.
 */
#include "bookkeeping/ui/TfBuStapel.h"

#include "bookkeeping/ui/BookkeepingUiSupport.h"
#include "bookkeeping/BookingBatch.h"
#include "bookkeeping/BookkeepingModule.h"
#include "bookkeeping/ui/TfBuchStapelMask.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/Storage.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel {

namespace {

// Further rows of a split booking: drawn in this colour, their voucher and date hidden.
const QColor SplitRowColour(0xF5, 0xE3, 0xC0);


// Reads the current row's field as trimmed text; used for key-like fields, where surrounding
// blanks must not make two equal values differ.
QString text(const RecordSet& set, const char* field)
{
    return set.value(QString::fromLatin1(field)).toString().trimmed();
}

// Copies the current row into a BatchRow for saving. BRUTTO is copied only when present, so a row
// typed net keeps the BatchRow's default gross instead of a zero amount.
BatchRow rowOf(const RecordSet& set)
{
    BatchRow row;
    row.id = set.value(QStringLiteral("ID_STAPEL")).toInt();
    row.client = set.value(QStringLiteral("ID_MD")).toInt();
    row.lfd = set.value(QStringLiteral("LFD")).toInt();
    row.beleg = text(set, "BELEG");
    row.datum = set.value(QStringLiteral("DATUM")).toDate();
    row.jahr = set.value(QStringLiteral("JAHR")).toInt();
    row.konto = text(set, "KONTO");
    row.geldkonto = text(set, "GELDKONTO");
    row.text = set.value(QStringLiteral("TEXT")).toString();
    row.betrag = set.value(QStringLiteral("BETRAG")).toMoney();
    if (!set.value(QStringLiteral("BRUTTO")).isEmpty())
        row.brutto = set.value(QStringLiteral("BRUTTO")).toMoney();
    row.stcode = text(set, "STCODE");
    row.typ = text(set, "TYP");
    row.bem = set.value(QStringLiteral("BEM")).toString();
    return row;
}

} // namespace

TfBuStapel::TfBuStapel(AppContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("TfBuStapel"));
    setWindowTitle(QStringLiteral("Stapel-Buchung"));
    resize(1000, 560);

    m_textCopy = new QCheckBox(QStringLiteral("Text bei neuer Buchung übernehmen:"));
    m_textCopy->setObjectName(QStringLiteral("cbTextCopy"));
    m_textCopy->setChecked(true);
    m_moneyCopy = new QCheckBox(QStringLiteral("Geldkonto bei neuer Buchung übernehmen:"));
    m_moneyCopy->setObjectName(QStringLiteral("cbGK"));
    m_moneyCopy->setChecked(true);
    m_accountCopy = new QCheckBox(QStringLiteral("Konto bei neuer Buchung übernehmen:"));
    m_accountCopy->setObjectName(QStringLiteral("cbK"));
    m_split = new QCheckBox(QStringLiteral("Splittbuchung aktiv"));
    m_split->setObjectName(QStringLiteral("cbSplitt"));
    // Toggling split mode shows or hides the split label, hides or shows the filter and export
    // actions, and recomputes the voucher total.
    connect(m_split, &QCheckBox::toggled, this, [this] { cbSplittClick(); });
    m_splitLabel = new QLabel(QStringLiteral(" Splittbuchung "));
    m_splitLabel->setObjectName(QStringLiteral("lSplitt"));
    m_splitLabel->setStyleSheet(QStringLiteral("background-color: yellow; color: black; font-weight: bold;"));
    m_splitLabel->hide();

    m_grid = new TfrTabG;
    m_grid->setObjectName(QStringLiteral("frTab"));
    m_grid->setLayoutStore(&m_context.layouts());
    m_grid->setupUB(1, QStringLiteral("Geldkonto"), QStringLiteral("Saldo des Geldkontos mit den Umsätzen des Stapels"),
                    [this] { frTabUB1Click(); });
    // Rows are typed in the mask and saved with their voucher number at once.
    m_grid->setEditedByForm([this] { editRow(); });
    // The grid's insert action is routed to newRow, so a new row always gets its LFD first and
    // then goes straight into the mask.
    m_grid->takeNavigatorAction(QStringLiteral("insert"), this, [this] { newRow(); });
    RecordSet& set = m_grid->CD();
    // The presets must be written by the hook because the record set calls it during append;
    // newRow has already stored next_lfd by then.
    set.addHook(RecordSet::Event::AfterInsert, [this](RecordSet&) { afterInsert(); });
    // Deletes the stored row in its own unit of work before the record set drops it. Id 0 is a row
    // never saved, so nothing is written. A database error is rethrown as Error carrying the
    // userMessage text.
    set.addHook(RecordSet::Event::BeforeDelete, [this](RecordSet& rows) {
        const int id = rows.value(QStringLiteral("ID_STAPEL")).toInt();
        if (id == 0)
            return;
        try {
            UnitOfWork::run(ConnectedBooks(m_context).FB(), [&](db::Transaction& t) { DeleteBatchRow(t, id); });
        } catch (const std::exception& e) {
            throw Error(userMessage(e));
        }
    });
    // The deletion is already in the database through BeforeDelete, so the change log is merged
    // instead of being kept as pending. The total is recomputed without the row.
    set.addHook(RecordSet::Event::AfterDelete, [this](RecordSet& rows) {
        rows.mergeChangeLog();
        CalcBetrag();
    });
    // Moving to another row leaves new mode and enables posting again. The total follows the
    // voucher of the new current row.
    set.addHook(RecordSet::Event::AfterScroll, [this](RecordSet&) {
        NewMode = false;
        m_post->setEnabled(true);
        CalcBetrag();
    });
    // Rows of type "U" get the split colour. Their BELEG and DATUM are drawn in the background
    // colour, so only the first row of a voucher shows them. If there is no TYP field, the cell
    // keeps its colours.
    m_grid->setCellParamsHandler([this](const CellContext& cell, CellColors& colors) {
        const RecordSet& rows = m_grid->CD();
        const int type = rows.fieldIndex(QStringLiteral("TYP"));
        if (type < 0 || rows.value(cell.row, type).toString().trimmed() != QLatin1String("U"))
            return;
        colors.background = SplitRowColour;
        colors.font = Qt::black;
        if (cell.fieldName == QLatin1String("BELEG") || cell.fieldName == QLatin1String("DATUM"))
            colors.font = SplitRowColour;
    });

    m_totalLabel = new QLabel(QStringLiteral("Gesamtbetrag f. Belegnr im Stapel:"));
    m_total = new QLineEdit;
    m_total->setObjectName(QStringLiteral("EGesamt"));
    m_total->setReadOnly(true);
    m_total->setAlignment(Qt::AlignRight);
    m_total->setMaximumWidth(140);
    // Hidden until CalcBetrag finds a split voucher to total.
    m_totalLabel->hide();
    m_total->hide();

    m_post = new QPushButton(QStringLiteral("Stapel verbuchen"));
    m_post->setObjectName(QStringLiteral("BuchBtn"));
    m_post->setDefault(true);
    connect(m_post, &QPushButton::clicked, this, &TfBuStapel::BuchBtnClick);
    auto* close = new QPushButton(QStringLiteral("Schließen"));
    // Not auto-default, so Enter triggers the default "Stapel verbuchen" button instead of
    // closing.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* checks = new QGridLayout;
    checks->addWidget(m_textCopy, 0, 0);
    checks->addWidget(m_moneyCopy, 0, 1);
    checks->addWidget(m_accountCopy, 1, 0);
    auto* splitRow = new QHBoxLayout;
    splitRow->addWidget(m_split);
    splitRow->addWidget(m_splitLabel);
    splitRow->addStretch();
    checks->addLayout(splitRow, 1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_totalLabel);
    bottom->addWidget(m_total);
    bottom->addStretch();
    bottom->addWidget(close);
    bottom->addWidget(m_post);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(checks);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    m_context.formScale(*this);
}

TfBuStapel::~TfBuStapel()
{
    // Closes the dataset before the widgets go.
    m_grid->CloseDataset();
}

void TfBuStapel::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Activation is queued after the first show, so the window is on screen before the batch opens
    // and a mask can open above it. m_activated keeps later shows from repeating it.
    if (!m_activated)
        QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TfBuStapel::FormActivate()
{
    // Checked again because more than one queued call can be pending if the dialog is shown twice
    // before the timer runs.
    if (m_activated)
        return;
    m_activated = true;
    // If opening fails, runGuarded reports the error and returns false, so no new row is started
    // on a batch that is not open.
    if (!runGuarded([this] {
            TDMBu& module = ConnectedBooks(m_context);
            const TStorage& settings = m_context.settings();
            // Voucher number circles are checked only when both AUTOBNR and BELKONTO are set.
            if (settings.readBool(Settings::AUTOBNR) && settings.readBool(Settings::BELKONTO))
                module.CheckBelegNrKreise();
            openGrid();
            m_grid->CD().first();
        }, m_context.prompter()))
        return;
    if (m_grid->CD().rowCount() == 0)
        newRow();
}

void TfBuStapel::openGrid()
{
    TDMBu& module = ConnectedBooks(m_context);
    // A dataset that refuses to close throws Abort, which ends the surrounding runGuarded block.
    if (!m_grid->CloseDataset())
        throw Abort();
    // Rows are ordered by LFD, the running number that newRow takes from NextBatchLfd. ID_STAPEL
    // breaks ties.
    m_grid->OpenIB(QStringLiteral("select * from T_BUCHSTAPEL order by LFD, ID_STAPEL"), QStringLiteral("T_BUCHSTAPEL"),
                   QStringLiteral("BUCHSTAPEL"), m_context.state().CurrentUser, module.FB());
    // Recomputes the total at once, since the current row may have changed.
    CalcBetrag();
}

// Fills a newly appended row. The date is the last posted date. Without one, it is today when the
// business year is the current year, else 31 December of the business year.
void TfBuStapel::afterInsert()
{
    RecordSet& set = m_grid->CD();
    const int year = m_context.businessYear();
    QDate date = lastDatum;
    if (!date.isValid())
        date = year == QDate::currentDate().year() ? QDate::currentDate() : QDate(year, 12, 31);
    const TDMBu* module = m_context.bookkeeping();
    // ID_MD is 0 when no bookkeeping module is connected.
    set.setValue(QStringLiteral("ID_MD"), module ? module->aMandant.ID : 0);
    set.setValue(QStringLiteral("LFD"), next_lfd);
    set.setValue(QStringLiteral("DATUM"), date);
    set.setValue(QStringLiteral("BETRAG"), Money());
    set.setValue(QStringLiteral("JAHR"), year);
    // "H" is the default type; a split row overrides it with "U" below.
    set.setValue(QStringLiteral("TYP"), QStringLiteral("H"));
    if (m_textCopy->isChecked() && !lastBuchtext.isEmpty())
        set.setValue(QStringLiteral("TEXT"), lastBuchtext);
    if (m_moneyCopy->isChecked() && !lastGK.isEmpty())
        set.setValue(QStringLiteral("GELDKONTO"), lastGK);
    if (m_accountCopy->isChecked() && !lastKonto.isEmpty())
        set.setValue(QStringLiteral("KONTO"), lastKonto);
    // In split mode, the voucher and money account are always taken from the row the insert
    // started from, whatever the copy checkboxes say. An empty lastGK then also clears the money
    // account.
    if (m_split->isChecked()) {
        set.setValue(QStringLiteral("BELEG"), lastBeleg);
        set.setValue(QStringLiteral("TYP"), QStringLiteral("U"));
        set.setValue(QStringLiteral("GELDKONTO"), lastGK);
    }
}

void TfBuStapel::newRow()
{
    RecordSet& set = m_grid->CD();
    // m_dialogOpen keeps a second mask from opening while one is shown, for example through the
    // insert action. A closed set has nothing to append to.
    if (m_dialogOpen || !set.isOpen())
        return;
    // A split row continues the voucher of the row it is inserted from.
    if (m_split->isChecked() && set.currentRow() >= 0) {
        lastBeleg = text(set, "BELEG");
        lastGK = text(set, "GELDKONTO");
        lastDatum = set.value(QStringLiteral("DATUM")).toDate();
    }
    // next_lfd must be read before append, because append runs the AfterInsert hook, which writes
    // it into LFD. If the read or the append fails, no mask is opened.
    if (!runGuarded([&] {
            next_lfd = UnitOfWork::read(ConnectedBooks(m_context).FB(), [](db::Transaction& t) { return NextBatchLfd(t); });
            set.append();
        }, m_context.prompter()))
        return;
    // NewMode stays set until AfterScroll clears it.
    NewMode = true;
    editRow();
}

void TfBuStapel::editRow()
{
    RecordSet& set = m_grid->CD();
    // Nothing happens without a current row, with a closed set or while a mask is already open.
    if (m_dialogOpen || !set.isOpen() || set.currentRow() < 0)
        return;
    CalcBetrag();
    // Kept so the row can be reverted by id after a cancel, even if the current row has moved.
    const RecordSet::RowId edited = set.currentId();
    SavedRow saved;
    // runRowDialog takes m_dialogOpen, which guards newRow and editRow. saved is filled by the
    // mask's save step each time OK reaches saving.
    const bool accepted = runRowDialog(set, m_dialogOpen, m_context.prompter(), [&] {
        TfBuchStapelMask mask(m_context, set, this);
        mask.SplittMode = m_split->isChecked();
        mask.TextCopyMode = m_textCopy->isChecked();
        mask.lastBeleg = lastBeleg;
        mask.sKontoArt = lastKontoArt;
        mask.setSaveStep([&] { return saveCurrentRow(mask.voucherChoice(), saved); });
        // A set m_maskRunner runs the mask in place of exec.
        return m_maskRunner ? m_maskRunner(mask) : mask.exec();
    });
    if (!accepted) {
        // A row OK posted but the database refused goes with the cancel; the list shows the
        // batch as it is now (a row another seat posted or deleted goes).
        set.revertRow(edited);
        // The grid is reread only when the row was gone, so the list drops what another seat
        // posted or deleted.
        if (saved.gone)
            runGuarded([&] { m_grid->RefreshKeeping(QStringLiteral("ID_STAPEL"), saved.id); }, m_context.prompter());
        CalcBetrag();
        return;
    }
    // The grid is reread keeping the saved row's id, so the current row stays the one just saved.
    runGuarded([&] { m_grid->RefreshKeeping(QStringLiteral("ID_STAPEL"), saved.id); }, m_context.prompter());
    // Must follow the refresh, so the carried-over values come from the row as stored.
    rememberPosted();
    CalcBetrag();
    // A drawn number can differ from the one the mask proposed. Only then is the user told both
    // numbers.
    if (saved.drawn && saved.voucher != saved.shown)
        m_context.prompter().information(
            QStringLiteral("Die Belegnummer %1 wurde inzwischen an einem anderen Arbeitsplatz vergeben.\n"
                           "Die Buchung erhielt die Nummer %2.").arg(saved.shown, saved.voucher));
}

// Saves the row the mask posted, drawing or taking its number in a transaction of its own, and
// again while another seat holds the circle. A row the database refuses stays in the mask for
// correcting ("Fehler beim Speichern!").
TfBuchStapelMask::RowSaving TfBuStapel::saveCurrentRow(const BatchVoucher& choice, SavedRow& saved)
{
    RecordSet& set = m_grid->CD();
    BatchRow row = rowOf(set);
    // Cleared on every attempt, because the mask calls the save step again after a refusal and
    // flags from an earlier try must not remain.
    saved = {};
    saved.id = row.id;
    saved.shown = row.beleg;
    // Only a Draw choice counts as drawn; a typed or split voucher is saved as it is.
    saved.drawn = choice.kind == BatchVoucher::Kind::Draw;
    try {
        TDMBu& module = ConnectedBooks(m_context);
        WaitCursor wait;
        // The returned voucher is the one stored, which editRow compares with saved.shown.
        saved.voucher = SaveBatchRowInOwnTransaction(module.FB(), row, choice, module.fibuSettings().vornull,
                                                     module.waitingPayments());
    } catch (const std::exception& e) {
        // Only a BatchRowGone error counts as gone. Any other error is Refused, and the mask stays
        // open with the typed values.
        saved.gone = dynamic_cast<const BatchRowGone*>(&e) != nullptr;
        m_context.prompter().error(QStringLiteral("Fehler beim Speichern!\n") + userMessage(e));
        return saved.gone ? TfBuchStapelMask::RowSaving::Gone : TfBuchStapelMask::RowSaving::Refused;
    }
    // The id is taken from row again after the save, and editRow refreshes keeping that id.
    saved.id = row.id;
    // The row is stored, so its change is merged instead of left pending in the record set.
    set.mergeChangeLog();
    return TfBuchStapelMask::RowSaving::Saved;
}

void TfBuStapel::rememberPosted()
{
    const RecordSet& set = m_grid->CD();
    // Without a current row, nothing is carried over and the next date is today.
    if (set.currentRow() < 0) {
        lastBuchtext.clear();
        lastKonto.clear();
        lastKontoArt.clear();
        lastBeleg.clear();
        lastGK.clear();
        lastDatum = QDate::currentDate();
        return;
    }
    lastBuchtext = set.value(QStringLiteral("TEXT")).toString();
    lastKonto = text(set, "KONTO");
    lastBeleg = text(set, "BELEG");
    lastGK = text(set, "GELDKONTO");
    lastDatum = set.value(QStringLiteral("DATUM")).toDate();
    // A row without a valid date carries today's date instead.
    if (!lastDatum.isValid())
        lastDatum = QDate::currentDate();
    // The account kind is handed to the next mask as sKontoArt to preselect the kind button. If
    // the lookup fails, the error is shown and the previous kind stays.
    runGuarded([&] { lastKontoArt = ConnectedBooks(m_context).GetKontoArt(lastKonto, m_context.businessYear()); },
               m_context.prompter());
}

void TfBuStapel::CalcBetrag()
{
    const RecordSet& set = m_grid->CD();
    // The total is shown only in split mode, with an open set of more than one row and a current
    // row.
    const bool shown = m_split->isChecked() && set.isOpen() && set.rowCount() > 1 && set.currentRow() >= 0;
    Money total;
    if (shown) {
        const QString voucher = text(set, "BELEG");
        const int beleg = set.fieldIndex(QStringLiteral("BELEG"));
        const int betrag = set.fieldIndex(QStringLiteral("BETRAG"));
        const int brutto = set.fieldIndex(QStringLiteral("BRUTTO"));
        for (int row = 0; row < set.rowCount(); ++row) {
            // Rows with the current row's trimmed voucher are summed, and an empty voucher sums
            // nothing. BRUTTO is used where present, because BETRAG then holds only the net part.
            // Example: one row with BRUTTO 119.00 and one without BRUTTO but with BETRAG 50.00
            // give 169.00.
            if (voucher.isEmpty() || set.value(row, beleg).toString().trimmed() != voucher)
                continue;
            const Value gross = set.value(row, brutto);
            total += gross.isEmpty() ? set.value(row, betrag).toMoney() : gross.toMoney();
        }
    }
    m_totalLabel->setVisible(shown);
    m_total->setVisible(shown);
    // The text is updated even while hidden, so it reads 0 when next shown before a recompute.
    m_total->setText(total.toDisplayString(2));
}

void TfBuStapel::cbSplittClick()
{
    const bool split = m_split->isChecked();
    m_splitLabel->setVisible(split);
    // In split mode, the filter and export actions are hidden; an action the grid does not have is
    // skipped.
    for (const char* name : {"filter", "export"})
        if (QAction* action = m_grid->navigatorAction(QString::fromLatin1(name)))
            action->setVisible(!split);
    CalcBetrag();
}

// Shows the money account's balance at 31 December of the business year, together with the batch's
// movements on that account in that year, through MoneyAccountOverviewText.
void TfBuStapel::frTabUB1Click()
{
    const RecordSet& set = m_grid->CD();
    if (!set.isOpen() || set.currentRow() < 0)
        return;
    const RecordSet::RowId current = set.currentId();
    runGuarded([&] {
        TDMBu& module = ConnectedBooks(m_context);
        const int year = m_context.businessYear();
        const QString money = text(set, "GELDKONTO");
        const Money balance = module.GetSaldoVom(money, QDate(year, 12, 31));
        const Money movements =
            UnitOfWork::read(module.FB(), [&](db::Transaction& t) { return BatchMoneyMovements(t, money, year); });
        m_context.prompter().information(MoneyAccountOverviewText(year, money, balance, movements));
    }, m_context.prompter());
    // Returns to the row that was current when the button was pressed.
    m_grid->CD().gotoId(current);
}

void TfBuStapel::BuchBtnClick()
{
    // Nothing is posted unless the user confirms.
    if (!m_context.prompter().confirm(QStringLiteral("Stapel verbuchen?")))
        return;
    runGuarded([this] {
        TDMBu& module = ConnectedBooks(m_context);
        BatchPostingResult result;
        {
            WaitCursor wait;
            // The dataset must close before posting; if it refuses, Abort ends the whole step.
            if (!m_grid->CloseDataset())
                throw Abort();
            // Resets the progress display when the block ends, also when PostBatch throws.
            struct HideProgress {
                AppContext& context;
                ~HideProgress() { context.setPercent(0, 0); }
            } hide{m_context};
            // Per-voucher outcomes come back in result. Notices are for booked vouchers, and
            // failures for vouchers left in the batch.
            result = PostBatch(module.FB(), module.bookingEnvironment(),
                               [this](int done, int total) { m_context.setPercent(done, total); });
            // Reopened inside the block, so the grid shows what remains of the batch before any
            // message appears.
            openGrid();
            m_grid->CD().first();
        }
        // The messages are shown after the wait cursor's block has ended.
        if (!result.notices.isEmpty())
            m_context.prompter().error(QStringLiteral("Gebucht, aber:\n") + result.notices.join(QLatin1Char('\n')));
        if (!result.failures.isEmpty())
            m_context.prompter().error(QStringLiteral("Nicht gebucht (bleiben im Stapel):\n") + result.failures.join(QLatin1Char('\n')));
    }, m_context.prompter());
}

} // namespace qel
