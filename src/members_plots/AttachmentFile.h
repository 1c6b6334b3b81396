#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace qel {

// A document for an attachment: its type ("BMP", "JPG", "JPEG" or "PDF") and bytes.
struct AttachmentFile {
    QString ext;
    QByteArray bytes;
};

// The type of a file name by its extension, upper case without the point; empty when the
// extension is not one of the four allowed.
QString AttachmentType(const QString& fileName);
// True when the bytes are what the type says: a picture that loads as one, a PDF that starts
// as one.
bool ContentMatches(const QString& ext, const QByteArray& bytes);
// Reads and checks a file. std::nullopt with the German message in `error` when the type is
// not allowed, the content does not match it, or the file cannot be read.
std::optional<AttachmentFile> ReadAttachmentFile(const QString& path, QString* error = nullptr);

// The message for a file of another type.
inline const char* const kAttachmentTypesOnly = "Zulässig sind hier nur BMP- oder JPG- oder PDF-Dateien";

} // namespace qel
