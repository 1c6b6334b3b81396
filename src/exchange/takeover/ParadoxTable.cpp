#include "exchange/takeover/ParadoxTable.h"

#include "exchange/takeover/MemoFile.h"
#include "exchange/takeover/ParadoxBlockChain.h"
#include "foundation/core/Error.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <iconv.h>

extern "C" {
#include <paradox.h>
}

namespace qel::exchange {

namespace {

// Days of the Paradox calendar start at 1 January of the year 1; pxlib counts Julian days.
constexpr long kParadoxDayZero = 1721425;
constexpr int kMemoTail = 10;

QDate dateOfDays(long days)
{
    int year = 0, month = 0, day = 0;
    PX_SdnToGregorian(days + kParadoxDayZero, &year, &month, &day);
    return QDate(year, month, day);
}

quint32 littleEndian32(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}

// A file beside `path` with the same base name and another extension, found without regard
// to case.
QString siblingFile(const QString& path, const QString& extension)
{
    const QFileInfo info(path);
    const QString wanted = info.completeBaseName() + QLatin1Char('.') + extension;
    const QDir dir = info.dir();
    for (const QString& name : dir.entryList(QDir::Files)) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    }
    return {};
}

// Converts bytes of a code page to text; iconv knows the DOS and Windows pages by "CPnnn".
class CodePageText {
public:
    explicit CodePageText(int codePage)
        : m_handle(iconv_open("UTF-8", QStringLiteral("CP%1").arg(codePage).toLatin1().constData()))
    {
        if (m_handle == iconv_t(-1))
            m_handle = iconv_open("UTF-8", "CP1252");
    }
    ~CodePageText()
    {
        if (m_handle != iconv_t(-1))
            iconv_close(m_handle);
    }
    CodePageText(const CodePageText&) = delete;
    CodePageText& operator=(const CodePageText&) = delete;

    QString convert(const QByteArray& bytes) const
    {
        if (m_handle == iconv_t(-1))
            return QString::fromLatin1(bytes);
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
        QByteArray out(bytes.size() * 4 + 4, Qt::Uninitialized);
        char* in = const_cast<char*>(bytes.constData());
        size_t inLeft = size_t(bytes.size());
        char* target = out.data();
        size_t outLeft = size_t(out.size());
        while (inLeft > 0) {
            if (iconv(m_handle, &in, &inLeft, &target, &outLeft) == size_t(-1)) {
                if (errno != EILSEQ && errno != EINVAL)
                    break;
                // A byte the page does not define: kept as the replacement character.
                static const char replacement[] = "\xEF\xBF\xBD";
                if (outLeft < 3)
                    break;
                memcpy(target, replacement, 3);
                target += 3;
                outLeft -= 3;
                ++in;
                --inLeft;
            }
        }
        out.truncate(qsizetype(out.size() - qsizetype(outLeft)));
        return QString::fromUtf8(out);
    }

private:
    iconv_t m_handle;
};

// The library's first error of a call (the more particular one; warnings are no errors), kept
// for the German message that names it.
void collectError(pxdoc_t*, int level, const char* message, void* data)
{
    auto* kept = static_cast<QString*>(data);
    if (kept && message && level != PX_Warning && kept->isEmpty())
        *kept = QString::fromLocal8Bit(message).trimmed();
}

// The library speaks English: its text follows the German sentence, as what it said.
QString libraryWords(const QString& english)
{
    return english.isEmpty() ? QString() : QStringLiteral(" (Meldung der Lesebibliothek: \"%1\")").arg(english);
}

FieldDef paradoxFieldDef(const QString& name, int type, int length)
{
    FieldDef field;
    field.name = name;
    switch (type) {
    case pxfAlpha: field.type = Value::Type::Text; field.size = length; break;
    case pxfDate: field.type = Value::Type::Date; break;
    case pxfShort:
    case pxfLong:
    case pxfAutoInc: field.type = Value::Type::Int; break;
    case pxfCurrency: field.type = Value::Type::Money; field.precision = 18; field.scale = 4; break;
    case pxfNumber: field.type = Value::Type::Double; break;
    case pxfLogical: field.type = Value::Type::Bool; break;
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb: field.type = Value::Type::Text; field.size = 0; break;
    case pxfTimestamp: field.type = Value::Type::DateTime; break;
    case pxfTime: field.type = Value::Type::Time; break;
    case pxfBCD: field.type = Value::Type::Text; field.size = 40; break;
    default: field.type = Value::Type::Bytes; field.size = 0; break;
    }
    return field;
}

} // namespace

