#pragma once

#include "ParadoxFixtures.h"

#include <QString>

namespace qel::test {

// A predecessor folder with a small table for every step of the federation, clubs and
// catalogs: umlauts in code pages 1252 and 850, a name with an apostrophe, logical, date,
// currency and memo fields, a memo longer than its inline part and one holding rich text.
// Clubs 42, 43 and 44, club 99 the clubless persons; lessors 1 and 2; settings of club 42 and
// of a club 77 that does not exist; board rows of member 7 of club 42 and of a member 8 that
// does not exist.
void WriteTakeoverFolder(const QString& folder);

// The clubs table alone, with the given club numbers (the other columns filled).
void WriteClubTable(const QString& folder, const std::vector<int>& numbers);

} // namespace qel::test
