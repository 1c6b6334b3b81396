/*
 * Turns a prepared report into files. PDF goes straight to writePdf. Every other format first
 * passes through reportGrid, which flattens the text items of all pages into one table. Rows come
 * from vertical position; columns are shared by all pages and found by clustering the items' left
 * edges. Each cell keeps the field type of the texts it holds. The CSV, plain text, RTF and XLSX
 * writers then read the grid's rows, column lefts and page starts, and throw qel::Error with a
 * German message when their file cannot be written.
 */
#include "reports/ReportExport.h"

#include "foundation/core/Error.h"
#include "foundation/core/Money.h"
#include "foundation/grid/TableExport.h"
#include "foundation/util/CNumberFormat.h"
#include "foundation/util/PrivateFile.h"
#include "reports/ReportRenderer.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace qel::reports {

namespace {

// Texts whose tops differ by at most this much share a row, so small baseline offsets between
// objects of one band do not split it.
constexpr double RowTolerance = 1.0;    // mm
// A left edge more than this past the start of the last column opens a new column; nearer edges
// join that column.
constexpr double ColumnTolerance = 1.5; // mm

// One printed text waiting to be placed: its position on the page, its text and the type of the
// field it was printed from.
struct Cell {
    double top, left;
    QString text;
    Value::Type type;
};

} // namespace

// Only text and rich-text items with non-blank text become cells. Lines, frames, pictures, QR
// codes and check boxes are dropped. Column lefts are gathered over all pages, so a column has the
// same index on every page.
ReportGrid reportGrid(const PreparedReport& report)
{
    ReportGrid grid;
    std::vector<std::vector<Cell>> pages;
    std::vector<double> lefts;
    for (const PreparedPage& page : report.pages) {
        std::vector<Cell> cells;
        for (const PreparedItem& item : page.items) {
            if ((item.kind != ItemKind::Text && item.kind != ItemKind::RichText) || item.text.trimmed().isEmpty())
                continue;
            cells.push_back({item.rect.top(), item.rect.left(), item.text, item.fieldType});
            lefts.push_back(item.rect.left());
        }
        // Cells are ordered by row first, with tops within RowTolerance counting as level, and
        // then from left to right. This order is what lets the loop below open a row only when a
        // top moves past the row's first top.
        std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
            return a.top < b.top - RowTolerance || (std::abs(a.top - b.top) <= RowTolerance && a.left < b.left);
        });
        pages.push_back(std::move(cells));
    }
    std::sort(lefts.begin(), lefts.end());
    // Clustering compares each edge with the column's first edge, not with the previous edge. For
    // example, lefts 10, 11, 12 and 30 give columns 10, 12 and 30, because 11 is within 1.5 of 10
    // but 12 is 2 past it.
    for (double l : lefts)
        if (grid.columnLefts.empty() || l - grid.columnLefts.back() > ColumnTolerance)
            grid.columnLefts.push_back(l);
    // Picks the last column starting no further right than left plus ColumnTolerance. With columns
    // 10, 12 and 30, a left of 11 lands in column 12 and a left of 29 in column 30. The default 0
    // is only reached by a grid without columns.
    auto columnOf = [&](double left) {
        int best = 0;
        for (size_t i = 0; i < grid.columnLefts.size(); ++i)
            if (grid.columnLefts[i] <= left + ColumnTolerance)
                best = int(i);
        return best;
    };
    const int columns = int(grid.columnLefts.size());
    for (const auto& cells : pages) {
        // The first row index of each page, read later to put page breaks between pages.
        grid.pageStarts.push_back(int(grid.rows.size()));
        double rowTop = -1e9;
        for (const Cell& cell : cells) {
            // The third test forces a new row for a page's first cell, even when its top is level
            // with the last row of the page before.
            if (grid.rows.empty() || cell.top - rowTop > RowTolerance || int(grid.rows.size()) == grid.pageStarts.back()) {
                // Every row has one entry per column, and at least one, so a report with no texts
                // still indexes cell 0 safely.
                grid.rows.emplace_back(QStringList(std::max(columns, 1)));
                grid.types.emplace_back(size_t(std::max(columns, 1)), Value::Type::Empty);
                rowTop = cell.top;
            }
            const int column = columnOf(cell.left);
            QString& target = grid.rows.back()[column];
            Value::Type& type = grid.types.back()[size_t(column)];
            // Texts that meet in one cell keep a field's type only when they agree on it.
            type = target.isEmpty() ? cell.type : type == cell.type ? type : Value::Type::Empty;
            target = target.isEmpty() ? cell.text : target + u' ' + cell.text;
        }
    }
    return grid;
}

