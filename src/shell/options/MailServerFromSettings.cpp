#include "shell/options/MailServerFromSettings.h"

#include "foundation/settings/Storage.h"
#include "shell/options/OptionsValues.h"

#include <algorithm>
#include <limits>

namespace qel {

MailServerSettings SmtpServerSettings(const OptionsValues& values)
{
    MailServerSettings smtp;
    smtp.host = values.smtpServer.trimmed();
    smtp.port = NumberFieldValue(QStringLiteral("Port (E-Mail Versenden)"), values.smtpPort, 1, 65535);
    smtp.user = values.smtpUser;
    smtp.password = values.smtpPassword;
    smtp.authenticate = values.smtpAuth;
    smtp.allowPlain = values.smtpPlain;
    smtp.caFile = values.smtpCaFile;
    TuneSMTP(smtp);
    return smtp;
}

MailServerSettings SmtpServerSettings(const TStorage& vars)
{
    MailServerSettings smtp;
    smtp.host = vars.readString(Settings::SMTPSERVER).trimmed();
    smtp.port = vars.readInt(Settings::SMTPPORT);
    smtp.user = vars.readString(Settings::SMTPUSER);
    smtp.password = vars.readString(Settings::SMTPPW);
    smtp.authenticate = vars.readBool(Settings::SMTPAUTH);
    smtp.allowPlain = vars.readBool(Settings::SMTPPLAIN);
    smtp.caFile = vars.readString(Settings::SMTPCAFILE);
    TuneSMTP(smtp);
    return smtp;
}

MailServerSettings Pop3ServerSettings(const OptionsValues& values)
{
    MailServerSettings pop3;
    pop3.host = values.popServer.trimmed();
    pop3.port = NumberFieldValue(QStringLiteral("Port (E-Mail Empfangen)"), values.popPort, 1, 65535);
    pop3.user = values.myEmail;
    pop3.password = values.popPassword;
    pop3.allowPlain = values.popPlain;
    pop3.caFile = values.popCaFile;
    TunePOP3(pop3);
    return pop3;
}

MailServerSettings Pop3ServerSettings(const TStorage& vars)
{
    MailServerSettings pop3;
    pop3.host = vars.readString(Settings::POPSERVER).trimmed();
    pop3.port = vars.readInt(Settings::POPPORT);
    pop3.user = vars.readString(Settings::MY_EMAIL);
    pop3.password = vars.readString(Settings::POPPW);
    pop3.allowPlain = vars.readBool(Settings::POPPLAIN);
    pop3.caFile = vars.readString(Settings::POPCAFILE);
    TunePOP3(pop3);
    return pop3;
}

std::optional<int> MailTimerInterval(int mode, int minutes)
{
    if (mode != 1)
        return std::nullopt;
    // QTimer takes an int of milliseconds; a huge interval is capped rather than overflowing.
    return int(std::min<qint64>(qint64(minutes) * 60000, std::numeric_limits<int>::max()));
}

} // namespace qel
