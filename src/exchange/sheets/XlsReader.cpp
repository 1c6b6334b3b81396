#include "exchange/sheets/XlsReader.h"

#include "foundation/core/Error.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QTime>
#include <QtEndian>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qel::exchange {

namespace {

// The records of the workbook stream the reader takes (BIFF8, Excel 97 to 2003, and BIFF5/7,
// Excel 5 and 95, which differ in their strings).
constexpr quint16 BiffFormula = 0x0006;
constexpr quint16 BiffEof = 0x000A;
constexpr quint16 BiffDateMode = 0x0022;
constexpr quint16 BiffFilePass = 0x002F;
constexpr quint16 BiffContinue = 0x003C;
constexpr quint16 BiffBoundSheet = 0x0085;
constexpr quint16 BiffMulRk = 0x00BD;
constexpr quint16 BiffRString = 0x00D6;
constexpr quint16 BiffXf = 0x00E0;
constexpr quint16 BiffSst = 0x00FC;
constexpr quint16 BiffLabelSst = 0x00FD;
constexpr quint16 BiffNumber = 0x0203;
constexpr quint16 BiffLabel = 0x0204;
constexpr quint16 BiffBoolErr = 0x0205;
constexpr quint16 BiffString = 0x0207;
constexpr quint16 BiffRk = 0x027E;
constexpr quint16 BiffFormat = 0x041E;
constexpr quint16 BiffBof = 0x0809;

// The largest workbook stream read: far beyond what the format's 65,536 rows of 256 columns
// take in practice, and far below what would take the machine's memory.
constexpr qint64 MaxStreamBytes = 256LL * 1024 * 1024;

struct BiffRecord {
    quint16 type = 0;
    qsizetype offset = 0;  // of its header in the stream
    QByteArrayView body;
};

// Record bodies are read through this: a field beyond a body's end is a damaged record.
struct BiffDamage {};

quint8 byteAt(QByteArrayView body, qsizetype at)
{
    if (at < 0 || at >= body.size())
        throw BiffDamage();
    return quint8(body[at]);
}

quint16 u16At(QByteArrayView body, qsizetype at)
{
    if (at < 0 || at + 2 > body.size())
        throw BiffDamage();
    return qFromLittleEndian<quint16>(body.data() + at);
}

quint32 u32At(QByteArrayView body, qsizetype at)
{
    if (at < 0 || at + 4 > body.size())
        throw BiffDamage();
    return qFromLittleEndian<quint32>(body.data() + at);
}

double f64At(QByteArrayView body, qsizetype at)
{
    if (at < 0 || at + 8 > body.size())
        throw BiffDamage();
    const quint64 bits = qFromLittleEndian<quint64>(body.data() + at);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The characters of a BIFF8 string: two bytes each, or one (the low byte of UTF-16) when the
// string is stored compressed.
QString biff8Chars(QByteArrayView body, qsizetype at, qsizetype count, bool wide)
{
    if (count < 0 || at + count * (wide ? 2 : 1) > body.size())
        throw BiffDamage();
    if (!wide)
        return QString::fromLatin1(body.data() + at, count);
    QString text(count, Qt::Uninitialized);
    for (qsizetype i = 0; i < count; ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(body.data() + at + 2 * i));
    return text;
}

// A body and the CONTINUE records after it, read as one: a string's characters that run on
// into the next record begin there with a byte of their own saying how they are stored.
class ContinuedReader {
public:
    explicit ContinuedReader(std::vector<QByteArrayView> parts) : m_parts(std::move(parts)) {}

    bool atEnd()
    {
        skipEmpty();
        return m_part >= m_parts.size();
    }
    quint8 byte()
    {
        skipEmpty();
        if (m_part >= m_parts.size())
            throw BiffDamage();
        return quint8(m_parts[m_part][m_at++]);
    }
    quint16 u16()
    {
        const quint16 low = byte();
        return quint16(low | (quint16(byte()) << 8));
    }
    quint32 u32()
    {
        const quint32 low = u16();
        return low | (quint32(u16()) << 16);
    }
    void skip(qint64 count)
    {
        for (; count > 0; --count)
            byte();
    }
    QString chars(qsizetype count, bool wide)
    {
        QString text;
        text.reserve(count);
        while (text.size() < count) {
            if (m_part < m_parts.size() && m_at >= m_parts[m_part].size()) {
                ++m_part;
                m_at = 0;
                if (m_part >= m_parts.size())
                    throw BiffDamage();
                wide = (byte() & 0x01) != 0;  // the option byte of the continued characters
                continue;
            }
            if (m_part >= m_parts.size())
                throw BiffDamage();
            if (wide) {
                const quint16 unit = quint16(byte());
                text.append(QChar(quint16(unit | (quint16(byteInPart()) << 8))));
            } else {
                text.append(QChar(byte()));
            }
        }
        return text;
    }

private:
    void skipEmpty()
    {
        while (m_part < m_parts.size() && m_at >= m_parts[m_part].size()) {
            ++m_part;
            m_at = 0;
        }
    }
    // The second byte of a character, which never runs into the next record.
    quint8 byteInPart()
    {
        if (m_part >= m_parts.size() || m_at >= m_parts[m_part].size())
            throw BiffDamage();
        return quint8(m_parts[m_part][m_at++]);
    }

    std::vector<QByteArrayView> m_parts;
    size_t m_part = 0;
    qsizetype m_at = 0;
};

// Frees a libgsf object when it goes out of scope.
struct GsfUnref {
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};

QString notReadable(const QString& path)
{
    return QStringLiteral("Die Datei %1 ist keine lesbare Excel-Datei (Excel-97 bis 2003).").arg(path);
}

// The workbook stream of the compound file: "Workbook" (Excel 97 and later) or "Book" (Excel 5
// and 95), its name in any case.
QByteArray readWorkbookStream(const QString& path)
{
    gsf_init();
    GError* error = nullptr;
    std::unique_ptr<GsfInput, GsfUnref> file(gsf_input_stdio_new(QFile::encodeName(path).constData(), &error));
    if (error)
        g_error_free(std::exchange(error, nullptr));
    if (!file)
        throw Error(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(path));
    std::unique_ptr<GsfInfile, GsfUnref> container(gsf_infile_msole_new(file.get(), &error));
    if (error)
        g_error_free(std::exchange(error, nullptr));
    if (!container)
        throw Error(notReadable(path));
    std::unique_ptr<GsfInput, GsfUnref> stream;
    for (const char* wanted : {"Workbook", "Book"}) {
        for (int i = 0; i < gsf_infile_num_children(container.get()) && !stream; ++i) {
            const char* name = gsf_infile_name_by_index(container.get(), i);
            if (name && qstricmp(name, wanted) == 0)
                stream.reset(gsf_infile_child_by_index(container.get(), i));
        }
    }
    if (!stream)
        throw Error(notReadable(path));
    const gsf_off_t size = gsf_input_size(stream.get());
    if (size > MaxStreamBytes)
        throw Error(QStringLiteral("Die Arbeitsmappe %1 ist größer als %2 MB; so große Dateien liest das Programm nicht. "
                                   "Bitte nur die benötigten Tabellenblätter und Spalten speichern.")
                        .arg(path)
                        .arg(MaxStreamBytes / (1024 * 1024)));
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    if (size > 0 && !gsf_input_read(stream.get(), size_t(size), reinterpret_cast<guint8*>(bytes.data())))
        throw Error(QStringLiteral("Die Datei %1 kann nicht gelesen werden: sie endet vorzeitig.").arg(path));
    return bytes;
}

// The records of the stream, up to one that runs beyond its end: a stream cut off inside a sheet
// leaves that sheet unended (its reading names it); one cut off before the sheets lists sheets
// that are not there (the sheet list's check names it). Each record is kept as the offset of
// its header alone, four bytes for at least four of the stream's (an empty record): the index
// stays within the stream's size whatever the records hold.
class BiffRecords {
public:
    explicit BiffRecords(const QByteArray& stream) : m_stream(stream)
    {
        // Counted first, so that the index never holds more than it needs.
        m_offsets.reserve(walk([](qsizetype) {}));
        walk([this](qsizetype at) { m_offsets.push_back(quint32(at)); });
    }

    size_t size() const { return m_offsets.size(); }
    bool empty() const { return m_offsets.empty(); }
    BiffRecord operator[](size_t index) const
    {
        const qsizetype at = m_offsets[index];
        const quint16 length = qFromLittleEndian<quint16>(m_stream.constData() + at + 2);
        return {qFromLittleEndian<quint16>(m_stream.constData() + at), at,
                QByteArrayView(m_stream.constData() + at + 4, length)};
    }
    BiffRecord front() const { return (*this)[0]; }

private:
    // Calls `visit` with each whole record's offset; returns their number.
    template<typename Visit>
    size_t walk(Visit visit) const
    {
        size_t count = 0;
        qsizetype at = 0;
        while (at + 4 <= m_stream.size()) {
            const quint16 length = qFromLittleEndian<quint16>(m_stream.constData() + at + 2);
            if (at + 4 + length > m_stream.size())
                break;
            visit(at);
            ++count;
            at += 4 + length;
        }
        return count;
    }

    const QByteArray& m_stream;
    std::vector<quint32> m_offsets;  // the stream is at most MaxStreamBytes long
};

// The workbook's shared strings, kept as one run of characters and where each begins: a string
// of no characters takes four bytes, not a text of its own. A string is made a text of its own
// once a cell refers to it, and then shared by every cell that does.
class SharedStrings {
public:
    void reserve(size_t count) { m_starts.reserve(count); }
    void append(const QString& text)
    {
        m_starts.push_back(quint32(m_chars.size()));
        m_chars += text;
    }
    void finish()
    {
        m_starts.shrink_to_fit();
        m_chars.squeeze();
    }
    size_t size() const { return m_starts.size(); }
    QString at(quint32 index) const
    {
        const auto known = m_referred.constFind(index);
        if (known != m_referred.cend())
            return *known;
        const qsizetype end = index + 1 < m_starts.size() ? qsizetype(m_starts[index + 1]) : m_chars.size();
        const QString text = m_chars.mid(m_starts[index], end - m_starts[index]);
        m_referred.insert(index, text);
        return text;
    }

private:
    QString m_chars;
    std::vector<quint32> m_starts;
    mutable QHash<quint32, QString> m_referred;
};

// An error value of a cell by the name the newer format stores it under, as the .xlsx reader
// reads it.
QString errorName(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return QStringLiteral("#N/A");
    }
}

// An RK number: a whole number or the high half of a double, perhaps in hundredths.
double rkNumber(quint32 rk)
{
    double value = 0;
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100 : value;
}

// How a number format shows a number: as a number, a date (with its time), or a time of day
// (hours, minutes or seconds, but no day, month or year).
enum class NumberShown { Number, Date, Time };

NumberShown shownBy(const QString& code)
{
    if (!isDateFormatCode(code))
        return NumberShown::Number;
    static const QRegularExpression noise(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]|\\\\.|_.|\\*."));
    QString bare = code;
    bare.remove(noise);
    bare = bare.section(QLatin1Char(';'), 0, 0).toLower();
    const bool day = bare.contains(QLatin1Char('d')) || bare.contains(QLatin1Char('y'));
    const bool clock = bare.contains(QLatin1Char('h')) || bare.contains(QLatin1Char('s'));
    return clock && !day ? NumberShown::Time : NumberShown::Date;
}

struct BiffSheet {
    QString name;
    qsizetype offset = 0;  // of its BOF record
};

// A formula cell whose result the workbook does not hold.
struct MissingResult {
    int row;
    int column;
};

class BiffWorkbook {
public:
    explicit BiffWorkbook(const QString& path) : m_path(path), m_stream(readWorkbookStream(path)), m_records(m_stream)
    {
        if (m_records.empty() || m_records.front().type != BiffBof)
            throw Error(notReadable(path));
        const quint16 version = u16Of(m_records.front().body, 0);
        if (version != 0x0600 && version != 0x0500)
            throw Error(notReadable(path));
        m_biff8 = version == 0x0600;
        try {
            readGlobals();
        } catch (const BiffDamage&) {
            throw Error(noReadableSheet(path));
        }
    }

