#pragma once

#include "exchange/mail/MailSettings.h"

#include <QString>

#include <vector>

namespace qel {

// A package archive collected from the mailbox: its file name in the package folder and the
// address of its sender.
struct ReceivedPackage {
    QString file;
    QString sender;
};

// Collects the package mails of the mailbox: every mail whose subject is exactly
// "QEL_XML_DP" gives its attachments named "QELP…zip", saved into `folder` beside existing
// files (saveAttachment), and is deleted on the server once all of them were saved. Other
// mails stay untouched, and so does a mail whose attachments could not be saved. A mailbox
// that cannot be reached gives nothing (the check ends silently).
std::vector<ReceivedPackage> CollectPackageMails(const MailServerSettings& pop3, const QString& folder);

} // namespace qel
