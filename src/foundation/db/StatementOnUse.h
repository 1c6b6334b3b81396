#pragma once

#include "foundation/db/Statement.h"

#include <QString>

#include <map>
#include <memory>

namespace qel::db {

// A statement that is prepared when it is first used, in the transaction it is used in, and
// then moved to each transaction it runs in. For a set of statements of which a run needs only
// some: a prepare costs about as much as a hundred executions.
class StatementOnUse {
public:
    explicit StatementOnUse(QString sql) : m_sql(std::move(sql)) {}

    Statement& in(Transaction& transaction)
    {
        if (!m_statement)
            m_statement = std::make_unique<Statement>(transaction, m_sql);
        m_statement->setTransaction(transaction);
        return *m_statement;
    }

private:
    QString m_sql;
    std::unique_ptr<Statement> m_statement;
};

// The same for statements known by their text only, for code that builds them from pieces:
// each text is prepared once, when first asked for. Cleared before the database is detached.
class StatementCache {
public:
    Statement& in(Transaction& transaction, const QString& sql)
    {
        auto it = m_statements.find(sql);
        if (it == m_statements.end())
            it = m_statements.emplace(sql, std::make_unique<Statement>(transaction, sql)).first;
        it->second->setTransaction(transaction);
        return *it->second;
    }
    void clear() { m_statements.clear(); }

private:
    std::map<QString, std::unique_ptr<Statement>> m_statements;
};

} // namespace qel::db
