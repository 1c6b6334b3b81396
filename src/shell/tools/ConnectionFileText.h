#pragma once

#include <QString>

namespace qel {

// The connection file shown in the text editor: the database password never appears.
inline const QString PasswordMask = QStringLiteral("********");

// Whether a file is the connection file (QEL_DB.INI, any case, any folder).
bool IsConnectionFile(const QString& fileName);

// The text with the value of every PASSWORD= line (any case, blanks allowed around the key)
// replaced by the mask; commented lines stay as they are.
QString MaskConnectionPasswords(const QString& text);

// The edited text as it is to be saved: a PASSWORD= line that still shows the mask gets the
// value it had in `original` (the file as it was read) back; a value the user typed stays.
QString UnmaskConnectionPasswords(const QString& edited, const QString& original);

} // namespace qel