    BiffWorkbook(const BiffWorkbook&) = delete;  // its record index points into its own stream
    BiffWorkbook& operator=(const BiffWorkbook&) = delete;

    const QList<BiffSheet>& sheets() const { return m_sheets; }

    SheetData readSheet(const BiffSheet& sheet) const
    {
        try {
            return readCells(sheet);
        } catch (const BiffDamage&) {
            throw Error(QStringLiteral("Das Tabellenblatt %1 ist beschädigt: ein Eintrag ist kürzer, als sein Inhalt "
                                       "verlangt. Bitte die Datei im Tabellenkalkulationsprogramm öffnen und neu speichern.")
                            .arg(sheet.name));
        }
    }

private:
    static quint16 u16Of(QByteArrayView body, qsizetype at)
    {
        try {
            return u16At(body, at);
        } catch (const BiffDamage&) {
            return 0;
        }
    }

    // The text of an 8-bit string of the older format.
    QString byteString(QByteArrayView body, qsizetype at, qsizetype count) const
    {
        if (count < 0 || at + count > body.size())
            throw BiffDamage();
        // The code page of German workbooks; its letters are those of Latin-1 and more.
        return windows1252Text(QByteArrayView(body.data() + at, count));
    }

    // A string with a 16-bit length (an 8-bit one when `shortLength`), in the format's own way.
    QString string(QByteArrayView body, qsizetype at, bool shortLength) const
    {
        const qsizetype count = shortLength ? byteAt(body, at) : u16At(body, at);
        const qsizetype from = at + (shortLength ? 1 : 2);
        if (!m_biff8)
            return byteString(body, from, count);
        const quint8 flags = byteAt(body, from);
        qsizetype chars = from + 1;
        if (flags & 0x08)
            chars += 2;  // the count of formatting runs
        if (flags & 0x04)
            chars += 4;  // the size of phonetic data
        return biff8Chars(body, chars, count, (flags & 0x01) != 0);
    }

