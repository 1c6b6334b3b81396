#pragma once

#include <QString>

namespace qel {

class AppContext;
class TADBs;
namespace db {
class Database;
}

// The club's data as the semicolon-separated files that the spreadsheet import reads back:
// column order, count and titles are the exchange format and must not change.

enum class ClubMeter { Water, Electricity };

// One export of the club form's "Daten-Export/Import" menu.
enum class ClubExport { Members, Plots, WaterMeters, ElectricityMeters, WorkHours };

// The file each export writes.
QString ClubExportFileName(ClubExport which);
// The select of an export; its one "?" is the club key.
QString ClubDataExportSql(ClubExport which);
// Whether the file holds bank data (it is then readable by its owner only).
bool ClubExportHoldsBankData(ClubExport which);

// Runs an export for the club: the layout warning, the choice between file and table window.
void RunClubExport(AppContext& context, ClubExport which, int idVe);

// The reading form of the club's active meters with each meter's last reading (or its start
// reading when it has none), built in the temporary table TEMP with the columns
// POS_ZABL_W/POS_ZABL_E, GARTEN, ATT, BEREICH, VORNAME, NAME, ZNUMMER ("z_" before the meter
// number), INFO, ALT_DATUM, ALT_STAND, NEU_STAND (0), NEU_DATUM (ten blanks), ID_PZ, BEM.
// Returns the number of rows.
int BuildReadingExport(TADBs& temp, db::Database& database, ClubMeter kind, int idVe);
QString ReadingExportFileName(ClubMeter kind);

// The reading export as the user runs it: "Nichts gefunden", or the choice between the file
// (written and opened) and the table window. TEMP is removed at the end, also on failure.
void RunReadingExport(AppContext& context, ClubMeter kind, int idVe);

} // namespace qel
