#include "foundation/util/Rounding.h"

#include "foundation/core/Error.h"

#include <QLocale>
#include <QString>
#include <cmath>
#include <limits>

namespace qel {

namespace {

QString outOfRangeMessage(double value)
{
    return QStringLiteral("Der Wert %1 liegt außerhalb des zulässigen Zahlenbereichs.")
        .arg(QString::number(value, 'g', QLocale::FloatingPointShortest));
}

// Adds one to a string of decimal digits.
void incrementDigits(QString& digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != u'9') {
            digits[i] = QChar(digits[i].unicode() + 1);
            return;
        }
        digits[i] = u'0';
    }
    digits.prepend(u'1');
}

// The magnitude of a finite value rounded to `decimals` places, as a digit string D
// meaning D * 10^-decimals. Works on the shortest round-trip decimal text of the value.
QString roundedMagnitudeDigits(double value, int decimals)
{
    const QString text = QString::number(std::fabs(value), 'f', QLocale::FloatingPointShortest);
    const qsizetype point = text.indexOf(u'.');
    const QString integerPart = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point + 1);

    QString digits = integerPart + fraction;
    if (decimals < 0) {
        // Pad so that the places to drop lie within the digits.
        digits.prepend(QString(-decimals, u'0'));
    }
    const qsizetype keep = digits.size() - fraction.size() + decimals;  // at least 1
    if (keep >= digits.size())
        return digits + QString(keep - digits.size(), u'0');

    QString kept = digits.left(keep);
    if (digits.at(keep) >= u'5')
        incrementDigits(kept);
    return kept;
}

bool isAllZeros(const QString& digits)
{
    for (QChar ch : digits) {
        if (ch != u'0')
            return false;
    }
    return true;
}

} // namespace

qint32 RoundHalfUp(double value)
{
    const double rounded = std::round(value);  // halves away from zero
    if (!(rounded >= std::numeric_limits<qint32>::min() && rounded <= std::numeric_limits<qint32>::max()))
        throw Error(outOfRangeMessage(value));
    return static_cast<qint32>(rounded);
}

qint64 RoundInt64(double value)
{
    if (!std::isfinite(value))
        throw Error(outOfRangeMessage(value));
    const QString digits = roundedMagnitudeDigits(value, 0);
    bool ok = false;
    const qint64 result = (value < 0 ? u'-' + digits : digits).toLongLong(&ok);
    if (!ok)
        throw Error(outOfRangeMessage(value));
    return result;
}

double RoundDecimals(int decimals, double value)
{
    if (!std::isfinite(value))
        return value;
    const QString digits = roundedMagnitudeDigits(value, decimals);
    if (isAllZeros(digits))
        return 0.0;
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    return (sign + digits + u'e' + QString::number(-decimals)).toDouble();
}

double RoundCents(double value)
{
    return RoundDecimals(2, value);
}

} // namespace qel