    // The record and the CONTINUE records after it, as the parts of one body.
    std::vector<QByteArrayView> withContinuations(size_t index) const
    {
        std::vector<QByteArrayView> parts{m_records[index].body};
        for (size_t next = index + 1; next < m_records.size() && m_records[next].type == BiffContinue; ++next)
            parts.push_back(m_records[next].body);
        return parts;
    }

    void readSharedStrings(size_t index)
    {
        const std::vector<QByteArrayView> parts = withContinuations(index);
        qsizetype bytes = 0;
        for (const QByteArrayView part : parts)
            bytes += part.size();
        ContinuedReader reader(parts);
        reader.u32();  // the number of cells that refer to them
        const quint32 unique = reader.u32();
        // As many as the file says, but no more than its bytes can hold (three each at least).
        m_strings.reserve(std::min<size_t>(unique, size_t(bytes / 3)));
        for (quint32 i = 0; i < unique && !reader.atEnd(); ++i) {
            const quint16 count = reader.u16();
            const quint8 flags = reader.byte();
            const quint16 runs = (flags & 0x08) ? reader.u16() : 0;
            const quint32 phonetic = (flags & 0x04) ? reader.u32() : 0;
            m_strings.append(reader.chars(count, (flags & 0x01) != 0));
            reader.skip(qint64(runs) * 4);
            reader.skip(phonetic);
        }
        m_strings.finish();
    }

