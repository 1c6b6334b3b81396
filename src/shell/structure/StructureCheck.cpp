#include "shell/structure/StructureCheck.h"

#include "foundation/db/DbError.h"
#include "foundation/maintenance/ShutdownOnline.h"
#include "foundation/maintenance/StructureHooks.h"
#include "foundation/sql/SqlHelpers.h"
#include "shell/structure/LegacyFixes.h"
#include "foundation/interaction/Prompter.h"

#include <QDate>
#include <QThread>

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

bool hasVersionNumberColumn(db::Database& db)
{
    return GetIBSQLResult(db, QStringLiteral("N"), QStringLiteral(
        "select count(*) as N from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'T_DB_VERSION' and RDB$FIELD_NAME = 'VERSNR'"))
        .toInt() > 0;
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

    int versionNumber = 0;
    QString stored;
    try {
        if (hasVersionNumberColumn(*db))
            versionNumber = GetIBSQLResult(*db, QStringLiteral("VERSNR"), QStringLiteral("select VERSNR from T_DB_VERSION")).toInt();
    } catch (const Error&) {
    }
    try {
        stored = GetIBSQLResult(*db, QStringLiteral("DBVERSION"), QStringLiteral("select dbversion from T_DB_VERSION")).toString();
    } catch (const Error&) {
    }

    switch (CompareStructureDates(stored, database.expectedDate)) {
    case StructureDateOrder::Current:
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
    if (!LoginMayAdapt(*db)) {
        const bool books = database.kind == QLatin1String("F");
        prompter().error(AdministratorMustAdaptMessage(
            dbFile, db->params().user, stored, database.expectedDate,
            books ? QStringLiteral("Die Buchhaltung wird bis dahin nicht geöffnet.") : QStringLiteral("Das Programm wird beendet.")));
        return StructureAdaptionRefused;
    }

    if (database.preAdaption)
        database.preAdaption(stored);
    const bool adapted = compare && compare(database.templateName, dbFile, database.expectedDate, stored, database.kind);
    if (adapted && db->isConnected()) {
        ExecuteIBSQL(*db, QStringLiteral("update T_DB_VERSION set DBVERSION = ?, VERSNR = ?"), {database.expectedDate, versionNumber});
        if (!stored.trimmed().isEmpty() && database.postAdaption)
            database.postAdaption(stored);
    }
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
               .arg(database, storedDate.trimmed().isEmpty() ? QStringLiteral("(unbekannt)") : storedDate.trimmed(),
                    expectedDate)
           + loginMayNotAdapt(QString(), user) + QLatin1Char('\n') + consequence;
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
    m_settings.service.user = live.user;
    m_settings.service.password = live.password;
    m_settings.service.role = live.role;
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
