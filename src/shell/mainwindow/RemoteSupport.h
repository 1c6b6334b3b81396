#pragma once

#include <QString>
#include <QStringList>

namespace qel {

// The optional remote-support module: a program an administrator has placed in the
// installation folder under a name beginning "uvnc2me_". Only such files are offered and
// started, by their full path with an (empty) argument list, never through a shell.

// The executable files of the folder whose names begin "uvnc2me_", sorted.
QStringList RemoteSupportModules(const QString& installDir);
// The module proposed first: the 64-bit one ("x64" in the name) on a 64-bit system, else the
// 32-bit one ("x86"), else the first found; empty when there is none.
QString ProposedRemoteSupportModule(const QStringList& modules, bool system64 = true);
// Starts the module of the installation folder; empty on success, else the message to show
// ("Modul für Fernwartung nicht gefunden." or "Fernwartung kann nicht gestartet werden").
QString StartRemoteSupport(const QString& installDir, const QString& module);

} // namespace qel
