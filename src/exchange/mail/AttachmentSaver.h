#pragma once

#include "exchange/mail/MailMessage.h"

#include <QString>

namespace qel {

// The file name a mail gives its attachment, reduced to a plain base name that is safe as a
// file in one folder: folders ("/" and "\") cut away, control and invisible format characters
// (direction overrides, zero-width marks) removed; "." , ".." and an empty name become "Anhang".
QString safeAttachmentName(const QString& mailFileName);

// Writes the attachment into folder under its safe name. An existing file is never
// replaced: the name then gets " (2)", " (3)", ... before its extension. Returns the full
// name of the file written; throws qel::Error when it cannot be written.
QString saveAttachment(const MailAttachment& attachment, const QString& folder);

} // namespace qel
