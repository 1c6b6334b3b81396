/*
 * Writes the grid's rows into an xlsx workbook through libxlsxwriter. The titles go in bold on row
 * 0 and each record goes on the next row. Integers, doubles and money are written as numbers, with
 * a number format built from the column's display format. Dates, date-times and times are written
 * as datetimes, and every other value as the text exportText gives. Workbook owns the
 * libxlsxwriter handle until close() hands it over. Any libxlsxwriter error becomes an Error
 * naming the path and libxlsxwriter's reason.
 */
#include "foundation/grid/TableExport.h"

#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/grid/DisplayFormat.h"
#include "foundation/util/CNumberFormat.h"

#include <QFile>

#include <xlsxwriter.h>

#include <map>

namespace qel {

namespace {

// The spreadsheet's own number format for a grid display format: ",0.00" → "#,##0.00".
std::string excelNumberFormat(const ExportColumn& column, const Value& value)
{
    // Example with an empty display format: an Int gets "#,##0" and any other number gets
    // "#,##0.00". With no thousands flag, 1 minimum and 3 maximum decimals give "0.0##".
    NumberFormat f = NumberFormat::parse(column.displayFormat);
    if (column.displayFormat.isEmpty()) {
        f.thousands = true;
        f.minDecimals = f.maxDecimals = value.type() == Value::Type::Int ? 0 : 2;
    }
    // Raising maxDecimals to minDecimals keeps the count of optional '#' digits below from going
    // negative, so money shows at least its fixed decimals.
    if (value.type() == Value::Type::Money)
        f.maxDecimals = std::max(f.maxDecimals, f.minDecimals);
    std::string text = f.thousands ? "#,##0" : "0";
    if (f.maxDecimals > 0) {
        text += '.';
        text += std::string(size_t(f.minDecimals), '0');
        text += std::string(size_t(f.maxDecimals - f.minDecimals), '#');
    }
    return text;
}

// Owns the lxw_workbook. The destructor closes it only when close() was never reached, for example
// after a throw, so the handle is freed exactly once.
class Workbook {
public:
    explicit Workbook(const QString& path)
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_FALSE;
        options.tmpdir = nullptr;
        m_book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    }
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book);  // only after a failure; frees the memory
    }
    lxw_workbook* get() const { return m_book; }
    lxw_error close()
    {
        // The handle is cleared before closing, so the destructor will not close it a second time
        // even when workbook_close reports an error.
        lxw_workbook* book = m_book;
        m_book = nullptr;
        return workbook_close(book);
    }

private:
    lxw_workbook* m_book = nullptr;
};

} // namespace

void writeXlsx(const ExportSource& source, const QString& path)
{
    const QString failed = QStringLiteral("Die Excel-Datei %1 konnte nicht geschrieben werden.").arg(path);
    // Declared before book, so it is destroyed after it and still lives during the close in
    // Workbook's destructor after a throw.
    const CNumberFormat numbers;  // the workbook's numbers are written when it is closed
    Workbook book(path);
    if (!book.get())
        throw Error(failed);
    lxw_worksheet* sheet = workbook_add_worksheet(book.get(), nullptr);
    if (!sheet)
        throw Error(failed);

    lxw_format* title = workbook_add_format(book.get());
    format_set_bold(title);
    lxw_format* dateFormat = workbook_add_format(book.get());
    format_set_num_format(dateFormat, "dd.mm.yyyy");
    lxw_format* dateTimeFormat = workbook_add_format(book.get());
    format_set_num_format(dateTimeFormat, "dd.mm.yyyy hh:mm:ss");
    lxw_format* timeFormat = workbook_add_format(book.get());
    format_set_num_format(timeFormat, "hh:mm:ss");
    std::map<std::string, lxw_format*> numberFormats;
    // Caches one lxw_format per format string, so each distinct number format is added to the
    // workbook once, however many cells use it.
    auto numberFormat = [&](const std::string& text) {
        auto it = numberFormats.find(text);
        if (it == numberFormats.end()) {
            lxw_format* f = workbook_add_format(book.get());
            format_set_num_format(f, text.c_str());
            it = numberFormats.emplace(text, f).first;
        }
        return it->second;
    };

    // Turns any libxlsxwriter error into an Error carrying the failure text and libxlsxwriter's
    // message; the Workbook destructor then closes the book.
    auto check = [&](lxw_error e) {
        if (e != LXW_NO_ERROR)
            throw Error(failed + QLatin1Char('\n') + QString::fromUtf8(lxw_strerror(e)));
    };

    for (size_t c = 0; c < source.columns.size(); ++c) {
        const ExportColumn& col = source.columns[c];
        check(worksheet_write_string(sheet, 0, lxw_col_t(c), col.title.toUtf8().constData(), title));
        // The width becomes col.width / 7.0 with a floor of 8. The default 64 gives about 9.1, and
        // any width under 56 gives 8.
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::max(8.0, col.width / 7.0), nullptr);
    }
    const RecordSet& set = *source.set;
    for (int row = 0; row < set.rowCount(); ++row) {
        // Record rows start at spreadsheet row 1 because row 0 holds the titles.
        const lxw_row_t r = lxw_row_t(row + 1);
        for (size_t c = 0; c < source.columns.size(); ++c) {
            const ExportColumn& col = source.columns[c];
            const Value v = set.value(row, col.field);
            const lxw_col_t x = lxw_col_t(c);
            switch (v.type()) {
            // An empty value writes no cell, so the spreadsheet shows a blank.
            case Value::Type::Empty:
                break;
            case Value::Type::Int:
            case Value::Type::Double:
            case Value::Type::Money:
                // The format is chosen per value rather than per column, so an Int and a Double in
                // the same column can get different formats.
                check(worksheet_write_number(sheet, r, x, v.toDouble(), numberFormat(excelNumberFormat(col, v))));
                break;
            case Value::Type::Date:
            case Value::Type::DateTime:
            case Value::Type::Time: {
                // The date 1899-12-31 only serves to build dt for a Time. The date fields of d are
                // filled only for other types and otherwise stay zero, as value-initialized.
                const QDateTime dt = v.type() == Value::Type::Date ? QDateTime(v.toDate(), QTime(0, 0))
                    : v.type() == Value::Type::Time                ? QDateTime(QDate(1899, 12, 31), v.toTime())
                                                                   : v.toDateTime();
                lxw_datetime d{};
                if (v.type() != Value::Type::Time) {
                    d.year = dt.date().year();
                    d.month = dt.date().month();
                    d.day = dt.date().day();
                }
                d.hour = dt.time().hour();
                d.min = dt.time().minute();
                // Milliseconds go into the fractional seconds: 12 s 250 ms gives 12.25.
                d.sec = dt.time().second() + dt.time().msec() / 1000.0;
                lxw_format* f = v.type() == Value::Type::Date ? dateFormat
                    : v.type() == Value::Type::Time          ? timeFormat
                                                             : dateTimeFormat;
                check(worksheet_write_datetime(sheet, r, x, &d, f));
                break;
            }
            default:
                check(worksheet_write_string(sheet, r, x, exportText(v).toUtf8().constData(), nullptr));
                break;
            }
        }
    }
    // The file is written at this close; its error is reported like any other, and the destructor
    // then has nothing left to close.
    check(book.close());
}

} // namespace qel
