#include "shell/structure/SchemaComparer.h"

#include "shell/structure/DataProbe.h"
#include "shell/structure/DdlWriter.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <set>

namespace qel::structure {

namespace {

bool sameDefault(const QString& a, const QString& b)
{
    return normalizedSource(a) == normalizedSource(b);
}

bool sameParameters(const std::vector<Parameter>& a, const std::vector<Parameter>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const Parameter& x = a[i];
        const Parameter& y = b[i];
        if (x.name != y.name || x.domain != y.domain || x.typeOf != y.typeOf || x.typeOfTable != y.typeOfTable
            || x.typeOfColumn != y.typeOfColumn || x.notNull != y.notNull
            || !sameDefault(defaultValue(x.defaultSource), defaultValue(y.defaultSource)))
            return false;
        if (x.domain.isEmpty() && x.typeOfTable.isEmpty()
            && (!x.type.sameAs(y.type) || x.type.collation != y.type.collation))
            return false;
    }
    return true;
}

bool sameSignature(const Procedure& a, const Procedure& b)
{
    return sameParameters(a.inputs, b.inputs) && sameParameters(a.outputs, b.outputs);
}

QString constraintWord(ConstraintKind kind)
{
    switch (kind) {
    case ConstraintKind::PrimaryKey: return QStringLiteral("Primärschlüssel");
    case ConstraintKind::Unique: return QStringLiteral("Eindeutigkeit");
    case ConstraintKind::ForeignKey: return QStringLiteral("Fremdschlüssel");
    case ConstraintKind::Check: return QStringLiteral("Prüfung");
    }
    return {};
}

// The named objects in an order where each comes after those it uses (names outside the set
// do not count); alphabetical where the order is free. A cycle, which the server would not
// allow anyway, ends up in name order.
QStringList dependencyOrder(const QStringList& names, const std::function<QStringList(const QString&)>& usesOf)
{
    QStringList sorted;
    QStringList rest = names;
    rest.sort();
    while (!rest.isEmpty()) {
        bool progressed = false;
        for (int i = 0; i < rest.size(); ++i) {
            const QStringList uses = usesOf(rest[i]);
            const bool ready = std::none_of(uses.begin(), uses.end(), [&](const QString& u) {
                return u != rest[i] && rest.contains(u);
            });
            if (ready) {
                sorted << rest.takeAt(i);
                progressed = true;
                break;
            }
        }
        if (!progressed)
            sorted << rest.takeFirst();
    }
    return sorted;
}

class Comparer {
public:
    Comparer(const Schema& templ, const Schema& database, DataProbe* probe)
        : m_m(templ), m_t(database), m_probe(probe), m_w(templ, database.defaultCharset), m_wt(database, database.defaultCharset)
    {
    }

    UpdateScript run()
    {
        compareUnsupported();
        compareRoles();
        compareDomains();
        compareSequences();
        compareExceptions();
        findRecompiled();
        compareTables();
        compareProcedures();
        compareTriggers();
        compareViews();
        compareGrants();

        UpdateScript script;
        for (const UpdateScript* part : {&m_notes, &m_setup, &m_unhook, &m_dropViews, &m_dropForeignKeys, &m_dropKeys,
                                         &m_dropIndices, &m_tables, &m_computed, &m_keys, &m_foreignKeys, &m_checks,
                                         &m_indices, &m_procedureStubs, &m_views, &m_procedureBodies, &m_triggers, &m_grants})
            script.append(*part);
        return script;
    }

private:
    void note(const QString& text) { m_notes.addComment(text); }

    // --- objects without dependencies ------------------------------------------------------

    void compareUnsupported()
    {
        for (const QString& name : m_m.unsupported)
            if (!m_t.unsupported.contains(name))
                note(QStringLiteral("%1 fehlt in der Datenbank; sie wird vom Strukturabgleich nicht angelegt.").arg(name));
    }

    void compareRoles()
    {
        for (const QString& role : m_m.roles)
            if (!m_t.roles.contains(role))
                m_setup.addStatement(m_w.createRole(role));
        for (const QString& role : m_t.roles)
            if (!m_m.roles.contains(role))
                note(QStringLiteral("Rolle %1 gibt es nur in der Datenbank: sie bleibt erhalten.").arg(role));
    }

