#pragma once

#include "exchange/sheets/SheetData.h"

#include <QStringList>

namespace qel::exchange {

// Excel 97 to 2003 workbooks (.xls, BIFF8; Excel 5 and 95, BIFF5, as well): the workbook
// stream of the compound file (opened through libgsf) read record by record. The first row of
// a sheet that holds a cell holds the column names (empty rows above it are skipped); an empty
// name between two others is a column without a name, as in a delimited file; empty names
// after the last one are no columns, and cells beyond them are not read. A formula cell holds
// the result the file saved with it (a number, a text from the STRING record after it, a truth
// value, an error's name); a formula the file saved no result for refuses the sheet, naming its
// row and column. An empty text is an empty cell. A number its format shows as a time of day
// alone is the text hh:mm:ss. Throws Error with a German message when the file cannot be read,
// naming a damaged sheet list or cell.
QStringList xlsSheetNames(const QString& path);
SheetData readXlsSheet(const QString& path, const QString& sheet);

} // namespace qel::exchange