struct ParadoxTable::Doc {
    pxdoc_t* doc = nullptr;
    QString lastError;
    std::unique_ptr<CodePageText> text;
    QByteArray record;
    ~Doc()
    {
        if (doc) {
            PX_close(doc);
            PX_delete(doc);
        }
    }
};

QString FindTableFile(const QString& folder, const QString& table)
{
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    const QString wanted = table.endsWith(QStringLiteral(".DB"), Qt::CaseInsensitive) ? table : table + QStringLiteral(".DB");
    for (const QString& name : dir.entryList(QDir::Files)) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    }
    return {};
}

namespace {

bool isFieldType(int type)
{
    switch (type) {
    case pxfAlpha: case pxfDate: case pxfShort: case pxfLong: case pxfCurrency: case pxfNumber: case pxfLogical:
    case pxfMemoBLOb: case pxfBLOb: case pxfFmtMemoBLOb: case pxfOLE: case pxfGraphic: case pxfTime:
    case pxfTimestamp: case pxfAutoInc: case pxfBCD: case pxfBytes:
        return true;
    default:
        return false;
    }
}

// A table whose header does not fit its records or its file is refused whole (its step takes
// over nothing): the fields would be read past their record or as what they are not, or rows
// past the file's end would come back empty as if they were data.
void checkIntact(const pxhead_t* head, const FieldDefs& fields, const std::vector<int>& types,
                 const std::vector<int>& lengths, qint64 recordSize, const QString& path)
{
    const auto damaged = [&](const QString& why) { return DamagedTableError(path, why); };
    for (size_t i = 0; i < types.size(); ++i) {
        if (!isFieldType(types[i]))
            throw damaged(QStringLiteral("das Feld %1 hat den unbekannten Typ %2")
                              .arg(fields[i].name.isEmpty() ? QStringLiteral("Nr. %1").arg(i + 1) : fields[i].name)
                              .arg(types[i]));
    }
    qint64 fieldBytes = 0;
    for (int length : lengths)
        fieldBytes += length;
    if (fieldBytes > recordSize)
        throw damaged(QStringLiteral("die Felder sind länger als ein Satz"));
    if (!head)
        return;
    const qint64 blocks = qint64(head->px_headersize) + qint64(head->px_fileblocks) * head->px_maxtablesize * 1024;
    if (head->px_numrecords < 0 || head->px_numrecords > head->px_theonumrecords || QFileInfo(path).size() < blocks)
        throw damaged(QStringLiteral("die Datei ist kürzer, als ihr Kopf angibt"));
}

} // namespace

