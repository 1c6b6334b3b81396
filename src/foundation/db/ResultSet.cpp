/*
 * Turns Firebird output messages into Values. ColumnSet::describe copies each column's type,
 * length, scale, character set and buffer offsets from the message metadata, which it keeps and
 * later releases. decodeTo walks one message buffer column by column and hands each value to a
 * ValueSink, reading blobs through the transaction unless the sink takes them unread. ResultSet
 * owns a cursor and one buffer sized to the message; it fetches into that buffer and decodes
 * through its ColumnSet, either into a reused row vector or straight into a caller's sink, and
 * closes the cursor once the rows run out.
 */
#include "foundation/db/ResultSet.h"

#include "foundation/db/Blob.h"
#include "foundation/db/DbError.h"
#include "foundation/db/FbClient.h"
#include "foundation/db/Transaction.h"

#include <ibase.h>

#include <array>
#include <cstring>

namespace qel::db {

namespace {

constexpr unsigned CharsetOctets = 1;
constexpr unsigned CharsetUtf8 = 4;

qint64 pow10(int n)
{
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

template <typename T>
T read(const unsigned char* p)
{
    T v;
    // memcpy reads the value whatever the alignment of its offset in the message buffer.
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A scaled integer: whole numbers stay integers, up to four decimals become Money.
Value scaled(qint64 raw, int scale)
{
    if (scale == 0)
        return Value(raw);
    // Scales -1 to -4 are brought to four decimal places: raw 12345 at scale -2 (123.45) is
    // multiplied by 10^2 to give 1234500 units.
    if (scale < 0 && scale >= -4)
        return Value(Money::fromUnits(raw * pow10(4 + scale)));
    // A positive scale means trailing zeros: raw 7 at scale 2 becomes the integer 700.
    if (scale > 0)
        return Value(raw * pow10(scale));
    // Below -4 the value becomes a double, e.g. raw 1234567 at scale -6 gives 1.234567.
    return Value(double(raw) / double(pow10(-scale)));
}

QDate decodeDate(ISC_DATE date)
{
    unsigned y = 0, m = 0, d = 0;
    fb::util()->decodeDate(date, &y, &m, &d);
    return QDate(int(y), int(m), int(d));
}

QTime decodeTime(ISC_TIME time)
{
    unsigned h = 0, mi = 0, s = 0, frac = 0;
    fb::util()->decodeTime(time, &h, &mi, &s, &frac);
    return QTime(int(h), int(mi), int(s), int(frac / 10));
}

// One-character ASCII texts (the J/N flags, status letters) share one string each: a list
// of members holds a dozen of them per row, and allocating each would cost memory and time.
const QString& sharedLetter(unsigned char c)
{
    // Built once on first use; the index is the character code, so only codes below 128 may be
    // looked up.
    static const std::array<QString, 128> letters = [] {
        std::array<QString, 128> a;
        for (int i = 0; i < 128; ++i)
            a[size_t(i)] = QString(QChar(i));
        return a;
    }();
    return letters[c];
}

// The connection speaks UTF8, so every text arrives in it.
QString decodeText(const char* data, int size)
{
    // Only a one-byte ASCII text is shared; any other text, including an empty one, is decoded
    // fresh.
    if (size == 1 && static_cast<unsigned char>(data[0]) < 128)
        return sharedLetter(static_cast<unsigned char>(data[0]));
    return QString::fromUtf8(data, size);
}

} // namespace

Value::Type Column::valueType() const
{
    switch (sqlType) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        if (scale == 0)
            return Value::Type::Int;
        // Scale 0 gives Int; scales from -4 upward give Money, and lower scales give Double.
        return scale >= -4 ? Value::Type::Money : Value::Type::Double;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return Value::Type::Double;
    case SQL_TYPE_DATE: return Value::Type::Date;
    case SQL_TYPE_TIME: return Value::Type::Time;
    case SQL_TIMESTAMP: return Value::Type::DateTime;
    case SQL_BOOLEAN: return Value::Type::Bool;
    // Blob subtype 1 is text; any other subtype is returned as bytes.
    case SQL_BLOB: return subType == 1 ? Value::Type::Text : Value::Type::Bytes;
    case SQL_TEXT:
    case SQL_VARYING:
        return charSet == CharsetOctets ? Value::Type::Bytes : Value::Type::Text;
    default: return Value::Type::Empty;
    }
}

int Column::charLength() const
{
    if (sqlType != SQL_TEXT && sqlType != SQL_VARYING)
        return 0;
    // Lengths are in bytes, and a UTF8 column reserves four bytes per character, so a VARCHAR(10)
    // in UTF8 has length 40 and charLength 10.
    return charSet == CharsetUtf8 ? int(length / 4) : int(length);
}

std::shared_ptr<ColumnSet> ColumnSet::describe(Firebird::IMessageMetadata* metadata)
{
    auto set = std::make_shared<ColumnSet>();
    if (!metadata)
        return set;
    fb::call([&](fb::Status& st) {
        // The metadata pointer is stored before any call that can throw, so the set's destructor
        // releases it even when describing fails part way.
        set->metadata = metadata;
        const unsigned count = metadata->getCount(&st);
        set->messageLength = metadata->getMessageLength(&st);
        set->columns.reserve(count);
        for (unsigned i = 0; i < count; ++i) {
            Column c;
            c.name = QString::fromUtf8(metadata->getAlias(&st, i));
            c.field = QString::fromUtf8(metadata->getField(&st, i));
            c.relation = QString::fromUtf8(metadata->getRelation(&st, i));
            // The low bit of a Firebird type only marks the column as nullable; clearing it lets
            // the switches compare the plain type.
            c.sqlType = metadata->getType(&st, i) & ~1u;
            c.subType = metadata->getSubType(&st, i);
            c.length = metadata->getLength(&st, i);
            c.scale = metadata->getScale(&st, i);
            c.charSet = metadata->getCharSet(&st, i);
            c.nullable = metadata->isNullable(&st, i);
            c.offset = metadata->getOffset(&st, i);
            c.nullOffset = metadata->getNullOffset(&st, i);
            set->columns.push_back(std::move(c));
        }
    });
    return set;
}

ColumnSet::~ColumnSet()
{
    // The set owns one reference to the metadata it was described from.
    if (metadata)
        metadata->release();
}

int ColumnSet::indexOf(const QString& name) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

VarArray ColumnSet::decode(const unsigned char* buffer, Transaction& transaction) const
{
    VarArray row;
    decodeInto(buffer, transaction, row);
    return row;
}

namespace {

// Keeps a message's values as Values.
class RowSink : public ValueSink {
public:
    explicit RowSink(VarArray& row) : m_row(row) {}
    void utf8Text(const char* data, int size) override { m_row.emplace_back(decodeText(data, size)); }
    void value(Value value) override { m_row.push_back(std::move(value)); }

private:
    VarArray& m_row;
};

} // namespace

void ColumnSet::decodeInto(const unsigned char* buffer, Transaction& transaction, VarArray& row) const
{
    row.clear();
    // The row is cleared and refilled in place, so a caller's vector keeps its capacity from one
    // row to the next.
    row.reserve(columns.size());
    RowSink sink(row);
    decodeTo(buffer, transaction, sink);
}

void ColumnSet::decodeTo(const unsigned char* buffer, Transaction& transaction, ValueSink& sink) const
{
    for (const Column& c : columns) {
        // A nonzero null indicator makes the value Empty without reading its data.
        if (read<short>(buffer + c.nullOffset) != 0) {
            sink.value(Value());
            continue;
        }
        const unsigned char* p = buffer + c.offset;
        switch (c.sqlType) {
        case SQL_TEXT: {
            if (c.charSet == CharsetOctets) {
                sink.value(Value::bytes(QByteArray(reinterpret_cast<const char*>(p), int(c.length))));
                break;
            }
            // CHAR columns come padded with blanks up to their byte length.
            int size = int(c.length);
            // Only blanks are trimmed, so a CHAR value 'AB' padded to its byte length comes back
            // as 'AB'; octets columns above keep their full length.
            while (size > 0 && p[size - 1] == ' ')
                --size;
            sink.utf8Text(reinterpret_cast<const char*>(p), size);
            break;
        }
        case SQL_VARYING: {
            // A VARCHAR starts with a two-byte length, followed by that many bytes of data.
            const auto size = read<unsigned short>(p);
            const char* data = reinterpret_cast<const char*>(p + sizeof(unsigned short));
            if (c.charSet == CharsetOctets)
                sink.value(Value::bytes(QByteArray(data, size)));
            else
                sink.utf8Text(data, size);
            break;
        }
        case SQL_SHORT: sink.value(scaled(read<ISC_SHORT>(p), c.scale)); break;
        case SQL_LONG: sink.value(scaled(read<ISC_LONG>(p), c.scale)); break;
        case SQL_INT64: sink.value(scaled(read<ISC_INT64>(p), c.scale)); break;
        case SQL_FLOAT: sink.value(Value(double(read<float>(p)))); break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT: sink.value(Value(read<double>(p))); break;
        case SQL_TYPE_DATE: sink.value(Value(decodeDate(read<ISC_DATE>(p)))); break;
        case SQL_TYPE_TIME: sink.value(Value(decodeTime(read<ISC_TIME>(p)))); break;
        case SQL_TIMESTAMP: {
            const auto ts = read<ISC_TIMESTAMP>(p);
            sink.value(Value(wallClockDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time))));
            break;
        }
        case SQL_BOOLEAN: sink.value(Value(read<FB_BOOLEAN>(p) != 0)); break;
        case SQL_BLOB: {
            // A sink that takes blobs unread only gets notice of one, and no blob is read through
            // the transaction.
            if (sink.takesBlobsUnread()) {
                sink.unreadBlob();
                break;
            }
            const QByteArray data = readBlob(transaction, read<ISC_QUAD>(p));
            if (c.subType == 1)
                sink.utf8Text(data.constData(), int(data.size()));
            else
                sink.value(Value::bytes(data));
            break;
        }
        default:
            sink.value(Value());
            break;
        }
    }
}

