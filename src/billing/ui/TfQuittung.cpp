/*
 * Shows and prints a cash receipt. The public fields betrag, von and fuer are set before the
 * dialog is shown, and the first show runs FormActivate, which fills in today's date, the amount
 * with its currency symbol, the payer and the purpose. Each change of the amount text runs
 * EBetragChange: it parses the amount, stores it in betrag and writes the amount in words, or
 * shows a hint when the amount can't be read. Drucken passes the texts as they stand to the report
 * "QUITTUNG". OpenReceipt runs this whole sequence as a modal call.
 */
#include "billing/ui/TfQuittung.h"

#include "billing/AmountInWords.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/core/NumberInput.h"
#include "foundation/forms/EscapeQuestion.h"
#include "foundation/settings/Storage.h"
#include "reports/TQELR.h"

#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qel {

TfQuittung::TfQuittung(AppContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("fQuittung"));
    setWindowTitle(QStringLiteral("Quittung"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Quittung"), this);
    QFont big = title->font();
    // Title at 1.8 times the default point size, bold.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    title->setFont(big);
    layout->addWidget(title);

    auto* form = new QFormLayout;
    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMinimumWidth(380);
        return e;
    };
    m_amount = edit("EBetrag");
    m_words = edit("EWorte");
    m_from = edit("Evon");
    m_for = edit("EFuer");
    m_date = edit("EDatum");
    m_hint = new QLabel(this);
    // Red hint text, shown below the amount when it can't be read.
    m_hint->setStyleSheet(QStringLiteral("color: #b00000"));
    form->addRow(QStringLiteral("Gesamtbetrag"), m_amount);
    form->addRow(QString(), m_hint);
    form->addRow(QStringLiteral("Betrag in Worten"), m_words);
    form->addRow(QStringLiteral("von"), m_from);
    form->addRow(QStringLiteral("für"), m_for);
    form->addRow(QString(), new QLabel(QStringLiteral("dankend erhalten"), this));
    form->addRow(QStringLiteral("Datum:"), m_date);
    form->addRow(QStringLiteral("Unterschrift:"), new QLabel(QStringLiteral("......................................................."), this));
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    auto* print = new QPushButton(QStringLiteral("Drucken"), this);
    auto* cancel = new QPushButton(QStringLiteral("Abbruch"), this);
    buttons->addStretch(1);
    buttons->addWidget(print);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(print, &QPushButton::clicked, this, &TfQuittung::Drucken);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Connected before FormActivate sets the amount text, so that this first setText already
    // produces the amount in words.
    connect(m_amount, &QLineEdit::textChanged, this, &TfQuittung::EBetragChange);
    EscapeQuestion::askOnChangedFields(*this);
}

QString TfQuittung::currency() const
{
    QString symbol;
    try {
        // A failing settings read counts as no setting, and the symbol then falls back to €.
        symbol = m_context.settings().readString(QStringLiteral("QEL"), QStringLiteral("ACTCURR")).trimmed();
    } catch (const Error&) {
    }
    // An empty symbol or "EUR" is shown as "€"; any other symbol, e.g. "CHF", is used as it is.
    return symbol.isEmpty() || symbol == QLatin1String("EUR") ? QStringLiteral("€") : symbol;
}

void TfQuittung::showEvent(QShowEvent* event)
{
    // Only the first show fills the fields, so text the user edited survives hiding and showing
    // the dialog again.
    if (!m_activated)
        FormActivate();
    QDialog::showEvent(event);
}

void TfQuittung::FormActivate()
{
    m_activated = true;
    m_date->setText(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    // The amount is rounded to cents, shown with two decimals and followed by a space and the
    // currency symbol, which EBetragChange cuts off again.
    m_amount->setText(betrag.roundedToCents().toDisplayString(2) + u' ' + currency());
    m_from->setText(von);
    m_for->setText(fuer);
}

void TfQuittung::EBetragChange()
{
    QString text = m_amount->text();
    // The text is cut at the currency symbol, so "1.234,50 €" is read as "1.234,50"; anything
    // after the symbol is ignored.
    const qsizetype at = text.indexOf(currency());
    if (at >= 0)
        text = text.left(at);
    // Read as every amount field reads: "1.234" is 1234, not 1,234.
    const std::optional<Money> amount = parseMoneyInput(text.trimmed());
    // On unreadable input betrag and the words keep their last valid values; only the hint
    // changes.
    if (!amount) {
        m_hint->setText(QStringLiteral("Kein gültiger Betrag"));
        return;
    }
    m_hint->clear();
    betrag = amount->roundedToCents();
    // The words are framed by dashes, e.g. "-" + words + "-".
    m_words->setText(u'-' + Inworten(betrag) + u'-');
}

void TfQuittung::Drucken()
{
    TQELR* reports = m_context.reports();
    // Without a report module Drucken does nothing.
    if (!reports)
        return;
    runGuarded([&] {
        // When the definition can't be loaded, nothing is shown; runGuarded reports errors from
        // these calls through the prompter.
        if (!reports->Load_Report(QStringLiteral("QUITTUNG")))
            return;
        reports->SetMemoText(QStringLiteral("sBetrag"), m_amount->text());
        reports->SetMemoText(QStringLiteral("sInworten"), m_words->text());
        reports->SetMemoText(QStringLiteral("sVon"), m_from->text());
        reports->SetMemoText(QStringLiteral("sFor"), m_for->text());
        reports->SetMemoText(QStringLiteral("sDatum"), m_date->text());
        reports->ShowReport();
    }, m_context.prompter());
}

void OpenReceipt(AppContext& context, const Money& amount, const QString& payer, const QString& purpose, QWidget* parent)
{
    // Uses the context's dialog parent when no parent is given.
    TfQuittung dialog(context, parent ? parent : context.dialogParent());
    // The fields are set before exec, so that the first show's FormActivate picks them up.
    dialog.betrag = amount.roundedToCents();
    dialog.von = payer;
    dialog.fuer = purpose;
    context.formScale(dialog);
    dialog.exec();
}

} // namespace qel
