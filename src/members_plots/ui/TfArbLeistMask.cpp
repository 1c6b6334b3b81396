/*
 * Edits one work-hours row of the host's RecordSet through a FormBinding: FormActivate starts the
 * edit, the TfrmOkCancel attached to the binding finishes it, and reject cancels it before
 * closing.
 */
#include "members_plots/ui/TfArbLeistMask.h"

#include "foundation/forms/FormBinding.h"
#include "foundation/forms/FormFields.h"
#include "foundation/widgets/controls/MoneyEdit.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include "foundation/widgets/controls/DateEdit.h"
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qel {

TfArbLeistMask::TfArbLeistMask(RecordSet& hostRows, QWidget* parent)
    : QDialog(parent), m_binding(std::make_unique<FormBinding>(hostRows))
{
    m_binding->askBeforeEscape(*this);
    setWindowTitle(QStringLiteral("Arbeitsstunden"));
    auto* form = new QWidget(this);
    FormFields f(*m_binding, new QFormLayout(form));
    m_datum = f.date(QStringLiteral("Datum:"), QStringLiteral("DATUM"));
    m_stunden = f.money(QStringLiteral("geleistete Stunden:"), QStringLiteral("STUNDEN"));
    m_bemerkung = f.text(QStringLiteral("Bemerkung:"), QStringLiteral("BEMERKUNG"));
    m_okCancel = new TfrmOkCancel(this);
    m_okCancel->attach(*m_binding);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(form);
    layout->addWidget(m_okCancel);
}

TfArbLeistMask::~TfArbLeistMask()
{
    // The binding is destroyed before QDialog's destructor deletes the bound fields.
    m_binding.reset();
}

void TfArbLeistMask::FormActivate()
{
    m_binding->edit();
}

void TfArbLeistMask::reject()
{
    // Cancelling first means Escape and the close button drop the row's edit just as Cancel does.
    m_binding->cancel();
    QDialog::reject();
}

} // namespace qel