// The buffer is zero-filled to the metadata's message length, which holds every column's data and
// null indicator.
ResultSet::ResultSet(Firebird::IResultSet* cursor, std::shared_ptr<const ColumnSet> columns, Transaction& transaction)
    : m_cursor(cursor), m_columns(std::move(columns)), m_transaction(&transaction),
      m_buffer(int(m_columns->messageLength), '\0')
{
}

ResultSet::ResultSet(ResultSet&& other) noexcept
    : m_cursor(std::exchange(other.m_cursor, nullptr)), m_columns(std::move(other.m_columns)),
      m_transaction(other.m_transaction), m_buffer(std::move(other.m_buffer)), m_row(std::move(other.m_row))
{
}

ResultSet::~ResultSet()
{
    try {
        close();
    } catch (...) {
        // Closing a cursor whose transaction has ended cannot be helped here.
    }
}

bool ResultSet::fetch()
{
    if (!m_cursor)
        return false;
    auto* buffer = reinterpret_cast<unsigned char*>(m_buffer.data());
    const int rc = fb::callOn(m_transaction->database(), [&](fb::Status& st) { return m_cursor->fetchNext(&st, buffer); });
    // Any result other than a row, including the end of the data, closes the cursor, so later
    // calls return false without asking the server.
    if (rc != Firebird::IStatus::RESULT_OK) {
        close();
        return false;
    }
    return true;
}

