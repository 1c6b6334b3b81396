#pragma once

// The floor of a list: its rows read through our Firebird layer as a list reads them, each
// value decoded and kept nowhere, blobs left unread (a list reads a remark when it shows the
// row, not with the list).

#include "foundation/db/Database.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QByteArray>
#include <QDateTime>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace bench {

class DiscardingSink : public qel::db::ValueSink {
public:
    void utf8Text(const char*, int size) override { m_bytes += size; }
    void value(qel::Value) override {}
    bool takesBlobsUnread() const override { return true; }
    void unreadBlob() override {}
    qint64 bytes() const { return m_bytes; }

private:
    qint64 m_bytes = 0;
};

// Keeps the rows in a compact buffer as a list keeps them: a text as its UTF-8
// bytes after their length, any other value as its type and 8 bytes, a NULL as its type alone.
class CompactSink : public qel::db::ValueSink {
public:
    void utf8Text(const char* data, int size) override
    {
        append(&size, sizeof size);
        append(data, size);
    }
    void value(qel::Value v) override
    {
        const char type = char(v.type());
        append(&type, 1);
        qint64 bits = 0;
        switch (v.type()) {
        case qel::Value::Type::Empty:
            return;
        case qel::Value::Type::Money:
            bits = v.toMoney().units();
            break;
        case qel::Value::Type::Double: {
            const double d = v.toDouble();
            std::memcpy(&bits, &d, sizeof bits);
            break;
        }
        case qel::Value::Type::Date:
            bits = v.toDate().toJulianDay();
            break;
        case qel::Value::Type::Time:
            bits = v.toTime().msecsSinceStartOfDay();
            break;
        case qel::Value::Type::DateTime:
            bits = v.toDateTime().toMSecsSinceEpoch();
            break;
        case qel::Value::Type::Text:
        case qel::Value::Type::Bytes: {
            const QByteArray bytes = v.toBytes();
            const int size = int(bytes.size());
            append(&size, sizeof size);
            append(bytes.constData(), size);
            return;
        }
        default:
            bits = v.toInt64();
        }
        append(&bits, sizeof bits);
    }
    bool takesBlobsUnread() const override { return true; }
    void unreadBlob() override { append("B", 1); }
    qint64 bytes() const { return m_bytes; }

private:
    // Blocks of a fixed size, as a list keeps its rows: what is kept is never copied again.
    static constexpr int BlockSize = 256 * 1024;
    void append(const void* data, int size)
    {
        const char* from = static_cast<const char*>(data);
        while (size > 0) {
            if (m_blocks.empty() || m_used == BlockSize) {
                m_blocks.push_back(std::unique_ptr<char[]>(new char[BlockSize]));
                m_used = 0;
            }
            const int part = std::min(size, BlockSize - m_used);
            std::memcpy(m_blocks.back().get() + m_used, from, size_t(part));
            m_used += part;
            m_bytes += part;
            from += part;
            size -= part;
        }
    }
    std::vector<std::unique_ptr<char[]>> m_blocks;
    int m_used = 0;
    qint64 m_bytes = 0;
};

// The rows the select gives, read in a read-only transaction into `Sink`; returns how many.
template <typename Sink>
qint64 readRowsInto(qel::db::Database& database, const QString& sql, const qel::db::Params& params)
{
    qel::db::Transaction t(database, qel::db::Transaction::Mode::ReadOnly);
    qel::db::Statement select(t, sql);
    qel::db::ResultSet rows = select.open(params);
    Sink sink;
    qint64 count = 0;
    while (rows.next(sink))
        ++count;
    t.commit();
    return count;
}

// The rows kept in a compact buffer, as a list keeps them.
inline qint64 keepListRows(qel::db::Database& database, const QString& sql, const qel::db::Params& params = {})
{
    return readRowsInto<CompactSink>(database, sql, params);
}

// The rows read and kept nowhere.
inline qint64 readListRows(qel::db::Database& database, const QString& sql, const qel::db::Params& params = {})
{
    return readRowsInto<DiscardingSink>(database, sql, params);
}

} // namespace bench
