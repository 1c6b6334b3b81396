#include "shell/backup/RestoreFlow.h"

#include "shell/backup/RestoreJournal.h"
#include "shell/backup/XmlKeptTables.h"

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

// The restored file opens and holds tables: it may replace the database. The kept billing
// tables go into it before it does.
void prepareRestoredFile(const db::ConnectParams& params, const QString& file, const RestoreRequest& request,
                         const ServiceLineHandler& log)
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
    if (tables == 0)
        throw Error(QStringLiteral("Die zurückgesicherte Datenbank enthält keine Tabellen."));
    if (!request.keptTables.isEmpty() && request.store)
        WriteBackKeptTables(restored, request.keptTables, *request.store, log);
    restored.detach();
}

QString startedText(const RestoreJournal& journal)
{
    return journal.started.isValid() ? journal.started.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QStringLiteral("?");
}

QString keptFiles(const QList<KeptTable>& tables, const KeptTableStore& store)
{
    QStringList files;
    for (const KeptTable& t : tables)
        files << store.location(t.table);
    return files.join(QLatin1Char('\n'));
}

QString pendingCopiesQuestion(const RestoreJournal& pending, const RestoreRequest& request)
{
    return QStringLiteral("Die Rücksicherung vom %1 wurde unterbrochen, bevor ihre zwischengespeicherten "
                          "Abrechnungsdaten zurückgeschrieben waren. Sie liegen noch in:\n%2\n\n"
                          "Diese Abrechnungsdaten behalten (statt der jetzigen Rechnungen, Sollstellungen und "
                          "Zahlungseingänge der Datenbank)?")
        .arg(startedText(pending), keptFiles(request.keptTables, *request.store));
}

// Only a restore that keeps billing tables leaves something to finish.
bool journalled(const RestoreRequest& request)
{
    return !request.journalFile.isEmpty() && !request.keptTables.isEmpty() && request.store;
}

void record(const RestoreRequest& request, RestoreJournal& journal, RestoreJournal::Phase phase)
{
    if (!journalled(request))
        return;
    journal.phase = phase;
    WriteRestoreJournal(request.journalFile, journal);
}

void forget(const RestoreRequest& request)
{
    if (journalled(request))
        RemoveRestoreJournal(request.journalFile);
}

// Ends every other attachment of this process to the database (the engine runs in it) and
// leaves the file online, so that it is whole whenever the rename happens.
void releaseDatabase(const RestoreRequest& request, const ServiceLineHandler& log)
{
    try {
        db::ServiceManager service(request.target);
        service.shutdown(request.database, 0);
        say(log, QStringLiteral("Datenbank heruntergefahren ...."));
        service.bringOnline(request.database);
    } catch (const DbError& e) {
        say(log, e.message());  // a database too damaged for that is replaced all the same
    }
}

// The safety copy of a restore that failed before it replaced anything holds nothing the
// database does not: it goes, so that failed attempts do not fill the backup folder.
void dropSafetyCopy(const RestoreRequest& request, RestoreResult& result, const ServiceLineHandler& log)
{
    if (result.safetyFile.isEmpty() || result.safetyFile == request.backupFile)
        return;
    if (QFile::remove(result.safetyFile)) {
        say(log, QStringLiteral("Die Sicherheitskopie %1 wurde wieder gelöscht, da die Datenbank unverändert ist.")
                     .arg(result.safetyFile));
        result.safetyFile.clear();
    }
}

