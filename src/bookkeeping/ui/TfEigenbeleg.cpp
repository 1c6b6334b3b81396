/*
 * Collects the fields of an own voucher for printing: voucher number, transaction, amount,
 * recipient, reason and date. voucher() builds a fresh snapshot from the controls on every call.
 * The additional "Drucken" button prints that snapshot without closing the dialog; the OK/Cancel
 * frame handles closing.
 */
#include "bookkeeping/ui/TfEigenbeleg.h"

#include "bookkeeping/OwnVoucher.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/forms/EscapeQuestion.h"
#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/widgets/controls/MoneyEdit.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qel {

TfEigenbeleg::TfEigenbeleg(AppContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("TfEigenbeleg"));
    setWindowTitle(QStringLiteral("Eigenbelg"));

    m_voucher = new QLineEdit;
    m_voucher->setObjectName(QStringLiteral("EBelegnr"));
    m_transaction = new QPlainTextEdit;
    m_transaction->setObjectName(QStringLiteral("EV1"));
    m_transaction->setFixedHeight(60);
    m_amount = new MoneyEdit;
    m_amount->setObjectName(QStringLiteral("EBetrag"));
    m_amount->setDecimals(2);
    m_recipient = new QPlainTextEdit;
    m_recipient->setObjectName(QStringLiteral("EEmpf"));
    m_recipient->setFixedHeight(60);
    m_reason = new QComboBox;
    m_reason->setObjectName(QStringLiteral("EGrund"));
    m_reason->setEditable(true);
    // The empty first item leaves the reason blank by default; being editable, the box also takes
    // free text.
    m_reason->addItems({QString(), QStringLiteral("Permanente Lastschrift"), QStringLiteral("Dauerauftrag"),
                        QStringLiteral("Automat ohne Quittung"), QStringLiteral("Trinkgeld"), QStringLiteral("Spende"),
                        QStringLiteral("Beleg verloren"), QStringLiteral("Diebstahl")});
    m_date = new DateEdit;
    m_date->setObjectName(QStringLiteral("EDatum"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Belegnr.:"), m_voucher);
    form->addRow(QStringLiteral("Vorgang:"), m_transaction);
    form->addRow(QStringLiteral("Betrag:"), m_amount);
    form->addRow(QStringLiteral("Empfänger:"), m_recipient);
    form->addRow(QStringLiteral("Grund:"), m_reason);
    form->addRow(QStringLiteral("Datum:"), m_date);

    m_okCancel = new TfrmOkCancel(this);
    m_okCancel->showAdditional(QStringLiteral("Drucken"));
    // Printing keeps the dialog open, so one voucher can be printed more than once.
    connect(m_okCancel, &TfrmOkCancel::additionalClicked, this, &TfEigenbeleg::frmOkCancel1btAdditionalClick);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_okCancel);
    m_context.formScale(*this);
    EscapeQuestion::askOnChangedFields(*this);
}

OwnVoucher TfEigenbeleg::voucher() const
{
    OwnVoucher v;
    v.voucher = m_voucher->text().trimmed();
    v.transaction = m_transaction->toPlainText();
    // When the edit yields no money value, the amount falls back to a default Money().
    v.amount = m_amount->money().value_or(Money());
    v.recipient = m_recipient->toPlainText();
    v.reason = m_reason->currentText().trimmed();
    // The date is passed on as trimmed text and is not parsed here.
    v.dateText = m_date->text().trimmed();
    v.kind = Art;
    return v;
}

void TfEigenbeleg::frmOkCancel1btAdditionalClick()
{
    TQELR* reports = m_context.reports();
    // Without the reports module, the print button does nothing and shows no message.
    if (!reports)
        return;
    runGuarded([&] { PrintOwnVoucher(*reports, voucher()); }, m_context.prompter());
}

} // namespace qel
