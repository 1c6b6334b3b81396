/*
 * Runs one adaption round: reads the template and target schemas, has compareSchemas build an
 * update script with a probe of the target's data, and runs that script through ScriptRunner. Only
 * when every statement committed does it compare afresh, so the result records what differences
 * remain. adapt() chains compare() and execute(); the text overload parses a script first.
 */
#include "shell/structure/StructureAdapter.h"

#include "foundation/db/Database.h"
#include "shell/structure/DataProbe.h"
#include "shell/structure/SchemaComparer.h"
#include "shell/structure/SchemaReader.h"

namespace qel::structure {

StructureAdapter::StructureAdapter(db::Database& templ, db::Database& target, StructureCallbacks callbacks)
    : m_template(templ), m_target(target), m_callbacks(std::move(callbacks))
{
}

UpdateScript StructureAdapter::compare()
{
    m_callbacks.line(QStringLiteral("Struktur der Vorlage %1 wird gelesen.").arg(m_template.params().database));
    const Schema templ = readSchema(m_template, m_callbacks);
    m_callbacks.line(QStringLiteral("Struktur der Datenbank %1 wird gelesen.").arg(m_target.params().database));
    const Schema target = readSchema(m_target, m_callbacks);
    // The probe reaches the comparison by pointer and lives only for this call.
    DatabaseProbe probe(m_target);
    UpdateScript script = compareSchemas(templ, target, &probe);
    m_callbacks.line(QStringLiteral("Vergleich: %1 Anweisungen, %2 Hinweise.")
                         .arg(script.statementCount())
                         .arg(script.comments().size()));
    return script;
}

AdaptionResult StructureAdapter::execute(const UpdateScript& script)
{
    AdaptionResult result;
    result.script = script;
    result.run = ScriptRunner(m_target, m_callbacks).execute(script.statements());
    // A failed or partial run skips the second comparison; success() is already false through run
    // alone.
    if (!result.run.allExecuted())
        return result;
    m_callbacks.line(QStringLiteral("Prüfung: die Strukturen werden erneut verglichen."));
    // The fresh compare() rereads both schemas, so its log lines and statement count appear a
    // second time.
    result.remaining = compare();
    if (result.remaining.hasStatements()) {
        m_callbacks.line(QStringLiteral("Nach der Anpassung bleiben %1 Unterschiede:").arg(result.remaining.statementCount()));
        for (const QString& sql : result.remaining.statements())
            m_callbacks.line(sql);
    } else {
        m_callbacks.line(QStringLiteral("Die Datenbank entspricht der Vorlage."));
    }
    return result;
}

AdaptionResult StructureAdapter::execute(const QString& scriptText)
{
    return execute(UpdateScript::fromText(scriptText));
}

AdaptionResult StructureAdapter::adapt()
{
    return execute(compare());
}

} // namespace qel::structure