ParadoxTable::ParadoxTable(const QString& path) : m_path(path), m_doc(std::make_unique<Doc>())
{
    static const bool booted = [] {
        PX_boot();
        return true;
    }();
    (void)booted;
    // The library would follow a looping block chain for ever: the chain is walked first.
    CheckParadoxBlockChain(path);
    m_doc->doc = PX_new3(collectError, nullptr, nullptr, nullptr, &m_doc->lastError);
    if (!m_doc->doc)
        throw Error(QStringLiteral("Die Tabelle %1 kann nicht gelesen werden.").arg(path));
    if (PX_open_file(m_doc->doc, QFile::encodeName(path).constData()) < 0) {
        const QString why = m_doc->lastError;
        PX_delete(m_doc->doc);
        m_doc->doc = nullptr;
        throw Error(QStringLiteral("Die Tabelle %1 kann nicht gelesen werden: ihr Kopf beschreibt keine lesbare "
                                   "Paradox-Tabelle%2.").arg(path, libraryWords(why)));
    }
    pxhead_t* head = m_doc->doc->px_head;
    if (head && head->px_doscodepage > 0)
        m_codePage = head->px_doscodepage;
    // Alpha fields come as the bytes stored and are decoded here like memos and names: a table
    // of an older format names no code page (pxlib could not convert it at all), and pxlib's own
    // conversion cuts texts whose UTF-8 is longer than the field.
    m_doc->text = std::make_unique<CodePageText>(m_codePage);
    m_doc->record.resize(PX_get_recordsize(m_doc->doc));

    bool hasMemo = false;
    const int count = PX_get_num_fields(m_doc->doc);
    for (int i = 0; i < count; ++i) {
        const pxfield_t* field = PX_get_field(m_doc->doc, i);
        const QString name = decode(QByteArray(field->px_fname)).trimmed().toUpper();
        m_fields.push_back(paradoxFieldDef(name, field->px_ftype, field->px_flen));
        m_types.push_back(field->px_ftype);
        m_lengths.push_back(field->px_flen);
        m_decimals.push_back(field->px_fdc);
        hasMemo = hasMemo || field->px_ftype == pxfMemoBLOb || field->px_ftype == pxfFmtMemoBLOb
                  || field->px_ftype == pxfBLOb || field->px_ftype == pxfGraphic || field->px_ftype == pxfOLE;
    }
    checkIntact(head, m_fields, m_types, m_lengths, qint64(m_doc->record.size()), path);
    if (hasMemo) {
        const QString memoPath = siblingFile(path, QStringLiteral("MB"));
        if (memoPath.isEmpty()) {
            m_memoError = QStringLiteral("Die Memodatei zu %1 fehlt.").arg(path);
        } else {
            try {
                m_memo = std::make_unique<MemoFile>(memoPath);
            } catch (const Error& failure) {
                m_memoError = failure.message();
            }
        }
    }
}

ParadoxTable::~ParadoxTable() = default;

int ParadoxTable::rowCount() const
{
    return PX_get_num_records(m_doc->doc);
}

QString ParadoxTable::decode(const QByteArray& bytes) const
{
    if (!m_doc->text)
        return QString::fromLatin1(bytes);
    return m_doc->text->convert(bytes);
}

VarArray ParadoxTable::row(int index)
{
    m_doc->lastError.clear();
    char* data = m_doc->record.data();
    if (!PX_get_record(m_doc->doc, index, data)) {
        throw Error(QStringLiteral("Satz %1 von %2 nicht lesbar: er kann nicht aus den Datenblöcken der Tabelle "
                                   "gelesen werden%3.").arg(index + 1).arg(m_path, libraryWords(m_doc->lastError)));
    }
    VarArray values;
    values.reserve(m_fields.size());
    int offset = 0;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        m_doc->lastError.clear();
        try {
            values.push_back(fieldValue(int(i), data + offset));
        } catch (const Error& failure) {
            throw Error(QStringLiteral("Satz %1, Feld %2: %3").arg(index + 1).arg(m_fields[i].name, failure.message()));
        }
        offset += m_lengths[i];
    }
    return values;
}