    void compareDomains()
    {
        for (const auto& [name, d] : m_m.domains) {
            const Domain* td = m_t.domain(name);
            if (!td) {
                m_setup.addStatement(m_w.createDomain(d));
                continue;
            }
            switch (classifyTypeChange(td->type, d.type)) {
            case TypeChange::Same: break;
            case TypeChange::Widen: m_setup.addStatement(m_w.alterDomain(d, QStringLiteral("TYPE ") + d.type.sql(m_t.defaultCharset))); break;
            case TypeChange::Narrow:
                note(QStringLiteral("Domäne %1 ist in der Datenbank %2, in der Vorlage %3: der Typ wird nicht verkleinert.")
                         .arg(name, td->type.sql(m_t.defaultCharset), d.type.sql(m_t.defaultCharset)));
                break;
            case TypeChange::Incompatible:
                note(QStringLiteral("Domäne %1 ist in der Datenbank %2, in der Vorlage %3: der Typ lässt sich nicht umwandeln und bleibt.")
                         .arg(name, td->type.sql(m_t.defaultCharset), d.type.sql(m_t.defaultCharset)));
                break;
            }
            if (!sameDefault(defaultValue(d.defaultSource), defaultValue(td->defaultSource))) {
                const QString value = defaultValue(d.defaultSource);
                m_setup.addStatement(m_w.alterDomain(d, value.isEmpty() ? QStringLiteral("DROP DEFAULT") : QStringLiteral("SET DEFAULT ") + value));
            }
            if (!d.notNull && td->notNull)
                m_setup.addStatement(m_w.alterDomain(d, QStringLiteral("DROP NOT NULL")));
            if (d.notNull && !td->notNull) {
                if (domainHoldsNulls(name))
                    note(QStringLiteral("Domäne %1: Spalten mit dieser Domäne enthalten leere Werte (NULL), NOT NULL wird nicht gesetzt.").arg(name));
                else
                    m_setup.addStatement(m_w.alterDomain(d, QStringLiteral("SET NOT NULL")));
            }
            if (normalizedSource(d.checkSource) != normalizedSource(td->checkSource)) {
                if (!td->checkSource.isEmpty())
                    m_setup.addStatement(m_w.alterDomain(d, QStringLiteral("DROP CONSTRAINT")));
                if (!d.checkSource.isEmpty())
                    m_setup.addStatement(m_w.alterDomain(d, QStringLiteral("ADD ") + d.checkSource));
            }
        }
        for (const auto& [name, d] : m_t.domains)
            if (!m_m.domain(name))
                note(QStringLiteral("Domäne %1 gibt es nur in der Datenbank: sie bleibt erhalten.").arg(name));
    }

    bool domainHoldsNulls(const QString& domain)
    {
        if (!m_probe)
            return false;
        for (const auto& [name, table] : m_t.tables)
            for (const Column& c : table.columns)
                if (c.domain == domain && !c.isComputed() && m_probe->hasNulls(name, c.name))
                    return true;
        return false;
    }

    void compareSequences()
    {
        for (const auto& [name, s] : m_m.sequences) {
            const auto it = m_t.sequences.find(name);
            if (it == m_t.sequences.end())
                m_setup.addStatement(m_w.createSequence(s));
            else if (it->second.increment != s.increment)
                m_setup.addStatement(m_w.alterSequenceIncrement(s));
        }
        for (const auto& [name, s] : m_t.sequences)
            if (!m_m.sequences.count(name))
                note(QStringLiteral("Generator %1 gibt es nur in der Datenbank: er bleibt erhalten.").arg(name));
    }

    void compareExceptions()
    {
        for (const auto& [name, e] : m_m.exceptions) {
            const auto it = m_t.exceptions.find(name);
            if (it == m_t.exceptions.end() || it->second.message != e.message)
                m_setup.addStatement(m_w.createOrAlterException(e));
        }
        for (const auto& [name, e] : m_t.exceptions)
            if (!m_m.exceptions.count(name))
                note(QStringLiteral("Exception %1 gibt es nur in der Datenbank: sie bleibt erhalten.").arg(name));
    }

    // --- what must be recompiled or recreated ----------------------------------------------

