/*
 * Checks and assembles a SEPA file from transfer-list rows for one initiator. SepaCandidates picks
 * the rows, and FillBicsFromIbans and FillBankNamesFromIbans complete missing bank data from
 * German bank codes. SepaInitiatorProblem, SepaDateProblem, SepaOwnAddressProblem and
 * SepaRowProblem return a German message for the user, or an empty string when nothing stops the
 * file, so the BIC fill has to run before the row check. NextSepaMessageNumber draws the running
 * number, BuildSepaDocument turns already checked rows into the SepaDocument that WriteSepaXml
 * serialises, and SaveSepaFile stores the bytes.
 */
#include "payments/files/SepaExport.h"

#include "payments/bank/Bic.h"
#include "payments/bank/CreditorId.h"
#include "payments/bank/Iban.h"
#include "payments/bank/SepaCountries.h"
#include "foundation/util/PrivateFile.h"
#include "payments/files/Target2Calendar.h"
#include "payments/transfers/SepaCheck.h"
#include "payments/transfers/SepaText.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace qel {

namespace {

// The accepted range in cents: 99'999'999'999 cents is 999,999,999.99, the upper bound the row
// message names.
const Money SepaSmallest = Money::fromCents(1);
const Money SepaLargest = Money::fromCents(99'999'999'999LL);

bool isDebitKind(SepaKind kind)
{
    return kind == SepaKind::Debit;
}

// Trimmed a second time because cutting to the length can leave a blank at the new end.
QString sepaText(const QString& text, int length)
{
    return CutTo(ReplUml(text).trimmed(), length).trimmed();
}

// The mandate reference of a debit goes into the file as the debtor signed it, blanks
// included; a reference that would need changing is refused before (SepaRowProblem).
QString mandateOf(const TransferRow& row)
{
    return row.mandantId;
}

QString endToEndOf(const TransferRow& row, SepaKind kind)
{
    // A debit keeps the signed reference unchanged, while a transfer's reference is reduced to
    // SEPA text of at most 35 characters. An empty result, for example a transfer reference of
    // blanks only, becomes NOTPROVIDED.
    const QString id = isDebitKind(kind) ? mandateOf(row) : CutTo(ReplUml(row.mandantId).trimmed(), 35).trimmed();
    return id.isEmpty() ? QStringLiteral("NOTPROVIDED") : id;
}

// The address of the other party as the file writes it.
SepaPostalAddress addressOf(const TransferRow& row)
{
    // The parts are cut at 200 characters rather than at the bank's limits (35, 70, 16), so
    // addressLengthProblems still sees over-long text and reports it instead of the file silently
    // losing characters.
    return {sepaText(row.strasse, 200), sepaText(row.plz, 200), sepaText(row.ort, 200), IsoCountryOf(row.land)};
}

// What of an address does not fit the bank's lengths as written (TwnNm 35, StrtNm 70, PstCd 16).
// `whose` follows the part's name (" des Vereins"), `fix` says where to shorten it.
QStringList addressLengthProblems(const SepaPostalAddress& address, const QString& whose, const QString& fix)
{
    struct Part {
        QString label;
        QString text;
        qsizetype limit;
    };
    // Example: a town of 40 characters gives "Der Ort „…“ hat 40 Zeichen; die Bank nimmt höchstens
    // 35." followed by the fix text. Several parts can be reported at once.
    const Part parts[] = {{QStringLiteral("Der Ort"), address.town, 35},
                          {QStringLiteral("Die Straße"), address.street, 70},
                          {QStringLiteral("Die Postleitzahl"), address.postcode, 16}};
    QStringList problems;
    for (const Part& part : parts)
        if (part.text.size() > part.limit)
            problems << QStringLiteral("%1%2 „%3“ hat %4 Zeichen; die Bank nimmt höchstens %5. %6")
                            .arg(part.label, whose, part.text, QString::number(part.text.size()),
                                 QString::number(part.limit), fix);
    return problems;
}

// The initiator's own address as a transfer file carries it: the country is its IBAN's.
SepaPostalAddress ownAddressOf(const SepaRequest& request)
{
    // The country is the first two letters of the normalised IBAN, so an initiator IBAN starting
    // "CH" gives the country CH whatever the stored address says.
    const SepaPostalAddress& own = request.ownAddress;
    return {sepaText(own.street, 200), sepaText(own.postcode, 200), sepaText(own.town, 200),
            NormalizeIBAN(request.initiator.iban).left(2)};
}

// The first row of a transfer file of the current format whose payee banks outside the EEA.
const TransferRow* firstPayeeAbroad(const std::vector<TransferRow>& rows, const SepaRequest& request)
{
    // Debit files never need the initiator's address here, so they return nullptr without looking
    // at the rows.
    if (isDebitKind(request.kind))
        return nullptr;
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const TransferRow& row) {
        return SepaNeedsAddress(row, request.kind, request.format);
    });
    return found == rows.end() ? nullptr : &*found;
}

