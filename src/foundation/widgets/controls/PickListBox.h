#pragma once

#include <QStringList>

class QComboBox;
class QWidget;

namespace qel {

// The editable pick lists of the entry frames (postal code, place, bank code, bank): typed
// text stays in the edit, a chosen entry is handled by the frame, no completer.
QComboBox* makePickListBox(QWidget* parent, int popupWidth);

// Replaces the list without touching what the user typed and without signals.
void setPickListEntries(QComboBox* box, const QStringList& entries);

} // namespace qel
