/*
 * Finds, proposes and starts the remote-support programs in the installation folder.
 * RemoteSupportModules lists executable files with the prefix, ProposedRemoteSupportModule picks
 * one by its architecture text, and StartRemoteSupport checks the chosen name again before
 * starting it detached, with the folder as working directory.
 */
#include "shell/mainwindow/RemoteSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace qel {

namespace {

const QString kPrefix = QStringLiteral("uvnc2me_");

} // namespace

QStringList RemoteSupportModules(const QString& installDir)
{
    QStringList modules;
    // An empty path returns no modules instead of searching the current directory.
    if (installDir.isEmpty())
        return modules;
    const QFileInfoList entries =
        QDir(installDir).entryInfoList({kPrefix + u'*'}, QDir::Files | QDir::Executable, QDir::Name);
    for (const QFileInfo& entry : entries)
        modules << entry.fileName();
    return modules;
}

QString ProposedRemoteSupportModule(const QStringList& modules, bool system64)
{
    const QString wanted = system64 ? QStringLiteral("x64") : QStringLiteral("x86");
    for (const QString& module : modules) {
        // The first name containing the wanted text, in any case, is chosen. With
        // ["uvnc2me_x86.exe", "uvnc2me_x64.exe"], a 64-bit system gets the second.
        if (module.contains(wanted, Qt::CaseInsensitive))
            return module;
    }
    return modules.isEmpty() ? QString() : modules.first();
}

QString StartRemoteSupport(const QString& installDir, const QString& module)
{
    // Only a plain file name of the installation folder with the module prefix is started.
    if (!module.startsWith(kPrefix) || module.contains(u'/') || module.contains(QStringLiteral("..")))
        return QStringLiteral("Modul für Fernwartung nicht gefunden.");
    const QFileInfo file(QDir(installDir).filePath(module));
    if (!file.isFile())
        return QStringLiteral("Modul für Fernwartung nicht gefunden.");
    if (!file.isExecutable() || !QProcess::startDetached(file.absoluteFilePath(), {}, file.absolutePath()))
        return QStringLiteral("Fernwartung kann nicht gestartet werden");
    return {};
}

} // namespace qel
