/*
 * Records how far a restore got as UTF-8 key=value lines in a journal file, and reads them back.
 * WriteRestoreJournal writes one line per field, naming the phase by a word from phaseName.
 * ReadRestoreJournal parses the same keys and words, so the two must change together.
 */
#include "shell/backup/RestoreJournal.h"

#include "foundation/core/Error.h"
#include "foundation/util/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace qel {

namespace {

// Writing and parsing both use these words, so a phase is only recognised on reading if its word
// here is unchanged.
const char* phaseName(RestoreJournal::Phase phase)
{
    switch (phase) {
    case RestoreJournal::Phase::Saved: return "gesichert";
    case RestoreJournal::Phase::Switching: return "tauschen";
    case RestoreJournal::Phase::Replacing: return "ersetzen";
    case RestoreJournal::Phase::Replaced: return "ersetzt";
    }
    return "gesichert";
}

} // namespace

QString RestoreJournalFile(const QString& xmlDir)
{
    return QDir(xmlDir).filePath(QStringLiteral("Ruecksicherung_offen.txt"));
}

QString RestoredFileFor(const QString& database)
{
    // For example, "/data/x.fdb" gives "/data/x.fdb.ruecksicherung", which lies beside the
    // database.
    return database + QStringLiteral(".ruecksicherung");
}

void WriteRestoreJournal(const QString& file, const RestoreJournal& journal)
{
    QByteArray text;
    auto line = [&](const char* key, const QString& value) { text += key + QByteArray("=") + value.toUtf8() + '\n'; };
    line("DATENBANK", journal.database);
    line("EMBEDDED", journal.embedded ? QStringLiteral("1") : QStringLiteral("0"));
    line("VERBAND", journal.federation ? QStringLiteral("1") : QStringLiteral("0"));
    line("SCHRITT", QString::fromLatin1(phaseName(journal.phase)));
    line("BEGONNEN", journal.started.toString(Qt::ISODate));
    line("SICHERHEITSKOPIE", journal.safetyFile);
    // QSaveFile writes to a temporary file and replaces the target only on commit. A run killed
    // mid-write therefore leaves the previous journal or none, never a partial one; if any step
    // fails, nothing is committed.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(OwnerOnly) || out.write(text) != text.size()
        || !out.commit())
        throw Error(QStringLiteral("Die Datei %1 konnte nicht geschrieben werden: %2").arg(file, out.errorString()));
}

std::optional<RestoreJournal> ReadRestoreJournal(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    RestoreJournal journal;
    bool known = false;
    for (const QByteArray& raw : in.readAll().split('\n')) {
        // Splitting at the first '=' lets a value contain '='. Lines without one, such as the
        // empty piece after the final newline, are skipped.
        const qsizetype eq = raw.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = raw.left(eq);
        const QString value = QString::fromUtf8(raw.mid(eq + 1));
        // Only this key makes the file count as a journal; any other key that is missing keeps the
        // struct's default.
        if (key == "DATENBANK") {
            journal.database = value;
            known = true;
        } else if (key == "EMBEDDED") {
            journal.embedded = value == QLatin1String("1");
        } else if (key == "VERBAND") {
            journal.federation = value == QLatin1String("1");
        } else if (key == "SCHRITT") {
            // An unrecognised word leaves the phase at Saved.
            for (auto phase : {RestoreJournal::Phase::Saved, RestoreJournal::Phase::Switching,
                               RestoreJournal::Phase::Replacing, RestoreJournal::Phase::Replaced})
                if (value == QLatin1String(phaseName(phase)))
                    journal.phase = phase;
        } else if (key == "BEGONNEN") {
            journal.started = QDateTime::fromString(value, Qt::ISODate);
        } else if (key == "SICHERHEITSKOPIE") {
            journal.safetyFile = value;
        }
    }
    if (!known)
        return std::nullopt;
    return journal;
}

void RemoveRestoreJournal(const QString& file)
{
    // The result of remove is ignored, so a missing journal is not an error.
    QFile::remove(file);
}

} // namespace qel
