#pragma once

#include "shell/structure/SchemaModel.h"

namespace qel::structure {

// Writes the DDL statements of the structure adaption. Names always go in double quotes, so
// that a column named like a keyword needs no list of reserved words. The writer knows the
// model the objects come from (for the domains of columns) and the default character set of
// the database the statements will run on.
class DdlWriter {
public:
    DdlWriter(const Schema& source, QString targetCharset);

    static QString quoted(const QString& name);
    static QString stringLiteral(const QString& text);
    // "BEFORE INSERT OR UPDATE", "ON CONNECT"; empty for kinds the adaption does not write.
    static QString triggerEvent(qint64 triggerType);

    QString typeOf(const Column& column) const;
    QString columnDefinition(const Column& column, bool withNotNull = true) const;

    QString createDomain(const Domain& domain) const;
    // "ALTER DOMAIN D " + clause ("TYPE VARCHAR(40)", "SET DEFAULT 0", "DROP NOT NULL", ...).
    QString alterDomain(const Domain& domain, const QString& clause) const;
    QString createTable(const Table& table) const; // columns only, no keys, no computed columns
    QString addColumn(const Table& table, const Column& column, bool withNotNull = true) const;
    QString alterColumnType(const Table& table, const Column& column) const;
    QString alterComputed(const Table& table, const Column& column) const;
    QString setDefault(const Table& table, const QString& column, const QString& value) const;
    QString dropDefault(const Table& table, const QString& column) const;
    QString setNotNull(const Table& table, const QString& column, bool notNull) const;

    QString addConstraint(const Table& table, const Constraint& constraint) const;
    QString dropConstraint(const Table& table, const Constraint& constraint) const;
    QString createIndex(const Table& table, const Index& index) const;
    QString dropIndex(const Index& index) const;
    QString setIndexActive(const Index& index) const;

    QString createSequence(const Sequence& sequence) const;
    QString alterSequenceIncrement(const Sequence& sequence) const;
    QString createOrAlterException(const DbException& exception) const;
    QString createRole(const QString& role) const;

    QString createView(const View& view) const;
    QString dropView(const View& view) const;
    // CREATE OR ALTER PROCEDURE with the procedure's parameters and its body, or a body that
    // only ends (with SUSPEND for a selectable one, so that its callers still compile).
    QString procedure(const Procedure& procedure, bool stub) const;
    // CREATE OR ALTER TRIGGER with its source, or an empty body.
    QString trigger(const Trigger& trigger, bool stub) const;
    QString dropTrigger(const Trigger& trigger) const;
    // Empty for rights the adaption does not write.
    QString grant(const Grant& grant) const;

private:
    QString parameter(const Parameter& parameter) const;

    const Schema& m_source;
    QString m_charset;
};

} // namespace qel::structure