    void readGlobals()
    {
        QHash<qsizetype, QString> listed;  // the sheets' BOF offsets and names, all kinds of sheet
        QList<BiffSheet> worksheets;
        size_t index = 1;
        for (; index < m_records.size(); ++index) {
            const BiffRecord& record = m_records[index];
            if (record.type == BiffEof)
                break;
            switch (record.type) {
            case BiffFilePass:
                throw Error(QStringLiteral("Die Datei %1 ist mit einem Kennwort verschlüsselt. Bitte sie im "
                                           "Tabellenkalkulationsprogramm ohne Kennwort speichern und erneut einlesen.")
                                .arg(m_path));
            case BiffDateMode: m_base1904 = u16At(record.body, 0) == 1; break;
            case BiffFormat: {
                const quint16 id = u16At(record.body, 0);
                m_formats.insert(id, shownBy(string(record.body, 2, !m_biff8)));
                break;
            }
            case BiffXf: m_xfFormats.push_back(u16At(record.body, 2)); break;
            case BiffSst: readSharedStrings(index); break;
            case BiffBoundSheet: {
                const qsizetype offset = qsizetype(u32At(record.body, 0));
                const quint8 kind = byteAt(record.body, 5);
                const QString name = string(record.body, 6, true);
                listed.insert(offset, name);
                if (kind == 0 && !name.isEmpty())
                    worksheets.append({name, offset});
                break;
            }
            default: break;
            }
        }
        // Every sheet the stream holds must be one the list names, and every one named must be
        // there: a list that does not match them is damaged, and no sheet of it can be trusted.
        QSet<qsizetype> found;
        int depth = 0;
        for (++index; index < m_records.size(); ++index) {
            const BiffRecord& record = m_records[index];
            if (record.type == BiffBof) {
                if (depth == 0) {
                    if (!listed.contains(record.offset))
                        throw BiffDamage();
                    found.insert(record.offset);
                    m_sheetStart.insert(record.offset, index);
                }
                ++depth;
            } else if (record.type == BiffEof && depth > 0) {
                --depth;
            }
        }
        for (auto it = listed.cbegin(); it != listed.cend(); ++it) {
            if (!found.contains(it.key()))
                throw BiffDamage();
        }
        for (const BiffSheet& sheet : worksheets)
            m_sheets.append(sheet);
        if (m_sheets.isEmpty())
            throw BiffDamage();
    }

