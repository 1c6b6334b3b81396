#pragma once

#include <QString>

namespace qel {

class TQELR;

// The plot lists of the current club (all clubs when none is chosen). A plot is free when it
// has no tenant (ID_MG empty or 0); plots of class V (the club's own) are never free, a plot
// without class is not of class V. Sort codes outside the callers' list are refused with
// "Unbekannte Sortierung" before a statement runs.

// "PARZELLEN_LISTE_VE": the plots with tenant and land parcel, grouped by parcel; sort
// "GARTEN,ATT" (also empty) or "NAME,VORNAME"; selection a table with ID_PZ and POS_INT.
bool Print_ParzellenListe(TQELR& reports, const QString& sort, const QString& selection);
// "PARZELLENBELEGUNG": the plots with tenant and partner; order "" or "P" by plot, "B" by
// area of the grounds.
bool Print_Parzellenbelegung(TQELR& reports, const QString& order);
// "PARZELLEN_FREI_LISTE_D" (type "D": with SEIT, the end of the plot's last lease, empty for a
// plot never leased) or "PARZELLEN_FREI_LISTE": the free plots with the club's contact member.
bool Print_FreieParzellen_List(TQELR& reports, const QString& type);
// "PARZELLEN_FREI_DETAIL": the free plots with the club's active "1. Vorsitzender" as contact
// and their number in mAnzahl.
bool Print_FreieParzellen(TQELR& reports);
// "PARZELLEN_GASANSCHLUSS": the plots with a gas connection.
bool Print_Propanliste(TQELR& reports);

} // namespace qel
