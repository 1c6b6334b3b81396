#include "foundation/util/SystemUtils.h"

#include "foundation/core/Error.h"
#include "foundation/util/PrivateFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryFile>
#include <QtEndian>

#include <pwd.h>
#include <unistd.h>

namespace qel {

namespace {

constexpr qint64 kBlockSize = 4096;

QStandardPaths::StandardLocation locationOf(SpecialFolder folder)
{
    switch (folder) {
    case SpecialFolder::AppData: return QStandardPaths::GenericConfigLocation;
    case SpecialFolder::LocalAppData: return QStandardPaths::GenericDataLocation;
    case SpecialFolder::Documents: return QStandardPaths::DocumentsLocation;
    case SpecialFolder::Desktop: return QStandardPaths::DesktopLocation;
    case SpecialFolder::Temp: return QStandardPaths::TempLocation;
    case SpecialFolder::Home: return QStandardPaths::HomeLocation;
    }
    return QStandardPaths::HomeLocation;
}

// Copies everything from `from` to `to` in blocks; false on a read or write error.
bool copyInBlocks(QIODevice& from, QIODevice& to)
{
    char block[kBlockSize];
    for (;;) {
        const qint64 read = from.read(block, kBlockSize);
        if (read < 0)
            return false;
        if (read == 0)
            return true;
        if (to.write(block, read) != read)
            return false;
    }
}

void openForReading(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Die Datei %1 kann nicht geöffnet werden: %2")
                        .arg(file.fileName(), file.errorString()));
}

} // namespace

QString GetSpecialFolder(SpecialFolder folder)
{
    QString path = QStandardPaths::writableLocation(locationOf(folder));
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QString LocalComputerName()
{
    const QString name = QSysInfo::machineHostName();
    if (name.isEmpty())
        throw Error(QStringLiteral("Der Computername kann nicht ermittelt werden."));
    return name;
}

QString WindowsUserName()
{
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    if (name.isEmpty()) {
        if (const passwd* entry = getpwuid(geteuid()))
            name = QString::fromLocal8Bit(entry->pw_name);
    }
    return name.toUpper();
}

int SafeCopyFile(const QString& source, const QString& target)
{
    if (!QFileInfo::exists(source))
        return kCopySourceMissing;
    const QFileInfo targetInfo(target);
    if (targetInfo.exists() || targetInfo.isSymLink())
        return kCopyTargetExists;

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return kCopyFailed;
    // Written beside the target and renamed when complete; removed automatically otherwise.
    QTemporaryFile copy(targetInfo.absolutePath() + u'/' + targetInfo.fileName() + QStringLiteral(".XXXXXX.part"));
    if (!copy.open() || !copyInBlocks(in, copy) || !copy.flush())
        return kCopyFailed;
    // A copy is the owner's alone (a database, a safety copy), whatever mode its source had;
    // the temporary file starts so, and is set so once more in case the umask took more.
    if (!makePrivate(copy.fileName()))
        return kCopyFailed;
    // Renaming does not replace a target that appeared meanwhile.
    if (!copy.rename(target))
        return kCopyFailed;
    copy.setAutoRemove(false);
    return kCopyDone;
}

void BlockCopyFile(const QString& source, const QString& target)
{
    QFile in(source);
    openForReading(in);
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(QStringLiteral("Die Datei %1 kann nicht erzeugt werden: %2")
                        .arg(target, out.errorString()));
    if (!copyInBlocks(in, out) || !out.flush()) {
        const QString reason = out.error() != QFileDevice::NoError ? out.errorString() : in.errorString();
        out.remove();
        throw Error(QStringLiteral("Die Datei %1 kann nicht nach %2 kopiert werden: %3")
                        .arg(source, target, reason));
    }
}

qint64 FileSizeOf(const QString& fileName)
{
    QFile file(fileName);
    openForReading(file);
    return qMax<qint64>(0, file.size());
}

QByteArray ReadFileToString(const QString& fileName)
{
    QFile file(fileName);
    openForReading(file);
    QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2")
                        .arg(fileName, file.errorString()));
    return content;
}

void WriteStreamString(const QString& text, QIODevice& device)
{
    const QByteArray bytes = text.toUtf8();
    const quint32 length = qToLittleEndian(quint32(bytes.size()));
    if (device.write(reinterpret_cast<const char*>(&length), sizeof length) != qint64(sizeof length)
        || device.write(bytes) != bytes.size())
        throw Error(QStringLiteral("Der Text kann nicht geschrieben werden: %1").arg(device.errorString()));
}

QString ReadStreamString(QIODevice& device)
{
    const QString incomplete = QStringLiteral("Der gespeicherte Text ist unvollständig.");
    quint32 length = 0;
    if (device.read(reinterpret_cast<char*>(&length), sizeof length) != qint64(sizeof length))
        throw Error(incomplete);
    qint64 remaining = qFromLittleEndian(length);

    // Read in blocks so that a damaged length cannot demand a huge buffer up front.
    QByteArray bytes;
    while (remaining > 0) {
        const QByteArray block = device.read(qMin(remaining, qint64(64 * 1024)));
        if (block.isEmpty())
            throw Error(incomplete);
        bytes += block;
        remaining -= block.size();
    }
    return QString::fromUtf8(bytes);
}

qint64 FreePhysMemory()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return 0;
    // Read whole: the file reports size 0, so atEnd() would hold from the start.
    // Line form: "MemAvailable:   12345678 kB"
    const QList<QByteArray> lines = meminfo.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("MemAvailable:")) {
            const QList<QByteArray> fields = line.mid(13).simplified().split(' ');
            return fields.value(0).toLongLong() * 1024;
        }
    }
    return 0;
}

QString SystemVersionText()
{
    return QSysInfo::prettyProductName() + QStringLiteral(", Kernel ") + QSysInfo::kernelVersion();
}

} // namespace qel
