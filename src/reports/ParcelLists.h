#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace qel {

class TQELR;

// The lists of land parcels, lessors, property tax and vacancy. Each fills TEMP from the main
// database (the current club of the lists where a list follows it), lets a caller's
// selection table restrict and order it, and shows its definition. The lease of a parcel is
// its lease per square metre times its area rounded to cents; sums add those leases.

// The classes chosen in the class picker; std::nullopt (or an empty list) lists all classes.
using ClassChooser = std::function<std::optional<QStringList>()>;

// "FLURSTUECKE": every parcel with club and lessor, by club number.
bool Print_Flurstuecke(TQELR& reports, const QString& selection);
// "FLURST_PRO_VEREIN": area, number and lease of the parcels per club.
bool Print_Flurst_pro_Verein(TQELR& reports);
// "FLURST_PRO_KLASSE" (type "A": sums per class and club) or "FLURST_PRO_KLASSE_E" (type "1":
// one row per parcel with its lessor), restricted to the classes chosen.
bool Print_Flurst_pro_Klasse(TQELR& reports, const QString& type, const ClassChooser& chooseClasses = {});
// "VB_FL_KLASSEN": areas per club and class, the totals per class over all clubs in frxTab1.
bool Print_Klassenfl(TQELR& reports);
// "VB_VERPAECHTER": one row per lessor and parcel with the parcel's club.
bool Print_Verpaechter(TQELR& reports, const QString& selection);
// "VE_PACHTZINS_UW_1": the parcels per club and lessor (one transfer form each).
bool Print_Pachtzinsueberweisung_1(TQELR& reports);
// "VE_GRUNDSTEUER_A" / "VE_GRUNDSTEUER_B": the property tax of the business year per plot
// (current club, else all clubs), the tax in GSX as well.
bool Print_GSA(TQELR& reports);
bool Print_GSB(TQELR& reports);
// "VB_LEERSTAND": per club the plots, the free plots (LEER, empty for none) and the free
// cleared plots (BERAEUMT, 0 for none); plots of class V and the collecting club of members
// without club ("VEREINSLOSE ...") are not counted.
bool Print_Leerstand(TQELR& reports, const QString& selection);

} // namespace qel
