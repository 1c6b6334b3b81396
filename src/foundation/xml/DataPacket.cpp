/*
 * Converts a RecordData table to and from the XML data-packet text shown in the header, and saves
 * and loads it as a file. writeDataPacket first derives one unique attribute name per field with
 * safeName. It then writes a FIELD per definition via typeText and a ROW per record via
 * attributeFor. readDataPacket walks the elements once, tracking the open ones in a path, and
 * turns FIELD elements back into definitions with readType and ROW attributes into values with
 * parseValue. Writer and reader share the three format strings. carryControlCharacters lowers text
 * sizes to 0 so that the writer base64-encodes texts XML could not hold.
 */
#include "foundation/xml/DataPacket.h"

#include "foundation/core/Error.h"
#include "foundation/util/PrivateFile.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <limits>
#include <optional>

namespace qel {

namespace {

// Shared by valueText and parseValue: 31 January 2024 is written 20240131.
const QString DateFormat = QStringLiteral("yyyyMMdd");
// zzz is three millisecond digits with no separator, so 23:59:58.123 is written 23:59:58123.
const QString TimeFormat = QStringLiteral("hh:mm:sszzz");
// The date and the time joined by a literal T, e.g. 20240131T23:59:58123; parseValue's last
// fallback splits the text at that T.
const QString DateTimeFormat = QStringLiteral("yyyyMMdd'T'hh:mm:sszzz");

// --- Names -----------------------------------------------------------------------------------

bool isNameStart(QChar c)
{
    // Only ASCII letters and the underscore may start a name; anything else in first place is
    // escaped by safeName, even a digit.
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        || c == QLatin1Char('_');
}

// After the first character, digits, point and hyphen are allowed as well; no colon, so a name
// never gets a prefix.
bool isNameChar(QChar c)
{
    return isNameStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')
        || c == QLatin1Char('-');
}

// The field name as an XML attribute name: other characters as _xHHHH_.
QString safeName(const QString& name)
{
    // Each rejected UTF-16 unit becomes _x, four upper-case hex digits and _: "2. Name" gives
    // "_x0032_._x0020_Name", with the leading digit and the space escaped and the point kept.
    QString result;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        // The first character is judged by the stricter rule, so the same character can be kept
        // later in the name but escaped at its start.
        if (i == 0 ? isNameStart(c) : isNameChar(c))
            result += c;
        else
            result += QStringLiteral("_x") + QString::number(c.unicode(), 16).rightJustified(4, QLatin1Char('0')).toUpper()
                    + QLatin1Char('_');
    }
    // An empty field name still yields a usable attribute name.
    return result.isEmpty() ? QStringLiteral("_") : result;
}

// --- Types -----------------------------------------------------------------------------------

struct TypeText {
    // Written as the FIELD fieldtype attribute.
    QString fieldtype;
    // Written as SUBTYPE; empty means no SUBTYPE attribute at all.
    QString subtype;
};

// Maps a definition to its FIELD type attributes; readType maps them back to the same Value type.
TypeText typeText(const FieldDef& f)
{
    switch (f.type) {
    case Value::Type::Int:
        // Precision picks the integer width: 4 gives i2, 9 gives i4, 0 or 10 gives i8. readType
        // sets 4, 9 or 18, so a packet read and written again keeps its names.
        if (f.precision > 0 && f.precision <= 4)
            return {QStringLiteral("i2"), {}};
        if (f.precision > 4 && f.precision <= 9)
            return {QStringLiteral("i4"), {}};
        return {QStringLiteral("i8"), {}};
    case Value::Type::Money: return {QStringLiteral("fixed"), {}};
    case Value::Type::Double: return {QStringLiteral("r8"), {}};
    case Value::Type::Bool: return {QStringLiteral("boolean"), {}};
    case Value::Type::Date: return {QStringLiteral("date"), {}};
    case Value::Type::Time: return {QStringLiteral("time"), {}};
    case Value::Type::DateTime: return {QStringLiteral("dateTime"), {}};
    case Value::Type::Text:
        // A Text without a size is written as a blob, whose values attributeFor base64-encodes.
        if (f.size > 0)
            return {QStringLiteral("string"), {}};
        return {QStringLiteral("bin.hex"), QStringLiteral("Text")};
    case Value::Type::Bytes:
        if (f.size > 0)
            return {QStringLiteral("bytes"), {}};
        return {QStringLiteral("bin.hex"), QStringLiteral("Binary")};
    // Empty-type fields are declared as text blobs, and readType reads them back as Text.
    case Value::Type::Empty: return {QStringLiteral("bin.hex"), QStringLiteral("Text")};
    }
    // For a type value no case names, the empty fieldtype is refused by readType when the packet
    // is read.
    return {};
}

// Reads FIELD's type attributes into the definition; false for a type this codec does not know.
bool readType(FieldDef& f, const QString& fieldtype, const QString& subtype, int width, int decimals)
{
    // Names are compared in lower case, so dateTime and DATETIME both match. Unsigned and
    // single-precision variants are folded into the signed and double types.
    const QString t = fieldtype.toLower();
    if (t == QLatin1String("i1") || t == QLatin1String("ui1") || t == QLatin1String("i2") || t == QLatin1String("ui2")) {
        f.type = Value::Type::Int;
        // Each integer name stores the precision typeText needs to write it back: ui2 comes back
        // as i2, ui8 as i8.
        f.precision = 4;
    } else if (t == QLatin1String("i4") || t == QLatin1String("ui4")) {
        f.type = Value::Type::Int;
        f.precision = 9;
    } else if (t == QLatin1String("i8") || t == QLatin1String("ui8")) {
        f.type = Value::Type::Int;
        f.precision = 18;
    } else if (t == QLatin1String("fixed") || t == QLatin1String("fixedfmt")) {
        f.type = Value::Type::Money;
        // A missing or zero WIDTH gives precision 18, the same default writeDataPacket writes.
        f.precision = width > 0 ? width : 18;
        f.scale = decimals;
    } else if (t == QLatin1String("r8") || t == QLatin1String("r4")) {
        f.type = Value::Type::Double;
        f.precision = 15;
    } else if (t == QLatin1String("boolean")) {
        f.type = Value::Type::Bool;
    } else if (t == QLatin1String("date")) {
        f.type = Value::Type::Date;
    } else if (t == QLatin1String("time")) {
        f.type = Value::Type::Time;
    } else if (t == QLatin1String("datetime") || t == QLatin1String("sqldatetime")) {
        f.type = Value::Type::DateTime;
    } else if (t == QLatin1String("string") || t == QLatin1String("string.uni")) {
        f.type = Value::Type::Text;
        // A missing or zero WIDTH leaves size 0, which typeText writes back as a text blob.
        f.size = width;
    } else if (t == QLatin1String("bytes") || t == QLatin1String("varbytes")) {
        f.type = Value::Type::Bytes;
        f.size = width;
    } else if (t == QLatin1String("bin.hex")) {
        const QString s = subtype.toLower();
        // Only a text-like SUBTYPE makes a Text; any other or missing SUBTYPE gives Bytes.
        f.type = s == QLatin1String("text") || s == QLatin1String("widetext") || s == QLatin1String("fmtmemo")
                     ? Value::Type::Text : Value::Type::Bytes;
        f.size = 0;
    } else {
        return false;
    }
    return true;
}

// --- Values ----------------------------------------------------------------------------------

// Characters XML 1.0 cannot carry, not even escaped.
int invalidXmlChar(const QString& text)
{
    // Returns the first forbidden UTF-16 code unit, e.g. 11 for a vertical tab; tab, line feed and
    // carriage return are allowed.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) || u == 0xFFFE || u == 0xFFFF)
            return u;
    }
    // -1 means the whole text can be written.
    return -1;
}

