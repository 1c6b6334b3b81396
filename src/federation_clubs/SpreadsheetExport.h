#pragma once

#include "foundation/db/Statement.h"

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
// removed at the end. Returns the file written, empty when none was. A file that holds bank
// data (IBAN, account) is readable by its owner only, and the user is told where it went.
struct SpreadsheetExportOptions {
    db::Params params;      // bound to the select's "?"
    bool holdsBankData = false;
};
QString ExportSelectAsSpreadsheet(AppContext& context, const QString& sql, const QString& fileName,
                                  const SpreadsheetExportOptions& options = {});

// Writes the rows of a temporary table as the semicolon-separated file of that name into the
// export folder; with bank data readable by its owner only. Returns the path.
QString WriteTempTableFile(AppContext& context, const QString& table, const QString& fileName, bool holdsBankData);

// The selects of the federation form's exports "VEREINE.CSV" and "FLURSTUECKE.CSV"; the
// column order is the order of the file.
QString ClubExportSql();
QString ParcelExportSql();

} // namespace qel
