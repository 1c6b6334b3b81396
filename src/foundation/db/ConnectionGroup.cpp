#include "foundation/db/ConnectionGroup.h"

#include "foundation/db/DbError.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QStringList>

#include <ibase.h>
#include <iberror.h>

#include <algorithm>
#include <exception>
#include <optional>

namespace qel::db {

namespace {

ConnectionGroup*& installedGroup()
{
    static ConnectionGroup* group = nullptr;
    return group;
}

// The failed try, told as a connection that is still gone (so that it is reported as one),
// with the server's reason below.
DbError stillLost(const DbError& failure)
{
    std::vector<long> codes = failure.gdsCodes();
    codes.push_back(isc_lost_db_connection);
    return DbError(QStringLiteral("Die Verbindung zum Datenbankserver ist unterbrochen; ein neuer Verbindungsversuch ist "
                                  "fehlgeschlagen.\n")
                       + failure.message(),
                   std::move(codes), failure.sqlCode());
}

// A database shut down for maintenance (a restore at another seat) still lets the administrator
// in: the program stays out until it is online again, or it would keep the restore from
// replacing the file.
bool shutDown(Database& database)
{
    Transaction transaction(database, Transaction::Mode::ReadOnly);
    Statement statement(transaction, QStringLiteral("select MON$SHUTDOWN_MODE from MON$DATABASE"));
    ResultSet rows = statement.open();
    const bool down = rows.next() && rows.value(0).toInt() != 0;
    transaction.commit();
    return down;
}

} // namespace

ConnectionGroup::~ConnectionGroup()
{
    for (const Member& member : m_members)
        member.database->setKeeper(nullptr);
    if (installedGroup() == this)
        installedGroup() = nullptr;
}

void ConnectionGroup::add(Database& database, std::function<void()> afterReconnect)
{
    for (Member& member : m_members) {
        if (member.database == &database) {
            member.afterReconnect = std::move(afterReconnect);
            return;
        }
    }
    m_members.push_back({&database, std::move(afterReconnect)});
    database.setKeeper(this);
}

void ConnectionGroup::remove(Database& database)
{
    forget(database);
    database.setKeeper(nullptr);
}

void ConnectionGroup::forget(Database& database)
{
    m_members.erase(std::remove_if(m_members.begin(), m_members.end(),
                                   [&](const Member& member) { return member.database == &database; }),
                    m_members.end());
}

bool ConnectionGroup::contains(const Database& database) const
{
    return std::any_of(m_members.begin(), m_members.end(),
                       [&](const Member& member) { return member.database == &database; });
}

bool ConnectionGroup::isLost() const
{
    return std::any_of(m_members.begin(), m_members.end(),
                       [](const Member& member) { return member.database->isLost(); });
}

void ConnectionGroup::connectionLost(Database& database)
{
    // Told once: when the first of the connections is found lost (a connection attached again
    // by other means, a restore's, counts as back).
    const bool othersLost = std::any_of(m_members.begin(), m_members.end(), [&](const Member& member) {
        return member.database != &database && member.database->isLost();
    });
    if (!othersLost && !m_reconnecting && stateChanged)
        stateChanged(false);
}

void ConnectionGroup::reconnect()
{
    if (m_reconnecting)
        return;
    m_reconnecting = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_reconnecting};

    std::optional<DbError> failure;
    QStringList restored;
    std::vector<Member> back;
    for (const Member& member : std::vector<Member>(m_members)) {
        Database& database = *member.database;
        // A connection that still answers keeps its attachment (and what may be open on it).
        if (!database.isLost() && (!database.isConnected() || database.isUsable()))
            continue;
        const QDateTime before = database.createdAt();
        try {
            database.reattach();
            if (shutDown(database)) {
                database.abandon();
                throw DbError(QStringLiteral("Die Datenbank ist heruntergefahren (Wartungszustand): sie wird gerade "
                                             "zurückgesichert oder gewartet. Ist das beendet, bringt Extras – "
                                             "SQL-Datenbank... – „Datenbank hochfahren“ sie wieder in Betrieb."),
                              {isc_shutdown});
            }
        } catch (const DbError& e) {
            if (!failure)
                failure = e;
            continue;
        }
        back.push_back(member);
        if (before.isValid() && database.createdAt().isValid() && database.createdAt() > before)
            restored << RestoredMessage(database.params().database, database.createdAt());
    }
    if (!back.empty() && !isLost() && stateChanged)
        stateChanged(true);

    // What each attachment sets up for itself; a failure of it is told after all have run.
    std::exception_ptr stepFailure;
    for (const Member& member : back) {
        if (!member.afterReconnect)
            continue;
        try {
            member.afterReconnect();
        } catch (...) {
            if (!stepFailure)
                stepFailure = std::current_exception();
        }
    }
    if (failure)
        throw stillLost(*failure);
    if (!restored.isEmpty())
        throw Error(restored.join(QStringLiteral("\n\n")));
    if (stepFailure)
        std::rethrow_exception(stepFailure);
}

QString RestoredMessage(const QString& database, const QDateTime& restoredAt)
{
    // The file's name alone, whichever delimiter the server's paths use.
    const qsizetype cut = std::max({database.lastIndexOf(QLatin1Char('/')), database.lastIndexOf(QLatin1Char('\\')),
                                    database.lastIndexOf(QLatin1Char(':'))});
    const QString name = database.mid(cut + 1);
    return QStringLiteral("Die Datenbank %1 wurde am %2 um %3 aus einer Datensicherung zurückgesichert; dabei wurde dieser "
                          "Arbeitsplatz von ihr getrennt. Die Verbindung ist wiederhergestellt.\n"
                          "Was zuletzt gespeichert werden sollte, ist nicht gespeichert. Die Daten in offenen Fenstern "
                          "können noch den Stand vor der Rücksicherung zeigen: bitte prüfen Sie sie und wiederholen Sie "
                          "dann Ihre Eingabe.")
        .arg(name.isEmpty() ? database : name, restoredAt.toString(QStringLiteral("dd.MM.yyyy")),
             restoredAt.toString(QStringLiteral("HH:mm")));
}

ConnectionGroup* programConnections()
{
    return installedGroup();
}

void setProgramConnections(ConnectionGroup* group)
{
    installedGroup() = group;
}

} // namespace qel::db
