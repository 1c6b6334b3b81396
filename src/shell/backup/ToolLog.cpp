/*
 * Turns each output line of the backup tool into a German log line, or into an empty string when
 * it is not worth logging. take keeps every raw line, strips the "gbak:" prefix and tries a fixed
 * sequence of patterns, and the first match decides the result. A "data for table" line only
 * stores the table name in m_table, which the next record-count line reports, so lines must be fed
 * in output order. clear resets the raw lines and that name between runs.
 */
#include "shell/backup/ToolLog.h"

#include <QRegularExpression>

namespace qel {

namespace {

// The step headings of a backup and a restore: what is written or restored next.
struct Heading {
    const char* english;
    const char* german;
};

// Each entry is compared case-insensitively with the whole text after "writing" or "restoring".
// Per-item text such as "table X" therefore finds nothing, and both generator spellings give one
// heading.
constexpr Heading kHeadings[] = {
    {"domains", "Domänen"},
    {"shadow files", "Schattendateien"},
    {"tables", "Tabellen"},
    {"functions", "Funktionen"},
    {"id generators", "Generatoren"},
    {"generators", "Generatoren"},
    {"stored procedures", "Prozeduren"},
    {"exceptions", "Ausnahmen"},
    {"Character Sets", "Zeichensätze"},
    {"Collations", "Sortierfolgen"},
    {"filters", "Filter"},
    {"triggers", "Trigger"},
    {"trigger messages", "Trigger-Meldungen"},
    {"user privileges", "Berechtigungen"},
    {"SQL roles", "Rollen"},
    {"table constraints", "Tabellenbedingungen"},
    {"referential constraints", "Fremdschlüssel"},
    {"check constraints", "Prüfbedingungen"},
    {"names mapping", "Namenszuordnungen"},
    {"packages", "Pakete"},
};

QString headingOf(const QString& what)
{
    for (const Heading& h : kHeadings)
        if (what.compare(QLatin1String(h.english), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(h.german);
    return {};
}

} // namespace

void ToolLog::clear()
{
    m_raw.clear();
    m_table.clear();
}

QString ToolLog::take(const QString& raw)
{
    m_raw << raw;
    QString line = raw.trimmed();
    // Example: "gbak: creating file /b/x.fbk" becomes "creating file /b/x.fbk", which then matches
    // the creating-file pattern.
    if (line.startsWith(QLatin1String("gbak:")))
        line = line.mid(5).trimmed();
    if (line.isEmpty())
        return {};
    QRegularExpressionMatch m;
    auto matches = [&](const char* pattern) {
        m = QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption).match(line);
        return m.hasMatch();
    };

    // The first pattern captures the text after "ERROR". The second has no group, so
    // lastCapturedIndex is 0 and the whole line is reported. For "gbak:ERROR: I/O error" the
    // result ends in "I/O error".
    if (matches("^ERROR:?\\s*(.*)$") || matches("^Exiting before completion due to errors"))
        return QStringLiteral("Fehler des Sicherungswerkzeugs: ") + (m.lastCapturedIndex() >= 1 ? m.captured(1) : line);
    if (matches("^readied database (.*) for backup$"))
        return QStringLiteral("Datenbank %1 zur Sicherung geöffnet").arg(m.captured(1));
    if (matches("^creating file (.*)$"))
        return QStringLiteral("Sicherungsdatei %1 wird geschrieben").arg(m.captured(1));
    if (matches("^opened file (.*)$"))
        return QStringLiteral("Sicherungsdatei %1 geöffnet").arg(m.captured(1));
    if (matches("^start(?:ing|ed) transaction$"))
        return QStringLiteral("Transaktion gestartet");
    if (matches("^database (.*) has a page size of (\\d+) bytes\\.?$"))
        return QStringLiteral("Seitengröße der Datenbank: %1 Bytes").arg(m.captured(2));
    if (matches("^created database (.*), page_size (\\d+) bytes$"))
        return QStringLiteral("Datenbank %1 angelegt (Seitengröße %2 Bytes)").arg(m.captured(1), m.captured(2));
    // This test must come before the generic heading pattern below, which would also match these
    // lines.
    if (matches("^(?:writing|restoring) data for table (.*)$")) {
        m_table = m.captured(1).trimmed();
        return {};
    }
    // The table name comes from the latest data line; if none has arrived since clear, it is
    // empty.
    if (matches("^(\\d+) records? written$"))
        return QStringLiteral("Tabelle %1: %2 Datensätze gesichert").arg(m_table, m.captured(1));
    if (matches("^(\\d+) records? restored$"))
        return QStringLiteral("Tabelle %1: %2 Datensätze zurückgesichert").arg(m_table, m.captured(1));
    if (matches("^closing file, committing, and finishing\\.?\\s*(\\d+) bytes written$"))
        return QStringLiteral("Sicherung abgeschlossen: %1 Bytes geschrieben").arg(m.captured(1));
    if (matches("^finishing, closing, and going home$"))
        return QStringLiteral("Rücksicherung abgeschlossen");
    // A heading only when it stands alone ("writing tables"), not per item ("writing table X").
    if (raw.trimmed().startsWith(QLatin1String("gbak:")) && !raw.trimmed().mid(5).startsWith(QLatin1Char(' '))
        && matches("^(writing|restoring) (.+)$")) {
        // The test above accepts only lines with no space straight after "gbak:", which is how
        // headings are told apart from item lines. A heading missing from kHeadings yields
        // nothing.
        const QString heading = headingOf(m.captured(2));
        if (!heading.isEmpty())
            return heading + (m.captured(1).compare(QLatin1String("writing"), Qt::CaseInsensitive) == 0
                                  ? QStringLiteral(" werden gesichert")
                                  : QStringLiteral(" werden zurückgesichert"));
    }
    // Lines of unknown form are left out of the log but stay in m_raw.
    return {};
}

} // namespace qel
