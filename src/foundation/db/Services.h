#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

namespace Firebird { class IService; }

namespace qel::db {

// Where the service manager runs: the embedded engine of this process, or a server, and as
// whom: by default the administrator SYSDBA with the connection file's password; a seat's own
// login with its role where the seat does the work itself (an administrator by the role
// RDB$ADMIN may shut its database down only with that role).
struct ServiceTarget {
    bool embedded = true;
    QString host; // "host" or "host/port"; empty for embedded
    QString user = QStringLiteral("SYSDBA");
    QString password;
    QString role; // empty: none
};

// Builds a service request: an action followed by its parameters.
class ServiceRequest {
public:
    explicit ServiceRequest(unsigned char action);
    ServiceRequest& text(unsigned char tag, const QString& value);
    ServiceRequest& integer(unsigned char tag, quint32 value);
    ServiceRequest& byte(unsigned char tag, unsigned char value);
    ServiceRequest& flag(unsigned char tag);
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// One attachment to the Firebird service manager (shutdown, online, backup, restore, statistics).
// Detaches when destroyed.
class ServiceManager {
public:
    explicit ServiceManager(const ServiceTarget& target);
    ~ServiceManager();
    ServiceManager(const ServiceManager&) = delete;
    ServiceManager& operator=(const ServiceManager&) = delete;

    // Starts the request and waits until the service has finished, handing each line of its
    // output to `onLine` (verbose backup and restore report their progress this way). A failure
    // is a qel::DbError; where its status says nothing of the service itself (no text, or only
    // that the connection broke off), the service's last lines of output are its detail.
    void run(const ServiceRequest& request, const std::function<void(const QString&)>& onLine = {});

    // Forced shutdown to the multi-user maintenance state (only the administrator may attach),
    // waiting `waitSeconds` for other attachments to end.
    void shutdown(const QString& database, int waitSeconds = 0);
    // Back to normal operation.
    void bringOnline(const QString& database);
    // The databases the server has open (attached by anybody, its own services included), with
    // their names as the server expanded them.
    QStringList databasesInUse();
    // The server's version as it names it: one question and its answer, the cheapest sign that
    // the server still answers. Asking fails as qel::DbError.
    QString serverVersion();
    // Waits until the server has let go of the database (no attachment to it is left, its
    // services' included), at most `limit`: true when it has. Asking fails as qel::DbError.
    bool waitUntilReleased(const QString& database, std::chrono::milliseconds limit);

private:
    Firebird::IService* m_service = nullptr;
};

} // namespace qel::db
