#include "shell/backup/BackupNames.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace qel {

namespace {

const QString Extension = QStringLiteral(".GBK");
const QString MetaMarker = QStringLiteral("_META");
const QString SafetyMarker = QStringLiteral("_VOR_RUECKSICHERUNG");

// The part of a name between prefix and date: N_ for the main and objects databases,
// N_K_ for bookkeeping.
QString namePrefix(BackupKind kind, const QString& namePart, int clientKey)
{
    QString name = BackupPrefix(kind) + QLatin1Char('_') + namePart + QLatin1Char('_');
    if (kind == BackupKind::Bookkeeping)
        name += QString::number(clientKey) + QLatin1Char('_');
    return name;
}

} // namespace

BackupKind BackupKindFromLetter(const QString& letter)
{
    if (letter == QLatin1String("O"))
        return BackupKind::Objects;
    if (letter == QLatin1String("F"))
        return BackupKind::Bookkeeping;
    return BackupKind::Main;
}

QString BackupKindLetter(BackupKind kind)
{
    switch (kind) {
    case BackupKind::Main: return QStringLiteral("S");
    case BackupKind::Objects: return QStringLiteral("O");
    case BackupKind::Bookkeeping: return QStringLiteral("F");
    }
    return {};
}

QString BackupPrefix(BackupKind kind)
{
    switch (kind) {
    case BackupKind::Main: return QStringLiteral("SDB");
    case BackupKind::Objects: return QStringLiteral("OBJ");
    case BackupKind::Bookkeeping: return QStringLiteral("FB");
    }
    return {};
}

QString BackupNamePart(const QString& setting)
{
    QString name = setting;
    while (!name.isEmpty() && name.back().isSpace())
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("QEL") : name;
}

QString BackupDatePart(const QDate& date)
{
    return QStringLiteral("%1%2%3")
        .arg(date.year() - 2000, 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString BackupTimePart(const QTime& time)
{
    return time.toString(QStringLiteral("HHmmss"));
}

QString ProposedBackupName(BackupKind kind, const QString& namePart, int clientKey, const QDate& date)
{
    return namePrefix(kind, namePart, clientKey) + BackupDatePart(date) + Extension;
}

QString BackupRunName(const QString& shownName, const QTime& time, bool metadataOnly)
{
    QString base = shownName;
    const qsizetype ext = base.indexOf(Extension, 0, Qt::CaseInsensitive);
    if (ext >= 0)
        base.truncate(ext);
    if (base.endsWith(MetaMarker, Qt::CaseInsensitive))
        base.chop(MetaMarker.size());
    base += QLatin1Char('_') + BackupTimePart(time);
    if (metadataOnly)
        base += MetaMarker;
    return base + Extension;
}

QString AutoBackupName(BackupKind kind, const QString& namePart, int clientKey, const QDate& date,
                       const QTime& time)
{
    return namePrefix(kind, namePart + QLatin1Char('i'), clientKey) + BackupDatePart(date) + QLatin1Char('_')
        + BackupTimePart(time) + Extension;
}

QString AutoBackupMaskAll(BackupKind kind, const QString& namePart, int clientKey)
{
    return namePrefix(kind, namePart + QLatin1Char('i'), clientKey) + QLatin1Char('*') + Extension;
}

QString AutoBackupMaskOfDay(BackupKind kind, const QString& namePart, int clientKey, const QDate& date)
{
    return namePrefix(kind, namePart + QLatin1Char('i'), clientKey) + BackupDatePart(date) + QLatin1Char('*')
        + Extension;
}

QString SafetyBackupName(BackupKind kind, const QString& namePart, int clientKey, const QDateTime& now)
{
    return namePrefix(kind, namePart, clientKey) + BackupDatePart(now.date()) + QLatin1Char('_')
        + BackupTimePart(now.time()) + SafetyMarker + Extension;
}

QString BookkeepingFileName(bool federation, int clubKey)
{
    if (federation)
        return QStringLiteral("FBVB.FDB");
    return QStringLiteral("FB%1.FDB").arg(clubKey, 6, 10, QLatin1Char('0'));
}

QString BackupFilePart(const QString& fileName)
{
    QString name = fileName;
    name.remove(QLatin1Char('"'));
    return QFileInfo(name).fileName();
}

bool BackupNameMatchesPrefix(const QString& fileName, BackupKind kind)
{
    QString prefix = BackupPrefix(kind);
    if (prefix.size() < 3)
        prefix += QLatin1Char('_');
    return BackupFilePart(fileName).left(3).toUpper() == prefix;
}

std::optional<BackupFileInfo> ParseBackupFileName(const QString& fileName)
{
    const QString name = BackupFilePart(fileName);
    const QString head = name.left(3).toUpper();
    BackupFileInfo info;
    if (head == QLatin1String("SDB") || head == QLatin1String("QEL"))
        info.kind = BackupKind::Main;
    else if (head == QLatin1String("OBJ"))
        info.kind = BackupKind::Objects;
    else if (head == QLatin1String("FB_"))
        info.kind = BackupKind::Bookkeeping;
    else
        return std::nullopt;

    static const QRegularExpression meta(QStringLiteral("_META\\.GBK$"), QRegularExpression::CaseInsensitiveOption);
    info.metadataOnly = meta.match(name).hasMatch();

    if (info.kind == BackupKind::Bookkeeping) {
        // FB_ + name part + _ + client + _ + date, time parts, marker, extension. The shortest
        // name part wins, so a name part with digits of its own is not taken for the client.
        static const QRegularExpression scheme(
            QStringLiteral("^FB_.+?_(-?\\d+)_\\d{6}(?:_\\d{6})*(?:_META|_VOR_RUECKSICHERUNG)?\\.GBK$"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = scheme.match(name);
        bool ok = false;
        const int key = m.hasMatch() ? m.captured(1).toInt(&ok) : 0;
        if (ok) {
            info.clientKey = key;
        } else {
            // Older files carry the database's own name: FB_..FB000123.GBK, FB_..FBVB.GBK.
            static const QRegularExpression embedded(QStringLiteral("^FB_.*?FB(VB|\\d{6})\\."),
                                                     QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch e = embedded.match(name);
            if (e.hasMatch())
                info.clientKey = e.captured(1).toUpper() == QLatin1String("VB") ? FederationClientKey
                                                                                 : e.captured(1).toInt();
        }
    }
    return info;
}

} // namespace qel
