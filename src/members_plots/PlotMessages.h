#pragma once

#include <QString>

// The texts the plot windows show, in one place: the windows and their tests use the same.
namespace qel::PlotMessages {

// --- Plot list and the club form's plot tools ------------------------------------------------
inline const QString CreateManyQuestion = QStringLiteral(
    "Es werden eine einzugebende Anzahl von Parzellen\nautomatisch zu den bestehenden Parzellen hinzugefügt.\n"
    "Einzelheiten wie Fläche u.a. können Sie später ergänzen.\nWeiter?");
inline const QString CreateManyTitle = QStringLiteral("Parzellen hinzufügen");
inline const QString CreateManyPrompt = QStringLiteral("Anzahl");
// "'x' ist keine gültige ganze Zahl."
QString NotAWholeNumber(const QString& text);

// The plots a bulk command acts on, as its question names them.
QString ScopeOfClub(const QString& clubName);
inline const QString ScopeAllClubs = QStringLiteral("bei allen Parzellen aller Vereine");

QString FreeAllQuestion(const QString& scope);
QString LastChangeQuestion(const QString& scope);
QString FreeAllDone(int count);
QString LastChangeDone(int count);

inline const QString ReadingOrderNeedsClub = QStringLiteral("Funktion erfordert aktuellen Verein!");
inline const QString ReadingOrderQuestion = QStringLiteral(
    "Die Reihenfolge der Z-Ablesungen wird entsprechende der Gartennummer gesetzt!\nAusführen ?");
// The plots whose number holds no digit, named after the command ran.
QString ReadingOrderWithoutDigits(const QStringList& plots);

inline const QString NothingSelected = QStringLiteral("Nichts ausgewählt!");
inline const QString NothingFound = QStringLiteral("Nichts gefunden");
inline const QString FormOpen = QStringLiteral("Formular schon geöffnet");

// The export of a meter sheet (columns the spreadsheet import expects).
QString MeterSheetWarning(bool meters);
inline const QString MeterSheetToFileQuestion = QStringLiteral(
    "Daten als Tabelle anzeigen und exportieren (kein Excel erforderlich)\n"
    "oder direkt als Datei speichern?\nDirekt als Datei speichern ?");
QString MeterSheetWritten(const QString& path);

// --- Plot form -----------------------------------------------------------------------------------
inline const QString EmptyGarden = QStringLiteral("Gartennummer darf nicht leer sein!");
inline const QString DuplicateCombination = QStringLiteral(
    "Die Kombination GARTEN+ATT+BEREICH existiert schon!\n"
    "Diese Kombination sollte eindeutig sein, bitte korrigieren Sie die Werte.");
inline const QString PropertyTaxBoth = QStringLiteral(
    "Eine Parzelle zahlt entweder Grundsteuer A oder Grundsteuer B, nicht beide.\n"
    "Bitte setzen Sie einen der beiden Beträge auf 0.");
inline const QString VirtualArea = QStringLiteral(
    "Virtuelle Parzellen müssen eine Fläche=0 haben.\nFläche wird gelöscht.");
inline const QString NeedsClub = QStringLiteral(
    "Eine Parzelle gehört immer zu einem Verein.\nBitte wählen Sie vorher den gewünschten Verein.");
inline const QString ChooseValidParcel = QStringLiteral("Wählen Sie ein gültiges Flurstück aus");
inline const QString SaveFirst = QStringLiteral("Bitte speichern Sie die Parzelle zuerst.");

inline const QString FreeQuestion = QStringLiteral(
    "Pächter wird aus Parzelle gelöscht und Parzelle als \"frei\" definiert!\nWeiter?");
inline const QString FreeDone = QStringLiteral(
    "Die Parzelle ist jetzt frei, das Pachtende ist eingetragen.\n"
    "Dies ist bereits gespeichert und wird durch \"Abbrechen\" nicht rückgängig gemacht.");
// The tenant dialog of the lease history.
inline const QString LeaseNeedsTenant = QStringLiteral(
    "Bitte wählen Sie das Mitglied aus, das die Parzelle in diesem Zeitraum gepachtet hat.\n"
    "Ein Eintrag im Pächterjournal ohne Pächter wird nicht gespeichert.");
// The open-readings check: kind 'W' water, 'E' electricity, and what it stops.
QString OpenReadings(QChar kind, const QString& what);
inline const QString FreeingNotPossible = QStringLiteral("Freisetzung der Parzelle nicht möglich");
inline const QString DisconnectNotAdvised = QStringLiteral("Deaktivierung des Anschlusses nicht ratsam");

} // namespace qel::PlotMessages
