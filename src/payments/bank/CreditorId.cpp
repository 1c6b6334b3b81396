/*
 * Validates a SEPA creditor identifier: its form, the German length, then MOD 97, returning the
 * first problem found as a message.
 */
#include "payments/bank/CreditorId.h"

#include "payments/bank/Iban.h"

#include <QRegularExpression>

namespace qel {

QString CreditorIdProblem(const QString& creditorId)
{
    static const QRegularExpression form(QStringLiteral("^[A-Z]{2}[0-9]{2}[A-Za-z0-9]{3}[A-Za-z0-9]{1,28}$"));
    const QString id = creditorId.toUpper();
    if (!form.match(id).hasMatch())
        return QStringLiteral("Die Gläubiger-ID „%1“ hat nicht die Form einer Gläubiger-ID.").arg(creditorId);
    if (id.startsWith(QLatin1String("DE")) && id.size() != 18)
        return QStringLiteral("Die Gläubiger-ID „%1“ muss 18 Zeichen haben.").arg(creditorId);
    QString digits;
    // Rearranged as characters 8 onward, then the country, then the check digits, skipping the
    // business code; letters become 10 to 35, so DE turns into 1314.
    for (const QChar c : id.mid(7) + id.left(2) + id.mid(2, 2))
        digits += c.isDigit() ? QString(c) : QString::number(c.unicode() - u'A' + 10);
    // A remainder of 1, with the check digits included, means they fit.
    if (Mod97Digits(digits) != 1)
        return QStringLiteral("Die Prüfziffern der Gläubiger-ID „%1“ stimmen nicht.").arg(creditorId);
    return {};
}

} // namespace qel
