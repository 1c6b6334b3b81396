#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

namespace qel {

// One running copy per user session. The first copy holds a lock file and listens on a local
// socket, both named from the program's identifier and the user name; a later start finds
// the lock held, asks the running copy to come to the front and ends without a window.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `identifier` and `userName` name the lock and the socket; empty parts take the program's
    // identifier and the login name. `folder` holds the lock file (default: the user's runtime
    // folder, else the temporary folder).
    explicit SingleInstance(const QString& identifier = {}, const QString& userName = {}, const QString& folder = {},
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the first copy (it now holds the lock and listens). False when another
    // copy runs; that copy has then been asked to come to the front.
    bool tryRun();
    bool isPrimary() const { return m_primary; }

    // The socket's name and the lock file's path.
    const QString& serverName() const { return m_serverName; }
    const QString& lockFileName() const { return m_lockFileName; }

signals:
    // A later start asked this copy to restore and raise its window.
    void activationRequested();

private:
    bool notifyRunningCopy();

    QString m_serverName;
    QString m_lockFileName;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    bool m_primary = false;
};

} // namespace qel
