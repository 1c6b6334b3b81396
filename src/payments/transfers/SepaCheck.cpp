/*
 * Checks transfer-list rows and mandate references before a SEPA file is written. MissingSepaData
 * reads the current row of a RecordSet field by field and names what is empty, and CheckSEPAData
 * turns that list into a message through the Prompter. MandateReferenceProblem tests one reference
 * against the SEPA character set from SepaText, the length limit and the rules on blanks and
 * slashes. UnfitMandateReferences runs that test over members or clubs read in the caller's
 * transaction and writes one line per refusal. FutureMandateDateProblem only compares two dates.
 */
#include "payments/transfers/SepaCheck.h"

#include "payments/transfers/SepaText.h"

#include "foundation/dataset/RecordSet.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/Prompter.h"

namespace qel {

namespace {

// True when the field's value, read as text, is empty; nothing trims it, so a field of blanks
// counts as filled.
bool emptyText(const RecordSet& row, const char* field)
{
    return row.value(QString::fromLatin1(field)).toString().isEmpty();
}

// The longest mandate reference MandateReferenceProblem lets pass.
constexpr int MandateReferenceLength = 35;

// Reads a result column by its position in the select list and trims it, so padding is not taken
// for content.
QString holderText(const db::ResultSet& row, int column)
{
    return row.value(column).toString().trimmed();
}

} // namespace

QStringList MissingSepaData(const RecordSet& row, const QString& typ)
{
    QStringList missing;
    // A closed set has no row to check, and the list stays empty, which is the same answer as for
    // a complete row. For that reason CheckSEPAData tests isOpen itself before it calls this.
    if (!row.isOpen())
        return missing;
    // Only zero counts as missing; a negative amount adds no entry.
    if (row.value(QStringLiteral("BETRAG")).toMoney().isZero())
        missing << QStringLiteral("Betrag");
    if (emptyText(row, "VZWECK"))
        missing << QStringLiteral("Verwendungszweck");
    if (emptyText(row, "ZAHLPFL"))
        missing << QStringLiteral("Zahlungspflichtiger");
    if (emptyText(row, "IBAN_Z"))
        missing << QStringLiteral("IBAN Zahlungspfl.");
    // A mandate belongs to a debit; a credit transfer to an outside payee has none to give,
    // and its file then says "NOTPROVIDED" for the reference.
    if (typ == QLatin1String("L") && emptyText(row, "MANDANT_ID"))
        missing << QStringLiteral("Mandanten-ID");
    if (emptyText(row, "CURR"))
        missing << QStringLiteral("Währung");
    // The debit-only checks come after Währung, so the list keeps the order in which the user is
    // told.
    if (typ == QLatin1String("L")) {
        if (!row.value(QStringLiteral("SEPA_DATUM")).toDate().isValid())
            missing << QStringLiteral("SEPA-Datum");
        if (emptyText(row, "BIC_Z"))
            missing << QStringLiteral("BIC Zahlungspfl.");
    }
    return missing;
}

bool CheckSEPAData(const RecordSet* row, const QString& typ, Prompter& prompter)
{
    // A null set and a closed set both give false without a message.
    if (!row || !row->isOpen())
        return false;
    const QStringList missing = MissingSepaData(*row, typ);
    if (missing.isEmpty())
        return true;
    // The names are joined one per line with a trailing comma: Betrag and Währung give
    // "Betrag,\nWährung".
    prompter.error(QStringLiteral("Für SEPA-Erzeugung fehlen folgende Angaben:\n") + missing.join(QStringLiteral(",\n"))
                   + QStringLiteral("\nErgänzen Sie die fehlenden Angaben bitte, bevor Sie die SEPA-Datei erzeugen"));
    return false;
}

QString FutureMandateDateProblem(const QDate& signedOn, const QDate& today)
{
    // An invalid date, such as an empty field, passes. So does any date up to and including today;
    // only a date strictly after today gets a message.
    if (!signedOn.isValid() || signedOn <= today)
        return {};
    return QStringLiteral("Das Datum der Mandatsunterschrift darf nicht in der Zukunft liegen (SEPA-Datum %1).\n"
                          "Bitte geben Sie den Tag ein, an dem das SEPA-Lastschriftmandat unterschrieben wurde.")
        .arg(signedOn.toString(QStringLiteral("dd.MM.yyyy")));
}

QString MandateReferenceProblem(const QString& reference)
{
    // The character check runs first and stops at the first character outside the set. A reference
    // that is both too long and holds a bad character is therefore reported for the character
    // only.
    for (const QChar c : reference) {
        if (!IsSepaCharacter(c))
            return QStringLiteral("Die Mandatsreferenz „%1“ enthält das Zeichen „%2“, das in SEPA-Dateien nicht erlaubt ist. "
                                  "Erlaubt sind A-Z, a-z, 0-9, das Leerzeichen und ' : ? - , ( ) + . /.")
                .arg(reference, c);
    }
    // After the loop every character is one of the ASCII SEPA characters, so size() is the
    // character count. With 36 characters the message says 36 and 35.
    if (reference.size() > MandateReferenceLength)
        return QStringLiteral("Die Mandatsreferenz „%1“ hat %2 Zeichen; erlaubt sind höchstens %3.")
            .arg(reference)
            .arg(reference.size())
            .arg(MandateReferenceLength);
    // An empty reference passes this check and all the others, so it counts as fit.
    if (reference.startsWith(u' ') || reference.endsWith(u' '))
        return QStringLiteral("Die Mandatsreferenz „%1“ beginnt oder endet mit einem Leerzeichen.").arg(reference);
    // The rules of a SEPA identifier, which the bank file checks as well.
    if (reference.startsWith(u'/') || reference.endsWith(u'/') || reference.contains(QLatin1String("//")))
        return QStringLiteral("Die Mandatsreferenz „%1“ darf nicht mit / beginnen oder enden und kein // enthalten.")
            .arg(reference);
    return {};
}

QStringList UnfitMandateReferences(db::Transaction& transaction, MandateHolder holder, const QString& where,
                                   const db::Params& params)
{
    // member picks the T_MITGL query and its columns: 0 is MANDATS_REF, 1 MNR, 2 NAME, 3 VORNAME
    // and 4 ARCHIVSATZ. The club query has 0 MANDATS_REF, 1 VNR and 2 VEREIN.
    const bool member = holder == MandateHolder::Member;
    // Member: number, name, first name, archive flag; club: number, name. The table's name comes
    // from code, the condition from the caller's code with its values bound.
    db::Statement select(transaction, member ? QStringLiteral("select MANDATS_REF, MNR, NAME, VORNAME, ARCHIVSATZ from T_MITGL")
                                                   + where + QStringLiteral(" order by ID_VE, MNR, NAME")
                                             : QStringLiteral("select MANDATS_REF, VNR, VEREIN from T_VEREINE") + where
                                                   + QStringLiteral(" order by VNR"));
    db::ResultSet rows = select.open(params);
    QStringList lines;
    while (rows.next()) {
        // Only a trimmed "J" marks an archived member; a null or any other value is checked.
        if (member && holderText(rows, 4) == QLatin1String("J"))
            continue;
        // As the debits read it: the stored reference, an empty one gives way to the number.
        const QString stored = holderText(rows, 0);
        // An empty MANDATS_REF with MNR 4711 gives the reference "4711", which is then checked
        // like a stored one.
        const QString reference = stored.isEmpty() ? holderText(rows, 1) : stored;
        const QString problem = MandateReferenceProblem(reference);
        if (problem.isEmpty())
            continue;
        // One line each: a name's line breaks become blanks.
        const QString who = (member ? QStringLiteral("Mitglied %1 %2, %3").arg(holderText(rows, 1), holderText(rows, 2), holderText(rows, 3))
                                    : QStringLiteral("Verein %1 %2").arg(holderText(rows, 1), holderText(rows, 2)))
                                .simplified();
        // The line joins the holder, the problem and a note that the reference stays stored;
        // nothing is written back.
        lines << who + QStringLiteral(": ") + problem + QStringLiteral(" Sie bleibt gespeichert; Lastschriften mit ihr werden abgewiesen.");
    }
    return lines;
}

} // namespace qel
