#pragma once

#include <QStringList>

class QComboBox;
class QWidget;

namespace qel {

// The editable pick lists of the entry frames (postal code, place, bank code, bank): typed
// text stays in the edit, a chosen entry is handled by the frame, no completer. The box's
// width does not follow its entries (a long bank name would widen the whole form); the
// popup is `popupWidth` wide at least.
QComboBox* makePickListBox(QWidget* parent, int popupWidth);

// Replaces the list without touching what the user typed and without signals.
void setPickListEntries(QComboBox* box, const QStringList& entries);

} // namespace qel
