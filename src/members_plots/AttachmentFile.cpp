/*
 * Decides whether a file may be stored as an attachment. ReadAttachmentFile checks the extension
 * against the allowed types, reads the bytes, then checks that the content really is of that type,
 * before it returns both.
 */
#include "members_plots/AttachmentFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace qel {

QString AttachmentType(const QString& fileName)
{
    // Compared in upper case, so photo.jpg and PHOTO.JPG both give "JPG"; a name without an
    // extension gives empty.
    const QString ext = QFileInfo(fileName).suffix().toUpper();
    static const QStringList allowed{QStringLiteral("BMP"), QStringLiteral("JPG"), QStringLiteral("JPEG"),
                                     QStringLiteral("PDF")};
    return allowed.contains(ext) ? ext : QString();
}

bool ContentMatches(const QString& ext, const QByteArray& bytes)
{
    if (ext == QLatin1String("PDF"))
        return bytes.startsWith("%PDF-");
    if (ext == QLatin1String("BMP"))
        return !QImage::fromData(bytes, "BMP").isNull();
    if (ext == QLatin1String("JPG") || ext == QLatin1String("JPEG"))
        return !QImage::fromData(bytes, "JPEG").isNull();
    return false;
}

std::optional<AttachmentFile> ReadAttachmentFile(const QString& path, QString* error)
{
    const auto fail = [&](const QString& message) -> std::optional<AttachmentFile> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    const QString ext = AttachmentType(path);
    // The message is set only when the caller passed a pointer.
    if (ext.isEmpty())
        return fail(QString::fromUtf8(kAttachmentTypesOnly));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(QDir::toNativeSeparators(path)));
    AttachmentFile result{ext, file.readAll()};
    // A read that fails part way is reported like a file that cannot be opened.
    if (file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(QDir::toNativeSeparators(path)));
    if (!ContentMatches(ext, result.bytes))
        return fail(QStringLiteral("Die Datei %1 ist keine %2-Datei: ihr Inhalt passt nicht zur Endung.\n%3")
                        .arg(QFileInfo(path).fileName(), ext == QLatin1String("JPEG") ? QStringLiteral("JPG") : ext,
                             QString::fromUtf8(kAttachmentTypesOnly)));
    return result;
}

} // namespace qel