    NumberShown shownAs(quint16 xf) const
    {
        if (xf >= m_xfFormats.size())
            return NumberShown::Number;
        const quint16 format = m_xfFormats[xf];
        if (m_formats.contains(format))
            return m_formats.value(format);
        if (!isBuiltInDateFormat(format))
            return NumberShown::Number;
        // Hours, minutes, seconds alone (built in: 18-21, 45-47) are a time of day.
        return (format >= 18 && format <= 21) || (format >= 45 && format <= 47) ? NumberShown::Time : NumberShown::Date;
    }

    SheetCell numberCell(double value, quint16 xf, int row, int column) const
    {
        switch (shownAs(xf)) {
        case NumberShown::Number: return SheetCell::ofNumber(value);
        case NumberShown::Time: {
            const double fraction = value - std::floor(value);
            return SheetCell::ofText(QTime(0, 0).addSecs(int(std::llround(fraction * 86400.0)) % 86400)
                                         .toString(QStringLiteral("hh:mm:ss")));
        }
        case NumberShown::Date: break;
        }
        if (!std::isfinite(value) || value < 0 || value > LastDateSerial)
            throw Error(sheetCellProblem(row + 1, column,
                                         QStringLiteral("Der Wert %1 der Datumszelle ist kein Datum.").arg(value)));
        return SheetCell::ofDate(serialToDateTime(value, m_base1904));
    }

