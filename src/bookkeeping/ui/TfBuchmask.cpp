/*
 * Shows one booking, the journal's current row, through a FormBinding over the journal's record
 * set. Voucher, date, amount, kind and both accounts appear as read-only labels or a read-only
 * money field, while text and remark are bound editors. On the first show FormActivate puts the
 * row into edit unless the mask is read-only, so the editors write into the shared record set. OK
 * posts through the binding and closes only when the post succeeds; Cancel drops the edit and
 * rejects.
 */
#include "bookkeeping/ui/TfBuchmask.h"

#include "foundation/app/AppContext.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/widgets/controls/MoneyEdit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qel {

TfBuchmask::TfBuchmask(AppContext& context, RecordSet& bookings, bool readOnly, QWidget* parent)
    : QDialog(parent), m_context(context), m_bookings(bookings), m_binding(std::make_unique<FormBinding>(bookings)),
      m_readOnly(readOnly)
{
    setObjectName(QStringLiteral("TfBuchmask"));
    setWindowTitle(QStringLiteral("Buchung"));
    m_binding->askBeforeEscape(*this);

    auto* form = new QFormLayout;
    // Each shown field becomes a mouse-selectable label named "l" plus the field name, for example
    // lBELEG, bound so that it follows the current row.
    const auto shown = [&](const QString& caption, const QString& field) {
        auto* label = new QLabel;
        label->setObjectName(QStringLiteral("l") + field);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_binding->bind(label, field);
        form->addRow(caption, label);
    };
    shown(QStringLiteral("Beleg:"), QStringLiteral("BELEG"));
    shown(QStringLiteral("Datum:"), QStringLiteral("DATUM"));
    // The amount uses a MoneyEdit for its two-decimal display, but it takes neither focus nor
    // input, so only text and remark can change.
    auto* amount = m_binding->bind(new MoneyEdit, QStringLiteral("BETRAG"));
    amount->setObjectName(QStringLiteral("lBETRAG"));
    amount->setDecimals(2);
    amount->setReadOnly(true);
    amount->setFocusPolicy(Qt::NoFocus);
    amount->setMaximumWidth(140);
    form->addRow(QStringLiteral("Betrag:"), amount);
    shown(QStringLiteral("Art:"), QStringLiteral("ART"));
    shown(QStringLiteral("Konto:"), QStringLiteral("KONTO"));
    shown(QStringLiteral("G-Konto:"), QStringLiteral("GELDKONTO"));
    m_text = m_binding->bind(new QLineEdit, QStringLiteral("TEXT"));
    m_text->setObjectName(QStringLiteral("EText"));
    form->addRow(QStringLiteral("Text:"), m_text);
    m_remark = m_binding->bind(new QPlainTextEdit, QStringLiteral("BEM"));
    m_remark->setObjectName(QStringLiteral("EBem"));
    m_remark->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    form->addRow(QStringLiteral("Bemerkung:"), m_remark);

    m_ok = new QPushButton(QStringLiteral("OK"));
    m_ok->setObjectName(QStringLiteral("BitBtn2"));
    m_ok->setDefault(true);
    // In read-only mode the OK button is disabled and the binding is made read-only as well;
    // BitBtn2Click's own check guards calls that bypass the button.
    m_ok->setEnabled(!readOnly);
    m_abort = new QPushButton(QStringLiteral("Abbrechen"));
    m_abort->setObjectName(QStringLiteral("BitBtn1"));
    connect(m_ok, &QPushButton::clicked, this, &TfBuchmask::BitBtn2Click);
    // The edit opened by FormActivate is discarded before rejecting, so no pending change is left
    // on the journal's record set.
    connect(m_abort, &QPushButton::clicked, this, [this] {
        m_binding->cancel();
        reject();
    });
    if (readOnly)
        m_binding->setReadOnly(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_abort);
    buttons->addWidget(m_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(480, 380);
    m_context.formScale(*this);
}

TfBuchmask::~TfBuchmask() = default;

void TfBuchmask::showEvent(QShowEvent* event)
{
    // FormActivate runs only on the first show; later shows do not open the edit again.
    if (!m_activated)
        FormActivate();
    QDialog::showEvent(event);
}

void TfBuchmask::FormActivate()
{
    m_activated = true;
    // The edit starts only when there is a current row and the set is not already editing; refresh
    // runs in every case so the labels show the row.
    if (!m_readOnly && m_bookings.currentRow() >= 0 && !m_bookings.isEditing())
        m_binding->edit();
    m_binding->refresh();
}

void TfBuchmask::BitBtn2Click()
{
    if (m_readOnly)
        return;
    // A post the database would refuse keeps the dialog open with its message.
    if (m_binding->post())
        accept();
}

} // namespace qel
