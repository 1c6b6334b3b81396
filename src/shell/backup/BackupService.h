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
// reaches the caller as qel::DbError.
void RunBackup(const db::ServiceTarget& target, const QString& database, const QString& backupFile,
               const BackupOptions& options, const ServiceLineHandler& onLine = {});

// Restores the backup file over the database through the server's restore service, replacing
// the file, using all space of the pages. Nobody may be attached to the database meanwhile.
// A restore that stops before its end (a backup file cut off) is a qel::Error, although the
// server reports none.
void RunRestore(const db::ServiceTarget& target, const QString& backupFile, const QString& database,
                const RestoreOptions& options, const ServiceLineHandler& onLine = {});

} // namespace qel
