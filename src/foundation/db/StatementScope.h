#pragma once

#include "foundation/db/Database.h"
#include "foundation/db/StatementOnUse.h"
#include "foundation/db/Transaction.h"

#include <QString>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace qel::db {

// While a scope lives, the statements that code asks for through statementIn() on its database
// (in this thread) are prepared once per text and kept: for a run that does the same small work
// many times over (a prepare costs about as much as a hundred executions). Outside a scope each
// statement is prepared anew, as before. A scope inside one for the same database uses the
// outer one's statements. The kept statements are freed when the scope ends, before the
// database may be detached or its tables altered.
class StatementScope {
public:
    explicit StatementScope(Database& database)
    {
        if (!of(database)) {
            registry().emplace_back(&database, &m_cache);
            m_registered = true;
        }
    }
    ~StatementScope()
    {
        if (!m_registered)
            return;
        auto& list = registry();
        list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& entry) { return entry.second == &m_cache; }),
                   list.end());
    }
    StatementScope(const StatementScope&) = delete;
    StatementScope& operator=(const StatementScope&) = delete;

    // The kept statements of the database's scope; null without one.
    static StatementCache* of(const Database& database)
    {
        for (const auto& [db, cache] : registry())
            if (db == &database)
                return cache;
        return nullptr;
    }

private:
    static std::vector<std::pair<const Database*, StatementCache*>>& registry()
    {
        thread_local std::vector<std::pair<const Database*, StatementCache*>> scopes;
        return scopes;
    }

    StatementCache m_cache;
    bool m_registered = false;
};

// The statement of `sql` in `transaction`: the one its database's scope keeps, or, without a
// scope, one prepared now and held by `owned`. A kept statement's cursor must be closed before
// the same text is asked for again.
inline Statement& statementIn(Transaction& transaction, const QString& sql, std::unique_ptr<Statement>& owned)
{
    if (StatementCache* cache = StatementScope::of(transaction.database()))
        return cache->in(transaction, sql);
    owned = std::make_unique<Statement>(transaction, sql);
    return *owned;
}

} // namespace qel::db
