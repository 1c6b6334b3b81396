/*
 * Lets the user split a partial payment over an invoice's positions in a six-column grid.
 * m_positions and m_rows run in parallel: grid row i shows position i together with its share from
 * m_rows[i]. A share can be typed, set by a right click or Alt + right click, filled by Aufteilen,
 * or preset from an earlier split. Each change updates m_rows and m_free, then repaints the rows
 * with showRow and the free amount with showFree. m_filling tells cellEdited which cellChanged
 * signals come from the code rather than from typing.
 */
#include "billing/ui/TfTeilBuch.h"

#include "billing/ui/PaymentFlow.h"
#include "bookkeeping/ui/TfKommentar.h"
#include "foundation/app/AppContext.h"
#include "foundation/core/NumberInput.h"
#include "foundation/interaction/Prompter.h"

#include <QApplication>
#include <QColor>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qel {

namespace {

// Column indices of the grid; SplitColumns is the count and bounds every column loop.
enum SplitColumn { SplitPos, SplitText, SplitKonto, SplitTotal, SplitPaid, SplitShare, SplitColumns };

// Rows paid in full: light green.
const QColor PaidRowColour(232, 245, 222);

// Every cell except the share is made read-only, and numbers are right-aligned.
QTableWidgetItem* fixedItem(const QString& text, bool number)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

// m_free starts at the rounded payment, since nothing is distributed yet; this relies on m_payment
// being declared before m_free.
TfTeilBuch::TfTeilBuch(AppContext& context, const PaymentInvoice& invoice, Money payment, QWidget* parent)
    : QDialog(parent), m_context(context), m_payment(payment.roundedToCents()), m_free(m_payment),
      m_positions(invoice.positions)
{
    setObjectName(QStringLiteral("TfTeilBuch"));
    setWindowTitle(QStringLiteral("Teilzahlung"));
    // Each row starts with a zero share plus the position's total and paid amount.
    for (const PaymentPosition& p : m_positions)
        m_rows << SplitRow{p.pos, p.gbetrag, p.bezahlt, Money()};

    auto* layout = new QVBoxLayout(this);
    m_grid = new QTableWidget(0, SplitColumns, this);
    m_grid->setObjectName(QStringLiteral("Grid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Pos."), QStringLiteral("Text"), QStringLiteral("Konto"),
                                       QStringLiteral("Gesamtbetrag"), QStringLiteral("Bezahlt"), QStringLiteral("Zahlung")});
    m_grid->horizontalHeader()->setSectionResizeMode(SplitText, QHeaderView::Stretch);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // rowAt gives -1 below the last row, so a click there does nothing; Alt is read from the
    // keyboard state at the moment of the click.
    connect(m_grid, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const int row = m_grid->rowAt(at.y());
        if (row >= 0)
            rightClick(row, QApplication::keyboardModifiers().testFlag(Qt::AltModifier));
    });
    // cellChanged also fires for text the code sets, which is why cellEdited checks m_filling.
    connect(m_grid, &QTableWidget::cellChanged, this, &TfTeilBuch::cellEdited);
    layout->addWidget(m_grid, 1);

    auto* hints = new QVBoxLayout;
    hints->addWidget(new QLabel(QStringLiteral("rechter Mausklick auf Position ordnet offenen Betrag zu"), this));
    hints->addWidget(new QLabel(QStringLiteral("Alt + rechter Mausklick auf Position ordnet negativen Bezahlt-Betrag f. Korrektur zu"), this));
    auto* legend = new QLabel(QStringLiteral(" Bezahlt "), this);
    legend->setAutoFillBackground(true);
    legend->setStyleSheet(QStringLiteral("background-color: rgb(232, 245, 222);"));
    auto* legendRow = new QHBoxLayout;
    legendRow->addWidget(legend);
    legendRow->addStretch(1);
    hints->addLayout(legendRow);
    layout->addLayout(hints);

    auto* sums = new QFormLayout;
    auto* total = new QLabel(m_payment.toDisplayString(), this);
    total->setObjectName(QStringLiteral("EBBetrag"));
    sums->addRow(QStringLiteral("Buchungsbetrag gesamt:"), total);
    m_freeLabel = new QLabel(this);
    m_freeLabel->setObjectName(QStringLiteral("VerfgWert"));
    sums->addRow(QStringLiteral("noch zu verbuchen:"), m_freeLabel);
    layout->addLayout(sums);

    auto* buttons = new QHBoxLayout;
    auto* book = new QPushButton(QStringLiteral("Buchen"), this);
    auto* remark = new QPushButton(QStringLiteral("Bemerkung"), this);
    auto* split = new QPushButton(QStringLiteral("Aufteilen"), this);
    split->setToolTip(QStringLiteral("Automatisch Betrag auf Positionen aufteilen"));
    auto* close = new QPushButton(QStringLiteral("Schließen"), this);
    connect(book, &QPushButton::clicked, this, [this] { BuchenClick(); });
    connect(remark, &QPushButton::clicked, this, &TfTeilBuch::BemerkungClick);
    connect(split, &QPushButton::clicked, this, &TfTeilBuch::AufteilenClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(book);
    buttons->addWidget(remark);
    buttons->addWidget(split);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    fillGrid();
    resize(760, 420);
    m_context.formScale(*this);
}

