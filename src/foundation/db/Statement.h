#pragma once

#include "foundation/core/Value.h"
#include "foundation/db/DbError.h"
#include "foundation/db/ResultSet.h"

#include <QString>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace Firebird { class IStatement; class IMessageMetadata; }

namespace qel::db {

class Database;
class Transaction;

// Positional parameter values for the ? markers of a statement, in order.
using Params = std::vector<Value>;

// A statement prepared once on a transaction's connection and executed any number of times.
// Values always travel as bound parameters; the SQL text itself is never built from them.
class Statement {
public:
    Statement(Transaction& transaction, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Runs a statement without a cursor. For "execute procedure" with output parameters and
    // "... returning", the single result row is returned; otherwise an empty row.
    VarArray execute(const Params& params = {});
    // Opens the cursor of a select (or a selectable procedure).
    ResultSet open(const Params& params = {});

    // Runs the statement in another transaction of the same connection from now on.
    void setTransaction(Transaction& transaction) { m_transaction = &transaction; }

    // The parameter's value shows as *** in the SQL monitor.
    void markSecret(int index) { m_secret.insert(index); }

    bool hasCursor() const;
    int parameterCount() const { return m_parameterCount; }
    // Rows changed by the last execute (insert, update, delete).
    qint64 rowsAffected() const;
    const QString& sql() const { return m_sql; }

private:
    struct InputSlot;
    struct InputLayout;
    struct InputMessage;
    InputMessage buildInput(const Params& params);
    const InputLayout& layoutFor(std::vector<InputSlot>&& kinds);
    void traceCall(bool open, const Params& params) const;
    // Throws the server's refusal; one of a value too long as ValueTooLong naming the text
    // parameter the server could not take.
    [[noreturn]] void rethrowNamingTooLong(const DbError& refused, const Params& params) const;
    // The refusal of a text or byte value for a string parameter that its field cannot hold,
    // counted as the server counts (trailing blanks, which the server drops, left out).
    std::optional<ValueTooLong> beyondField(size_t parameter, const Value& value, const DbError* refused) const;
    // The connection the statement runs on; refused when it was prepared on an earlier attachment.
    Database& connection() const;

    Transaction* m_transaction;
    QString m_sql;
    Firebird::IStatement* m_handle = nullptr;
    Firebird::IMessageMetadata* m_inputMeta = nullptr;
    std::shared_ptr<const ColumnSet> m_output;
    int m_parameterCount = 0;
    // Per parameter: the server's type (without the NULL bit) and length in bytes.
    std::vector<unsigned> m_serverTypes;
    std::vector<unsigned> m_serverLengths;
    std::vector<unsigned> m_serverCharSets;
    // The input layouts built so far, the last used first.
    std::vector<std::unique_ptr<InputLayout>> m_layouts;
    std::set<int> m_secret;
    quint64 m_generation = 0;
};

} // namespace qel::db
