#pragma once

#include "ParadoxFixtures.h"

#include <QString>

#include <utility>
#include <vector>

namespace qel::test {

// The predecessor's members, plots, meters and insurances beside the tables of
// WriteTakeoverFolder (clubs 42, 43, 44; parcel "12/3" of club 42; lessor 1):
// - members 7 Müller Änne (not married, exempt from payment, a newspaper, rich-text remark) and
//   8 O'Brien Hans (married) of club 42, 1 Schmidt Eva of club 43; the archived member 7 Alt
//   Otto of club 42;
// - an award, a child and a function of members of club 42, and an award of a member 9 that
//   does not exist;
// - insurances: accident of 7 (2011 and 2012) and 8 (2012), liability of 7 (2012), legal
//   protection of two members 5 and 6 of club 43 that do not exist;
// - plots 12 (tenant 7, parcel 12/3, tenant since 01.04.2005) and 12 a (tenant 8) of club 42,
//   the free plot 3 of club 43;
// - electricity meter E-100 on plot 12 with readings 1250 (consumption 50, invoice
//   "2012-0001") and 1200 (consumption 200, billed without number), meter E-200 of a plot 99
//   of club 44 that does not exist;
// - water meters W-1 on plots 12 and 12 a (a reading of W-1 cannot tell them apart) and W-2
//   on plot 3 of club 43 with a reading 30 (consumption 5);
// - garden-house insurance of plot 12 in 2012 and of an unknown plot 1 of club 44.
void WriteMemberPlotTables(const QString& folder);

// The columns of the predecessor's members (MITGLIED, MITGL_A) and plots (GARTEN) as the
// fixtures write them, and a table of rows that name the columns they fill.
std::vector<PxColumn> TakeoverMemberColumns();
std::vector<PxColumn> TakeoverPlotColumns();
using NamedValues = std::vector<std::pair<const char*, Value>>;
void WriteNamedRows(const QString& folder, const char* file, const std::vector<PxColumn>& columns,
                    const std::vector<NamedValues>& rows);

} // namespace qel::test
