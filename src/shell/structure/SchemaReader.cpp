/*
 * Reads the user-defined structure of a Firebird database from its system tables into a Schema,
 * with every query running in one read-only transaction. readSchema builds a Reader whose read()
 * runs eleven steps in a fixed order, reports each through the callbacks, then commits and returns
 * the schema. Earlier steps fill lookup maps that later steps need. Character sets and collations
 * name the types read from RDB$FIELDS, and those field rows give columns and parameters their
 * types. Index segments give keys their columns, and tables, views and roles must exist before
 * columns, indices, constraints and grants are attached. Rows for relations that were not read as
 * tables or views are dropped.
 */
#include "shell/structure/SchemaReader.h"

#include "foundation/db/Database.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QSet>
#include <functional>
#include <map>

namespace qel::structure {

namespace {

// A row of RDB$FIELDS: the type and attributes of a domain, user-defined or implicit.
struct FieldRow {
    DataType type;
    QString defaultSource;
    bool notNull = false;
    // Validation source of the field row; only domains carry it on.
    QString checkSource;
    // Only columns take this over; a Domain has no computed source.
    QString computedSource;
};

// Trims the surrounding blanks, so names read here match the names used as map keys elsewhere; a
// missing value becomes a null QString.
QString text(const Value& v)
{
    return v.isEmpty() ? QString() : v.toString().trimmed();
}

// Source texts keep their inner layout; only the ends are trimmed.
QString source(const Value& v)
{
    return v.isEmpty() ? QString() : v.toString().trimmed();
}

// Implicit domains the engine creates for columns and parameters carry the RDB$ prefix, so
// "RDB$123" is false and "D_MONEY" is true; an empty name is never a user domain.
bool isUserDomain(const QString& name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1String("RDB$"));
}

// Collects the Schema and the lookup maps the steps share; read() moves the schema out, so one
// Reader serves one read.
class Reader {
public:
    // The transaction is opened on construction and stays open until read() commits, so every step
    // queries through the same transaction.
    Reader(db::Database& database, const StructureCallbacks& callbacks)
        : m_tx(database, db::Transaction::Mode::ReadOnly), m_callbacks(callbacks)
    {
    }

    Schema read()
    {
        // The order is required: readColumns needs the field rows and relations, readConstraints
        // needs the segments and directions from readIndices, and ownerOf in readRolesAndGrants
        // needs tables, views, procedures, sequences and exceptions already read.
        const std::vector<std::pair<QString, std::function<void()>>> steps = {
            {QStringLiteral("Zeichensätze"), [&] { readCharsets(); }},
            {QStringLiteral("Domänen"), [&] { readFields(); }},
            {QStringLiteral("Tabellen und Sichten"), [&] { readRelations(); }},
            {QStringLiteral("Spalten"), [&] { readColumns(); }},
            {QStringLiteral("Indizes"), [&] { readIndices(); }},
            {QStringLiteral("Schlüssel und Prüfungen"), [&] { readConstraints(); }},
            {QStringLiteral("Generatoren und Exceptions"), [&] { readSequencesAndExceptions(); }},
            {QStringLiteral("Prozeduren"), [&] { readProcedures(); }},
            {QStringLiteral("Trigger"), [&] { readTriggers(); }},
            {QStringLiteral("Rechte"), [&] { readRolesAndGrants(); }},
            {QStringLiteral("Abhängigkeiten"), [&] { readDependencies(); }},
        };
        // Counts finished steps for the progress callback: after the third step it reports (3,
        // 11).
        int done = 0;
        for (const auto& [name, step] : steps) {
            m_callbacks.line(QStringLiteral("Lese %1 ...").arg(name));
            step();
            m_callbacks.step(++done, int(steps.size()));
        }
        // Reached only when every step has returned; it ends the read-only transaction before the
        // schema is handed out.
        m_tx.commit();
        // Leaves m_schema empty, so a second read() would return nothing useful.
        return std::move(m_schema);
    }

private:
    // Prepares the SQL in m_tx, opens it and passes each row to onRow; statement and result set
    // are locals and go out of scope when the loop ends.
    void forEach(const QString& sql, const std::function<void(const db::ResultSet&)>& onRow)
    {
        db::Statement statement(m_tx, sql);
        db::ResultSet rows = statement.open();
        while (rows.next())
            onRow(rows);
    }

