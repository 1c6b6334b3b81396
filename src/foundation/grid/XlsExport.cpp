// The spreadsheet format of Office 97 to 2003: a BIFF8 workbook stream in an OLE2 compound
// file (libgsf writes the container). One sheet: the title row, then the rows; texts in the
// shared string table, numbers, money and dates as numbers with their formats.

#include "foundation/grid/TableExport.h"

#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QtEndian>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <cstring>
#include <memory>

namespace qel {

namespace {

constexpr int MaxRows = 65536;
constexpr int MaxColumns = 256;
// The largest record body; longer ones go on in CONTINUE records.
constexpr int MaxRecord = 8224;

// The cell formats written below, by their place in the XF list: 0..14 are the style XFs
// every workbook has, 15 the default cell format.
enum CellXf : quint16 { XfGeneral = 15, XfDate = 16, XfDateTime = 17, XfTime = 18, XfMoney = 19, XfInteger = 20 };
constexpr quint16 FormatDate = 164, FormatDateTime = 165, FormatTime = 166;
constexpr quint16 FormatMoney = 4;    // built in: #,##0.00
constexpr quint16 FormatInteger = 3;  // built in: #,##0

class Stream {
public:
    void u8(quint8 v) { m_data.append(char(v)); }
    void u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        m_data.append(b, 2);
    }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        m_data.append(b, 4);
    }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToLittleEndian(bits, b);
        m_data.append(b, 8);
    }
    void utf16(const QString& text)
    {
        for (QChar c : text)
            u16(c.unicode());
    }
    void record(quint16 type, const Stream& body) { record(type, body.m_data); }
    void record(quint16 type, const QByteArray& body)
    {
        u16(type);
        u16(quint16(body.size()));
        m_data.append(body);
    }
    void patchU32(qsizetype at, quint32 v) { qToLittleEndian(v, m_data.data() + at); }
    qsizetype size() const { return m_data.size(); }
    const QByteArray& data() const { return m_data; }

private:
    QByteArray m_data;
};

// A string with an 8-bit length (sheet and font names).
void shortString(Stream& s, const QString& text)
{
    s.u8(quint8(text.size()));
    s.u8(1);  // UTF-16
    s.utf16(text);
}

// A string with a 16-bit length (number formats).
void longString(Stream& s, const QString& text)
{
    s.u16(quint16(text.size()));
    s.u8(1);
    s.utf16(text);
}

void bof(Stream& out, quint16 kind)
{
    Stream b;
    b.u16(0x0600);  // BIFF8
    b.u16(kind);
    b.u16(0x0DBB);
    b.u16(0x07CC);
    b.u32(0);
    b.u32(0x06);
    out.record(0x0809, b);
}

void xf(Stream& out, quint16 font, quint16 format, bool style)
{
    Stream x;
    x.u16(font);
    x.u16(format);
    x.u16(style ? 0xFFF5 : 0x0001);  // style XF (no parent) / locked cell XF of style 0
    x.u8(0x20);                      // bottom aligned
    x.u8(0);
    x.u8(0);
    x.u8(style || format == 0 ? 0 : 0x04);  // the cell format sets the number format
    x.u32(0);
    x.u32(0);
    x.u16(0x20C0);
    out.record(0x00E0, x);
}

// The shared string table, split into CONTINUE records where it outgrows one record; a string
// split between two records repeats its option byte at the start of the next.
void sst(Stream& out, const QStringList& strings, quint32 total)
{
    QList<QByteArray> records;
    QByteArray current;
    auto append = [&](const QByteArray& bytes) { current.append(bytes); };
    auto room = [&] { return MaxRecord - int(current.size()); };
    auto next = [&] {
        records << current;
        current.clear();
    };
    {
        Stream head;
        head.u32(total);
        head.u32(quint32(strings.size()));
        append(head.data());
    }
    for (const QString& text : strings) {
        if (room() < 5)
            next();
        Stream head;
        head.u16(quint16(text.size()));
        head.u8(1);
        append(head.data());
        qsizetype done = 0;
        while (done < text.size()) {
            if (room() < 2) {
                next();
                append(QByteArray(1, char(1)));  // option byte of the continued string
            }
            const qsizetype chars = std::min<qsizetype>(room() / 2, text.size() - done);
            Stream part;
            part.utf16(text.mid(done, chars));
            append(part.data());
            done += chars;
        }
    }
    records << current;
    for (int i = 0; i < records.size(); ++i)
        out.record(i == 0 ? 0x00FC : 0x003C, records.at(i));
}

