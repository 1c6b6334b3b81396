#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

// The structure of one Firebird 3 database as its system tables describe it: what the
// comparer needs to bring a database to the structure of its template. Names are the
// stored names (trimmed, exact case).
namespace qel::structure {

// A data type as RDB$FIELDS describes it.
struct DataType {
    int fieldType = 0; // RDB$FIELD_TYPE
    int subType = 0;
    int length = 0; // bytes
    int charLength = 0;
    int precision = 0;
    int scale = 0; // 0 or negative: the number of decimals, negated
    int segmentLength = 0;
    QString charset; // text and text blobs only
    QString collation; // empty for the character set's own collation

    bool isText() const; // CHAR, VARCHAR
    bool isBlob() const;
    bool isExactNumeric() const; // SMALLINT, INTEGER, BIGINT, NUMERIC, DECIMAL
    bool isApproximate() const; // FLOAT, DOUBLE PRECISION

    // The type as written in DDL, e.g. "VARCHAR(40)", "NUMERIC(18,4)", "BLOB SUB_TYPE TEXT";
    // the character set is named when it differs from the database's default one.
    QString sql(const QString& defaultCharset = QString()) const;

    // Same storage and meaning (the blob segment size does not count).
    bool sameAs(const DataType& other) const;
    // Exact numerics: all digits and the digits after the point.
    int digits() const;
    int decimals() const { return -scale; }
};

// What changing a column from one type to another does to the values it holds.
enum class TypeChange {
    Same,
    Widen, // every value fits: longer text, more digits, a larger integer, DOUBLE for FLOAT
    Narrow, // values could be cut or lost
    Incompatible // no conversion the adaption would run (text <-> number, blobs, dates)
};
TypeChange classifyTypeChange(const DataType& from, const DataType& to);

// A domain the user defined (RDB$FIELDS rows whose name does not start with RDB$).
struct Domain {
    QString name;
    DataType type;
    QString defaultSource; // "DEFAULT 0" as stored, empty for none
    bool notNull = false;
    QString checkSource; // "CHECK (VALUE > 0)", empty for none
};

struct Column {
    QString name;
    int position = 0;
    QString domain; // user domain the column is based on, empty for a type of its own
    DataType type; // the effective type (the domain's when it has one)
    QString defaultSource; // the column's own default, empty for none
    QString domainDefault; // the default it inherits from its domain
    bool notNull = false; // the column's own NOT NULL
    bool domainNotNull = false; // NOT NULL inherited from its domain
    QString computedSource; // "(A * 2)" for a computed column
    bool identity = false;

    bool isComputed() const { return !computedSource.isEmpty(); }
    // The default that applies, own before inherited; "DEFAULT NULL" counts as none.
    QString effectiveDefault() const;
    bool effectiveNotNull() const { return notNull || domainNotNull; }
};

enum class ConstraintKind { PrimaryKey, Unique, ForeignKey, Check };

struct Constraint {
    QString name;
    ConstraintKind kind = ConstraintKind::PrimaryKey;
    QStringList columns;
    QString indexName;
    bool descending = false;
    QString refTable; // foreign keys
    QStringList refColumns;
    QString updateRule; // "RESTRICT", "CASCADE", "SET NULL", "SET DEFAULT"
    QString deleteRule;
    QString checkSource; // "CHECK (...)"

    // The engine made the name up (INTEG_n, RDB$PRIMARYn): it says nothing about the key.
    bool hasGeneratedName() const;
    bool hasGeneratedIndexName() const;
    // Same kind, columns and rule: names do not count.
    bool sameDefinition(const Constraint& other) const;
};

// An index of its own (not the one behind a key).
struct Index {
    QString name;
    QStringList columns;
    QString expressionSource; // "(UPPER(NAME))" for an expression index
    bool unique = false;
    bool descending = false;
    bool active = true;

    bool sameDefinition(const Index& other) const; // the active state does not count
};

enum class RelationType { Persistent = 0, External = 2, TemporaryPreserve = 4, TemporaryDelete = 5 };

struct Table {
    QString name;
    RelationType relationType = RelationType::Persistent;
    QString owner;
    std::vector<Column> columns; // in position order
    std::vector<Constraint> constraints;
    std::vector<Index> indices;

