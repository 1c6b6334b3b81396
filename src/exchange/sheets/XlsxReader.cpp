#include "exchange/sheets/XlsxReader.h"

#include "exchange/zip/ZipErrorText.h"
#include "foundation/core/Error.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <cmath>
#include <optional>
#include <zip.h>

namespace qel::exchange {

namespace {

// An open archive, closed with the object.
class XlsxArchive {
public:
    explicit XlsxArchive(const QString& path) : m_path(path)
    {
        int error = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        if (!m_zip)
            throw Error(QStringLiteral("Die Datei %1 ist keine lesbare Excel-Datei (Excel 2007 und später): %2.")
                            .arg(path, zipErrorText(error)));
    }
    ~XlsxArchive() { if (m_zip) zip_discard(m_zip); }
    XlsxArchive(const XlsxArchive&) = delete;
    XlsxArchive& operator=(const XlsxArchive&) = delete;

    bool has(const QString& name) const { return zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0; }

    QByteArray entry(const QString& name) const
    {
        zip_stat_t stat;
        zip_stat_init(&stat);
        const QByteArray key = name.toUtf8();
        if (zip_stat(m_zip, key.constData(), 0, &stat) != 0)
            throw Error(QStringLiteral("In der Datei %1 fehlt der Teil %2.").arg(m_path, name));
        zip_file_t* file = zip_fopen(m_zip, key.constData(), 0);
        if (!file)
            throw Error(QStringLiteral("In der Datei %1 ist der Teil %2 nicht lesbar: %3.")
                            .arg(m_path, name, zipErrorText(zip_get_error(m_zip))));
        QByteArray data;
        char buffer[65536];
        zip_int64_t n = 0;
        while ((n = zip_fread(file, buffer, sizeof buffer)) > 0)
            data.append(buffer, qsizetype(n));
        const QString why = n < 0 ? zipErrorText(zip_file_get_error(file)) : QString();
        zip_fclose(file);
        if (n < 0)
            throw Error(QStringLiteral("In der Datei %1 ist der Teil %2 nicht lesbar: %3.").arg(m_path, name, why));
        return data;
    }

private:
    QString m_path;
    zip_t* m_zip = nullptr;
};

struct XlsxSheetRef {
    QString name;
    QString part; // path inside the archive
};

struct XlsxWorkbookInfo {
    QList<XlsxSheetRef> sheets;
    bool base1904 = false;
};

QString xlsxPartPath(const QString& target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    QString path = QStringLiteral("xl/") + target;
    path.replace(QStringLiteral("xl/../"), QString());
    return path;
}

XlsxWorkbookInfo readWorkbookInfo(const XlsxArchive& archive)
{
    QHash<QString, QString> targets;
    QXmlStreamReader rels(archive.entry(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!rels.atEnd()) {
        if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == QLatin1String("Relationship"))
            targets.insert(rels.attributes().value(QLatin1String("Id")).toString(),
                           rels.attributes().value(QLatin1String("Target")).toString());
    }
    XlsxWorkbookInfo info;
    QXmlStreamReader book(archive.entry(QStringLiteral("xl/workbook.xml")));
    while (!book.atEnd()) {
        if (book.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (book.name() == QLatin1String("workbookPr")) {
            const auto flag = book.attributes().value(QLatin1String("date1904"));
            info.base1904 = flag == QLatin1String("1") || flag == QLatin1String("true");
        } else if (book.name() == QLatin1String("sheet")) {
            QString id;
            for (const QXmlStreamAttribute& attribute : book.attributes()) {
                if (attribute.name() == QLatin1String("id"))
                    id = attribute.value().toString();
            }
            info.sheets.append({book.attributes().value(QLatin1String("name")).toString(),
                                xlsxPartPath(targets.value(id))});
        }
    }
    if (book.hasError())
        throw Error(QStringLiteral("Die Arbeitsmappe ist beschädigt: %1").arg(book.errorString()));
    return info;
}

// The text of an <si> or <is> element: its <t> runs, phonetic runs left out.
QString readRichText(QXmlStreamReader& xml)
{
    const QString end = xml.name().toString();
    QString text;
    int phonetic = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText();
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

// The workbook's shared texts; std::nullopt when it has none (it may hold its texts inline).
std::optional<QStringList> readSharedStrings(const XlsxArchive& archive)
{
    QStringList strings;
    if (!archive.has(QStringLiteral("xl/sharedStrings.xml")))
        return std::nullopt;
    QXmlStreamReader xml(archive.entry(QStringLiteral("xl/sharedStrings.xml")));
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
            strings.append(readRichText(xml));
    }
    return strings;
}

// A number format that shows a date or time: the built-in ones, or a code with day, month,
// year, hour or second letters outside quoted text and [colour] brackets.
bool isDateFormatCode(const QString& code)
{
    static const QRegularExpression noise(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]|\\\\.|_.|\\*."));
    QString bare = code;
    bare.remove(noise);
    bare = bare.section(QLatin1Char(';'), 0, 0).toLower();
    for (QChar c : bare) {
        if (c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y') || c == QLatin1Char('h')
            || c == QLatin1Char('s'))
            return true;
    }
    return false;
}

// For each cell style (index of <xf> in cellXfs): whether it formats its number as a date.
std::vector<bool> readDateStyles(const XlsxArchive& archive)
{
    std::vector<bool> dateStyles;
    if (!archive.has(QStringLiteral("xl/styles.xml")))
        return dateStyles;
    QHash<int, bool> customDate;
    QXmlStreamReader xml(archive.entry(QStringLiteral("xl/styles.xml")));
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("numFmt")) {
                customDate.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                                  isDateFormatCode(xml.attributes().value(QLatin1String("formatCode")).toString()));
            } else if (xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                const bool builtInDate = (id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36)
                                         || (id >= 50 && id <= 58);
                dateStyles.push_back(customDate.contains(id) ? customDate.value(id) : builtInDate);
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    return dateStyles;
}

// Column index (from 0) of a cell reference such as "AB12"; -1 when there is none.
int columnOfReference(QStringView reference)
{
    int column = 0;
    int letters = 0;
    for (QChar c : reference) {
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            break;
        column = column * 26 + (c.unicode() - 'A' + 1);
        ++letters;
    }
    return letters == 0 ? -1 : column - 1;
}

// The largest serial a spreadsheet shows as a date: 31.12.9999.
constexpr double LastDateSerial = 2958465.0;

QDateTime serialToDateTime(double serial, bool base1904)
{
    // Base 1900 counts the day 29.02.1900 that never was: serials from 61 on start at 30.12.1899.
    const QDate base = base1904 ? QDate(1904, 1, 1) : (serial < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30));
    const double whole = std::floor(serial);
    const qint64 seconds = qint64(std::llround((serial - whole) * 86400.0));
    return QDateTime(base.addDays(qint64(whole)), QTime(0, 0)).addSecs(seconds);
}

struct XlsxCellContext {
    const std::optional<QStringList>& strings;
    const std::vector<bool>& dateStyles;
    bool base1904;
};

// A cell that cannot be read as what it claims to be refuses the sheet, naming the cell.
Error cellError(int row, int column, const QString& why)
{
    return Error(sheetCellProblem(row, column, why));
}

SheetCell readCell(QXmlStreamReader& xml, const XlsxCellContext& context, int row, int& column)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    const QString type = attributes.value(QLatin1String("t")).toString();
    const int style = attributes.value(QLatin1String("s")).toInt();
    if (attributes.hasAttribute(QLatin1String("r")))
        column = columnOfReference(attributes.value(QLatin1String("r")));
    QString value;
    QString inlineText;
    bool hasInline = false;
    bool hasValue = false;
    bool formula = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("v")) {
                value = xml.readElementText();
                hasValue = true;
            } else if (xml.name() == QLatin1String("f")) {
                formula = true;
                xml.skipCurrentElement();
            } else if (xml.name() == QLatin1String("is")) {
                inlineText = readRichText(xml);
                hasInline = true;
            } else
                xml.skipCurrentElement();
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("c")) {
            break;
        }
    }
    if (type == QLatin1String("inlineStr"))
        return SheetCell::ofText(inlineText);
    if (hasInline && value.isEmpty())
        return SheetCell::ofText(inlineText);
    // A formula whose result the file does not hold: only a spreadsheet program can compute it.
    if (formula && !hasValue)
        throw cellError(row, column, QStringLiteral("Die Formel der Zelle hat keinen gespeicherten Wert. Bitte die Datei im "
                                                    "Tabellenkalkulationsprogramm öffnen, neu berechnen und speichern."));
    if (value.isEmpty())
        return {};
    if (type == QLatin1String("s")) {
        if (!context.strings)
            throw cellError(row, column, QStringLiteral("Die Zelle verweist auf einen gemeinsamen Text, aber die Datei "
                                                        "enthält keine gemeinsamen Texte (xl/sharedStrings.xml fehlt)."));
        bool ok = false;
        const int index = value.toInt(&ok);
        if (!ok || index < 0 || index >= context.strings->size())
            throw cellError(row, column, QStringLiteral("Die Zelle verweist auf den gemeinsamen Text Nr. %1, den die Datei "
                                                        "nicht enthält (sie hat %2).").arg(value).arg(context.strings->size()));
        return SheetCell::ofText(context.strings->at(index));
    }
    if (type == QLatin1String("str") || type == QLatin1String("e"))
        return SheetCell::ofText(value);
    if (type == QLatin1String("b"))
        return SheetCell::ofBoolean(value == QLatin1String("1"));
    if (type == QLatin1String("d")) {
        QDateTime stamp = QDateTime::fromString(value, Qt::ISODate);
        return stamp.isValid() ? SheetCell::ofDate(stamp) : SheetCell::ofText(value);
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return SheetCell::ofText(value);
    if (style >= 0 && size_t(style) < context.dateStyles.size() && context.dateStyles[size_t(style)]) {
        if (!std::isfinite(number) || number < 0 || number > LastDateSerial)
            throw cellError(row, column, QStringLiteral("Der Wert %1 der Datumszelle ist kein Datum.").arg(value));
        return SheetCell::ofDate(serialToDateTime(number, context.base1904));
    }
    return SheetCell::ofNumber(number);
}

} // namespace

