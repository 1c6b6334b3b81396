#pragma once

#include "exchange/mail/MailSettings.h"

namespace qel {

class AppContext;

// The mailbox check ("Briefkasten leeren", the start-up check and the mail timer): collects
// the package mails into the package folder, names the package mails it left in the mailbox
// (too large, unreadable), lists the packages with their senders and, on "Ja", opens the
// import window with them. A check that is running is not entered again. A check the user
// started ("Briefkasten leeren") also says when the server does not answer as a POP3 server
// should; the start-up check and the mail timer's stay silent about it.
void CheckForXMLDP(AppContext& context, const MailServerSettings& pop3, bool startedByUser = false);

} // namespace qel
