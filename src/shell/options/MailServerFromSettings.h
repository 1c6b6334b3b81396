#pragma once

#include "exchange/mail/MailSettings.h"

#include <optional>

namespace qel {

class TStorage;
struct OptionsValues;

// The connection data of the mail sender: host SMTPSERVER, port SMTPPORT, user SMTPUSER,
// password SMTPPW, login when SMTPAUTH, TLS by the port (TuneSMTP), plain login only when
// SMTPPLAIN allows it, the trusted certificates of SMTPCAFILE.
// From the settings dialog's fields or from the store, which is read as the dialog reads it
// (a bad port throws qel::Error naming the field).
MailServerSettings SmtpServerSettings(const OptionsValues& values);
MailServerSettings SmtpServerSettings(const TStorage& vars);

// The mailbox: host POPSERVER, port POPPORT, user MY_EMAIL, password POPPW, TLS by the port
// (TunePOP3), POPPLAIN and POPCAFILE alike.
MailServerSettings Pop3ServerSettings(const OptionsValues& values);
MailServerSettings Pop3ServerSettings(const TStorage& vars);

// The mail timer for the mailbox mode: in mode 1 ("Zyklisch im Intervall") every `minutes`
// minutes, in milliseconds; in every other mode no timer (std::nullopt).
std::optional<int> MailTimerInterval(int mode, int minutes);

} // namespace qel