    // A null id and an id not found in RDB$CHARACTER_SETS both give an empty name.
    QString charsetName(const Value& id) const
    {
        if (id.isEmpty())
            return {};
        const auto it = m_charsets.find(id.toInt());
        return it == m_charsets.end() ? QString() : it->second;
    }

    // The collation's name, empty for the character set's own one.
    QString collationName(const Value& charsetId, const Value& collationId) const
    {
        // Collation id 0 is the character set's own collation, which the model stores as an empty
        // name.
        if (collationId.isEmpty() || collationId.toInt() == 0)
            return {};
        // Collation ids are only unique within one character set, so the lookup key is the pair of
        // both ids.
        const auto it = m_collations.find({charsetId.toInt(), collationId.toInt()});
        return it == m_collations.end() ? QString() : it->second;
    }

    void readCharsets()
    {
        // RDB$DATABASE holds one row; a database without a default character set is treated as
        // NONE.
        forEach(QStringLiteral("select RDB$CHARACTER_SET_NAME from RDB$DATABASE"),
                [&](const db::ResultSet& r) { m_schema.defaultCharset = text(r.value(0)); });
        if (m_schema.defaultCharset.isEmpty())
            m_schema.defaultCharset = QStringLiteral("NONE");
        forEach(QStringLiteral("select RDB$CHARACTER_SET_ID, RDB$CHARACTER_SET_NAME from RDB$CHARACTER_SETS"),
                [&](const db::ResultSet& r) { m_charsets[r.value(0).toInt()] = text(r.value(1)); });
        forEach(QStringLiteral("select RDB$CHARACTER_SET_ID, RDB$COLLATION_ID, RDB$COLLATION_NAME from RDB$COLLATIONS"),
                [&](const db::ResultSet& r) {
                    m_collations[{r.value(0).toInt(), r.value(1).toInt()}] = text(r.value(2));
                });
    }

    // Keeps every RDB$FIELDS row, implicit and system ones included, because columns and
    // parameters later look up their types by field source.
    void readFields()
    {
        forEach(QStringLiteral(
                    "select RDB$FIELD_NAME, RDB$FIELD_TYPE, RDB$FIELD_SUB_TYPE, RDB$FIELD_LENGTH, "
                    "RDB$CHARACTER_LENGTH, RDB$FIELD_PRECISION, RDB$FIELD_SCALE, RDB$SEGMENT_LENGTH, "
                    "RDB$CHARACTER_SET_ID, RDB$COLLATION_ID, RDB$DEFAULT_SOURCE, RDB$NULL_FLAG, "
                    "RDB$VALIDATION_SOURCE, RDB$COMPUTED_SOURCE, coalesce(RDB$SYSTEM_FLAG, 0) from RDB$FIELDS"),
                [&](const db::ResultSet& r) {
                    FieldRow f;
                    f.type.fieldType = r.value(1).toInt();
                    f.type.subType = r.value(2).toInt();
                    f.type.length = r.value(3).toInt();
                    f.type.charLength = r.value(4).toInt();
                    f.type.precision = r.value(5).toInt();
                    f.type.scale = r.value(6).toInt();
                    f.type.segmentLength = r.value(7).toInt();
                    // Only CHAR, VARCHAR and text blobs (sub-type 1) get a character set and
                    // collation; other types leave both empty.
                    if (f.type.isText() || (f.type.isBlob() && f.type.subType == 1)) {
                        f.type.charset = charsetName(r.value(8));
                        f.type.collation = collationName(r.value(8), r.value(9));
                    }
                    f.defaultSource = source(r.value(10));
                    // RDB$NULL_FLAG is 1 for NOT NULL; null or 0 give false.
                    f.notNull = r.value(11).toInt() == 1;
                    f.checkSource = source(r.value(12));
                    f.computedSource = source(r.value(13));
                    const QString name = text(r.value(0));
                    // The raw character set id is kept per field so a column's or parameter's own
                    // COLLATE id can later be resolved against the character set of its field.
                    m_charsetIds[name] = r.value(8);
                    // A Domain is only made for user-named rows that the system flag does not mark
                    // as system fields.
                    if (isUserDomain(name) && r.value(14).toInt() == 0) {
                        Domain d;
                        d.name = name;
                        d.type = f.type;
                        d.defaultSource = f.defaultSource;
                        d.notNull = f.notNull;
                        d.checkSource = f.checkSource;
                        m_schema.domains[name] = d;
                    }
                    m_fields[name] = std::move(f);
                });
    }

