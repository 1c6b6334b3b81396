#pragma once

#include "foundation/core/Error.h"

#include <QString>
#include <QStringList>

namespace qel {

// A mail refused for its recipient alone: the address fails the check, or the server refuses
// the recipient. The connection and the login were fine, so a run of mails goes on with the
// next one; any other failure of send() (connection, encryption, login) ends a run.
class MailRecipientError : public Error {
public:
    using Error::Error;
};

// One mail a subsystem sends with the user's stored mail settings.
struct MailRequest {
    QString to;              // the recipient's address
    QString subject;
    QString body;            // plain text; it goes out in UTF-8
    QStringList attachments; // full file names, attached under their file names
};

// The program's mail sender as the subsystems reach it (AppContext::mail()): invoice mails and
// serial mails check the sender's settings through it before they prepare anything, and send
// through it, so no subsystem needs the mail transport itself.
class MailService {
public:
    virtual ~MailService() = default;

    // TfMain.CheckSMTPDaten: true when server, user and password of the sender are set and
    // its port is not 0; otherwise shows "Mailversand ist nur mit gültigen SMTP-Daten
    // möglich!" (and where to set them) and returns false.
    virtual bool CheckSMTPDaten() = 0;
    // Sends one mail from the SMTP user, connecting and disconnecting for it, with a read
    // receipt asked for when SMTPEMPFBEST is set. Throws qel::Error with the German message of
    // what failed (never carrying the password), MailRecipientError where only the recipient
    // was refused.
    virtual void send(const MailRequest& mail) = 0;
};

} // namespace qel
