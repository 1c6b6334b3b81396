/*
 * Builds file names from arbitrary names, and their paths inside one folder.
 */
#include "reports/ReportFileNames.h"

#include <QDir>

namespace qel::reports {

QString safeFileName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name.trimmed())
        out += (c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u'.') ? c : QChar(u'_');
    // Dropping leading dots turns ".." into an empty name, which then becomes "Report".
    while (out.startsWith(u'.'))
        out.remove(0, 1);
    return out.isEmpty() ? QStringLiteral("Report") : out;
}

QString safeFilePath(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(safeFileName(name));
}

} // namespace qel::reports
