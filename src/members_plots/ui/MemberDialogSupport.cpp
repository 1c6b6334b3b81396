/*
 * Builds the common frame of the small choice dialogs and opens their SQL-backed boxes so that
 * errors are shown instead of thrown. LayOutChoiceDialog installs the dialog's top-level layout,
 * so it runs once on a dialog that has none yet. OpenChoiceBox is then used on the box that was
 * placed in that layout.
 */
#include "members_plots/ui/MemberDialogSupport.h"

#include "foundation/core/Error.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/widgets/controls/SqlComboBoxBase.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qel {

void LayOutChoiceDialog(QDialog& dialog, const QString& label, QWidget* box)
{
    // The layout is constructed on the dialog and so becomes the dialog's own layout; a dialog
    // that already has a layout would not take it.
    auto* layout = new QVBoxLayout(&dialog);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(label, &dialog));
    // Stretch factor 1 gives the box all the width the label leaves free.
    row->addWidget(box, 1);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), &dialog);
    cancel->setObjectName(QStringLiteral("Abbrechen"));
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The width is fixed at 420 pixels and the height is what the content asks for.
    dialog.resize(420, dialog.sizeHint().height());
}

void OpenChoiceBox(SqlComboBoxBase& box)
{
    try {
        box.Open();
    } catch (const Error& e) {
        // The error is shown and goes no further; the caller goes on with the box as Open left it.
        prompter().error(e.message());
    }
}

} // namespace qel
