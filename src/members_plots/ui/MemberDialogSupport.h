#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace qel {

class SqlComboBoxBase;

// The layout of the small choice dialogs: a label with its box, buttons "OK" (default) and
// "Abbrechen".
void LayOutChoiceDialog(QDialog& dialog, const QString& label, QWidget* box);
// Opens the box; a failing select is shown and leaves it empty.
void OpenChoiceBox(SqlComboBoxBase& box);

} // namespace qel
