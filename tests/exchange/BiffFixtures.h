#pragma once

// Writes small .xls workbooks record by record, for cells the spreadsheet writers the other
// fixtures use cannot make: formulas with or without their saved results, empty texts.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qel::test {

// One worksheet of an Excel 97-2003 workbook (BIFF8), its cells added in the order a
// spreadsheet program writes them (row by row, left to right).
class BiffSheetWriter {
public:
    // A text cell through the shared string table; an empty text too (a string of no characters).
    void text(int row, int column, const QString& value);
    void number(int row, int column, double value);
    // Formula cells with the result the program saved: a number; a text in the STRING record
    // that follows; an empty text; a truth value.
    void formulaNumber(int row, int column, double result);
    void formulaText(int row, int column, const QString& result);
    void formulaEmptyText(int row, int column);
    void formulaBoolean(int row, int column, bool result);
    // A formula whose text result is announced but whose STRING record is missing, as a writer
    // that never computed it leaves it.
    void formulaWithoutResult(int row, int column);

    // Records of no content and of a type no reader takes, after the cells so far.
    void emptyRecords(int count);
    // Shared strings of no characters that no cell refers to.
    void unreferencedEmptyStrings(int count);

    // The workbook with this sheet, under `name`, in an OLE2 compound file.
    void write(const QString& path, const QString& name) const;

private:
    void formula(int row, int column, const QByteArray& result);

    QStringList m_strings;
    QByteArray m_cells;  // the sheet's cell records
};

} // namespace qel::test
