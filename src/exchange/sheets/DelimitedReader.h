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
// loses it and a closing "'" (the program's exports mark numbers and formulas so). Encodings as
// decodeImportText; lines end in CR LF, LF or CR. Names are upper-cased; empty names after the
// last named column (the separators a spreadsheet writes up to its widest row) are no columns.
// A row with a value beyond the header is refused (empty fields there are ignored); a row with
// fewer fields leaves its last columns empty. Empty lines are
// skipped. Throws Error when the file cannot be read or decoded, has no header, a quote is not
// closed (naming the line it opens on) or a value holds a NUL character (naming row and column).
// A row keeps only its fields with a value.
SheetData readDelimitedFile(const QString& path, QChar separator);
SheetData readDelimitedText(const QByteArray& bytes, QChar separator);

// The file's bytes as text: UTF-16 when they begin with its byte-order mark or, without one,
// have the zero bytes of UTF-16 text (refused when they do not read as it); UTF-8 when they
// begin with its mark (the mark dropped; a line that is not UTF-8 is refused, naming it and a
// UTF-8 line where there is one); else each line with characters beyond ASCII read as UTF-8
// when it is, unless its Windows-1252 reading is ordinary text and its UTF-8 reading is not (a
// character of another script or a sign inside Latin words, as "Fluß–Ufer" written in
// Windows-1252 reads as UTF-8); Windows-1252 when no such line is UTF-8. A file with lines of
// both kinds is refused, naming the first line of each.
QString decodeImportText(const QByteArray& bytes);

} // namespace qel::exchange
