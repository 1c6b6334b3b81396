#include "shell/options/MailServerFromSettings.h"

#include "foundation/settings/Storage.h"
#include "shell/options/OptionsValues.h"

#include <algorithm>
#include <limits>

namespace qel {

namespace {

const QString QEL = QStringLiteral("QEL");

} // namespace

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
    smtp.host = vars.readString(QEL, QStringLiteral("SMTPSERVER")).trimmed();
    smtp.port = vars.readInt(QEL, QStringLiteral("SMTPPORT"));
    smtp.user = vars.readString(QEL, QStringLiteral("SMTPUSER"));
    smtp.password = vars.readString(QEL, QStringLiteral("SMTPPW"));
    smtp.authenticate = vars.readBool(QEL, QStringLiteral("SMTPAUTH"));
    smtp.allowPlain = vars.readBool(QEL, QStringLiteral("SMTPPLAIN"));
    smtp.caFile = vars.readString(QEL, QStringLiteral("SMTPCAFILE"));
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
    pop3.host = vars.readString(QEL, QStringLiteral("POPSERVER")).trimmed();
    pop3.port = vars.readInt(QEL, QStringLiteral("POPPORT"));
    pop3.user = vars.readString(QEL, QStringLiteral("MY_EMAIL"));
    pop3.password = vars.readString(QEL, QStringLiteral("POPPW"));
    pop3.allowPlain = vars.readBool(QEL, QStringLiteral("POPPLAIN"));
    pop3.caFile = vars.readString(QEL, QStringLiteral("POPCAFILE"));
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
