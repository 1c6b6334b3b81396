#include "shell/mainwindow/SingleInstance.h"

#include "shell/mainwindow/ProgramInfo.h"

#include "foundation/config/Paths.h"
#include "foundation/util/SystemUtils.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

namespace qel {

namespace {

const QByteArray kActivate = QByteArrayLiteral("activate\n");

// Letters, digits and a few safe characters; the rest becomes '_'.
QString safePart(const QString& text)
{
    QString result;
    for (const QChar ch : text)
        result += (ch.isLetterOrNumber() || ch == u'{' || ch == u'}' || ch == u'-' || ch == u'.') ? ch : QChar(u'_');
    return result;
}

// The session's runtime folder; without one a folder of the user's own in the temporary folder.
QString defaultFolder(const QString& user)
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (!folder.isEmpty() && QDir().mkpath(folder))
            return folder;
    }
    const QString folder = QDir::tempPath() + QStringLiteral("/qel-") + safePart(user);
    if (QDir().mkpath(folder))
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

} // namespace

QString HomeFolderKey(const QString& homeFolder)
{
    // The program makes its home folder anyway; made here, it has a canonical path already.
    QDir().mkpath(homeFolder);
    const QFileInfo info(homeFolder);
    QString path = info.canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(info.absoluteFilePath());
    return QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

SingleInstance::SingleInstance(const QString& identifier, const QString& userName, const QString& homeFolder,
                               const QString& folder, QObject* parent)
    : QObject(parent)
{
    QString user = userName.isEmpty() ? WindowsUserName() : userName;
    if (user.isEmpty())
        user = QStringLiteral("USER");
    const QString home = HomeFolderKey(homeFolder.isEmpty() ? DefaultHomeDir() : homeFolder);
    const QString name =
        safePart((identifier.isEmpty() ? InstanceIdentifier : identifier) + u'-' + user + u'-' + home);
    const QString dir = folder.isEmpty() ? defaultFolder(user) : folder;
    // The socket lies in the user's own folder (not in the shared temporary folder), so no
    // other user can take its name.
    m_serverName = QDir(dir).filePath(name + QStringLiteral(".sock"));
    m_lockFileName = QDir(dir).filePath(name + QStringLiteral(".lock"));
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    if (m_lock)
        m_lock->unlock();
}

bool SingleInstance::tryRun()
{
    if (m_primary)
        return true;
    auto lock = std::make_unique<QLockFile>(m_lockFileName);
    // Only a lock whose process has ended is stale; a long-running copy keeps its lock.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError) {
            m_reached = notifyRunningCopy();
            return false;
        }
        // The lock file cannot be written at all: run without the guard rather than not at all.
        m_primary = true;
        return true;
    }
    m_lock = std::move(lock);
    m_primary = true;

    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_serverName); // left behind by a copy that crashed
    if (m_server->listen(m_serverName)) {
        connect(m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = m_server->nextPendingConnection()) {
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                    if (socket->readAll().contains(kActivate.trimmed()))
                        emit activationRequested();
                });
            }
        });
    }
    return true;
}

bool SingleInstance::notifyRunningCopy()
{
    // The running copy may just be starting: it holds the lock before it listens.
    const QDeadlineTimer deadline(3000);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(500)) {
            socket.write(kActivate);
            // A local socket often writes at once: then nothing is left to wait for.
            while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(1000)) {
            }
            const bool written = socket.bytesToWrite() == 0;
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(500);
            return written;
        }
        QThread::msleep(50);
    }
    return false;
}

} // namespace qel
