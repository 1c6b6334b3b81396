/*
 * Turns record sets into semicolon-separated files in the context's export folder. For the tables
 * the spreadsheet import reads back, it runs a select into the temporary table TEMP, tells the
 * user about the layout, and then either writes and opens the file or shows TEMP in a table
 * window. WriteExportFile builds one column per field, ExcelExport adds the opening, and
 * ExcelExport_SpezTab drives the whole dialog and drops TEMP afterwards.
 */
#include "reports/TableExports.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/grid/TableExport.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/tempdb/TempDatabase.h"

#include <QDir>

namespace qel {

namespace {

const QString kTemp = QStringLiteral("TEMP");

QString layoutNotice(const QString& fileName)
{
    QString text = QStringLiteral("ACHTUNG!\nDie erzeugte Exporttabelle darf in ihrem Aufbau nicht geändert werden,\n"
                                  "wenn später die Daten wieder importiert werden sollen!\n"
                                  "Die Reihenfolge, Anzahl und Titel der Spalten darf also nicht geändert werden,\n"
                                  "ansonsten ist kein Import mehr möglich.");
    // Matched case-insensitively through toUpper, so "zaehler_liste.csv" also gets the meter
    // warning.
    if (fileName.toUpper().contains(QLatin1String("ZAEHLER")))
        text += QStringLiteral("\n\nBitte beachten Sie, wenn Sie Zähler über diesen Weg deaktivieren, "
                               "sind diese Zähler danach nicht mehr in Ableselisten verfügbar!");
    return text;
}

} // namespace

QString WriteExportFile(AppContext& context, const RecordSet& ds, const QString& fn, bool holdsBankData)
{
    ExportSource source;
    source.set = &ds;
    source.spreadsheetCells = true;
    // One column per field, in field order and titled with the field name, so the file's columns
    // are exactly the set's fields.
    for (int i = 0; i < ds.fieldCount(); ++i) {
        ExportColumn column;
        column.fieldName = ds.field(i).name;
        column.title = column.fieldName;
        column.field = i;
        column.type = ds.field(i).type;
        source.columns.push_back(column);
    }
    const QString path = QDir(context.exportDir()).filePath(fn);
    // Every table handed out here lists members, plots or their readings: the owner's alone.
    exportToFile(source, ExportFormat::TextSemicolon, path);
    // The notice appears only for bank data and only after the file was written; a failed write
    // throws before it.
    if (holdsBankData)
        context.prompter().information(QStringLiteral("Die Datei enthält Bankdaten und ist nur für Sie lesbar gespeichert "
                                                      "unter:\n%1").arg(QDir::toNativeSeparators(path)));
    return path;
}

QString ExcelExport(AppContext& context, const RecordSet& ds, const QString& fn, bool holdsBankData)
{
    const QString path = WriteExportFile(context, ds, fn, holdsBankData);
    // The file is opened only after WriteExportFile returned, never after it threw.
    context.showDocument(path);
    return path;
}

QString SpreadsheetOrTableQuestion()
{
    return QStringLiteral("Daten als Tabelle anzeigen und exportieren (kein Excel erforderlich)\n"
                          "oder direkt an Excel übergeben (erfordert installiertes Excel!)?\n"
                          "Direkt an Excel übergeben ?");
}

QString ExcelExport_SpezTab(AppContext& context, const QString& cmd, const QString& fn,
                            const SpezTabOptions& options)
{
    TADBs& temp = context.tempTables();
    Prompter& prompter = context.prompter();
    QString written;
    try {
        RecordSet rows;
        {
            // The wait cursor is scoped to the query, so it is gone before the user is asked
            // anything.
            WaitCursor wait;
            temp.CreateIBSQLResult(context.mainDatabase(), kTemp, cmd, options.params);
            rows.open(temp.readQuery(QStringLiteral("select * from TEMP")));
        }
        const bool hasRows = !rows.isEmpty();
        if (hasRows)
            prompter.information(layoutNotice(fn));
        else
            prompter.information(QStringLiteral("Nichts gefunden"));
        if (prompter.confirm(SpreadsheetOrTableQuestion())) {
            // Answering yes when there are no rows writes nothing and returns an empty path.
            if (hasRows)
                written = ExcelExport(context, rows, fn, options.holdsBankData);
        } else {
            context.showTempTable(kTemp, QStringLiteral("Export: %1").arg(fn));
        }
    } catch (const std::exception& e) {
        // Any std::exception, Error included, is shown here, and the drop below still runs.
        prompter.error(userMessage(e));
    }
    try {
        // Runs after success and failure alike; an Error, as from a TEMP that was never created,
        // is ignored.
        temp.dropTable(kTemp);
    } catch (const Error&) {
        // Nothing to remove.
    }
    return written;
}

} // namespace qel
