#pragma once

#include "exchange/sheets/SheetData.h"

#include <QByteArray>
#include <QChar>
#include <QString>

namespace qel::exchange {

// Reads delimited text as spreadsheet programs and the program's own exports write it: the
// first record holds the column names; fields are split at the separator, and a field that
// begins with a double quote runs to its closing quote (RFC 4180: a doubled quote stands for
// one, separators and line breaks inside belong to the value). A field that begins with "'"
// loses it and a closing "'" (the program's exports mark numbers and formulas so). UTF-8 with
// or without byte-order mark, UTF-16 by its mark, else Windows-1252; lines end in CR LF, LF or
// CR. Names are upper-cased. A row with more fields than the header is refused; a row with
// fewer leaves its last columns empty. Empty lines are skipped. Throws Error when the file
// cannot be read, has no header, or a quote is not closed (naming the line it opens on).
SheetData readDelimitedFile(const QString& path, QChar separator);
SheetData readDelimitedText(const QByteArray& bytes, QChar separator);

// The file's bytes as text: UTF-16 when they begin with its byte-order mark, UTF-8 (a
// byte-order mark dropped) when they are valid UTF-8, else Windows-1252.
QString decodeImportText(const QByteArray& bytes);

} // namespace qel::exchange
