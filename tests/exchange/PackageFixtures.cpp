/*
 * Creates, lists and reads ZIP archives through libzip, and builds hand-made exchange packages on
 * top of them. HandMadePackage serialises a table list and each table as a data packet and passes
 * them to WriteZip. ZipEntryNames and ZipEntries read archives back so tests can check them.
 * Installation::databases hands package code direct pointers and callbacks into one installation's
 * test databases.
 */
#include "PackageFixtures.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <zip.h>

#include <stdexcept>

namespace qel::test {

void WriteZip(const QString& path, const std::vector<PackageEntry>& entries)
{
    // Removing the old file first, together with ZIP_TRUNCATE, makes every call start from an
    // empty archive.
    QFile::remove(path);
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        throw std::runtime_error("zip_open");
    // The buffers must live until the archive is closed.
    std::vector<QByteArray> kept;
    // Reserving up front keeps the vector from reallocating while the archive still holds pointers
    // into its elements.
    kept.reserve(entries.size());
    for (const PackageEntry& entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        zip_int64_t index = 0;
        if (name.endsWith('/')) {
            // Folder entries carry no content, so nothing is kept for them.
            index = zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            kept.push_back(entry.content);
            zip_source_t* source = zip_source_buffer(archive, kept.back().constData(), zip_uint64_t(kept.back().size()), 0);
            index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
        }
        if (index < 0)
            throw std::runtime_error("zip_file_add");
        // The upper 16 bits of the external attributes hold the Unix mode; S_IFLNK marks the entry
        // as a symbolic link whose target is its content.
        if (entry.link)
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    if (zip_close(archive) != 0)
        throw std::runtime_error("zip_close");
}

QStringList ZipEntryNames(const QString& path)
{
    QStringList names;
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    // An archive that cannot be opened yields an empty list here, whereas ZipEntries throws.
    if (!archive)
        return names;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        names << QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
    // The archive was opened read-only, so it is discarded rather than written back.
    zip_discard(archive);
    return names;
}

std::vector<PackageEntry> ZipEntries(const QString& path)
{
    std::vector<PackageEntry> entries;
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive)
        throw std::runtime_error("zip_open");
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        PackageEntry entry;
        entry.name = QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!file)
            throw std::runtime_error("zip_fopen_index");
        // Contents are read in 64 KiB chunks until zip_fread returns no more bytes.
        char buffer[65536];
        zip_int64_t n = 0;
        while ((n = zip_fread(file, buffer, sizeof buffer)) > 0)
            entry.content.append(buffer, qsizetype(n));
        zip_fclose(file);
        entries.push_back(entry);
    }
    zip_discard(archive);
    return entries;
}

PackageDatabases Installation::databases()
{
    PackageDatabases d;
    d.main = &main.db();
    d.objects = &objects.db();
    // Main and objects are bound at once. The bookkeeping database and client are lambdas over
    // this, so a booksClient set later is still seen. The Installation must therefore outlive the
    // returned struct.
    d.bookkeeping = [this] { return &fibu.db(); };
    d.bookkeepingClient = [this] { return booksClient; };
    return d;
}

QString HandMadePackage(const QString& folder, const std::vector<PackagePosition>& positions,
                        const std::vector<std::pair<QString, RecordData>>& tables)
{
    RecordData list;
    list.fields = {FieldDef{QStringLiteral("POS"), Value::Type::Int}, FieldDef{QStringLiteral("TYP"), Value::Type::Text, 1},
                   FieldDef{QStringLiteral("TABELLE"), Value::Type::Text, 63},
                   FieldDef{QStringLiteral("BESCHREIBUNG"), Value::Type::Text, 200},
                   FieldDef{QStringLiteral("SELECT_CMD"), Value::Type::Text},
                   FieldDef{QStringLiteral("DEAKTIVIERT"), Value::Type::Text, 1}};
    for (const PackagePosition& p : positions)
        list.rows.push_back({Value(p.pos), Value(p.typ), Value(p.table), Value(p.description), Value(p.selectCmd),
                             Value(p.deactivated ? "J" : "N")});
    // The table list goes first, followed by one "30_<table>.xml" entry per table, e.g. table
    // MITGLIED becomes 30_MITGLIED.xml.
    std::vector<PackageEntry> entries = {{QStringLiteral("30_TABLELIST.xml"), writeDataPacket(list)}};
    for (const auto& [table, data] : tables)
        entries.push_back({QStringLiteral("30_") + table + QStringLiteral(".xml"), writeDataPacket(data)});
    // The archive name is fixed, so a second call in the same folder replaces the first package.
    const QString archive = QDir(folder).filePath(QStringLiteral("QELP30_250101.zip"));
    WriteZip(archive, entries);
    return archive;
}

} // namespace qel::test