    SheetData readCells(const BiffSheet& sheet) const
    {
        const auto start = m_sheetStart.constFind(sheet.offset);
        if (start == m_sheetStart.cend())
            throw BiffDamage();
        std::map<int, SheetRow> rows;
        std::vector<MissingResult> missing;
        std::optional<std::pair<int, int>> awaitingText;  // a formula cell whose text follows
        const auto put = [&](int row, int column, SheetCell cell) { rows[row].set(column, std::move(cell)); };
        const auto noTextCame = [&] {
            if (awaitingText)
                missing.push_back({awaitingText->first, awaitingText->second});
            awaitingText.reset();
        };
        int depth = 0;
        size_t index = *start;
        for (; index < m_records.size(); ++index) {
            const BiffRecord& record = m_records[index];
            const QByteArrayView body = record.body;
            if (record.type == BiffBof) {
                ++depth;
                continue;
            }
            if (record.type == BiffEof) {
                if (--depth == 0)
                    break;
                continue;
            }
            if (depth != 1)
                continue;  // a chart inside the sheet
            switch (record.type) {
            case BiffLabelSst: {
                noTextCame();
                const quint32 number = u32At(body, 6);
                const int row = u16At(body, 0), column = u16At(body, 2);
                if (number >= m_strings.size())
                    throw Error(sheetCellProblem(row + 1, column,
                                                 QStringLiteral("Die Zelle verweist auf den gemeinsamen Text Nr. %1, den "
                                                                "die Datei nicht enthält.").arg(number)));
                put(row, column, SheetCell::ofText(m_strings.at(number)));
                break;
            }
            case BiffLabel:
            case BiffRString:
                noTextCame();
                put(u16At(body, 0), u16At(body, 2), SheetCell::ofText(string(body, 6, false)));
                break;
            case BiffNumber:
                noTextCame();
                put(u16At(body, 0), u16At(body, 2), numberCell(f64At(body, 6), u16At(body, 4), u16At(body, 0), u16At(body, 2)));
                break;
            case BiffRk:
                noTextCame();
                put(u16At(body, 0), u16At(body, 2),
                    numberCell(rkNumber(u32At(body, 6)), u16At(body, 4), u16At(body, 0), u16At(body, 2)));
                break;
            case BiffMulRk: {
                noTextCame();
                const int row = u16At(body, 0);
                const int first = u16At(body, 2);
                const qsizetype count = (body.size() - 6) / 6;
                for (qsizetype i = 0; i < count; ++i) {
                    const int column = first + int(i);
                    put(row, column, numberCell(rkNumber(u32At(body, 4 + 6 * i + 2)), u16At(body, 4 + 6 * i), row, column));
                }
                break;
            }
            case BiffBoolErr: {
                noTextCame();
                const quint8 value = byteAt(body, 6);
                put(u16At(body, 0), u16At(body, 2),
                    byteAt(body, 7) ? SheetCell::ofText(errorName(value)) : SheetCell::ofBoolean(value != 0));
                break;
            }
            case BiffFormula: {
                noTextCame();
                const int row = u16At(body, 0), column = u16At(body, 2);
                // The saved result: a number, or (marked by FFFF in its last two bytes) a text that
                // the next STRING record holds, a truth value, an error or an empty text.
                if (u16At(body, 12) != 0xFFFF) {
                    put(row, column, numberCell(f64At(body, 6), u16At(body, 4), row, column));
                    break;
                }
                switch (byteAt(body, 6)) {
                case 0: awaitingText = std::make_pair(row, column); break;
                case 1: put(row, column, SheetCell::ofBoolean(byteAt(body, 8) != 0)); break;
                case 2: put(row, column, SheetCell::ofText(errorName(byteAt(body, 8)))); break;
                case 3: put(row, column, SheetCell::ofText(QString())); break;
                default: missing.push_back({row, column}); break;
                }
                break;
            }
            case BiffString:
                if (awaitingText) {
                    const QString text = m_biff8 ? stringWithContinuations(index) : string(body, 0, false);
                    put(awaitingText->first, awaitingText->second, SheetCell::ofText(text));
                    awaitingText.reset();
                }
                break;
            default: break;
            }
        }
        noTextCame();
        if (depth != 0 && index >= m_records.size())
            throw BiffDamage();

        // The column names are those of the first row holding a cell: empty rows above them (a
        // table begun further down the sheet) are skipped, as a delimited file's empty lines are.
        // A formula without its saved result counts as a cell: its row is not passed over for a
        // row below it.
        int headerAt = -1;
        for (const auto& [row, cells] : rows) {
            if (!cells.held().empty()) {
                headerAt = row;
                break;
            }
        }
        for (const MissingResult& cell : missing) {
            if (headerAt < 0 || cell.row < headerAt)
                headerAt = cell.row;
        }
        SheetData data;
        const auto headerRow = rows.find(headerAt);
        if (headerRow != rows.end()) {
            const SheetRow& header = headerRow->second;
            data.header = rowTexts(header, header.held().empty() ? 0 : header.held().back().column + 1);
            for (QString& name : data.header)
                name = name.trimmed().toUpper();
            while (!data.header.isEmpty() && data.header.last().isEmpty())
                data.header.removeLast();
        }
        if (data.header.isEmpty())
            throw Error(QStringLiteral("Das Tabellenblatt %1 enthält keine Kopfzeile mit Spaltennamen.").arg(sheet.name));
        const int width = int(data.header.size());
        // A formula without its result stands for a value the file does not hold: named, never
        // read as an empty cell.
        for (const MissingResult& cell : missing) {
            if (cell.column < width)
                throw Error(sheetCellProblem(cell.row + 1, cell.column,
                                             QStringLiteral("Die Formel der Zelle hat keinen gespeicherten Wert. Bitte die "
                                                            "Datei im Tabellenkalkulationsprogramm öffnen, neu berechnen und "
                                                            "speichern.")));
        }
        for (auto& [row, cells] : rows) {
            if (row <= headerAt)
                continue;
            std::vector<SheetColumnCell>& held = cells.held();
            held.erase(std::remove_if(held.begin(), held.end(), [&](const SheetColumnCell& c) { return c.column >= width; }),
                       held.end());
            if (held.empty())
                continue;
            cells.line = row + 1;
            data.rows.push_back(std::move(cells));
        }
        return data;
    }

