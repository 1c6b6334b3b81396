#pragma once

#include "foundation/db/Statement.h"

#include <QString>

namespace qel {

class AppContext;
class RecordSet;

// Tables handed to the user as files a spreadsheet program opens: ";" between the values, a
// title row with the field names, UTF-8 (see foundation/grid/TableExport.h).

// Writes every row and field of `ds` into the file `fn` in the export folder (EXPORTDIR, made
// when missing) and returns its path. The file is readable by its owner only (its rows are
// personal data); for a file with bank data (IBAN, account) the user is told so and where it
// went. Throws qel::Error naming the file and the
// reason when it cannot be written.
QString WriteExportFile(AppContext& context, const RecordSet& ds, const QString& fn, bool holdsBankData = false);

// WriteExportFile, then opens the file with the desktop's program.
QString ExcelExport(AppContext& context, const RecordSet& ds, const QString& fn, bool holdsBankData = false);

// The exports of tables that the spreadsheet import reads back: the select's rows are copied
// into the temporary table TEMP; with rows the user is told that the table's layout must
// stay as it is for a later import (for meter files also that deactivated meters leave the
// reading lists), without rows "Nichts gefunden"; then asked whether to hand the data to the
// spreadsheet program: "Ja" writes the rows (when there are any) as the file `fn` in the
// export folder and opens it, "Nein" shows TEMP in the universal table window, where it can be
// printed and exported. TEMP is removed at the end. Failures are shown. Returns the file
// written, empty when none was.
struct SpezTabOptions {
    db::Params params;  // bound to the select's "?"
    bool holdsBankData = false;
};
QString ExcelExport_SpezTab(AppContext& context, const QString& cmd, const QString& fn,
                            const SpezTabOptions& options = {});

// The question both ways of handing a table to the user ask: "Ja" for the spreadsheet file,
// "Nein" for the table window.
QString SpreadsheetOrTableQuestion();

} // namespace qel
