#pragma once

// Writes the small import files the exchange tests read: delimited text in the encodings users
// send, .xlsx through libxlsxwriter and .xls through python3-xlwt.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <variant>
#include <vector>

namespace qel::test {

// A cell to write: text, number or date.
using FixtureCell = std::variant<QString, double, QDate>;
using FixtureRow = std::vector<FixtureCell>;

struct FixtureSheet {
    QString name;
    QStringList header;
    std::vector<FixtureRow> rows;
};

enum class TextEncoding { Utf8Bom, Utf8, Windows1252 };

// The rows as delimited text: dates as dd.MM.yyyy, numbers with a decimal comma.
QByteArray delimitedBytes(const FixtureSheet& sheet, QChar separator, TextEncoding encoding,
                          const QString& lineEnd = QStringLiteral("\r\n"));
void writeBytes(const QString& path, const QByteArray& bytes);

// A workbook with these sheets. The .xlsx one also holds, in the first sheet's column after
// the last, a formula "=2*3" with its cached value 6 when `withFormula` is set.
void writeXlsx(const QString& path, const std::vector<FixtureSheet>& sheets, bool withFormula = false);
void writeXls(const QString& path, const std::vector<FixtureSheet>& sheets);
// Turns the sheet list record (BOUNDSHEET, 0x0085) of the `which`-th sheet (from 0) of an .xls
// into one of no meaning, as damage leaves a file.
void damageXlsSheetList(const QString& path, int which);

} // namespace qel::test
