#pragma once

#include "exchange/mail/MailMessage.h"
#include "exchange/mail/MailSettings.h"

namespace qel {

// Sends the mail over SMTP with the connection data (TLS mode as set by TuneSMTP or by
// hand). The envelope goes to every address of To, Cc and Bcc. Throws qel::Error with the
// German description of what failed; nothing is retried.
void sendMail(const MailServerSettings& smtp, const OutgoingMail& mail);

// Connects, secures the connection as set and logs in (when authentication is on), then
// says goodbye. Throws qel::Error like sendMail.
void testSmtpLogin(const MailServerSettings& smtp);

} // namespace qel
