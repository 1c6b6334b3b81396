#include "shell/backup/BackupChecks.h"

#include "foundation/core/Error.h"

#include <QFile>
#include <QFileInfo>

namespace qel {

namespace {

QString checkedPrefix(BackupKind kind)
{
    return kind == BackupKind::Bookkeeping ? QStringLiteral("FB_") : BackupPrefix(kind);
}

} // namespace

QString NoConnectionMessage()
{
    return QStringLiteral("Bitte stellen Sie erst eine Verbindung zur Datenbank her!");
}

QString WrongPrefixMessage(BackupKind kind, bool forRestore)
{
    const QString gap = forRestore ? QStringLiteral(" ") : QStringLiteral("  ");
    return QStringLiteral("Name der Sicherungsdatei passt nicht zur Datenbank,\nDateiname muß mit") + gap
        + QLatin1Char('"') + checkedPrefix(kind) + QStringLiteral("...\"") + gap
        + QStringLiteral("beginnen!\nOperation wird abgebrochen!");
}

QString UnwritableFolderMessage(const QString& folder)
{
    return QStringLiteral("In das Verzeichnis %1 kann keine Datensicherung geschrieben werden: es fehlen die "
                          "Schreibrechte, oder das Verzeichnis ist schreibgeschützt.\n"
                          "Wählen Sie ein anderes Verzeichnis für die Datensicherung.").arg(folder);
}

QString ServerFolderRefusedMessage(const QString& folder)
{
    return QStringLiteral("Der Datenbankserver kann im Verzeichnis %1 keine Datensicherung anlegen: es gibt das "
                          "Verzeichnis auf dem Server nicht, oder der Server darf dort nicht schreiben.\n"
                          "Legen Sie es auf dem Rechner des Servers an, in der Gruppe des Datenverzeichnisses des "
                          "Servers und für diese Gruppe beschreibbar (Rechte 2770), oder stellen Sie unter Extras – "
                          "Einstellungen – Datensicherung ein Verzeichnis ein, in das der Datenbankserver schreiben "
                          "darf, so wie der Server es sieht.").arg(folder);
}

QString NotABackupMessage(const QString& backupFile)
{
    return QStringLiteral("Die Datei %1 ist keine Datensicherung einer Datenbank dieses Programms, oder sie ist "
                          "beschädigt.\nWählen Sie eine andere Sicherungsdatei und wiederholen Sie die Rücksicherung.")
        .arg(backupFile);
}

QString UnopenableBackupMessage(const QString& backupFile)
{
    return QStringLiteral("Die Sicherungsdatei %1 kann nicht geöffnet werden: es gibt sie nicht, oder sie darf nicht "
                          "gelesen werden.\nPrüfen Sie Verzeichnis und Dateinamen der Datensicherung.")
        .arg(backupFile);
}

void CheckBackupInput(BackupKind kind, const QString& databaseFile, const QString& backupFileName)
{
    if (databaseFile.trimmed().isEmpty() || BackupFilePart(backupFileName).trimmed().isEmpty())
        throw Error(NoConnectionMessage());
    if (!BackupNameMatchesPrefix(backupFileName, kind))
        throw Error(WrongPrefixMessage(kind, false));
}

RestoreFileCheck CheckRestoreFile(BackupKind kind, const QString& backupFileName, bool federation,
                                  int currentClubKey)
{
    RestoreFileCheck check;
    const std::optional<BackupFileInfo> info = ParseBackupFileName(backupFileName);
    if (!info || info->kind != kind) {
        check.outcome = RestoreFileCheck::Outcome::Refused;
        check.message = WrongPrefixMessage(kind, true);
        return check;
    }
    if (kind != BackupKind::Bookkeeping)
        return check;

    const int expected = federation ? FederationClientKey : currentClubKey;
    if (info->clientKey && *info->clientKey == expected)
        return check;
    check.outcome = RestoreFileCheck::Outcome::Ask;
    if (federation) {
        check.message = QStringLiteral(
            "Sicherungsdatei passt nicht zur Buchhaltung für Verbandsversion.\n"
            "Wenn Sie die Rücksicherung trotzdem ausführen, werden die gegenwärtigen Buchhaltungsdaten überschrieben!\n"
            "Trotzdem ausführen ?");
    } else {
        check.message = QStringLiteral(
            "Achtung!\nSicherungsdatei passt nicht zur FIBU (anderer Verein)!\n"
            "Soll trotzdem in die aktuelle FIBU-Datenbank rückgesichert werden?\n"
            "(Aktuelle FIBU-Datenbank ist %1.)\nRücksichern?").arg(BookkeepingFileName(false, currentClubKey));
    }
    return check;
}

QString BackupFileProblem(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("Die Sicherungsdatei %1 gibt es nicht.\n"
                              "Prüfen Sie Verzeichnis und Dateinamen der Datensicherung, oder wählen Sie die Datei "
                              "mit der Schaltfläche „…“ aus.").arg(path);
    // Not a plain file (a folder, a pipe, whose opening would wait for a writer): no backup.
    if (!info.isFile())
        return NotABackupMessage(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Die Sicherungsdatei %1 kann nicht gelesen werden: es fehlen die Leserechte.\n"
                              "Lassen Sie sich das Recht geben, die Datei zu lesen, oder kopieren Sie sie in ein "
                              "Verzeichnis, in dem Sie sie lesen dürfen.").arg(path);
    if (info.size() == 0)
        return QStringLiteral("Die Sicherungsdatei %1 ist leer; sie enthält keine Datensicherung.\n"
                              "Wählen Sie eine andere Sicherungsdatei.").arg(path);
    return {};
}

} // namespace qel
