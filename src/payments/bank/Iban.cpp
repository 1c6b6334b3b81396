#include "payments/bank/Iban.h"

#include "foundation/core/Error.h"

#include <QStringList>

namespace qel {

namespace {

constexpr QChar kBlank = QLatin1Char(' ');

QString withoutBlanks(QString text)
{
    return text.remove(kBlank);
}

// ASCII only: a locale-aware upper-casing would turn some non-Latin letters
// (the dotless i, the long s) into A to Z and let them pass the check.
QString asciiUpper(const QString& text)
{
    QString result = text;
    for (QChar& ch : result) {
        if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'))
            ch = QChar(ch.unicode() - 'a' + 'A');
    }
    return result;
}

bool isUpperLetter(QChar ch)
{
    return ch >= QLatin1Char('A') && ch <= QLatin1Char('Z');
}

bool isDigit(QChar ch)
{
    return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
}

} // namespace

QString FormatIBAN(const QString& iban)
{
    const QString compact = withoutBlanks(iban);
    QStringList groups;
    for (qsizetype i = 0; i < compact.size(); i += 4)
        groups << compact.mid(i, 4);
    return groups.join(kBlank);
}

int Mod97Digits(const QString& digits)
{
    if (digits.isEmpty())
        throw Error(QStringLiteral("'' ist kein gültiger Integerwert."));
    int remainder = 0;
    for (QChar ch : digits) {
        if (!isDigit(ch))
            throw Error(QStringLiteral("'%1' ist kein gültiger Integerwert.").arg(digits));
        remainder = (remainder * 10 + (ch.unicode() - '0')) % 97;
    }
    return remainder;
}

bool CheckIBAN(const QString& iban)
{
    const QString text = asciiUpper(iban);
    if (text.size() < 5 || text.size() > 34)
        return false;
    if (text.startsWith(QLatin1String("DE")) && text.size() != 22)
        return false;

    const QString rearranged = text.mid(4) + text.left(4);
    int q = 0;
    for (QChar ch : rearranged) {
        if (isDigit(ch)) {
            q = (10 * q + (ch.unicode() - '0')) % 97;
        } else if (isUpperLetter(ch)) {
            const int value = ch.unicode() - 55; // A = 10 ... Z = 35: two digits
            q = (10 * q + value / 10) % 97;
            q = (10 * q + value % 10) % 97;
        } else {
            return false;
        }
    }
    return q == 1;
}

QString BuildIBAN(const QString& bic, const QString& bankCode, const QString& account)
{
    if (bic.isEmpty() || bankCode.isEmpty() || account.isEmpty())
        return {};

    const QString country = asciiUpper(bic).mid(4, 2);
    if (country.size() != 2 || !isUpperLetter(country[0]) || !isUpperLetter(country[1]))
        throw Error(QStringLiteral("Die BIC '%1' enthält an der 5. und 6. Stelle kein Länderkennzeichen.").arg(bic));

    const QString accountNumber = withoutBlanks(asciiUpper(account));
    // Only leading zeros may be cut: dropping any other character would name another account.
    qsizetype firstSignificant = 0;
    while (firstSignificant < accountNumber.size() && accountNumber[firstSignificant] == QLatin1Char('0'))
        ++firstSignificant;
    if (accountNumber.size() - firstSignificant > 10)
        throw Error(QStringLiteral("Die Kontonummer '%1' hat mehr als zehn Stellen.").arg(account));
    const QString accountPart = (QStringLiteral("0000000000") + accountNumber).right(10);

    // Letters count case-insensitively, as the check does.
    QString digits;
    for (QChar ch : asciiUpper(bankCode) + accountPart + country + QStringLiteral("00")) {
        if (isUpperLetter(ch))
            digits += QString::number(ch.unicode() - 55);
        else
            digits += ch;
    }
    const int checkDigits = 98 - Mod97Digits(digits);
    const QString check = (QStringLiteral("0") + QString::number(checkDigits)).right(2);

    return country + check + kBlank + bankCode + kBlank + accountPart;
}

} // namespace qel
