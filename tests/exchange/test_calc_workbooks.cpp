// Workbooks as a spreadsheet program saves them: LibreOffice Calc's files in the old Excel
// format and in the newer one, kept in data/ (made by data/make_calc_saved.py, which needs
// LibreOffice; these tests do not).

#include "exchange/sheets/ImportFile.h"

#include "support/QtPrinters.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace qel {
namespace {

using exchange::ImportFormat;
using exchange::SheetCell;
using exchange::SheetData;

QString calcFile(const char* suffix)
{
    return QStringLiteral(QEL_TESTS_SOURCE_DIR "/exchange/data/calc_saved") + QLatin1String(suffix);
}

QString kindWord(SheetCell::Kind kind)
{
    switch (kind) {
    case SheetCell::Kind::Empty: return QStringLiteral("leer");
    case SheetCell::Kind::Text: return QStringLiteral("Text");
    case SheetCell::Kind::Number: return QStringLiteral("Zahl");
    case SheetCell::Kind::Date: return QStringLiteral("Datum");
    case SheetCell::Kind::Boolean: return QStringLiteral("Wahrheitswert");
    }
    return {};
}

QString cellDescription(const QString& column, const SheetCell& cell)
{
    return QStringLiteral("%1: %2 %3").arg(column, kindWord(cell.kind), exchange::cellText(cell));
}

// The cells a row holds, each as "column: kind text", its line first.
QStringList describedRow(const SheetData& data, const exchange::SheetRow& row)
{
    QStringList cells{QStringLiteral("Zeile %1").arg(row.line)};
    for (const exchange::SheetColumnCell& held : row.held())
        cells.append(cellDescription(data.header.value(held.column), held.cell));
    return cells;
}

std::vector<QStringList> describedRows(const SheetData& data)
{
    std::vector<QStringList> rows;
    for (const exchange::SheetRow& row : data.rows)
        rows.push_back(describedRow(data, row));
    return rows;
}

// A row expected: its line and its cells by column name, in the order of the columns.
QStringList expectedRow(int line, const std::vector<std::pair<const char*, SheetCell>>& cells)
{
    QStringList texts{QStringLiteral("Zeile %1").arg(line)};
    for (const auto& [column, cell] : cells) {
        if (cell.kind != SheetCell::Kind::Empty)
            texts.append(cellDescription(QString::fromLatin1(column), cell));
    }
    return texts;
}

SheetData readCalc(ImportFormat format, const QString& sheet)
{
    return exchange::readImportFile(format, calcFile(format == ImportFormat::Xls ? ".xls" : ".xlsx"), sheet, QLatin1Char(';'));
}

// Every kind of cell as Calc saves it in the old format: texts of many scripts and of two
// lines; formula results (a number, a text from the record after the formula, an empty text, a
// truth value, an error, a date), also of formulas filled down the column (which the file holds
// once for all rows); numbers in the compact forms for whole numbers and hundredths, alone and
// in runs; formatted cells without a value; a merged cell; a row of nothing.
TEST(CalcWorkbooks, TheOldFormatHoldsTheCellsAsTheSpreadsheetShowedThem)
{
    EXPECT_EQ(exchange::importSheetNames(ImportFormat::Xls, calcFile(".xls")),
              (QStringList{QStringLiteral("Zellen"), QStringLiteral("Gärten Übersicht"), QStringLiteral("Später"),
                           QStringLiteral("Mitglieder")}));
    const SheetData cells = readCalc(ImportFormat::Xls, QStringLiteral("Zellen"));
    EXPECT_EQ(cells.header, QStringLiteral("NAME,ZWEIZEILIG,LEER,ACHTEL,TEXTF,WAHR,WAHRF,FEHLER,DATUM,DATUMF,GETEILT,"
                                           "GETEILTTEXT,GANZ,HALB,CENT,GROSS,VERBUNDEN,REST").split(QLatin1Char(',')));
    const QStringList names{QStringLiteral("Müßig Ärger"), QStringLiteral("Łukasz Żółć"), QStringLiteral("Şahin ışık"),
                            QStringLiteral("王小明"), QStringLiteral("Gärtner 🌻"), QStringLiteral("'0815'"),
                            QStringLiteral("Straße 12a"), QStringLiteral("Øster Åse"), QStringLiteral("€ 12,50"),
                            QStringLiteral("Doppel  Leer"), QStringLiteral("Ölweg 5/7"), QStringLiteral("Ende")};
    const QStringList errors{QStringLiteral("#DIV/0!"), QStringLiteral("#N/A"), QStringLiteral("ok")};
    std::vector<QStringList> expected;
    for (int i = 0; i < names.size(); ++i) {
        const int line = i + 2;
        const bool even = i % 2 == 0;
        const QString& name = names[i];
        expected.push_back(expectedRow(line, {
            // The import takes a text quoted in apostrophes without them.
            {"NAME", SheetCell::ofText(name == QLatin1String("'0815'") ? QStringLiteral("0815") : name)},
            {"ZWEIZEILIG", SheetCell::ofText(even ? QStringLiteral("Zeile eins\nZeile zwei") : QString())},
            {"LEER", SheetCell::ofText(QString())},  // ="" is no value
            {"ACHTEL", SheetCell::ofNumber(0.125)},
            {"TEXTF", SheetCell::ofText(name + QLatin1Char('x'))},
            {"WAHR", SheetCell::ofBoolean(even)},
            {"WAHRF", SheetCell::ofBoolean(i + 1 > 5)},
            {"FEHLER", SheetCell::ofText(errors[i % 3])},
            {"DATUM", SheetCell::ofDate(i == 0 ? QDateTime(QDate(1999, 12, 31), QTime(13, 45), Qt::UTC)
                                               : QDateTime(QDate(2024, 2, i + 1), QTime(0, 0), Qt::UTC))},
            {"DATUMF", SheetCell::ofDate(QDateTime(QDate(2024, 2, 29).addDays(i), QTime(0, 0), Qt::UTC))},
            {"GETEILT", SheetCell::ofNumber(2 * (i + 1))},
            {"GETEILTTEXT", SheetCell::ofText(QStringLiteral("%1-%2").arg(name).arg(line))},
            {"GANZ", SheetCell::ofNumber(i + 1)},
            {"HALB", SheetCell::ofNumber(i + 1.5)},
            {"CENT", SheetCell::ofNumber((i + 1) * 1.01)},
            {"GROSS", SheetCell::ofNumber(1234567.891 + i)},
            {"VERBUNDEN", SheetCell::ofText(even ? QStringLiteral("verbunden %1").arg(line) : QStringLiteral("links"))},
        }));
    }
    expected.push_back(expectedRow(14, {{"NAME", SheetCell::ofText(QStringLiteral("nur Name"))},
                                        {"REST", SheetCell::ofText(QStringLiteral("y"))}}));
    expected.push_back(expectedRow(16, {{"NAME", SheetCell::ofText(QStringLiteral("nach Leerzeile"))},
                                        {"GANZ", SheetCell::ofNumber(7)}}));
    EXPECT_EQ(describedRows(cells), expected);

    // Long texts of two-byte characters, the shared text table running on into a second record
    // inside one of them.
    const SheetData texts = readCalc(ImportFormat::Xls, QStringLiteral("Gärten Übersicht"));
    EXPECT_EQ(texts.header, (QStringList{QStringLiteral("NR"), QStringLiteral("TEXT")}));
    ASSERT_EQ(texts.rows.size(), 10u);
    for (int k = 1; k <= 10; ++k) {
        const QStringList row = exchange::rowTexts(texts.rows[size_t(k - 1)], 2);
        EXPECT_EQ(row[0], QString::number(k));
        EXPECT_TRUE(row[1] == QStringLiteral("Gärtnerweg Łódź 王 %1; ").arg(k).repeated(22)) << k << ": " << row[1];
    }
}

// A table begun further down the sheet, below a row of coloured cells without values: its
// first row with a value names the columns, in either format.
TEST(CalcWorkbooks, NamesBelowEmptyRowsAreTheHeader)
{
    for (ImportFormat format : {ImportFormat::Xls, ImportFormat::Xlsx}) {
        const SheetData later = readCalc(format, QStringLiteral("Später"));
        EXPECT_EQ(later.header, (QStringList{QStringLiteral("NAME"), QStringLiteral("ORT")})) << int(format);
        EXPECT_EQ(describedRows(later),
                  (std::vector<QStringList>{expectedRow(4, {{"NAME", SheetCell::ofText(QStringLiteral("Maier"))},
                                                            {"ORT", SheetCell::ofText(QStringLiteral("Köln"))}}),
                                            expectedRow(5, {{"NAME", SheetCell::ofText(QStringLiteral("Öztürk"))},
                                                            {"ORT", SheetCell::ofText(QStringLiteral("Görlitz"))}})}))
            << int(format);
    }
}

// The same workbook saved by Calc in both formats reads alike, sheet by sheet and cell by cell.
// (It holds no time of day alone and no empty name between two others: there the readers
// differ on purpose, the old format's giving the text hh:mm:ss and a column without a name, the
// newer one's a date on 31.12.1899 and no column.)
TEST(CalcWorkbooks, TheSameWorkbookReadsAlikeInBothFormats)
{
    const QStringList sheets = exchange::importSheetNames(ImportFormat::Xls, calcFile(".xls"));
    EXPECT_EQ(exchange::importSheetNames(ImportFormat::Xlsx, calcFile(".xlsx")), sheets);
    for (const QString& sheet : sheets) {
        const SheetData old = readCalc(ImportFormat::Xls, sheet);
        const SheetData newer = readCalc(ImportFormat::Xlsx, sheet);
        EXPECT_EQ(old.header, newer.header) << sheet;
        EXPECT_FALSE(old.rows.empty()) << sheet;
        EXPECT_EQ(describedRows(old), describedRows(newer)) << sheet;
    }
}

} // namespace
} // namespace qel