// The other party of a row: the payer of a debit, the payee of a transfer.
struct Counterparty {
    QString name, iban, bic;
};

Counterparty counterpartyOf(const TransferRow& row, SepaKind kind)
{
    // BICs are trimmed and upper-cased so that a BIC typed in lower case passes CheckBIC and is
    // written in capitals.
    if (isDebitKind(kind))
        return {row.zahlpfl, NormalizeIBAN(row.ibanZ), row.bicZ.trimmed().toUpper()};
    return {row.empf, NormalizeIBAN(row.ibanE), row.bicE.trimmed().toUpper()};
}

// The items CheckSEPAData names, with the empty payer BIC of a debit left to the bank lookup.
QStringList missingItems(const TransferRow& row, SepaKind kind)
{
    // The payer's name and IBAN (the Z fields) are required for both kinds, the payee's only for
    // transfers, and the mandate and SEPA-Datum only for debits. Emptiness is tested without
    // trimming, so a name of blanks passes here and is caught later by the SEPA-text check.
    QStringList missing;
    if (row.betrag.isZero())
        missing << QStringLiteral("Betrag");
    if (row.vzweck.isEmpty())
        missing << QStringLiteral("Verwendungszweck");
    if (row.zahlpfl.isEmpty())
        missing << QStringLiteral("Zahlungspflichtiger");
    if (row.ibanZ.isEmpty())
        missing << QStringLiteral("IBAN Zahlungspfl.");
    if (isDebitKind(kind) && row.mandantId.isEmpty())
        missing << QStringLiteral("Mandanten-ID");
    if (row.curr.isEmpty())
        missing << QStringLiteral("Währung");
    if (isDebitKind(kind) && !row.sepaDatum.isValid())
        missing << QStringLiteral("SEPA-Datum");
    if (!isDebitKind(kind)) {
        if (row.empf.isEmpty())
            missing << QStringLiteral("Empfänger");
        if (row.ibanE.isEmpty())
            missing << QStringLiteral("IBAN Empfänger");
    }
    return missing;
}

// Characters 5 to 12 of a German IBAN are its bank code; empty for any other IBAN.
QString germanBankCode(const QString& iban)
{
    const QString compact = NormalizeIBAN(iban);
    // The length guard makes a German IBAN shorter than 12 characters give an empty code instead
    // of a partial one, so no lookup is done for it.
    return compact.startsWith(QLatin1String("DE")) && compact.size() >= 12 ? compact.mid(4, 8) : QString();
}

QString formatDay(const QDate& date)
{
    // The weekday is written out in German, for example "Montag, " followed by the date in
    // dd.MM.yyyy.
    return QLocale(QLocale::German).toString(date, QStringLiteral("dddd, dd.MM.yyyy"));
}

} // namespace

bool IsSepaId(const QString& id)
{
    // Examples: "A/B" passes, while "/AB", "AB/", "A//B" and any 36-character id fail.
    return !id.isEmpty() && id.size() <= 35 && !id.startsWith(u'/') && !id.endsWith(u'/') && !id.contains(QLatin1String("//"));
}

