#include "shell/structure/StructureCheck.h"

#include "foundation/core/Abort.h"
#include "foundation/db/DbError.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/maintenance/ShutdownOnline.h"
#include "foundation/maintenance/StructureHooks.h"
#include "foundation/sql/SqlHelpers.h"
#include "shell/structure/LegacyFixes.h"
#include "foundation/interaction/Prompter.h"

#include <QDate>
#include <QThread>

#include <ibase.h>
#include <iberror.h>

namespace qel::structure {

namespace {

QDate asDate(const QString& text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
}

int shutdownModeOf(db::Database& db)
{
    return GetIBSQLResult(db, QStringLiteral("M"), QStringLiteral("select MON$SHUTDOWN_MODE as M from MON$DATABASE")).toInt();
}

bool hasVersionColumn(db::Database& db, const QString& column)
{
    return GetIBSQLResult(db, QStringLiteral("N"), QStringLiteral(
        "select count(*) as N from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'T_DB_VERSION' and RDB$FIELD_NAME = ?"),
        {column})
        .toInt() > 0;
}

// The column of T_DB_VERSION that holds the old structure date while the steps that follow an
// adaption have not all run (a database whose template has it: the main database).
const QString FollowUpColumn = QStringLiteral("NACHARBEIT");

// What T_DB_VERSION holds. An error of the engine reaches the caller; a missing row reads empty.
struct StoredVersion {
    int number = 0;
    QString date;
    QString followUp; // the old date of an adaption whose follow-up steps are pending
};

StoredVersion readStoredVersion(db::Database& db)
{
    // Older databases lack the later columns: which are there decides the select.
    db::Transaction t(db, db::Transaction::Mode::ReadOnly);
    bool hasNumber = false;
    bool hasFollowUp = false;
    {
        db::Statement columns(t, QStringLiteral("select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS "
                                                "where RDB$RELATION_NAME = 'T_DB_VERSION' and RDB$FIELD_NAME in ('VERSNR', ?)"));
        db::ResultSet rows = columns.open({FollowUpColumn});
        while (rows.next()) {
            const QString name = rows.value(0).toString();
            hasNumber = hasNumber || name == QLatin1String("VERSNR");
            hasFollowUp = hasFollowUp || name == FollowUpColumn;
        }
    }
    StoredVersion version;
    db::Statement select(t, QStringLiteral("select DBVERSION, %1, %2 from T_DB_VERSION")
                                .arg(hasNumber ? QStringLiteral("VERSNR") : QStringLiteral("0"),
                                     hasFollowUp ? FollowUpColumn : QStringLiteral("cast(null as varchar(20))")));
    db::ResultSet row = select.open();
    if (row.next()) {
        version.date = row.value(0).toString();
        version.number = row.value(1).toInt();
        version.followUp = row.value(2).toString().trimmed();
    }
    return version;
}

// The seat that runs the steps after an adaption holds T_DB_VERSION's row locked meanwhile, in a
// transaction of its own that the server ends however the seat ends: a seat starting meanwhile
// finds them under way and leaves them to it. The mark goes in the commit that lets go.
class FollowUpLock {
public:
    enum class State { Held, Elsewhere, NotPermitted };

