#include "shell/options/MailServerFromSettings.h"

#include "foundation/settings/Storage.h"
#include "shell/options/OptionsValues.h"

#include <algorithm>
#include <limits>

namespace qel {

namespace {

// What both servers have, from the dialog's fields (a bad port throws qel::Error naming it).
MailServerSettings serverSettings(const QString& host, const QString& portField, const QString& port,
                                  const QString& user, const QString& password, bool allowPlain, const QString& caFile)
{
    MailServerSettings server;
    server.host = host.trimmed();
    server.port = NumberFieldValue(portField, port, 1, 65535);
    server.user = user;
    server.password = password;
    server.allowPlain = allowPlain;
    server.caFile = caFile;
    return server;
}

} // namespace

MailServerSettings SmtpServerSettings(const OptionsValues& values)
{
    MailServerSettings smtp =
        serverSettings(values.smtpServer, QStringLiteral("Port (E-Mail Versenden)"), values.smtpPort, values.smtpUser,
                       values.smtpPassword, values.smtpPlain, values.smtpCaFile);
    smtp.authenticate = values.smtpAuth;
    TuneSMTP(smtp);
    return smtp;
}

// The store holds what the dialog's fields hold and is read as the dialog reads it.
MailServerSettings SmtpServerSettings(const TStorage& vars)
{
    return SmtpServerSettings(LoadOptionsValues(vars));
}

MailServerSettings Pop3ServerSettings(const OptionsValues& values)
{
    MailServerSettings pop3 =
        serverSettings(values.popServer, QStringLiteral("Port (E-Mail Empfangen)"), values.popPort, values.myEmail,
                       values.popPassword, values.popPlain, values.popCaFile);
    TunePOP3(pop3);
    return pop3;
}

MailServerSettings Pop3ServerSettings(const TStorage& vars)
{
    return Pop3ServerSettings(LoadOptionsValues(vars));
}

std::optional<int> MailTimerInterval(int mode, int minutes)
{
    if (mode != 1)
        return std::nullopt;
    // QTimer takes an int of milliseconds; a huge interval is capped rather than overflowing.
    return int(std::min<qint64>(qint64(minutes) * 60000, std::numeric_limits<int>::max()));
}

} // namespace qel
