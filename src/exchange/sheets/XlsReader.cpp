#include "exchange/sheets/XlsReader.h"

#include "foundation/core/Error.h"

#include <QFile>
#include <QList>

#include <utility>
#include <freexl.h>

namespace qel::exchange {

namespace {

// An open workbook, closed with the object.
class XlsWorkbook {
public:
    explicit XlsWorkbook(const QString& path) : m_path(path)
    {
        const int rc = freexl_open(QFile::encodeName(path).constData(), &m_handle);
        if (rc != FREEXL_OK) {
            if (m_handle)
                freexl_close(m_handle);
            m_handle = nullptr;
            throw Error(QStringLiteral("Die Datei %1 ist keine lesbare Excel-Datei (Excel-97 bis 2003).").arg(path));
        }
    }
    ~XlsWorkbook() { if (m_handle) freexl_close(m_handle); }
    XlsWorkbook(const XlsWorkbook&) = delete;
    XlsWorkbook& operator=(const XlsWorkbook&) = delete;

    // The sheets whose names can be read, each with its number in the workbook. A damaged
    // workbook may list none: it is named so, instead of showing an empty choice.
    QList<std::pair<unsigned short, QString>> sheets() const
    {
        unsigned int count = 0;
        QList<std::pair<unsigned short, QString>> found;
        if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) == FREEXL_OK) {
            for (unsigned int i = 0; i < count && i <= 0xFFFF; ++i) {
                const char* name = nullptr;
                const auto index = static_cast<unsigned short>(i);
                if (freexl_get_worksheet_name(m_handle, index, &name) == FREEXL_OK && name)
                    found.append({index, QString::fromUtf8(name)});
            }
        }
        if (found.isEmpty())
            throw Error(noReadableSheet(m_path));
        return found;
    }

    const void* handle() const { return m_handle; }

private:
    QString m_path;
    const void* m_handle = nullptr;
};

QDateTime xlsDateTime(const char* text)
{
    const QString value = QString::fromUtf8(text);
    QDateTime stamp = QDateTime::fromString(value, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!stamp.isValid())
        stamp = QDateTime(QDate::fromString(value, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return stamp;
}

SheetCell xlsCell(const FreeXL_CellValue& value, unsigned int row, unsigned short column)
{
    switch (value.type) {
    case FREEXL_CELL_INT:
        return SheetCell::ofNumber(double(value.value.int_value));
    case FREEXL_CELL_DOUBLE:
        return SheetCell::ofNumber(value.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return SheetCell::ofText(QString::fromUtf8(value.value.text_value));
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME: {
        const QDateTime stamp = xlsDateTime(value.value.text_value);
        if (!stamp.isValid())
            throw Error(sheetCellProblem(int(row) + 1, column, QStringLiteral("Der Wert %1 der Datumszelle ist kein Datum.")
                                                                   .arg(QString::fromUtf8(value.value.text_value))));
        return SheetCell::ofDate(stamp);
    }
    case FREEXL_CELL_TIME:
        return SheetCell::ofText(QString::fromUtf8(value.value.text_value));
    default:
        return {};
    }
}

} // namespace

QStringList xlsSheetNames(const QString& path)
{
    QStringList names;
    for (const auto& sheet : XlsWorkbook(path).sheets())
        names.append(sheet.second);
    return names;
}

SheetData readXlsSheet(const QString& path, const QString& sheet)
{
    XlsWorkbook workbook(path);
    int index = -1;
    for (const auto& listed : workbook.sheets()) {
        if (listed.second == sheet && index < 0)
            index = listed.first;
    }
    if (index < 0)
        throw Error(QStringLiteral("Das Tabellenblatt %1 gibt es in der Datei nicht.").arg(sheet));
    if (freexl_select_active_worksheet(workbook.handle(), static_cast<unsigned short>(index)) != FREEXL_OK)
        throw Error(QStringLiteral("Das Tabellenblatt %1 kann nicht gelesen werden.").arg(sheet));
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(workbook.handle(), &rows, &columns) != FREEXL_OK)
        throw Error(QStringLiteral("Das Tabellenblatt %1 kann nicht gelesen werden.").arg(sheet));
    SheetData data;
    for (unsigned int r = 0; r < rows; ++r) {
        SheetRow row;
        row.line = int(r) + 1;
        const unsigned short width = r == 0 ? columns : static_cast<unsigned short>(data.header.size());
        for (unsigned short c = 0; c < width; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(workbook.handle(), r, c, &value) == FREEXL_OK)
                row.set(c, xlsCell(value, r, c));
        }
        if (r == 0) {
            data.header = rowTexts(row, columns);
            for (QString& name : data.header)
                name = name.trimmed().toUpper();
            while (!data.header.isEmpty() && data.header.last().isEmpty())
                data.header.removeLast();
            continue;
        }
        if (!row.held().empty())
            data.rows.push_back(std::move(row));
    }
    if (data.header.isEmpty())
        throw Error(QStringLiteral("Das Tabellenblatt %1 enthält keine Kopfzeile mit Spaltennamen.").arg(sheet));
    return data;
}

} // namespace qel::exchange
