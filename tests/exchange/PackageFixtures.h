#pragma once

#include "exchange/packages/PackageDatabases.h"
#include "exchange/packages/PackageDefinition.h"
#include "foundation/xml/DataPacket.h"

#include "support/TestDatabase.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace qel::test {

// One entry of a ZIP archive a test makes: a file (or, for a name ending in "/", a folder),
// or with `link` a symbolic link whose target is `content`.
struct PackageEntry {
    QString name;
    QByteArray content;
    bool link = false;
};

// Writes the entries in order into a new archive (replacing a file of that name).
void WriteZip(const QString& path, const std::vector<PackageEntry>& entries);
// The entry names of an archive, in order.
QStringList ZipEntryNames(const QString& path);
// The entries of an archive with their contents, in order.
std::vector<PackageEntry> ZipEntries(const QString& path);

// Three databases of one installation: main, bookkeeping and objects.
struct Installation {
    TestDatabase main{Template::Main};
    TestDatabase fibu{Template::Fibu};
    TestDatabase objects{Template::Objects};
    // The client whose books `fibu` holds: 0 the federation, a club's key; -1 none known.
    int booksClient = -1;

    PackageDatabases databases();
};

// A package made by hand ("QELP30_250101.zip" in the folder): the table list of the given
// positions and the given table files.
QString HandMadePackage(const QString& folder, const std::vector<PackagePosition>& positions,
                        const std::vector<std::pair<QString, RecordData>>& tables);

} // namespace qel::test