std::vector<TransferRow> SepaCandidates(const std::vector<TransferRow>& rows, SepaKind kind, const SepaInitiator& own)
{
    std::vector<TransferRow> candidates;
    for (const TransferRow& row : rows) {
        // Unmarked rows and rows that are no longer open are skipped before the kind is tested.
        if (!row.marked || !row.isOpen())
            continue;
        // The comparison is exact: no trimming and no case folding. A payer IBAN stored with
        // blanks therefore does not match an initiator IBAN given without them.
        if (isDebitKind(kind) ? (row.typ == QLatin1String("L") && row.bicE == own.bic)
                              : (row.typ == QLatin1String("G") && row.ibanZ == own.iban))
            candidates.push_back(row);
    }
    return candidates;
}

void FillBicsFromIbans(std::vector<TransferRow>& rows, SepaKind kind, const BicLookup& lookup)
{
    for (TransferRow& row : rows) {
        // A reference into the row, so the assignment below changes the row in the vector itself.
        QString& bic = isDebitKind(kind) ? row.bicZ : row.bicE;
        const QString code = germanBankCode(isDebitKind(kind) ? row.ibanZ : row.ibanE);
        // An existing BIC is never replaced, and a non-German IBAN is never looked up. When the
        // lookup knows no BIC, the field is set to the empty string it returns.
        if (!bic.trimmed().isEmpty() || code.isEmpty())
            continue;
        bic = lookup(code).trimmed().toUpper();
    }
}

void FillBankNamesFromIbans(std::vector<TransferRow>& rows, SepaKind kind, const BankNameLookup& lookup)
{
    for (TransferRow& row : rows) {
        QString& bank = isDebitKind(kind) ? row.bankZ : row.bankE;
        const QString code = germanBankCode(isDebitKind(kind) ? row.ibanZ : row.ibanE);
        if (!bank.trimmed().isEmpty() || code.isEmpty())
            continue;
        // As with the BICs, only an empty name with a German IBAN is filled; the lookup's result
        // is trimmed but its case is kept.
        bank = lookup(code).trimmed();
    }
}

