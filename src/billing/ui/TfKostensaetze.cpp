/*
 * Edits one cost-type row in a modal dialog and shows the type's price history below it. A
 * FormBinding ties the editors to the caller's current row. FormActivate opens the history grid
 * for this id and level, and every new history row is pre-filled through a hook. okSteps clears a
 * calculation kind that means nothing, posts a pending history row, checks the account and finally
 * posts the binding. Writing the cost type and its history to the database is left to the caller,
 * which reads both from this dialog.
 */
#include "billing/ui/TfKostensaetze.h"

#include "billing/ChargeRowChecks.h"
#include "billing/CostTypes.h"
#include "billing/ui/BillingUiSupport.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/forms/FormFields.h"
#include "foundation/grid/ui/BoundGrid.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/widgets/controls/TDBJNCheckBox.h"
#include "foundation/widgets/controls/TSQLComboBox.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qel {

namespace {

const QString F_BERECHNUNGSART = QStringLiteral("BERECHNUNGSART");
const QString F_KONTO = QStringLiteral("KONTO");

} // namespace

TfKostensaetze::TfKostensaetze(AppContext& context, RecordSet& costTypes, int aIDKA, const QString& aBEZUG,
                               QWidget* parent)
    : QDialog(parent), m_context(context), m_set(costTypes), m_idKa(aIDKA), m_level(aBEZUG),
      m_binding(std::make_unique<FormBinding>(costTypes))
{
    m_binding->askBeforeEscape(*this);
    setWindowTitle(QStringLiteral("Kostenart"));
    setObjectName(QStringLiteral("fKostensaetze"));
    buildUi();
    m_context.formScale(*this);
}

TfKostensaetze::~TfKostensaetze()
{
    // What the window did not write of the history goes with the dialog.
    DropGrid(*m_history);
    m_binding.reset();
}

