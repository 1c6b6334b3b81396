#include "exchange/packages/PackagePickup.h"

#include "exchange/mail/AttachmentSaver.h"
#include "exchange/mail/MailConnection.h"
#include "exchange/mail/MimeParser.h"
#include "exchange/mail/Pop3Mailbox.h"
#include "exchange/packages/PackageMail.h"
#include "foundation/core/Error.h"
#include "foundation/util/PrivateFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <memory>

namespace qel {

namespace {

// The import takes the package's key from the name in any case, so the pickup does too.
bool isPackageName(const QString& name)
{
    return name.startsWith(QStringLiteral("QELP"), Qt::CaseInsensitive)
           && name.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive) && name.size() > 8;
}

QString tooLargeMessage(const Pop3Mailbox::Entry& entry, const QString& sender)
{
    const QLocale german(QLocale::German);
    return QStringLiteral("Die Paket-Mail Nr. %1 von %2 ist %3 Bytes groß; Pakete werden bis %4 MB abgeholt. Sie "
                          "wurde nicht abgeholt und bleibt im Postfach.")
        .arg(entry.number)
        .arg(sender, german.toString(entry.size))
        .arg(MaxPackageMailBytes >> 20);
}

} // namespace

PackagePickup CollectPackageMails(const MailServerSettings& pop3, const QString& folder)
{
    PackagePickup pickup;
    std::vector<ReceivedPackage>& received = pickup.packages;
    std::unique_ptr<Pop3Mailbox> box;
    try {
        box = std::make_unique<Pop3Mailbox>(pop3);
    } catch (const Pop3ProtocolError& fault) {
        pickup.serverFault = fault.message();
        return pickup;
    } catch (const Error&) {
        return pickup;
    }
    createPrivateFolder(folder);
    for (const Pop3Mailbox::Entry& entry : box->messages()) {
        bool packageMail = false;
        try {
            const ReceivedMail header = parseMail(box->header(entry.number));
            if (header.subject != PackageMailSubject)
                continue;
            packageMail = true;
            if (entry.size > MaxPackageMailBytes) {
                pickup.problems << tooLargeMessage(entry, header.from.address);
                continue;
            }
            const ReceivedMail mail = parseMail(box->retrieve(entry.number));
            std::vector<ReceivedPackage> saved;
            bool keptBack = false; // an attachment that is no package is not saved
            for (const MailAttachment& attachment : mail.attachments) {
                if (!isPackageName(safeAttachmentName(attachment.fileName))) {
                    keptBack = true;
                    continue;
                }
                saved.push_back({QFileInfo(saveAttachment(attachment, folder)).fileName(), mail.from.address});
            }
            // Deleted on the server only when everything it carried is saved: a mail with
            // anything else attached stays for the user's own mail program.
            if (!keptBack)
                box->remove(entry.number);
            received.insert(received.end(), saved.begin(), saved.end());
        } catch (const Pop3ProtocolError& fault) {
            // The server stopped answering as it should: the session is given up.
            pickup.serverFault = fault.message();
            break;
        } catch (const Error& failure) {
            // A mail that cannot be read or saved stays in the mailbox for the next check; a
            // session the server broke off by sending too much cannot go on.
            if (packageMail || !box->isOpen())
                pickup.problems << QStringLiteral("Die %1 Nr. %2 wurde nicht abgeholt und bleibt im Postfach: %3")
                                       .arg(packageMail ? QStringLiteral("Paket-Mail") : QStringLiteral("Mail"))
                                       .arg(entry.number)
                                       .arg(failure.message());
            if (!box->isOpen())
                break;
        }
    }
    try {
        box->close();
    } catch (const Error&) {
        // The session broke off: the server deletes nothing, the files stay saved.
    }
    return pickup;
}

} // namespace qel
