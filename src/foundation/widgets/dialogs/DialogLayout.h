#pragma once

#include <QString>

class QDialog;
class QDialogButtonBox;
class QWidget;

namespace qel {

// The German OK/"Abbrechen" buttons of a small dialog, wired to accept and reject.
QDialogButtonBox* okCancelButtons(QDialog* dialog);

// A period dialog: the heading "Zeitraum:", the two labelled edits and the buttons.
void layOutPeriod(QDialog* dialog, const QString& fromLabel, QWidget* from, const QString& toLabel, QWidget* to);

} // namespace qel
