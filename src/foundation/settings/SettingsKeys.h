#pragma once

#include "foundation/core/Value.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/Storage.h"

#include <QString>
#include <utility>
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

// The shared settings whose default lies below a seat's home folder, each with its place there
// (IsHomeDefault): the backup folders ("DB_Backups/") and the insurance file.
std::vector<std::pair<Setting, QString>> HomeDefaults();

// Every key in registration order; defaults that are folders are built from the paths. The
// defaults of HomeDefaults are the home folder's for an embedded seat, whose settings are its
// own; through a server (`embedded` false) they are empty (the backup folders: the server's
// default folder; the insurance file: each seat's own): there the settings are shared by all
// seats, and one seat's home folder is no other seat's.
std::vector<SettingsKey> SettingsKeys(const AppPaths& paths, bool embedded = true);

// Registers every key of the program with its default (values already stored are kept).
// Through a server a setting of HomeDefaults stored as a home folder's default (IsHomeDefault,
// as earlier versions wrote it) is stored as empty from then on.
void RegisterSettingsKeys(TStorage& vars, const AppPaths& paths, bool embedded = true);

} // namespace qel
