#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

namespace qel {

// The part of the guard's names that tells home folders apart: a hash of the folder's canonical
// path, so that two spellings of one folder (a link, "..", a trailing slash) give the same part.
QString HomeFolderKey(const QString& homeFolder);

// One running copy per user and home folder. The first copy holds a lock file and listens on a
// local socket, both named from the program's identifier, the user name and the home folder's
// key; a later start on the same home folder finds the lock held, asks the running copy to come
// to the front and ends. Copies on other home folders run side by side.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `identifier`, `userName` and `homeFolder` name the lock and the socket; empty parts take
    // the program's identifier, the login name and the home folder ($QEL_HOME, else the
    // default). `folder` holds the lock file (default: the user's runtime folder, else the
    // temporary folder).
    explicit SingleInstance(const QString& identifier = {}, const QString& userName = {},
                            const QString& homeFolder = {}, const QString& folder = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the first copy (it now holds the lock and listens). False when another
    // copy runs; that copy has then been asked to come to the front (runningCopyReached()
    // says whether the request arrived).
    bool tryRun();
    bool isPrimary() const { return m_primary; }
    bool runningCopyReached() const { return m_reached; }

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
    bool m_reached = false;
};

// What a start says when the running copy of its home folder could not be brought to the front.
inline const QString AlreadyRunningMessage = QStringLiteral("QEL läuft bereits für diesen Datenordner.");

} // namespace qel
