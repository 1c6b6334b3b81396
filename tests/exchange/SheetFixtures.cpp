#include "SheetFixtures.h"

#include "foundation/util/CNumberFormat.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace qel::test {

namespace {

QString fixtureText(const FixtureCell& cell)
{
    if (const auto* text = std::get_if<QString>(&cell))
        return *text;
    if (const auto* number = std::get_if<double>(&cell))
        return QString::number(*number, 'f', QLocale::FloatingPointShortest).replace(QLatin1Char('.'), QLatin1Char(','));
    return std::get<QDate>(cell).toString(QStringLiteral("dd.MM.yyyy"));
}

const char* kXlwtScript = R"PY(
import json, sys, datetime, xlwt
layout = json.load(open(sys.argv[1], encoding='utf-8'))
book = xlwt.Workbook(encoding='utf-8')
date_style = xlwt.easyxf(num_format_str='DD.MM.YYYY')
for sheet in layout:
    ws = book.add_sheet(sheet['name'])
    for c, name in enumerate(sheet['header']):
        ws.write(0, c, name)
    for r, row in enumerate(sheet['rows'], start=1):
        for c, cell in enumerate(row):
            kind, value = cell
            if kind == 't':
                if value != '':
                    ws.write(r, c, value)
            elif kind == 'n':
                ws.write(r, c, value)
            else:
                y, m, d = value
                ws.write(r, c, datetime.date(y, m, d), date_style)
book.save(sys.argv[2])
)PY";

} // namespace

QByteArray delimitedBytes(const FixtureSheet& sheet, QChar separator, TextEncoding encoding, const QString& lineEnd)
{
    QStringList lines{sheet.header.join(separator)};
    for (const FixtureRow& row : sheet.rows) {
        QStringList fields;
        for (const FixtureCell& cell : row)
            fields.append(fixtureText(cell));
        lines.append(fields.join(separator));
    }
    const QString text = lines.join(lineEnd) + lineEnd;
    switch (encoding) {
    case TextEncoding::Utf8Bom: return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TextEncoding::Utf8: return text.toUtf8();
    case TextEncoding::Windows1252: return text.toLatin1();
    }
    return {};
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void writeXlsx(const QString& path, const std::vector<FixtureSheet>& sheets, bool withFormula)
{
    const CNumberFormat numbers;  // as the program writes its workbooks, whatever the locale
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    ASSERT_NE(book, nullptr);
    lxw_format* dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "dd.mm.yyyy");
    bool first = true;
    for (const FixtureSheet& sheet : sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(book, sheet.name.toUtf8().constData());
        for (int c = 0; c < sheet.header.size(); ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), sheet.header[c].toUtf8().constData(), nullptr);
        if (first && withFormula)
            worksheet_write_string(ws, 0, lxw_col_t(sheet.header.size()), "FORMEL", nullptr);
        for (size_t r = 0; r < sheet.rows.size(); ++r) {
            const FixtureRow& row = sheet.rows[r];
            for (size_t c = 0; c < row.size(); ++c) {
                const auto rowIndex = lxw_row_t(r + 1);
                const auto colIndex = lxw_col_t(c);
                if (const auto* text = std::get_if<QString>(&row[c])) {
                    if (!text->isEmpty())
                        worksheet_write_string(ws, rowIndex, colIndex, text->toUtf8().constData(), nullptr);
                } else if (const auto* number = std::get_if<double>(&row[c])) {
                    worksheet_write_number(ws, rowIndex, colIndex, *number, nullptr);
                } else {
                    const QDate date = std::get<QDate>(row[c]);
                    lxw_datetime stamp{date.year(), date.month(), date.day(), 0, 0, 0};
                    worksheet_write_datetime(ws, rowIndex, colIndex, &stamp, dateFormat);
                }
            }
            if (first && withFormula)
                worksheet_write_formula_num(ws, lxw_row_t(r + 1), lxw_col_t(sheet.header.size()), "=2*3", nullptr, 6);
        }
        first = false;
    }
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

void writeXls(const QString& path, const std::vector<FixtureSheet>& sheets)
{
    QJsonArray layout;
    for (const FixtureSheet& sheet : sheets) {
        QJsonArray rows;
        for (const FixtureRow& row : sheet.rows) {
            QJsonArray cells;
            for (const FixtureCell& cell : row) {
                if (const auto* text = std::get_if<QString>(&cell))
                    cells.append(QJsonArray{QStringLiteral("t"), *text});
                else if (const auto* number = std::get_if<double>(&cell))
                    cells.append(QJsonArray{QStringLiteral("n"), *number});
                else {
                    const QDate date = std::get<QDate>(cell);
                    cells.append(QJsonArray{QStringLiteral("d"), QJsonArray{date.year(), date.month(), date.day()}});
                }
            }
            rows.append(cells);
        }
        layout.append(QJsonObject{{QStringLiteral("name"), sheet.name},
                                {QStringLiteral("header"), QJsonArray::fromStringList(sheet.header)},
                                {QStringLiteral("rows"), rows}});
    }
    QTemporaryDir dir;
    const QString layoutPath = dir.filePath(QStringLiteral("layout.json"));
    const QString scriptPath = dir.filePath(QStringLiteral("write_xls.py"));
    writeBytes(layoutPath, QJsonDocument(layout).toJson());
    writeBytes(scriptPath, QByteArray(kXlwtScript));
    QProcess python;
    // Debian's interpreter, which the python3-xlwt package serves (not one of a user's own).
    python.start(QStringLiteral("/usr/bin/python3"), {scriptPath, layoutPath, path});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

void damageXlsSheetList(const QString& path, int which)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    qsizetype at = -1;
    for (int i = 0; i <= which; ++i) {
        at = bytes.indexOf(QByteArray("\x85\x00", 2), at + 1);
        ASSERT_GE(at, 0);
    }
    bytes[at] = '\x86';
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace qel::test