QString base64(const QByteArray& bytes)
{
    // Base64 output is pure ASCII, so reading it as Latin-1 gives the same characters.
    return QString::fromLatin1(bytes.toBase64());
}

// Turns a value into its attribute text; Text and Empty go as their plain string, Bytes as base64.
QString valueText(const Value& v, Value::Type type)
{
    switch (type) {
    case Value::Type::Int: return QString::number(v.toInt64());
    // The point separator is fixed so the text does not depend on the user's locale.
    case Value::Type::Money: return v.toMoney().toShortString(QLatin1Char('.'));
    // FloatingPointShortest gives the fewest digits that read back to the same double: 0.1, not
    // 0.10000000000000001.
    case Value::Type::Double: return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    // parseValue also accepts 1 and 0 for these.
    case Value::Type::Bool: return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Value::Type::Date: return v.toDate().toString(DateFormat);
    case Value::Type::Time: return v.toTime().toString(TimeFormat);
    case Value::Type::DateTime: return v.toDateTime().toString(DateTimeFormat);
    case Value::Type::Text: return v.toString();
    case Value::Type::Bytes: return base64(v.toBytes());
    case Value::Type::Empty: return v.toString();
    }
    return {};
}

// "-12.3456" or "12,5"; more than four decimals are rounded half away from zero.
std::optional<Money> parseDecimal(const QString& text)
{
    // Up to 15 whole digits, then any number of decimals after a point or a comma; no thousands
    // separators and no exponent.
    static const QRegularExpression pattern(QStringLiteral("^([+-]?)(\\d{1,15})(?:[.,](\\d+))?$"));
    const auto m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    QString decimals = m.captured(3);
    bool roundUp = false;
    // Only the fifth decimal decides rounding: "1.23455" keeps 2345, sees 5 and adds one unit,
    // giving 1.2346, while "1.23449" gives 1.2344.
    if (decimals.size() > 4) {
        roundUp = decimals[4] >= QLatin1Char('5');
        decimals.truncate(4);
    }
    // Fewer decimals are padded to four digits: "12,5" gives 12 × UnitsPerOne + 5000. The sum is
    // taken in 128 bits so the check below sees the true magnitude.
    const __int128 units = __int128(m.captured(2).toLongLong()) * Money::UnitsPerOne
                         + decimals.leftJustified(4, QLatin1Char('0')).toLongLong() + (roundUp ? 1 : 0);
    // Checked before the sign is applied, so the negative limit is the positive one mirrored.
    if (units > std::numeric_limits<qint64>::max())
        return std::nullopt;
    // The sign goes on the rounded magnitude, so negatives round away from zero too: "-1.23455"
    // gives -1.2346.
    return Money::fromUnits(m.captured(1) == QLatin1String("-") ? -qint64(units) : qint64(units));
}

