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

// Every key in registration order; defaults that are folders are built from the paths.
std::vector<SettingsKey> SettingsKeys(const AppPaths& paths);

// Registers every key of the program with its default (values already stored are kept).
void RegisterSettingsKeys(TStorage& vars, const AppPaths& paths);

} // namespace qel
