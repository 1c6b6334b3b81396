#pragma once

#include "foundation/pickers/ui/DialogChooser.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace qel {

// Answers chooser dialogs in tests as a user would: the test queues steps (mark rows,
// look at the dialog, press a button) and each dialog that opens is shown (offscreen) and
// takes steps until it has closed. A dialog still open when the steps run out throws
// qel::Error, so a test never passes on a dialog it did not plan for.
class ScriptedChooserRunner final : public ChooserRunner {
public:
    using Inspect = std::function<void(TfrmSelect_Form_IB&)>;

    // Toggles the marks of the rows whose field value (as text, trailing blanks ignored) is
    // one of `values`, in the order of `values`, as Ctrl-clicks on them would.
    ScriptedChooserRunner& mark(const QString& field, const QStringList& values);
    // Toggles the marks of rows by their position in the grid.
    ScriptedChooserRunner& markRows(const std::vector<int>& rows);
    // Runs a check (or any action) on the open dialog.
    ScriptedChooserRunner& inspect(Inspect check);
    // Presses "Auswählen", "Abbrechen", or the window's close box.
    ScriptedChooserRunner& choose();
    ScriptedChooserRunner& cancel();
    ScriptedChooserRunner& closeBox();

    bool run(TfrmSelect_Form_IB& dialog) override;

    bool allStepsUsed() const { return m_steps.empty(); }
    // How many dialogs were shown, and the rows (all values) the last one offered.
    int shownCount() const { return m_shown; }
    const std::vector<VarArray>& lastRows() const { return m_lastRows; }

private:
    std::deque<Inspect> m_steps;
    int m_shown = 0;
    std::vector<VarArray> m_lastRows;
};

} // namespace qel