bool ResultSet::next()
{
    if (!fetch()) {
        m_row.clear();
        return false;
    }
    // The row's vector is used again: a list of many rows allocates it once.
    m_columns->decodeInto(reinterpret_cast<const unsigned char*>(m_buffer.constData()), *m_transaction, m_row);
    return true;
}

bool ResultSet::next(ValueSink& sink)
{
    // The row is cleared before fetching, since this overload never fills it and value() must not
    // see the previous row.
    m_row.clear();
    if (!fetch())
        return false;
    m_columns->decodeTo(reinterpret_cast<const unsigned char*>(m_buffer.constData()), *m_transaction, sink);
    return true;
}

void ResultSet::close()
{
    if (!m_cursor)
        return;
    // The member is cleared first so that a failing close leaves no handle behind; on failure the
    // cursor is released and the error is rethrown.
    Firebird::IResultSet* cursor = std::exchange(m_cursor, nullptr);
    try {
        fb::call([&](fb::Status& st) { cursor->close(&st); });
    } catch (...) {
        cursor->release();
        throw;
    }
}

const Value& ResultSet::value(const QString& name) const
{
    const int index = columnIndex(name);
    if (index < 0)
        throw Error(QStringLiteral("Das Feld %1 ist in der Abfrage nicht vorhanden.").arg(name));
    return m_row.at(index);
}

} // namespace qel::db
