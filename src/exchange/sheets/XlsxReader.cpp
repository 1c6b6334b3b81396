#include "exchange/sheets/XlsxReader.h"

#include "exchange/zip/ZipErrorText.h"
#include "foundation/core/Error.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <memory>
#include <zip.h>

namespace qel::exchange {

namespace {

// The largest part of a workbook the reader unpacks: many times a large club's member sheet,
// far below what would take the machine's memory.
constexpr qint64 MaxPartBytes = 100LL * 1024 * 1024;

// The longest run of a part without markup ("<" or ">") the reader takes. A cell holds at most
// 32,767 characters, a few hundred KB even written as character references; anything longer is
// no workbook a spreadsheet program wrote, and the XML reader would hold it whole.
constexpr qint64 MaxRunBytes = 1024 * 1024;

// One part of the archive, unpacked while it is read, never more than MaxPartBytes of it.
class XlsxPart : public QIODevice {
public:
    explicit XlsxPart(zip_file_t* file) : m_file(file) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    ~XlsxPart() override { zip_fclose(m_file); }
    XlsxPart(const XlsxPart&) = delete;
    XlsxPart& operator=(const XlsxPart&) = delete;

    bool isSequential() const override { return true; }
    // More than MaxPartBytes unpacked (whatever the archive's directory claimed).
    bool tooLarge() const { return m_tooLarge; }
    // A run of more than MaxRunBytes without markup.
    bool runTooLong() const { return m_runTooLong; }
    // Why the packed data could not be read; empty when they could.
    const QString& failure() const { return m_failure; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_tooLarge || m_runTooLong || !m_failure.isEmpty())
            return -1;
        const zip_int64_t n = zip_fread(m_file, data, zip_uint64_t(maxSize));
        if (n < 0) {
            m_failure = zipErrorText(zip_file_get_error(m_file));
            return -1;
        }
        m_unpacked += n;
        if (m_unpacked > MaxPartBytes) {
            m_tooLarge = true;
            return -1;
        }
        for (zip_int64_t i = 0; i < n; ++i) {
            if (data[i] == '<' || data[i] == '>')
                m_run = 0;
            else if (++m_run > MaxRunBytes) {
                m_runTooLong = true;
                return -1;
            }
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* m_file;
    qint64 m_unpacked = 0;
    qint64 m_run = 0;
    bool m_tooLarge = false;
    bool m_runTooLong = false;
    QString m_failure;
};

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

