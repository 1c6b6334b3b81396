#include "foundation/ui/dialogs/TfVonBisDlg.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qel {
namespace {

QDateEdit* dateEdit(QWidget* parent)
{
    auto* edit = new QDateEdit(QDate::currentDate(), parent);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edit->setCalendarPopup(true);
    return edit;
}

} // namespace

TfVonBisDlg::TfVonBisDlg(QWidget* parent) : QDialog(parent), m_von(dateEdit(this)), m_bis(dateEdit(this))
{
    setWindowTitle(QStringLiteral("Eingabe Zeitraum"));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("von:"), m_von);
    form->addRow(QStringLiteral("bis:"), m_bis);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Zeitraum:"), this));
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QDate TfVonBisDlg::von() const
{
    return m_von->date();
}

QDate TfVonBisDlg::bis() const
{
    return m_bis->date();
}

} // namespace qel
