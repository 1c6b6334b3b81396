#pragma once

#include "shell/backup/BackupNames.h"
#include "shell/backup/BackupService.h"
#include "shell/backup/KeptTables.h"

#include "foundation/db/Database.h"

#include <QDateTime>
#include <QString>

namespace qel {

// One restore of a database from a backup file, as the restore page starts it.
struct RestoreRequest {
    BackupKind kind = BackupKind::Main;
    db::ServiceTarget target;
    QString database;     // the database as the server sees it
    QString backupFile;   // likewise
    RestoreOptions options;

    // The safety copy of the database, made before anything is replaced: folder (as the
    // server sees it, with a trailing delimiter) and the name part and client key its name
    // is built from.
    QString safetyFolder;
    QString namePart = QStringLiteral("QEL");
    int clientKey = FederationClientKey;
    QDateTime now = QDateTime::currentDateTime();

    // The billing tables kept across a restore of the main database; empty when the backup's
    // rows are to overwrite them.
    QList<KeptTable> keptTables;
    KeptTableStore* store = nullptr;
    bool federation = false;  // which edition's tables they are
    // Where the restore records how far it got while it keeps billing tables (see
    // RestoreJournal); empty: nowhere.
    QString journalFile;

    // How the connection attaches afterwards when it has never been attached (a database that
    // could not be opened at the start); otherwise the connection's own parameters count.
    db::ConnectParams connectParams;
};

struct RestoreResult {
    bool restored = false;        // the backup file is now the database
    bool safetyRestored = false;  // the restore failed and the safety copy was put back
    bool incomplete = false;      // the restore failed and left the database incomplete
    QString safetyFile;           // the safety copy (as the server sees it); empty when there is none
    QString failure;              // what went wrong, empty when nothing did
};

// Restores a database:
// 1. saves the kept billing tables (and records that in the journal), 2. backs the database up
// into the safety copy; when that fails (a database missing or too damaged to be read) the
// user is asked whether to restore without it, and No throws qel::Abort with nothing changed.
// Embedded (the file lies on this machine): 3. restores the backup into a new file beside the
// database, opens it to check it and writes the kept billing tables into it in one
// transaction; when any of that fails the new file goes and the database is untouched,
// 4. detaches `connection` and replaces the database by the new file in one rename, so that a
// run killed at any moment leaves either the old database or the new one with the kept rows.
// A failure of 3. or 4. leaves the database unchanged, and its safety copy is removed again.
// Through a server (which replaces the file itself): 3. detaches `connection` and shuts the
// database down, 4. restores the backup file over it (the server drops the old file first),
// 5. when that fails, tells the user and offers to put the safety copy back; declined (or
// without a copy) the database is incomplete, and `connection` is attached to it again only
// when the user confirms that once more.
// Then: 6. brings the database online and attaches `connection` again, 7. through a server,
// after a restore, writes the kept billing tables back in one transaction; a run killed before
// that commits leaves the journal, and the next start offers to finish it
// (FinishUnfinishedRestore). The kept tables' key sequences are moved past the highest key.
// Every step is logged through `log`. Errors before the database is replaced reach the caller
// with the database untouched; later ones are reported in the result.
RestoreResult RestoreDatabase(db::Database& connection, const RestoreRequest& request,
                              const ServiceLineHandler& log);

// Writes the kept billing tables from `store` into the database in one transaction and moves
// their key sequences past the highest key. Throws.
void WriteBackKeptTables(db::Database& database, const QList<KeptTable>& tables, KeptTableStore& store,
                         const ServiceLineHandler& log);

// What the start finds of a restore that did not finish (its journal `journalFile`): says what
// happened, removes what it left behind, and where the kept billing rows are not yet in the
// database (`connection`, attached), offers to write them back from their copies in `xmlDir`.
// True when there was such a restore.
bool FinishUnfinishedRestore(db::Database& connection, const QString& journalFile, const QString& xmlDir);

} // namespace qel
