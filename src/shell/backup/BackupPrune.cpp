#include "shell/backup/BackupPrune.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace qel {

QStringList BackupFilesOldestFirst(const QString& mask, const QString& folder)
{
    const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(mask));

    struct Entry {
        QString key;
        QString path;
    };
    std::vector<Entry> entries;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& file : files) {
        if (!pattern.match(file.fileName()).hasMatch())
            continue;
        // A backup file is written once, so the time of its last write is the time it was made.
        const QDateTime written = file.lastModified();
        const QString stamp = written.isValid() ? written.toLocalTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"))
                                                : QStringLiteral("-");
        entries.push_back({stamp + QStringLiteral("__") + file.fileName(), file.absoluteFilePath()});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    QStringList paths;
    for (const Entry& e : entries)
        paths << e.path;
    return paths;
}

int PruneBackupFiles(const QString& mask, const QString& folder, int count)
{
    const QStringList files = BackupFilesOldestFirst(mask, folder);
    const int found = int(files.size());
    if (count > 0 && found > count) {
        for (int i = 0; i < found - count; ++i)
            QFile::remove(files.at(i));
    }
    return found;
}

} // namespace qel