QStringList xlsxSheetNames(const QString& path)
{
    XlsxArchive archive(path);
    QStringList names;
    for (const XlsxSheetRef& sheet : readWorkbookInfo(archive).sheets)
        names.append(sheet.name);
    return names;
}

SheetData readXlsxSheet(const QString& path, const QString& sheet)
{
    XlsxArchive archive(path);
    const XlsxWorkbookInfo info = readWorkbookInfo(archive);
    QString part;
    for (const XlsxSheetRef& ref : info.sheets) {
        if (ref.name == sheet)
            part = ref.part;
    }
    if (part.isEmpty())
        throw Error(QStringLiteral("Das Tabellenblatt %1 gibt es in der Datei nicht.").arg(sheet));
    const std::optional<QStringList> strings = readSharedStrings(archive);
    const std::vector<bool> dateStyles = readDateStyles(archive);
    const XlsxCellContext context{strings, dateStyles, info.base1904};

    SheetData data;
    bool haveHeader = false;
    int lastRow = 0;
    QXmlStreamReader xml(archive.entry(part));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("row"))
            continue;
        SheetRow row;
        // Rows without their number follow the one before.
        const int numbered = xml.attributes().value(QLatin1String("r")).toInt();
        row.line = numbered > 0 ? numbered : lastRow + 1;
        lastRow = row.line;
        int column = 0;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement && xml.name() == QLatin1String("c")) {
                SheetCell cell = readCell(xml, context, row.line, column);
                if (column >= 0 && column < 16384) {
                    if (size_t(column) >= row.cells.size())
                        row.cells.resize(size_t(column) + 1);
                    row.cells[size_t(column)] = std::move(cell);
                }
                ++column;
            } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("row")) {
                break;
            }
        }
        if (!haveHeader) {
            for (const SheetCell& cell : row.cells)
                data.header.append(cellText(cell).trimmed().toUpper());
            while (!data.header.isEmpty() && data.header.last().isEmpty())
                data.header.removeLast();
            haveHeader = true;
            continue;
        }
        bool any = false;
        for (const SheetCell& cell : row.cells)
            any = any || cell.kind != SheetCell::Kind::Empty;
        if (!any)
            continue;
        row.cells.resize(size_t(data.header.size()));
        data.rows.push_back(std::move(row));
    }
    if (xml.hasError())
        throw Error(QStringLiteral("Das Tabellenblatt %1 ist beschädigt: %2").arg(sheet, xml.errorString()));
    if (data.header.isEmpty())
        throw Error(QStringLiteral("Das Tabellenblatt %1 enthält keine Kopfzeile mit Spaltennamen.").arg(sheet));
    return data;
}

} // namespace qel::exchange
