/*
 * Edits one row of a cost-type group record set in a modal dialog. A FormBinding ties the name,
 * the id list and the read-only level to that row, and a picker can refill the id list. The caller
 * calls FormActivate to put the row into edit mode and fill the editors, then runs the dialog
 * modally. OK posts the binding through okSteps; cancel, Escape and reject all cancel the
 * binding's edit.
 */
#include "billing/ui/TfKostartgruppe.h"

#include "billing/CostTypeGroups.h"

#include "foundation/app/AppContext.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/forms/FormFields.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/pickers/TDM_QEL_SEL.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qel {

namespace {

const QString F_ID_LISTE = QStringLiteral("ID_LISTE");

} // namespace

TfKostartgruppe::TfKostartgruppe(AppContext& context, RecordSet& groups, const QString& aBEZUG, QWidget* parent)
    : QDialog(parent), m_context(context), m_level(aBEZUG), m_binding(std::make_unique<FormBinding>(groups))
{
    m_binding->askBeforeEscape(*this);
    setWindowTitle(QStringLiteral("Kostenart-Gruppe"));
    setObjectName(QStringLiteral("fKostartgruppe"));

    FormBinding& b = *m_binding;
    // A blank name is refused with this message.
    b.addCheck(QStringLiteral("NAME"), notEmpty(QStringLiteral("Bitte geben Sie der Gruppe einen Namen.")));
    // Only ids reach the member charges: a list with anything else is refused before the post.
    b.addCheck(F_ID_LISTE, [](const Value& value) -> QString {
        // An empty return string means the value passes. The parse runs only for its exception,
        // and its result is thrown away.
        try {
            ParseCostTypeIdList(value.toString());
        } catch (const Error& e) {
            return e.message();
        }
        return {};
    });

    auto* fields = new QWidget(this);
    auto* form = new QFormLayout(fields);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    FormFields f(b, form);
    f.text(QStringLiteral("Name:"), QStringLiteral("NAME"));
    f.text(QStringLiteral("Liste der Kostenart-Nummern:"), F_ID_LISTE);
    f.add(QStringLiteral("Bezug:"), new QLabel, QStringLiteral("BEZUG"));
    m_choose = new QPushButton(QStringLiteral("Kostenarten auswählen"), fields);
    // Not auto-default, so Return pressed in a field does not open the picker.
    m_choose->setAutoDefault(false);
    connect(m_choose, &QPushButton::clicked, this, &TfKostartgruppe::ChooseCostTypes);
    form->addRow(QString(), m_choose);

    m_okCancel = new TfrmOkCancel(this);
    m_okCancel->CancelBtn()->setText(QStringLiteral("Abbrechen"));
    // OKClick reads the dialog result after ok(), so whether the dialog is accepted follows this
    // handler's answer.
    m_okCancel->setOkHandler([this] { return okSteps(); });
    m_okCancel->setCancelHandler([this] {
        m_binding->cancel();
        return true;
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fields);
    layout->addWidget(m_okCancel);
    resize(520, 200);
    m_context.formScale(*this);
}

TfKostartgruppe::~TfKostartgruppe()
{
    m_binding.reset();
}

void TfKostartgruppe::FormActivate()
{
    // The row goes into edit mode first, and then its values are loaded into the editors.
    m_binding->edit();
    m_binding->refresh();
}

QWidget* TfKostartgruppe::editorFor(const QString& field) const
{
    return m_binding->widgetFor(field);
}

void TfKostartgruppe::ChooseCostTypes()
{
    TDM_QEL_SEL* pickers = m_context.pickers();
    if (!pickers)
        return;
    // The current list goes to the picker. A result of 0 is taken as a confirmed choice; any other
    // result, or an exception, leaves the field as it was.
    QString list = m_binding->value(F_ID_LISTE).toString();
    int result = -1;
    try {
        result = pickers->GET_KA(list, m_level);
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
        return;
    }
    if (result != 0)
        return;
    try {
        // If ChosenCostTypeIdList throws, the field keeps its old list and only the message is
        // shown.
        m_binding->setValue(F_ID_LISTE, ChosenCostTypeIdList(list));
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
    }
}

bool TfKostartgruppe::okSteps()
{
    // False, from a failed check or a failed post, makes the handler refuse OK.
    return m_binding->post();
}

bool TfKostartgruppe::OKClick()
{
    m_okCancel->ok();
    // ok() runs the handler above; the caller learns from the result whether the row was posted.
    return result() == QDialog::Accepted;
}

void TfKostartgruppe::AbortClick()
{
    m_okCancel->cancel();
}

void TfKostartgruppe::reject()
{
    // Escape and closing the window also arrive here, so the binding's edit is cancelled on every
    // way out other than OK.
    m_binding->cancel();
    QDialog::reject();
}

} // namespace qel