    void readRelations()
    {
        forEach(QStringLiteral(
                    "select RDB$RELATION_NAME, coalesce(RDB$RELATION_TYPE, 0), RDB$OWNER_NAME, "
                    "iif(RDB$VIEW_BLR is null, 0, 1), RDB$VIEW_SOURCE from RDB$RELATIONS "
                    "where coalesce(RDB$SYSTEM_FLAG, 0) = 0"),
                [&](const db::ResultSet& r) {
                    const QString name = text(r.value(0));
                    if (r.value(3).toInt() == 1) {
                        View v;
                        v.name = name;
                        v.owner = text(r.value(2));
                        v.source = source(r.value(4));
                        m_schema.views[name] = v;
                    } else {
                        Table t;
                        t.name = name;
                        t.relationType = RelationType(r.value(1).toInt());
                        t.owner = text(r.value(2));
                        m_schema.tables[name] = t;
                    }
                });
    }

    void readColumns()
    {
        // Sorted by relation, then position, then name, so each table's columns are pushed in
        // position order as Table::columns expects.
        forEach(QStringLiteral(
                    "select rf.RDB$RELATION_NAME, rf.RDB$FIELD_NAME, rf.RDB$FIELD_SOURCE, rf.RDB$FIELD_POSITION, "
                    "rf.RDB$DEFAULT_SOURCE, rf.RDB$NULL_FLAG, rf.RDB$COLLATION_ID, rf.RDB$IDENTITY_TYPE "
                    "from RDB$RELATION_FIELDS rf join RDB$RELATIONS r on r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
                    "where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0 "
                    "order by rf.RDB$RELATION_NAME, rf.RDB$FIELD_POSITION, rf.RDB$FIELD_NAME"),
                [&](const db::ResultSet& r) {
                    const QString relation = text(r.value(0));
                    const QString name = text(r.value(1));
                    // View columns are recorded by name only; their types are not read.
                    if (auto it = m_schema.views.find(relation); it != m_schema.views.end()) {
                        it->second.columns << name;
                        return;
                    }
                    auto table = m_schema.tables.find(relation);
                    if (table == m_schema.tables.end())
                        return;
                    const QString fieldSource = text(r.value(2));
                    // operator[] inserts a default FieldRow for an unknown field source, so such a
                    // column gets an all-zero type and no default.
                    const FieldRow& field = m_fields[fieldSource];
                    Column c;
                    c.name = name;
                    c.position = r.value(3).toInt();
                    c.type = field.type;
                    // A column-level COLLATE overrides the field's collation, resolved with the
                    // field's character set; it applies to CHAR and VARCHAR only, not text blobs.
                    if (!r.value(6).isEmpty() && c.type.isText())
                        c.type.collation = collationName(m_charsetIds[fieldSource], r.value(6));
                    c.defaultSource = source(r.value(4));
                    c.notNull = r.value(5).toInt() == 1;
                    c.computedSource = field.computedSource;
                    // Any non-null identity type counts as an identity column.
                    c.identity = !r.value(7).isEmpty();
                    // For a domain-based column the inherited default and NOT NULL are kept apart
                    // from the column's own, so effectiveDefault and effectiveNotNull can combine
                    // them.
                    if (isUserDomain(fieldSource)) {
                        c.domain = fieldSource;
                        c.domainDefault = field.defaultSource;
                        c.domainNotNull = field.notNull;
                    } else if (c.defaultSource.isEmpty()) {
                        // Implicit domains of old databases may carry the column's default.
                        c.defaultSource = field.defaultSource;
                        // Example: a column without own default on an implicit field holding
                        // "DEFAULT 0" gets "DEFAULT 0" as its own. If the column has its own
                        // default, the field's NOT NULL is not merged in.
                        c.notNull = c.notNull || field.notNull;
                    }
                    table->second.columns.push_back(std::move(c));
                });
    }

