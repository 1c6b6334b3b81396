#pragma once

#include "shell/backup/BackupService.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace qel {

// A run of the server's command-line backup tool: program, argument list and environment.
// The password travels in the environment (ISC_PASSWORD, with ISC_USER), never on the
// command line, where every user of the machine could read it.
struct GbakCommand {
    QString program;
    QStringList arguments;
    QProcessEnvironment environment;
};

// Debian's gbak on the search path; empty when it is not installed.
QString FindGbak();

// The database as gbak reaches it: the host edit's text + ":" before the path, unless the
// host is empty or "localhost".
QString GbakDatabaseName(const QString& host, const QString& database);

// gbak -b -v -t <database> <backup file>, as user `user` with `password`.
GbakCommand GbakBackupCommand(const QString& gbak, const QString& host, const QString& database,
                              const QString& backupFile, const QString& user, const QString& password);

// Runs the command, handing each line it prints to onLine and letting the window's events run
// meanwhile. Throws qel::Error "gbak abgebrochen!" when it cannot be started or does not end
// successfully.
void RunGbak(const GbakCommand& command, const ServiceLineHandler& onLine = {});

// A backup by gbak into `backupFile` on this machine: written under its partial name into a
// file created with mode 0600 first (gbak keeps the mode of a file it overwrites, and would
// create one readable by every user), named only once gbak ended successfully, removed when
// it did not. Once written, the group of its folder may read it too (the server's account,
// which restores it; makeBackupReadableByServer). Throws qel::Error as RunGbak, and
// makeBackupReadableByServer's where the written backup could not be given that group.
void RunGbakBackup(const QString& gbak, const QString& host, const QString& database, const QString& backupFile,
                   const QString& user, const QString& password, const ServiceLineHandler& onLine = {});

} // namespace qel