// Reads one ROW attribute for a field; std::nullopt marks text that is no value of the field's
// type, which readDataPacket reports with the line.
std::optional<Value> parseValue(const QString& text, const FieldDef& f)
{
    switch (f.type) {
    case Value::Type::Int: {
        bool ok = false;
        // Surrounding white space is ignored here as for the other types, except plain Text, which
        // is kept exactly.
        const qint64 v = text.trimmed().toLongLong(&ok);
        return ok ? std::optional<Value>(Value(v)) : std::nullopt;
    }
    case Value::Type::Money: {
        const auto m = parseDecimal(text);
        return m ? std::optional<Value>(Value(*m)) : std::nullopt;
    }
    case Value::Type::Double: {
        bool ok = false;
        // A decimal comma is turned into a point first, so "12,5" reads as 12.5.
        const double d = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
        return ok ? std::optional<Value>(Value(d)) : std::nullopt;
    }
    case Value::Type::Bool: {
        const QString t = text.trimmed().toUpper();
        if (t == QLatin1String("TRUE") || t == QLatin1String("1"))
            return Value(true);
        if (t == QLatin1String("FALSE") || t == QLatin1String("0"))
            return Value(false);
        return std::nullopt;
    }
    case Value::Type::Date: {
        // The compact form is tried first, then ISO 8601 such as 2024-01-31.
        QDate d = QDate::fromString(text.trimmed(), DateFormat);
        if (!d.isValid())
            d = QDate::fromString(text.trimmed(), Qt::ISODate);
        return d.isValid() ? std::optional<Value>(Value(d)) : std::nullopt;
    }
    case Value::Type::Time: {
        // The ISO fallback also accepts 23:59:58.123.
        QTime t = QTime::fromString(text.trimmed(), TimeFormat);
        if (!t.isValid())
            t = QTime::fromString(text.trimmed(), Qt::ISODateWithMs);
        return t.isValid() ? std::optional<Value>(Value(t)) : std::nullopt;
    }
    case Value::Type::DateTime: {
        const QString trimmed = text.trimmed();
        QDateTime dt = QDateTime::fromString(trimmed, DateTimeFormat);
        if (!dt.isValid())
            dt = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
        // The fallback needs the T at position 8 that the compact form has; the text after it is
        // read as the time.
        if (!dt.isValid() && trimmed.size() > 9 && trimmed.at(8) == u'T') {
            // A time the local clock skips: its date and time as written.
            dt = wallClockDateTime(QDate::fromString(trimmed.left(8), DateFormat),
                                   QTime::fromString(trimmed.mid(9), TimeFormat));
        }
        return dt.isValid() ? std::optional<Value>(Value(dt)) : std::nullopt;
    }
    case Value::Type::Text:
        // A text blob arrives as base64 of UTF-8 bytes; a character outside the base64 alphabet
        // makes the value unreadable.
        if (f.isBlob()) {
            const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            return decoded ? std::optional<Value>(Value(QString::fromUtf8(*decoded))) : std::nullopt;
        }
        return Value(text);
    case Value::Type::Bytes: {
        const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        return decoded ? std::optional<Value>(Value::bytes(*decoded)) : std::nullopt;
    }
    // An Empty-type field reads any text as a default Value.
    case Value::Type::Empty: return Value();
    }
    return std::nullopt;
}