    void readIndices()
    {
        // Reads the segments of every index, system and key indices included, in field position
        // order; readConstraints reuses this map for key columns.
        forEach(QStringLiteral("select RDB$INDEX_NAME, RDB$FIELD_NAME from RDB$INDEX_SEGMENTS "
                               "order by RDB$INDEX_NAME, RDB$FIELD_POSITION"),
                [&](const db::ResultSet& r) { m_segments[text(r.value(0))] << text(r.value(1)); });
        forEach(QStringLiteral(
                    "select i.RDB$INDEX_NAME, i.RDB$RELATION_NAME, coalesce(i.RDB$UNIQUE_FLAG, 0), "
                    "coalesce(i.RDB$INDEX_TYPE, 0), coalesce(i.RDB$INDEX_INACTIVE, 0), i.RDB$EXPRESSION_SOURCE, "
                    "(select count(*) from RDB$RELATION_CONSTRAINTS c where c.RDB$INDEX_NAME = i.RDB$INDEX_NAME) "
                    "from RDB$INDICES i join RDB$RELATIONS r on r.RDB$RELATION_NAME = i.RDB$RELATION_NAME "
                    "where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0 and coalesce(i.RDB$SYSTEM_FLAG, 0) = 0 "
                    "order by i.RDB$INDEX_NAME"),
                [&](const db::ResultSet& r) {
                    Index i;
                    i.name = text(r.value(0));
                    i.unique = r.value(2).toInt() == 1;
                    i.descending = r.value(3).toInt() == 1;
                    i.active = r.value(4).toInt() == 0;
                    i.expressionSource = source(r.value(5));
                    // Expression indices have no segments, so QHash::value gives an empty list for
                    // them.
                    i.columns = m_segments.value(i.name);
                    // Stored before the key check below, so key indices also have their direction
                    // available to readConstraints.
                    m_indexDescending[i.name] = i.descending;
                    // Any constraint naming the index makes it a key index, which is left out of
                    // Table::indices.
                    if (r.value(6).toInt() > 0)
                        return; // the index behind a key: described with the key
                    // Indices on relations not read as tables are dropped.
                    auto table = m_schema.tables.find(text(r.value(1)));
                    if (table != m_schema.tables.end())
                        table->second.indices.push_back(std::move(i));
                });
    }

    void readConstraints()
    {
        struct Key {
            QString table;
            QStringList columns;
        };
        // Maps a primary or unique key name to its table and columns, so a foreign key can be
        // given what it references through RDB$CONST_NAME_UQ.
        std::map<QString, Key> keys; // every primary and unique key, for the references
        // Pointers into the tables' constraint vectors; built only after all constraints are
        // pushed, because a push_back can reallocate a vector and move its elements.
        std::map<QString, Constraint*> byName;
        forEach(QStringLiteral(
                    "select rc.RDB$CONSTRAINT_NAME, rc.RDB$RELATION_NAME, rc.RDB$CONSTRAINT_TYPE, rc.RDB$INDEX_NAME "
                    "from RDB$RELATION_CONSTRAINTS rc join RDB$RELATIONS r on r.RDB$RELATION_NAME = rc.RDB$RELATION_NAME "
                    "where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0 "
                    "and rc.RDB$CONSTRAINT_TYPE in ('PRIMARY KEY', 'UNIQUE', 'FOREIGN KEY', 'CHECK') "
                    "order by rc.RDB$CONSTRAINT_NAME"),
                [&](const db::ResultSet& r) {
                    auto table = m_schema.tables.find(text(r.value(1)));
                    if (table == m_schema.tables.end())
                        return;
                    const QString type = text(r.value(2));
                    Constraint c;
                    c.name = text(r.value(0));
                    // The query admits four types only, so everything that is not one of the first
                    // three is CHECK.
                    c.kind = type == QLatin1String("PRIMARY KEY") ? ConstraintKind::PrimaryKey
                           : type == QLatin1String("UNIQUE")      ? ConstraintKind::Unique
                           : type == QLatin1String("FOREIGN KEY") ? ConstraintKind::ForeignKey
                                                                  : ConstraintKind::Check;
                    c.indexName = text(r.value(3));
                    // Check constraints have no index: the empty index name gives empty columns
                    // and no descending flag.
                    c.columns = m_segments.value(c.indexName);
                    c.descending = m_indexDescending.value(c.indexName, false);
                    if (c.kind == ConstraintKind::PrimaryKey || c.kind == ConstraintKind::Unique)
                        keys[c.name] = {table->first, c.columns};
                    table->second.constraints.push_back(std::move(c));
                });
        for (auto& [name, table] : m_schema.tables)
            for (Constraint& c : table.constraints)
                byName[c.name] = &c;

        forEach(QStringLiteral("select RDB$CONSTRAINT_NAME, RDB$CONST_NAME_UQ, RDB$UPDATE_RULE, RDB$DELETE_RULE "
                               "from RDB$REF_CONSTRAINTS"),
                [&](const db::ResultSet& r) {
                    const auto it = byName.find(text(r.value(0)));
                    if (it == byName.end())
                        return;
                    // When the referenced key is not among the keys read, refTable and refColumns
                    // stay empty while the rules are still set.
                    const auto key = keys.find(text(r.value(1)));
                    if (key != keys.end()) {
                        it->second->refTable = key->second.table;
                        it->second->refColumns = key->second.columns;
                    }
                    it->second->updateRule = text(r.value(2));
                    it->second->deleteRule = text(r.value(3));
                });
        // A constraint can be listed with several triggers; ordering by trigger type and filling
        // only an empty checkSource keeps the first non-empty source. Rows for constraints of
        // other kinds are ignored.
        forEach(QStringLiteral("select cc.RDB$CONSTRAINT_NAME, t.RDB$TRIGGER_SOURCE from RDB$CHECK_CONSTRAINTS cc "
                               "join RDB$TRIGGERS t on t.RDB$TRIGGER_NAME = cc.RDB$TRIGGER_NAME "
                               "order by cc.RDB$CONSTRAINT_NAME, t.RDB$TRIGGER_TYPE"),
                [&](const db::ResultSet& r) {
                    const auto it = byName.find(text(r.value(0)));
                    if (it != byName.end() && it->second->kind == ConstraintKind::Check && it->second->checkSource.isEmpty())
                        it->second->checkSource = source(r.value(1));
                });
    }