namespace {

// Semicolons separate fields. A field holding a semicolon or a quote is quoted, with its quotes
// doubled: a"b;c becomes "a""b;c". Line breaks become spaces so each grid row stays one line.
QString csvField(const QString& text)
{
    QString t = text;
    t.replace(u'\n', u' ');
    if (t.contains(u';') || t.contains(u'"')) {
        t.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return u'"' + t + u'"';
    }
    return t;
}

QString rtfEscape(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (c == u'\\' || c == u'{' || c == u'}')
            out += u'\\' + QString(c);
        else if (c == u'\n')
            out += QStringLiteral("\\line ");
        else if (u < 128)
            out += c;
        else
            out += QStringLiteral("\\u%1?").arg(qint16(u));
    }
    return out;
}

// A report's pages hold names, addresses and amounts: its files are the owner's alone.
void writeText(const QString& fileName, const QByteArray& bytes)
{
    QSaveFile file(fileName);
    // QSaveFile replaces the target only when commit succeeds, so a failed or short write leaves
    // any old file as it was.
    if (!openPrivate(file) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(fileName));
}

// A number as the report shows it (1.234,56; -7; 0,5). Digits with a leading zero ("01067", "0815",
// "03511234567") are postcodes, member or phone numbers: they stay texts, zeros and all.
std::optional<double> germanNumber(const QString& text)
{
    // The integer part is 0, or has no leading zero: either grouped in threes by points, or
    // ungrouped. So 1.234,56, 1234 and 0,5 match, while 01067 and 12.34 do not.
    static const QRegularExpression number(
        QStringLiteral("^-?(0|[1-9]\\d{0,2}(\\.\\d{3})*|[1-9]\\d*)(,\\d+)?$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return std::nullopt;
    // The thousands points are removed before Money::parse reads the text; a text it refuses stays
    // a text.
    if (auto m = Money::parse(QString(t).remove(u'.')))
        return m->toDouble();
    return std::nullopt;
}

// A date as the report prints a date field (19.06.1947). Days before 1900 have no date in the
// spreadsheet's calendar: they stay texts.
std::optional<QDate> printedDate(const QString& text)
{
    static const QRegularExpression date(QStringLiteral("^\\d{2}\\.\\d{2}\\.\\d{4}$"));
    const QString t = text.trimmed();
    if (!date.match(t).hasMatch())
        return std::nullopt;
    // A text of the right shape but no real day, such as 31.02.2020, is left as a text.
    const QDate day = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
    if (!day.isValid() || day.year() < 1900)
        return std::nullopt;
    return day;
}

// A number as a number field prints it: thousands points and a decimal comma, leading zeros
// allowed, a currency sign after it (1.234,56 €).
std::optional<double> printedNumber(const QString& text)
{
    // Unlike germanNumber, this allows leading zeros and a trailing euro sign. For example,
    // 1.234,56 € loses the sign, becomes 1234.56 once the points go and the comma turns into a
    // point, and the C locale reads it as 1234.56.
    static const QRegularExpression number(QStringLiteral("^-?(\\d{1,3}(\\.\\d{3})+|\\d+)(,\\d+)?$"));
    QString t = text.trimmed();
    if (t.endsWith(u'€'))
        t = t.chopped(1).trimmed();
    if (!number.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(t.remove(u'.').replace(u',', u'.'), &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

void writeDateCell(lxw_worksheet* sheet, size_t r, int c, const QDate& day, lxw_format* format)
{
    // Only the date parts are set; the time stays zero, so the cell holds midnight of that day.
    lxw_datetime d{};
    d.year = day.year();
    d.month = day.month();
    d.day = day.day();
    worksheet_write_datetime(sheet, lxw_row_t(r), lxw_col_t(c), &d, format);
}

void writeTextCell(lxw_worksheet* sheet, size_t r, int c, const QString& text)
{
    worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), text.toUtf8().constData(), nullptr);
}

void writeXlsx(const ReportGrid& grid, const QString& fileName)
{
    // The workbook is built in the temporary file that writeFileAtomically hands over, not in
    // fileName itself.
    writeFileAtomically(fileName, [&](const QString& temp) {
        const CNumberFormat numbers;  // the workbook's numbers are written when it is closed
        const QByteArray path = temp.toLocal8Bit();
        lxw_workbook* workbook = workbook_new(path.constData());
        if (!workbook)
            throw Error(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(fileName));
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Report");
        lxw_format* numberFormat = workbook_add_format(workbook);
        format_set_num_format(numberFormat, "#,##0.00");
        // Dates as the windows' own export shows them.
        lxw_format* dateFormat = workbook_add_format(workbook);
        format_set_num_format(dateFormat, "dd.mm.yyyy");
        // Numbers printed with a decimal comma get two decimals and thousands separators. Whole
        // numbers such as 7 keep the general format.
        auto writeNumber = [&](size_t r, int c, double n, const QString& text) {
            worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), n, text.contains(u',') ? numberFormat : nullptr);
        };
        for (size_t r = 0; r < grid.rows.size(); ++r) {
            for (int c = 0; c < grid.rows[r].size(); ++c) {
                const QString& text = grid.rows[r][c];
                if (text.isEmpty())
                    continue;
                // A cell printed from one field takes that field's type, in every row alike: a
                // postcode or plot number of a text field stays a text, whatever its digits.
                switch (grid.types.empty() ? Value::Type::Empty : grid.types[r][size_t(c)]) {
                case Value::Type::Int:
                case Value::Type::Money:
                case Value::Type::Double:
                    if (auto n = printedNumber(text))
                        writeNumber(r, c, *n, text);
                    else
                        writeTextCell(sheet, r, c, text);
                    continue;
                case Value::Type::Date:
                case Value::Type::DateTime:
                    if (auto day = printedDate(text))
                        writeDateCell(sheet, r, c, *day, dateFormat);
                    else
                        writeTextCell(sheet, r, c, text);
                    continue;
                case Value::Type::Empty:
                    // Cells with no field type, or with texts from fields of different types, fall
                    // through to the reading below.
                    break;
                default:
                    writeTextCell(sheet, r, c, text);
                    continue;
                }
                // Titles, sums and texts of several fields: read by their look.
                if (auto day = printedDate(text))
                    writeDateCell(sheet, r, c, *day, dateFormat);
                else if (auto n = germanNumber(text))
                    writeNumber(r, c, *n, text);
                else
                    writeTextCell(sheet, r, c, text);
            }
        }
        // libxlsxwriter writes the file only on close, so this is where a write failure shows.
        if (workbook_close(workbook) != LXW_NO_ERROR)
            throw Error(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(fileName));
    });
}

} // namespace

