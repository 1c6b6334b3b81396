/*
 * Writes and unpacks the ZIP archives of packages with libzip. Writing adds each given file,
 * deflated and under its own file name, to a ".part" file, which replaces the archive only once it
 * is complete. Unpacking takes the package key from the archive's file name and checks every
 * entry's name and type before anything is written. It then extracts into a new temporary folder,
 * counting the unpacked bytes against a cap; the table list entry must be among the entries.
 */
#include "exchange/packages/PackageArchive.h"

#include "exchange/zip/ZipErrorText.h"
#include "foundation/core/Error.h"
#include "foundation/util/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <zip.h>

namespace qel {

namespace {

struct ZipDiscard {
    void operator()(zip_t* archive) const
    {
        if (archive)
            zip_discard(archive);
    }
};
using ZipHandle = std::unique_ptr<zip_t, ZipDiscard>;

struct ZipFileClose {
    void operator()(zip_file_t* file) const
    {
        if (file)
            zip_fclose(file);
    }
};

QString zipError(zip_t* archive)
{
    return exchange::zipErrorText(zip_get_error(archive));
}

Error invalidEntry(const QString& name)
{
    return Error(QStringLiteral("Paket ungültig: ") + name);
}

} // namespace

QString noMetadataMessage()
{
    return QStringLiteral("Paket enthält keine Metadaten, vermutl. kein QEL-Paket!\nImport nicht möglich.");
}

QString packageKeyOfArchive(const QString& archivePath)
{
    // Takes the digits after QELP, in any letter case, up to the first underscore:
    // "qelp0042_Mitglieder.zip" gives "42". Too many digits for an unsigned 64-bit number fail the
    // conversion and give an empty key.
    static const QRegularExpression pattern(QStringLiteral("^QELP([0-9]+)_"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(QFileInfo(archivePath).fileName());
    if (!m.hasMatch())
        return {};
    // Written without leading zeros, as the export names its entries.
    bool ok = false;
    const qulonglong key = m.captured(1).toULongLong(&ok);
    return ok ? QString::number(key) : QString();
}

QString tableListEntry(const QString& key)
{
    return key + QStringLiteral("_TABLELIST.xml");
}

QString tableFileEntry(const QString& key, const QString& table)
{
    return key + u'_' + table + QStringLiteral(".xml");
}

void writePackageArchive(const QString& archivePath, const QStringList& files)
{
    // The archive is built beside the target, so a failed write never leaves a half-written
    // archive under the real name; a stale .part file from an earlier run is removed first.
    const QString temporary = archivePath + QStringLiteral(".part");
    QFile::remove(temporary);
    int code = 0;
    ZipHandle archive(zip_open(QFile::encodeName(temporary).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!archive) {
        const QString why = exchange::zipErrorText(code);
        throw Error(QStringLiteral("Das Archiv %1 konnte nicht angelegt werden: %2").arg(archivePath, why));
    }
    for (const QString& file : files) {
        const QString name = QFileInfo(file).fileName();
        zip_source_t* source = zip_source_file(archive.get(), QFile::encodeName(file).constData(), 0, -1);
        const zip_int64_t index = source ? zip_file_add(archive.get(), name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // A source the archive did not take is freed here, and the temporary file is removed
            // before the error is thrown.
            if (source)
                zip_source_free(source);
            const QString why = zipError(archive.get());
            archive.reset();
            QFile::remove(temporary);
            throw Error(QStringLiteral("Error in Add: ") + file + QStringLiteral("\n") + why);
        }
        zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    }
    // When zip_close fails the archive stays open, so reset discards it without writing.
    if (zip_close(archive.get()) != 0) {
        const QString why = zipError(archive.get());
        archive.reset();
        QFile::remove(temporary);
        throw Error(QStringLiteral("Das Archiv %1 konnte nicht geschrieben werden: %2").arg(archivePath, why));
    }
    archive.release(); // zip_close freed it
    // An empty package still holds its table list; libzip writes no file for no entries.
    if (!QFile::exists(temporary))
        throw Error(QStringLiteral("Das Archiv %1 konnte nicht geschrieben werden.").arg(archivePath));
    makePrivate(temporary);
    // The old archive is removed first because QFile::rename does not overwrite an existing file.
    QFile::remove(archivePath);
    if (!QFile::rename(temporary, archivePath)) {
        QFile::remove(temporary);
        throw Error(QStringLiteral("Das Archiv %1 konnte nicht angelegt werden.").arg(archivePath));
    }
}

ExtractedPackage extractPackageArchive(const QString& archivePath, qint64 sizeCap)
{
    ExtractedPackage package;
    package.key = packageKeyOfArchive(archivePath);
    if (package.key.isEmpty())
        throw Error(noMetadataMessage());

    int code = 0;
    ZipHandle archive(zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive)
        throw Error(QStringLiteral("Das Archiv %1 ist keine lesbare ZIP-Datei: %2.").arg(archivePath, exchange::zipErrorText(code)));
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count <= 0)
        throw Error(QStringLiteral("Paketdatei enthält keine Daten!"));

    static const QRegularExpression tableName(QStringLiteral("^[A-Za-z0-9_$]+$"));
    const QString prefix = package.key + u'_';
    const QString listEntry = tableListEntry(package.key);

    // Every name is checked before anything is unpacked.
    QStringList names;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        const bool isList = name == listEntry;
        // A table entry is the key, an underscore, a name of letters, digits, _ or $, and ".xml".
        // For key 42, "42_MEMBERS.xml" leaves "MEMBERS" once the prefix and the four characters of
        // ".xml" are cut. Any other name, including a path with a slash, is refused.
        const bool isTable = name.startsWith(prefix) && name.endsWith(QStringLiteral(".xml"))
                             && tableName.match(name.mid(prefix.size(), name.size() - prefix.size() - 4)).hasMatch();
        if (!isList && !isTable)
            throw invalidEntry(name);
        if (names.contains(name))
            throw invalidEntry(name);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // For entries made on Unix, the upper 16 bits of the external attributes hold the file
        // mode. An entry whose type bits name anything but a regular file, such as a link, is
        // refused; zero type bits pass.
        if (zip_file_get_external_attributes(archive.get(), zip_uint64_t(i), 0, &system, &attributes) == 0
            && system == ZIP_OPSYS_UNIX) {
            const mode_t mode = mode_t(attributes >> 16);
            if ((mode & S_IFMT) != 0 && (mode & S_IFMT) != S_IFREG)
                throw invalidEntry(name);
        }
        names << name;
    }
    if (!names.contains(listEntry))
        throw Error(noMetadataMessage());

    package.folder = std::make_unique<QTemporaryDir>();
    if (!package.folder->isValid())
        throw Error(QStringLiteral("Kein temporärer Ordner für das Paket: ") + package.folder->errorString());
    // If a throw drops the package, QTemporaryDir removes the folder together with whatever was
    // already written.
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        // names received every entry in entry order, so names[i] is the name of entry i.
        const QString& name = names[int(i)];
        std::unique_ptr<zip_file_t, ZipFileClose> entry(zip_fopen_index(archive.get(), zip_uint64_t(i), 0));
        if (!entry)
            throw Error(QStringLiteral("Fehler beim Extrahieren: %1: %2").arg(name, zipError(archive.get())));
        QFile out(package.path(name));
        // NewOnly refuses to open a file that already exists in the new folder.
        if (!openPrivate(out, QIODevice::WriteOnly | QIODevice::NewOnly))
            throw Error(QStringLiteral("Fehler beim Extrahieren: %1: %2").arg(name, out.errorString()));
        char buffer[65536];
        zip_int64_t n = 0;
        while ((n = zip_fread(entry.get(), buffer, sizeof buffer)) > 0) {
            // The cap applies to all entries together, counted in unpacked bytes; the error names
            // the entry during which the total passes it.
            total += n;
            if (total > sizeCap)
                throw invalidEntry(name);
            if (out.write(buffer, n) != n)
                throw Error(QStringLiteral("Fehler beim Extrahieren: %1: %2").arg(name, out.errorString()));
        }
        if (n < 0)
            throw Error(QStringLiteral("Fehler beim Extrahieren: %1: %2").arg(name, exchange::zipErrorText(zip_file_get_error(entry.get()))));
        package.entries << name;
    }
    return package;
}

} // namespace qel