// Embedded: restored beside the database, checked, the kept rows written into it, then
// swapped in by one rename.
void restoreBeside(db::Database& connection, const db::ConnectParams& params, const RestoreRequest& request,
                   RestoreJournal& journal, const ServiceLineHandler& log, RestoreResult& result)
{
    const QString restored = RestoredFileFor(request.database);
    QFile::remove(restored);  // left by a run that was killed
    say(log, QStringLiteral("Backupfile:%1").arg(request.backupFile));
    say(log, QStringLiteral("Beginne Rücksicherung....."));
    try {
        RunRestore(request.target, request.backupFile, restored, request.options, log);
        say(log, QStringLiteral("Prüfe die zurückgesicherte Datenbank ...."));
        prepareRestoredFile(params, restored, request, log);
    } catch (const Error& e) {
        QFile::remove(restored);
        forget(request);
        result.failure = QStringLiteral("Die Rücksicherung ist fehlgeschlagen:\n%1\n\nDie Datenbank ist unverändert.")
                             .arg(e.message());
        say(log, e.message());
        dropSafetyCopy(request, result, log);
        return;
    }

    record(request, journal, RestoreJournal::Phase::Switching);
    say(log, QStringLiteral("Shutdown Datenbank ...."));
    detachQuietly(connection);
    releaseDatabase(request, log);
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(restored.toStdString()),
                            std::filesystem::path(request.database.toStdString()), error);
    if (error) {
        QFile::remove(restored);
        forget(request);
        result.failure = QStringLiteral("Die zurückgesicherte Datenbank konnte nicht an die Stelle von %1 treten:\n%2\n\n"
                                        "Die Datenbank ist unverändert.")
                             .arg(request.database, QString::fromLocal8Bit(error.message()));
        dropSafetyCopy(request, result, log);
        return;
    }
    say(log, QStringLiteral("Die zurückgesicherte Datenbank ist an ihre Stelle getreten."));
    forget(request);
    result.restored = true;
}

// Through a server: the server replaces the file itself; a failure may leave it incomplete.
void restoreOver(db::Database& connection, const RestoreRequest& request, RestoreJournal& journal,
                 const ServiceLineHandler& log, RestoreResult& result)
{
    record(request, journal, RestoreJournal::Phase::Replacing);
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
    } catch (const Error& e) {
        result.failure = e.message();
        say(log, e.message());
    }
    if (result.restored) {
        try {
            record(request, journal, RestoreJournal::Phase::Replaced);
        } catch (const Error& e) {
            say(log, e.message());  // the note still says the database is being replaced
        }
        return;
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
                forget(request);  // the database is the old one again, its billing rows with it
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

void WriteBackKeptTables(db::Database& database, const QList<KeptTable>& tables, KeptTableStore& store,
                         const ServiceLineHandler& log)
{
    say(log, QStringLiteral("Wiederherstellung Abrechnungsdaten....."));
    db::Transaction transaction(database);
    // The kept meter readings were accepted once (exceptions included); the reading tables'
    // checks let this transaction's rows pass.
    {
        db::Statement allow(transaction, QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'QEL_ABLESUNG_FREI', 'J') "
                                                        "from rdb$database"));
        allow.open().next();
    }
    for (const KeptTable& t : tables) {
        store.load(t.table, transaction);
        say(log, QStringLiteral("Wiederherstellung %1 ....").arg(t.table));
    }
    SetSequencesPastKeys(transaction, tables);
    transaction.commit();
}

bool FinishUnfinishedRestore(db::Database& connection, const QString& journalFile, const QString& xmlDir)
{
    const std::optional<RestoreJournal> journal = ReadRestoreJournal(journalFile);
    if (!journal)
        return false;
    const QString head = QStringLiteral("Die Rücksicherung der Datenbank %1 vom %2 wurde unterbrochen")
                             .arg(journal->database, startedText(*journal));
    if (journal->embedded || journal->phase == RestoreJournal::Phase::Saved) {
        // The rename is the one step that switches: the restored file beside the database
        // tells whether it happened.
        const QString restored = RestoredFileFor(journal->database);
        const bool switched = journal->embedded && journal->phase == RestoreJournal::Phase::Switching
                              && !QFile::exists(restored);
        if (journal->embedded)
            QFile::remove(restored);
        prompter().information(
            switched ? head + QStringLiteral(", nachdem die zurückgesicherte Datenbank an ihre Stelle getreten war. "
                                             "Sie ist vollständig zurückgesichert; die behaltenen Abrechnungsdaten sind "
                                             "in ihr.")
                     : head + QStringLiteral(", bevor die zurückgesicherte Datenbank an ihre Stelle trat.\n"
                                             "Die Datenbank ist unverändert. Wiederholen Sie die Rücksicherung, wenn "
                                             "Sie sie noch brauchen."));
        RemoveRestoreJournal(journalFile);
        return true;
    }

    // Through a server the database was (being) replaced before the kept rows were written.
    XmlKeptTableStore store(connection, xmlDir);
    const QList<KeptTable> tables = BillingTables(journal->federation);
    const QString where = journal->phase == RestoreJournal::Phase::Replacing
                              ? QStringLiteral(", während der Server die Datenbank ersetzte")
                              : QStringLiteral(", nachdem die Datenbank ersetzt war");
    QString question = head + where
                       + QStringLiteral(", und bevor die behaltenen Abrechnungsdaten (Rechnungen, Sollstellungen, "
                                        "Zahlungseingänge) zurückgeschrieben waren. Sie liegen in:\n%1\n")
                             .arg(keptFiles(tables, store));
    if (!journal->safetyFile.isEmpty())
        question += QStringLiteral("Die Datenbank vor der Rücksicherung liegt in %1.\n").arg(journal->safetyFile);
    question += QStringLiteral("\nDie Abrechnungsdaten jetzt zurückschreiben?");
    if (!prompter().confirm(question)) {
        prompter().information(QStringLiteral("Die Abrechnungsdaten bleiben in ihren Dateien; beim nächsten Start "
                                              "fragt das Programm wieder."));
        return true;
    }
    try {
        WriteBackKeptTables(connection, tables, store, {});
    } catch (const Error& e) {
        prompter().error(QStringLiteral("Die Abrechnungsdaten konnten nicht zurückgeschrieben werden:\n%1\n"
                                        "Sie bleiben in ihren Dateien; beim nächsten Start fragt das Programm wieder.")
                             .arg(e.message()));
        return true;
    }
    RemoveRestoreJournal(journalFile);
    prompter().information(QStringLiteral("Die Abrechnungsdaten wurden zurückgeschrieben."));
    return true;
}