// Collects every problem of the row, not only the first, and puts one header line in front that
// names the row.
QString SepaRowProblem(const TransferRow& row, SepaKind kind, SepaFormat format, const QDate& today)
{
    QStringList problems;
    const QStringList missing = missingItems(row, kind);
    if (!missing.isEmpty())
        problems << QStringLiteral("Für SEPA-Erzeugung fehlen folgende Angaben:\n") + missing.join(QStringLiteral(",\n"))
                        + QStringLiteral("\nErgänzen Sie die fehlenden Angaben bitte, bevor Sie die SEPA-Datei erzeugen");
    // Zero was already reported as missing, so only a non-zero amount is range-checked after
    // rounding. Example: 0.004 rounds to 0.00, which is below 0.01, so it is refused although it
    // is not zero.
    const Money cents = row.betrag.roundedToCents();
    if (!row.betrag.isZero() && (cents < SepaSmallest || cents > SepaLargest))
        problems << QStringLiteral("Der Betrag muss zwischen 0,01 und 999.999.999,99 liegen.");
    // The currency is compared trimmed and case-insensitively, so " eur" passes.
    if (!row.curr.isEmpty() && row.curr.trimmed().toUpper() != QLatin1String("EUR"))
        problems << QStringLiteral("SEPA-Dateien werden in EUR geschrieben, nicht in „%1“.").arg(row.curr);
    const Counterparty party = counterpartyOf(row, kind);
    const QString who = isDebitKind(kind) ? QStringLiteral("des Zahlungspflichtigen") : QStringLiteral("des Empfängers");
    // A name that is present but reduces to nothing, for example blanks only, cannot be written as
    // Nm.
    if (!party.name.isEmpty() && sepaText(party.name, 70).isEmpty())
        problems << QStringLiteral("Der Name %1 besteht aus keinem Zeichen, das SEPA zulässt.").arg(who);
    if (!party.iban.isEmpty() && !CheckIBAN(party.iban))
        problems << QStringLiteral("Die IBAN %1 ist ungültig: %2").arg(who, IbanProblem(party.iban));
    if (!party.bic.isEmpty() && !CheckBIC(party.bic))
        problems << QStringLiteral("Die BIC %1 „%2“ ist ungültig.").arg(who, party.bic);
    // IBAN alone reaches a bank within the EEA only: a bank outside it needs the BIC in either format.
    if (party.bic.isEmpty() && IsSepaOutsideEea(party.iban.left(2)))
        problems << QStringLiteral("Die BIC %1 fehlt: Seine Bank liegt außerhalb des EWR (IBAN %2…), dorthin ist die "
                                   "BIC auch für SEPA-Zahlungen nötig. Tragen Sie die BIC in der Zeile der "
                                   "Überweisungsliste ein.")
                        .arg(who, party.iban.left(2));
    else if (!isDebitKind(kind) && party.bic.isEmpty() && format == SepaFormat::Version2009)
        problems << QStringLiteral("Die BIC des Empfängers fehlt; im SEPA-Format 2009 ist sie nötig.");
    // Banks refuse a debit whose mandate was signed after the file was made.
    if (isDebitKind(kind) && row.sepaDatum.isValid() && row.sepaDatum > today)
        problems << QStringLiteral("Das Datum der Mandatsunterschrift (SEPA-Datum %1) des Mandats „%2“ liegt nach dem "
                                   "Erstellungstag der Datei (%3); die Bank würde die Lastschrift zurückweisen. Korrigieren "
                                   "Sie das SEPA-Datum in der Zeile und beim Zahlungspflichtigen.")
                        .arg(row.sepaDatum.toString(QStringLiteral("dd.MM.yyyy")), row.mandantId.trimmed(),
                             today.toString(QStringLiteral("dd.MM.yyyy")));
    // Only the first applicable mandate message is given. For a debit, MandateReferenceProblem is
    // tested first and then the unchanged reference against the id rules; for a transfer, only the
    // reduced end-to-end reference is tested.
    if (!row.mandantId.isEmpty()) {
        const QString mandate = isDebitKind(kind) ? MandateReferenceProblem(row.mandantId) : QString();
        if (!mandate.isEmpty())
            problems << mandate + QStringLiteral(" Sie wird nicht verändert, weil sie dem unterschriebenen Mandat "
                                                 "entsprechen muss.");
        else if (isDebitKind(kind) && !IsSepaId(mandateOf(row)))
            problems << QStringLiteral("Die Mandatsreferenz „%1“ ist keine gültige SEPA-Kennung (1 bis 35 Zeichen, "
                                       "nicht mit / beginnend oder endend, kein //).")
                            .arg(row.mandantId);
        else if (!IsSepaId(endToEndOf(row, kind)))
            problems << QStringLiteral("Die Referenz „%1“ ist keine gültige SEPA-Kennung (1 bis 35 Zeichen, "
                                       "nicht mit / beginnend oder endend, kein //).")
                            .arg(row.mandantId);
    }
    // Address checks apply only in the current format and only when the other party's IBAN country
    // is outside the EEA. The town is tested after reduction, so a town of blanks counts as
    // missing.
    if (SepaNeedsAddress(row, kind, format)) {
        const SepaPostalAddress address = addressOf(row);
        QStringList lacking;
        if (address.town.isEmpty())
            lacking << QStringLiteral("Ort");
        if (row.land.isEmpty())
            lacking << QStringLiteral("Land");
        const QString where = QStringLiteral("Die Bank %1 liegt außerhalb des EWR (IBAN %2…); die Datei muss seine "
                                             "Anschrift mit Ort und Land enthalten.")
                                  .arg(who, party.iban.left(2));
        if (!lacking.isEmpty())
            problems << where + QStringLiteral(" Es fehlt: ") + lacking.join(QStringLiteral(", "))
                            + QStringLiteral(". Tragen Sie die Anschrift in der Zeile der Überweisungsliste ein.");
        // The country was given but IsoCountryOf does not turn it into an ISO 3166 code.
        if (!row.land.isEmpty() && !IsIsoCountryCode(address.country))
            problems << where + QStringLiteral(" Das Land „%1“ ist kein Ländercode nach ISO 3166 (zwei Buchstaben, "
                                               "z. B. CH).").arg(row.land);
        // An empty `whose`, so the messages read "Der Ort „…“ hat …" without naming an owner.
        problems << addressLengthProblems(address, QString(),
                                          QStringLiteral("Kürzen Sie die Angabe in der Zeile der Überweisungsliste."));
    }
    if (problems.isEmpty())
        return {};
    // The header names the other party, or "(ohne Namen)" when it has none, and the amount, so the
    // user can find the row in the list.
    return QStringLiteral("Die SEPA-Datei wurde nicht geschrieben. Zeile: %1, %2\n")
               .arg(party.name.isEmpty() ? QStringLiteral("(ohne Namen)") : party.name, row.betrag.toDisplayString())
        + problems.join(u'\n');
}

