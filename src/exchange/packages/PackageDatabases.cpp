/*
 * Hands out the databases a package uses, by kind: main and objects as the caller set them, and
 * the bookkeeping database connected through its callback on the first request and kept in
 * m_bookkeeping. When the callback yields nullptr nothing is kept, so each later request calls it
 * again. A database that cannot be reached throws, naming it.
 */
#include "exchange/packages/PackageDatabases.h"

#include "foundation/core/Error.h"

namespace qel {

db::Database& PackageDatabases::get(PackageDatabase which)
{
    db::Database* database = nullptr;
    switch (which) {
    case PackageDatabase::Main: database = main; break;
    case PackageDatabase::Objects: database = objects; break;
    case PackageDatabase::Bookkeeping:
        if (!m_bookkeeping && bookkeeping)
            m_bookkeeping = bookkeeping();
        database = m_bookkeeping;
        break;
    }
    if (!database)
        throw Error(QStringLiteral("Die %1 ist nicht verbunden.").arg(databaseTitle(which)));
    return *database;
}

QString databaseTitle(PackageDatabase which)
{
    switch (which) {
    case PackageDatabase::Main: return QStringLiteral("Stammdatenbank");
    case PackageDatabase::Bookkeeping: return QStringLiteral("Buchhaltungsdatenbank");
    case PackageDatabase::Objects: return QStringLiteral("Objekt-Datenbank");
    }
    return {};
}

} // namespace qel