RestoreResult RestoreDatabase(db::Database& connection, const RestoreRequest& request, const ServiceLineHandler& log)
{
    RestoreResult result;
    const bool keepTables = !request.keptTables.isEmpty() && request.store;
    // The connection as it was attached; one that never was uses the parameters it is given.
    const db::ConnectParams params = connection.params().database.isEmpty() ? request.connectParams : connection.params();
    if (params.database.isEmpty())
        throw Error(QStringLiteral("Es ist nicht bekannt, wie die Datenbank nach der Rücksicherung verbunden wird."));

    // 1. The billing tables as they are now; those of a restore that never wrote them back
    // only when the user says so.
    RestoreJournal journal;
    journal.database = request.database;
    journal.embedded = request.target.embedded;
    journal.federation = request.federation;
    journal.started = request.now;
    bool keepPending = false;
    if (keepTables) {
        if (!request.journalFile.isEmpty()) {
            const std::optional<RestoreJournal> pending = ReadRestoreJournal(request.journalFile);
            if (pending && pending->phase >= RestoreJournal::Phase::Replacing)
                keepPending = prompter().confirm(pendingCopiesQuestion(*pending, request));
        }
        if (keepPending) {
            say(log, QStringLiteral("Die zwischengespeicherten Abrechnungsdaten der unterbrochenen Rücksicherung werden "
                                    "behalten."));
        } else {
            say(log, QStringLiteral("Zwischenspeicherung Abrechnungsdaten....."));
            for (const KeptTable& t : request.keptTables) {
                request.store->save(t.table);
                say(log, QStringLiteral("Zwischenspeicherung %1 ....").arg(t.table));
            }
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

    journal.safetyFile = result.safetyFile;
    if (keepTables && !keepPending)
        record(request, journal, RestoreJournal::Phase::Saved);

    // 3.-5. The restore itself.
    if (request.target.embedded)
        restoreBeside(connection, params, request, journal, log, result);
    else
        restoreOver(connection, request, journal, log, result);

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

    // 7. Through a server: the kept billing tables over the restored ones, all or nothing.
    if (result.restored && keepTables && !request.target.embedded) {
        try {
            WriteBackKeptTables(connection, request.keptTables, *request.store, log);
            forget(request);
        } catch (const Error& e) {
            QStringList files;
            for (const KeptTable& t : request.keptTables)
                files << request.store->location(t.table);
            result.failure = QStringLiteral("Die Abrechnungsdaten konnten nicht wiederhergestellt werden:\n%1\n"
                                            "Sie liegen weiter in:\n%2\nBeim nächsten Start bietet das Programm an, "
                                            "sie zurückzuschreiben.").arg(e.message(), files.join(QLatin1Char('\n')));
        }
    }
    return result;
}

} // namespace qel
