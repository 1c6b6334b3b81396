#include "exchange/mail/AttachmentSaver.h"

#include "foundation/core/Error.h"
#include "foundation/util/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace qel {

QString safeAttachmentName(const QString& mailFileName)
{
    QString name = mailFileName;
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    // Control characters, and the invisible format characters, among them the direction
    // overrides that make "rechnung\u202Efdp.exe" show as "rechnungexe.pdf".
    QString clean;
    for (const QChar ch : name) {
        const QChar::Category category = ch.category();
        if (category != QChar::Other_Control && category != QChar::Other_Format)
            clean.append(ch);
    }
    clean = clean.trimmed();
    if (clean.isEmpty() || clean == QLatin1String(".") || clean == QLatin1String(".."))
        return QStringLiteral("Anhang");
    return clean;
}

namespace {

// "paket.zip" -> "paket (2).zip"; a leading dot is not taken as the start of an extension.
QString numberedName(const QString& name, int number)
{
    qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        dot = name.size();
    return name.left(dot) + QStringLiteral(" (%1)").arg(number) + name.mid(dot);
}

} // namespace

QString saveAttachment(const MailAttachment& attachment, const QString& folder)
{
    const QString name = safeAttachmentName(attachment.fileName);
    const QDir dir(folder);
    for (int number = 1; number < 10000; ++number) {
        const QString path = dir.filePath(number == 1 ? name : numberedName(name, number));
        QFile file(path);
        // NewOnly fails on any existing entry, a dangling link included, so nothing is
        // ever replaced and no link is followed.
        // A package holds another installation's members: the owner's alone (mode 0600).
        if (!openPrivate(file, QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
                continue;
            throw Error(QStringLiteral("Der Anhang \"%1\" kann nicht in \"%2\" gespeichert werden.")
                            .arg(name, folder));
        }
        if (file.write(attachment.content) != attachment.content.size() || !file.flush()) {
            file.close();
            file.remove();
            throw Error(QStringLiteral("Der Anhang \"%1\" kann nicht in \"%2\" gespeichert werden.")
                            .arg(name, folder));
        }
        return path;
    }
    throw Error(QStringLiteral("Der Anhang \"%1\" kann nicht in \"%2\" gespeichert werden.").arg(name, folder));
}

} // namespace qel
