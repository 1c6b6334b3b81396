#include "exchange/mail/MailServerChecks.h"

#include "exchange/mail/Pop3Mailbox.h"
#include "exchange/mail/SmtpSender.h"
#include "foundation/core/Error.h"
#include "foundation/interaction/Prompter.h"

#include <functional>

namespace qel {

namespace {

bool reportConnection(const std::function<void()>& connect)
{
    try {
        connect();
    } catch (const Error& e) {
        prompter().error(QStringLiteral("Verbindung fehlgeschlagen!, \n") + e.message());
        return false;
    }
    prompter().information(QStringLiteral("Verbindung ok!"));
    return true;
}

} // namespace

bool TestSMTPConnection(const MailServerSettings& smtp)
{
    return reportConnection([&smtp] { testSmtpLogin(smtp); });
}

bool TestPOP3Connection(const MailServerSettings& pop3)
{
    return reportConnection([&pop3] { testPop3Login(pop3); });
}

bool SendTestMail(const MailServerSettings& smtp)
{
    const std::optional<QString> answer =
        prompter().askText(QStringLiteral("Email an:"), QString(), QStringLiteral("Empfängeradresse"));
    if (!answer || answer->trimmed().isEmpty())
        return false;
    try {
        OutgoingMail mail;
        mail.from.address = smtp.user;
        mail.to = parseAddressText(*answer);
        mail.subject = QStringLiteral("Testmail");
        mail.body = QStringLiteral("Testtext");
        sendMail(smtp, mail);
    } catch (const Error& e) {
        prompter().error(e.message());
        return false;
    }
    return true;
}

} // namespace qel
