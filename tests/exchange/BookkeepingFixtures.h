#pragma once

#include "ParadoxFixtures.h"

#include <QString>

namespace qel::test {

// The predecessor's tax codes in the main folder ("VU" 19 % from 2007, "VE" 7 %).
void WriteTaxCodeTable(const QString& folder);

// The predecessor's bookkeeping of 2012 in `folder` (a folder named after the year):
// - accounts 1000 money (opening 500.00), 4711 income, 6000 expense (negative flag);
// - bookings: 4711 against 1000 120.50 income, 6000 against 1000 20.10 expense, and one on
//   account 9999 that the year lacks;
// - assets 3 and 5;
// - club invoices of club 42 to member 7 ("Müller Hans Peter", 2012-0001 with two positions)
//   and member 8 ("O'Brien", one word, 2012-0002), and 2012-0003 to a member 9 that does not
//   exist; federation invoices VB-1 to club 42 and VB-2 to club 43;
// - the club's income and expense list: area 1 with its heading, income position 1 (account
//   4711) and expense position 1 (account 6000), and income position 1 of an area "X" that is
//   no number (account 4712); the federation's list: income position 1 of area 2 (account 4000).
void WriteBookkeepingFolder(const QString& folder);

} // namespace qel::test
