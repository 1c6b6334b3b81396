#pragma once

#include <QDate>
#include <QString>

#include <functional>

namespace qel {

class TQELR;

// The lists of the water and electricity meters: the calibration-office list, the meters
// whose validity runs out, the reading forms and the consumption lists with prices. A
// cancelled dialog ends a list without output.

// Asks a range of years ("Eingabe Zeitraum"); false when cancelled.
using YearRangeChooser = std::function<bool(int& from, int& to)>;
// Asks a period of dates (the main window's from-to dialog); false when cancelled.
using PeriodChooser = std::function<bool(QDate& from, QDate& to)>;

// "VE_EICHAMTSLISTE": the active meters of the current club (all clubs when none), mode "W"
// water, else electricity.
bool Print_Eichamtsliste(TQELR& reports, const QString& mode);
// "VE_ZAEHLERABLAUF_LISTE" over all clubs: typ "E" electricity, else water; mode "Z" the active
// meters valid until a year of the range asked, else those without a validity year.
bool Print_Ablauffrist(TQELR& reports, const QString& typ, const QString& mode, const YearRangeChooser& chooseYears = {});
// "VORDRUCK_VERBRAUCH": the reading form of the current club's plot meters with each meter's
// last reading (its start reading while it has none); mode "E" electricity, else water.
bool Print_VerbrauchsErfassung(TQELR& reports, const QString& mode);
// "VORDRUCK_VERBRAUCH_HZ": the same for the club's main meters.
bool Print_VerbrauchsErfassung_HZ(TQELR& reports, const QString& mode);
// "VE_STROMVERBRAUCH_GA" / "_MNR" and "VE_WASSERVERBRAUCH_GA" / "_MNR": the consumption of the
// current club priced with its member price of the business year (8300 electricity, 9300
// water); typ "V" the readings of a period asked first, "N" those not yet invoiced. Asks
// "Nach Gartennr. sortieren?" (yes: by plot, layout "_GA").
bool Print_StromListe(TQELR& reports, const QString& typ, const PeriodChooser& choosePeriod = {});
bool Print_WasserListe(TQELR& reports, const QString& typ, const PeriodChooser& choosePeriod = {});

} // namespace qel
