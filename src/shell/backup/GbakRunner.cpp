#include "shell/backup/GbakRunner.h"

#include "foundation/core/Error.h"
#include "foundation/util/PrivateFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace qel {

QString FindGbak()
{
    return QStandardPaths::findExecutable(QStringLiteral("gbak"));
}

QString GbakDatabaseName(const QString& host, const QString& database)
{
    const QString h = host.trimmed();
    if (h.isEmpty() || h.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return database;
    return h + QLatin1Char(':') + database;
}

GbakCommand GbakBackupCommand(const QString& gbak, const QString& host, const QString& database,
                              const QString& backupFile, const QString& user, const QString& password)
{
    GbakCommand command;
    command.program = gbak;
    command.arguments = {QStringLiteral("-b"), QStringLiteral("-v"), QStringLiteral("-t"),
                         GbakDatabaseName(host, database), backupFile};
    command.environment = QProcessEnvironment::systemEnvironment();
    command.environment.insert(QStringLiteral("ISC_USER"), user);
    if (password.isEmpty())
        command.environment.remove(QStringLiteral("ISC_PASSWORD"));
    else
        command.environment.insert(QStringLiteral("ISC_PASSWORD"), password);
    return command;
}

void RunGbak(const GbakCommand& command, const ServiceLineHandler& onLine)
{
    const QString failed = QStringLiteral("gbak abgebrochen!");
    if (command.program.isEmpty())
        throw Error(failed);

    QProcess process;
    process.setProcessEnvironment(command.environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice()); // gbak must never wait for an answer
    process.start(command.program, command.arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted())
        throw Error(failed);

    QByteArray pending;
    auto deliver = [&](bool all) {
        pending += process.readAll();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromLocal8Bit(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            if (onLine && !line.isEmpty())
                onLine(line);
        }
        if (all && !pending.trimmed().isEmpty() && onLine)
            onLine(QString::fromLocal8Bit(pending).trimmed());
        if (all)
            pending.clear();
    };
    while (!process.waitForFinished(50)) {
        if (process.state() == QProcess::NotRunning)
            break;
        deliver(false);
        QCoreApplication::processEvents();
    }
    deliver(true);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw Error(failed);
}

void RunGbakBackup(const QString& gbak, const QString& host, const QString& database, const QString& backupFile,
                   const QString& user, const QString& password, const ServiceLineHandler& onLine)
{
    const QString partial = PartialBackupName(backupFile);
    try {
        createPrivateFile(partial);
        RunGbak(GbakBackupCommand(gbak, host, database, partial, user, password), onLine);
        CompleteBackupFile(partial, backupFile);
    } catch (const Error&) {
        QFile::remove(partial);
        throw;
    }
    // The server restores it from there, under its own account. A backup that cannot be given
    // the folder's group is kept, its owner's alone, and the error says so.
    makeBackupReadableByServer(backupFile);
}

} // namespace qel
