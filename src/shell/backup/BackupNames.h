#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

namespace qel {

// The three databases of an installation that are backed up and restored.
enum class BackupKind { Main, Objects, Bookkeeping };

// "S", "O", "F"; any other letter (the empty one included) is the main database.
BackupKind BackupKindFromLetter(const QString& letter);
QString BackupKindLetter(BackupKind kind);
// "SDB", "OBJ", "FB": the first characters of every backup file of that database.
QString BackupPrefix(BackupKind kind);

// The client key of the federation's bookkeeping in file names.
inline constexpr int FederationClientKey = -1;

// The backup name part of the file names: the setting BACKUPFILE with trailing blanks
// removed, "QEL" when nothing is left.
QString BackupNamePart(const QString& setting);
// YYMMDD and hhmmss.
QString BackupDatePart(const QDate& date);
QString BackupTimePart(const QTime& time);

// The name the dialog proposes: SDB_QEL_240726.GBK, OBJ_QEL_240726.GBK,
// FB_QEL_-1_240726.GBK (federation), FB_QEL_123_240726.GBK (club 123).
QString ProposedBackupName(BackupKind kind, const QString& namePart, int clientKey, const QDate& date);

// The name of one manual backup run: the shown name up to ".GBK" (any case; a name without
// it is taken whole), a trailing "_META" dropped, then "_" + time, "_META" for a backup of
// the structure alone, and ".GBK". A second run in the same dialog adds a second time part.
QString BackupRunName(const QString& shownName, const QTime& time, bool metadataOnly);

// The file of an automatic backup: SDB_QELi_240726_101530.GBK, FB_QELi_123_240726_101530.GBK.
QString AutoBackupName(BackupKind kind, const QString& namePart, int clientKey, const QDate& date,
                       const QTime& time);
// The patterns of the automatic files of one database (and client): all of them, or today's.
QString AutoBackupMaskAll(BackupKind kind, const QString& namePart, int clientKey);
QString AutoBackupMaskOfDay(BackupKind kind, const QString& namePart, int clientKey, const QDate& date);

// The copy a restore makes of the database it replaces, named like a manual backup of that
// database with "_VOR_RUECKSICHERUNG" before ".GBK".
QString SafetyBackupName(BackupKind kind, const QString& namePart, int clientKey, const QDateTime& now);

// The bookkeeping database file of a client: FBVB.FDB for the federation, FB + the club key
// as six digits + .FDB for a club.
QString BookkeepingFileName(bool federation, int clubKey);

// What a backup file's name says about its content.
struct BackupFileInfo {
    BackupKind kind = BackupKind::Main;
    bool metadataOnly = false;     // "_META": the structure without data
    std::optional<int> clientKey;  // bookkeeping backups: the client, when the name follows the scheme
};

// Reads a file name (a path is allowed) by the naming scheme. The prefix decides the kind
// (any case; "QEL" is the older name of main-database backups); nullopt for any other prefix.
std::optional<BackupFileInfo> ParseBackupFileName(const QString& fileName);

// Double quotes removed, the file part without its folder.
QString BackupFilePart(const QString& fileName);
// Whether the file's name begins with the kind's prefix (any case), as the backup check asks.
bool BackupNameMatchesPrefix(const QString& fileName, BackupKind kind);

} // namespace qel