// Blob texts are base64-encoded so characters XML cannot hold survive; parseValue decodes them
// back to the same text.
QString attributeFor(const Value& v, const FieldDef& f)
{
    if (f.type == Value::Type::Text && f.isBlob())
        return base64(v.toString().toUtf8());
    return valueText(v, f.type);
}

// Every reading failure ends here as a qel::Error; a line of 0 leaves the place out of the
// message.
[[noreturn]] void invalid(const QString& what, qint64 line = 0)
{
    if (line > 0)
        throw Error(QStringLiteral("Die XML-Datei ist kein lesbares Datenpaket (Zeile %1): %2").arg(line).arg(what));
    throw Error(QStringLiteral("Die XML-Datei ist kein lesbares Datenpaket: %1").arg(what));
}

} // namespace

// Throws a qel::Error for a control character in a field name, a row whose length differs from the
// field count, a value XML cannot hold or a writer failure; it never returns a partial packet.
QByteArray writeDataPacket(const RecordData& data)
{
    // Attribute names: safe and unique; the name itself goes along when it differs.
    QStringList attrnames;
    // Names are compared in upper case, so "Name" and "NAME" do not both become attributes: the
    // second becomes "NAME_1" and its FIELD also carries fieldname="NAME".
    QSet<QString> used;
    for (const FieldDef& f : data.fields) {
        if (invalidXmlChar(f.name) >= 0)
            throw Error(QStringLiteral("Der Feldname %1 enthält ein Steuerzeichen.").arg(f.name));
        QString name = safeName(f.name);
        // Each retry appends the next number to the base safe name, not to the previous attempt.
        for (int n = 1; used.contains(name.toUpper()); ++n)
            name = safeName(f.name) + QStringLiteral("_%1").arg(n);
        used.insert(name.toUpper());
        attrnames << name;
    }

    QByteArray out;
    QXmlStreamWriter w(&out);
    // Indents one space per level; this only adds white space between elements, which the reader
    // skips.
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("DATAPACKET"));
    w.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    w.writeStartElement(QStringLiteral("METADATA"));
    w.writeStartElement(QStringLiteral("FIELDS"));
    // attrnames is in the order of data.fields, so index i ties a FIELD to the matching ROW
    // attributes.
    for (size_t i = 0; i < data.fields.size(); ++i) {
        const FieldDef& f = data.fields[i];
        const TypeText t = typeText(f);
        w.writeEmptyElement(QStringLiteral("FIELD"));
        // fieldname is written only when it differs, which is when readDataPacket needs it to
        // restore the name.
        if (attrnames[qsizetype(i)] != f.name)
            w.writeAttribute(QStringLiteral("fieldname"), f.name);
        w.writeAttribute(QStringLiteral("attrname"), attrnames[qsizetype(i)]);
        w.writeAttribute(QStringLiteral("fieldtype"), t.fieldtype);
        if (f.type == Value::Type::Money) {
            // Same default of 18 as readType uses for a missing width.
            w.writeAttribute(QStringLiteral("WIDTH"), QString::number(f.precision > 0 ? f.precision : 18));
            w.writeAttribute(QStringLiteral("DECIMALS"), QString::number(f.scale));
        } else if ((f.type == Value::Type::Text || f.type == Value::Type::Bytes) && f.size > 0) {
            w.writeAttribute(QStringLiteral("WIDTH"), QString::number(f.size));
        }
        if (!t.subtype.isEmpty())
            w.writeAttribute(QStringLiteral("SUBTYPE"), t.subtype);
        if (f.required)
            w.writeAttribute(QStringLiteral("required"), QStringLiteral("true"));
        if (f.readOnly)
            w.writeAttribute(QStringLiteral("readonly"), QStringLiteral("true"));
    }
    w.writeEndElement();  // FIELDS
    w.writeEmptyElement(QStringLiteral("PARAMS"));
    w.writeEndElement();  // METADATA

    w.writeStartElement(QStringLiteral("ROWDATA"));
    for (const VarArray& row : data.rows) {
        // Checked before any value of the row is written.
        if (row.size() != data.fields.size())
            throw Error(QStringLiteral("Eine Zeile hat %1 Werte, die Tabelle %2 Felder.").arg(row.size()).arg(data.fields.size()));
        w.writeEmptyElement(QStringLiteral("ROW"));
        for (size_t i = 0; i < row.size(); ++i) {
            // A NULL value writes no attribute; readDataPacket leaves that slot at its default
            // value.
            if (row[i].isEmpty())
                continue;
            const QString text = attributeFor(row[i], data.fields[i]);
            // Checked on the encoded text, so a blob's base64 always passes and only values
            // written as plain text can fail.
            const int bad = invalidXmlChar(text);
            if (bad >= 0)
                throw Error(QStringLiteral("Das Feld %1 enthält das Steuerzeichen %2 (\"%3\"), das XML nicht speichern kann.")
                                .arg(data.fields[i].name).arg(bad).arg(text.left(40)));
            w.writeAttribute(attrnames[qsizetype(i)], text);
        }
    }
    w.writeEndElement();  // ROWDATA
    w.writeEndElement();  // DATAPACKET
    w.writeEndDocument();
    // QXmlStreamWriter reports failures only through hasError, checked once at the end.
    if (w.hasError())
        throw Error(QStringLiteral("Das Datenpaket konnte nicht geschrieben werden."));
    return out;
}

