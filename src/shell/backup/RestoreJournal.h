#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace qel {

// How far a restore that keeps the billing tables got. It is written beside the kept copies
// before the database changes and removed once the kept rows are in the database that is in
// use, so that a start after a run that was killed knows what happened.
struct RestoreJournal {
    enum class Phase {
        Saved,      // the kept tables are saved; the database is still the old one
        Switching,  // embedded: the restored file, kept rows inside, is about to replace it
        Replacing,  // server: the database is shut down and being replaced
        Replaced,   // server: replaced by the backup; the kept rows are still to be written
    };
    QString database;   // as the server sees it
    bool embedded = true;
    bool federation = false;  // which billing tables were kept
    Phase phase = Phase::Saved;
    QDateTime started;
    QString safetyFile;
};

// "Ruecksicherung_offen.txt" in the folder of the kept copies.
QString RestoreJournalFile(const QString& xmlDir);

// Written whole or not at all, mode 0600. Throws qel::Error.
void WriteRestoreJournal(const QString& file, const RestoreJournal& journal);
// std::nullopt when there is none (or it cannot be read).
std::optional<RestoreJournal> ReadRestoreJournal(const QString& file);
void RemoveRestoreJournal(const QString& file);

// Where an embedded restore writes the restored database until it replaces the live one.
QString RestoredFileFor(const QString& database);

} // namespace qel
