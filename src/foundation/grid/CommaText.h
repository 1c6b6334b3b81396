#pragma once

#include <QString>
#include <QStringList>

namespace qel {

// The comma-text convention the stored grid layouts are written in: items separated by
// commas; an item holding a blank, a comma, a double quote or a control character is
// enclosed in double quotes with inner quotes doubled. On reading, unquoted blanks also
// separate items and a trailing comma adds an empty last item.
QString joinCommaText(const QStringList& items);
QStringList splitCommaText(const QString& text);

} // namespace qel
