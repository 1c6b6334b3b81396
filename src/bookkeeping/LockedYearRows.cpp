#include "bookkeeping/LockedYearRows.h"

#include "foundation/core/Value.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QCryptographicHash>

#include <algorithm>
#include <set>

namespace qel {

namespace {

struct YearBoundTable {
    const char* name;
    bool dated;        // a row of a locked date is locked too
    bool mayLoseRows;  // a locked year's row may be deleted
};

// In the order a difference is named: where it starts before what follows from it (a booking
// changes its accounts' balances).
constexpr YearBoundTable YearBound[] = {
    {"T_JAHRABSCHLUSS", false, false}, {"T_BUCHUNG", true, false}, {"T_BUCHSTAPEL", true, true},
    {"T_ANLAGEN", false, false},       {"T_BELEGNR", false, false}, {"T_KONTEN", false, false},
    {"T_KONTENGR", false, false},
};

QByteArray digestOf(const VarArray& row)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (size_t i = 1; i < row.size(); ++i) {
        const Value& value = row[i];
        const QByteArray bytes = value.type() == Value::Type::Bytes ? value.toBytes() : value.toString().toUtf8();
        hash.addData(QByteArray::number(int(value.type())) + ':' + QByteArray::number(bytes.size()) + ':');
        hash.addData(bytes);
    }
    return hash.result();
}

// Whether every digest of `now` is one of `before` (as many times).
bool containedIn(const std::vector<QByteArray>& now, const std::vector<QByteArray>& before)
{
    return std::includes(before.begin(), before.end(), now.begin(), now.end());
}

} // namespace

QStringList YearBoundTables()
{
    QStringList tables;
    for (const YearBoundTable& table : YearBound)
        tables << QString::fromLatin1(table.name);
    return tables;
}

LockedYearRows::LockedYearRows(db::Transaction& transaction)
{
    db::Statement last(transaction, QStringLiteral("select max(JAHR) from T_JAHRABSCHLUSS"));
    db::ResultSet found = last.open();
    if (found.next() && !found.value(0).isEmpty())
        m_lastLocked = int(found.value(0).toInt64());
    found.close();
    if (m_lastLocked > 0)
        m_rows = read(transaction, m_lastLocked);
}

LockedYearRows::RowDigests LockedYearRows::read(db::Transaction& transaction, int lastLocked)
{
    RowDigests rows;
    for (const YearBoundTable& table : YearBound) {
        const QString name = QString::fromLatin1(table.name);
        // The year a row is locked by: its own, else (for a dated row) its date's.
        const QString sql = table.dated
            ? QStringLiteral("select iif(T.JAHR <= ?, T.JAHR, extract(year from T.DATUM)), T.* from %1 T "
                             "where T.JAHR <= ? or extract(year from T.DATUM) <= ?").arg(name)
            : QStringLiteral("select T.JAHR, T.* from %1 T where T.JAHR <= ?").arg(name);
        db::Statement select(transaction, sql);
        db::ResultSet result = table.dated ? select.open({lastLocked, lastLocked, lastLocked}) : select.open({lastLocked});
        auto& years = rows[name];
        while (result.next())
            years[int(result.value(0).toInt64())].push_back(digestOf(result.row()));
        for (auto& [year, digests] : years)
            std::sort(digests.begin(), digests.end());
    }
    return rows;
}

std::optional<LockedYearRows::Difference> LockedYearRows::firstDifference(db::Transaction& transaction) const
{
    if (m_lastLocked <= 0)
        return std::nullopt;
    const RowDigests now = read(transaction, m_lastLocked);
    static const std::vector<QByteArray> none;
    for (const YearBoundTable& table : YearBound) {
        const QString name = QString::fromLatin1(table.name);
        const auto& before = m_rows.at(name);
        const auto& after = now.at(name);
        std::set<int> years;
        for (const auto& entry : before)
            years.insert(entry.first);
        for (const auto& entry : after)
            years.insert(entry.first);
        for (const int year : years) {
            const auto was = before.find(year);
            const auto is = after.find(year);
            const std::vector<QByteArray>& old = was == before.end() ? none : was->second;
            const std::vector<QByteArray>& current = is == after.end() ? none : is->second;
            if (table.mayLoseRows ? !containedIn(current, old) : current != old)
                return Difference{name, year};
        }
    }
    return std::nullopt;
}

} // namespace qel
