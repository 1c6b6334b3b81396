/*
 * Turns a RecordSet's visible grid columns into export text or files. makeExportSource picks the
 * columns, exportText gives each value its text, and delimitedText and sqlInsertText build
 * separated or SQL text from them. exportDelimited and exportToFile write through
 * writeFileAtomically: it writes a temporary file beside the target, restricts its rights, then
 * renames it over the target, so a failed export leaves an existing file unchanged. The export
 * folder is a process-wide setting read by sharedExportFolder.
 */
#include "foundation/grid/TableExport.h"

#include "foundation/core/Error.h"
#include "foundation/core/NumberInput.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/grid/DisplayFormat.h"
#include "foundation/util/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qel {

namespace {
// Process-wide; empty or whitespace-only means the default folder.
QString g_exportFolder;
}

QString defaultExportFolder()
{
    return QDir::home().filePath(QStringLiteral("QEL-Export"));
}

QString sharedExportFolder()
{
    return g_exportFolder.trimmed().isEmpty() ? defaultExportFolder() : g_exportFolder;
}

void setSharedExportFolder(const QString& folder)
{
    g_exportFolder = folder;
}

// Keeps only visible columns whose field the set knows. Both title and fieldName take the field's
// own name from the set, and field keeps the index that later rows are read with.
ExportSource makeExportSource(const RecordSet& set, const std::vector<GridColumnDef>& columns,
                              const QString& tableName)
{
    ExportSource source;
    source.set = &set;
    source.tableName = tableName;
    for (const GridColumnDef& c : columns) {
        const int field = set.fieldIndex(c.fieldName);
        if (!c.visible || field < 0)
            continue;
        const FieldDef& def = set.field(field);
        ExportColumn e;
        e.fieldName = def.name;
        e.title = def.name;
        e.field = field;
        e.type = def.type;
        e.displayFormat = c.displayFormat;
        e.alignment = c.alignment;
        e.width = c.width;
        source.columns.push_back(std::move(e));
    }
    return source;
}

// Money goes through formatValue with an empty format, and date-times and times get fixed patterns
// with seconds; everything else uses toString.
QString exportText(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Money:
        return formatValue(value, QString());
    case Value::Type::DateTime:
        return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    case Value::Type::Time:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    default:
        return value.toString();
    }
}

