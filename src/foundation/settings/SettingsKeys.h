#pragma once

#include "foundation/core/Value.h"
#include "foundation/settings/Storage.h"

#include <QString>
#include <vector>

namespace qel {

struct AppPaths;

// One key of the program's settings vocabulary.
struct SettingsKey {
    QString section;
    QString name;
    tStoragetyp scope;
    StorageDataType type;
    Value defaultValue;
    bool secret = false; // mail passwords: kept in the owner-only secret file
};

// Every key in registration order; defaults that are folders are built from the paths. The
// backup folders' default is the home folder's "DB_Backups/" for an embedded seat, whose
// settings are its own; through a server (`embedded` false) it is empty, the server's default
// folder: there the settings are shared by all seats, and one seat's home folder is no other
// seat's.
std::vector<SettingsKey> SettingsKeys(const AppPaths& paths, bool embedded = true);

// Registers every key of the program with its default (values already stored are kept).
// Through a server a backup folder stored as a home folder's default (IsHomeBackupDefault, as
// earlier versions wrote it) is stored as empty from then on.
void RegisterSettingsKeys(TStorage& vars, const AppPaths& paths, bool embedded = true);

} // namespace qel
