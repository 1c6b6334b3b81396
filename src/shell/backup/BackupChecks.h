#pragma once

#include "shell/backup/BackupNames.h"

#include <QString>

namespace qel {

// "Bitte stellen Sie erst eine Verbindung zur Datenbank her!"
QString NoConnectionMessage();
// The refusal when a backup file's name does not begin with the prefix of the database.
// forRestore: the restore's wording (one blank before the prefix instead of two).
QString WrongPrefixMessage(BackupKind kind, bool forRestore);

// The refusal of a backup into a folder that exists but cannot be written.
QString UnwritableFolderMessage(const QString& folder);
// The server's refusal of the folder a backup was to be written into (as the server sees it),
// with where to set another one.
QString ServerFolderRefusedMessage(const QString& folder);
// The refusal of a file to restore that is no backup the server can read, or is damaged.
QString NotABackupMessage(const QString& backupFile);
// The refusal of a file to restore that the server cannot open (missing or not readable).
QString UnopenableBackupMessage(const QString& backupFile);

// Throws qel::Error with the messages above when the backup cannot run: no database or file
// name, or a file name that does not begin with the database's prefix.
void CheckBackupInput(BackupKind kind, const QString& databaseFile, const QString& backupFileName);

// What the restore must do with a chosen file before it replaces a database.
struct RestoreFileCheck {
    enum class Outcome { Fits, Refused, Ask };
    Outcome outcome = Outcome::Fits;
    QString message; // the refusal (Refused) or the question (Ask)
};

// Whether the file is a backup of the kind of database it is to replace: main (SDB, or QEL
// of older files), objects (OBJ), bookkeeping (FB_). A bookkeeping file of another client
// (or of an unknown one) is put in place only after a question: federation edition, the
// federation's client key -1; club edition, the current club's key.
RestoreFileCheck CheckRestoreFile(BackupKind kind, const QString& backupFileName, bool federation,
                                  int currentClubKey);

// Why the backup file at `path` (a file on this machine) cannot be restored, before anything
// starts: it does not exist, cannot be read or is empty. Empty when it can be tried.
QString BackupFileProblem(const QString& path);

} // namespace qel