    void readSequencesAndExceptions()
    {
        // A null initial value reads as 0 and a null increment as 1, matching the Sequence
        // defaults.
        forEach(QStringLiteral("select RDB$GENERATOR_NAME, coalesce(RDB$INITIAL_VALUE, 0), "
                               "coalesce(RDB$GENERATOR_INCREMENT, 1), RDB$OWNER_NAME from RDB$GENERATORS "
                               "where coalesce(RDB$SYSTEM_FLAG, 0) = 0"),
                [&](const db::ResultSet& r) {
                    Sequence s;
                    s.name = text(r.value(0));
                    s.initialValue = r.value(1).toInt64();
                    s.increment = r.value(2).toInt64();
                    s.owner = text(r.value(3));
                    m_schema.sequences[s.name] = s;
                });
        forEach(QStringLiteral("select RDB$EXCEPTION_NAME, RDB$MESSAGE, RDB$OWNER_NAME from RDB$EXCEPTIONS "
                               "where coalesce(RDB$SYSTEM_FLAG, 0) = 0"),
                [&](const db::ResultSet& r) {
                    DbException e;
                    e.name = text(r.value(0));
                    // The message is taken as stored, without trimming.
                    e.message = r.value(1).toString();
                    e.owner = text(r.value(2));
                    m_schema.exceptions[e.name] = e;
                });
    }

    void readProcedures()
    {
        // Packaged procedures are excluded here; packages are listed as unsupported in
        // readTriggers.
        forEach(QStringLiteral("select RDB$PROCEDURE_NAME, RDB$PROCEDURE_TYPE, RDB$PROCEDURE_SOURCE, RDB$OWNER_NAME "
                               "from RDB$PROCEDURES where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$PACKAGE_NAME is null"),
                [&](const db::ResultSet& r) {
                    Procedure p;
                    p.name = text(r.value(0));
                    p.source = source(r.value(2));
                    // With no stored procedure type, the procedure counts as selectable when its
                    // upper-cased source contains SUSPEND, e.g. "begin suspend; end"; otherwise
                    // type 1 means selectable.
                    p.selectable = r.value(1).isEmpty() ? normalizedSource(p.source).contains(QLatin1String("SUSPEND"))
                                                        : r.value(1).toInt() == 1;
                    p.owner = text(r.value(3));
                    m_schema.procedures[p.name] = p;
                });
        // Sorted by procedure, parameter type (0 for inputs) and number, so each list is pushed in
        // declared order.
        forEach(QStringLiteral(
                    "select RDB$PROCEDURE_NAME, RDB$PARAMETER_NAME, RDB$PARAMETER_TYPE, RDB$FIELD_SOURCE, "
                    "coalesce(RDB$PARAMETER_MECHANISM, 0), RDB$RELATION_NAME, RDB$FIELD_NAME, RDB$DEFAULT_SOURCE, "
                    "RDB$NULL_FLAG, RDB$COLLATION_ID from RDB$PROCEDURE_PARAMETERS "
                    "where RDB$PACKAGE_NAME is null and coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
                    "order by RDB$PROCEDURE_NAME, RDB$PARAMETER_TYPE, RDB$PARAMETER_NUMBER"),
                [&](const db::ResultSet& r) {
                    auto procedure = m_schema.procedures.find(text(r.value(0)));
                    if (procedure == m_schema.procedures.end())
                        return;
                    const QString fieldSource = text(r.value(3));
                    Parameter p;
                    p.name = text(r.value(1));
                    // Same lookup as for columns: an unknown field source inserts a default
                    // FieldRow and yields a zero type.
                    p.type = m_fields[fieldSource].type;
                    if (!r.value(9).isEmpty() && p.type.isText())
                        p.type.collation = collationName(m_charsetIds[fieldSource], r.value(9));
                    p.typeOfTable = text(r.value(5));
                    p.typeOfColumn = text(r.value(6));
                    // A TYPE OF COLUMN parameter names its table and column and gets no domain;
                    // otherwise a user-domain source sets the domain, with mechanism 1 marking
                    // TYPE OF.
                    if (p.typeOfTable.isEmpty() && isUserDomain(fieldSource)) {
                        p.domain = fieldSource;
                        p.typeOf = r.value(4).toInt() == 1;
                    }
                    p.defaultSource = source(r.value(7));
                    // RDB$NULL_FLAG 1 means NOT NULL, as for fields and columns.
                    p.notNull = r.value(8).toInt() == 1;
                    (r.value(2).toInt() == 0 ? procedure->second.inputs : procedure->second.outputs).push_back(p);
                });
    }

