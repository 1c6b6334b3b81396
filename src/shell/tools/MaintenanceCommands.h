#pragma once

#include "shell/mainwindow/ProgramInfo.h"

#include "shell/tools/ToolsEnvironment.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace qel {

class TADBs;

// The maintenance commands of the main menu (Extras > SQL-Datenbank..., Extras, Hilfe >
// Datenbank-Struktur). Each is a plain function the menu calls; messages and questions go
// through the prompter. Errors of the database that end a command reach the caller as
// qel::Error (the menu shows them).

// "Datenbank&version anzeigen": file name, structure date and server version of the main
// database; nothing when it is not connected.
void ShowDatabaseVersion(db::Database& main);
// The information text of that command.
QString DatabaseVersionText(db::Database& main);

// "Datenbank herunterfahren" / "Datenbank hochfahren" on the main database. The result is
// whether the main database is connected and usable afterwards (the main window's lamp).
bool ShutDownMainDatabase(const ToolsEnvironment& env);
bool BringMainDatabaseOnline(const ToolsEnvironment& env);

// "Hauptdatenbank Strukturanpassung", "Objektdatenbank Strukturanpassung",
// "Strukturanpassung Buchhaltung": the adaption on demand through the main window's compare
// dialog.
void AdaptMainStructure(const ToolsEnvironment& env);
void AdaptObjectsStructure(const ToolsEnvironment& env);
void AdaptBookkeepingStructure(const ToolsEnvironment& env);

// "Datenbankstatus Stammdatenbank/Objektdatenbank auslesen (u.a. ODS)" and the bookkeeping
// one ("Datenbankstatus auslesen (u.a. ODS)").
void ShowMainDatabaseStatus(const ToolsEnvironment& env);
void ShowObjectsDatabaseStatus(const ToolsEnvironment& env);
void ShowBookkeepingDatabaseStatus(const ToolsEnvironment& env);

// "inaktive Idx anzeigen" and "alle inaktive Idx aktivieren", on the main database or (the
// Buchhaltung menu) on the bookkeeping database of the current client.
void ShowInactiveMainIndices(const ToolsEnvironment& env);
void ActivateMainIndices(const ToolsEnvironment& env);
void ShowInactiveBookkeepingIndices(const ToolsEnvironment& env);
void ActivateBookkeepingIndices(const ToolsEnvironment& env);

// "Alle Gittereinstellungen löschen": after the question, the program user's rows of
// T_USR_GRIDS. True when deleted.
bool DeleteGridSettings(db::Database& main, const QString& currentUser);
// "Individuelle Einstellungen löschen": after the question, marks the user settings for
// deletion and closes the main window (whose closing clears them). True on Yes.
bool DeleteIndividualSettings(const ToolsEnvironment& env);

// "Hilfe > Datenbank-Struktur": the HTML description of a database below the installation
// folder, opened by `open` (false when it could not; empty: the desktop's handler).
enum class StructureDescription { Main, Bookkeeping, Objects };
QString StructureDescriptionFile(StructureDescription which, const QString& installDir);
void OpenStructureDescription(StructureDescription which, const QString& installDir,
                              const std::function<bool(const QString& file)>& open = {});

// --- Bookkeeping years (Buchhaltung menu) -------------------------------------------------------

// The client's locked business year: the highest year in T_JAHRABSCHLUSS, 0 when none.
int LockedBookkeepingYear(db::Database& bookkeeping, int client);
// The message of "Letztes gesperrtes Geschäftsjahr" for a client and its locked year.
void ShowLockedYear(int client, int lockedYear);
// "Letztes gesperrtes Geschäftsjahr".
void ShowLastLockedYear(const ToolsEnvironment& env);
// "Buchungen f. Geschäftsjahr sperren": question, year input; a positive whole number locks
// that year of the client (once); anything else writes nothing. True when a year was locked.
bool LockBookkeepingYear(const ToolsEnvironment& env);
bool LockBookkeepingYear(db::Database& bookkeeping, int client);
// "Buchhaltungsdaten löschen": every bookkeeping row of the year and all later years, after
// the question, in one transaction. `yearText` is the year field of the main window.
// Returns the rows deleted (-1 when nothing ran).
qint64 DeleteBookkeepingData(const ToolsEnvironment& env, const QString& yearText);
qint64 DeleteBookkeepingData(db::Database& bookkeeping, const QString& yearText, const QString& subject);
// "Datenbank&version Buchhaltung".
void ShowBookkeepingVersion(const ToolsEnvironment& env);
QString BookkeepingVersionText(db::Database& bookkeeping, const QString& file, const db::ConnectParams& templ);

// --- Template data ("Datenbank mit Vorgabewerten füllen...") ----------------------------------

enum class TemplateData {
    Orte, Banken, Anreden, Flurstuecksklassen, Wahlfunktionen, Sonderfunktionen, Auszeichnungen,
    FReportDateien, XmlPakete, SqlStatements, Laubenversicherung, Eichfristen, Mitgliederstatus,
    Kostenarten, Kontenrahmen, EalListen,
};
// The entries of the submenu in their order, with their captions.
QList<TemplateData> TemplateDataEntries();
QString TemplateDataCaption(TemplateData entry);
// Asks SetTemplate_Accepted, then copies. False when the user declined or nothing could be
// copied (the target not connected). Copy errors reach the caller.
bool FillFromTemplate(TemplateData entry, const ToolsEnvironment& env);

// The template connections with the connection file's user and password.
db::ConnectParams MainTemplateParams(const ToolsEnvironment& env);
db::ConnectParams BookkeepingTemplateParams(const ToolsEnvironment& env);

} // namespace qel
