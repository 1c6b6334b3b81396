#pragma once

#include "exchange/mail/MailMessage.h"

#include <QByteArray>

namespace qel {

// Reads a mail as it comes from a mailbox (whole, or only its header as from TOP n 0):
// subject and names decoded to Unicode, the first plain-text part as body, and every part
// that is an attachment or carries a file name, decoded to its bytes.
// Throws qel::Error when the text is not a mail at all, when it is cut off (a multipart
// without its closing boundary) or when a base64 part is damaged: such a mail is reported,
// never read with parts missing or wrong.
ReceivedMail parseMail(const QByteArray& raw);

} // namespace qel
