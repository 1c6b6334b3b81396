#pragma once

#include "exchange/mail/MailSettings.h"

namespace qel {

// The settings dialog's mail buttons. The caller fills the connection data from the page
// (TLS mode by TuneSMTP / TunePOP3); messages go through the prompter.

// "Verbindung testen" for sending: connects and logs in; shows "Verbindung ok!" or
// "Verbindung fehlgeschlagen!, " and the reason. True when the connection stood.
bool TestSMTPConnection(const MailServerSettings& smtp);
// "Verbindung testen" for the mailbox, alike.
bool TestPOP3Connection(const MailServerSettings& pop3);

// "Testmail senden": asks for the recipient ("Email an:"); an empty answer or cancel does
// nothing. Sends "Testmail" / "Testtext" from the user name to the address(es) typed;
// a failure is shown as an error. True when the mail was sent.
bool SendTestMail(const MailServerSettings& smtp);

} // namespace qel
