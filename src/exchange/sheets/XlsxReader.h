#pragma once

#include "exchange/sheets/SheetData.h"

#include <QStringList>

namespace qel::exchange {

// Excel 2007 and later workbooks (.xlsx) read with libzip and QXmlStreamReader: the sheet
// list of the workbook, shared and inline strings, numbers, booleans, the cached values of
// formulas, and dates by the cell's number format on the workbook's 1900 or 1904 base. The
// first row of a sheet that holds a cell holds the column names (empty rows above it, formatted
// or not, are skipped); of the rows below only the cells under a named column are kept, and of
// the shared strings only those such cells use. Throws Error with a German message when the
// file cannot be read.
QStringList xlsxSheetNames(const QString& path);
SheetData readXlsxSheet(const QString& path, const QString& sheet);

} // namespace qel::exchange
