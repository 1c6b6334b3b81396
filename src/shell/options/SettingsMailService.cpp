#include "shell/options/SettingsMailService.h"

#include "exchange/mail/MailSettings.h"
#include "foundation/core/Error.h"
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

} // namespace qel