    void readTriggers()
    {
        // Triggers behind CHECK constraints are skipped because their source is already the
        // constraint's checkSource.
        forEach(QStringLiteral(
                    "select t.RDB$TRIGGER_NAME, t.RDB$RELATION_NAME, t.RDB$TRIGGER_TYPE, coalesce(t.RDB$TRIGGER_SEQUENCE, 0), "
                    "coalesce(t.RDB$TRIGGER_INACTIVE, 0), t.RDB$TRIGGER_SOURCE from RDB$TRIGGERS t "
                    "where coalesce(t.RDB$SYSTEM_FLAG, 0) = 0 "
                    "and not exists (select 1 from RDB$CHECK_CONSTRAINTS c where c.RDB$TRIGGER_NAME = t.RDB$TRIGGER_NAME)"),
                [&](const db::ResultSet& r) {
                    Trigger t;
                    t.name = text(r.value(0));
                    t.table = text(r.value(1));
                    t.type = r.value(2).toInt64();
                    t.position = r.value(3).toInt();
                    t.active = r.value(4).toInt() == 0;
                    t.source = source(r.value(5));
                    m_schema.triggers[t.name] = t;
                });
        // Functions and packages are only listed by name in unsupported, as "Funktion NAME" and
        // "Paket NAME".
        forEach(QStringLiteral("select RDB$FUNCTION_NAME from RDB$FUNCTIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
                               "and RDB$PACKAGE_NAME is null"),
                [&](const db::ResultSet& r) { m_schema.unsupported << QStringLiteral("Funktion %1").arg(text(r.value(0))); });
        forEach(QStringLiteral("select RDB$PACKAGE_NAME from RDB$PACKAGES where coalesce(RDB$SYSTEM_FLAG, 0) = 0"),
                [&](const db::ResultSet& r) { m_schema.unsupported << QStringLiteral("Paket %1").arg(text(r.value(0))); });
    }

    // The owner of an object the grants may name; empty when it is none of ours.
    QString ownerOf(const QString& object, int objectType) const
    {
        // Relation and view codes both search tables first and then views, so either code finds
        // either kind. An object not read into the schema yields empty, which makes
        // readRolesAndGrants drop its grants.
        switch (objectType) {
        case ObjectType::Relation:
        case ObjectType::View:
            if (const Table* t = m_schema.table(object))
                return t->owner;
            if (const View* v = m_schema.view(object))
                return v->owner;
            return {};
        case ObjectType::Procedure:
            if (const Procedure* p = m_schema.procedure(object))
                return p->owner;
            return {};
        case ObjectType::Generator:
            if (auto it = m_schema.sequences.find(object); it != m_schema.sequences.end())
                return it->second.owner;
            return {};
        case ObjectType::Exception:
            if (auto it = m_schema.exceptions.find(object); it != m_schema.exceptions.end())
                return it->second.owner;
            return {};
        case ObjectType::Role:
            // Filled by the first query of readRolesAndGrants, which must run before any grant is
            // checked.
            return m_roleOwners.value(object);
        default: return {};
        }
    }

