/*
 * Writes one stored package out as an archive. Every database a position reads is read inside one
 * Snapshot transaction, opened on first use. All active positions are planned first: the command
 * is substituted, the select is resolved and checked against the position's table, each table may
 * appear once, and club rows must be restricted to named clubs. Any refusal throws before a file
 * is written. The table list, one file per active position in POS order and the origin entry are
 * then saved in a temporary folder, the snapshots committed, and the files packed by
 * writePackageArchive.
 */
#include "exchange/packages/PackageExport.h"

#include "exchange/packages/PackageArchive.h"
#include "exchange/packages/PackageClubs.h"
#include "exchange/packages/PackageDatabases.h"
#include "exchange/packages/PackageSelect.h"
#include "foundation/grid/ColumnTitles.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/dataset/Resolver.h"
#include "foundation/db/Transaction.h"
#include "foundation/xml/DataPacket.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <memory>

namespace qel {

QString proposedArchiveName(const QString& packageFolder, int packageId, const QDate& day)
{
    // Package 12 gives QELP12_, then the day as yyMMdd, then .zip, the form from which
    // packageKeyOfArchive reads "12" back.
    return QDir(packageFolder).filePath(QStringLiteral("QELP%1_%2.zip").arg(packageId).arg(day.toString(QStringLiteral("yyMMdd"))));
}

namespace {

// The import writes rows in file order, and the database refuses a plot meter's reading once a
// later one of that meter is there: those readings go out per meter in date order.
QString exportOrder(PackageDatabase database, const QString& table)
{
    if (database == PackageDatabase::Main
        && (table == QLatin1String("T_PARZ_WZ_ABL") || table == QLatin1String("T_PARZ_EZ_ABL")))
        return QStringLiteral(" order by ID_PZ, ZNUMMER, DATUM, ID_ABL");
    return {};
}

} // namespace

void ExportPackage(PackageDatabases& databases, const PackageExportRequest& request,
                   const std::function<void(const QString&)>& log)
{
    const QString key = QString::number(request.packageId);

    // One snapshot per database, opened when a position first needs it.
    std::map<PackageDatabase, std::unique_ptr<db::Transaction>> snapshots;
    const auto snapshot = [&](PackageDatabase which) -> db::Transaction& {
        auto& t = snapshots[which];
        if (!t)
            t = std::make_unique<db::Transaction>(databases.get(which), db::Transaction::Mode::Snapshot);
        return *t;
    };

    // Read with select * so the table list carries every column of the stored positions. The typed
    // positions are read again in the same snapshot and order, so row i of both is the same
    // position.
    RecordData tableList = readQuery(snapshot(PackageDatabase::Main),
                                     QStringLiteral("select * from T_XML_PK_POS where ID = ? order by POS"),
                                     {request.packageId});
    const std::vector<PackagePosition> positions = readPackagePositions(snapshot(PackageDatabase::Main), request.packageId);
    size_t commandField = 0;
    while (commandField < tableList.fields.size() && tableList.fields[commandField].name != QStringLiteral("SELECT_CMD"))
        ++commandField;
    if (commandField == tableList.fields.size() || tableList.rows.size() != positions.size())
        throw Error(QStringLiteral("Die Positionen des Pakets %1 konnten nicht gelesen werden.").arg(key));

    // Every active position is checked before anything is written.
    struct Planned {
        const PackagePosition* position;
        PackageDatabase database;
        PackageSelect select;
    };
    std::vector<Planned> plan;
    QStringList tables;
    QSet<qint64> clubs;
    for (size_t i = 0; i < positions.size(); ++i) {
        const PackagePosition& position = positions[i];
        if (position.deactivated)
            continue;
        try {
            const QString command = substituteCommand(position, request.parameters);
            // The table list carries the command with its values filled in, not its placeholders.
            tableList.rows[i][commandField] = Value(command);
            const PackageDatabase which = databaseOfTyp(position.typ);
            PackageSelect select = resolvePackageSelect(snapshot(which), parsePackageSelect(command));
            // The position's table, upper-cased, is compared with the table the command reads.
            if (select.table != position.table.toUpper())
                throw Error(QStringLiteral("das Select-Kommando liest %1 statt %2.").arg(select.table, position.table));
            // Each table may appear once: its file is named by the table alone, so a second
            // position would write the same entry.
            if (tables.contains(select.table))
                throw Error(QStringLiteral("die Tabelle %1 steht schon in einer anderen Position.").arg(select.table));
            tables << select.table;
            // A position of club rows names its clubs: a receiver deletes what it selects.
            if (which == PackageDatabase::Main && clubLinkOf(readTableInfo(snapshot(which), select.table))) {
                const std::optional<QSet<qint64>> named = clubsNamedBy(snapshot(which), select);
                if (!named)
                    throw Error(QStringLiteral("das Select-Kommando beschränkt die Zeilen nicht auf bestimmte Vereine "
                                               "(etwa mit ID_VE=::); ein Import könnte so beim Empfänger Daten anderer "
                                               "Vereine löschen."));
                clubs.unite(*named);
            }
            plan.push_back({&position, which, std::move(select)});
        } catch (const Error& e) {
            // Messages that already begin with the position's name, such as substituteCommand's,
            // pass as they are; others get it as a prefix, e.g. "Position 3 (T_MITGL): das
            // Select-Kommando liest ...".
            if (e.message().startsWith(positionName(position)))
                throw;
            throw Error(positionName(position) + QStringLiteral(": ") + e.message());
        }
    }

    QTemporaryDir folder;
    if (!folder.isValid())
        throw Error(QStringLiteral("Kein temporärer Ordner für den Export: ") + folder.errorString());
    QStringList files;
    files << folder.filePath(tableListEntry(key));
    saveDataPacket(tableList, files.last());
    // plan holds one entry per active position in the same order, so next stays in step with this
    // loop.
    auto next = plan.begin();
    for (const PackagePosition& position : positions) {
        // Logged for each position, deactivated ones included.
        log(QStringLiteral("XML-Export: ") + TableTitleOf(position.table));
        if (position.deactivated) {
            log(QStringLiteral("XML-Export: ") + TableTitleOf(position.table) + QStringLiteral(" deaktiviert"));
            continue;
        }
        const Planned& planned = *next++;
        const BuiltCondition where = buildPackageWhere(planned.select);
        const RecordData rows = readQuery(snapshot(planned.database),
                                          QStringLiteral("select * from ") + quotedIdentifier(planned.select.table) + where.sql
                                              + exportOrder(planned.database, planned.select.table),
                                          where.params);
        // Named by the position's table as stored, which equals the selected table up to case.
        files << folder.filePath(tableFileEntry(key, position.table));
        saveDataPacket(rows, files.last());
        log(QStringLiteral("XML-Export: ") + TableTitleOf(position.table) + QStringLiteral(" ok"));
    }
    // Where the package comes from, for the receiver's checks; after the table files, so the
    // entries stand as ever for installations that do not know it.
    PackageOrigin origin;
    origin.known = true;
    origin.federation = federationName(snapshot(PackageDatabase::Main));
    origin.clubs = clubsOf(snapshot(PackageDatabase::Main), clubs);
    // The client whose books the bookkeeping rows are: a receiver takes them only for that client.
    if (std::any_of(plan.begin(), plan.end(), [](const Planned& p) { return p.database == PackageDatabase::Bookkeeping; }))
        origin.books = currentBooksClient(databases, snapshot(PackageDatabase::Main));
    files << folder.filePath(packageOriginEntry(key));
    saveDataPacket(packageOriginData(origin), files.last());
    // The snapshots only read; they are committed once every file is saved, before the archive is
    // packed.
    for (auto& [which, t] : snapshots)
        t->commit();
    log(QStringLiteral("XML-Export fertig"));
    // The archive takes the files in list order: table list, table files, origin entry. The
    // temporary folder and its files are removed when the function returns.
    writePackageArchive(request.archivePath, files);
}

} // namespace qel
