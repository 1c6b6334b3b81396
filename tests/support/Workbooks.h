#pragma once

#include <QByteArray>
#include <QString>

#include <map>

namespace qel::test {

// One entry of a zip archive (an .xlsx workbook's part), empty when it is not there.
QByteArray zipEntry(const QString& file, const char* name);

// The cells of a workbook's first sheet: reference ("B2") → text, shared strings resolved. A
// cell that is no string (a number, a date) gets `numberMark` before its value, so a test can
// tell "=1067" from the text "01067".
std::map<QString, QString> sheetCells(const QString& file, const QString& numberMark = {});

// A cell of a workbook's first sheet as written: its type attribute ("s" a shared string, empty
// for a number or a date), its stored value (a string's index, a number, a date's day number)
// and the code of its number format ("dd.mm.yyyy", "#,##0.00"; empty for none).
struct SheetCell {
    QString type, value, format;
};
std::map<QString, SheetCell> sheetCellsAsWritten(const QString& file);

} // namespace qel::test
