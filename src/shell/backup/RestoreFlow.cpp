#include "shell/backup/RestoreFlow.h"

#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/db/Database.h"
#include "foundation/db/DbError.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/Prompter.h"

#include <QFile>

#include <ibase.h>
#include <iberror.h>

#include <filesystem>
#include <system_error>

namespace qel {

namespace {

void say(const ServiceLineHandler& log, const QString& line)
{
    if (log)
        log(line);
}

void append(QString& failure, const QString& text)
{
    failure = failure.isEmpty() ? text : failure + QStringLiteral("\n\n") + text;
}

// The restored file of an embedded restore, beside the database until it replaces it.
QString restoredFileFor(const QString& database)
{
    return database + QStringLiteral(".ruecksicherung");
}

void detachQuietly(db::Database& connection)
{
    try {
        connection.detach();
    } catch (const DbError&) {
        // A connection that is already broken is gone all the same.
    }
}

// Online again and attached. A freshly restored database comes up online already; only the
// shut-down original (after a restore that failed early) needs bringing online.
void bringOnlineAndAttach(db::Database& connection, const db::ConnectParams& params, const RestoreRequest& request)
{
    try {
        db::ServiceManager service(request.target);
        service.bringOnline(request.database);
    } catch (const DbError& e) {
        if (!e.hasCode(isc_bad_shutdown_mode))
            throw;
    }
    connection.attach(params);
}

// The restored file opens and holds tables: it may replace the database.
void checkRestoredFile(const db::ConnectParams& params, const QString& file)
{
    db::ConnectParams probe = params;
    probe.database = file;
    db::Database restored;
    restored.attach(probe);
    int tables = 0;
    {
        db::Transaction transaction(restored, db::Transaction::Mode::ReadOnly);
        db::Statement count(transaction, QStringLiteral("select count(*) from RDB$RELATIONS "
                                                        "where coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
        db::ResultSet rows = count.open();
        tables = rows.next() ? rows.value(0).toInt() : 0;
    }
    restored.detach();
    if (tables == 0)
        throw Error(QStringLiteral("Die zurückgesicherte Datenbank enthält keine Tabellen."));
}

// Ends every other attachment of this process to the database (the engine runs in it) and
// leaves the file online, so that it is whole whenever the rename happens.
void releaseDatabase(const RestoreRequest& request, const ServiceLineHandler& log)
{
    try {
        db::ServiceManager service(request.target);
        service.shutdown(request.database, 0);
        service.bringOnline(request.database);
    } catch (const DbError& e) {
        say(log, e.message());  // a database too damaged for that is replaced all the same
    }
}

void writeBackKeptTables(db::Database& connection, const RestoreRequest& request, const ServiceLineHandler& log)
{
    say(log, QStringLiteral("Wiederherstellung Abrechnungsdaten....."));
    db::Transaction transaction(connection);
    // The kept meter readings were accepted once (exceptions included); the reading tables'
    // checks let this transaction's rows pass.
    {
        db::Statement allow(transaction, QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'QEL_ABLESUNG_FREI', 'J') "
                                                        "from rdb$database"));
        allow.open().next();
    }
    for (const KeptTable& t : request.keptTables) {
        request.store->load(t.table, transaction);
        say(log, QStringLiteral("Wiederherstellung %1 ....").arg(t.table));
    }
    SetSequencesPastKeys(transaction, request.keptTables);
    transaction.commit();
}

// Embedded: restored beside the database, checked, then swapped in by one rename.
void restoreBeside(db::Database& connection, const db::ConnectParams& params, const RestoreRequest& request,
                   const ServiceLineHandler& log, RestoreResult& result)
{
    const QString restored = restoredFileFor(request.database);
    QFile::remove(restored);  // left by a run that was killed
    say(log, QStringLiteral("Backupfile:%1").arg(request.backupFile));
    say(log, QStringLiteral("Beginne Rücksicherung....."));
    try {
        RunRestore(request.target, request.backupFile, restored, request.options, log);
        say(log, QStringLiteral("Prüfe die zurückgesicherte Datenbank ...."));
        checkRestoredFile(params, restored);
    } catch (const Error& e) {
        QFile::remove(restored);
        result.failure = QStringLiteral("Die Rücksicherung ist fehlgeschlagen:\n%1\n\nDie Datenbank ist unverändert.")
                             .arg(e.message());
        say(log, e.message());
        return;
    }

    say(log, QStringLiteral("Shutdown Datenbank ...."));
    detachQuietly(connection);
    releaseDatabase(request, log);
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(restored.toStdString()),
                            std::filesystem::path(request.database.toStdString()), error);
    if (error) {
        QFile::remove(restored);
        result.failure = QStringLiteral("Die zurückgesicherte Datenbank konnte nicht an die Stelle von %1 treten:\n%2\n\n"
                                        "Die Datenbank ist unverändert.")
                             .arg(request.database, QString::fromLocal8Bit(error.message()));
        return;
    }
    result.restored = true;
}

// Through a server: the server replaces the file itself; a failure may leave it incomplete.
void restoreOver(db::Database& connection, const RestoreRequest& request, const ServiceLineHandler& log,
                 RestoreResult& result)
{
    // Nobody may use the database while it is replaced.
    detachQuietly(connection);
    say(log, QStringLiteral("Backupfile:%1").arg(request.backupFile));
    say(log, QStringLiteral("Shutdown Datenbank ...."));
    try {
        db::ServiceManager service(request.target);
        service.shutdown(request.database, 0);
    } catch (const DbError& e) {
        say(log, e.message());
    }

    say(log, QStringLiteral("Beginne Rücksicherung....."));
    try {
        RunRestore(request.target, request.backupFile, request.database, request.options, log);
        result.restored = true;
        return;
    } catch (const Error& e) {
        result.failure = e.message();
        say(log, e.message());
    }

    // The database may now be half replaced: offer the safety copy.
    if (!result.safetyFile.isEmpty()) {
        const QString question = QStringLiteral(
            "Die Rücksicherung ist fehlgeschlagen:\n%1\n\n"
            "Die Datenbank wurde vorher gesichert in\n%2\n"
            "Soll diese Sicherheitskopie jetzt zurückgespielt werden?").arg(result.failure, result.safetyFile);
        if (prompter().confirm(question)) {
            say(log, QStringLiteral("Rücksicherung der Sicherheitskopie....."));
            try {
                RestoreOptions plain;
                plain.pageSize = 0; // the page size the database had
                RunRestore(request.target, result.safetyFile, request.database, plain, log);
                result.safetyRestored = true;
                return;
            } catch (const Error& e) {
                append(result.failure, QStringLiteral("Auch die Sicherheitskopie konnte nicht zurückgespielt werden:\n%1\n"
                                                      "Sie liegt weiter in %2.").arg(e.message(), result.safetyFile));
            }
        } else {
            append(result.failure, QStringLiteral("Die Sicherheitskopie liegt in %1.").arg(result.safetyFile));
        }
    }
    append(result.failure, QStringLiteral("Die aktuelle Datenbank %1 ist dadurch unvollständig oder fehlt ganz.")
                               .arg(request.database));
    result.incomplete = true;
}

} // namespace

