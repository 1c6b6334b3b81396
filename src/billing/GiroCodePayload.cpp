/*
 * Turns an invoice's payee, IBAN, BIC, amount and remittance text into the fields of an EPC
 * payment QR code. Each value is first cleaned into one element. The values are then checked in a
 * fixed order: the first failure becomes the reason and clears all fields. Only a code that passes
 * gets its remittance, fitted last into the room the other elements leave.
 */
#include "billing/GiroCodePayload.h"

#include "payments/bank/Iban.h"

namespace qel {

namespace {

// One element of the payload: line breaks and surrounding blanks do not belong in it.
QString element(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c == u'\n' || c == u'\r' || c == u'\t')
            c = u' ';
    return out.trimmed();
}

// The first `count` characters (code points), never half a surrogate pair.
QString leftCharacters(const QString& text, int count)
{
    qsizetype end = 0;
    // Counts code points, not UTF-16 units: a character outside the BMP moves end by 2, so count 2
    // over a letter and such a character gives left(3).
    for (int n = 0; n < count && end < text.size(); ++n)
        end += (text[end].isHighSurrogate() && end + 1 < text.size()) ? 2 : 1;
    return text.left(end);
}

// The longest start of `text` whose UTF-8 form has at most `bytes` bytes, cut between characters.
QString fittingBytes(const QString& text, qsizetype bytes)
{
    QString out = text;
    // A trailing low surrogate is chopped together with its high half; with `bytes` at 0 or less
    // the result is empty.
    while (!out.isEmpty() && out.toUtf8().size() > bytes)
        out.chop(out.size() >= 2 && out.back().isLowSurrogate() ? 2 : 1);
    return out;
}

const Money LeastAmount = Money::fromCents(1);
const Money LargestAmount = Money::fromCents(99'999'999'999);

} // namespace

GiroCode GiroCodePayload(const GiroCodeInput& input)
{
    GiroCode code;
    tGiroCode& f = code.fields;
    // Blanks are removed before the length check, so "ABCD EF GH" counts as 8; any other length
    // leaves the BIC empty without refusing the code.
    QString bic = element(input.bic).remove(u' ').toUpper();
    f.BIC = (bic.size() == 8 || bic.size() == 11) ? bic : QString();
    f.NAMEZE = leftCharacters(element(input.payeeName), 70);
    f.IBANZE = NormalizeIBAN(input.iban);
    const Money amount = input.amount.roundedToCents();
    f.EUR = QStringLiteral("EUR") + amount.toShortString(QLatin1Char('.'));
    f.ZWECK.clear();
    f.REF.clear();

    if (f.IBANZE.isEmpty())
        code.problem = QStringLiteral("Kein Girocode: IBAN des Absenders fehlt");
    else if (!CheckIBAN(f.IBANZE))
        code.problem = QStringLiteral("Kein Girocode: IBAN des Absenders ungültig");
    else if (f.NAMEZE.isEmpty())
        code.problem = QStringLiteral("Kein Girocode: Name des Absenders fehlt");
    else if (amount < LeastAmount)
        code.problem = QStringLiteral("Kein Girocode: Betrag 0 oder kleiner");
    else if (amount > LargestAmount)
        code.problem = QStringLiteral("Kein Girocode: Betrag über 999.999.999,99");
    if (!code.ok()) {
        code.fields = tGiroCode();
        return code;
    }

    f.HINWEIS.clear();
    // Measured with HINWEIS empty, so the room is what every other element leaves of the 331
    // bytes.
    const qsizetype room = GiroCodeMaxBytes - f.TEXT().toUtf8().size();
    f.HINWEIS = fittingBytes(leftCharacters(element(input.remittance), GiroCodeMaxRemittance), room);
    return code;
}

} // namespace qel
