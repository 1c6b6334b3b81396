#pragma once

#include <QString>
#include <QStringList>

namespace qel {

// Reading SQL text the way the server does: comments (-- and /* */) and quoted text
// ('...' and "...") are skipped where only the statement's own words count.

// The first `count` words of the statement in capitals, comments and blanks skipped
// ("/* x */ execute  block" → {"EXECUTE", "BLOCK"}).
QStringList LeadingKeywords(const QString& sql, int count = 2);

// Whether the text, outside comments and quotes, is empty.
bool IsBlankSql(const QString& sql);

// What the text leaves open at its end: "'" or "\"" for quoted text, "/*" for a comment;
// empty when everything is closed. `position` receives where the open part starts.
QString UnclosedPart(const QString& sql, qsizetype* position = nullptr);

// A select's parameters written as :NAME (letters, digits, _ and $), outside quotes and
// comments. `sql` has each of them replaced by ?, `occurrences` names them in order of
// appearance, `names` once each, in order of first appearance (with the colon, as typed).
struct ParameterizedSql {
    QString sql;
    QStringList occurrences;
    QStringList names;
};
ParameterizedSql ExtractParameters(const QString& text);

} // namespace qel
