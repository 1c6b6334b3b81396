/*
 * Edits one row of a plot's tenant history through a FormBinding over the given RecordSet, with a
 * TfrMitgl frame choosing the tenant and two date fields for the lease's start and end.
 * FormActivate has to run before exec: it puts the row into edit and seeds the member frame with
 * the row's member and the club from the application state. SaveClick writes the chosen member
 * (and the club, when one is set) into the row and posts it. Rejecting cancels the binding's edit,
 * so nothing typed stays in the row.
 */
#include "members_plots/ui/TfPaechterMask.h"

#include "members_plots/PlotMessages.h"
#include "members_plots/ui/TfrMitgl.h"

#include "foundation/app/AppContext.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/forms/FormFields.h"
#include "foundation/interaction/Prompter.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace qel {

TfPaechterMask::TfPaechterMask(AppContext& context, RecordSet& lease, QWidget* parent)
    : QDialog(parent), m_context(context), m_lease(lease), m_binding(std::make_unique<FormBinding>(lease))
{
    m_binding->askBeforeEscape(*this);
    setObjectName(QStringLiteral("fPaechterMask"));
    setWindowTitle(QStringLiteral("Pächter"));
    auto* layout = new QVBoxLayout(this);
    m_member = new TfrMitgl(context.mainDatabase(), this);
    m_member->setMSrc(&lease);
    // Former tenants may have left the club since.
    m_member->ArchivMode = true;
    layout->addWidget(m_member);

    auto* dates = new QWidget(this);
    FormFields f(*m_binding, new QFormLayout(dates));
    f.date(QStringLiteral("Beginn:"), QStringLiteral("BEGINN"));
    f.date(QStringLiteral("Ende:"), QStringLiteral("ENDE"));
    layout->addWidget(dates);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* save = buttons->addButton(QStringLiteral("Speichern"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    // Without auto-default, Enter in an editor does not press Speichern or Abbrechen.
    save->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &TfPaechterMask::SaveClick);
    connect(cancel, &QPushButton::clicked, this, &TfPaechterMask::reject);
    layout->addWidget(buttons);
    context.formScale(*this);
}

TfPaechterMask::~TfPaechterMask()
{
    m_binding.reset();
}

QWidget* TfPaechterMask::editorFor(const QString& field) const
{
    return m_binding->widgetFor(field);
}

void TfPaechterMask::FormActivate()
{
    m_member->aIDMG = m_lease.value(QStringLiteral("ID_MG")).toInt64();
    m_member->aIDVE = m_context.state().pID_VE;
    m_binding->edit();
    m_member->OpenBoxes();
}

bool TfPaechterMask::SaveClick()
{
    // A row that is neither in edit nor can be put into edit is not saved, and the dialog stays
    // open.
    if (!m_lease.isEditing() && !m_binding->edit())
        return false;
    // A lease is always some member's; a row without one would count as a running lease.
    if (m_member->aIDMG <= 0) {
        m_context.prompter().error(PlotMessages::LeaseNeedsTenant);
        return false;
    }
    m_binding->setValue(QStringLiteral("ID_MG"), m_member->aIDMG);
    // Without a club in the frame, the row keeps whatever club it already had.
    if (m_member->aIDVE > 0)
        m_binding->setValue(QStringLiteral("ID_VE"), m_member->aIDVE);
    // A refused or failed post leaves the dialog open with the input still there.
    if (!m_binding->post())
        return false;
    accept();
    return true;
}

void TfPaechterMask::reject()
{
    // QDialog routes Escape and the window's close through reject, so those paths also drop the
    // row's unposted edit.
    m_binding->cancel();
    QDialog::reject();
}

} // namespace qel
