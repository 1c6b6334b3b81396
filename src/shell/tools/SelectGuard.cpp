/*
 * Keeps user-typed queries to reading: the server prepares a statement and reports its type, only
 * plain selects pass, and such queries run with bound parameters in a read-only transaction.
 * RunUserSelect chains the steps: extract parameters, turn typed values into values, check the
 * type, read all rows, commit.
 */
#include "shell/tools/SelectGuard.h"

#include "shell/tools/SqlText.h"

#include "foundation/core/Error.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/db/Database.h"
#include "foundation/db/FbClient.h"
#include "foundation/db/Transaction.h"

#include <ibase.h>

namespace qel {

StatementType PreparedStatementType(db::Transaction& transaction, const QString& sql)
{
    const QByteArray text = db::fb::utf8(sql);
    Firebird::IAttachment* attachment = transaction.database().handle();
    // Prepare only, with the type fetched together with it; the statement never executes.
    const unsigned type = db::fb::call([&](db::fb::Status& st) {
        Firebird::IStatement* statement = attachment->prepare(&st, transaction.handle(), 0, text.constData(),
                                                              SQL_DIALECT_V6, Firebird::IStatement::PREPARE_PREFETCH_TYPE);
        // Frees the prepared statement on every path, also when getType throws; if freeing throws,
        // release drops the reference instead.
        struct Free {
            Firebird::IStatement* s;
            ~Free()
            {
                db::fb::Status status;
                try {
                    s->free(&status);
                } catch (...) {
                    s->release();
                }
            }
        } guard{statement};
        return statement->getType(&st);
    });
    // Types not listed, such as commit or savepoint statements, become Other.
    switch (type) {
    case isc_info_sql_stmt_select: return StatementType::Select;
    case isc_info_sql_stmt_select_for_upd: return StatementType::SelectForUpdate;
    case isc_info_sql_stmt_insert: return StatementType::Insert;
    case isc_info_sql_stmt_update: return StatementType::Update;
    case isc_info_sql_stmt_delete: return StatementType::Delete;
    case isc_info_sql_stmt_ddl: return StatementType::Ddl;
    case isc_info_sql_stmt_exec_procedure: return StatementType::ExecProcedure;
    case isc_info_sql_stmt_set_generator: return StatementType::SetGenerator;
    default: return StatementType::Other;
    }
}

QString SelectOnlyMessage()
{
    return QStringLiteral("Hier können nur Abfragen (select..) ausgeführt werden,\n"
                          "keine DML-Statements oder Skripte.\n"
                          "Benutzen Sie dazu bitte eine separate Datenbankoberfläche.");
}

bool IsPlainSelect(db::Transaction& transaction, const QString& sql)
{
    // "execute block returns (...) as begin ... suspend; end" is a select by type.
    const QStringList words = LeadingKeywords(sql, 1);
    // The word check comes first, so an execute block is refused without a server call; a SELECT
    // ... WITH LOCK still fails below, because its type is select for update.
    if (words.isEmpty() || (words.first() != QLatin1String("SELECT") && words.first() != QLatin1String("WITH")))
        return false;
    return PreparedStatementType(transaction, sql) == StatementType::Select;
}

void CheckSelectOnly(db::Transaction& transaction, const QString& sql)
{
    if (!IsPlainSelect(transaction, sql))
        throw Error(SelectOnlyMessage());
}

// "'O''Brien'" gives O'Brien, "''" gives an empty string, an empty or blank entry gives NULL, and
// "42" stays the text 42.
Value TypedParameterValue(const QString& typed)
{
    QString text = typed.trimmed();
    if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\''))) {
        text = text.mid(1, text.size() - 2);
        text.replace(QStringLiteral("''"), QStringLiteral("'"));
        return Value(text);
    }
    if (text.isEmpty())
        return Value();
    return Value(text);
}

RecordData RunUserSelect(db::Database& database, const QString& text, const QMap<QString, QString>& values)
{
    const ParameterizedSql query = ExtractParameters(text);
    db::Params params;
    // One parameter per occurrence, in order: a name used twice is bound twice, and a name without
    // a value is bound as NULL.
    for (const QString& name : query.occurrences)
        params.push_back(TypedParameterValue(values.value(name)));
    db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
    // The check prepares in the same read-only transaction that then reads.
    CheckSelectOnly(transaction, query.sql);
    RecordData data = readQuery(transaction, query.sql, params);
    transaction.commit();
    return data;
}

} // namespace qel
