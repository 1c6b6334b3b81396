#pragma once

#include "exchange/mail/MailMessage.h"

#include <QByteArray>

namespace qel {

// The mail as MIME text with CRLF line ends, ready for SMTP: subject and names encoded per
// RFC 2047, body text/plain in UTF-8 quoted-printable, each attachment base64 with its file
// name (RFC 2231 where it is not plain ASCII). Blind copies stay out of the header.
// Throws qel::Error when an address is unusable or an attachment cannot be read.
QByteArray composeMail(const OutgoingMail& mail);

} // namespace qel
