#include "exchange/sheetimport/ImportValues.h"

#include "foundation/core/DateInput.h"

#include <QLocale>
#include <QRegularExpression>

namespace qel::exchange {

namespace {

QString withoutTrailingBlanks(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

// A date as typed, also with a time behind it (spreadsheet date-time cells).
std::optional<QDate> readImportDate(const QString& text, QString* error)
{
    const QString trimmed = text.trimmed();
    std::optional<QDate> date = parseDateInput(trimmed, error);
    if (!date && trimmed.contains(QLatin1Char(' ')))
        date = parseDateInput(trimmed.section(QLatin1Char(' '), 0, 0), error);
    return date;
}

// The code points of a text; a surrogate pair is one character.
qsizetype codePointCount(const QString& text)
{
    qsizetype count = text.size();
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate()) {
            --count;
            ++i;
        }
    }
    return count;
}

} // namespace

QString memoValue(const QString& text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    const qsizetype length = codePointCount(text);
    if (length <= limit)
        return text;
    // The first characters, a pair never split.
    qsizetype end = 0;
    for (qsizetype taken = 0; taken < MemoValuePrefix && end < text.size(); ++taken)
        end += (text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate()) ? 2 : 1;
    const QString count = QStringLiteral(" (%1 Zeichen)").arg(QLocale(QLocale::German).toString(length));
    return end < text.size() ? text.left(end) + QStringLiteral("…") + count : text + count;
}

std::optional<QString> decimalText(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^([+-]?)(\\d*)(?:[.,](\\d*))?$"));
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch match = number.match(trimmed);
    if (!match.hasMatch() || (match.captured(2).isEmpty() && match.captured(3).isEmpty()))
        return std::nullopt;
    QString whole = match.captured(2).isEmpty() ? QStringLiteral("0") : match.captured(2);
    QString result = match.captured(1) == QLatin1String("-") ? QStringLiteral("-") + whole : whole;
    if (!match.captured(3).isEmpty())
        result += QLatin1Char('.') + match.captured(3);
    return result;
}

std::optional<Value> importKey(const QString& text, QString* why)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d{1,10}$"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return Value();
    bool ok = false;
    const qint64 key = trimmed.toLongLong(&ok);
    if (!whole.match(trimmed).hasMatch() || !ok || key > 2147483647LL || key < -2147483648LL) {
        if (why)
            *why = QStringLiteral("„%1“ ist keine ganze Zahl").arg(memoValue(trimmed));
        return std::nullopt;
    }
    return Value(key);
}

std::optional<Value> importNumber(const QString& text, QString* why)
{
    const QString trimmed = withoutTrailingBlanks(text);
    if (trimmed.trimmed().isEmpty())
        return Value(QStringLiteral("0"));
    const std::optional<QString> decimal = decimalText(trimmed);
    if (!decimal) {
        if (why)
            *why = QStringLiteral("„%1“ ist keine Zahl").arg(memoValue(trimmed.trimmed()));
        return std::nullopt;
    }
    return Value(*decimal);
}

std::optional<Value> importDate(const QString& text, QString* why)
{
    if (text.trimmed().isEmpty())
        return Value();
    QString error;
    const std::optional<QDate> date = readImportDate(text, &error);
    if (!date) {
        if (why)
            *why = QStringLiteral("„%1“ ist kein gültiges Datum").arg(memoValue(text.trimmed()));
        return std::nullopt;
    }
    return Value(*date);
}

Value importText(const QString& text, bool trimEnd, const QString& whenEmpty)
{
    QString value = trimEnd ? withoutTrailingBlanks(text) : text;
    if (value.isEmpty())
        value = whenEmpty;
    value.replace(QLatin1Char('|'), QStringLiteral("\r\n"));
    return Value(value);
}

Value importPostalCode(const QString& text)
{
    QString code = withoutTrailingBlanks(text);
    while (code.size() < 5)
        code.prepend(QLatin1Char('0'));
    if (code == QLatin1String("00000"))
        return Value();
    return Value(code);
}

std::optional<Value> importSinceDate(const QString& text, QString* why, const QDate& today)
{
    const QString trimmed = text.trimmed();
    if (trimmed == QLatin1String("-"))
        return Value();
    if (trimmed.isEmpty())
        return Value(today);
    return importDate(trimmed, why);
}

Value importGroupList(const QString& text)
{
    QString groups = withoutTrailingBlanks(text);
    if (groups.isEmpty())
        return Value(QString());
    if (!groups.endsWith(QLatin1Char(',')))
        groups += QLatin1Char(',');
    return Value(groups);
}

QString importMeterNumber(const QString& text)
{
    QString number = text;
    if (number.startsWith(QLatin1String("z_")))
        number = number.mid(2);
    return withoutTrailingBlanks(number);
}

Value importYear(const QString& text)
{
    bool ok = false;
    const int year = text.trimmed().toInt(&ok);
    if (!ok || year < 1)
        return Value();
    return Value(year);
}

} // namespace qel::exchange
