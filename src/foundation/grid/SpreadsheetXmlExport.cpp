// The two XML-based spreadsheet exports: OpenDocument (a zip holding content.xml) and the
// XML spreadsheet of Office 2003. Numbers and dates are written as values, not as text, so
// the spreadsheet program computes and sorts with them.

#include "foundation/grid/TableExport.h"

#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamWriter>

#include <zip.h>

#include <memory>

namespace qel {

namespace {

// Int and Double values come from QString::number, which ignores the locale, so the decimal mark
// is a dot and there is no grouping. 17 significant digits are enough to read back the same
// double, so 0.1 is written as 0.10000000000000001. Money goes through its own toString with 4.
QString plainNumber(const Value& v)
{
    switch (v.type()) {
    case Value::Type::Int: return QString::number(v.toInt64());
    case Value::Type::Money: return v.toMoney().toString(4);
    default: return QString::number(v.toDouble(), 'g', 17);
    }
}

// The types written as numeric cells; plainNumber handles exactly these three.
bool isNumber(const Value& v)
{
    return v.type() == Value::Type::Int || v.type() == Value::Type::Double || v.type() == Value::Type::Money;
}

// A date gets midnight as its time part and a bare time gets the fixed day 1899-12-31, so every
// case yields one yyyy-MM-ddThh:mm:ss text. Any other type goes through toDateTime.
QString isoDateTime(const Value& v)
{
    switch (v.type()) {
    case Value::Type::Date: return v.toDate().toString(Qt::ISODate) + QStringLiteral("T00:00:00");
    case Value::Type::Time: return QStringLiteral("1899-12-31T") + v.toTime().toString(QStringLiteral("hh:mm:ss"));
    default: return v.toDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"));
    }
}

// The same three types isoDateTime has a branch or fallback for.
bool isDate(const Value& v)
{
    return v.type() == Value::Type::Date || v.type() == Value::Type::DateTime || v.type() == Value::Type::Time;
}

// Builds content.xml for the ODS archive. It holds one table with a bold title row of the column
// titles, then one row per RecordSet row in the set's current order, with cells in the order of
// source.columns.
QByteArray odsContent(const ExportSource& source, const QString& sheetName)
{
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(false);
    w.writeStartDocument();
    const QString office = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
    const QString table = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
    const QString text = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
    const QString style = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
    const QString number = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0");
    const QString fo = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");
    w.writeNamespace(office, QStringLiteral("office"));
    w.writeNamespace(table, QStringLiteral("table"));
    w.writeNamespace(text, QStringLiteral("text"));
    w.writeNamespace(style, QStringLiteral("style"));
    w.writeNamespace(number, QStringLiteral("number"));
    w.writeNamespace(fo, QStringLiteral("fo"));
    // The namespaces written above are declared on the next start element, so the root carries all
    // of them and every later prefix resolves.
    w.writeStartElement(office, QStringLiteral("document-content"));
    w.writeAttribute(office, QStringLiteral("version"), QStringLiteral("1.2"));

    // Dates shown dd.MM.yyyy, titles bold.
    w.writeStartElement(office, QStringLiteral("automatic-styles"));
    w.writeStartElement(number, QStringLiteral("date-style"));
    w.writeAttribute(style, QStringLiteral("name"), QStringLiteral("N1"));
    w.writeEmptyElement(number, QStringLiteral("day"));
    w.writeAttribute(number, QStringLiteral("style"), QStringLiteral("long"));
    w.writeTextElement(number, QStringLiteral("text"), QStringLiteral("."));
    w.writeEmptyElement(number, QStringLiteral("month"));
    w.writeAttribute(number, QStringLiteral("style"), QStringLiteral("long"));
    w.writeTextElement(number, QStringLiteral("text"), QStringLiteral("."));
    w.writeEmptyElement(number, QStringLiteral("year"));
    w.writeAttribute(number, QStringLiteral("style"), QStringLiteral("long"));
    w.writeEndElement();
    // cDate ties the N1 date style to a cell style; date cells below refer to it by name.
    w.writeStartElement(style, QStringLiteral("style"));
    w.writeAttribute(style, QStringLiteral("name"), QStringLiteral("cDate"));
    w.writeAttribute(style, QStringLiteral("family"), QStringLiteral("table-cell"));
    w.writeAttribute(style, QStringLiteral("data-style-name"), QStringLiteral("N1"));
    w.writeEndElement();
    w.writeStartElement(style, QStringLiteral("style"));
    w.writeAttribute(style, QStringLiteral("name"), QStringLiteral("cTitle"));
    w.writeAttribute(style, QStringLiteral("family"), QStringLiteral("table-cell"));
    w.writeEmptyElement(style, QStringLiteral("text-properties"));
    w.writeAttribute(fo, QStringLiteral("font-weight"), QStringLiteral("bold"));
    w.writeEndElement();
    w.writeEndElement();  // automatic-styles

    w.writeStartElement(office, QStringLiteral("body"));
    w.writeStartElement(office, QStringLiteral("spreadsheet"));
    w.writeStartElement(table, QStringLiteral("table"));
    w.writeAttribute(table, QStringLiteral("name"), sheetName);
    // Writes one cell. An explicit style name is written first, so title cells are bold; data
    // cells get no style unless they hold a Date.
    auto cell = [&](const Value& v, const QString& styleName = {}) {
        w.writeStartElement(table, QStringLiteral("table-cell"));
        if (!styleName.isEmpty())
            w.writeAttribute(table, QStringLiteral("style-name"), styleName);
        // An empty value leaves the cell with neither type nor text, so it stays blank.
        if (v.isEmpty()) {
            w.writeEndElement();
            return;
        }
        // Numbers carry their exact value in office:value, and a Date carries its ISO date; the
        // text paragraphs below only give the shown text. DateTime and Time values take the string
        // branch, with the text that exportText gives them.
        if (isNumber(v)) {
            w.writeAttribute(office, QStringLiteral("value-type"), QStringLiteral("float"));
            w.writeAttribute(office, QStringLiteral("value"), plainNumber(v));
        } else if (v.type() == Value::Type::Date) {
            w.writeAttribute(table, QStringLiteral("style-name"), QStringLiteral("cDate"));
            w.writeAttribute(office, QStringLiteral("value-type"), QStringLiteral("date"));
            w.writeAttribute(office, QStringLiteral("date-value"), v.toDate().toString(Qt::ISODate));
        } else {
            w.writeAttribute(office, QStringLiteral("value-type"), QStringLiteral("string"));
        }
        // Each line a paragraph of its own: a line break inside one paragraph does not show.
        // The program stores line breaks as CR LF; none is left in the file.
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
        // "a\r\nb" yields the paragraphs "a" and "b"; CR LF is tried first in the pattern, so it
        // does not count as two breaks.
        for (const QString& line : exportText(v).split(lineBreak))
            w.writeTextElement(text, QStringLiteral("p"), line);
        w.writeEndElement();
    };
    w.writeStartElement(table, QStringLiteral("table-row"));
    for (const ExportColumn& c : source.columns)
        cell(Value(c.title), QStringLiteral("cTitle"));
    w.writeEndElement();
    const RecordSet& set = *source.set;
    // Rows are read by index up to rowCount, so they come out in the set's current order.
    for (int row = 0; row < set.rowCount(); ++row) {
        w.writeStartElement(table, QStringLiteral("table-row"));
        for (const ExportColumn& c : source.columns)
            cell(set.value(row, c.field));
        w.writeEndElement();
    }
    // writeEndDocument closes every element still open: table, spreadsheet, body and
    // document-content.
    w.writeEndDocument();
    return xml;
}

// Lists the package root with the spreadsheet media type, and content.xml; the mimetype entry is
// not listed.
const char* const OdsManifest =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
    "manifest:version=\"1.2\">\n"
    " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
    "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>\n"
    " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
    "</manifest:manifest>\n";

// Deleter for the archive: zip_discard frees the handle without writing anything, so a throw
// before zip_close writes no archive contents.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};

} // namespace

// Packs the three parts into a zip at path. A unique_ptr owns the archive until zip_close, so
// every throw on the way discards it; libzip writes the file only when zip_close runs.
void writeOds(const ExportSource& source, const QString& path, const QString& sheetName)
{
    const QString failed = QStringLiteral("Die OpenDocument-Datei %1 konnte nicht geschrieben werden").arg(path);
    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!archive) {
        // zip_open reports a failure only as a code; it is turned into text through a zip_error_t,
        // which must be finalised after use.
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString reason = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw Error(failed + QStringLiteral(": ") + reason);
    }
    // The file buffers must live until the archive is written.
    const QByteArray mimetype("application/vnd.oasis.opendocument.spreadsheet");
    const QByteArray manifest(OdsManifest);
    // An empty sheet name becomes Tabelle1.
    const QByteArray content = odsContent(source, sheetName.isEmpty() ? QStringLiteral("Tabelle1") : sheetName);
    // With 0 as its last argument, zip_source_buffer does not take over the bytes, hence the
    // buffers above. If zip_file_add fails, the source is still the caller's and is freed here;
    // otherwise the archive owns it.
    auto add = [&](const char* name, const QByteArray& data, bool stored) {
        zip_source_t* src = zip_source_buffer(archive.get(), data.constData(), zip_uint64_t(data.size()), 0);
        if (!src)
            throw Error(failed + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(archive.get())));
        const zip_int64_t index = zip_file_add(archive.get(), name, src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(src);
            throw Error(failed + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(archive.get())));
        }
        // The mimetype comes first and uncompressed, so that programs recognise the file by
        // its first bytes.
        if (stored && zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_STORE, 0) != 0)
            throw Error(failed + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(archive.get())));
    };
    // Entries are added in this order, so mimetype becomes the first entry of the archive.
    add("mimetype", mimetype, true);
    add("META-INF/manifest.xml", manifest, false);
    add("content.xml", content, false);
    // Ownership leaves the unique_ptr before zip_close. A successful close frees the handle; a
    // failed one leaves it open, and it is discarded here exactly once.
    zip_t* z = archive.release();
    if (zip_close(z) != 0) {
        const QString reason = QString::fromUtf8(zip_strerror(z));
        zip_discard(z);
        throw Error(failed + QStringLiteral(": ") + reason);
    }
}