    // The text of a STRING record whose characters may run on into CONTINUE records.
    QString stringWithContinuations(size_t index) const
    {
        ContinuedReader reader(withContinuations(index));
        const quint16 count = reader.u16();
        const quint8 flags = reader.byte();
        if (flags & 0x08)
            reader.u16();
        if (flags & 0x04)
            reader.u32();
        return reader.chars(count, (flags & 0x01) != 0);
    }

    QString m_path;
    QByteArray m_stream;
    BiffRecords m_records;
    bool m_biff8 = true;
    bool m_base1904 = false;
    SharedStrings m_strings;
    std::vector<quint16> m_xfFormats;       // the number format of each cell format
    QHash<quint16, NumberShown> m_formats;  // how the workbook's own number formats show a number
    QHash<qsizetype, size_t> m_sheetStart;  // the record index of each sheet's BOF
    QList<BiffSheet> m_sheets;
};

} // namespace

QStringList xlsSheetNames(const QString& path)
{
    const BiffWorkbook workbook(path);
    QStringList names;
    for (const BiffSheet& sheet : workbook.sheets())
        names.append(sheet.name);
    return names;
}

SheetData readXlsSheet(const QString& path, const QString& sheet)
{
    const BiffWorkbook workbook(path);
    for (const BiffSheet& listed : workbook.sheets()) {
        if (listed.name == sheet)
            return workbook.readSheet(listed);
    }
    throw Error(QStringLiteral("Das Tabellenblatt %1 gibt es in der Datei nicht.").arg(sheet));
}

} // namespace qel::exchange