RestoreResult RestoreDatabase(db::Database& connection, const RestoreRequest& request, const ServiceLineHandler& log)
{
    RestoreResult result;
    const bool keepTables = !request.keptTables.isEmpty() && request.store;
    // The connection as it was attached; one that never was uses the parameters it is given.
    const db::ConnectParams params = connection.params().database.isEmpty() ? request.connectParams : connection.params();
    if (params.database.isEmpty())
        throw Error(QStringLiteral("Es ist nicht bekannt, wie die Datenbank nach der Rücksicherung verbunden wird."));

    // 1. The billing tables as they are now.
    if (keepTables) {
        say(log, QStringLiteral("Zwischenspeicherung Abrechnungsdaten....."));
        for (const KeptTable& t : request.keptTables) {
            request.store->save(t.table);
            say(log, QStringLiteral("Zwischenspeicherung %1 ....").arg(t.table));
        }
    }

    // 2. The safety copy; without it nothing is replaced unless the user says so.
    result.safetyFile = request.safetyFolder
        + SafetyBackupName(request.kind, request.namePart, request.clientKey, request.now);
    say(log, QStringLiteral("Sicherheitskopie der Datenbank: %1").arg(result.safetyFile));
    try {
        BackupOptions quiet;
        quiet.verbose = false;
        RunBackup(request.target, request.database, result.safetyFile, quiet);
    } catch (const Error& e) {
        // A database that is missing or too damaged to be read is just what a restore is for;
        // the user decides, and the answer that keeps everything as it is comes first.
        say(log, e.message());
        result.safetyFile.clear();
        if (!prompter().confirm(QStringLiteral("Die Sicherheitskopie der Datenbank konnte nicht angelegt werden:\n%1\n\n"
                                               "Ohne Sicherheitskopie rücksichern?").arg(e.message()),
                                {}, true))
            throw Abort();
    }

    // 3.-5. The restore itself.
    if (request.target.embedded)
        restoreBeside(connection, params, request, log, result);
    else
        restoreOver(connection, request, log, result);

    // 6. Online again; an incomplete database only when the user insists.
    if (result.incomplete
        && !prompter().confirm(QStringLiteral("Die Rücksicherung ist fehlgeschlagen, und die Sicherheitskopie wurde nicht "
                                              "zurückgespielt.\nDie aktuelle Datenbank %1 ist unvollständig: Arbeiten mit "
                                              "ihr kann Daten verfälschen.\n\nTrotzdem mit dieser Datenbank weiterarbeiten?")
                                   .arg(request.database),
                               {}, true)) {
        append(result.failure, QStringLiteral("Die Datenbank bleibt getrennt. Spielen Sie eine Sicherung zurück, bevor Sie "
                                              "mit dem Programm weiterarbeiten."));
        return result;
    }
    if (!connection.isConnected() || !connection.isUsable()) {
        say(log, QStringLiteral("Warte auf Hochfahren der Datenbank ...."));
        try {
            detachQuietly(connection);
            bringOnlineAndAttach(connection, params, request);
        } catch (const Error& e) {
            append(result.failure, QStringLiteral("Die Datenbank konnte nicht wieder geöffnet werden:\n%1").arg(e.message()));
            return result;
        }
    }

    // 7. The kept billing tables over the restored ones, all or nothing.
    if (result.restored && keepTables) {
        try {
            writeBackKeptTables(connection, request, log);
        } catch (const Error& e) {
            QStringList files;
            for (const KeptTable& t : request.keptTables)
                files << request.store->location(t.table);
            result.failure = QStringLiteral("Die Abrechnungsdaten konnten nicht wiederhergestellt werden:\n%1\n"
                                            "Sie liegen weiter in:\n%2").arg(e.message(), files.join(QLatin1Char('\n')));
        }
    }
    return result;
}

} // namespace qel
