#pragma once

#include "reports/ListPrint.h"

#include <QString>

namespace qel {

class TQELR;

// The member lists of the current club (all clubs when none is chosen). Sort codes outside
// the callers' list are refused with "Unbekannte Sortierung" before a statement runs.

// "MITGLIEDER_BREIT" ("MITGLIEDER_BREIT_MIT_PARTNER" for part "P"): the members with their
// plots, area, areas of the grounds and age. typ "A" status A only; ord "", "N", "G", "M",
// "BN", "BG", "BM"; arc "A" the archived members; selection a table of the temporary
// database with ID_MG and POS_INT (the member window's grid), empty for all.
bool Print_Mitglieder_Breit(TQELR& reports, const QString& typ, const QString& ord, const QString& part,
                            const QString& selection, const QString& arc, const ListProgress& progress = {});
// Fills TEMP as the wide list does (for the print and the bench).
void Fill_Mitglieder_Breit(ListPrint& list, const QString& typ, const QString& arc, const ListProgress& progress = {});
// "MITGLIEDER_SCHMAL".
bool Print_Mitglieder_Schmal(TQELR& reports);
// "MITGLIEDER_SCHMAL_ONE_PAGE": one row per plot; order "" by plot, "B" by area of the grounds.
bool Print_Mitglieder_Kurzform(TQELR& reports, const QString& order);
// "VE_ANWESENHEITSLISTE", "_G" (plot flag "G") or "_B" (sort "B"): asks the title first.
// Sort "", "B", "NAME,VORNAME" or "GARTEN,ATT"; status letters restrict (empty: all).
bool Print_Anwesenheit_MG(TQELR& reports, int idVe, const QString& status, const QString& plotFlag, const QString& sort);
// "AW_DURCHSCHNITTS_ALTER": the average age per club.
bool Print_Durchschnittsalter(TQELR& reports);
// "AUSZEICHNUNGEN": sort "" or "NAME" by name, "MNR" by date.
bool Print_Auszeichnungen(TQELR& reports, const QString& sort);

} // namespace qel