void TfKostensaetze::buildUi()
{
    FormBinding& b = *m_binding;
    auto* fields = new QWidget(this);
    m_form = new QFormLayout(fields);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    FormFields f(b, m_form);
    f.text(QStringLiteral("Text:"), QStringLiteral("TEXT"));
    f.text(QStringLiteral("Konto:"), F_KONTO);
    f.text(QStringLiteral("Mengeneinheit (ME):"), QStringLiteral("ME"));
    f.add(QStringLiteral("Typ:"), new QLabel, QStringLiteral("TYP"));
    f.add(QStringLiteral("Bezug:"), new QLabel, QStringLiteral("BEZUG"));
    f.date(QStringLiteral("Datum:"), QStringLiteral("DATUM"));

    // Editable, so a group name that is not in the list can still be typed.
    m_group = new TSQLComboBox;
    m_group->setObjectName(QStringLiteral("cbGruppe"));
    m_group->setEditable(true);
    m_group->setSQLDataBase(&m_context.mainDatabase());
    // The groups of the cost type's own level; a new group name may still be typed.
    m_group->setSQL(QStringLiteral("select distinct GRUPPE from T_KOST_ART where GRUPPE is not null and BEZUG = ?"),
                    {Value(m_level)});
    m_group->setDisplayedFields(QStringLiteral("GRUPPE"));
    // The cast picks the QComboBox overload of add for this combo box type.
    f.add(QStringLiteral("Gruppe:"), static_cast<QComboBox*>(m_group), QStringLiteral("GRUPPE"));
    // NKST accepts only 0 through 4.
    f.integer(QStringLiteral("Nachkommastellen (NKST):"), QStringLiteral("NKST"), 0, 4);

    m_calculationKind = new QComboBox;
    m_calculationKind->setObjectName(QStringLiteral("cbBerechnungsart"));
    for (const QString& item : CalculationKindsOf(m_level)) {
        const QString code = CalculationKindCode(item);
        // An item with an empty code carries an invalid QVariant rather than an empty string, and
        // the binding stores the item's data.
        m_calculationKind->addItem(item, code.isEmpty() ? QVariant() : QVariant(code));
    }
    b.bind(m_calculationKind, F_BERECHNUNGSART, ComboStores::Data);
    m_form->addRow(QStringLiteral("Berechnungsart:"), m_calculationKind);

    auto* statusBox = new QWidget;
    auto* statusLayout = new QHBoxLayout(statusBox);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    m_status = new QButtonGroup(statusBox);
    for (const char* caption : {"Aktiv", "Nicht aktiv"}) {
        auto* radio = new QRadioButton(QString::fromUtf8(caption), statusBox);
        m_status->addButton(radio);
        statusLayout->addWidget(radio);
    }
    statusLayout->addStretch(1);
    // The radio buttons map in order: the first to CostTypeActive, the second to CostTypeInactive.
    b.bind(m_status, QStringLiteral("STATUS"), {CostTypeActive, CostTypeInactive});
    m_form->addRow(QStringLiteral("Status:"), statusBox);

    f.add(QStringLiteral("Kostenart-Nr.:"), new QLabel, QStringLiteral("ID_KA"));
    // The cast picks the QCheckBox overload of add.
    f.add(QStringLiteral("Anhang drucken:"), static_cast<QCheckBox*>(new TDBJNCheckBox), QStringLiteral("DA"));
    f.memo(QStringLiteral("Anhang:"), QStringLiteral("ANHANG"));

    auto* historyTitle = new QLabel(QStringLiteral("Historie (nur informativ)"), this);
    m_history = new TfrTabG(this);
    m_history->setObjectName(QStringLiteral("frTabSaetze"));
    // A price is kept to four decimals; the history shows them all.
    m_history->setFieldFormat(QStringLiteral("EPREIS"), QStringLiteral(",0.0000"));
    // A new price of the history belongs to this cost type and starts today at 0.
    m_history->CD().addHook(RecordSet::Event::AfterInsert, [this](RecordSet& set) {
        // The id and level come from the dialog, not from the cost-type row, so the history rows
        // match the query used in FormActivate.
        set.setValue(QStringLiteral("ID_KA"), m_idKa);
        set.setValue(QStringLiteral("BEZUG"), m_level);
        set.setValue(QStringLiteral("VON"), QDate::currentDate());
        set.setValue(QStringLiteral("EPREIS"), Money());
    });

    m_okCancel = new TfrmOkCancel(this);
    m_okCancel->CancelBtn()->setText(QStringLiteral("Abbrechen"));
    m_okCancel->setOkHandler([this] { return okSteps(); });
    m_okCancel->setCancelHandler([this] {
        m_binding->cancel();
        return true;
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fields);
    layout->addWidget(historyTitle);
    layout->addWidget(m_history, 1);
    layout->addWidget(m_okCancel);
    resize(640, 720);
}

QWidget* TfKostensaetze::editorFor(const QString& field) const
{
    return m_binding->widgetFor(field);
}

bool TfKostensaetze::calculationKindShown() const
{
    return !m_calculationKind->isHidden();
}

void TfKostensaetze::FormActivate()
{
    m_binding->edit();
    try {
        OpenBoundGrid(*m_history, m_context,
                      QStringLiteral("select * from T_KOST_ART_SAETZE where ID_KA = ? and BEZUG = ? order by VON"),
                      {m_idKa, m_level}, QStringLiteral("T_KOST_ART_SAETZE"), QStringLiteral("KOSTENSAETZE"));
        // Signals are blocked while the combo box's list is read again, so refilling it raises no
        // change signals.
        const QSignalBlocker block(m_group);
        m_group->Refresh();
    } catch (const Abort&) {
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
    }
    m_binding->refresh();
    showCalculationKind();
}

void TfKostensaetze::showCalculationKind()
{
    // Cost types of the program are computed by their id: a calculation kind means nothing there.
    const bool shown = m_binding->value(QStringLiteral("TYP")).toString().trimmed() == CostTypeUser;
    m_form->setRowVisible(m_calculationKind, shown);
    // Runs after the refresh, so the combo box reflects the stored value, including NULL.
    ShowNullCalculationKind(*m_calculationKind, m_binding->value(F_BERECHNUNGSART));
}

bool TfKostensaetze::okSteps()
{
    // The NULL item's letter, and nothing chosen, both mean "no calculation kind".
    const Value kind = m_binding->value(F_BERECHNUNGSART);
    // A value that normalises to nothing is written back as NULL before the post. If the binding
    // refuses that write, OK stops.
    if (!kind.isEmpty() && NormalizedCalculationKind(kind.toString()).isEmpty()
        && !m_binding->setValue(F_BERECHNUNGSART, Value()))
        return false;

    // The history's pending row is posted here; it is written with the cost type.
    if (m_history->CD().isEditing()) {
        try {
            // An Abort stops OK without a message, and an Error is shown; in both cases the dialog
            // stays open.
            m_history->CD().post();
        } catch (const Abort&) {
            return false;
        } catch (const Error& e) {
            m_context.prompter().error(e.message());
            return false;
        }
    }

    // A blank account needs a Yes; any other answer keeps the dialog open. An account that is
    // given must pass AccountTakesCharges instead.
    const QString account = m_binding->value(F_KONTO).toString().trimmed();
    if (account.isEmpty()) {
        if (m_context.prompter().askYesNo(ChargeMessages::AccountMissing) != Prompter::Answer::Yes)
            return false;
    } else if (!AccountTakesCharges(m_context, *m_binding, F_KONTO)) {
        return false;
    }
    // The binding is posted only after every check above has passed.
    return m_binding->post();
}

bool TfKostensaetze::OKClick()
{
    m_okCancel->ok();
    // ok() runs okSteps through the handler; the result tells the caller whether the row was
    // posted.
    return result() == QDialog::Accepted;
}

void TfKostensaetze::AbortClick()
{
    m_okCancel->cancel();
}

void TfKostensaetze::reject()
{
    // Escape and closing the window also arrive here, so the row's edit is cancelled on every way
    // out other than OK.
    m_binding->cancel();
    QDialog::reject();
}

} // namespace qel