// Quotes only when needed, doubling inner quotes. With ";" as separator, a;"b" becomes "a;""b""",
// while plain text passes unchanged.
QString delimitedField(const QString& text, QChar separator)
{
    if (!text.contains(separator) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

namespace {

const QRegularExpression& identifierPattern()
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    return re;
}

// A name made of a letter followed by letters, digits, _ or $ stays bare. Any other name is quoted
// with inner quotes doubled, so Ort 2 becomes "Ort 2".
QString sqlIdentifier(const QString& name)
{
    if (identifierPattern().match(name).hasMatch())
        return name;
    QString quoted = name;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Empty is NULL and numbers are bare, with money given exactMoneyDecimals places. Dates and times
// are quoted as dd.MM.yyyy and hh:mm:ss; all else is quoted text with single quotes doubled, so
// it's becomes 'it''s'.
QString sqlLiteral(const Value& v)
{
    switch (v.type()) {
    case Value::Type::Empty: return QStringLiteral("NULL");
    case Value::Type::Int: return QString::number(v.toInt64());
    case Value::Type::Money: return v.toMoney().toString(exactMoneyDecimals(v.toMoney()));
    case Value::Type::Double: return QString::number(v.toDouble(), 'g', 17);
    case Value::Type::Date: return QLatin1Char('\'') + v.toDate().toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('\'');
    case Value::Type::Time: return QLatin1Char('\'') + v.toTime().toString(QStringLiteral("hh:mm:ss")) + QLatin1Char('\'');
    case Value::Type::DateTime:
        return QLatin1Char('\'') + v.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + QLatin1Char('\'');
    default: {
        QString text = v.toString();
        text.replace(QLatin1String("'"), QLatin1String("''"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    }
}

} // namespace

// Gives text that begins with =, +, - or @ a leading ' so a spreadsheet reads it as text: =SUM(A1)
// becomes '=SUM(A1).
QString neutralizedCell(const QString& text)
{
    // A lone "-" is no formula: the members file writes it for "no date", and a spreadsheet
    // that kept the mark would hand the import "'-" instead.
    if (text.isEmpty() || text == QLatin1String("-"))
        return text;
    const QChar first = text.front();
    if (first != QLatin1Char('=') && first != QLatin1Char('+') && first != QLatin1Char('-') && first != QLatin1Char('@'))
        return text;
    // A signed number stays a number; "+49 30 1234" is none (the number reading would drop
    // the blanks).
    const bool blanks = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
    // Only + or - can keep the text as it is, and only with no blank and when normalizeNumberInput
    // reads it as a number; = and @ always get the mark.
    if (first != QLatin1Char('=') && first != QLatin1Char('@') && !blanks && normalizeNumberInput(text).has_value())
        return text;
    return QLatin1Char('\'') + text;
}

// Wraps a text field that looks like a number in single quotes, so 007 becomes '007' and 1,5e3
// becomes '1,5e3'. Line breaks then become "|" and CRs vanish, so each record stays on one line.
QString spreadsheetCellText(const QString& text, bool isTextField)
{
    QString result = text;
    if (isTextField) {
        static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)([eE][+-]?\\d+)?$"));
        if (number.match(result).hasMatch())
            result = u'\'' + result + u'\'';
    }
    result.replace(u'\n', u'|');
    result.remove(u'\r');
    return result;
}

// A value passes spreadsheetCellText first when spreadsheetCells is set, and then, for text fields
// only, neutralizedCell. A wrapped '007' begins with ' and is left alone. Every row ends in CR LF.
QString delimitedText(const ExportSource& source, QChar separator, bool titleRow)
{
    const QString eol = QStringLiteral("\r\n");
    QString out;
    QStringList titles;
    for (const ExportColumn& c : source.columns)
        titles << delimitedField(c.title, separator);
    if (titleRow)
        out += titles.join(separator) + eol;
    const RecordSet& set = *source.set;
    for (int row = 0; row < set.rowCount(); ++row) {
        QStringList cells;
        for (const ExportColumn& c : source.columns) {
            const Value v = set.value(row, c.field);
            const bool isText = v.type() == Value::Type::Text;
            QString text = exportText(v);
            if (source.spreadsheetCells)
                text = spreadsheetCellText(text, isText);
            cells << delimitedField(isText ? neutralizedCell(text) : text, separator);
        }
        out += cells.join(separator) + eol;
    }
    return out;
}

QString sqlInsertText(const ExportSource& source)
{
    const QString eol = QStringLiteral("\r\n");
    QStringList names;
    for (const ExportColumn& c : source.columns)
        names << sqlIdentifier(c.fieldName);
    // The head is built once for all rows, and an empty table name becomes TEMP, giving for
    // example: INSERT INTO TEMP (Name, "Ort 2") VALUES (
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES (")
                             .arg(sqlIdentifier(source.tableName.isEmpty() ? QStringLiteral("TEMP") : source.tableName),
                                  names.join(QStringLiteral(", ")));
    QString out;
    const RecordSet& set = *source.set;
    for (int row = 0; row < set.rowCount(); ++row) {
        QStringList values;
        for (const ExportColumn& c : source.columns)
            values << sqlLiteral(set.value(row, c.field));
        out += head + values.join(QStringLiteral(", ")) + QStringLiteral(");") + eol;
    }
    // One COMMIT follows all rows; an empty set yields only that line.
    out += QStringLiteral("COMMIT;") + eol;
    return out;
}

// Runs write on a temporary path beside target, and renames the result over target only when write
// returns without throwing.
void writeFileAtomically(const QString& target, const std::function<void(const QString& tempPath)>& write)
{
    const QFileInfo info(target);
    const QString failed = QStringLiteral("Die Datei %1 konnte nicht geschrieben werden").arg(target);
    const QString folder = info.absolutePath();
    // A fresh home has no export folder yet.
    if (!QDir(folder).exists() && !createPrivateFolder(folder))
        throw Error(failed + QStringLiteral(": Der Ordner %1 lässt sich nicht anlegen.").arg(folder));
    QString tempPath;
    {
        // The temporary file goes in the target's folder so the rename stays within one file
        // system; the leading dot makes it a hidden file.
        QTemporaryFile temp(info.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(info.fileName())));
        // The block closes the QTemporaryFile but keeps the file on disk, so write can open it
        // again by path.
        temp.setAutoRemove(false);
        if (!temp.open())
            throw Error(failed + QStringLiteral(": ") + temp.errorString());
        tempPath = temp.fileName();
    }
    try {
        write(tempPath);
    } catch (...) {
        QFile::remove(tempPath);
        throw;
    }
    // The temporary file starts 0600; a writer that replaced it (a library writing the file
    // anew) may have left another mode.
    if (!makePrivate(tempPath)) {
        QFile::remove(tempPath);
        throw Error(failed + QStringLiteral(": Die Rechte der Datei lassen sich nicht setzen."));
    }
    // rename() replaces an existing target in one step.
    if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
        // errno is read before QFile::remove, which could change it.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(tempPath);
        throw Error(failed + QStringLiteral(": ") + reason);
    }
}

namespace {

// A short write and a failed flush both throw, and the message names target rather than the
// temporary path.
void writeBytes(const QString& path, const QByteArray& data, const QString& target)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(QStringLiteral("Die Datei %1 konnte nicht geschrieben werden: %2").arg(target, file.errorString()));
    if (file.write(data) != data.size() || !file.flush())
        throw Error(QStringLiteral("Die Datei %1 konnte nicht geschrieben werden: %2").arg(target, file.errorString()));
    file.close();
}

void writeText(const QString& path, const QString& text, const QString& target, bool bom = true)
{
    // Prepends the UTF-8 byte order mark unless bom is false; only the SQL export passes false.
    writeBytes(path, (bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8(), target);
}

} // namespace

void exportDelimited(const ExportSource& source, const DelimitedOptions& options, const QString& fileName)
{
    if (!source.set || !source.set->isOpen())
        throw Error(QStringLiteral("Keine Daten zum Exportieren."));
    // The text is built before any file is made, so a failure while building it touches no file.
    const QString text = delimitedText(source, options.separator, options.titleRow);
    writeFileAtomically(fileName, [&](const QString& temp) {
        if (options.latin1) {
            // A character the encoding lacks becomes "?".
            QString plain = text;
            // Each UTF-16 unit above 0xFF, such as € (U+20AC), becomes "?" before toLatin1; a
            // character outside the BMP gives two.
            for (QChar& c : plain)
                if (c.unicode() > 0xFF)
                    c = QLatin1Char('?');
            writeBytes(temp, plain.toLatin1(), fileName);
        } else {
            writeText(temp, text, fileName);
        }
    });
}

void exportToFile(const ExportSource& source, ExportFormat format, const QString& fileName)
{
    if (!source.set || !source.set->isOpen())
        throw Error(QStringLiteral("Keine Daten zum Exportieren."));
    writeFileAtomically(fileName, [&](const QString& temp) {
        // The binary formats get only the temporary path and write it themselves. Clipboard writes
        // the same tab-separated text as TextTab.
        switch (format) {
        case ExportFormat::Xls: writeXls(source, temp); break;
        case ExportFormat::Xlsx: writeXlsx(source, temp); break;
        case ExportFormat::Pdf: writePdf(source, temp, source.tableName); break;
        case ExportFormat::Ods: writeOds(source, temp, source.tableName); break;
        case ExportFormat::SpreadsheetXml: writeBytes(temp, spreadsheetXml(source, source.tableName), fileName); break;
        case ExportFormat::TextTab:
        case ExportFormat::Clipboard: writeText(temp, delimitedText(source, QLatin1Char('\t')), fileName); break;
        case ExportFormat::TextSemicolon: writeText(temp, delimitedText(source, QLatin1Char(';')), fileName); break;
        case ExportFormat::Sql: writeText(temp, sqlInsertText(source), fileName, false); break;
        }
    });
}

} // namespace qel
