#pragma once

#include "exchange/sheets/SheetData.h"

#include <QStringList>

namespace qel::exchange {

// Excel 97 to 2003 workbooks (.xls, BIFF8) through libfreexl. The first row of a sheet holds
// the column names. Throws Error with a German message when the file cannot be read.
QStringList xlsSheetNames(const QString& path);
SheetData readXlsSheet(const QString& path, const QString& sheet);

} // namespace qel::exchange
