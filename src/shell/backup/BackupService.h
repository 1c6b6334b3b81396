#pragma once

#include "foundation/db/Services.h"

#include <QString>
#include <functional>

namespace qel {

// One line of the server's progress output.
using ServiceLineHandler = std::function<void(const QString&)>;

struct BackupOptions {
    bool metadataOnly = false; // the structure alone, without collecting garbage
    bool verbose = true;       // progress lines
};

struct RestoreOptions {
    bool deactivateIndexes = false;
    bool noValidityCheck = false;
    int pageSize = 16384;
    int buffers = 3000;
    bool verbose = true;
};

// Backs up the database (path as the server sees it) into the backup file (likewise) through
// the server's backup service; each progress line goes to onLine. A failure of the service
// reaches the caller as qel::DbError. Where this process writes the file (embedded), it is
// written under PartialBackupName and gets its name only once it is complete, so a run killed
// halfway never leaves a cut-off file under a backup's name; a folder there that takes no file
// is a qel::Error with UnwritableFolderMessage.
void RunBackup(const db::ServiceTarget& target, const QString& database, const QString& backupFile,
               const BackupOptions& options, const ServiceLineHandler& onLine = {});

// The name a backup is written under until it is complete: never a backup's name (it does
// not end in .GBK), so that neither the restore nor the rotation of automatic backups takes it.
QString PartialBackupName(const QString& backupFile);
// Gives the complete backup its name, replacing a file of that name. Throws qel::Error.
void CompleteBackupFile(const QString& partial, const QString& backupFile);

// Restores the backup file over the database through the server's restore service, replacing
// the file, using all space of the pages. Nobody may be attached to the database meanwhile.
// A restore that stops before its end (a backup file cut off) is a qel::Error, although the
// server reports none. A backup file the server cannot open, or cannot read as a backup, is a
// qel::DbError saying so in German (UnopenableBackupMessage, NotABackupMessage), the server's
// text below it. When the connection to the server's restore breaks off (a Firebird 3 server may
// break it on a backup file cut off), the failure is reported once the server has let go of the
// database, so that the next restore over it is not refused.
void RunRestore(const db::ServiceTarget& target, const QString& backupFile, const QString& database,
                const RestoreOptions& options, const ServiceLineHandler& onLine = {});

} // namespace qel
