#pragma once

#include <QString>

namespace qel {

class AppContext;

// The exports of club and land-parcel data as tables that the spreadsheet import reads back
// (the main window's ExcelExport_SpezTab): the select's rows are copied into the temporary
// table TEMP; with rows the user is told that the table's layout must stay as it is for a
// later import (for meter files also that deactivated meters leave the reading lists),
// without rows "Nichts gefunden"; then asked whether to hand the data to the spreadsheet
// program: Yes writes the rows (when there are any) as a semicolon-separated file of the
// given name into the export folder and opens it, No shows TEMP in the table window. TEMP is
// removed at the end. Returns the file written, empty when none was.
QString ExportSelectAsSpreadsheet(AppContext& context, const QString& sql, const QString& fileName);

// The selects of the federation form's exports "VEREINE.CSV" and "FLURSTUECKE.CSV"; the
// column order is the order of the file.
QString ClubExportSql();
QString ParcelExportSql();

} // namespace qel