void exportReport(const PreparedReport& report, ReportExportFormat format, const QString& fileName)
{
    if (format == ReportExportFormat::Pdf) {
        // PDF is drawn from the prepared pages themselves, with their layout, rather than from the
        // grid.
        writePdf(report, fileName, report.title);
        return;
    }
    const ReportGrid grid = reportGrid(report);
    switch (format) {
    case ReportExportFormat::Xlsx:
        writeXlsx(grid, fileName);
        return;
    case ReportExportFormat::Csv: {
        QString out;
        for (const QStringList& row : grid.rows) {
            QStringList fields;
            for (const QString& cell : row)
                fields << csvField(cell);
            out += fields.join(u';') + QStringLiteral("\r\n");
        }
        // The UTF-8 byte-order mark is written first. Every line has one field per column, empty
        // ones included, and ends in CRLF.
        writeText(fileName, QByteArray("\xEF\xBB\xBF") + out.toUtf8());
        return;
    }
    case ReportExportFormat::Text: {
        // Columns at their place on the page, two millimetres to a character; pages apart by
        // a form feed.
        QString out;
        size_t page = 0;
        for (size_t r = 0; r < grid.rows.size(); ++r) {
            // A while, not an if, so that a page without texts still adds its own form feed: with
            // page starts 0, 3, 3 and 5, row 3 is preceded by two. Trailing pages without texts
            // add nothing.
            while (page + 1 < grid.pageStarts.size() && int(r) == grid.pageStarts[page + 1]) {
                out += u'\f';
                ++page;
            }
            QString line;
            for (int c = 0; c < grid.rows[r].size(); ++c) {
                const QString& text = grid.rows[r][c];
                if (text.isEmpty())
                    continue;
                // A column whose left is 25 mm starts at character 13, since 12.5 rounds away from
                // zero. A text that already runs past that point is followed by just one space.
                const int at = int(std::lround(grid.columnLefts[size_t(c)] / 2.0));
                if (line.size() < at)
                    line += QString(at - line.size(), u' ');
                else if (!line.isEmpty())
                    line += u' ';
                line += QString(text).replace(u'\n', u' ');
            }
            out += line + u'\n';
        }
        writeText(fileName, out.toUtf8());
        return;
    }
    case ReportExportFormat::Rtf: {
        // Each text is set in Arial; fs20 is 10 points, since RTF counts font sizes in
        // half-points.
        QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\fs20\n");
        size_t page = 0;
        for (size_t r = 0; r < grid.rows.size(); ++r) {
            while (page + 1 < grid.pageStarts.size() && int(r) == grid.pageStarts[page + 1]) {
                out += QStringLiteral("\\page\n");
                ++page;
            }
            QStringList cells;
            for (const QString& cell : grid.rows[r])
                cells << rtfEscape(cell);
            // Trailing empty cells are dropped, while empty cells in the middle keep their tab so
            // later cells stay in their column.
            while (!cells.isEmpty() && cells.back().isEmpty())
                cells.removeLast();
            out += cells.join(QStringLiteral("\\tab ")) + QStringLiteral("\\par\n");
        }
        out += u'}';
        // Latin-1 loses nothing, because rtfEscape has already turned every non-ASCII character
        // into an escape.
        writeText(fileName, out.toLatin1());
        return;
    }
    case ReportExportFormat::Pdf:
        // PDF has already returned above, so this case does nothing.
        break;
    }
}

