#pragma once

#include <QString>

namespace qel {

namespace db { class Database; }
struct AppPaths;

// The settings dialog's work on the main database and the home folder.

// Whether invoices of the business year exist (their numbers begin with the year − 2000):
// in the federation's invoice headers T_VB_REKOPF or, in the club edition, in T_VE_REKOPF.
// Switching the invoice-number scheme is then no longer offered.
bool InvoicesExistInYear(db::Database& database, bool federation, int businessYear);

// Empties both change journals (T_MITGL_JOUR, T_PARZ_JOUR) in one transaction: both or
// neither. Database errors reach the caller.
void ClearChangeJournals(db::Database& database);

// The per-user parameter TESTENV of the common user DEFAULT: "J" shows the test hint in the
// window title.
bool ReadTestEnvironment(db::Database& database);
bool WriteTestEnvironment(db::Database& database, bool on);

// "länderspezifisches Programmicon setzen": copies the icon of the federal state (ICONS/<state>.ico
// of the installation) to programm.ico in the home folder. An existing programm.ico is only
// replaced after "Altes Icon löschen?" is answered Yes. Messages through the prompter; true when
// the icon was set. Anything but one of the federal states does nothing.
bool SetStateIcon(const AppPaths& paths, const QString& state);

} // namespace qel