    const Column* column(const QString& name) const;
    const Constraint* primaryKey() const;
    const Constraint* constraint(const QString& name) const;
    const Index* index(const QString& name) const;
};

struct View {
    QString name;
    QString owner;
    QStringList columns;
    QString source; // the select as stored

    bool sameDefinition(const View& other) const;
};

struct Parameter {
    QString name;
    DataType type;
    QString domain; // user domain, empty for a type of its own
    bool typeOf = false; // TYPE OF domain
    QString typeOfTable; // TYPE OF COLUMN table.column
    QString typeOfColumn;
    QString defaultSource; // "= 0" or "DEFAULT 0" as stored
    bool notNull = false;
};

struct Procedure {
    QString name;
    QString owner;
    std::vector<Parameter> inputs;
    std::vector<Parameter> outputs;
    QString source; // the part after AS
    bool selectable = false;

    bool sameBody(const Procedure& other) const;
};

struct Trigger {
    QString name;
    QString table; // empty for database triggers
    qint64 type = 0; // RDB$TRIGGER_TYPE
    int position = 0;
    bool active = true;
    QString source; // from AS on

    bool sameDefinition(const Trigger& other) const;
};

struct Sequence {
    QString name;
    QString owner;
    qint64 initialValue = 0;
    qint64 increment = 1;
};

struct DbException {
    QString name;
    QString owner;
    QString message;
};

// Object kinds as RDB$USER_PRIVILEGES and RDB$DEPENDENCIES number them.
namespace ObjectType {
constexpr int Relation = 0;
constexpr int View = 1;
constexpr int Trigger = 2;
constexpr int ComputedField = 3;
constexpr int Procedure = 5;
constexpr int Exception = 7;
constexpr int User = 8;
constexpr int Role = 13;
constexpr int Generator = 14;
} // namespace ObjectType

// One right of one grantee (RDB$USER_PRIVILEGES), without the owner's own rights.
struct Grant {
    QString grantee;
    int granteeType = ObjectType::User;
    QString privilege; // S, I, U, D, R, X, G (usage), M (role membership)
    QString object; // table, view, procedure, sequence, exception or role
    int objectType = ObjectType::Relation;
    QString field; // column of a column-level UPDATE or REFERENCES right
    int grantOption = 0; // 1 WITH GRANT OPTION, 2 WITH ADMIN OPTION

    bool operator==(const Grant&) const = default;
};

// "dependent uses dependedOn" (RDB$DEPENDENCIES).
struct Dependency {
    QString dependent;
    int dependentType = 0;
    QString dependedOn;
    int dependedOnType = 0;
};

struct Schema {
    QString defaultCharset;
    std::map<QString, Domain> domains;
    std::map<QString, Table> tables;
    std::map<QString, View> views;
    std::map<QString, Procedure> procedures;
    std::map<QString, Trigger> triggers;
    std::map<QString, Sequence> sequences;
    std::map<QString, DbException> exceptions;
    QStringList roles;
    std::vector<Grant> grants;
    std::vector<Dependency> dependencies;
    // Objects the comparer leaves to the user (PSQL functions, packages, external functions),
    // as "Funktion NAME".
    QStringList unsupported;

    const Table* table(const QString& name) const;
    const View* view(const QString& name) const;
    const Procedure* procedure(const QString& name) const;
    const Domain* domain(const QString& name) const;
    // Views, procedures and triggers that use the named relation or procedure.
    std::vector<Dependency> dependentsOf(const QString& name, bool isProcedure) const;
    // Relations and procedures the named view uses.
    QStringList viewDependencies(const QString& view) const;
};

// A source text reduced to what counts for comparing: white space outside quotes collapsed,
// letters outside quotes in upper case, ends trimmed.
QString normalizedSource(const QString& source);
// "DEFAULT 'x'" / "= 'x'" -> "'x'"; "DEFAULT NULL" -> "".
QString defaultValue(const QString& defaultSource);

} // namespace qel::structure
