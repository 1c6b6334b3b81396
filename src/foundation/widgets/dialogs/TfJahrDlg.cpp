/*
 * A year dialog: a prompt label and a spin box. showEvent copies the prompt from m_titel and
 * clears jahr(); done stores the edit's value, so a caller sets the title and year before exec and
 * reads jahr() after it.
 */
#include "foundation/widgets/dialogs/TfJahrDlg.h"

#include "foundation/widgets/dialogs/DialogLayout.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qel {

TfJahrDlg::TfJahrDlg(QWidget* parent)
    : QDialog(parent),
      m_titel(QStringLiteral("Bitte geben Sie ein Jahr ein:")),
      m_prompt(new QLabel(this)),
      m_edit(new QSpinBox(this))
{
    setWindowTitle(QStringLiteral("Auswahl Jahr"));
    m_edit->setRange(1, 9999);
    // Range 1 to 9999, typed only: without arrows, wheel and keys are the only other ways to
    // change it.
    m_edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_edit->setValue(QDate::currentDate().year());
    m_prompt->setText(m_titel);

    QDialogButtonBox* buttons = okCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfJahrDlg::showEvent(QShowEvent* event)
{
    m_prompt->setText(m_titel);
    // Reset on each show, so a value from an earlier run is not read by mistake.
    m_jahr = 0;
    QDialog::showEvent(event);
}

void TfJahrDlg::done(int result)
{
    // Both accept and reject pass through done, so jahr() is filled after Cancel too.
    m_jahr = m_edit->value();
    QDialog::done(result);
}

} // namespace qel
