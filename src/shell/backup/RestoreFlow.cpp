#include "shell/backup/RestoreFlow.h"

#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/db/Database.h"
#include "foundation/db/DbError.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/Prompter.h"

#include <ibase.h>
#include <iberror.h>

namespace qel {

namespace {

void say(const ServiceLineHandler& log, const QString& line)
{
    if (log)
        log(line);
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

void writeBackKeptTables(db::Database& connection, const RestoreRequest& request, const ServiceLineHandler& log)
{
    say(log, QStringLiteral("Wiederherstellung Abrechnungsdaten....."));
    db::Transaction transaction(connection);
    for (const KeptTable& t : request.keptTables) {
        request.store->load(t.table, transaction);
        say(log, QStringLiteral("Wiederherstellung %1 ....").arg(t.table));
    }
    SetSequencesPastKeys(transaction, request.keptTables);
    transaction.commit();
}

} // namespace

RestoreResult RestoreDatabase(db::Database& connection, const RestoreRequest& request, const ServiceLineHandler& log)
{
    RestoreResult result;
    const bool keepTables = !request.keptTables.isEmpty() && request.store;

    // 1. The billing tables as they are now.
    if (keepTables) {
        say(log, QStringLiteral("Zwischenspeicherung Abrechnungsdaten....."));
        for (const KeptTable& t : request.keptTables) {
            request.store->save(t.table);
            say(log, QStringLiteral("Zwischenspeicherung %1 ....").arg(t.table));
        }
    }

    // 2. The safety copy; without it nothing is replaced.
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

    // 3. Nobody may use the database while it is replaced.
    const db::ConnectParams params = connection.params();
    try {
        connection.detach();
    } catch (const DbError&) {
        // A connection that is already broken is gone all the same.
    }
    say(log, QStringLiteral("Backupfile:%1").arg(request.backupFile));
    say(log, QStringLiteral("Shutdown Datenbank ...."));
    try {
        db::ServiceManager service(request.target);
        service.shutdown(request.database, 0);
    } catch (const DbError& e) {
        say(log, e.message());
    }

    // 4. The restore itself.
    say(log, QStringLiteral("Beginne Rücksicherung....."));
    try {
        RunRestore(request.target, request.backupFile, request.database, request.options, log);
        result.restored = true;
    } catch (const Error& e) {
        result.failure = e.message();
        say(log, e.message());
    }

    // 5. A failed restore may have left the database half replaced: offer the safety copy.
    if (!result.restored && !result.safetyFile.isEmpty()) {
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
            } catch (const Error& e) {
                result.failure += QStringLiteral("\n\nAuch die Sicherheitskopie konnte nicht zurückgespielt werden:\n%1\n"
                                                 "Sie liegt weiter in %2.").arg(e.message(), result.safetyFile);
            }
        } else {
            result.failure += QStringLiteral("\n\nDie Sicherheitskopie liegt in %1.").arg(result.safetyFile);
        }
    }

    // 6. Online again.
    say(log, QStringLiteral("Warte auf Hochfahren der Datenbank ...."));
    try {
        bringOnlineAndAttach(connection, params, request);
    } catch (const Error& e) {
        const QString text = QStringLiteral("Die Datenbank konnte nicht wieder geöffnet werden:\n%1").arg(e.message());
        result.failure = result.failure.isEmpty() ? text : result.failure + QStringLiteral("\n\n") + text;
        return result;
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
