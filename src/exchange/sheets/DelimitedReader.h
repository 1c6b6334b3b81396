#pragma once

#include "exchange/sheets/SheetData.h"

#include <QByteArray>
#include <QChar>
#include <QString>

namespace qel::exchange {

// Reads the program's own delimited text files: the first line holds the column names, the
// fields are split at every separator (the format has no quoting), a field that begins with
// "'" loses it and a closing "'". UTF-8 with or without byte-order mark, else Windows-1252;
// lines end in CR LF, LF or CR. Names are upper-cased. A row with more fields than the header
// is refused (a separator inside a value would shift every later column); a row with fewer
// leaves its last columns empty. Empty lines are skipped. Throws Error when the file cannot
// be read or has no header.
SheetData readDelimitedFile(const QString& path, QChar separator);
SheetData readDelimitedText(const QByteArray& bytes, QChar separator);

// The file's bytes as text: UTF-8 (a byte-order mark dropped) when they are valid UTF-8,
// else Windows-1252.
QString decodeImportText(const QByteArray& bytes);

} // namespace qel::exchange