// Transfers accept any day from tomorrow to today + 15. Debits additionally need a TARGET2 day no
// earlier than FirstSepaDate, and a refusal names a day that would be accepted.
QString SepaDateProblem(SepaKind kind, const QDate& date, const QDate& today)
{
    if (!date.isValid())
        return QStringLiteral("Bitte geben Sie das Ausführungsdatum ein!");
    const QString window = QStringLiteral("Das optionale Ausführungsdatum darf nicht vor dem Folgetag des "
                                          "Erstellungsdatums liegen und höchstens 15 Kalendertage danach.");
    // Example: for a file made on a Monday, Monday itself is refused, Tuesday is accepted, and the
    // 16th day after is refused.
    if (!isDebitKind(kind))
        return (date <= today || date > today.addDays(15)) ? window : QString();
    // A direct debit reaches the bank a TARGET2 day before it is due: a file made on a weekend or
    // holiday is taken in on the next TARGET2 day, so the first due day is the one after that.
    const QDate first = FirstSepaDate(kind, today);
    if (date >= first && date <= today.addDays(15) && IsTarget2Day(date))
        return {};
    // A date before the first possible day suggests that first day. Otherwise NextTarget2Day is
    // asked from the day before the chosen date, so a TARGET2 day that is itself chosen can be the
    // one suggested. If the suggestion lies beyond today + 15, the message names the first
    // possible day instead.
    QDate next = date < first ? first : NextTarget2Day(date.addDays(-1));
    const QString valid = next <= today.addDays(15)
                            ? QStringLiteral("Der nächste mögliche Einzugstag ist %1.").arg(formatDay(next))
                            : QStringLiteral("Der erste mögliche Einzugstag ist %1.").arg(formatDay(first));
    return window + QStringLiteral("\nEin Einzugstag muss ein Bankarbeitstag (TARGET2) sein, kein Wochenende und kein "
                                   "Feiertag (1.1., Karfreitag, Ostermontag, 1.5., 25. und 26.12.).\n")
        + valid;
}

// Example for debits: a file made on a Saturday is taken in on the next TARGET2 day, usually the
// Monday, so the first due day is the TARGET2 day after that, the Tuesday. A file made on a
// Wednesday that is a TARGET2 day gives the Thursday.
QDate FirstSepaDate(SepaKind kind, const QDate& today)
{
    if (!isDebitKind(kind))
        return today.addDays(1);
    const QDate receipt = IsTarget2Day(today) ? today : NextTarget2Day(today);
    return NextTarget2Day(receipt);
}

