#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace qel::exchange {

// One cell as a spreadsheet or a delimited file holds it.
struct SheetCell {
    enum class Kind : quint8 { Empty, Text, Number, Date, Boolean };
    // kind and boolean side by side keep a cell small: a sheet may hold millions of them
    Kind kind = Kind::Empty;
    bool boolean = false;
    QString text;
    double number = 0;
    QDateTime date;   // a date cell; the time is midnight for a plain date

    static SheetCell ofText(const QString& value) { SheetCell c; c.kind = value.isEmpty() ? Kind::Empty : Kind::Text; c.text = value; return c; }
    static SheetCell ofNumber(double value) { SheetCell c; c.kind = Kind::Number; c.number = value; return c; }
    static SheetCell ofDate(const QDateTime& value) { SheetCell c; c.kind = Kind::Date; c.date = value; return c; }
    static SheetCell ofBoolean(bool value) { SheetCell c; c.kind = Kind::Boolean; c.boolean = value; return c; }
};

// A cell that a row holds, with its column (the position of its name in the header, from 0).
struct SheetColumnCell {
    int column = 0;
    SheetCell cell;
};

// One row below the header: its number in the file (the header is row 1) and the cells it holds.
// Only cells with a value are kept, so a row takes what the file holds in it, however many
// columns the header names.
class SheetRow {
public:
    int line = 0;

    // The cell in a column; an empty one where the row holds none. Takes time by the cells the
    // row holds, not by the header's width.
    const SheetCell& cell(int column) const;
    // Puts a cell into its column, replacing the one there; an empty cell clears the column.
    void set(int column, SheetCell cell);
    // The cells held, by column ascending.
    const std::vector<SheetColumnCell>& held() const { return m_cells; }
    std::vector<SheetColumnCell>& held() { return m_cells; }

private:
    std::vector<SheetColumnCell> m_cells;
};

// A sheet or a delimited file: the column names of its first row and the rows below.
// Rows a reader could not take (more fields than the header) are listed in `refused`, each a
// German line naming the row.
struct SheetData {
    QStringList header;
    std::vector<SheetRow> rows;
    QStringList refused;
};

// The text a cell stands for in the review table and for the import rules: numbers as the
// decimal text of the 15 digits a spreadsheet shows ("12.34", "1067", "0.3"), dates as
// dd.MM.yyyy (with the time when there is one), booleans as WAHR/FALSCH.
QString cellText(const SheetCell& cell);

// The texts of a row's first `columns` columns, an empty one where it holds no cell.
QStringList rowTexts(const SheetRow& row, int columns);

// The type name of a column as the column list shows it, from the kinds of its cells.
QString columnTypeName(const SheetData& data, int column);

// A number format that shows a date or time: a code with day, month, year, hour or second
// letters outside quoted text and [colour] brackets.
bool isDateFormatCode(const QString& code);
// Whether a spreadsheet's built-in number format (by its number) shows a date or time.
bool isBuiltInDateFormat(int id);

// The largest serial a spreadsheet shows as a date: 31.12.9999.
inline constexpr double LastDateSerial = 2958465.0;
// The date and time a spreadsheet's serial number stands for, counted from 1900 (with the day
// 29.02.1900 that never was) or from 1904.
QDateTime serialToDateTime(double serial, bool base1904);

// Bytes of the Windows-1252 code page as text.
QString windows1252Text(QByteArrayView bytes);

// A workbook that lists no sheet it can read: "Die Datei ... enthält kein lesbares Tabellenblatt".
QString noReadableSheet(const QString& path);

// A cell of a sheet that cannot be read as what it claims to be: "Zeile 3, Spalte B: " + why
// (rows from 1, columns from 0).
QString sheetCellProblem(int row, int column, const QString& why);

} // namespace qel::exchange
