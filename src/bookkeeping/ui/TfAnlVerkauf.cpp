/*
 * Builds the disposal dialog for one asset: a date field and three rows (book value, pro-rata
 * depreciation, residual value), each with an account, a text, a read-only amount and a counter
 * account. On first show, FormActivate proposes a disposal for today through ProposeDisposal and
 * fills the rows. Each valid date change first merges the typed accounts and texts into the stored
 * Disposal, then lets SetDisposalDate recompute it, then refills the rows. Booking reads the asset
 * fresh inside one booking transaction and hands the typed disposal to BookDisposal. The dialog is
 * accepted only when that ran through; it is rejected when the booking fails or the confirmation
 * is declined.
 */
#include "bookkeeping/ui/TfAnlVerkauf.h"

#include "bookkeeping/BookingWork.h"
#include "bookkeeping/BookkeepingModule.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/forms/EscapeQuestion.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/widgets/controls/ReadableInput.h"
#include "foundation/widgets/controls/MoneyEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qel {

TfAnlVerkauf::TfAnlVerkauf(AppContext& context, const Asset& asset, const AssetSettings& settings, QWidget* parent)
    : QDialog(parent), m_context(context), m_asset(asset), m_settings(settings)
{
    setObjectName(QStringLiteral("TfAnlVerkauf"));
    setWindowTitle(QStringLiteral("Anlagenausbuchung"));
    auto* assetText = new QLabel(asset.TEXT);
    assetText->setObjectName(QStringLiteral("EAnlage"));
    m_date = new DateEdit;
    m_date->setObjectName(QStringLiteral("EVerkaufsdatum"));
    connect(m_date, &DateEdit::dateChanged, this, [this] { dateChanged(); });

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Anlage:")), 0, 0);
    grid->addWidget(assetText, 0, 1, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Verkaufsdatum:")), 1, 0);
    grid->addWidget(m_date, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Konto:")), 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Text:")), 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Betrag:")), 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("Verrechnungs-\nkonto")), 2, 4);
    const QString captions[] = {QStringLiteral("Restbuchwert zum\nVerkaufsdatum"), QStringLiteral("Anteilige\nAbschreibung:"),
                                QStringLiteral("Restwert-\nausbuchung: ")};
    // Row 0, 1 and 2 match writeOff, proRata and residual in showDisposal and typedDisposal.
    // Object names count from 1 (EKonto1 to EKonto3), and grid rows start at 3, below the caption
    // row 2.
    for (int row = 0; row < 3; ++row) {
        RowEdits& edits = m_rows[size_t(row)];
        edits.account = new QLineEdit;
        edits.account->setObjectName(QStringLiteral("EKonto%1").arg(row + 1));
        edits.account->setMaximumWidth(90);
        edits.text = new QLineEdit;
        edits.text->setObjectName(QStringLiteral("EText%1").arg(row + 1));
        edits.text->setMinimumWidth(260);
        edits.amount = new MoneyEdit;
        edits.amount->setObjectName(QStringLiteral("EBetrag%1").arg(row + 1));
        // Amounts come only from the computed disposal; typedDisposal never reads them back from
        // the field.
        edits.amount->setReadOnly(true);
        edits.amount->setMaximumWidth(110);
        edits.counter = new QLineEdit;
        edits.counter->setObjectName(QStringLiteral("EGegenkonto%1").arg(row + 1));
        edits.counter->setMaximumWidth(90);
        grid->addWidget(new QLabel(captions[row]), row + 3, 0);
        grid->addWidget(edits.account, row + 3, 1);
        grid->addWidget(edits.text, row + 3, 2);
        grid->addWidget(edits.amount, row + 3, 3);
        grid->addWidget(edits.counter, row + 3, 4);
    }
    // The text of the second row is shown only: the booking writes the asset's text.
    m_rows[1].text->setReadOnly(true);
    auto* note = new QLabel(QStringLiteral("(Evtl. schon gebuchte Abschreibungen für das Ausbuchungsjahr werden bei Ausbuchung \n"
                                           "als negativer Wert gegengerechnet. Es wird nur die anteilige Afa gebucht.)"));
    note->setObjectName(QStringLiteral("lbHinweis"));

    m_book = new QPushButton(QStringLiteral("Buchen"));
    m_book->setObjectName(QStringLiteral("BuchenBtn"));
    m_book->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"));
    connect(m_book, &QPushButton::clicked, this, &TfAnlVerkauf::BuchenClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_book);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(note);
    layout->addLayout(buttons);
    m_context.formScale(*this);
    EscapeQuestion::askOnChangedFields(*this);
}

