/*
 * Keeps per-user grid layout texts behind one read/write interface, either in a hash in memory or
 * in the database's per-user values, and picks out and deletes layout texts among those values.
 * Both stores upper-case the user and module name, so names that differ only in case reach the
 * same entry. The database store turns any std::exception into an empty read or a false write, so
 * a broken value store does not stop a grid.
 */
#include "foundation/grid/GridLayoutStore.h"

#include "foundation/core/Error.h"
#include "foundation/data/UserValues.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/grid/CommaText.h"
#include "foundation/grid/GridLayout.h"

#include <exception>

namespace qel {

namespace {
// The newline separator keeps user "AB" with module "C" apart from user "A" with module "BC", as
// long as neither name contains a newline.
QString key(const QString& user, const QString& module)
{
    return user.toUpper() + QLatin1Char('\n') + module.toUpper();
}
} // namespace

QString MemoryGridLayoutStore::read(const QString& user, const QString& module)
{
    // QHash::value gives an empty QString for an absent key, which matches the rule that a missing
    // layout reads as empty.
    return m_values.value(key(user, module));
}

bool MemoryGridLayoutStore::write(const QString& user, const QString& module, const QString& layout)
{
    // Replaces any earlier text under the same key; the counter counts every call, including one
    // that stores an unchanged text.
    m_values.insert(key(user, module), layout);
    ++m_writes;
    return true;
}

QString DbGridLayoutStore::read(const QString& user, const QString& module)
{
    try {
        // The empty default, like the catch below, makes a missing or unreadable value look the
        // same as no stored layout.
        return ReadUsrParam(m_db, user.toUpper(), module.toUpper(), QString());
    } catch (const std::exception&) {
        return {};
    }
}

bool DbGridLayoutStore::write(const QString& user, const QString& module, const QString& layout)
{
    try {
        // A failed write is reported only as false; the caller keeps its layout in memory.
        return WriteUsrParam(m_db, user.toUpper(), module.toUpper(), layout);
    } catch (const std::exception&) {
        return false;
    }
}

bool isGridLayoutText(const QString& text)
{
    // Column count (with the indicator column), row count, fixed columns, then seven items
    // per data column.
    const QStringList items = splitCommaText(text);
    // A cheap shape check runs before the full decode: at least one data column (3 + 7 = 10 items)
    // and whole groups of seven, e.g. 17 items gives (17 - 3) / 7 = 2 columns.
    if (items.size() < 3 + 7 || (items.size() - 3) % 7 != 0)
        return false;
    bool ok = false;
    const int columns = items.at(0).toInt(&ok);
    // The first item counts the indicator column too, so 17 items need a first item of 3.
    if (!ok || columns - 1 != (items.size() - 3) / 7)
        return false;
    try {
        // The full decode also rejects items that are not numbers, which the shape checks above
        // never look at.
        decodeGridLayout(text);
    } catch (const Error&) {
        return false;
    }
    return true;
}

int DeleteStoredGridLayouts(db::Transaction& transaction, const QString& user)
{
    QStringList layouts;
    {
        // The names are collected in their own scope, so the select statement and its result set
        // are gone before the deletes run in the same transaction.
        db::Statement select(transaction, QStringLiteral("select PARAM, WERT from T_USR_PAR where USERNAME = ?"));
        // Upper-cased because the stores write the user name that way.
        db::ResultSet rows = select.open({user.toUpper()});
        while (rows.next())
            if (isGridLayoutText(rows.value(1).toString()))
                layouts << rows.value(0).toString();
    }
    db::Statement remove(transaction, QStringLiteral("delete from T_USR_PAR where USERNAME = ? and PARAM = ?"));
    for (const QString& param : layouts)
        remove.execute({user.toUpper(), param});
    return int(layouts.size());
}

} // namespace qel