    // Changed views are dropped and created anew; whatever uses them (views, procedures,
    // triggers) must let go of them first. Procedures whose parameters change take their
    // callers along, so that those are compiled again against the new parameters.
    void findRecompiled()
    {
        std::deque<std::pair<QString, bool>> queue; // name, is a procedure
        for (const auto& [name, v] : m_m.views) {
            const View* tv = m_t.view(name);
            if (tv && !tv->sameDefinition(v)) {
                m_droppedViews.insert(name);
                queue.emplace_back(name, false);
            }
        }
        for (const auto& [name, p] : m_m.procedures) {
            const Procedure* tp = m_t.procedure(name);
            if (tp && !sameSignature(p, *tp))
                queue.emplace_back(name, true);
        }
        while (!queue.empty()) {
            const auto [name, isProcedure] = queue.front();
            queue.pop_front();
            for (const Dependency& d : m_t.dependentsOf(name, isProcedure)) {
                if (d.dependentType == ObjectType::View) {
                    if (!m_droppedViews.count(d.dependent)) {
                        m_droppedViews.insert(d.dependent);
                        queue.emplace_back(d.dependent, false);
                    }
                } else if (d.dependentType == ObjectType::Procedure) {
                    m_stubbedProcedures.insert(d.dependent);
                } else if (d.dependentType == ObjectType::Trigger) {
                    m_stubbedTriggers.insert(d.dependent);
                }
            }
        }
        // Triggers on a view go with it.
        for (const auto& [name, t] : m_t.triggers)
            if (m_droppedViews.count(t.table))
                m_droppedTriggers.insert(name);
    }

    // --- tables ----------------------------------------------------------------------------

    void compareTables()
    {
        for (const auto& [name, table] : m_m.tables) {
            const Table* tt = m_t.table(name);
            if (!tt) {
                createTable(table);
                continue;
            }
            compareColumns(table, *tt);
            compareConstraints(table, *tt);
            compareIndices(table, *tt);
        }
        for (const auto& [name, table] : m_t.tables)
            if (!m_m.table(name))
                note(QStringLiteral("Tabelle %1 gibt es nur in der Datenbank: sie bleibt erhalten.").arg(name));
        rebuildKeysOfAlteredColumns();
        addForeignKeysOfDroppedKeys();
    }

    void createTable(const Table& table)
    {
        if (table.relationType == RelationType::External) {
            note(QStringLiteral("Externe Tabelle %1 fehlt in der Datenbank; sie wird nicht angelegt.").arg(table.name));
            return;
        }
        m_tables.addStatement(m_w.createTable(table));
        for (const Column& c : table.columns)
            if (c.isComputed())
                m_computed.addStatement(m_w.addColumn(table, c));
        for (const Constraint& c : table.constraints)
            addConstraint(table, c, m_w);
        for (const Index& i : table.indices)
            m_indices.addStatement(m_w.createIndex(table, i));
    }

    void compareColumns(const Table& table, const Table& tt)
    {
        for (const Column& c : table.columns) {
            const Column* tc = tt.column(c.name);
            if (!tc)
                addColumn(table, tt, c);
            else
                compareColumn(table, c, *tc);
        }
        for (const Column& tc : tt.columns)
            if (!table.column(tc.name))
                note(QStringLiteral("Spalte %1.%2 gibt es nur in der Datenbank: sie bleibt erhalten.").arg(table.name, tc.name));
    }

    void addColumn(const Table& table, const Table& tt, const Column& c)
    {
        if (c.isComputed()) {
            m_computed.addStatement(m_w.addColumn(table, c));
            return;
        }
        // The server refuses a NOT NULL column without default on a table that has rows.
        const bool refused = c.effectiveNotNull() && c.effectiveDefault().isEmpty() && !c.identity && m_probe
                          && m_probe->hasRows(tt.name);
        if (!refused) {
            m_tables.addStatement(m_w.addColumn(table, c));
        } else if (!c.domainNotNull) {
            m_tables.addStatement(m_w.addColumn(table, c, false));
            note(QStringLiteral("Spalte %1.%2 wird ohne NOT NULL angelegt: die Tabelle enthält Zeilen und die Spalte hat keinen Vorgabewert.")
                     .arg(table.name, c.name));
        } else {
            note(QStringLiteral("Spalte %1.%2 wird nicht angelegt: ihre Domäne %3 verlangt einen Wert, die Tabelle enthält Zeilen und es gibt keinen Vorgabewert.")
                     .arg(table.name, c.name, c.domain));
        }
    }

