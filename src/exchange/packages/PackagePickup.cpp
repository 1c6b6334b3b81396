#include "exchange/packages/PackagePickup.h"

#include "exchange/mail/AttachmentSaver.h"
#include "exchange/mail/MimeParser.h"
#include "exchange/mail/Pop3Mailbox.h"
#include "exchange/packages/PackageMail.h"
#include "foundation/core/Error.h"
#include "foundation/util/PrivateFile.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace qel {

namespace {

// The import takes the package's key from the name in any case, so the pickup does too.
bool isPackageName(const QString& name)
{
    return name.startsWith(QStringLiteral("QELP"), Qt::CaseInsensitive)
           && name.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive) && name.size() > 8;
}

} // namespace

std::vector<ReceivedPackage> CollectPackageMails(const MailServerSettings& pop3, const QString& folder)
{
    std::vector<ReceivedPackage> received;
    std::unique_ptr<Pop3Mailbox> box;
    try {
        box = std::make_unique<Pop3Mailbox>(pop3);
    } catch (const Error&) {
        return received;
    }
    createPrivateFolder(folder);
    for (const Pop3Mailbox::Entry& entry : box->messages()) {
        try {
            if (parseMail(box->header(entry.number)).subject != PackageMailSubject)
                continue;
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
        } catch (const Error&) {
            // A mail that cannot be read or saved stays in the mailbox for the next check.
            continue;
        }
    }
    try {
        box->close();
    } catch (const Error&) {
        // The session broke off: the server deletes nothing, the files stay saved.
    }
    return received;
}

} // namespace qel
