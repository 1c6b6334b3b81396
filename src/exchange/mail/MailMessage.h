#pragma once

#include "exchange/mail/MailAddress.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace qel {

// A mail to send: plain-text body and files as attachments.
struct OutgoingMail {
    MailAddress from;
    QList<MailAddress> to;
    QList<MailAddress> cc;
    QList<MailAddress> bcc; // envelope only, never in the header
    QString subject;
    QString body;
    // Full file names; each is attached under its file name without folder.
    QStringList attachments;
    // Asks the recipient's program for a read receipt to the sender.
    bool requestReadReceipt = false;
};

// A file carried in a mail, decoded.
struct MailAttachment {
    QString fileName; // as the mail names it; see safeAttachmentName before using it as a path
    QString mimeType;
    QByteArray content;
};

// A mail read from a mailbox, decoded to Unicode text and bytes.
struct ReceivedMail {
    QString subject;
    MailAddress from;
    QList<MailAddress> to;
    QDateTime date;
    QString body; // the first plain-text part that is not an attachment
    QList<MailAttachment> attachments;
};

} // namespace qel