    void compareColumn(const Table& table, const Column& c, const Column& tc)
    {
        const QString where = table.name + QLatin1Char('.') + c.name;
        if (c.isComputed() != tc.isComputed()) {
            note(QStringLiteral("Spalte %1 ist in %2 berechnet, in %3 nicht: sie bleibt, wie sie ist.")
                     .arg(where, c.isComputed() ? QStringLiteral("der Vorlage") : QStringLiteral("der Datenbank"),
                          c.isComputed() ? QStringLiteral("der Datenbank") : QStringLiteral("der Vorlage")));
            return;
        }
        if (c.isComputed()) {
            if (normalizedSource(c.computedSource) != normalizedSource(tc.computedSource))
                m_computed.addStatement(m_w.alterComputed(table, c));
            return;
        }
        if (c.identity != tc.identity)
            note(QStringLiteral("Spalte %1: die automatische Nummerierung (IDENTITY) wird nicht geändert.").arg(where));

        // Type or domain. Columns on the same domain change with it.
        QString domainDefault = tc.domainDefault;
        bool domainNotNull = tc.domainNotNull;
        const bool sameDomain = !c.domain.isEmpty() && c.domain == tc.domain;
        if (!sameDomain) {
            const bool toDomain = !c.domain.isEmpty();
            bool altered = false;
            switch (classifyTypeChange(tc.type, c.type)) {
            case TypeChange::Same: altered = toDomain; break;
            case TypeChange::Widen: altered = true; break;
            case TypeChange::Narrow:
                note(QStringLiteral("Spalte %1 ist in der Datenbank %2, in der Vorlage %3: der Typ wird nicht verkleinert.")
                         .arg(where, tc.type.sql(m_t.defaultCharset), c.type.sql(m_t.defaultCharset)));
                break;
            case TypeChange::Incompatible:
                note(QStringLiteral("Spalte %1 ist in der Datenbank %2, in der Vorlage %3: der Typ lässt sich nicht umwandeln und bleibt.")
                         .arg(where, tc.type.sql(m_t.defaultCharset), c.type.sql(m_t.defaultCharset)));
                break;
            }
            if (altered) {
                m_tables.addStatement(m_w.alterColumnType(table, c));
                m_alteredColumns.insert(table.name + QLatin1Char('.') + c.name);
                // From now on the column inherits from the template's domain, or from none.
                domainDefault = c.domainDefault;
                domainNotNull = c.domainNotNull;
            }
        }
        if (c.type.collation != tc.type.collation && c.type.isText() == tc.type.isText())
            note(QStringLiteral("Spalte %1: die Sortierfolge (COLLATE %2 statt %3) wird nicht geändert.")
                     .arg(where, c.type.collation.isEmpty() ? QStringLiteral("Standard") : c.type.collation,
                          tc.type.collation.isEmpty() ? QStringLiteral("Standard") : tc.type.collation));

        // Default: what applies after the type step.
        const QString wanted = c.effectiveDefault();
        const QString ownDefault = defaultValue(tc.defaultSource);
        const QString current = !tc.defaultSource.trimmed().isEmpty() ? ownDefault : defaultValue(domainDefault);
        if (!sameDefault(wanted, current)) {
            if (!wanted.isEmpty())
                m_tables.addStatement(m_w.setDefault(table, c.name, wanted));
            else if (!tc.defaultSource.trimmed().isEmpty() && defaultValue(domainDefault).isEmpty())
                m_tables.addStatement(m_w.dropDefault(table, c.name));
            else
                m_tables.addStatement(m_w.setDefault(table, c.name, QStringLiteral("NULL")));
        }

        // Nullability.
        const bool isNotNull = tc.notNull || domainNotNull;
        if (c.effectiveNotNull() && !isNotNull) {
            if (m_probe && m_probe->hasNulls(table.name, c.name))
                note(QStringLiteral("Spalte %1 enthält leere Werte (NULL): NOT NULL wird nicht gesetzt.").arg(where));
            else
                m_tables.addStatement(m_w.setNotNull(table, c.name, true));
        } else if (!c.effectiveNotNull() && isNotNull) {
            if (domainNotNull)
                note(QStringLiteral("Spalte %1: NOT NULL kommt von der Domäne der Datenbank und bleibt.").arg(where));
            else
                m_tables.addStatement(m_w.setNotNull(table, c.name, false));
        }
    }

