#pragma once

#include "foundation/core/Value.h"

#include <QString>

#include <optional>

namespace qel {

// The rules of a plot row that need no database: who counts as tenant, what a virtual plot is,
// property tax A or B, the reading position a plot number gives.

// A plot whose ID_MG is NULL or 0 (or below) is free.
bool IsFreeTenant(const Value& idMg);
// The tenant key, 0 for a free plot.
qint64 TenantKey(const Value& idMg);
// KL "V" (any case, blanks ignored); NULL and every other class count as physical.
bool IsVirtualPlot(const Value& kl);

// The message refusing a save that has property tax A and B both above 0; empty when fine.
QString PropertyTaxConflict(const Value& gsa, const Value& gsb);

// Switching the class from physical to virtual clears an area above 0 (with a warning).
bool VirtualSwitchClearsArea(const Value& oldKl, const Value& newKl, const Value& area);

// The reading position a plot number gives: its first run of digits ("12a" 12, "A12" 12,
// "7/2" 7); nothing for a number without digits or beyond the integer range.
std::optional<int> ReadingPosition(const QString& garten);

// The count typed into "Parzellen hinzufügen": a whole number (blanks around it allowed);
// nothing for any other text.
std::optional<int> ParseWholeNumber(const QString& text);

// Two plot numbers, attributes or areas are the same when their trimmed texts are (NULL and
// empty alike); the comparison is by text, "012" is not "12".
bool SameKeyText(const Value& a, const Value& b);

} // namespace qel
