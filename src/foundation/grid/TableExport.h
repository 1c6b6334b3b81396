#pragma once

#include "foundation/core/Value.h"
#include "foundation/grid/GridLayout.h"

#include <QString>

#include <functional>
#include <vector>

namespace qel {

class RecordSet;

// One exported column: a visible grid column in display order.
struct ExportColumn {
    QString fieldName;
    QString title;
    int field = -1;  // index in the RecordSet
    Value::Type type = Value::Type::Text;
    QString displayFormat;
    int alignment = 0;
    int width = 64;
};

// What an export writes: the rows of a RecordSet's view in its order, the grid's visible
// columns, titled with the field names.
struct ExportSource {
    const RecordSet* set = nullptr;
    std::vector<ExportColumn> columns;
    QString tableName;  // for the SQL export
    // The delimited text is meant for a spreadsheet and back into the program's import: each
    // cell as spreadsheetCellText gives it.
    bool spreadsheetCells = false;
};
ExportSource makeExportSource(const RecordSet& set, const std::vector<GridColumnDef>& columns,
                              const QString& tableName = {});

enum class ExportFormat { Xls, Xlsx, Pdf, Ods, TextTab, TextSemicolon, Sql, SpreadsheetXml, Clipboard };

// A value as the text exports write it: numbers without thousands separators and with a
// decimal comma, money with every decimal it has (at least two), dates dd.MM.yyyy.
QString exportText(const Value& value);

// Delimited text: a title row, then one line per row, each ended by CR LF. Only values that
// hold the separator, a double quote or a line break are quoted (inner quotes doubled), so a
// value can never shift the columns. A text that begins with "=", "+", "-" or "@" and is no
// number gets a leading "'", so that a spreadsheet opening the file does not run it as a
// formula ("-12,50" stays a number; a lone "-" stays as it is).
QString neutralizedCell(const QString& text);
// A cell of the file a spreadsheet opens and the program imports again: a text that reads
// completely as a number is put into single quotes (so that the spreadsheet keeps it as text,
// leading zeros included); line feeds become "|" (the import turns them back) and carriage
// returns are dropped, so a value stays on its row.
QString spreadsheetCellText(const QString& text, bool isTextField = true);
// One value of a delimited line: as it is, or in double quotes (inner quotes doubled) when it
// holds the separator, a double quote or a line break.
QString delimitedField(const QString& text, QChar separator);
QString delimitedText(const ExportSource& source, QChar separator, bool titleRow = true);
// Insert statements for the rows (texts quoted with ', numbers with a point), ended by
// "COMMIT;". Only names the data carries are written as identifiers, checked as such.
QString sqlInsertText(const ExportSource& source);

// Writes a file through a temporary file in the same folder that replaces the target only
// when it is complete: a failed export leaves no half file under the chosen name (and an
// existing file as it was). `write` gets the temporary path and throws on failure. What the
// program writes holds names, addresses and amounts: the file has mode 0600 from its first
// byte, whatever the umask and the mode of a file it replaces.
void writeFileAtomically(const QString& target, const std::function<void(const QString& tempPath)>& write);

// Exports to a file (a missing folder is created): delimited text as UTF-8 with a byte-order mark (spreadsheets take the
// umlauts right), xlsx through libxlsxwriter (numbers and money as numbers, dates as dates),
// PDF through Qt's PDF writer (landscape A4, title row on every page, column and row lines),
// OpenDocument spreadsheet (a zip with content.xml) and the XML spreadsheet of Office 2003
// (numbers and dates as values in both). Throws qel::Error naming the file and the reason
// when it cannot be written.
void exportToFile(const ExportSource& source, ExportFormat format, const QString& fileName);

// The export assistant's text file: any separator, with or without the title row, as UTF-8
// (with a byte-order mark) or as ISO-8859-1 for old programs.
struct DelimitedOptions {
    QChar separator = QLatin1Char(';');
    bool titleRow = true;
    bool latin1 = false;
};
// The file is the owner's alone (a grid's rows are members, plots, invoices).
void exportDelimited(const ExportSource& source, const DelimitedOptions& options, const QString& fileName);

// The export folder of the settings (QEL/EXPORTDIR), which the main window sets at the start
// and when the setting changes; until it does (or when the setting is empty) the folder
// defaultExportFolder().
QString sharedExportFolder();
void setSharedExportFolder(const QString& folder);
// "QEL-Export" in the user's home: visible in every file manager and file dialog.
QString defaultExportFolder();

// Pieces used by exportToFile, for callers that write the formats themselves.
void writeXlsx(const ExportSource& source, const QString& path);
// The format of Office 97 to 2003 (BIFF8 in an OLE2 file): at most 65,536 rows and 256 columns.
void writeXls(const ExportSource& source, const QString& path);
void writePdf(const ExportSource& source, const QString& path, const QString& title = {});
void writeOds(const ExportSource& source, const QString& path, const QString& sheetName = {});
QByteArray spreadsheetXml(const ExportSource& source, const QString& sheetName = {});

} // namespace qel
