#include "shell/options/SettingsMailService.h"

#include "exchange/mail/MailAddress.h"
#include "exchange/mail/MailMessage.h"
#include "exchange/mail/MailSettings.h"
#include "exchange/mail/SmtpSender.h"
#include "foundation/core/Error.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/Storage.h"
#include "shell/options/MailServerFromSettings.h"

namespace qel {

bool SettingsMailService::CheckSMTPDaten()
{
    MailServerSettings smtp;
    try {
        smtp = SmtpServerSettings(m_vars);
    } catch (const Error&) {
        // A port the store holds that is no port counts as none: the check names the settings.
        smtp.port = 0;
    }
    return qel::CheckSMTPDaten(smtp);
}

void SettingsMailService::send(const MailRequest& request)
{
    const MailServerSettings smtp = SmtpServerSettings(m_vars);
    OutgoingMail mail;
    mail.from.address = smtp.user;
    // One address, or several separated by "," (a package goes to its whole mailing list).
    // An address that is none refuses this mail alone.
    try {
        mail.to = parseAddressText(request.to);
    } catch (const Error& e) {
        throw MailRecipientError(e.message());
    }
    if (mail.to.isEmpty())
        throw MailRecipientError(QStringLiteral("Die Mail hat keinen Empfänger."));
    mail.subject = request.subject;
    mail.body = request.body;
    mail.attachments = request.attachments;
    try {
        mail.requestReadReceipt = m_vars.readBool(Settings::SMTPEMPFBEST);
    } catch (const Error&) {
        mail.requestReadReceipt = false; // a store without the program's keys
    }
    sendMail(smtp, mail);
}

} // namespace qel
