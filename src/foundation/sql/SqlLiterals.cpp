/*
 * Builds SQL literal text from display values: decimal commas become points, booleans become J or
 * N, German dates are quoted, and single quotes are stripped.
 */
#include "foundation/sql/SqlLiterals.h"

#include <QDate>
#include <QLocale>

namespace qel {

QString SQLFloatStr(const QString& number)
{
    QString text = number;
    // Trailing blanks are cut, so a number that is only blanks counts as empty and gives "0".
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    if (text.contains(QLatin1Char('E'), Qt::CaseInsensitive)) {
        bool ok = false;
        // The German reading is tried first and the C locale second. Text that neither can read
        // becomes 0.0000.
        double value = QLocale(QLocale::German).toDouble(text, &ok);
        if (!ok)
            value = QLocale::c().toDouble(text, &ok);
        text = QString::number(ok ? value : 0.0, 'f', 4);
    }
    if (text.isEmpty())
        return QStringLiteral("0");
    return text.replace(QLatin1Char(','), QLatin1Char('.'));
}

QString BoolToJN(bool value)
{
    return value ? QStringLiteral("J") : QStringLiteral("N");
}

QString SQLDateStr(const QString& date)
{
    if (date.isEmpty())
        return QStringLiteral("NULL");
    // Both the zero-padded "01.02.2024" and the short "1.2.2024" pass. The date is returned as
    // given, not reformatted.
    for (const auto* format : {"dd.MM.yyyy", "d.M.yyyy"}) {
        if (QDate::fromString(date, QLatin1String(format)).isValid())
            return QLatin1Char('\'') + date + QLatin1Char('\'');
    }
    return QStringLiteral("NULL");
}

QString StripQuotes(const QString& text)
{
    return QString(text).remove(QLatin1Char('\''));
}

} // namespace qel
