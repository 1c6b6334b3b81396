#pragma once

#include <QString>
#include <functional>

namespace qel {

namespace db { class Database; }

// What the hooks of the main database need besides the connection: switching on the SEPA
// setting, and the main window's copies from the template database.
struct MainStructureHookContext {
    db::Database& main;
    std::function<void()> enableSepa;
    std::function<void()> copyTemplateReports;                                  // Copy_Template_FReports
    std::function<void(const QString& table, const QString& matching)> copyTemplateTable; // Copy_Template_Table
};

// The structure date a main database of this program version has.
inline const QString MainStructureDate = QStringLiteral("20.12.2026");
// The structure date of the bookkeeping databases of this program version.
inline const QString BookkeepingStructureDate = QStringLiteral("19.12.2026");
// What the structure check answers when the program does not work with the database (the seat
// has been told why): older than this program and not adapted (the login may not, the
// adaption was declined or failed), its structure date unreadable, or the steps after an
// adaption pending and the login may not run them.
inline const QString StructureAdaptionRefused = QStringLiteral("refused");

// True when the stored structure date lies before the step's date. A stored text that is not a
// date comes from an older version and counts as earlier than every step.
bool IsBeforeStructureDate(const QString& storedDate, const QString& stepDate);

// Before the main database is adapted: the dated conversions an old structure needs.
void S_DB_Pre_Strukturanpassung(MainStructureHookContext& context, const QString& oldDate);
// After the adaption: template data the new structure expects. Errors reach the caller.
void S_DB_Post_Strukturanpassung(MainStructureHookContext& context, const QString& oldDate);
// Data updates once the database has the expected structure date; errors are shown as
// "Fehler bei Daten-Update" and the start-up goes on. False after such an error.
bool S_DB_Updates(MainStructureHookContext& context, const QString& expectedDate);

// The objects database needs nothing before or after an adaption.
inline void O_DB_Pre_Strukturanpassung(const QString&) {}
inline void O_DB_Post_Strukturanpassung(const QString&) {}

} // namespace qel
