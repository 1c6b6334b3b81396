/*
 * Writes Paradox tables for test fixtures through pxlib, converting text to a DOS code page with
 * iconv. WriteParadoxTable builds pxlib field descriptors from the column list and creates a
 * non-indexed table. If any column is a memo, it also creates a .MB blob file beside the table. It
 * then inserts each row, converting every value by its column's type and writing empty or missing
 * cells as null.
 */
#include "ParadoxFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <iconv.h>
#include <stdexcept>

extern "C" {
#include <paradox.h>
}

namespace qel::test {

namespace {

// Dates are stored as PX_GregorianToSdn's day number minus this constant; both date and timestamp
// columns go through daysOf.
constexpr long kFixtureDayZero = 1721425;

int pxTypeCode(PxType type)
{
    switch (type) {
    case PxType::Alpha: return pxfAlpha;
    case PxType::Date: return pxfDate;
    case PxType::Short: return pxfShort;
    case PxType::Long: return pxfLong;
    case PxType::Currency: return pxfCurrency;
    case PxType::Number: return pxfNumber;
    case PxType::Logical: return pxfLogical;
    case PxType::Memo: return pxfMemoBLOb;
    case PxType::FmtMemo: return pxfFmtMemoBLOb;
    case PxType::Timestamp: return pxfTimestamp;
    case PxType::AutoInc: return pxfAutoInc;
    }
    // Reached only for a value outside the listed enumerators, which falls back to Alpha.
    return pxfAlpha;
}

int pxLength(const PxColumn& column)
{
    switch (column.type) {
    // Alpha defaults to 40 characters and memos to 20 when the column gives no length. Fixed-size
    // types ignore column.length: Currency, Number and Timestamp take 8 bytes.
    case PxType::Alpha: return column.length > 0 ? column.length : 40;
    case PxType::Memo:
    case PxType::FmtMemo: return column.length > 0 ? column.length : 20;
    case PxType::Short: return 2;
    case PxType::Logical: return 1;
    case PxType::Date:
    case PxType::Long:
    case PxType::AutoInc: return 4;
    default: return 8;
    }
}

long daysOf(const QDate& date)
{
    return PX_GregorianToSdn(date.year(), date.month(), date.day()) - kFixtureDayZero;
}

} // namespace

QString PxTablePath(const QString& folder, const char* name)
{
    return QDir(folder).filePath(QString::fromLatin1(name));
}

QByteArray CodePageBytes(const QString& text, int codePage)
{
    // The iconv name is built from the number, e.g. 850 gives "CP850"; a name iconv does not know
    // makes this throw.
    iconv_t handle = iconv_open(QStringLiteral("CP%1").arg(codePage).toLatin1().constData(), "UTF-8");
    if (handle == iconv_t(-1))
        throw std::runtime_error("code page unknown");
    QByteArray in = text.toUtf8();
    // The buffer holds twice the UTF-8 length plus 4 bytes and is trimmed afterwards to what iconv
    // wrote. For example, "Köln" is 5 UTF-8 bytes, gets a 14-byte buffer and ends as 4 bytes in a
    // single-byte code page.
    QByteArray out(in.size() * 2 + 4, '\0');
    char* source = in.data();
    size_t inLeft = size_t(in.size());
    char* target = out.data();
    size_t outLeft = size_t(out.size());
    const size_t result = iconv(handle, &source, &inLeft, &target, &outLeft);
    iconv_close(handle);
    // A character missing from the code page makes iconv return -1, and the fixture then throws.
    if (result == size_t(-1))
        throw std::runtime_error("text not in code page");
    out.truncate(qsizetype(out.size() - qsizetype(outLeft)));
    return out;
}

void WriteParadoxTable(const QString& path, const std::vector<PxColumn>& columns, const std::vector<VarArray>& rows,
                       int codePage)
{
    // Order matters: boot, describe fields, create the file, set the code page in the header that
    // PX_create_file made, open the blob file, insert rows, close.
    PX_boot();
    pxdoc_t* doc = PX_new();
    const int count = int(columns.size());
    // pxlib frees the field list with the document: it is allocated by the document.
    auto* fields = static_cast<pxfield_t*>(doc->malloc(doc, sizeof(pxfield_t) * size_t(count), "fixture fields"));
    bool memo = false;
    for (int i = 0; i < count; ++i) {
        fields[i].px_fname = PX_strdup(doc, columns[size_t(i)].name.toLatin1().constData());
        fields[i].px_ftype = char(pxTypeCode(columns[size_t(i)].type));
        fields[i].px_flen = pxLength(columns[size_t(i)]);
        fields[i].px_fdc = 0;
        // A blob file is opened only when some column is Memo or FmtMemo.
        memo = memo || columns[size_t(i)].type == PxType::Memo || columns[size_t(i)].type == PxType::FmtMemo;
    }
    QFile::remove(path);
    if (PX_create_file(doc, fields, count, QFile::encodeName(path).constData(), pxfFileTypNonIndexDB) < 0) {
        PX_delete(doc);
        throw std::runtime_error("table not created");
    }
    doc->px_head->px_doscodepage = codePage;
    if (memo) {
        const QFileInfo info(path);
        // The blob file shares the table's base name, e.g. MITGLIED.DB gets MITGLIED.MB;
        // completeBaseName drops only the last suffix.
        const QString memoPath = info.dir().filePath(info.completeBaseName() + QStringLiteral(".MB"));
        QFile::remove(memoPath);
        if (PX_set_blob_file(doc, QFile::encodeName(memoPath).constData()) < 0)
            throw std::runtime_error("memo file not created");
    }
    for (const VarArray& row : rows) {
        // These are rebuilt for each row; texts keeps each encoded string alive until
        // PX_insert_record has run, because str.val points into it.
        std::vector<pxval_t> values(static_cast<size_t>(count));
        std::vector<pxval_t*> pointers(static_cast<size_t>(count));
        std::vector<QByteArray> texts(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            pxval_t& v = values[size_t(i)];
            std::memset(&v, 0, sizeof v);
            pointers[size_t(i)] = &v;
            const PxColumn& column = columns[size_t(i)];
            v.type = pxTypeCode(column.type);
            // A row shorter than the column list is padded with empty values, so missing trailing
            // cells also become null.
            const Value value = size_t(i) < row.size() ? row[size_t(i)] : Value();
            if (value.isEmpty()) {
                v.isnull = 1;
                continue;
            }
            switch (column.type) {
            case PxType::Alpha:
            case PxType::Memo:
            case PxType::FmtMemo:
                texts[size_t(i)] = CodePageBytes(value.toString(), codePage);
                v.value.str.val = texts[size_t(i)].data();
                v.value.str.len = int(texts[size_t(i)].size());
                break;
            case PxType::Date:
                // An Int is taken as a ready day count and written unchanged; any other value is
                // read as a date and converted by daysOf.
                v.value.lval = value.type() == Value::Type::Int ? long(value.toInt64()) : daysOf(value.toDate());
                break;
            case PxType::Short:
            case PxType::Long:
            case PxType::AutoInc: v.value.lval = long(value.toInt64()); break;
            case PxType::Logical: v.value.lval = value.toBool() ? 1 : 0; break;
            case PxType::Currency:
            case PxType::Number: v.value.dval = value.toDouble(); break;
            case PxType::Timestamp: {
                const QDateTime stamp = value.toDateTime();
                // Milliseconds counted from day zero: a date 2 days after it at 00:00:01 gives 2 ×
                // 86400000 + 1000 = 172801000.
                v.value.dval = double(daysOf(stamp.date())) * 86400000.0 + stamp.time().msecsSinceStartOfDay();
                break;
            }
            }
        }
        if (PX_insert_record(doc, pointers.data()) < 0)
            throw std::runtime_error("row not written");
    }
    // The document is closed before it is deleted, and deleting it also frees the field list.
    PX_close(doc);
    PX_delete(doc);
}

} // namespace qel::test