// Builds the Office 2003 XML workbook: one worksheet with a bold title row and one row per set
// row, where date values carry a date or date-time format. The processing instruction marks the
// file as an Excel workbook.
QByteArray spreadsheetXml(const ExportSource& source, const QString& sheetName)
{
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.writeStartDocument();
    w.writeProcessingInstruction(QStringLiteral("mso-application"), QStringLiteral("progid=\"Excel.Sheet\""));
    const QString ss = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");
    // The same URI serves as the default namespace and as the ss prefix. Elements therefore come
    // out unprefixed, while attributes, which a default namespace does not cover, get ss:.
    w.writeDefaultNamespace(ss);
    w.writeNamespace(ss, QStringLiteral("ss"));
    w.writeStartElement(ss, QStringLiteral("Workbook"));
    w.writeStartElement(ss, QStringLiteral("Styles"));
    w.writeStartElement(ss, QStringLiteral("Style"));
    w.writeAttribute(ss, QStringLiteral("ID"), QStringLiteral("title"));
    w.writeEmptyElement(ss, QStringLiteral("Font"));
    w.writeAttribute(ss, QStringLiteral("Bold"), QStringLiteral("1"));
    w.writeEndElement();
    w.writeStartElement(ss, QStringLiteral("Style"));
    w.writeAttribute(ss, QStringLiteral("ID"), QStringLiteral("date"));
    w.writeEmptyElement(ss, QStringLiteral("NumberFormat"));
    // The backslashes make the dots and the blank literal characters of the format.
    w.writeAttribute(ss, QStringLiteral("Format"), QStringLiteral("dd\\.mm\\.yyyy"));
    w.writeEndElement();
    w.writeStartElement(ss, QStringLiteral("Style"));
    w.writeAttribute(ss, QStringLiteral("ID"), QStringLiteral("datetime"));
    w.writeEmptyElement(ss, QStringLiteral("NumberFormat"));
    w.writeAttribute(ss, QStringLiteral("Format"), QStringLiteral("dd\\.mm\\.yyyy\\ hh:mm:ss"));
    w.writeEndElement();
    w.writeEndElement();  // Styles
    w.writeStartElement(ss, QStringLiteral("Worksheet"));
    // A sheet name may not hold some characters; the table name never does.
    QString name = sheetName.isEmpty() ? QStringLiteral("Tabelle1") : sheetName;
    // Each of these characters becomes "_", and the name is then cut to 31 characters: "Mai/Juni"
    // becomes "Mai_Juni".
    static const QString forbidden = QStringLiteral(":\\/?*[]");
    for (QChar& ch : name)
        if (forbidden.contains(ch))
            ch = QLatin1Char('_');
    w.writeAttribute(ss, QStringLiteral("Name"), name.left(31));
    w.writeStartElement(ss, QStringLiteral("Table"));
    // An explicit style id wins. Otherwise a Date value gets "date", a DateTime or Time value gets
    // "datetime", and anything else gets no style.
    auto cell = [&](const Value& v, const QString& styleId = {}) {
        w.writeStartElement(ss, QStringLiteral("Cell"));
        QString styleName = styleId;
        if (styleName.isEmpty() && isDate(v))
            styleName = v.type() == Value::Type::Date ? QStringLiteral("date") : QStringLiteral("datetime");
        if (!styleName.isEmpty())
            w.writeAttribute(ss, QStringLiteral("StyleID"), styleName);
        // An empty value writes a Cell with no Data element, which is a blank cell.
        if (!v.isEmpty()) {
            w.writeStartElement(ss, QStringLiteral("Data"));
            if (isNumber(v)) {
                w.writeAttribute(ss, QStringLiteral("Type"), QStringLiteral("Number"));
                w.writeCharacters(plainNumber(v));
            } else if (isDate(v)) {
                w.writeAttribute(ss, QStringLiteral("Type"), QStringLiteral("DateTime"));
                // isoDateTime gives the yyyy-MM-ddThh:mm:ss form that the DateTime type is written
                // in.
                w.writeCharacters(isoDateTime(v));
            } else {
                w.writeAttribute(ss, QStringLiteral("Type"), QStringLiteral("String"));
                // writeCharacters escapes markup characters; line breaks stay inside the text.
                w.writeCharacters(exportText(v));
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    };
    w.writeStartElement(ss, QStringLiteral("Row"));
    for (const ExportColumn& c : source.columns)
        cell(Value(c.title), QStringLiteral("title"));
    w.writeEndElement();
    const RecordSet& set = *source.set;
    for (int row = 0; row < set.rowCount(); ++row) {
        w.writeStartElement(ss, QStringLiteral("Row"));
        for (const ExportColumn& c : source.columns)
            cell(set.value(row, c.field));
        w.writeEndElement();
    }
    w.writeEndDocument();
    return xml;
}

} // namespace qel
