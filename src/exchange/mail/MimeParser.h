#pragma once

#include "exchange/mail/MailMessage.h"

#include <QByteArray>

namespace qel {

// Reads a mail as it comes from a mailbox (whole, or only its header as from TOP n 0):
// subject and names decoded to Unicode, the first plain-text part as body, and every part
// that is an attachment or carries a file name, decoded to its bytes.
// Throws qel::Error when the text is not a mail at all, when it is cut off (a multipart
// without its closing boundary) or when a base64 part is damaged: such a mail is reported,
// never read with parts missing or wrong. A mail of more than MaxMailParts parts is refused
// naming their count before GMime reads it (GMime builds every part first, and a mail of many
// tiny parts takes many times its size so).
ReceivedMail parseMail(const QByteArray& raw);

// A package mail carries one archive; mails of a few parts more (a text, a signature, nested
// alternatives) are read alike.
inline constexpr qint64 MaxMailParts = 1000;

// The parts of a mail as GMime would build them, counted in one pass over its text without
// building any: each line that opens a part of a multipart (its boundary as the multipart's
// header declares it, plainly or in the split and encoded form) and each mail carried in
// another. Never fewer than GMime builds; its memory is that of the declared boundaries.
qint64 countMailParts(const QByteArray& raw);

} // namespace qel
