/*
 * Helpers for small German dialogs; layOutPeriod builds its buttons with okCancelButtons, so both
 * dialogs share the same wiring.
 */
#include "foundation/widgets/dialogs/DialogLayout.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qel {

QDialogButtonBox* okCancelButtons(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(dialog);
    // addButton with a text returns the new push button; as default it answers Enter, which
    // triggers accept.
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

void layOutPeriod(QDialog* dialog, const QString& fromLabel, QWidget* from, const QString& toLabel, QWidget* to)
{
    dialog->setWindowTitle(QStringLiteral("Eingabe Zeitraum"));
    // Created without parent; the dialog's layout takes it over in addLayout.
    auto* form = new QFormLayout;
    form->addRow(fromLabel, from);
    form->addRow(toLabel, to);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLabel(QStringLiteral("Zeitraum:"), dialog));
    layout->addLayout(form);
    layout->addWidget(okCancelButtons(dialog));
    // SetFixedSize pins the dialog to its size hint, so it cannot be resized and shrinks or grows
    // with its contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace qel
