#pragma once

namespace qel {

// The program's mail sender as the subsystems reach it (AppContext::mail()): invoice mails and
// serial mails check the sender's settings through it before they prepare anything.
class MailService {
public:
    virtual ~MailService() = default;

    // TfMain.CheckSMTPDaten: true when server, user and password of the sender are set and
    // its port is not 0; otherwise shows "Mailversand ist nur mit gültigen SMTP-Daten
    // möglich!" (and where to set them) and returns false.
    virtual bool CheckSMTPDaten() = 0;
};

} // namespace qel