    // --- keys, checks, indices -------------------------------------------------------------

    void addConstraint(const Table& table, const Constraint& c, const DdlWriter& writer)
    {
        switch (c.kind) {
        case ConstraintKind::PrimaryKey:
        case ConstraintKind::Unique: m_keys.addStatement(writer.addConstraint(table, c)); break;
        case ConstraintKind::ForeignKey: m_foreignKeys.addStatement(writer.addConstraint(table, c)); break;
        case ConstraintKind::Check: m_checks.addStatement(writer.addConstraint(table, c)); break;
        }
    }

    void dropConstraint(const Table& tt, const Constraint& c)
    {
        (c.kind == ConstraintKind::ForeignKey ? m_dropForeignKeys : m_dropKeys).addStatement(m_wt.dropConstraint(tt, c));
        m_droppedConstraints.insert(tt.name + QLatin1Char('.') + c.name);
        if (c.kind == ConstraintKind::PrimaryKey || c.kind == ConstraintKind::Unique)
            m_droppedKeys.push_back({tt.name, c.columns});
    }

    const Constraint* matchConstraint(const Constraint& c, const Table& tt, const std::set<QString>& taken) const
    {
        if (c.kind == ConstraintKind::PrimaryKey)
            return tt.primaryKey();
        if (!c.hasGeneratedName())
            if (const Constraint* named = tt.constraint(c.name); named && named->kind == c.kind)
                return named;
        for (const Constraint& candidate : tt.constraints)
            if (!taken.count(candidate.name) && candidate.sameDefinition(c))
                return &candidate;
        return nullptr;
    }

    void compareConstraints(const Table& table, const Table& tt)
    {
        std::set<QString> taken;
        for (const Constraint& c : table.constraints) {
            const Constraint* tc = matchConstraint(c, tt, taken);
            if (!tc) {
                addConstraint(table, c, m_w);
                continue;
            }
            taken.insert(tc->name);
            m_matchedConstraints.push_back({&table, &c, &tt, tc});
            if (!tc->sameDefinition(c)) {
                dropConstraint(tt, *tc);
                addConstraint(table, c, m_w);
            }
        }
        for (const Constraint& tc : tt.constraints)
            if (!taken.count(tc.name))
                note(QStringLiteral("%1 %2 der Tabelle %3 ist nur in der Datenbank vorhanden und bleibt erhalten.")
                         .arg(constraintWord(tc.kind), tc.name, tt.name));
    }

    // Adds a database constraint back after it was dropped: as the template has it when the
    // two match, else as it was.
    void restoreConstraint(const Table& tt, const Constraint& tc)
    {
        const auto matched = std::find_if(m_matchedConstraints.begin(), m_matchedConstraints.end(), [&](const auto& m) {
            return m.databaseTable == &tt && m.databaseConstraint == &tc;
        });
        if (matched != m_matchedConstraints.end())
            addConstraint(*matched->table, *matched->constraint, m_w);
        else
            addConstraint(tt, tc, m_wt);
    }

    // The server does not change the type of a column in a primary, unique or foreign key:
    // such keys are dropped before and added again after the type change.
    void rebuildKeysOfAlteredColumns()
    {
        for (const auto& [name, tt] : m_t.tables) {
            for (const Constraint& tc : tt.constraints) {
                if (tc.kind == ConstraintKind::Check || m_droppedConstraints.count(name + QLatin1Char('.') + tc.name))
                    continue;
                const bool altered = std::any_of(tc.columns.begin(), tc.columns.end(), [&](const QString& column) {
                    return m_alteredColumns.count(name + QLatin1Char('.') + column) > 0;
                });
                if (!altered)
                    continue;
                dropConstraint(tt, tc);
                restoreConstraint(tt, tc);
            }
        }
    }

    // Foreign keys that point at a key being dropped must go first and come back after.
    void addForeignKeysOfDroppedKeys()
    {
        for (const auto& [name, tt] : m_t.tables) {
            for (const Constraint& fk : tt.constraints) {
                if (fk.kind != ConstraintKind::ForeignKey || m_droppedConstraints.count(name + QLatin1Char('.') + fk.name))
                    continue;
                const bool pointsAtDropped = std::any_of(m_droppedKeys.begin(), m_droppedKeys.end(), [&](const auto& key) {
                    return key.first == fk.refTable && key.second == fk.refColumns;
                });
                if (!pointsAtDropped)
                    continue;
                dropConstraint(tt, fk);
                restoreConstraint(tt, fk);
            }
        }
    }