QString SepaInitiatorProblem(const SepaRequest& request)
{
    // Only the first three characters are compared after trimming and upper-casing, so "eur "
    // passes, and so does "EURO".
    const QString currency = request.currency.trimmed().toUpper().left(3);
    if (currency != QLatin1String("EUR"))
        return QStringLiteral("Die eingestellte Währung (KCURR) ist „%1“. SEPA-Dateien werden nur in EUR geschrieben.")
            .arg(request.currency.trimmed());
    const SepaInitiator& own = request.initiator;
    // The checks return at the first failure, so the user sees one message at a time. The
    // emptiness test comes first so that the format checks never run on empty values.
    if (own.bic.isEmpty() || own.iban.isEmpty())
        return QStringLiteral("BIC od. IBAN des Auftraggebers ist leer!");
    // The name is tested after reduction to SEPA text, so a name of blanks only counts as missing.
    if (SepaInitiatorName(own.name).isEmpty())
        return QStringLiteral("Der Name des Auftraggebers fehlt.");
    if (!CheckBIC(own.bic))
        return QStringLiteral("Die BIC des Auftraggebers „%1“ ist ungültig.").arg(own.bic);
    if (!CheckIBAN(own.iban))
        return QStringLiteral("Die IBAN des Auftraggebers ist ungültig: %1").arg(IbanProblem(NormalizeIBAN(own.iban)));
    // A creditor id is needed only in debit files, where it is written as CdtrSchmeId.
    if (isDebitKind(request.kind)) {
        if (own.creditorId.isEmpty())
            return QStringLiteral("Die Gläubiger-ID des Auftraggebers muss bekannt sein!");
        const QString problem = CreditorIdProblem(own.creditorId);
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

// Only a transfer file of the current format with a payee abroad carries the initiator's address,
// so all other files return empty without checks. The country is not checked because ownAddressOf
// takes it from the IBAN.
QString SepaOwnAddressProblem(const std::vector<TransferRow>& rows, const SepaRequest& request)
{
    const TransferRow* abroad = firstPayeeAbroad(rows, request);
    if (!abroad)
        return {};
    const SepaPostalAddress own = ownAddressOf(request);
    const QString owner = request.federation ? QStringLiteral("des Verbands") : QStringLiteral("des Vereins");
    const QString where = request.federation ? QStringLiteral("unter „Dateien › Verband“")
                                             : QStringLiteral("in der Vereinsmaske");
    QStringList problems;
    if (own.town.isEmpty())
        problems << QStringLiteral("Der Ort %1 fehlt. Tragen Sie ihn %2 ein.").arg(owner, where);
    // The owner gets a leading blank here so the message reads "Der Ort des Vereins „…“".
    problems << addressLengthProblems(own, u' ' + owner, QStringLiteral("Kürzen Sie die Angabe %1.").arg(where));
    if (problems.isEmpty())
        return {};
    // The message names the first row that made the address necessary, with its name, amount and
    // IBAN country.
    const Counterparty payee = counterpartyOf(*abroad, request.kind);
    return QStringLiteral("Die SEPA-Datei wurde nicht geschrieben. Die Überweisung an %1 (%2) geht an eine Bank außerhalb "
                          "des EWR (IBAN %3…); die Datei muss dafür die Anschrift des Auftraggebers „%4“ mit Ort "
                          "enthalten.\n")
               .arg(payee.name, abroad->betrag.toDisplayString(), payee.iban.left(2), SepaInitiatorName(request.initiator.name))
        + problems.join(u'\n');
}

QString SepaInitiatorName(const QString& typed)
{
    return sepaText(typed, 27);
}

bool SepaNeedsAddress(const TransferRow& row, SepaKind kind, SepaFormat format)
{
    // The 2009 format never carries the other party's address, whatever its IBAN.
    return format == SepaFormat::Current && IsSepaOutsideEea(counterpartyOf(row, kind).iban.left(2));
}

SepaPayment SepaPaymentOf(const TransferRow& row, SepaKind kind, SepaFormat format)
{
    const Counterparty party = counterpartyOf(row, kind);
    SepaPayment payment;
    // The reference comes from endToEndOf, so a debit uses the unchanged mandate and a row without
    // a reference gets NOTPROVIDED.
    payment.endToEndId = endToEndOf(row, kind);
    payment.name = sepaText(party.name, 70);
    payment.iban = party.iban;
    payment.bic = party.bic;
    // Rounded here and again in SepaControlSum and SepaAmountText, so InstdAmt and CtrlSum are
    // both based on the same cents.
    payment.amount = row.betrag.roundedToCents();
    payment.purpose = sepaText(row.vzweck, 140);
    // A debit may keep an empty purpose, in which case the writer leaves out RmtInf. A transfer
    // without a purpose gets a fixed English text instead.
    if (isDebitKind(kind)) {
        payment.mandateId = mandateOf(row);
        payment.mandateDate = row.sepaDatum;
    } else if (payment.purpose.isEmpty()) {
        payment.purpose = QStringLiteral("Unstructured Remittance Information");
    }
    if (SepaNeedsAddress(row, kind, format))
        payment.address = addressOf(row);
    return payment;
}

QString SepaMessageId(const QString& bic, qint64 number, const QDateTime& now)
{
    // Example: BIC "X", number 42 and a moment give "X-42" followed directly by the 14-digit
    // stamp, with no separator between the number and the stamp.
    return bic + u'-' + QString::number(number) + now.toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString SepaPaymentInfoId(qint64 number, const QDateTime& now)
{
    return QStringLiteral("PMT-ID") + QString::number(number) + u'-' + now.toString(QStringLiteral("yyyyMMddHHmmss"));
}

qint64 NextSepaMessageNumber(db::Database& database)
{
    return UnitOfWork::run(database, [](db::Transaction& t) {
        // "next value for" advances the database sequence on each call, so a number is never
        // handed out twice.
        db::Statement next(t, QStringLiteral("select next value for G_SEPA_MSGID from RDB$DATABASE"));
        db::ResultSet rows = next.open();
        rows.next();
        return rows.value(0).toInt64();
    });
}

SepaDocument BuildSepaDocument(const std::vector<TransferRow>& rows, const SepaRequest& request, qint64 number)
{
    SepaDocument document;
    document.kind = request.kind;
    document.format = request.format;
    // The message and the payment-information ids share the number and the moment.
    document.msgId = SepaMessageId(request.initiator.bic, number, request.now);
    document.pmtInfId = SepaPaymentInfoId(number, request.now);
    document.created = request.now;
    document.initiator = request.initiator;
    // The name is cut to the initiator limit and the IBAN is normalised; the BIC is taken as given
    // in the request.
    document.initiator.name = SepaInitiatorName(request.initiator.name);
    document.initiator.iban = NormalizeIBAN(request.initiator.iban);
    // Banks read creditor ids in capitals; one typed in lower case is the same id.
    document.initiator.creditorId = request.initiator.creditorId.toUpper();
    // The address is set under the same condition SepaOwnAddressProblem checks, so it is present
    // only when it was validated.
    if (firstPayeeAbroad(rows, request))
        document.initiator.address = ownAddressOf(request);
    document.sequenceType = request.sequenceType;
    document.date = request.date;
    // One payment per row in the given order; no row is filtered out here, so the rows must
    // already have passed SepaRowProblem.
    for (const TransferRow& row : rows)
        document.payments.push_back(SepaPaymentOf(row, request.kind, request.format));
    return document;
}

void SaveSepaFile(const QString& fileName, const QByteArray& bytes)
{
    QSaveFile file(fileName);
    // The steps stop at the first failure: an empty name throws before anything is opened, a short
    // write is caught by comparing the count, and commit moves the file into place. Without
    // commit, QSaveFile discards the temporary file when it is destroyed, so a thrown error leaves
    // no new file behind.
    if (fileName.trimmed().isEmpty() || !openPrivate(file) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(QStringLiteral("SEPA-Datei kann nicht erzeugt werden!\n%1: %2").arg(fileName, file.errorString()));
}

} // namespace qel
