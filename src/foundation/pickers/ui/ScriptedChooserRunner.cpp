/*
 * Answers chooser dialogs from a queue of steps built with the chaining methods. Each step acts on
 * the dialog, and run() takes steps from the front until the dialog is closed. Steps that one
 * dialog does not use remain for the next dialog shown. Before any step runs, run() counts the
 * showing and records the grid's rows in m_lastRows.
 */
#include "foundation/pickers/ui/ScriptedChooserRunner.h"

#include "foundation/core/Error.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/pickers/ui/TfrmSelect_Form_IB.h"
#include "foundation/util/StringUtils.h"

#include <QPushButton>

namespace qel {

ScriptedChooserRunner& ScriptedChooserRunner::mark(const QString& field, const QStringList& values)
{
    m_steps.push_back([field, values](TfrmSelect_Form_IB& dialog) {
        TfrTabG& frame = *dialog.frTab();
        const RecordSet& set = frame.CD();
        const int index = set.fieldIndex(field);
        // An unknown field stops the script with an error instead of marking nothing.
        if (index < 0)
            throw Error(QStringLiteral("Auswahldialog: kein Feld %1").arg(field));
        for (const QString& value : values) {
            int found = -1;
            // Only the first matching row is found; trailing blanks are trimmed first, so a padded
            // value "A  " matches "A".
            for (int row = 0; row < set.rowCount() && found < 0; ++row)
                if (TrimBlanksRight(set.value(row, index).toString()) == value)
                    found = row;
            if (found < 0)
                throw Error(QStringLiteral("Auswahldialog: keine Zeile mit %1 = %2").arg(field, value));
            // toggleMark flips the mark, so naming the same value twice leaves the row unmarked.
            frame.toggleMark(found);
        }
    });
    return *this;
}

ScriptedChooserRunner& ScriptedChooserRunner::markRows(const std::vector<int>& rows)
{
    m_steps.push_back([rows](TfrmSelect_Form_IB& dialog) {
        for (int row : rows)
            dialog.frTab()->toggleMark(row);
    });
    return *this;
}

ScriptedChooserRunner& ScriptedChooserRunner::inspect(Inspect check)
{
    m_steps.push_back(std::move(check));
    return *this;
}

ScriptedChooserRunner& ScriptedChooserRunner::choose()
{
    m_steps.push_back([](TfrmSelect_Form_IB& dialog) { dialog.btChoose()->click(); });
    return *this;
}

ScriptedChooserRunner& ScriptedChooserRunner::cancel()
{
    m_steps.push_back([](TfrmSelect_Form_IB& dialog) { dialog.btCancel()->click(); });
    return *this;
}

ScriptedChooserRunner& ScriptedChooserRunner::closeBox()
{
    m_steps.push_back([](TfrmSelect_Form_IB& dialog) { dialog.close(); });
    return *this;
}

bool ScriptedChooserRunner::run(TfrmSelect_Form_IB& dialog)
{
    ++m_shown;
    m_lastRows.clear();
    const RecordSet& set = dialog.frTab()->CD();
    for (int row = 0; row < set.rowCount(); ++row) {
        VarArray values;
        for (int field = 0; field < set.fieldCount(); ++field)
            values.push_back(set.value(row, field));
        m_lastRows.push_back(std::move(values));
    }
    // Rejected is preset so that a dialog closed without a button, as by closeBox(), counts as not
    // chosen.
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    while (!dialog.isClosed()) {
        // A dialog still open when the queue is empty is hidden and reported as an error instead
        // of waiting for input that never comes.
        if (m_steps.empty()) {
            dialog.hide();
            throw Error(QStringLiteral("Auswahldialog \"%1\" wartet auf eine Antwort, die das Skript nicht vorsieht")
                            .arg(dialog.windowTitle()));
        }
        Inspect step = std::move(m_steps.front());
        m_steps.pop_front();
        step(dialog);
    }
    return dialog.result() == QDialog::Accepted;
}

} // namespace qel