    // The part, to be read by a QXmlStreamReader and then handed to checkRead.
    std::unique_ptr<XlsxPart> open(const QString& name) const
    {
        zip_stat_t stat;
        zip_stat_init(&stat);
        const QByteArray key = name.toUtf8();
        if (zip_stat(m_zip, key.constData(), 0, &stat) != 0)
            throw Error(QStringLiteral("In der Datei %1 fehlt der Teil %2.").arg(m_path, name));
        if ((stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(MaxPartBytes))
            throw tooLarge(name);
        zip_file_t* file = zip_fopen(m_zip, key.constData(), 0);
        if (!file)
            throw Error(QStringLiteral("In der Datei %1 ist der Teil %2 nicht lesbar: %3.")
                            .arg(m_path, name, zipErrorText(zip_get_error(m_zip))));
        return std::make_unique<XlsxPart>(file);
    }

    // Refuses a part that was larger than the reader takes or could not be unpacked; its XML
    // reader stopped there.
    void checkRead(const XlsxPart& part, const QString& name) const
    {
        if (part.tooLarge())
            throw tooLarge(name);
        if (part.runTooLong())
            throw Error(QStringLiteral("In der Datei %1 enthält der Teil %2 mehr als %3 MB Text am Stück; so lange "
                                       "Zellinhalte schreibt kein Tabellenkalkulationsprogramm (eine Zelle fasst höchstens "
                                       "32.767 Zeichen). Die Datei ist wohl beschädigt.")
                            .arg(m_path, name)
                            .arg(MaxRunBytes / (1024 * 1024)));
        if (!part.failure().isEmpty())
            throw Error(QStringLiteral("In der Datei %1 ist der Teil %2 nicht lesbar: %3.").arg(m_path, name, part.failure()));
    }

private:
    Error tooLarge(const QString& name) const
    {
        return Error(QStringLiteral("In der Datei %1 ist der Teil %2 entpackt größer als %3 MB; so große Tabellen liest "
                                    "das Programm nicht. Bitte die Daten auf mehrere Dateien verteilen.")
                         .arg(m_path, name)
                         .arg(MaxPartBytes / (1024 * 1024)));
    }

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
    const QString relsName = QStringLiteral("xl/_rels/workbook.xml.rels");
    const std::unique_ptr<XlsxPart> relsPart = archive.open(relsName);
    QXmlStreamReader rels(relsPart.get());
    while (!rels.atEnd()) {
        if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == QLatin1String("Relationship"))
            targets.insert(rels.attributes().value(QLatin1String("Id")).toString(),
                           rels.attributes().value(QLatin1String("Target")).toString());
    }
    archive.checkRead(*relsPart, relsName);
    XlsxWorkbookInfo info;
    const QString bookName = QStringLiteral("xl/workbook.xml");
    const std::unique_ptr<XlsxPart> bookPart = archive.open(bookName);
    QXmlStreamReader book(bookPart.get());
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
    archive.checkRead(*bookPart, bookName);
    if (book.hasError())
        throw Error(QStringLiteral("Die Arbeitsmappe ist beschädigt: %1").arg(book.errorString()));
    return info;
}

// The longest text of one cell the reader takes: far beyond the 32,767 characters a spreadsheet
// program puts into a cell, and still small beside the memory a seat has.
constexpr qsizetype MaxCellChars = 1024 * 1024;

const QString& tooLongText()
{
    static const QString text = QStringLiteral("ist länger als %1 Zeichen; so lange Zellinhalte schreibt kein "
                                               "Tabellenkalkulationsprogramm. Die Datei ist wohl beschädigt.")
                                    .arg(QLocale(QLocale::German).toString(qlonglong(MaxCellChars)));
    return text;
}

// The text of an <si> or <is> element: its <t> runs, phonetic runs left out. False when the
// runs together are longer than MaxCellChars (the reader then stands inside the element).
bool readRichText(QXmlStreamReader& xml, QString& text)
{
    const QString end = xml.name().toString();
    text.clear();
    int phonetic = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0) {
                text += xml.readElementText();
                if (text.size() > MaxCellChars) {
                    text.clear();
                    return false;
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return true;
}

// The shared texts cells under a named column use, read from xl/sharedStrings.xml: only those
// whose numbers are wanted (ascending, each once), so that a table of millions of texts that no
// such cell uses takes no memory, and reading stops after the last one wanted.
struct XlsxSharedTexts {
    std::vector<QString> texts; // for each number wanted, in that order
    qint64 read = 0;            // the texts passed; all the part holds when a wanted one is missing
};

XlsxSharedTexts readSharedStrings(const XlsxArchive& archive, const std::vector<quint32>& wanted)
{
    XlsxSharedTexts shared;
    if (wanted.empty())
        return shared;
    shared.texts.resize(wanted.size());
    const QString name = QStringLiteral("xl/sharedStrings.xml");
    const std::unique_ptr<XlsxPart> part = archive.open(name);
    QXmlStreamReader xml(part.get());
    size_t next = 0;
    while (next < wanted.size() && !xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("si"))
            continue;
        if (wanted[next] == shared.read) {
            if (!readRichText(xml, shared.texts[next]))
                throw Error(QStringLiteral("Der gemeinsame Text Nr. %1 der Arbeitsmappe %2").arg(shared.read).arg(tooLongText()));
            ++next;
        } else {
            xml.skipCurrentElement();
        }
        ++shared.read;
    }
    archive.checkRead(*part, name);
    if (xml.hasError())
        throw Error(QStringLiteral("Die gemeinsamen Texte der Arbeitsmappe sind beschädigt: %1").arg(xml.errorString()));
    return shared;
}

// For each cell style (index of <xf> in cellXfs): whether it formats its number as a date.
std::vector<bool> readDateStyles(const XlsxArchive& archive)
{
    std::vector<bool> dateStyles;
    const QString name = QStringLiteral("xl/styles.xml");
    if (!archive.has(name))
        return dateStyles;
    QHash<int, bool> customDate;
    const std::unique_ptr<XlsxPart> part = archive.open(name);
    QXmlStreamReader xml(part.get());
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
                dateStyles.push_back(customDate.contains(id) ? customDate.value(id) : isBuiltInDateFormat(id));
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    archive.checkRead(*part, name);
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

struct XlsxCellContext {
    bool hasSharedStrings;
    const std::vector<bool>& dateStyles;
    bool base1904;
};

// A cell that cannot be read as what it claims to be refuses the sheet, naming the cell.
Error cellError(int row, int column, const QString& why)
{
    return Error(sheetCellProblem(row, column, why));
}

// The column of the <c> element the reader stands on: its reference, else the one after the
// cell before.
int cellColumn(const QXmlStreamReader& xml, int next)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    return attributes.hasAttribute(QLatin1String("r")) ? columnOfReference(attributes.value(QLatin1String("r"))) : next;
}

// The most shared texts a part of at most MaxPartBytes holds ("<si/>" takes five bytes).
constexpr qint64 MaxSharedTexts = MaxPartBytes / 5;

// A cell that refers to a shared text until the texts are read: a text cell without a text,
// which no cell read is, holding the text's number.
SheetCell sharedTextCell(qint64 number)
{
    SheetCell cell;
    cell.kind = SheetCell::Kind::Text;
    cell.number = double(number);
    return cell;
}

bool isSharedTextCell(const SheetCell& cell)
{
    return cell.kind == SheetCell::Kind::Text && cell.text.isNull();
}

// A cell of the sheet; one that refers to a shared text is a sharedTextCell.
SheetCell readCell(QXmlStreamReader& xml, const XlsxCellContext& context, int row, int column)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    const QString type = attributes.value(QLatin1String("t")).toString();
    const int style = attributes.value(QLatin1String("s")).toInt();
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
                if (!readRichText(xml, inlineText))
                    throw cellError(row, column, QStringLiteral("Der Text der Zelle ") + tooLongText());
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
        if (!context.hasSharedStrings)
            throw cellError(row, column, QStringLiteral("Die Zelle verweist auf einen gemeinsamen Text, aber die Datei "
                                                        "enthält keine gemeinsamen Texte (xl/sharedStrings.xml fehlt)."));
        bool ok = false;
        const qint64 number = value.toLongLong(&ok);
        if (!ok || number < 0 || number >= MaxSharedTexts)
            throw cellError(row, column, QStringLiteral("Die Zelle verweist auf den gemeinsamen Text Nr. %1, den die Datei "
                                                        "nicht enthält.").arg(value));
        return sharedTextCell(number);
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

// Reads the shared texts the cells refer to (`wanted`: by number) and puts each into its cells,
// in the order of the sheet; a number the workbook does not hold refuses the sheet, naming the
// first cell that refers to it.
void fillSharedTexts(const XlsxArchive& archive, SheetRow& header, std::vector<SheetRow>& rows,
                     const std::vector<bool>& wanted)
{
    std::vector<quint32> numbers;
    for (size_t n = 0; n < wanted.size(); ++n) {
        if (wanted[n])
            numbers.push_back(quint32(n));
    }
    if (numbers.empty())
        return;
    const XlsxSharedTexts shared = readSharedStrings(archive, numbers);
    const auto fill = [&](SheetRow& row) {
        for (SheetColumnCell& held : row.held()) {
            if (!isSharedTextCell(held.cell))
                continue;
            const auto number = quint32(held.cell.number);
            if (number >= shared.read)
                throw cellError(row.line, held.column, QStringLiteral("Die Zelle verweist auf den gemeinsamen Text Nr. %1, "
                                                                      "den die Datei nicht enthält (sie hat %2).")
                                                           .arg(number)
                                                           .arg(shared.read));
            const auto at = std::lower_bound(numbers.begin(), numbers.end(), number);
            // An empty text leaves an empty cell, dropped with the cells under no name.
            held.cell = SheetCell::ofText(shared.texts[size_t(at - numbers.begin())]);
        }
    };
    fill(header);
    for (SheetRow& row : rows)
        fill(row);
}

} // namespace

QStringList xlsxSheetNames(const QString& path)
{
    XlsxArchive archive(path);
    QStringList names;
    for (const XlsxSheetRef& sheet : readWorkbookInfo(archive).sheets)
        names.append(sheet.name);
    if (names.isEmpty())
        throw Error(noReadableSheet(path));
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
    const std::vector<bool> dateStyles = readDateStyles(archive);
    const XlsxCellContext context{archive.has(QStringLiteral("xl/sharedStrings.xml")), dateStyles, info.base1904};

    // The first row names the columns. Below it only the cells under a header cell are kept
    // (its name may be a shared text, known once the sheet is read), each row holding only its
    // cells: a cell far to the right and a header of many names widen nothing.
    constexpr int ColumnCount = 16384;
    SheetRow header;
    bool haveHeader = false;
    std::vector<bool> headed; // the sheet's columns with a header cell
    std::vector<SheetRow> rows;
    std::vector<bool> sharedWanted; // by number: the shared texts the kept cells refer to
    int lastRow = 0;
    const std::unique_ptr<XlsxPart> sheetPart = archive.open(part);
    QXmlStreamReader xml(sheetPart.get());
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
                column = cellColumn(xml, column);
                const bool kept = column >= 0 && column < ColumnCount
                                  && (!haveHeader || (size_t(column) < headed.size() && headed[size_t(column)]));
                if (!kept) {
                    xml.skipCurrentElement();
                } else {
                    SheetCell cell = readCell(xml, context, row.line, column);
                    if (isSharedTextCell(cell)) {
                        const auto number = size_t(cell.number);
                        if (number >= sharedWanted.size())
                            sharedWanted.resize(number + 1);
                        sharedWanted[number] = true;
                    }
                    row.set(column, std::move(cell));
                }
                ++column;
            } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("row")) {
                break;
            }
        }
        if (!haveHeader) {
            // A row of formatted cells without values above the names (a coloured band, a
            // row left empty) is no header.
            if (row.held().empty())
                continue;
            header = std::move(row);
            haveHeader = true;
            headed.assign(header.held().empty() ? 0 : size_t(header.held().back().column) + 1, false);
            for (const SheetColumnCell& held : header.held())
                headed[size_t(held.column)] = true;
        } else if (!row.held().empty()) {
            rows.push_back(std::move(row));
        }
    }
    archive.checkRead(*sheetPart, part);
    if (xml.hasError())
        throw Error(QStringLiteral("Das Tabellenblatt %1 ist beschädigt: %2").arg(sheet, xml.errorString()));
    fillSharedTexts(archive, header, rows, sharedWanted);

    SheetData data;
    std::vector<int> slotOfColumn(headed.size(), -1); // the header column each sheet column goes to
    for (const SheetColumnCell& held : header.held()) {
        const QString name = cellText(held.cell).trimmed().toUpper();
        if (name.isEmpty())
            continue;
        slotOfColumn[size_t(held.column)] = int(data.header.size());
        data.header.append(name);
    }
    if (data.header.isEmpty())
        throw Error(QStringLiteral("Das Tabellenblatt %1 enthält keine Kopfzeile mit Spaltennamen.").arg(sheet));
    for (SheetRow& row : rows) {
        std::vector<SheetColumnCell>& cells = row.held();
        size_t kept = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            const int slot = slotOfColumn[size_t(cells[i].column)];
            if (slot < 0 || cells[i].cell.kind == SheetCell::Kind::Empty)
                continue;
            cells[i].column = slot;
            if (kept != i)
                cells[kept] = std::move(cells[i]);
            ++kept;
        }
        cells.resize(kept);
        if (kept > 0)
            data.rows.push_back(std::move(row));
    }
    return data;
}

} // namespace qel::exchange
