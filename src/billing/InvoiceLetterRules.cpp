/*
 * Holds the letter rules as pure string and date functions, with no database access. A letter
 * first builds its "salutation|name" text with Get_AnredeName and splits it with salutationLines.
 * It then takes its payment target, payment text and code amount from the header's values and
 * builds the remittance texts. File names pass through documentFileName into
 * reports::safeFileName, and unusedPdfName keeps names distinct within one run.
 */
#include "billing/InvoiceLetterRules.h"

#include "reports/ReportFileNames.h"

namespace qel {

namespace {

// Only trailing whitespace is removed: "  a " becomes "  a".
QString rightTrimmed(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return text.left(end);
}

// "Herr" becomes "Herrn" (the salutation line is an address: "Herrn Hans Meier").
QString addressForm(const QString& salutation)
{
    // Trailing blanks are dropped first, so "Herr  " becomes "Herrn" and "Herr Dr." becomes "Herrn
    // Dr."; "Herrn" stays as it is.
    const QString s = rightTrimmed(salutation);
    if (s.startsWith(QLatin1String("Herr")) && !s.startsWith(QLatin1String("Herrn")))
        return QStringLiteral("Herrn") + s.mid(4);
    return s;
}

// 1 a woman, 2 a man, 3 a garden friend (female), 4 a garden friend (male), 0 anything else.
int salutationClass(const QString& s)
{
    // "Frau" and "Herr" match as prefixes, so "Herrn" and "Frau Dr." count. The friend forms must
    // match exactly.
    if (s.startsWith(QLatin1String("Frau")))
        return 1;
    if (s.startsWith(QLatin1String("Herr")))
        return 2;
    if (s == QLatin1String("Gartenfreundin") || s == QLatin1String("Gfrdn."))
        return 3;
    if (s == QLatin1String("Gartenfreund") || s == QLatin1String("Gfrd."))
        return 4;
    return 0;
}

QString documentFileName(const QStringList& parts)
{
    QStringList trimmed;
    for (const QString& part : parts)
        trimmed << part.trimmed();
    // Each part is trimmed and the parts are joined by "_". ".pdf" is appended before
    // safeFileName, so the whole name is sanitised.
    return reports::safeFileName(trimmed.join(u'_') + QStringLiteral(".pdf"));
}

} // namespace

QString Get_AnredeName(const QString& anrede, const QString& name, const QString& vorname, const QString& panrede,
                       const QString& pname, const QString& pvorname, const QString& smp, const QString& sverh)
{
    // Both salutations are put in address form first. salutationClass still sees "Herrn" as class
    // 2.
    const QString a = addressForm(anrede);
    const QString pa = addressForm(panrede);
    if (smp != QLatin1String("J"))
        return a + u'|' + vorname + u' ' + name;
    // Married partners with the same trimmed surname share it. For "Frau", "Erika", "Herr", "Hans"
    // and "Meier" this gives "Frau und Herrn|Erika und Hans Meier". The member's first name leads
    // for classes 1 and 3, the partner's for classes 2 and 4.
    if (sverh == QLatin1String("J") && name.trimmed() == pname.trimmed()) {
        const QString together = QStringLiteral("Gartenfreunde");
        const int partner = salutationClass(pa);
        QString salutation, firstNames;
        switch (salutationClass(a)) {
        case 1:
            firstNames = vorname + QStringLiteral(" und ") + pvorname;
            salutation = partner == 2 ? a + QStringLiteral(" und ") + pa : together;
            break;
        case 2:
            firstNames = pvorname + QStringLiteral(" und ") + vorname;
            salutation = partner == 1 ? pa + QStringLiteral(" und ") + a : together;
            break;
        case 3:
            firstNames = vorname + QStringLiteral(" und ") + pvorname;
            salutation = together;
            break;
        case 4:
            firstNames = pvorname + QStringLiteral(" und ") + vorname;
            salutation = together;
            break;
        default:
            firstNames = vorname;
            salutation = a;
            break;
        }
        return salutation + u'|' + firstNames + u' ' + name;
    }
    // Otherwise both full names are listed, for example "Frau und Herrn|Erika Meier und Hans
    // Schulz".
    return a + QStringLiteral(" und ") + pa + u'|' + vorname + u' ' + name + QStringLiteral(" und ") + pvorname + u' '
         + pname;
}

SalutationLines salutationLines(const QString& anredeName)
{
    const QString text = rightTrimmed(anredeName);
    // Only the first "|" splits, and any further bars stay in the name line.
    const qsizetype bar = text.indexOf(u'|');
    // Without a bar the whole text is the salutation and the name is empty.
    if (bar < 0)
        return {text, {}};
    return {text.left(bar), rightTrimmed(text.mid(bar + 1))};
}

QDate invoicePaymentTarget(const QDate& printDate, int days, const QDate& fixedDate, const QDate& headerTarget)
{
    // A set header target wins even when it lies before the print date.
    if (headerTarget.isValid())
        return headerTarget;
    // An invalid fixed date, or one not after the print date, falls back to the print date.
    if (days < 1)
        return fixedDate.isValid() && fixedDate > printDate ? fixedDate : printDate;
    return printDate.addDays(days);
}

QDate reminderPaymentTarget(const QDate& reminderDate, int days, const QDate& fixedDate, const QDate& latestDue)
{
    // For days of 1 or more: a reminder on 1 March with 14 days gives 15 March. A latestDue of 20
    // March moves the target to 20 March, and an invalid latestDue is ignored.
    QDate target = reminderDate.addDays(days);
    if (days < 1)
        target = fixedDate.isValid() && fixedDate > reminderDate ? fixedDate : reminderDate;
    return latestDue.isValid() && latestDue > target ? latestDue : target;
}

bool collectedByDebit(const QString& paymentKind)
{
    // The kind is trimmed, so "L " also counts as direct debit.
    return paymentKind.trimmed() == QLatin1String("L");
}

Money invoiceCodeAmount(const InvoiceSums& sums)
{
    // A fee that is overpaid counts as 0 unpaid. With SUMME 100, 40 paid on the positions and fee1
    // 5 unpaid, OSUMME is 65, positionsOpen is 60, and 60 is returned.
    const auto unpaid = [](Money fee, Money paid) { return paid < fee ? fee - paid : Money(); };
    const Money positionsOpen = sums.open - unpaid(sums.fee1, sums.fee1Paid) - unpaid(sums.fee2, sums.fee2Paid);
    return positionsOpen < sums.total ? positionsOpen : sums.total;
}

QString invoicePaymentText(const QString& paymentKind, const QString& debitText, const QString& targetText,
                           const QDate& fixedDate)
{
    if (collectedByDebit(paymentKind))
        return debitText.trimmed().isEmpty() ? QStringLiteral("Die Rechnung wird per Lastschrift eingezogen.") : debitText;
    if (!targetText.trimmed().isEmpty())
        return targetText;
    // With no target text and no fixed date the text is empty.
    return fixedDate.isValid() ? QStringLiteral("Zahlen Sie bitte ohne Abzüge bis zum [DATUM]") : QString();
}

QString reminderPaymentText(const QString& targetText)
{
    return targetText.trimmed().isEmpty() ? QStringLiteral("Zahlen Sie bitte ohne Abzüge bis zum [DATUM]") : targetText;
}

QString clubInvoiceRemittance(const QString& renr, const QString& plots, const QString& suffix)
{
    // A member without plots gets no empty plot list.
    const QString plotList = plots.trimmed().isEmpty() ? QString() : QStringLiteral(", Grt. ") + plots.trimmed();
    // For renr "2400012301 ", plots "12, 13" and suffix "X" the result is "Re. 2400012301, Grt.
    // 12, 13, X"; the suffix is not trimmed.
    return QStringLiteral("Re. ") + renr.trimmed() + plotList + QStringLiteral(", ") + suffix;
}

QString federationInvoiceRemittance(const QString& renr, const QString& suffix)
{
    return renr.trimmed() + u' ' + suffix;
}

QString clubReminderRemittance(const QString& level, const QString& firstRenr, const QString& name,
                               const QString& vorname, const QString& suffix)
{
    // `level` and `suffix` are used as given, without trimming.
    return QStringLiteral("Mahn. ") + level + QStringLiteral(" Re. ") + firstRenr.trimmed() + QStringLiteral(", ")
         + name.trimmed() + u' ' + vorname.trimmed() + QStringLiteral(", ") + suffix;
}

QString federationReminderRemittance(const QString& level, const QString& firstRenr, const QString& name,
                                     const QString& suffix)
{
    return QStringLiteral("Mahnung ") + level + QStringLiteral(" Re. ") + firstRenr.trimmed() + u' ' + name.trimmed() + u' '
         + suffix;
}

QString reminderLevelText(int level)
{
    // Any level other than 1, including 0 or 3, gives "M2".
    return level == 1 ? QStringLiteral("M1") : QStringLiteral("M2");
}

QString invoicePdfName(const QString& renr, const QString& name, const QString& vorname)
{
    return documentFileName({renr, name, vorname});
}

QString reminderPdfName(const QString& level, const QString& name, const QString& vorname)
{
    return documentFileName({QStringLiteral("Mahnung"), level, name, vorname});
}

QString unusedPdfName(const QString& name, const QString& distinction, const QSet<QString>& used)
{
    // A free name is returned unchanged, without passing through documentFileName again.
    if (!used.contains(name))
        return name;
    // ".pdf" is cut off so the distinction goes before it: "Müller_Jörg.pdf" with distinction
    // "123" gives the sanitised "Müller_Jörg_123.pdf".
    const QString stem = name.endsWith(QLatin1String(".pdf")) ? name.chopped(4) : name;
    if (!distinction.trimmed().isEmpty()) {
        const QString distinct = documentFileName({stem, distinction});
        if (!used.contains(distinct))
            return distinct;
    }
    // Numbering starts at 2. The loop always ends, because `used` is finite and each n gives a new
    // name.
    for (int n = 2;; ++n) {
        const QString numbered = documentFileName({stem, QString::number(n)});
        if (!used.contains(numbered))
            return numbered;
    }
}

QStringList withoutEmptyLines(const QString& text)
{
    QStringList lines;
    // CRLF becomes LF before splitting, so no "\r" stays at a line's end. Lines holding only
    // whitespace are dropped, and the kept ones are not trimmed.
    for (const QString& line : QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n'))
        if (!line.trimmed().isEmpty())
            lines << line;
    return lines;
}

} // namespace qel
