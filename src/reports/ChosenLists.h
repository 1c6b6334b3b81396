#pragma once

#include <QString>

namespace qel {

class TQELR;

// Lists over a value the user picked, and the table of garden-house insurances for serial
// letters. The picked value reaches the statements as a parameter.

// "VEREINSFUNKTIONAERE" over the function table of the club (0: all clubs), keeping the rows
// of the chosen function, compared regardless of case, umlauts included; each club on a page
// of its own. A function table that could not be built prints nothing (the error reaches the
// caller).
bool Print_Funktion_Auswahl(TQELR& reports, int idVe, const QString& function);
// "AUSZEICHNUNGEN" of the members holding the award (regardless of case), of the club when
// one is given (above 0), else of all clubs, by club.
bool Print_Auszeichnung_Auswahl(TQELR& reports, int idVe, const QString& award);
// The garden-house insurances of all members in the year with the members' address and the
// salutation of a letter, into the temporary table `table` (P_GET_TAB_LV_ALL).
void Fill_Laubenversicherungen_Serienbrief(TQELR& reports, int year, const QString& table);
// The billing mode of the garden-house insurance in the year: the federation's
// (T_ABRVORG_VB) in the federation edition, else the club's (T_ABRVORG_VE); empty without a
// row. "D" or empty prints the standard insurance list, anything else the variant.
QString InsuranceBillingMode(TQELR& reports, bool federation, int idVe, int year);
// The garden-house and accident insurance list in the billing mode of the business year:
// "D" or none the standard list, any other mode the variant (typ "V" per club, quelle "S"
// from the target charges, "M" from the member data).
bool Print_LaubenUnfallVersListe_Modus(TQELR& reports, bool federation, const QString& typ, const QString& quelle);

} // namespace qel
