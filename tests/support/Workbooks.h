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

} // namespace qel::test
