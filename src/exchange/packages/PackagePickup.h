#pragma once

#include "exchange/mail/MailSettings.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace qel {

// A package archive collected from the mailbox: its file name in the package folder and the
// address of its sender.
struct ReceivedPackage {
    QString file;
    QString sender;
};

// A package mail is fetched up to this size (as the mailbox lists it): far above what a
// federation sends (all data of a club of 2,000 members zip to 0.6 MB) and what mail servers
// carry, far below a seat's memory, which holds a mail four to five times over while it is
// fetched and read.
inline constexpr qint64 MaxPackageMailBytes = qint64(100) << 20;

struct PackagePickup {
    std::vector<ReceivedPackage> packages;
    // One German sentence per package mail that stays in the mailbox for a reason the user
    // must hear: too large, not readable, not saved, or a server that sent more than it
    // announced (which ends the pickup).
    QStringList problems;
    // Set when the server at the mailbox's address does not answer as a POP3 server should (an
    // SMTP server's greeting, lines without CR LF, silence): what it did. A pickup the user
    // started tells it; the timed check stays silent, as for a server it cannot reach.
    QString serverFault;
};

// Collects the package mails of the mailbox: every mail whose subject is exactly
// "QEL_XML_DP" gives its attachments named "QELP…zip", saved into `folder` beside existing
// files (saveAttachment), and is deleted on the server once all of them were saved. Other
// mails stay untouched, and so does a package mail that is larger than MaxPackageMailBytes
// (it is not fetched) or whose attachments could not be read or saved; each is named in the
// problems. A mailbox that cannot be reached gives nothing (the check ends silently); one whose
// server does not speak POP3 is given up within seconds, with serverFault set.
PackagePickup CollectPackageMails(const MailServerSettings& pop3, const QString& folder);

} // namespace qel
