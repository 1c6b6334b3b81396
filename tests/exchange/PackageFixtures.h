#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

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

} // namespace qel::test
