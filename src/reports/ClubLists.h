#pragma once

#include <QString>

namespace qel {

class TQELR;

// The lists of clubs and of their officials. Each fills TEMP from the main database (the
// current club of the lists where a list follows it), lets a caller's selection table
// restrict and order it, and shows its definition. Sort codes outside the callers' list are
// refused with "Unbekannte Sortierung" before a statement runs.

// "VB_VE_LISTE_SCHMAL" for format "S", else "VB_VE_LISTE_BREIT": every club with its active
// first chair. Class "V" the clubs of class V, "A" the others, anything else all.
bool Print_Vereinsliste(TQELR& reports, const QString& format, const QString& klasse, const QString& selection);
// "VEREINSVORSITZENDE": type "1" the first chairs, else all chairs (positions 1 and 2).
bool Print_Vereinsvorsitzende(TQELR& reports, const QString& type, const QString& selection);
// "VE_ANZ_MG_PARZ": members and plots per club (P_GET_TAB_VE_MG_PZ).
bool Print_Vereine_Mitgl_Parz(TQELR& reports, const QString& selection);
// "VE_ANTRAG_GEM": order "V" club name, "DS" tax municipality date, "DK" site municipality date.
bool Print_Vereine_SteuerGM(TQELR& reports, const QString& order);
// "VB_ANWESENHEITSLISTE_1" or "_2" (lines 2): club 0 all clubs; sort "" by name, "VNR".
bool Print_Anwesenheit_VE(TQELR& reports, int idVe, int lines, const QString& sort);
// "VEREINSFUNKTIONAERE": mode "A" board and other functions, else board functions only.
bool Print_Vereinsfunktionaere(TQELR& reports, const QString& mode);
// "SONDERFUNKTIONEN": the members' active other functions.
bool Print_Sonderfunktionen(TQELR& reports);
// "GEBURTSTAGE_V": one row per board member (club and federation board), the age reached in
// the business year; type "R" only round birthdays (ages divisible by five, above 0).
bool Print_VorstandsGeburtstage(TQELR& reports, const QString& type);

} // namespace qel