    // An index of the database by name, on whichever table it is.
    std::pair<const Table*, const Index*> databaseIndex(const QString& name) const
    {
        for (const auto& [tableName, tt] : m_t.tables)
            if (const Index* i = tt.index(name))
                return {&tt, i};
        return {nullptr, nullptr};
    }

    void compareIndices(const Table& table, const Table& tt)
    {
        for (const Index& i : table.indices) {
            const auto [owner, ti] = databaseIndex(i.name);
            if (!ti) {
                m_indices.addStatement(m_w.createIndex(table, i));
            } else if (owner != &tt || !ti->sameDefinition(i)) {
                m_dropIndices.addStatement(m_wt.dropIndex(*ti));
                m_indices.addStatement(m_w.createIndex(table, i));
            } else if (ti->active != i.active) {
                m_indices.addStatement(m_w.setIndexActive(i));
            }
        }
        for (const Index& ti : tt.indices)
            if (!m_m.tables.count(tt.name) || !m_m.tables.at(tt.name).index(ti.name)) {
                bool elsewhere = false;
                for (const auto& [n, t] : m_m.tables)
                    elsewhere = elsewhere || t.index(ti.name);
                if (!elsewhere)
                    note(QStringLiteral("Index %1 der Tabelle %2 gibt es nur in der Datenbank: er bleibt erhalten.").arg(ti.name, tt.name));
            }
    }

    // --- procedures, triggers, views -------------------------------------------------------

    void compareProcedures()
    {
        for (const QString& name : m_stubbedProcedures)
            if (const Procedure* tp = m_t.procedure(name))
                m_unhook.addStatement(m_wt.procedure(*tp, true));
        for (const auto& [name, p] : m_m.procedures) {
            const Procedure* tp = m_t.procedure(name);
            const bool newSignature = !tp || !sameSignature(p, *tp);
            if (newSignature)
                m_procedureStubs.addStatement(m_w.procedure(p, true));
            if (newSignature || !p.sameBody(*tp) || p.selectable != tp->selectable || m_stubbedProcedures.count(name))
                m_procedureBodies.addStatement(m_w.procedure(p, false));
        }
        for (const auto& [name, tp] : m_t.procedures) {
            if (m_m.procedure(name))
                continue;
            if (m_stubbedProcedures.count(name))
                m_procedureBodies.addStatement(m_wt.procedure(tp, false));
            else
                note(QStringLiteral("Prozedur %1 gibt es nur in der Datenbank: sie bleibt erhalten.").arg(name));
        }
    }

    void compareTriggers()
    {
        for (const auto& [name, tt] : m_t.triggers) {
            if (m_droppedTriggers.count(name))
                m_unhook.addStatement(m_wt.dropTrigger(tt));
            else if (m_stubbedTriggers.count(name) && !DdlWriter::triggerEvent(tt.type).isEmpty())
                m_unhook.addStatement(m_wt.trigger(tt, true));
        }
        for (const auto& [name, t] : m_m.triggers) {
            const auto it = m_t.triggers.find(name);
            const Trigger* tt = it == m_t.triggers.end() ? nullptr : &it->second;
            if (DdlWriter::triggerEvent(t.type).isEmpty()) {
                if (!tt || !tt->sameDefinition(t))
                    note(QStringLiteral("DDL-Trigger %1 wird vom Strukturabgleich nicht angelegt.").arg(name));
                continue;
            }
            const bool recreate = m_droppedTriggers.count(name) || m_stubbedTriggers.count(name);
            if (tt && tt->table != t.table && !m_droppedTriggers.count(name))
                m_unhook.addStatement(m_wt.dropTrigger(*tt));
            if (!tt || recreate || !tt->sameDefinition(t))
                m_triggers.addStatement(m_w.trigger(t, false));
        }
        for (const auto& [name, tt] : m_t.triggers) {
            if (m_m.triggers.count(name))
                continue;
            if ((m_droppedTriggers.count(name) || m_stubbedTriggers.count(name)) && !DdlWriter::triggerEvent(tt.type).isEmpty())
                m_triggers.addStatement(m_wt.trigger(tt, false));
            else
                note(QStringLiteral("Trigger %1 gibt es nur in der Datenbank: er bleibt erhalten.").arg(name));
        }
    }

