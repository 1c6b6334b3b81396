#include "foundation/ui/dialogs/TfJahrVonBisDlg.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qel {
namespace {

QSpinBox* yearEdit(QWidget* parent)
{
    auto* edit = new QSpinBox(parent);
    edit->setRange(1, 9999);
    edit->setValue(QDate::currentDate().year());
    return edit;
}

} // namespace

TfJahrVonBisDlg::TfJahrVonBisDlg(QWidget* parent) : QDialog(parent), m_von(yearEdit(this)), m_bis(yearEdit(this))
{
    setWindowTitle(QStringLiteral("Eingabe Zeitraum"));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("von Jahr:"), m_von);
    form->addRow(QStringLiteral("bis Jahr:"), m_bis);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Zeitraum:"), this));
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int TfJahrVonBisDlg::von() const
{
    return m_von->value();
}

int TfJahrVonBisDlg::bis() const
{
    return m_bis->value();
}

} // namespace qel