// Gives the description and pattern in the "Name (*.ext)" form of a file dialog filter. A value
// outside the enum gets an empty string.
QString exportFilter(ReportExportFormat format)
{
    switch (format) {
    case ReportExportFormat::Pdf: return QStringLiteral("PDF-Datei (*.pdf)");
    case ReportExportFormat::Xlsx: return QStringLiteral("Excel-Datei (*.xlsx)");
    case ReportExportFormat::Csv: return QStringLiteral("CSV-Datei (*.csv)");
    case ReportExportFormat::Rtf: return QStringLiteral("RTF-Datei (*.rtf)");
    case ReportExportFormat::Text: return QStringLiteral("Textdatei (*.txt)");
    }
    return {};
}

// Returns the extension with its leading point, matching the pattern in exportFilter.
QString exportExtension(ReportExportFormat format)
{
    switch (format) {
    case ReportExportFormat::Pdf: return QStringLiteral(".pdf");
    case ReportExportFormat::Xlsx: return QStringLiteral(".xlsx");
    case ReportExportFormat::Csv: return QStringLiteral(".csv");
    case ReportExportFormat::Rtf: return QStringLiteral(".rtf");
    case ReportExportFormat::Text: return QStringLiteral(".txt");
    }
    return {};
}

} // namespace qel::reports
