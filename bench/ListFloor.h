#pragma once

// The floor of a list: its rows read through our Firebird layer as a list reads them, each
// value decoded and kept nowhere, blobs left unread (a list reads a remark when it shows the
// row, not with the list).

#include "foundation/db/Database.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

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

// The rows the select gives, read in a read-only transaction; returns how many.
inline qint64 readListRows(qel::db::Database& database, const QString& sql, const qel::db::Params& params = {})
{
    qel::db::Transaction t(database, qel::db::Transaction::Mode::ReadOnly);
    qel::db::Statement select(t, sql);
    qel::db::ResultSet rows = select.open(params);
    DiscardingSink sink;
    qint64 count = 0;
    while (rows.next(sink))
        ++count;
    t.commit();
    return count;
}

} // namespace bench