double serialDay(const QDate& date)
{
    return double(QDate(1899, 12, 30).daysTo(date));
}

double serialTime(const QTime& time)
{
    return time.msecsSinceStartOfDay() / 86400000.0;
}

QByteArray workbookStream(const ExportSource& source)
{
    const RecordSet& set = *source.set;
    if (set.rowCount() + 1 > MaxRows || int(source.columns.size()) > MaxColumns)
        throw Error(QStringLiteral("Das alte Excel-Format fasst höchstens 65.536 Zeilen und 256 Spalten; "
                                   "bitte als XLSX-Datei exportieren."));

    // The cells first: the shared strings must be known before the globals are written.
    QStringList strings;
    QHash<QString, quint32> stringIndex;
    quint32 stringUses = 0;
    auto stringOf = [&](const QString& text) {
        ++stringUses;
        auto it = stringIndex.find(text);
        if (it != stringIndex.end())
            return *it;
        const quint32 index = quint32(strings.size());
        strings << text;
        stringIndex.insert(text, index);
        return index;
    };
    Stream cells;
    auto label = [&](int row, int column, const QString& text) {
        // An empty text is no cell: a shared string of no characters makes some readers of the
        // format (libfreexl) give up on the whole workbook, and an absent cell reads the same.
        if (text.isEmpty())
            return;
        Stream c;
        c.u16(quint16(row));
        c.u16(quint16(column));
        c.u16(XfGeneral);
        c.u32(stringOf(text));
        cells.record(0x00FD, c);
    };
    auto number = [&](int row, int column, quint16 format, double value) {
        Stream c;
        c.u16(quint16(row));
        c.u16(quint16(column));
        c.u16(format);
        c.f64(value);
        cells.record(0x0203, c);
    };
    for (size_t c = 0; c < source.columns.size(); ++c)
        label(0, int(c), source.columns[c].title);
    for (int row = 0; row < set.rowCount(); ++row) {
        for (size_t c = 0; c < source.columns.size(); ++c) {
            const Value v = set.value(row, source.columns[c].field);
            const int r = row + 1, x = int(c);
            switch (v.type()) {
            case Value::Type::Empty: break;
            case Value::Type::Int: number(r, x, XfInteger, v.toDouble()); break;
            case Value::Type::Double: number(r, x, XfGeneral, v.toDouble()); break;
            case Value::Type::Money: number(r, x, XfMoney, v.toDouble()); break;
            case Value::Type::Date: number(r, x, XfDate, serialDay(v.toDate())); break;
            case Value::Type::DateTime:
                number(r, x, XfDateTime, serialDay(v.toDateTime().date()) + serialTime(v.toDateTime().time()));
                break;
            case Value::Type::Time: number(r, x, XfTime, serialTime(v.toTime())); break;
            default: {
                QString text = exportText(v);
                if (text.size() > 32767)
                    text.truncate(32767);  // what a cell of the format holds
                label(r, x, text);
                break;
            }
            }
        }
    }

    Stream out;
    bof(out, 0x0005);
    {
        Stream codepage;
        codepage.u16(1200);  // UTF-16
        out.record(0x0042, codepage);
    }
    {
        Stream window;
        for (quint16 v : {quint16(0), quint16(0), quint16(0x3000), quint16(0x2000), quint16(0x38), quint16(0), quint16(0),
                          quint16(1), quint16(0x258)})
            window.u16(v);
        out.record(0x003D, window);
    }
    // Five fonts (the fourth is never referred to, as the format wants); the first bold for titles.
    for (int i = 0; i < 5; ++i) {
        Stream font;
        font.u16(200);  // 10 points
        font.u16(0);
        font.u16(0x7FFF);
        font.u16(400);
        font.u16(0);
        font.u8(0);
        font.u8(0);
        font.u8(0);
        font.u8(0);
        shortString(font, QStringLiteral("Arial"));
        out.record(0x0031, font);
    }
    const std::pair<quint16, const char*> formats[] = {
        {FormatDate, "DD.MM.YYYY"}, {FormatDateTime, "DD.MM.YYYY hh:mm:ss"}, {FormatTime, "hh:mm:ss"}};
    for (const auto& [index, text] : formats) {
        Stream format;
        format.u16(index);
        longString(format, QString::fromLatin1(text));
        out.record(0x041E, format);
    }
    for (int i = 0; i < 15; ++i)
        xf(out, 0, 0, true);
    xf(out, 0, 0, false);               // 15 general
    xf(out, 0, FormatDate, false);      // 16
    xf(out, 0, FormatDateTime, false);  // 17
    xf(out, 0, FormatTime, false);      // 18
    xf(out, 0, FormatMoney, false);     // 19
    xf(out, 0, FormatInteger, false);   // 20
    {
        Stream style;
        style.u16(0x8000);  // built-in style "Normal" on XF 0
        style.u8(0);
        style.u8(0xFF);
        out.record(0x0293, style);
    }
    QString sheetName = source.tableName.isEmpty() ? QStringLiteral("Daten") : source.tableName.left(31);
    for (QChar& c : sheetName)
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = QLatin1Char('_');
    qsizetype sheetOffsetAt = 0;
    {
        Stream sheet;
        sheet.u32(0);  // the sheet's place, set below
        sheet.u16(0);
        shortString(sheet, sheetName);
        sheetOffsetAt = out.size() + 4;
        out.record(0x0085, sheet);
    }
    sst(out, strings, stringUses);
    out.record(0x000A, Stream());

    out.patchU32(sheetOffsetAt, quint32(out.size()));
    bof(out, 0x0010);
    {
        Stream dimensions;
        dimensions.u32(0);
        dimensions.u32(quint32(set.rowCount() + 1));
        dimensions.u16(0);
        dimensions.u16(quint16(source.columns.size()));
        dimensions.u16(0);
        out.record(0x0200, dimensions);
    }
    {
        Stream window;
        window.u16(0x06B6);
        window.u16(0);
        window.u16(0);
        window.u16(64);
        window.u16(0);
        window.u16(0);
        window.u16(0);
        window.u32(0);
        out.record(0x023E, window);
    }
    Stream all = out;
    QByteArray bytes = all.data();
    bytes.append(cells.data());
    Stream eof;
    eof.record(0x000A, Stream());
    bytes.append(eof.data());
    return bytes;
}

