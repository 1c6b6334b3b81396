#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace qel {

// The upper limit of what one package may unpack to.
inline constexpr qint64 PackageSizeCap = qint64(1) << 30;

// The key a package archive's file name carries: the digits after "QELP" up to the first
// "_" ("QELP12_250101.zip" → "12"); empty when the name carries none.
QString packageKeyOfArchive(const QString& archivePath);

// The entry names of a package: key + "_TABLELIST.xml" and key + "_" + table + ".xml".
QString tableListEntry(const QString& key);
QString tableFileEntry(const QString& key, const QString& table);

// Writes the files, in the order given, into a new archive: deflate, each under its file
// name without folder. The archive is made under a temporary name beside `archivePath` and
// renamed to it only when complete (mode 0600); a failure leaves no archive and throws
// qel::Error. An existing archive of that name is replaced only then.
void writePackageArchive(const QString& archivePath, const QStringList& files);

// A package unpacked into a fresh temporary folder of its own, removed with the object.
struct ExtractedPackage {
    QString key;
    std::unique_ptr<QTemporaryDir> folder;
    QStringList entries; // in archive order

    QString path(const QString& entry) const { return folder->filePath(entry); }
    bool has(const QString& entry) const { return entries.contains(entry); }
};

// Unpacks a package archive safely. Only entries named as above with the archive's key are
// taken (table names of letters, digits, "_" and "$"); folders, links, "..", absolute names
// and any other name refuse the archive with "Paket ungültig: " + the entry's name, as does
// unpacking beyond `sizeCap` bytes (counted while inflating). A name without key, or an
// archive without the key's table list: "Paket enthält keine Metadaten, vermutl. kein
// QEL-Paket!" + line break + "Import nicht möglich.". An archive without entries:
// "Paketdatei enthält keine Daten!". All refusals are qel::Error; nothing stays unpacked.
ExtractedPackage extractPackageArchive(const QString& archivePath, qint64 sizeCap = PackageSizeCap);

// The refusal of an archive that is no package of this program.
QString noMetadataMessage();

} // namespace qel
