#include "shell/structure/StructureCheck.h"

#include "foundation/db/DbError.h"
#include "foundation/maintenance/ShutdownOnline.h"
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

bool hasVersionNumberColumn(db::Database& db)
{
    return GetIBSQLResult(db, QStringLiteral("N"), QStringLiteral(
        "select count(*) as N from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'T_DB_VERSION' and RDB$FIELD_NAME = 'VERSNR'"))
        .toInt() > 0;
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
    return params;
}

bool StructureAdaption::run(const QString& masterName, const QString& targetName, db::Database* liveConnection, QString* script)
{
    m_online = false;
    if (m_backupOffer)
        m_backupOffer();
    if (liveConnection) {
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
    m_online = bringOnline(targetName, liveConnection);
    return success;
}

bool StructureAdaption::bringOnline(const QString& targetName, db::Database* liveConnection)
{
    db::Database scratch;
    db::Database& connection = liveConnection ? *liveConnection : scratch;
    for (int attempt = 0; attempt < m_settings.onlineAttempts; ++attempt) {
        try {
            if (!connection.isConnected())
                connection.attach(paramsFor(targetName));
            if (BringOnline(connection, m_settings.service))
                return true;
        } catch (const Error& e) {
            m_callbacks.line(e.message());
        }
        if (m_keepWaiting && !m_keepWaiting())
            return false;
        QThread::msleep(100);
    }
    return false;
}

} // namespace qel::structure