// Frees a libgsf object when it goes out of scope.
struct Unref {
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};

} // namespace

void writeXls(const ExportSource& source, const QString& path)
{
    const QByteArray workbook = workbookStream(source);
    const QString failed = QStringLiteral("Die Excel-Datei %1 konnte nicht geschrieben werden.").arg(path);
    gsf_init();
    GError* error = nullptr;
    std::unique_ptr<GsfOutput, Unref> file(gsf_output_stdio_new(QFile::encodeName(path).constData(), &error));
    if (!file) {
        const QString reason = error ? QString::fromUtf8(error->message) : QString();
        if (error)
            g_error_free(error);
        throw Error(failed + QLatin1Char('\n') + reason);
    }
    std::unique_ptr<GsfOutfile, Unref> container(gsf_outfile_msole_new(file.get()));
    std::unique_ptr<GsfOutput, Unref> stream(gsf_outfile_new_child(container.get(), "Workbook", FALSE));
    const bool written = stream
        && gsf_output_write(stream.get(), size_t(workbook.size()), reinterpret_cast<const guint8*>(workbook.constData()))
        && gsf_output_close(stream.get());
    const bool closed = gsf_output_close(GSF_OUTPUT(container.get()));
    if (!gsf_output_is_closed(file.get()))
        gsf_output_close(file.get());
    if (!written || !closed)
        throw Error(failed);
}

} // namespace qel
