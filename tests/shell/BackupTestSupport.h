#pragma once

// Shared by the backup tests: a main database reached embedded or through the test server,
// with the service target and the paths the server sees.

#include "ServerFiles.h"
#include "TestDatabase.h"
#include "TestInstallation.h"

#include "foundation/db/Database.h"
#include "foundation/db/Services.h"
#include "foundation/maintenance/ShutdownOnline.h"

#include <QDir>
#include <QString>

#include <optional>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qel::test {

inline std::string accessName(const ::testing::TestParamInfo<Access>& info)
{
    return info.param == Access::Server ? "Server" : "Embedded";
}

// Firebird 3's server process has crashed in its engine (a segfault in libEngine12) when
// several test processes backed up and restored databases through it at the same moment, and
// every test on that server failed with it. The backup tests of all processes take their turn
// at the server one after another; the lock goes with the process.
class ServerBackupTurn {
public:
    ServerBackupTurn()
        : m_fd(::open(QDir::temp().filePath(QStringLiteral("qel-test-server-backups.lock")).toLocal8Bit().constData(),
                      O_CREAT | O_RDWR | O_CLOEXEC, 0600))
    {
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~ServerBackupTurn()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ServerBackupTurn(const ServerBackupTurn&) = delete;
    ServerBackupTurn& operator=(const ServerBackupTurn&) = delete;

private:
    int m_fd;
};

// A database copied from a template, reached as `access` says. In server mode the embedded
// attachment of the copy is dropped, so that only the server holds the file.
class BackupDatabase {
public:
    BackupDatabase(Access access, Template kind = Template::Main)
        : m_access(access), m_file(kind)
    {
    }

    // False (with the reason) when the server variant cannot run here.
    bool open(std::string& why)
    {
        if (m_access == Access::Embedded) {
            m_target = SetCommonProperties(true, {}, {});
            return true;
        }
        const QString server = qEnvironmentVariable("QEL_TEST_SERVER");
        if (server.isEmpty()) {
            why = "Kein Firebird-Server auf 127.0.0.1 gestartet (QEL_TEST_SERVER leer): "
                  "die Server-Variante dieses Tests wird übersprungen.";
            return false;
        }
        m_turn.emplace();
        m_file.db().detach();
        attachThroughServer(m_remote, m_file.path());
        m_target = SetCommonProperties(false, server, serverPassword());
        return true;
    }

    db::Database& db() { return m_access == Access::Server ? m_remote : m_file.db(); }
    const db::ServiceTarget& target() const { return m_target; }
    // The database file as the server sees it (the server runs on this machine).
    QString serverPath() const { return m_file.path(); }
    // A folder for backup files that the server can write and read.
    QString folder() const { return m_file.folder().path() + QLatin1Char('/'); }
    Access access() const { return m_access; }

private:
    Access m_access;
    std::optional<ServerBackupTurn> m_turn; // held until the server has let go of the file
    TestDatabase m_file;
    db::Database m_remote;
    db::ServiceTarget m_target;
};

} // namespace qel::test