void TfTeilBuch::fillGrid()
{
    // The flag is set for the whole fill so that the setItem and setText calls do not reach
    // cellEdited as edits.
    m_filling = true;
    m_grid->setRowCount(int(m_rows.size()));
    for (int row = 0; row < m_rows.size(); ++row) {
        const PaymentPosition& p = m_positions[row];
        m_grid->setItem(row, SplitPos, fixedItem(QString::number(p.pos), true));
        m_grid->setItem(row, SplitText, fixedItem(p.text, false));
        m_grid->setItem(row, SplitKonto, fixedItem(p.konto, false));
        m_grid->setItem(row, SplitTotal, fixedItem(p.gbetrag.toDisplayString(), true));
        m_grid->setItem(row, SplitPaid, fixedItem(p.bezahlt.toDisplayString(), true));
        auto* share = new QTableWidgetItem;
        share->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setItem(row, SplitShare, share);
        showRow(row);
    }
    m_filling = false;
    showFree();
}

void TfTeilBuch::showRow(int row)
{
    // The flag is saved and restored rather than cleared, so a call from inside fillGrid leaves it
    // set for the rest of the fill.
    const bool wasFilling = m_filling;
    m_filling = true;
    const SplitRow& r = m_rows[row];
    m_grid->item(row, SplitShare)->setText(r.share.toDisplayString());
    // A row counts as paid when its paid amount equals its total, whatever share it gets now;
    // every cell of a paid row gets the green background, and other rows get the default.
    const bool paid = r.gbetrag == r.bezahlt;
    for (int column = 0; column < SplitColumns; ++column)
        m_grid->item(row, column)->setBackground(paid ? QBrush(PaidRowColour) : QBrush());
    m_filling = wasFilling;
}

void TfTeilBuch::presetShares(const QList<SplitRow>& earlier)
{
    // A row takes an earlier share only when position, total and paid amount all match; if several
    // earlier rows match, the last one wins, and rows without a match keep the share they had.
    for (SplitRow& row : m_rows)
        for (const SplitRow& kept : earlier)
            if (kept.pos == row.pos && kept.gbetrag == row.gbetrag && kept.bezahlt == row.bezahlt)
                row.share = kept.share;
    // The free amount is recomputed from all shares rather than adjusted, so unmatched rows still
    // count.
    m_free = UndistributedAmount(m_rows, m_payment);
    for (int row = 0; row < m_rows.size(); ++row)
        showRow(row);
    showFree();
}

void TfTeilBuch::showFree()
{
    m_freeLabel->setText(m_free.toDisplayString());
}

void TfTeilBuch::cellEdited(int row, int column)
{
    // Only user edits of the share column on an existing row go on.
    if (m_filling || column != SplitShare || row < 0 || row >= m_rows.size())
        return;
    const QString text = m_grid->item(row, SplitShare)->text().trimmed();
    // Read as every amount field reads: "1.234" is 1234, not 1,234.
    const std::optional<Money> typed = text.isEmpty() ? std::optional<Money>(Money()) : parseMoneyInput(text);
    // A text that is no amount is refused, and the cell is rewritten with the share it had; an
    // empty cell counts as zero.
    if (!typed) {
        m_context.prompter().error(QStringLiteral("Bitte einen Betrag eingeben."));
        showRow(row);
        return;
    }
    setShare(row, *typed);
}

void TfTeilBuch::setShare(int row, const Money& typed)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // EditShare receives the row, the free amount, the old share and the typed one, and returns
    // the new share and the new free amount, which are taken as they come.
    const ShareEdit edit = EditShare(m_rows[row], m_free, m_rows[row].share, typed);
    m_rows[row].share = edit.share;
    m_free = edit.free;
    showRow(row);
    showFree();
}

void TfTeilBuch::rightClick(int row, bool alt)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const SplitRow& r = m_rows[row];
    // Alt takes back the paid amount, otherwise the open amount is assigned; the last argument
    // tells RightClickShare whether the payment itself is negative.
    const ShareEdit edit = alt ? AltRightClickShare(r, m_free, r.share)
                               : RightClickShare(r, m_free, r.share, m_payment < Money());
    m_rows[row].share = edit.share;
    m_free = edit.free;
    showRow(row);
    showFree();
}

void TfTeilBuch::AufteilenClick()
{
    // DistributeShares rewrites the shares in m_rows; the free amount is then recomputed and every
    // row repainted.
    DistributeShares(m_rows, m_payment);
    m_free = UndistributedAmount(m_rows, m_payment);
    for (int row = 0; row < m_rows.size(); ++row)
        showRow(row);
    showFree();
}

void TfTeilBuch::BemerkungClick()
{
    // The remark dialog starts with the current text, and the remark is replaced, trimmed, only on
    // OK.
    TfKommentar dialog(bem, this);
    if (dialog.exec() == QDialog::Accepted)
        bem = dialog.text().trimmed();
}

bool TfTeilBuch::BuchenClick()
{
    // Completeness is checked on the shares themselves rather than on m_free, and any amount left
    // over, positive or negative, refuses the booking.
    if (UndistributedAmount(m_rows, m_payment) != Money()) {
        m_context.prompter().error(QStringLiteral("Aufteilung nicht komplett!"));
        return false;
    }
    // A voucher number is asked for only when one is needed and none was typed yet, so a number
    // already given is not asked for again.
    if (voucherNeeded && sBelegNr.isEmpty()) {
        const std::optional<QString> typed = TypedVoucherIfNeeded(m_context);
        if (!typed) {
            m_context.prompter().error(QStringLiteral("Keine Belegnr.! Buchung nicht möglich!"));
            return false;
        }
        sBelegNr = *typed;
    }
    // accept comes only after both checks, so the caller's exec sees Accepted only for a complete
    // split.
    accept();
    return true;
}

} // namespace qel
