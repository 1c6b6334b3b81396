/*
 * Shows a read-only form of program parameters, one caption and value per row, built from what
 * ProgramParameters returns for the given sources. Each value edit is kept with its caption so
 * that valueOf can find it again.
 */
#include "shell/ui/tools/TfParameter.h"

#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qel {

TfParameter::TfParameter(const ProgramParameterSources& sources, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fParameter"));
    setWindowTitle(QStringLiteral("Einige Programmparameter"));
    resize(640, 420);
    auto* form = new QFormLayout;
    for (const ProgramParameter& p : ProgramParameters(sources)) {
        auto* edit = new QLineEdit(p.value, this);
        edit->setReadOnly(true);
        // Moving the cursor to 0 shows the start of a long value, such as a path, instead of its
        // end.
        edit->setCursorPosition(0);
        form->addRow(p.caption, edit);
        m_values.append({p.caption, edit});
    }
    m_okCancel = new TfrmOkCancel(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addWidget(m_okCancel);
}

QLineEdit* TfParameter::valueOf(const QString& caption) const
{
    // A linear search returns the first edit whose caption matches exactly; a later row with the
    // same caption is never reached.
    for (const auto& [c, edit] : m_values)
        if (c == caption)
            return edit;
    return nullptr;
}

void ShowProgramParameters(const ProgramParameterSources& sources, QWidget* parent)
{
    TfParameter window(sources, parent);
    window.exec();
}

} // namespace qel
