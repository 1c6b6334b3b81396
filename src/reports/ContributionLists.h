#pragma once

#include "reports/ListPrint.h"

#include <QString>

#include <functional>

namespace qel {

class TQELR;

// What members owe or did in a business year: contributions, open items, work hours and
// newspapers. Sort codes outside the callers' list are refused with "Unbekannte Sortierung"
// before a statement runs.

// "BEITRAGSLISTE_VE": one row per active member of the club that is not archived, with the
// plots, area, lease and the amounts of the year's target charges grouped into columns.
bool Print_Beitragsliste(TQELR& reports, int idVe, int year, const ListProgress& progress = {});
// Fills TEMP as the contribution list does (for the print and the bench).
void Fill_Beitragsliste(ListPrint& list, int idVe, int year, const ListProgress& progress = {});
// "VE_OFFENEPOSTEN": the club's open items of the year before (P_GET_TAB_OPOS_VB).
bool Print_OP_VE(TQELR& reports, int idVe, int year);
// "VE_PFLICHTSTUNDEN" of the current club and business year: mode "G" hours worked, "F"
// missing hours; sort "P" by plot, "M" by name; status letters (empty: "A").
bool Print_Pflichtstunden(TQELR& reports, const QString& mode, const QString& sort, const QString& status);
// "VE_ZEITUNGSBEZUG" of the business year: mode "M" one month (asked through `chooseMonth`,
// 0 when not confirmed: nothing is printed), "J" the whole year; sort "", "MNR" or "NAME".
bool Print_Zeitungsbezug(TQELR& reports, const QString& mode, const QString& sort,
                         const std::function<int()>& chooseMonth = {});

} // namespace qel
