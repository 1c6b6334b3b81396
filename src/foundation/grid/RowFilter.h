#pragma once

#include "foundation/dataset/RecordSet.h"

#include <QString>
#include <vector>

namespace qel {

// A condition of the navigator's filter dialog: the field's text must match the pattern,
// where "%" stands for any text and "_" for one character, ignoring case.
struct FilterCondition {
    QString field;
    QString pattern;
    bool operator==(const FilterCondition&) const = default;
};
using FilterConditions = std::vector<FilterCondition>;

bool matchesWildcard(const QString& text, const QString& pattern);

// A RecordSet filter keeping the rows that meet every condition (unknown fields and empty
// patterns are ignored); nullptr when no condition remains.
RecordSet::Filter makeWildcardFilter(const RecordSet& set, const FilterConditions& conditions);

} // namespace qel
