#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace qel {

namespace db { class Transaction; }

// The tables of the bookkeeping database whose rows belong to a business year, the lock rows
// first.
QStringList YearBoundTables();

// The rows of the locked years of a bookkeeping database, read before its whole books are
// replaced, to be compared with what the replacement leaves. A booking or a batch row belongs
// to a locked year by its year or by its date, every other row by its year alone (an asset's
// date is its acquisition, carried into every later register year).
class LockedYearRows {
public:
    // Reads every year up to the last locked one (nothing when no year is locked).
    explicit LockedYearRows(db::Transaction& transaction);

    int lastLocked() const { return m_lastLocked; }

    struct Difference {
        QString table;
        int year = 0;
    };
    // The first table (the lock rows, then bookings, batch rows, assets, voucher circles,
    // accounts, groups) and year whose rows now differ from those read; nothing when every
    // locked year is as it was. A batch row may have gone: a locked year's batch row may be
    // deleted anywhere (it never was part of the year's books).
    std::optional<Difference> firstDifference(db::Transaction& transaction) const;

private:
    // Per table and year the digests of its rows, sorted.
    using RowDigests = std::map<QString, std::map<int, std::vector<QByteArray>>>;
    static RowDigests read(db::Transaction& transaction, int lastLocked);

    int m_lastLocked = 0;
    RowDigests m_rows;
};

} // namespace qel