    explicit FollowUpLock(db::Database& db) : m_holder(db)
    {
        try {
            db::Statement lock(m_holder, QStringLiteral("select DBVERSION from T_DB_VERSION with lock"));
            db::ResultSet rows = lock.open();
            while (rows.next()) {
            }
            m_state = State::Held;
        } catch (const DbError& e) {
            if (e.isConflict())
                m_state = State::Elsewhere;
            else if (e.hasCode(isc_no_priv))
                m_state = State::NotPermitted;  // a login that may not change the row
            else
                throw;
        }
    }
    State state() const { return m_state; }
    void clearMark()
    {
        db::Statement(m_holder, QStringLiteral("update T_DB_VERSION set NACHARBEIT = null")).execute();
        m_holder.commit();
    }

private:
    db::Transaction m_holder;
    State m_state = State::NotPermitted;
};

bool isBooks(const CheckedDatabase& database)
{
    return database.kind == QLatin1String("F");
}

// How the seat goes on without the database: the books stay closed, the program ends.
QString withoutItUntilAdapted(const CheckedDatabase& database)
{
    return isBooks(database) ? QStringLiteral("Die Buchhaltung wird bis dahin nicht geöffnet.")
                             : QStringLiteral("Das Programm wird beendet.");
}

QString shownDate(const QString& date)
{
    return date.trimmed().isEmpty() ? QStringLiteral("(unbekannt)") : date.trimmed();
}

// The steps after an adaption, with the old date. Where the date was written with the mark that
// they are pending (`lock` held), the mark goes only once the last of them has committed; a step
// that fails leaves it for the next start (Abort: the step has said so).
void runFollowUp(const CheckedDatabase& database, const QString& oldDate, FollowUpLock* lock)
{
    try {
        database.postAdaption(oldDate);
    } catch (const Abort&) {
        return;
    } catch (const Error& e) {
        if (!lock)
            throw;
        throw Error(e.message() + QStringLiteral("\nDie Schritte nach der Strukturanpassung werden beim nächsten Start "
                                                 "wiederholt."));
    }
    if (lock)
        lock->clearMark();
}

// `database` empty: the one named before.
QString loginMayNotAdapt(const QString& database, const QString& user)
{
    return QStringLiteral("Die Anmeldung %1 darf die Struktur der Datenbank%2 nicht ändern: die Datenbank muss zuerst vom "
                          "Administrator (SYSDBA) angepasst werden, der dazu das Programm mit seiner Anmeldung startet.")
        .arg(user, database.isEmpty() ? QString() : QLatin1Char(' ') + database);
}

} // namespace

StructureDateOrder CompareStructureDates(const QString& stored, const QString& expected)
{
    const QDate have = asDate(stored);
    const QDate want = asDate(expected);
    if (!have.isValid() || have < want)
        return stored.trimmed() == expected.trimmed() ? StructureDateOrder::Current : StructureDateOrder::Older;
    return have == want ? StructureDateOrder::Current : StructureDateOrder::Newer;
}

int OldVersionNumber(const QString& oldVersion)
{
    QString digits;
    for (QChar c : oldVersion)
        if (c.isDigit() && c.unicode() <= '9')
            digits += c;
    bool ok = false;
    const int number = digits.left(9).toInt(&ok);
    return ok ? number : 0;
}

QString CheckDBVersion(const CheckedDatabase& database, const QString& dbFile, const CompareDatabasesFn& compare)
{
    db::Database* db = database.connection;
    if (!db || !db->isConnected())
        return {};

    // A date that cannot be read says nothing about the structure: an adaption on a guess
    // could run over a current database (or over a connection that is gone).
    StoredVersion version;
    StructureDateOrder order = StructureDateOrder::Current;
    bool mayAdapt = false;
    try {
        version = readStoredVersion(*db);
        order = CompareStructureDates(version.date, database.expectedDate);
        if (order == StructureDateOrder::Older || (order == StructureDateOrder::Current && !version.followUp.isEmpty()))
            mayAdapt = LoginMayAdapt(*db);
    } catch (const Error& e) {
        prompter().error(UnreadableStructureDateMessage(
            dbFile, e.message(),
            isBooks(database) ? QStringLiteral("Die Buchhaltung wird nicht geöffnet.") : QStringLiteral("Das Programm wird beendet.")));
        return StructureAdaptionRefused;
    }
    const QString& stored = version.date;

    switch (order) {
    case StructureDateOrder::Current:
        // An adaption cut off after its date was written: its follow-up steps come now.
        if (version.followUp.isEmpty() || !database.postAdaption)
            return QStringLiteral("A");
        {
            FollowUpLock lock(*db);
            // Under way at another seat: the structure is the program's, the steps are that seat's.
            if (lock.state() == FollowUpLock::State::Elsewhere)
                return QStringLiteral("A");
            if (!mayAdapt || lock.state() != FollowUpLock::State::Held) {
                prompter().error(UnfinishedAdaptionMessage(dbFile, db->params().user, database.expectedDate,
                                                           withoutItUntilAdapted(database)));
                return StructureAdaptionRefused;
            }
            runFollowUp(database, version.followUp, &lock);
        }
        return QStringLiteral("A");
    case StructureDateOrder::Newer:
        // A newer program made this structure; adapting it back could lose data.
        prompter().error(QStringLiteral("Die Datenbank %1 hat die Struktur vom %2, dieses Programm kennt nur die Struktur vom %3.\n"
                                        "Bitte verwenden Sie eine aktuelle Programmversion.")
                             .arg(dbFile, stored, database.expectedDate));
        return {};
    case StructureDateOrder::Older:
        break;
    }

    // A login that may not change the structure would fail half-way and leave the program on a
    // structure older than itself: it is told and nothing runs, not even the pre-adaption step.
    if (!mayAdapt) {
        prompter().error(AdministratorMustAdaptMessage(dbFile, db->params().user, stored, database.expectedDate,
                                                       withoutItUntilAdapted(database)));
        return StructureAdaptionRefused;
    }

    QString failure;
    bool adapted = false;
    try {
        if (database.preAdaption)
            database.preAdaption(stored);
        adapted = compare && compare(database.templateName, dbFile, database.expectedDate, stored, database.kind)
                  && db->isConnected();
    } catch (const Error& e) {
        failure = e.message();
    }
    const bool followUp = !stored.trimmed().isEmpty() && database.postAdaption;
    bool marked = false;
    if (adapted) {
        // The date and, where steps follow, the mark that they are pending go together: a run
        // cut off between them leaves the mark, and the next start runs the steps.
        try {
            marked = followUp && hasVersionColumn(*db, FollowUpColumn);
            const bool written =
                marked ? ExecuteIBSQL(*db, QStringLiteral("update T_DB_VERSION set DBVERSION = ?, VERSNR = ?, NACHARBEIT = ?"),
                                      {database.expectedDate, version.number, stored})
                       : ExecuteIBSQL(*db, QStringLiteral("update T_DB_VERSION set DBVERSION = ?, VERSNR = ?"),
                                      {database.expectedDate, version.number});
            if (!written)
                throw Error(QStringLiteral("Das neue Strukturdatum konnte nicht gespeichert werden."));
        } catch (const Error& e) {
            adapted = false;
            failure = e.message();
        }
    }
    if (!adapted) {
        // Declined, failed (the dialog offered its retries) or its date not written: the
        // program does not work on a structure older than itself.
        prompter().error(StillOlderStructureMessage(dbFile, stored, database.expectedDate, failure,
                                                    withoutItUntilAdapted(database)));
        return StructureAdaptionRefused;
    }
    // A step that fails reaches the caller; its mark brings it back at the next start.
    if (!followUp)
        return QStringLiteral("ok");
    if (!marked) {
        runFollowUp(database, stored, nullptr);
        return QStringLiteral("ok");
    }
    FollowUpLock lock(*db);
    // A seat that started since the date was written runs them already.
    if (lock.state() == FollowUpLock::State::Held)
        runFollowUp(database, stored, &lock);
    return QStringLiteral("ok");
}

bool LoginMayAdapt(db::Database& connection)
{
    if (!connection.isRemote())
        return true;
    return GetIBSQLResult(connection, QStringLiteral("N"),
                          QStringLiteral("select iif(CURRENT_USER = 'SYSDBA' or CURRENT_ROLE = 'RDB$ADMIN' "
                                         "or CURRENT_USER = M.MON$OWNER, 1, 0) as N from MON$DATABASE M"))
               .toInt()
           == 1;
}

QString AdministratorMustAdaptMessage(const QString& database, const QString& user, const QString& storedDate,
                                      const QString& expectedDate, const QString& consequence)
{
    return QStringLiteral("Die Datenbank %1 hat die Struktur vom %2, dieses Programm braucht die Struktur vom %3.\n")
               .arg(database, shownDate(storedDate), expectedDate)
           + loginMayNotAdapt(QString(), user) + QLatin1Char('\n') + consequence;
}

QString StillOlderStructureMessage(const QString& database, const QString& storedDate, const QString& expectedDate,
                                   const QString& reason, const QString& consequence)
{
    return QStringLiteral("Die Datenbank %1 hat weiterhin die Struktur vom %2, dieses Programm braucht die Struktur vom %3.\n")
               .arg(database, shownDate(storedDate), expectedDate)
           + (reason.isEmpty() ? QString() : reason + QLatin1Char('\n'))
           + QStringLiteral("Sie muss angepasst werden, bevor mit ihr gearbeitet werden kann; beim nächsten Öffnen wird die "
                            "Anpassung wieder angeboten.\n")
           + consequence;
}

QString UnreadableStructureDateMessage(const QString& database, const QString& reason, const QString& consequence)
{
    return QStringLiteral("Das Strukturdatum der Datenbank %1 (T_DB_VERSION) kann nicht gelesen werden:\n%2\n"
                          "Ohne es lässt sich nicht prüfen, ob die Datenbank zu diesem Programm passt; sie wird nicht "
                          "angepasst.\n")
               .arg(database, reason)
           + consequence;
}

QString UnfinishedAdaptionMessage(const QString& database, const QString& user, const QString& expectedDate,
                                  const QString& consequence)
{
    return QStringLiteral("Die Anpassung der Datenbank %1 an die Struktur vom %2 wurde nicht abgeschlossen: die Schritte "
                          "danach (Datenübernahmen, Reportvorlagen) stehen noch aus.\n"
                          "Die Anmeldung %3 darf sie nicht ausführen; der Administrator (SYSDBA) schließt die Anpassung "
                          "ab, indem er das Programm mit seiner Anmeldung startet.\n")
               .arg(database, expectedDate, user)
           + consequence;
}

bool AdaptionUnfinished(db::Database& database, const QString& expectedDate)
{
    try {
        const StoredVersion version = readStoredVersion(database);
        return CompareStructureDates(version.date, expectedDate) == StructureDateOrder::Older || !version.followUp.isEmpty();
    } catch (const Error&) {
        return false;
    }
}

StructureAdaption::StructureAdaption(Settings settings, StructureCallbacks callbacks)
    : m_settings(std::move(settings)), m_callbacks(std::move(callbacks))
{
}

db::ConnectParams StructureAdaption::paramsFor(const QString& name) const
{
    db::ConnectParams params;
    params.database = name;
    params.user = m_settings.user;
    params.password = m_settings.password;
    params.role = m_role;
    return params;
}

void StructureAdaption::takeLoginOf(db::Database* liveConnection)
{
    if (!liveConnection || !liveConnection->isConnected() || !liveConnection->isRemote())
        return;
    const db::ConnectParams& live = liveConnection->params();
    m_settings.user = live.user;
    m_settings.password = live.password;
    m_role = live.role;
    // Shutting down and bringing online is the same login's work, in its role: an
    // administrator by RDB$ADMIN is one only with it.
    m_settings.service = AsSeatsLogin(m_settings.service, *liveConnection);
}

bool StructureAdaption::run(const QString& masterName, const QString& targetName, db::Database* liveConnection, QString* script)
{
    m_online = false;
    if (liveConnection && liveConnection->isConnected() && !LoginMayAdapt(*liveConnection)) {
        const QString message = loginMayNotAdapt(targetName, liveConnection->params().user);
        prompter().error(message);
        m_callbacks.line(QStringLiteral("Fehler: ") + message);
        m_callbacks.line(QStringLiteral("< Anpassung nicht erfolgreich! >"));
        return false;
    }
    takeLoginOf(liveConnection);
    if (m_backupOffer)
        m_backupOffer();
    // The live connection comes back as it was: its name, login, role and cache.
    db::ConnectParams liveParams;
    if (liveConnection && liveConnection->isConnected()) {
        liveParams = liveConnection->params();
        try {
            liveConnection->detach();
        } catch (const DbError&) {
        }
    }

    AdaptionResult result;
    bool connected = true;
    {
        db::Database target;
        db::Database master;
        try {
            target.attach(paramsFor(targetName));
            m_callbacks.line(QStringLiteral("Datenbank: %1 geöffnet.").arg(targetName));
            master.attach(paramsFor(masterName));
            m_callbacks.line(QStringLiteral("Datenbank: %1 geöffnet.").arg(masterName));
        } catch (const Error& e) {
            prompter().error(e.message());
            m_callbacks.line(QStringLiteral("Fehler: ") + e.message());
            connected = false;
        }
        if (connected) {
            if (m_settings.oldVersionNumber < 115 && m_settings.kind == QLatin1String("S")) {
                const LegacyFixResult fix = FixLessorFeeColumnType(target);
                if (!fix.message.isEmpty())
                    m_callbacks.line(fix.message);
            }
            // Exclusive use while the structure changes: everybody else is sent away. Our own
            // attachment is the administrator's and may stay.
            if (!ShutDown(target, m_settings.service))
                m_callbacks.line(QStringLiteral("Die Datenbank konnte nicht heruntergefahren werden; die Anpassung läuft trotzdem."));
            if (!target.isUsable())
                target.attach(paramsFor(targetName));
            StructureAdapter adapter(master, target, m_callbacks);
            try {
                result = adapter.adapt();
            } catch (const Error& e) {
                m_callbacks.line(QStringLiteral("Error: ") + e.message());
                result.run.error = e.message();
            }
            m_callbacks.line(QStringLiteral("< Vergleich beendet. >"));
            if (script)
                *script = result.script.toText();
        }
    }
    const bool success = connected && result.success();
    if (success) {
        m_callbacks.line(QStringLiteral("< Anpassung erfolgreich >"));
    } else {
        for (const char* line : {"< Anpassung nicht erfolgreich! >", "", "< Evtl. wiederholen Sie die Anpassung mehrfach (bis zu 3 mal). >",
                                 "< Wenn weiterhin keine Anpassung möglich ist, >",
                                 "< beenden Sie bitte das Programm und starten Sie es danach neu. >",
                                 "< Evtl. wiederholen Sie danach die Anpassung noch mal. >", "", "< Falls das Problem bestehen bleibt, >",
                                 "< müssen Sie eine Datensicherung einspielen >"})
            m_callbacks.line(QString::fromUtf8(line));
        if (!result.run.failedStatement.isEmpty())
            m_callbacks.line(result.run.failedStatement + QLatin1Char('\n') + result.run.error);
    }
    m_online = bringOnline(targetName, liveConnection, liveParams);
    return success;
}

bool StructureAdaption::bringOnline(const QString& targetName, db::Database* liveConnection, const db::ConnectParams& liveParams)
{
    bool online = false;
    for (int attempt = 0; attempt < m_settings.onlineAttempts && !online; ++attempt) {
        try {
            // The adapting login brings the database online (only it may attach while the
            // database is shut down); the seat then attaches as itself.
            db::Database administrator;
            administrator.attach(paramsFor(targetName));
            online = (administrator.isUsable() && shutdownModeOf(administrator) == 0)
                     || BringOnline(administrator, m_settings.service);
        } catch (const Error& e) {
            m_callbacks.line(e.message());
        }
        if (online || (m_keepWaiting && !m_keepWaiting()))
            break;
        QThread::msleep(100);
    }
    // The seat's connection comes back as it was, also when the database stays shut down (it
    // then tells the seat so at its next call).
    if (liveConnection && !liveParams.database.isEmpty() && !liveConnection->isConnected()) {
        try {
            liveConnection->attach(liveParams);
        } catch (const Error& e) {
            m_callbacks.line(e.message());
        }
    }
    return online;
}

} // namespace qel::structure