void TfAnlVerkauf::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormActivate is guarded by m_activated, so this call does nothing when the dialog's owner
    // already called it before showing.
    FormActivate();
}

void TfAnlVerkauf::FormActivate()
{
    // Two callers can reach this (the owner and showEvent); only the first one fills the rows and
    // shows the notice.
    if (m_activated)
        return;
    m_activated = true;
    m_context.prompter().information(QStringLiteral("Bitte prüfen Sie vor Ausbuchung die korrekte Buchung \n"
                                                    "der Erstbuchung und aller Abschreibungen der Vorjahre."));
    // The proposal is built from the stored asset for today, before any field holds a value.
    m_disposal = ProposeDisposal(m_asset, QDate::currentDate(), m_settings);
    // Without the blocker, dateChanged would run typedDisposal over the still-empty edits and
    // replace the proposed accounts and texts with empty strings before showDisposal fills them.
    const QSignalBlocker block(m_date);
    m_date->setDate(QDate::currentDate());
    showDisposal();
}

void TfAnlVerkauf::dateChanged()
{
    // While the field's text is no date, the rows keep what they show.
    if (!m_date->date().isValid())
        return;
    // Typed accounts and texts are taken first so they survive the recompute; SetDisposalDate then
    // updates the disposal for the new date.
    m_disposal = typedDisposal();
    SetDisposalDate(m_disposal, m_asset, m_date->date());
    showDisposal();
}

void TfAnlVerkauf::showDisposal()
{
    const DisposalRow* rows[] = {&m_disposal.writeOff, &m_disposal.proRata, &m_disposal.residual};
    for (int row = 0; row < 3; ++row) {
        const RowEdits& edits = m_rows[size_t(row)];
        edits.account->setText(rows[row]->account);
        edits.text->setText(rows[row]->text);
        // Long texts show from their start rather than from where the text was set.
        edits.text->setCursorPosition(0);
        edits.amount->setMoney(rows[row]->amount);
        edits.counter->setText(rows[row]->counterAccount);
    }
}

Disposal TfAnlVerkauf::typedDisposal() const
{
    // Starting from m_disposal keeps the computed amounts; only the date, accounts, counter
    // accounts and texts come from the fields. Accounts are trimmed, texts are not.
    Disposal d = m_disposal;
    d.date = m_date->date();
    DisposalRow* rows[] = {&d.writeOff, &d.proRata, &d.residual};
    for (int row = 0; row < 3; ++row) {
        const RowEdits& edits = m_rows[size_t(row)];
        rows[row]->account = edits.account->text().trimmed();
        rows[row]->text = edits.text->text();
        rows[row]->counterAccount = edits.counter->text().trimmed();
    }
    return d;
}

void TfAnlVerkauf::BuchenClick()
{
    // The field keeps its earlier date while its text is no date: that is not the date shown.
    if (!InputReadable(m_context.prompter(), {m_date}))
        return;
    // Declining the question closes the dialog as rejected rather than leaving it open.
    if (!m_context.prompter().confirm(QStringLiteral("Anlage jetzt ausbuchen?"))) {
        reject();
        return;
    }
    const QDate date = m_date->date();
    // An invalid date, or one before the acquisition date ADATUM, is refused and the dialog stays
    // open for correction.
    if (!date.isValid() || date < m_asset.ADATUM) {
        m_context.prompter().error(QStringLiteral("Verkaufsdatum vor Anschaffungsdatum!"));
        return;
    }
    TDMBu* books = m_context.bookkeeping();
    // Without a bookkeeping module nothing happens and the dialog stays open.
    if (!books)
        return;
    const Disposal disposal = typedDisposal();
    const int year = m_context.businessYear();
    const bool booked = runGuarded([&] {
        const BookingEnvironment environment = books->bookingEnvironment();
        RunBookingWork(books->FB(), [&](db::Transaction& t) {
            // The asset is re-read inside the transaction so the booking works on the stored
            // state; m_asset, returned by asset(), holds that state afterwards.
            m_asset = ReadAsset(t, m_asset.ID_ANL);
            BookDisposal(t, m_asset, year, disposal, environment);
        });
    }, m_context.prompter());
    // booked is runGuarded's result: accepted when the booking body completed, rejected otherwise.
    if (booked)
        accept();
    else
        reject();
}

} // namespace qel
