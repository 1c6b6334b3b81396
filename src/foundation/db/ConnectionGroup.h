#pragma once

#include "foundation/db/Database.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

namespace qel::db {

// The connections of one program to its databases on a server (main, objects, user and the open
// bookkeeping database), which break off together when the server goes away or is restarted.
// When a call finds one of them broken, the group counts as lost (stateChanged(false)); the
// next transaction begun on any of them has the group try once to connect every broken one
// again (a connection that still answers stays as it is). A connection that was open when its
// attachment broke is never used again: work that was under way on it failed and is not
// repeated; only new work runs on the new attachment.
class ConnectionGroup : public ConnectionKeeper {
public:
    ConnectionGroup() = default;
    ~ConnectionGroup() override;
    ConnectionGroup(const ConnectionGroup&) = delete;
    ConnectionGroup& operator=(const ConnectionGroup&) = delete;

    // `afterReconnect` runs after the database was connected again (what an attachment of the
    // program sets up for itself). Adding it again replaces the step.
    void add(Database& database, std::function<void()> afterReconnect = {});
    void remove(Database& database);
    bool contains(const Database& database) const;
    // Some connection of the group is broken and not connected again.
    bool isLost() const;

    // Told false when a connection of the group is found broken, true when all are back.
    std::function<void(bool connected)> stateChanged;

    void connectionLost(Database& database) override;
    // One try for every connection that is lost or no longer answers. A failure is a DbError
    // that says the connection is gone (isAttachmentGone), with the reason from the server.
    // When a database was created anew meanwhile (restored from a backup at another seat), the
    // connections are back all the same and qel::Error says so (RestoredMessage).
    void reconnect() override;
    void forget(Database& database) override;

private:
    struct Member {
        Database* database;
        std::function<void()> afterReconnect;
    };
    std::vector<Member> m_members;
    bool m_reconnecting = false;
};

// What a seat is told when it finds its database restored meanwhile: the file's name (as the
// connection names it) and its new creation time.
QString RestoredMessage(const QString& database, const QDateTime& restoredAt);

// The program's connections (those of its main data module), or none. Whoever shows a failure
// of a lost connection offers to connect them again through it.
ConnectionGroup* programConnections();
void setProgramConnections(ConnectionGroup* group);

} // namespace qel::db
