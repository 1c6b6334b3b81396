#pragma once

#include <QString>

namespace qel {

class AppContext;
class RecordSet;

// Tables handed to the user as files a spreadsheet program opens: ";" between the values, a
// title row with the field names, UTF-8 (see foundation/grid/TableExport.h).

// Writes every row and field of `ds` into the file `fn` in the export folder (EXPORTDIR,
// made when missing) and opens it with the desktop's program. Returns the path; throws
// qel::Error naming the file and the reason when it cannot be written.
QString ExcelExport(AppContext& context, const RecordSet& ds, const QString& fn);

// The exports of tables that the spreadsheet import reads back: the select's rows are copied
// into the temporary table TEMP; with rows the user is told that the table's layout must
// stay as it is for a later import (for meter files also that deactivated meters leave the
// reading lists), without rows "Nichts gefunden"; then asked whether to hand the data to the
// spreadsheet program: "Ja" writes the rows (when there are any) as the file `fn` in the
// export folder and opens it, "Nein" shows TEMP in the universal table window, where it can be
// printed and exported. TEMP is removed at the end. Failures are shown. Returns the file
// written, empty when none was.
QString ExcelExport_SpezTab(AppContext& context, const QString& cmd, const QString& fn);

} // namespace qel
