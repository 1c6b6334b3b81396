#pragma once

#include "exchange/sheets/SheetData.h"

#include <QChar>
#include <QString>
#include <QStringList>

namespace qel::exchange {

// The formats of the import window, in the order of its format list.
enum class ImportFormat { Delimited = 0, Xls = 1, Xlsx = 2 };

// The captions of the formats, in that order.
QStringList importFormatCaptions();

// The base name the sheet choice goes by: the file name without folder, cut before the
// first ".".
QString importBaseName(const QString& path);

// The sheets of a workbook (empty for a delimited file).
QStringList importSheetNames(ImportFormat format, const QString& path);

// The sheet preselected for a file: the last one whose name begins with the file's base name,
// else none (-1).
int preselectedSheet(const QStringList& sheets, const QString& baseName);

// Reads the file into rows of cells; a delimited file ignores the sheet, a workbook the
// separator. Spreadsheet texts that both begin and end with "'" lose those two.
SheetData readImportFile(ImportFormat format, const QString& path, const QString& sheet, QChar separator);

} // namespace qel::exchange
