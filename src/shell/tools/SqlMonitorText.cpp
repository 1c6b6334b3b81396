/*
 * Turns one traced database call into a single monitor line: masked SQL with whitespace runs
 * collapsed to one space, numbered parameters and the event time in the locale's short format.
 */
#include "shell/tools/SqlMonitorText.h"

#include <QRegularExpression>

namespace qel {

QString SqlMonitorLine(const db::TraceEvent& event, const QLocale& locale)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QString sql = db::maskSecrets(event.sql);
    sql = sql.replace(space, QStringLiteral(" ")).trimmed();
    // Open events count as queries; every other kind shows as Execute.
    QString line = (event.kind == db::TraceEvent::Kind::Open ? QStringLiteral("[Query] ") : QStringLiteral("[Execute] ")) + sql;
    if (!event.parameters.isEmpty()) {
        QStringList values;
        // Numbered from 1, for example "  Parameter: 1=5, 2=abc".
        for (int i = 0; i < event.parameters.size(); ++i)
            values << QStringLiteral("%1=%2").arg(i + 1).arg(event.parameters.at(i));
        line += QStringLiteral("  Parameter: ") + values.join(QStringLiteral(", "));
    }
    return line + QLatin1Char(' ') + locale.toString(event.time, QLocale::ShortFormat);
}

} // namespace qel
