#include "payments/bank/Iban.h"

#include "foundation/core/Error.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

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

// ISO 13616 check digits lie between 02 and 98 (00, 01 and 99 give the sums of 97, 98 and 02);
// for an IBAN in upper case with digits in places 3 and 4.
bool checkDigitsInRange(const QString& text)
{
    const int digits = (text[2].unicode() - '0') * 10 + (text[3].unicode() - '0');
    return digits >= 2 && digits <= 98;
}

bool isBlankOfAnyKind(QChar ch)
{
    return ch.isSpace() || ch == QChar(0x00A0) || ch == QChar(0x202F) || ch == QChar(0x2007) || ch == QChar(0x200B)
        || ch == QChar(0x200C) || ch == QChar(0x200D) || ch == QChar(0x2060) || ch == QChar(0xFEFF);
}

// The lengths of the IBAN registry (ISO 13616) for the countries a club's members and
// creditors bank with.
const QHash<QString, int>& ibanLengths()
{
    static const QHash<QString, int> lengths = {
        {"AD", 24}, {"AE", 23}, {"AL", 28}, {"AT", 20}, {"AZ", 28}, {"BA", 20}, {"BE", 16}, {"BG", 22},
        {"BH", 22}, {"BR", 29}, {"BY", 28}, {"CH", 21}, {"CR", 22}, {"CY", 28}, {"CZ", 24}, {"DE", 22},
        {"DK", 18}, {"DO", 28}, {"EE", 20}, {"EG", 29}, {"ES", 24}, {"FI", 18}, {"FO", 18}, {"FR", 27},
        {"GB", 22}, {"GE", 22}, {"GI", 23}, {"GL", 18}, {"GR", 27}, {"GT", 28}, {"HR", 21}, {"HU", 28},
        {"IE", 22}, {"IL", 23}, {"IQ", 23}, {"IS", 26}, {"IT", 27}, {"JO", 30}, {"KW", 30}, {"KZ", 20},
        {"LB", 28}, {"LC", 32}, {"LI", 21}, {"LT", 20}, {"LU", 20}, {"LV", 21}, {"MC", 27}, {"MD", 24},
        {"ME", 22}, {"MK", 19}, {"MR", 27}, {"MT", 31}, {"MU", 30}, {"NL", 18}, {"NO", 15}, {"PK", 24},
        {"PL", 28}, {"PS", 29}, {"PT", 25}, {"QA", 29}, {"RO", 24}, {"RS", 22}, {"SA", 24}, {"SC", 31},
        {"SE", 24}, {"SI", 19}, {"SK", 24}, {"SM", 27}, {"ST", 25}, {"SV", 28}, {"TL", 23}, {"TN", 24},
        {"TR", 26}, {"UA", 29}, {"VA", 22}, {"VG", 24}, {"XK", 20},
    };
    return lengths;
}

} // namespace

QString NormalizeIBAN(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (QChar ch : text)
        if (!isBlankOfAnyKind(ch))
            result += ch;
    return asciiUpper(result);
}

int IbanLengthOf(const QString& countryCode)
{
    return ibanLengths().value(asciiUpper(countryCode), 0);
}

QString IbanProblem(const QString& iban)
{
    if (iban.isEmpty() || CheckIBAN(iban))
        return {};
    const QString text = asciiUpper(iban);
    for (QChar ch : text)
        if (!isDigit(ch) && !isUpperLetter(ch))
            return QStringLiteral("Die IBAN enthält das Zeichen \"%1\"; erlaubt sind nur Buchstaben und Ziffern.")
                .arg(ch == QLatin1Char(' ') ? QStringLiteral("Leerzeichen") : QString(ch));
    if (text.size() < 2 || !isUpperLetter(text[0]) || !isUpperLetter(text[1]))
        return QStringLiteral("Eine IBAN beginnt mit den zwei Buchstaben ihres Landes (z. B. DE).");
    const QString country = text.left(2);
    const int wanted = IbanLengthOf(country);
    if (wanted > 0 && text.size() != wanted)
        return QStringLiteral("Eine IBAN aus %1 hat %2 Stellen, diese hat %3.").arg(country).arg(wanted).arg(text.size());
    if (text.size() < 5 || text.size() > 34)
        return QStringLiteral("Eine IBAN hat 5 bis 34 Stellen, diese hat %1.").arg(text.size());
    if (!isDigit(text[2]) || !isDigit(text[3]))
        return QStringLiteral("Nach dem Land folgen in einer IBAN zwei Prüfziffern.");
    if (!checkDigitsInRange(text))
        return QStringLiteral("Die Prüfziffern einer IBAN liegen zwischen 02 und 98, diese hat %1.").arg(text.mid(2, 2));
    return QStringLiteral("Die Prüfziffern passen nicht zu den übrigen Stellen; vermutlich ist eine Stelle falsch "
                          "oder es sind zwei vertauscht.");
}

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
    // The sum alone lets letters in the places of country or check digits, check digits out of
    // range and a length of another country pass; the banks refuse such an IBAN, their schemas
    // refuse the first kind even in a file.
    if (!isUpperLetter(text[0]) || !isUpperLetter(text[1]) || !isDigit(text[2]) || !isDigit(text[3]))
        return false;
    if (!checkDigitsInRange(text))
        return false;
    const int wanted = IbanLengthOf(text.left(2));
    if (wanted > 0 && text.size() != wanted)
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
    // A German bank code has eight digits; anything else would give an IBAN of another bank
    // or none the bank takes.
    if (bankCode.size() != 8 || !std::all_of(bankCode.begin(), bankCode.end(), isDigit))
        throw Error(QStringLiteral("Die Bankleitzahl \"%1\" hat nicht genau acht Ziffern; daraus lässt sich keine IBAN "
                                   "berechnen.")
                        .arg(bankCode));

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
