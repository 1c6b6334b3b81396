#pragma once

#include <QString>

namespace qel {

// The subject that marks a package mail sent by SMTP; the mailbox pickup collects mails with
// exactly this subject.
inline const QString PackageMailSubject = QStringLiteral("QEL_XML_DP");

// Subject and body of a package handed to the user's mail program.
QString PackageClientMailSubject();
QString PackageClientMailBody(const QString& myEmail);
// Body of a package mail sent directly by SMTP.
QString PackageSmtpMailBody(const QString& myEmail);

} // namespace qel
