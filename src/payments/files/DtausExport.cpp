/*
 * Turns transfer rows and a request into a DTAUS file. DtausCandidates picks the rows,
 * DtausProblems checks the originator and every row, and WriteDtausFiles repeats that check, then
 * drives DtausWriter through record A, one record C per row and record E before committing.
 * partyOf decides, per request kind, which side of a row is the other party; both the checks and
 * the records use it, so what is checked is what gets written.
 */
#include "payments/files/DtausExport.h"

#include "payments/files/DtausWriter.h"

#include "foundation/core/Error.h"

#include <QRegularExpression>

namespace qel {

namespace {

const Money Smallest = Money::fromCents(1);
// 99'999'999'999 cents is 999.999.999,99, the same bound as DtausWriter's MaxCents, so a row
// accepted here is not refused by WriteDtausC for its amount.
const Money Largest = Money::fromCents(99'999'999'999LL);

bool digitsUpTo(const QString& text, int length)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    // Only ASCII digits pass, so "3704 0044" fails unless its blanks were removed first, as
    // partyOf does.
    return !text.isEmpty() && text.size() <= length && digits.match(text).hasMatch();
}

bool isDebits(const DtausRequest& request)
{
    return request.kind == DtausKind::Debits;
}

// The other party of a row: the payer of a debit, the payee of a transfer.
struct Party {
    QString name, blz, kto;
};

// A debit takes the payer's fields (suffix Z), a transfer the payee's (suffix E). Blanks inside
// bank code and account are removed, so "3704 0044" becomes "37040044".
Party partyOf(const TransferRow& row, const DtausRequest& request)
{
    if (isDebits(request))
        return {row.zahlpfl, QString(row.blzZ).remove(u' '), QString(row.kontoZ).remove(u' ')};
    return {row.empf, QString(row.blzE).remove(u' '), QString(row.kontoE).remove(u' ')};
}

QStringList rowProblems(const TransferRow& row, const DtausRequest& request)
{
    const Party party = partyOf(row, request);
    QStringList problems;
    if (!digitsUpTo(party.blz, 8))
        problems << QStringLiteral("die BLZ muss aus 1 bis 8 Ziffern bestehen");
    if (!digitsUpTo(party.kto, 10))
        problems << QStringLiteral("die Kontonummer muss aus 1 bis 10 Ziffern bestehen");
    // The rounded amount is compared, as DtausCents later writes it: 0.004 rounds to 0.00 and is
    // refused.
    if (row.betrag.roundedToCents() < Smallest || row.betrag.roundedToCents() > Largest)
        problems << QStringLiteral("der Betrag muss zwischen 0,01 und 999.999.999,99 liegen");
    const QString currency = row.curr.trimmed().toUpper();
    // An empty currency passes; WriteDtausFiles writes "EUR" for it.
    if (!currency.isEmpty() && currency != QLatin1String("EUR"))
        problems << QStringLiteral("DTAUS-Dateien werden in EUR geschrieben, nicht in „%1“").arg(row.curr.trimmed());
    // The name is judged after conversion, so a name made only of characters without a Latin base
    // turns into blanks and counts as missing.
    if (DtausCharacters(party.name).trimmed().isEmpty())
        problems << QStringLiteral("der Name fehlt");
    return problems;
}

} // namespace

QString DtausRecordKind(const DtausRequest& request)
{
    return isDebits(request) ? QStringLiteral("LK") : QStringLiteral("GK");
}

QString DtausTextKey(const DtausRequest& request)
{
    // Transfers always get 51000, whatever debitOrder says.
    if (!isDebits(request))
        return QStringLiteral("51000");
    return request.debitOrder ? QStringLiteral("04000") : QStringLiteral("05000");
}

std::vector<TransferRow> DtausCandidates(const std::vector<TransferRow>& rows, const DtausRequest& request)
{
    std::vector<TransferRow> candidates;
    // The bank codes are compared as exact strings, without trimming or removing blanks.
    const QString& own = request.originator.blz;
    for (const TransferRow& row : rows) {
        if (!row.isOpen())
            continue;
        if (isDebits(request)) {
            // Debits: type "L" with LS "J" and the payee bank equal to the originator's.
            // Transfers: type "G" with the payer bank equal to it. The input order is kept.
            if (row.typ == QLatin1String("L") && row.ls == QLatin1String("J") && row.blzE == own)
                candidates.push_back(row);
        } else if (row.typ == QLatin1String("G") && row.blzZ == own) {
            candidates.push_back(row);
        }
    }
    return candidates;
}

QString DtausExecutionDateProblem(const QDate& executionDate, const QDate& today)
{
    if (!executionDate.isValid())
        return {};
    // Both ends are inclusive: today and today + 15 pass, today + 16 is refused.
    if (executionDate < today || executionDate > today.addDays(15))
        return DtausExecutionDateMessage;
    return {};
}

QString DtausProblems(const std::vector<TransferRow>& candidates, const DtausRequest& request)
{
    const QString currency = request.currency.trimmed().toUpper();
    // A wrong currency is reported alone. Originator faults come next, and rows are checked only
    // when the originator is fine.
    if (currency != QLatin1String("EUR"))
        return QStringLiteral("Die eingestellte Währung (KCURR) ist „%1“. DTAUS-Dateien werden nur in EUR geschrieben.")
            .arg(request.currency.trimmed());
    const DtausOriginator& own = request.originator;
    QStringList originator;
    if (DtausCharacters(own.name).trimmed().isEmpty())
        originator << QStringLiteral("Der Name des Auftraggebers fehlt.");
    if (!digitsUpTo(own.blz, 8))
        originator << QStringLiteral("Die BLZ des Auftraggebers muss aus 1 bis 8 Ziffern bestehen.");
    if (!digitsUpTo(own.kto, 10))
        originator << QStringLiteral("Das Konto des Auftraggebers muss aus 1 bis 10 Ziffern bestehen.");
    if (!originator.isEmpty())
        return originator.join(u'\n');

    QStringList refused;
    for (const TransferRow& row : candidates) {
        const QStringList problems = rowProblems(row, request);
        // One line per refused row, e.g. "MEIER, 12,30: der Name fehlt, ...".
        if (!problems.isEmpty())
            refused << QStringLiteral("%1, %2: %3")
                           .arg(partyOf(row, request).name, row.betrag.toDisplayString(), problems.join(QStringLiteral(", ")));
    }
    if (refused.isEmpty())
        return {};
    return QStringLiteral("Die DTAUS-Datei wurde nicht geschrieben. Diese Zeilen passen nicht in eine DTAUS-Datei:\n")
        + refused.join(u'\n');
}

void WriteDtausFiles(const std::vector<TransferRow>& candidates, const DtausRequest& request)
{
    // The check runs again so that nothing invalid is written, even if the caller never called
    // DtausProblems.
    const QString problems = DtausProblems(candidates, request);
    if (!problems.isEmpty())
        throw Error(problems);
    const DtausOriginator& own = request.originator;
    DtausWriter writer;
    if (!writer.OpenDtausFile(request.dtausFile))
        throw Error(QStringLiteral("DTAUS-Datei kann nicht erzeugt werden!"));
    // Kind index 0 gives the note its collection-order title; transfers give 1.
    if (!writer.OpenDtausProtocol(request.protocolFile, isDebits(request) ? 0 : 1, request.today))
        throw Error(QStringLiteral("Protokoll-Datei kann nicht erzeugt werden!"));
    // After DtausProblems the request currency is EUR, so record A gets the flag "1".
    bool written = writer.WriteDtausA(DtausRecordKind(request), own.blz, own.name, own.kto, request.currency,
                                      request.executionDate, request.today);
    const QString textKey = DtausTextKey(request);
    // The loop stops at the first record that fails, leaving written false.
    for (size_t i = 0; written && i < candidates.size(); ++i) {
        const TransferRow& row = candidates[i];
        const Party party = partyOf(row, request);
        // No first involved bank and no extension parts; a row with an empty currency is written
        // as EUR.
        written = writer.WriteDtausC(QString(), party.blz, party.kto, textKey, row.betrag, own.blz, own.kto, party.name,
                                     own.name, row.vzweck, row.curr.isEmpty() ? QStringLiteral("EUR") : row.curr, 0);
    }
    // Short-circuit: record E is not written after an earlier failure.
    written = written && writer.WriteDtausE();
    if (!written) {
        // Both temporary files are dropped, so the files already under these names stay as they
        // were.
        writer.CloseDtausFile(false);
        writer.CloseDtausProtocol(false);
        throw Error(QStringLiteral("DTAUS-Datei kann nicht erzeugt werden!"));
    }
    // The note first: the bank file replaces the previous one only beside its note.
    if (!writer.CloseDtausProtocol()) {
        // When the note cannot be committed, the bank file is dropped too, so no new bank file
        // stands without its note.
        writer.CloseDtausFile(false);
        throw Error(QStringLiteral("Protokoll-Datei kann nicht erzeugt werden!"));
    }
    if (!writer.CloseDtausFile())
        throw Error(QStringLiteral("DTAUS-Datei kann nicht erzeugt werden!"));
}

QDate DtausMarkDate(const DtausRequest& request)
{
    return request.executionDate.isValid() ? request.executionDate : request.today;
}

} // namespace qel
