#pragma once

#include "foundation/dataset/RecordSet.h"
#include "foundation/dataset/Resolver.h"
#include "foundation/db/Statement.h"

#include <QString>
#include <memory>

namespace qel {

namespace db { class Database; class Transaction; }

// The fields and rows of a select, read in the given transaction. Field types, text sizes
// and scales come from the statement's columns (64-bit integers stay 64-bit); expressions
// are readOnly; originTable/originColumn name the table column behind each field.
// `expectedRows` reserves room for that many rows up front (a list passes its last count).
RecordData readQuery(db::Transaction& transaction, const QString& sql, const db::Params& params = {},
                     qsizetype expectedRows = 0);
// The same with the rows in RecordData::packedRows: each row is stored compactly as soon as it
// is read, so a list of many rows never holds them twice. With `blobsUnread` blobs that are not
// NULL are left unread (PackedValues::isUnread), to be read when used.
RecordData readListQuery(db::Transaction& transaction, const QString& sql, const db::Params& params = {},
                         qsizetype expectedRows = 0, bool blobsUnread = false);

// Rows of a select on a Firebird connection; changes go to one base table through the
// Resolver. The base table is the one given, or, when none is given, the table that every
// non-expression column of the select comes from; a select over several tables without a
// given table (and a select of expressions only) is for viewing: applying its changes fails.
class SqlProvider : public RecordProvider {
public:
    SqlProvider(db::Database& database, QString sql, db::Params params = {}, QString table = {});

    // Takes effect at the next open (a host changes the select in a BeforeOpen hook).
    void setSql(const QString& sql, const db::Params& params = {});
    const QString& sql() const { return m_sql; }
    const db::Params& params() const { return m_params; }
    void setTable(const QString& table) { m_table = table; }
    // The list's blobs are read when they are shown or used, by the value of `keyField`, which
    // names one row of the select; empty (the default): they are read with the rows.
    void setBlobsReadWhenUsed(const QString& keyField) { m_unreadKey = keyField; }
    // The table given, or the one found at the last fetch; empty when none.
    QString table() const;
    db::Database& database() const { return m_database; }

    // In a read-only transaction of its own; marks the base table's key fields isKey.
    RecordData fetch() override;
    void applyUpdates(RecordSet& set) override;
    // Whether each row may be written on its own, a refused one decided by the user while the
    // others are written (applyUpdatesRowByRow). Only the plain provider: one that writes more
    // with the rows (journal lines, numbers drawn for all of them) writes all or nothing
    // unless it says otherwise.
    virtual bool writesRowsAlone() const;
    // One row by key: the select is wrapped as a derived table with a condition on the key
    // field, so the row is delivered exactly when a full reread would deliver it, and the
    // database can look it up by an index on the key.
    bool canFetchRow() const override { return true; }
    std::optional<VarArray> fetchRow(const FieldDefs& fields, const QString& keyField, const Value& key) override;
    std::vector<Value> fetchUnread(const FieldDefs& fields, const QString& keyField, int field,
                                   const VarArray& keys) override;

protected:
    // The base table's columns and key, read from the system tables once per provider (a
    // list reads its rows many times; its table does not change meanwhile).
    const TableInfo& tableInfo(db::Transaction& transaction);

private:
    db::Database& m_database;
    QString m_sql;
    db::Params m_params;
    QString m_table;
    QString m_foundTable;
    qsizetype m_lastCount = 0;
    QString m_unreadKey;
    std::optional<TableInfo> m_info;
};

// Closes the set and opens it with the rows of the select (in a transaction of its own).
// Double quotes in the SQL text become single quotes (for literals the code itself writes).
// The set's provider, if any, stays. True when done; errors propagate.
bool FillClientDataSet(db::Database& database, const QString& sql, RecordSet& set, const db::Params& params = {});

// A new open set on the select with an SqlProvider that remembers connection, SQL and
// parameters (refresh() rereads them; ApplyCDSUpdates writes to the base table, see
// SqlProvider). Errors propagate and leave nothing behind.
std::unique_ptr<RecordSet> CreateIBClientDataSet(db::Database& database, const QString& sql,
                                                 const db::Params& params = {}, const QString& table = {});

// Reads one row again: `sql` selects it (by its key, given in `params`); its values replace
// those of the row `id` of the set, field by field by name (fields the select lacks keep
// their values). For a list whose joined columns may have changed after a form saved the
// row, instead of reading the whole list again. False when the select finds no row or the
// set's row cannot take new values (RecordSet::reloadRow); errors of the select propagate.
bool ReloadRowFromQuery(RecordSet& set, RecordSet::RowId id, db::Database& database, const QString& sql,
                        const db::Params& params = {});

// Writes a set's pending changes. False for no set. A read-only set: a pending edit is
// cancelled and all changes are discarded; the result is false when there were any (nothing
// was written) and true otherwise. An open set: a pending edit is posted (cancelled when the
// post fails) and the change log applied; true when everything was written. An error is
// shown through the prompter and gives false, the log is kept; a hook's qel::Abort gives
// false without a further message.
// With a row decider installed (rowDecider()) and a provider that writes rows alone, the
// rows are written one by one and each refused row is decided there: false after Cancel
// (nothing written) and when rows were skipped (they stay changed; the user is told);
// `keptByUser` then says so, set false otherwise.
bool ApplyCDSUpdates(RecordSet* set, bool* keptByUser = nullptr);

} // namespace qel