Value ParadoxTable::fieldValue(int field, char* data)
{
    pxdoc_t* doc = m_doc->doc;
    const int length = m_lengths[size_t(field)];
    const auto fail = [&] { throw Error(QStringLiteral("Wert nicht lesbar") + libraryWords(m_doc->lastError)); };
    const int type = m_types[size_t(field)];
    // An empty field of a fixed-size kind is all zero bytes (pxlib reads it as a value).
    if (type != pxfAlpha && type != pxfBytes && type != pxfBCD && type != pxfMemoBLOb && type != pxfFmtMemoBLOb
        && type != pxfBLOb && type != pxfGraphic && type != pxfOLE
        && std::all_of(data, data + length, [](char byte) { return byte == 0; }))
        return {};
    switch (type) {
    case pxfAlpha: {
        char* text = nullptr;
        const int result = PX_get_data_alpha(doc, data, length, &text);
        if (result < 0)
            fail();
        if (result == 0 || !text)
            return {};
        const QString value = decode(QByteArray(text));
        doc->free(doc, text);
        return value;
    }
    case pxfDate: {
        long days = 0;
        const int result = PX_get_data_long(doc, data, length, &days);
        if (result < 0)
            fail();
        if (result == 0)
            return {};
        const QDate date = dateOfDays(days);
        if (!date.isValid())
            throw Error(QStringLiteral("ungültiges Datum"));
        return date;
    }
    case pxfShort: {
        short int value = 0;
        const int result = PX_get_data_short(doc, data, length, &value);
        if (result < 0)
            fail();
        return result == 0 ? Value() : Value(int(value));
    }
    case pxfLong:
    case pxfAutoInc: {
        long value = 0;
        const int result = PX_get_data_long(doc, data, length, &value);
        if (result < 0)
            fail();
        return result == 0 ? Value() : Value(qint64(value));
    }
    case pxfCurrency:
    case pxfNumber: {
        double value = 0;
        const int result = PX_get_data_double(doc, data, length, &value);
        if (result < 0)
            fail();
        if (result == 0)
            return {};
        if (m_types[size_t(field)] == pxfNumber)
            return value;
        return Money::fromDouble(value);
    }
    case pxfLogical: {
        char value = 0;
        const int result = PX_get_data_byte(doc, data, length, &value);
        if (result < 0)
            fail();
        return result == 0 ? Value() : Value(value != 0);
    }
    case pxfTimestamp: {
        double value = 0;
        const int result = PX_get_data_double(doc, data, length, &value);
        if (result < 0)
            fail();
        if (result == 0)
            return {};
        const qint64 milliseconds = qint64(value);
        const QDate date = dateOfDays(long(milliseconds / 86400000));
        if (!date.isValid())
            throw Error(QStringLiteral("ungültiger Zeitstempel"));
        return QDateTime(date, QTime(0, 0).addMSecs(int(milliseconds % 86400000)));
    }
    case pxfTime: {
        long value = 0;
        const int result = PX_get_data_long(doc, data, length, &value);
        if (result < 0)
            fail();
        return result == 0 ? Value() : Value(QTime(0, 0).addMSecs(int(value)));
    }
    case pxfBCD: {
        char* text = nullptr;
        const int result = PX_get_data_bcd(doc, reinterpret_cast<unsigned char*>(data), m_decimals[size_t(field)], &text);
        if (result < 0)
            fail();
        if (result == 0 || !text)
            return {};
        const QString value = QString::fromLatin1(text);
        doc->free(doc, text);
        return value;
    }
    case pxfBytes:
        return Value::bytes(QByteArray(data, length));
    default:
        return memoValue(field, data, length);
    }
}

// A memo field: its first (length - 10) bytes hold the start of the text, then the pointer into
// the .MB file, the text's length and a modification number. A text that fits stays inline.
Value ParadoxTable::memoValue(int field, const char* data, int length)
{
    const int inlineSize = length - kMemoTail;
    if (inlineSize < 0)
        throw Error(QStringLiteral("Memofeld zu kurz"));
    const quint32 pointer = littleEndian32(data + inlineSize);
    const quint32 size = littleEndian32(data + inlineSize + 4);
    if (size == 0)
        return {};
    QByteArray bytes;
    if (pointer == 0) {
        bytes = QByteArray(data, qMin(qsizetype(size), qsizetype(inlineSize)));
    } else {
        if (!m_memo)
            throw Error(m_memoError);
        bytes = m_memo->read(pointer, size);
    }
    const int type = m_types[size_t(field)];
    if (type != pxfMemoBLOb && type != pxfFmtMemoBLOb)
        return Value::bytes(bytes);
    // Memos end where the text ends; a trailing zero byte is no part of it.
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    return decode(bytes);
}

} // namespace qel::exchange
