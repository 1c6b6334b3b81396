/*
 * Finds the garden-house insurance database file from the stored settings and reads one of its
 * tables by running mdb-export as a child process. ReadMdbTable checks that the file exists, runs
 * the tool with fixed date formats, and hands its UTF-8 output to ParseMdbExport. ParseMdbExport
 * splits that output with the local CSV reader, takes the first record as column names and checks
 * that every other record has as many values. Each failure becomes a qel::Error with a German
 * message, so callers see one error type.
 */
#include "foundation/data/InsuranceDatabase.h"

#include "foundation/config/Paths.h"
#include "foundation/core/Error.h"
#include "foundation/settings/Storage.h"

#include <QFileInfo>
#include <QProcess>

namespace qel {

namespace {

// The records of the text; `quoteOpen` tells whether the text ended inside quotes (cut off).
QList<QStringList> parseCsv(const QString& text, bool& quoteOpen)
{
    // The parser is a small state machine: `quoted` is true between an opening and a closing
    // quote, and `fieldStarted` records that the current field already has content, so a quote
    // counts as an opener only at the start of a field.
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    const auto endField = [&] {
        record << field;
        field.clear();
        fieldStarted = false;
    };
    const auto endRecord = [&] {
        endField();
        records << record;
        record.clear();
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                // Inside quotes a doubled quote stands for one literal quote. The second quote is
                // skipped, so `""""` gives a field holding one `"`.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
            continue;
        }
        if (ch == QLatin1Char('"') && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (ch == QLatin1Char(',')) {
            endField();
        } else if (ch == QLatin1Char('\n')) {
            endRecord();
        } else if (ch == QLatin1Char('\r')) {
            // "\r\n" ends a record like "\n"
        } else {
            field += ch;
            fieldStarted = true;
        }
    }
    quoteOpen = quoted;
    // Text that does not end in a newline still has its last record finished. "a,b" gives
    // ["a","b"] and "a," gives ["a",""]. After a final newline nothing is left pending, so no
    // empty record is added.
    if (fieldStarted || !field.isEmpty() || !record.isEmpty())
        endRecord();
    return records;
}

} // namespace

QString DefaultInsuranceDbFile(const QString& homeDir)
{
    QString home = homeDir;
    // A slash is added only when one is missing. "/home/x" and "/home/x/" both give
    // "/home/x/lv_vers/Vers_2023.mdb"; an empty home folder gives "/lv_vers/Vers_2023.mdb".
    if (!home.endsWith(QLatin1Char('/')))
        home += QLatin1Char('/');
    return home + kInsuranceDbBelowHome;
}

QString InsuranceDbFile(const TStorage& vars, const AppPaths& paths, bool embedded)
{
    const QString stored = vars.readString(kInsuranceDbSection, kInsuranceDbKey);
    // A value made only of blanks counts as unset. In embedded mode a stored home-folder default
    // is kept as it is.
    if (stored.trimmed().isEmpty() || (!embedded && IsHomeDefault(paths, stored, kInsuranceDbBelowHome)))
        return DefaultInsuranceDbFile(paths.HomeDir);
    return stored;
}

MdbTable ParseMdbExport(const QString& csv)
{
    MdbTable table;
    bool quoteOpen = false;
    QList<QStringList> records = parseCsv(csv, quoteOpen);
    // Empty output, or output made only of carriage returns, gives a table without columns or rows
    // instead of an error.
    if (records.isEmpty())
        return table;
    // A row is counted as the records of the output: the column names are row 1.
    if (quoteOpen)
        throw Error(QStringLiteral("Die Ausgabe von mdb-export endet mitten in einem Text (Zeile %1): sie ist "
                                   "unvollständig.").arg(records.size()));
    table.columns = records.takeFirst();
    // Data row i is reported as row i + 2, because the header is row 1.
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (records[i].size() != table.columns.size())
            throw Error(QStringLiteral("Die Ausgabe von mdb-export ist fehlerhaft: Zeile %1 hat %2 Werte für %3 Spalten.")
                            .arg(i + 2).arg(records[i].size()).arg(table.columns.size()));
    }
    table.rows = records;
    return table;
}

MdbTable ReadMdbTable(const QString& file, const QString& table, const QString& program)
{
    if (!QFileInfo(file).isFile())
        throw Error(QStringLiteral("Die Versicherungsdatenbank %1 ist nicht vorhanden.\n"
                                   "Bitte den Pfad unter Extras-Einstellungen prüfen.").arg(file));
    QProcess process;
    process.setProgram(program);
    // The -D and -T options fix how dates and timestamps are written, so the texts do not depend
    // on the tool's defaults.
    process.setArguments({QStringLiteral("-D"), QStringLiteral("%d.%m.%Y"), QStringLiteral("-T"),
                          QStringLiteral("%d.%m.%Y %H:%M:%S"), file, table});
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted())
        throw Error(QStringLiteral("Die Versicherungsdatenbank kann nicht gelesen werden: "
                                   "das Programm %1 (Paket mdbtools) fehlt.").arg(program));
    process.closeWriteChannel();
    // The wait has no time limit, so a large table is never cut off. Standard output is read only
    // after the process has ended.
    process.waitForFinished(-1);
    const QByteArray output = process.readAllStandardOutput();
    // A crash counts as a failure even when the exit code is 0. The tool's error output is
    // appended to the message.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString detail = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        throw Error(QStringLiteral("Die Tabelle %1 der Versicherungsdatenbank %2 kann nicht gelesen werden.\n%3")
                        .arg(table, file, detail));
    }
    return ParseMdbExport(QString::fromUtf8(output));
}

} // namespace qel