    void readRolesAndGrants()
    {
        forEach(QStringLiteral("select RDB$ROLE_NAME, RDB$OWNER_NAME from RDB$ROLES where coalesce(RDB$SYSTEM_FLAG, 0) = 0"),
                [&](const db::ResultSet& r) {
                    m_schema.roles << text(r.value(0));
                    m_roleOwners.insert(text(r.value(0)), text(r.value(1)));
                });
        // A null grantee type reads as a user and a null object type as a relation; sorting by
        // object, grantee, privilege and field keeps the grant list in that order.
        forEach(QStringLiteral("select RDB$USER, coalesce(RDB$USER_TYPE, 8), RDB$PRIVILEGE, RDB$RELATION_NAME, "
                               "coalesce(RDB$OBJECT_TYPE, 0), RDB$FIELD_NAME, coalesce(RDB$GRANT_OPTION, 0) "
                               "from RDB$USER_PRIVILEGES where RDB$PRIVILEGE in ('S', 'I', 'U', 'D', 'R', 'X', 'G', 'M') "
                               "order by 4, 1, 3, 6"),
                [&](const db::ResultSet& r) {
                    Grant g;
                    g.grantee = text(r.value(0));
                    g.granteeType = r.value(1).toInt();
                    g.privilege = text(r.value(2));
                    g.object = text(r.value(3));
                    g.objectType = r.value(4).toInt();
                    g.field = text(r.value(5));
                    g.grantOption = r.value(6).toInt();
                    // Grants on objects without a known owner, and the owner's own rights, are
                    // left out.
                    const QString owner = ownerOf(g.object, g.objectType);
                    // The owner's own rights come with the object itself.
                    if (owner.isEmpty() || owner == g.grantee)
                        return;
                    // The grantor is not read, so rows that differ only by grantor compare equal
                    // and only the first is kept; the search is a linear scan over all grants so
                    // far.
                    if (std::find(m_schema.grants.begin(), m_schema.grants.end(), g) == m_schema.grants.end())
                        m_schema.grants.push_back(g);
                });
    }

    void readDependencies()
    {
        // Keeps views, triggers and procedures (types 1, 2, 5) using relations, views and
        // procedures (0, 1, 5); distinct merges rows that differ only in columns not selected,
        // such as the field name.
        forEach(QStringLiteral("select distinct RDB$DEPENDENT_NAME, RDB$DEPENDENT_TYPE, RDB$DEPENDED_ON_NAME, "
                               "RDB$DEPENDED_ON_TYPE from RDB$DEPENDENCIES "
                               "where RDB$DEPENDENT_TYPE in (1, 2, 5) and RDB$DEPENDED_ON_TYPE in (0, 1, 5)"),
                [&](const db::ResultSet& r) {
                    Dependency d;
                    d.dependent = text(r.value(0));
                    d.dependentType = r.value(1).toInt();
                    d.dependedOn = text(r.value(2));
                    d.dependedOnType = r.value(3).toInt();
                    // A dependency of an object on itself, such as a recursive procedure, is
                    // dropped.
                    if (d.dependent != d.dependedOn)
                        m_schema.dependencies.push_back(d);
                });
    }

    // Declared first so it is initialised before everything else; all statements run in it.
    db::Transaction m_tx;
    const StructureCallbacks& m_callbacks;
    Schema m_schema;
    std::map<int, QString> m_charsets;
    std::map<std::pair<int, int>, QString> m_collations;
    // Every RDB$FIELDS row by field name, implicit ones included.
    std::map<QString, FieldRow> m_fields;
    // The raw character set id per field name, used to resolve COLLATE ids on columns and
    // parameters.
    std::map<QString, Value> m_charsetIds;
    // Columns of every index in position order, keys included.
    QHash<QString, QStringList> m_segments;
    QHash<QString, bool> m_indexDescending;
    // Role name to owner, read before the grants that ownerOf checks.
    QHash<QString, QString> m_roleOwners;
};

} // namespace

Schema readSchema(db::Database& database, const StructureCallbacks& callbacks)
{
    // A new Reader per call, so each read opens and commits its own transaction.
    return Reader(database, callbacks).read();
}

} // namespace qel::structure
