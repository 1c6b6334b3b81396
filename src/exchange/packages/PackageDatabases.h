#pragma once

#include "exchange/packages/PackageDefinition.h"

#include <functional>

namespace qel {

namespace db { class Database; }

// The databases a package reads from and writes to. The bookkeeping database is the current
// client's and is connected only when a position names it.
struct PackageDatabases {
    db::Database* main = nullptr;
    db::Database* objects = nullptr;
    // Connects the bookkeeping database; nullptr when there is none (its message was shown).
    std::function<db::Database*()> bookkeeping;
    // The client whose books the connected bookkeeping database holds: 0 the federation, else
    // the club's key; negative (or unset) when none is known.
    std::function<int()> bookkeepingClient;

    // Throws qel::Error when the database cannot be reached.
    db::Database& get(PackageDatabase which);

private:
    db::Database* m_bookkeeping = nullptr;
};

// How messages name a database.
QString databaseTitle(PackageDatabase which);

} // namespace qel
