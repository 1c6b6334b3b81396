#include "exchange/mail/MailSettings.h"

#include "foundation/interaction/Prompter.h"

namespace qel {

void TuneSMTP(MailServerSettings& smtp)
{
    switch (smtp.port) {
    case 465: smtp.tls = TlsMode::Implicit; break;
    case 587: smtp.tls = TlsMode::StartTls; break;
    default: smtp.tls = TlsMode::None; break;
    }
}

void TunePOP3(MailServerSettings& pop3)
{
    pop3.tls = pop3.port == 995 ? TlsMode::Implicit : TlsMode::None;
}

bool CheckSMTPDaten(const MailServerSettings& smtp)
{
    if (!smtp.host.isEmpty() && !smtp.password.isEmpty() && !smtp.user.isEmpty() && smtp.port != 0)
        return true;
    prompter().error(QStringLiteral("Mailversand ist nur mit gültigen SMTP-Daten möglich!\ns. Einstellungen"));
    return false;
}

} // namespace qel
