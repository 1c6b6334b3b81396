#pragma once

#include <QString>
#include <QStringList>

namespace qel {

// The help text the charge-row dialogs show for a cost type: what its unit price and its
// quantity mean and which of them the program sets. Chosen by the level ("V" or "M") and the
// id; empty for an id without help on that level.
QStringList CostTypeHelpLines(const QString& level, int idKa);

} // namespace qel