    void compareViews()
    {
        // Drop: those that use others first.
        const QStringList dropped(m_droppedViews.begin(), m_droppedViews.end());
        QStringList dropOrder = dependencyOrder(dropped, [&](const QString& v) { return m_t.viewDependencies(v); });
        std::reverse(dropOrder.begin(), dropOrder.end());
        for (const QString& name : dropOrder)
            m_dropViews.addStatement(m_wt.dropView(*m_t.view(name)));

        // Create: the template's new and changed views, and the database's own ones that had to go.
        QStringList created;
        for (const auto& [name, v] : m_m.views)
            if (!m_t.view(name) || m_droppedViews.count(name))
                created << name;
        for (const QString& name : dropped)
            if (!m_m.view(name))
                created << name;
        const auto usesOf = [&](const QString& v) {
            return m_m.view(v) ? m_m.viewDependencies(v) : m_t.viewDependencies(v);
        };
        for (const QString& name : dependencyOrder(created, usesOf)) {
            if (const View* v = m_m.view(name))
                m_views.addStatement(m_w.createView(*v));
            else
                m_views.addStatement(m_wt.createView(*m_t.view(name)));
        }
        for (const auto& [name, v] : m_t.views)
            if (!m_m.view(name) && !m_droppedViews.count(name))
                note(QStringLiteral("Sicht %1 gibt es nur in der Datenbank: sie bleibt erhalten.").arg(name));
    }

    // --- grants ----------------------------------------------------------------------------

    bool lostWithView(const Grant& g) const
    {
        return ((g.objectType == ObjectType::Relation || g.objectType == ObjectType::View) && m_droppedViews.count(g.object))
            || (g.granteeType == ObjectType::View && m_droppedViews.count(g.grantee));
    }

    void compareGrants()
    {
        auto held = [&](const Grant& g) {
            return !lostWithView(g) && std::find(m_t.grants.begin(), m_t.grants.end(), g) != m_t.grants.end();
        };
        for (const Grant& g : m_m.grants) {
            if (held(g))
                continue;
            const QString sql = m_w.grant(g);
            if (sql.isEmpty())
                note(QStringLiteral("Recht %1 auf %2 für %3 wird nicht vergeben.").arg(g.privilege, g.object, g.grantee));
            else
                m_grants.addStatement(sql);
        }
        for (const Grant& g : m_t.grants) {
            if (std::find(m_m.grants.begin(), m_m.grants.end(), g) != m_m.grants.end())
                continue;
            const QString sql = m_wt.grant(g);
            if (lostWithView(g) && !sql.isEmpty())
                m_grants.addStatement(sql);
            else
                note(QStringLiteral("Recht %1 auf %2 für %3 gibt es nur in der Datenbank: es bleibt erhalten.")
                         .arg(g.privilege, g.object, g.grantee));
        }
    }

    struct MatchedConstraint {
        const Table* table;
        const Constraint* constraint;
        const Table* databaseTable;
        const Constraint* databaseConstraint;
    };

    const Schema& m_m;
    const Schema& m_t;
    DataProbe* m_probe;
    DdlWriter m_w; // objects of the template
    DdlWriter m_wt; // objects of the database that must be rebuilt as they are

    std::set<QString> m_droppedViews;
    std::set<QString> m_stubbedProcedures;
    std::set<QString> m_stubbedTriggers;
    std::set<QString> m_droppedTriggers;
    std::set<QString> m_droppedConstraints; // "TABLE.NAME"
    std::set<QString> m_alteredColumns; // "TABLE.COLUMN"
    std::vector<std::pair<QString, QStringList>> m_droppedKeys; // table, columns
    std::vector<MatchedConstraint> m_matchedConstraints;

    UpdateScript m_notes, m_setup, m_unhook, m_dropViews, m_dropForeignKeys, m_dropKeys, m_dropIndices, m_tables,
        m_computed, m_keys, m_foreignKeys, m_checks, m_indices, m_procedureStubs, m_views, m_procedureBodies,
        m_triggers, m_grants;
};

} // namespace

UpdateScript compareSchemas(const Schema& templ, const Schema& database, DataProbe* probe)
{
    return Comparer(templ, database, probe).run();
}

} // namespace qel::structure
