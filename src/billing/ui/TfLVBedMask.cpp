/*
 * Edits one row of an arbour-insurance conditions record set through a FormBinding: money fields,
 * a glass row with value, premium and a "gestaffelt" switch, and four additional insurances with
 * name, value, premium and a step switch each. The host calls FormActivate, which puts the row
 * into edit, fills in default names for unnamed additional insurances and refreshes the widgets.
 * OK and Abbrechen go through the TfrmOkCancel attached to the binding. reject cancels the
 * binding's edit before the dialog closes.
 */
#include "billing/ui/TfLVBedMask.h"

#include "foundation/app/AppContext.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/forms/FormFields.h"
#include "foundation/widgets/controls/MoneyEdit.h"
#include "foundation/widgets/controls/TDBJNCheckBox.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qel {

TfLVBedMask::TfLVBedMask(AppContext& context, RecordSet& conditions, QWidget* parent)
    : QDialog(parent), m_context(context), m_binding(std::make_unique<FormBinding>(conditions))
{
    m_binding->askBeforeEscape(*this);
    setWindowTitle(QStringLiteral("Bedingungen Laubenversicherung"));
    setObjectName(QStringLiteral("fLVBedMask"));
    buildUi();
    m_context.formScale(*this);
}

TfLVBedMask::~TfLVBedMask()
{
    m_binding.reset();
}

void TfLVBedMask::buildUi()
{
    FormBinding& b = *m_binding;
    // Amounts with two decimals, more where they were typed ("0.00##").
    auto* main = new QWidget(this);
    auto* form = new QFormLayout(main);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // FormFields adds each labelled money row to this form and binds it to the named field through
    // the binding.
    FormFields f(b, form);
    f.money(QStringLiteral("Grundversicherter Wert:"), QStringLiteral("WERT_GRUND_LV"));
    f.money(QStringLiteral("Betrag für Grundversicherung:"), QStringLiteral("BEITRAG_GRUND_LV"));
    f.money(QStringLiteral("Wertstaffelung Höhervers. d. Gebäudes:"), QStringLiteral("WERT_HV_GEB_LV"));
    f.money(QStringLiteral("Beitrag für Höhervers. d. Gebäudes:"), QStringLiteral("BEITRAG_HV_GEB_LV"));
    f.money(QStringLiteral("Wertstaffelung Höhervers. des Inventars:"), QStringLiteral("WERT_HV_INVENTAR_LV"));
    f.money(QStringLiteral("Beitrag für Höhervers. des Inventars:"), QStringLiteral("BEITRAG_HV_INVENTAR_LV"));
    f.money(QStringLiteral("Wertstaffelung für Gewächshaus:"), QStringLiteral("WERT_GEWHAUS_LV"));
    f.money(QStringLiteral("Beitrag für Gewächshaus:"), QStringLiteral("BEITRAG_GEWHAUS_LV"));

    // The glass insurance shares one form row: value and premium stretch equally, and the checkbox
    // keeps its natural width.
    auto* glassRow = new QWidget;
    auto* glassLayout = new QHBoxLayout(glassRow);
    glassLayout->setContentsMargins(0, 0, 0, 0);
    auto* glassValue = new MoneyEdit;
    b.bind(glassValue, QStringLiteral("WERT_GLAS"));
    auto* glassPremium = new MoneyEdit;
    b.bind(glassPremium, QStringLiteral("BEITRAG_GLAS_LV"));
    m_glass = new TDBJNCheckBox(QStringLiteral("gestaffelt"));
    m_glass->setObjectName(QStringLiteral("cbSTP_GLAS"));
    b.bind(m_glass, QStringLiteral("STP_GLAS"));
    // Each release of the glass box applies the default names again, so an additional-insurance
    // name cleared in the meantime is filled in once more.
    connect(m_glass, &QCheckBox::released, this, &TfLVBedMask::NameAdditionalInsurances);
    glassLayout->addWidget(glassValue, 1);
    glassLayout->addWidget(glassPremium, 1);
    glassLayout->addWidget(m_glass);
    form->addRow(QStringLiteral("Glasversicherung:"), glassRow);

    auto* extras = new QGroupBox(QStringLiteral("Zusatzversicherungen"), this);
    auto* grid = new QGridLayout(extras);
    grid->addWidget(new QLabel(QStringLiteral("Bezeichnung")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("versicherter Wert/Wertstaffelung ")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Beitrag pro Staffelung")), 0, 2);
    // Grid row 0 holds the headings, and rows 1 to 4 bind to the fields with the same number; e.g.
    // i = 2 binds NAME_ZV2, WERT_ZV2, BEITRAG_ZV2 and STP_ZV2.
    for (int i = 1; i <= 4; ++i) {
        auto* name = new QLineEdit;
        b.bind(name, QStringLiteral("NAME_ZV%1").arg(i));
        auto* value = new MoneyEdit;
        b.bind(value, QStringLiteral("WERT_ZV%1").arg(i));
        auto* premium = new MoneyEdit;
        b.bind(premium, QStringLiteral("BEITRAG_ZV%1").arg(i));
        auto* steps = new TDBJNCheckBox(QStringLiteral("ZV%1 ").arg(i));
        // The cast selects the QCheckBox overload of bind for the derived box.
        b.bind(static_cast<QCheckBox*>(steps), QStringLiteral("STP_ZV%1").arg(i));
        grid->addWidget(name, i, 0);
        grid->addWidget(value, i, 1);
        grid->addWidget(premium, i, 2);
        grid->addWidget(steps, i, 3);
    }

    m_okCancel = new TfrmOkCancel(this);
    m_okCancel->CancelBtn()->setText(QStringLiteral("Abbrechen"));
    m_okCancel->attach(b);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(main);
    layout->addWidget(extras);
    layout->addWidget(m_okCancel);
    // Starting size that fits the form and the four-row grid together.
    resize(680, 560);
}

QWidget* TfLVBedMask::editorFor(const QString& field) const
{
    return m_binding->widgetFor(field);
}

void TfLVBedMask::FormActivate()
{
    // The row must be in edit before names can be set, and refresh comes last, so that the widgets
    // show the filled-in names.
    m_binding->edit();
    NameAdditionalInsurances();
    m_binding->refresh();
}

void TfLVBedMask::NameAdditionalInsurances()
{
    for (int i = 1; i <= 4; ++i) {
        const QString field = QStringLiteral("NAME_ZV%1").arg(i);
        // A name of only spaces counts as unnamed; e.g. NAME_ZV3 = "  " becomes
        // "Zusatzversicherung 3". Names already typed are kept.
        if (m_binding->value(field).toString().trimmed().isEmpty())
            m_binding->setValue(field, QStringLiteral("Zusatzversicherung %1").arg(i));
    }
}

bool TfLVBedMask::OKClick()
{
    // The button frame does the OK work; the dialog's result then tells the caller whether it was
    // accepted (true) or stays open (false).
    m_okCancel->ok();
    return result() == QDialog::Accepted;
}

void TfLVBedMask::AbbrechenClick()
{
    m_okCancel->cancel();
}

void TfLVBedMask::reject()
{
    // Escape and the window's close button also end here, so they too drop the typed values before
    // the dialog closes.
    m_binding->cancel();
    QDialog::reject();
}

} // namespace qel