// A sized Text field becomes a blob as soon as one row holds a character invalidXmlChar rejects;
// fields already without a size are skipped.
void carryControlCharacters(RecordData& data)
{
    for (size_t i = 0; i < data.fields.size(); ++i) {
        FieldDef& f = data.fields[i];
        if (f.type != Value::Type::Text || f.size == 0)
            continue;
        for (const VarArray& row : data.rows) {
            // The index check lets rows shorter than the field list pass here; writeDataPacket
            // refuses them later.
            if (i < row.size() && !row[i].isEmpty() && invalidXmlChar(row[i].toString()) >= 0) {
                f.size = 0; // a text blob
                break;
            }
        }
    }
}

// One forward pass: definitions collect in data.fields and attrnames in the same order, and each
// ROW is mapped to fields by attribute name.
RecordData readDataPacket(const QByteArray& xml)
{
    RecordData data;
    QStringList attrnames;
    QXmlStreamReader r(xml);
    // Popped on every end element, so path.size() is the depth of the element just read:
    // DATAPACKET 1, ROWDATA 2, ROW 3, FIELD 4.
    QStringList path;  // open elements
    bool root = false;
    bool rowsBegun = false;
    while (!r.atEnd()) {
        // After a syntax error atEnd becomes true, so the loop stops and the error is reported
        // after it.
        r.readNext();
        if (r.isEndElement()) {
            path.removeLast();
            continue;
        }
        if (!r.isStartElement())
            continue;
        const QString name = r.name().toString();
        const QString parent = path.isEmpty() ? QString() : path.last();
        path << name;
        // Only the outermost element is checked by name; unknown elements deeper down are passed
        // over.
        if (path.size() == 1) {
            if (name != QLatin1String("DATAPACKET"))
                invalid(QStringLiteral("das Element DATAPACKET fehlt"), r.lineNumber());
            root = true;
            continue;
        }
        const QXmlStreamAttributes attributes = r.attributes();
        // Any ROWDATA directly under the root marks that rows may follow, so later FIELDs are
        // refused.
        if (name == QLatin1String("ROWDATA") && path.size() == 2)
            rowsBegun = true;
        if (name == QLatin1String("FIELD") && parent == QLatin1String("FIELDS") && path.size() == 4) {
            // Every row has one value per field: fields after the first rows would leave those
            // rows short.
            if (rowsBegun)
                invalid(QStringLiteral("Felder nach den Zeilen"), r.lineNumber());
            FieldDef f;
            const QString attrname = attributes.value(QStringLiteral("attrname")).toString();
            const QString fieldname = attributes.value(QStringLiteral("fieldname")).toString();
            if (attrname.isEmpty())
                invalid(QStringLiteral("ein Feld ohne attrname"), r.lineNumber());
            // Attribute names must be unique because ROW attributes are matched to fields by them.
            if (attrnames.contains(attrname))
                invalid(QStringLiteral("das Feld %1 steht zweimal in den Metadaten").arg(attrname), r.lineNumber());
            // Without fieldname the attribute name is the field name, as the writer omits
            // fieldname when the two agree.
            f.name = fieldname.isEmpty() ? attrname : fieldname;
            const QString fieldtype = attributes.value(QStringLiteral("fieldtype")).toString();
            // toInt gives 0 for a missing or non-numeric attribute, which readType treats as no
            // width.
            const int width = attributes.value(QStringLiteral("WIDTH")).toInt();
            const int decimals = attributes.value(QStringLiteral("DECIMALS")).toInt();
            if (!readType(f, fieldtype, attributes.value(QStringLiteral("SUBTYPE")).toString(), width, decimals))
                invalid(QStringLiteral("unbekannter Feldtyp \"%1\" des Feldes %2").arg(fieldtype, f.name), r.lineNumber());
            // Only the text true, in any case, sets the flags; a missing attribute leaves them
            // false.
            f.required = attributes.value(QStringLiteral("required")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            f.readOnly = attributes.value(QStringLiteral("readonly")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            data.fields.push_back(f);
            attrnames << attrname;
        } else if (name == QLatin1String("ROW") && parent == QLatin1String("ROWDATA") && path.size() == 3) {
            if (data.fields.empty())
                invalid(QStringLiteral("Zeilen ohne vorher beschriebene Felder"), r.lineNumber());
            // Slots with no attribute keep VarArray's default value, so every row has one slot per
            // field.
            VarArray row(data.fields.size());
            for (const QXmlStreamAttribute& a : attributes) {
                // Exact, case-sensitive lookup in FIELD order.
                const qsizetype index = attrnames.indexOf(a.name().toString());
                if (index < 0) {
                    // RowState is the only unknown attribute that is tolerated.
                    if (a.name() == QLatin1String("RowState"))
                        continue;  // the change log's mark of the row
                    invalid(QStringLiteral("die Zeile hat den Wert %1, aber kein solches Feld").arg(a.name()),
                            r.lineNumber());
                }
                const FieldDef& f = data.fields[size_t(index)];
                const auto value = parseValue(a.value().toString(), f);
                if (!value)
                    invalid(QStringLiteral("\"%1\" ist kein Wert für das Feld %2").arg(a.value().left(40), f.name), r.lineNumber());
                row[size_t(index)] = *value;
            }
            data.rows.push_back(std::move(row));
        }
    }
    // Catches syntax errors and a document cut off before its end.
    if (r.hasError())
        invalid(r.errorString(), r.lineNumber());
    // A document without any start element gets here with root still false.
    if (!root)
        invalid(QStringLiteral("das Element DATAPACKET fehlt"));
    return data;
}

void saveDataPacket(const RecordData& data, const QString& path)
{
    // The XML is built in full first, so a writer error leaves the file untouched.
    const QByteArray xml = writeDataPacket(data);
    // QSaveFile writes to a temporary file and replaces path only in commit; a failure before that
    // discards the new content.
    QSaveFile file(path);
    // Table rows are members, invoices and bank details: private from the first byte.
    if (!openPrivate(file) || file.write(xml) != xml.size() || !file.commit())
        throw Error(QStringLiteral("Die Datei %1 konnte nicht geschrieben werden: %2").arg(path, file.errorString()));
}

RecordData loadDataPacket(const QString& path)
{
    QFile file(path);
    // An open error names the path; errors from the content get the path put in front below.
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Die Datei %1 konnte nicht gelesen werden: %2").arg(path, file.errorString()));
    try {
        return readDataPacket(file.readAll());
    } catch (const Error& e) {
        // The message is rewrapped with the path in front, keeping the line number readDataPacket
        // gave.
        throw Error(path + QStringLiteral(": ") + e.message());
    }
}

} // namespace qel
