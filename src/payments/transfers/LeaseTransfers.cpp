/*
 * Builds the credit transfers that pay lessors their lease. ReadDueLeases loads the due leases
 * from a temporary table. CreateLeaseTransfers keeps the club asked for and merges leases with the
 * same lessor, bank data and terms through GroupDueLeases. It then works out each month's
 * instalment with LeaseInstalment and hands each transfer to CreateSEPAUeberW in the caller's
 * transaction. ReadPaymentDate reads terms like "15.03."; a term whose month cannot be read maps
 * to month 0, which PaymentDateProblem reports.
 */
#include "payments/transfers/LeaseTransfers.h"

#include "foundation/core/Error.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/tempdb/TempDatabase.h"

#include <map>
#include <tuple>

namespace qel {

namespace {

QString text(const RecordData& data, const VarArray& row, const char* field)
{
    // Field names match case-insensitively; a field the query lacks gives an empty string.
    for (size_t i = 0; i < data.fields.size(); ++i)
        if (data.fields[i].name.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
            return row[i].toString();
    return {};
}

int fieldAt(const RecordData& data, const char* field)
{
    // This is the same lookup, but it returns the column index, or -1 when the field is absent.
    for (size_t i = 0; i < data.fields.size(); ++i)
        if (data.fields[i].name.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool blank(const QString& s)
{
    return s.trimmed().isEmpty();
}

} // namespace

PaymentDate ReadPaymentDate(const QString& zahltermin)
{
    PaymentDate date;
    bool ok = false;
    // Traced for "15.03.": the point is at index 2 and the day is 15; the rest, "03.", loses its
    // points and reads as month 3. Without a point, the whole text is the month and the day keeps
    // the value PaymentDate starts with.
    const qsizetype point = zahltermin.indexOf(u'.');
    if (point >= 0) {
        const int day = zahltermin.left(point).trimmed().toInt(&ok);
        date.day = ok ? day : 0;
    }
    QString part = point >= 0 ? zahltermin.mid(point + 1) : zahltermin;
    part.remove(u'.');
    // The letter s or S and spaces are dropped before the month is parsed; text that is still not
    // a number gives month 0.
    part.remove(QChar(u's'), Qt::CaseInsensitive);
    part.remove(u' ');
    const int month = part.toInt(&ok);
    date.month = ok ? month : 0;
    return date;
}

int PaymentMonth(const QString& zahltermin)
{
    const int month = ReadPaymentDate(zahltermin).month;
    // Months outside 1..12, such as 13 or an unreadable 0, become 0.
    return month >= 1 && month <= 12 ? month : 0;
}

QString PaymentDateProblem(const QString& label, const QString& zahltermin)
{
    // A blank term is allowed; only a term that is not blank and has no valid month is reported.
    if (blank(zahltermin) || PaymentMonth(zahltermin) != 0)
        return {};
    return QStringLiteral("%1 „%2“ ist kein gültiger Termin (TT.MM.): die Pacht würde in keinem Monat "
                          "überwiesen.").arg(label, zahltermin.trimmed());
}

Money YearlyLease(Money epacht, Money flaeche)
{
    // Both carry four decimals: the product has eight, cents are two.
    return Money::fromCents(divideRounded(__int128(epacht.units()) * flaeche.units(), 1000000));
}

Money LeaseInstalment(Money yearly, const QString& zahltermin1, const QString& zahltermin2, int month)
{
    // Unless both terms are given, the whole yearly amount is due in any month asked for.
    if (blank(zahltermin1) || blank(zahltermin2))
        return yearly;
    const bool first = PaymentMonth(zahltermin1) == month;
    const bool second = PaymentMonth(zahltermin2) == month;
    // When both terms fall in the same month, the whole year is also paid at once.
    if (first && second)
        return yearly;
    // units() carries four decimals, so dividing by 200 both halves the amount and converts it to
    // cents: 50.00 (500000 units) gives 25.00.
    const Money half = Money::fromCents(divideRounded(yearly.units(), 2 * 100));
    if (first)
        return half;
    // The second instalment is the remainder, so the two instalments always add up to the yearly
    // amount, even when it has an odd cent.
    if (second)
        return yearly - half;
    // Neither term falls in this month, so the result is zero, which the caller skips.
    return Money();
}

std::vector<LeaseDue> ReadDueLeases(TADBs& temp, const QString& table)
{
    std::vector<LeaseDue> due;
    // A missing table means that nothing is due.
    if (!temp.tableExists(table))
        return due;
    const RecordData data = temp.readQuery(QStringLiteral("select * from ") + table);
    // ID_VE and BETRAG are looked up once; if either is absent, every lease gets club 0 or a zero
    // amount.
    const int club = fieldAt(data, "ID_VE");
    const int amount = fieldAt(data, "BETRAG");
    due.reserve(data.rows.size());
    for (const VarArray& row : data.rows) {
        LeaseDue d;
        d.name = text(data, row, "NAME");
        d.vorname = text(data, row, "VORNAME");
        d.kto = text(data, row, "KTO");
        d.blz = text(data, row, "BLZ");
        d.iban = text(data, row, "IBAN");
        d.bic = text(data, row, "BIC");
        d.vpnr = text(data, row, "VPNR");
        d.bank = text(data, row, "BANK");
        d.zahltermin1 = text(data, row, "ZAHLTERMIN1");
        d.zahltermin2 = text(data, row, "ZAHLTERMIN2");
        d.strasse = text(data, row, "STRASSE");
        d.plz = text(data, row, "PLZ");
        d.ort = text(data, row, "ORT");
        d.idVe = club >= 0 ? row[size_t(club)].toInt() : 0;
        d.betrag = amount >= 0 ? row[size_t(amount)].toMoney() : Money();
        due.push_back(std::move(d));
    }
    return due;
}

std::vector<LeaseDue> GroupDueLeases(const std::vector<LeaseDue>& due)
{
    using Key = std::tuple<QString, QString, QString, QString, QString, QString, QString, QString, QString, QString>;
    std::map<Key, LeaseDue> groups;
    for (const LeaseDue& d : due) {
        // Leases that agree on all ten texts, including both terms, form one group. Its amount is
        // the sum, and its other fields, such as the address, come from the first lease met.
        const Key key{d.name, d.vorname, d.kto, d.blz, d.iban, d.bic, d.vpnr, d.bank, d.zahltermin1, d.zahltermin2};
        auto [at, inserted] = groups.try_emplace(key, d);
        if (!inserted)
            at->second.betrag += d.betrag;
    }
    std::vector<LeaseDue> rows;
    rows.reserve(groups.size());
    // The map returns the groups ordered by the key tuple, that is, by name, then first name, then
    // the other fields.
    for (auto& [key, row] : groups) {
        row.idVe = 0;  // a group may span clubs
        rows.push_back(std::move(row));
    }
    return rows;
}

LeasePayer ReadLeasePayer(db::Database& database, bool federation, int idVe)
{
    VarArray values;
    // The federation's account comes from the T_VERBAND row with ID_VB 1. Its columns are aliased
    // to the club query's names, so both queries fill the same five values in the order NAME, BLZ,
    // KTO, BIC, IBAN.
    const bool found =
        federation ? GetIBSQLResults(database, QStringLiteral("NAME,BLZ,KTO,BIC,IBAN"),
                                     QStringLiteral("select BLZ1 as BLZ, KTO1 as KTO, BIC1 as BIC, IBAN1 as IBAN, NAME "
                                                    "from T_VERBAND where ID_VB = 1"),
                                     values)
                   : GetIBSQLResults(database, QStringLiteral("NAME,BLZ,KTO,BIC,IBAN"),
                                     QStringLiteral("select BLZ, KTO, BIC, IBAN, NAME from T_VEREINE where ID_VE = ?"),
                                     values, {idVe});
    LeasePayer payer;
    // If no row is found or fewer than five values come back, a default LeasePayer is returned.
    if (!found || values.size() < 5)
        return payer;
    payer.name = values[0].toString();
    payer.blz = values[1].toString();
    payer.kto = values[2].toString();
    payer.bic = values[3].toString();
    payer.iban = values[4].toString();
    return payer;
}

LeaseTransferOutcome CreateLeaseTransfers(db::Transaction& transaction, const std::vector<LeaseDue>& due,
                                          const LeaseTransferRun& run, const AskAbortRun& askAbort)
{
    std::vector<LeaseDue> paid;
    paid.reserve(due.size());
    // The club filter runs before grouping, so a group only merges leases of the club being paid.
    for (const LeaseDue& d : due)
        if (!run.onlyClub || d.idVe == *run.onlyClub)
            paid.push_back(d);

    LeaseTransferOutcome outcome;
    for (const LeaseDue& lease : GroupDueLeases(paid)) {
        // Leases without a name or without a positive amount are skipped without a message.
        if (blank(lease.name) || lease.betrag <= Money())
            continue;
        const Money amount = LeaseInstalment(lease.betrag, lease.zahltermin1, lease.zahltermin2, run.month);
        // A zero instalment means the lease is not due this month.
        if (amount <= Money())
            continue;
        // This check is made for each lease, so a missing payer account adds PayerMissing once for
        // every lease due this month.
        if (blank(run.payer.iban) || blank(run.payer.bic)) {
            outcome.errors << LeaseTransferMessages::PayerMissing;
            continue;
        }
        if (blank(lease.iban) || blank(lease.bic)) {
            outcome.errors << QStringLiteral("Bankdaten Verpächter ") + lease.name + u' ' + lease.vorname
                                  + QStringLiteral(" fehlen");
            continue;
        }
        SepaTransfer t;
        t.sEmpf = (lease.name + u' ' + lease.vorname).trimmed();
        t.sTyp = QStringLiteral("G");
        t.sEKonto = lease.kto;
        t.sIBAN_E = lease.iban;
        t.sEBLZ = lease.blz;
        t.sBIC_E = lease.bic;
        t.sEBank = lease.bank;
        t.sRef = lease.name;
        t.sVZweck = QStringLiteral("Pacht ");
        t.sZahlPfl = run.payer.name;
        t.sKonto_Z = run.payer.kto;
        t.sIBAN_Z = run.payer.iban;
        t.sBLZ_Z = run.payer.blz;
        t.sBIC_Z = run.payer.bic;
        t.sZahlart = QStringLiteral("Gutschrift");
        t.sCurr = QStringLiteral("EUR");
        t.sMandant_ID = lease.vpnr;
        t.fBetrag = amount;
        t.SEPA_DATUM = run.today;
        // ID_RE 0 ties the transfer to no invoice.
        t.ID_RE = 0;
        // A lessor's record keeps no country: the row's country is typed in where a bank needs it.
        t.sStrasse = lease.strasse;
        t.sPLZ = lease.plz;
        t.sOrt = lease.ort;
        // An empty return means the transfer was created; otherwise it holds the reason it was
        // refused.
        const QString refused = CreateSEPAUeberW(transaction, t, run.level);
        if (refused.isEmpty()) {
            ++outcome.written;
            continue;
        }
        // Without an askAbort callback, or when the user declines, the refused lease is neither
        // counted nor added to errors, and the loop goes on. Cancelling returns at once, and the
        // transfers already created stay in the transaction.
        if (askAbort && askAbort(refused + QStringLiteral("\nAbbrechen?"))) {
            outcome.cancelled = true;
            return outcome;
        }
    }
    return outcome;
}

QString LeaseTransferSummary(const LeaseTransferOutcome& outcome)
{
    // Produces for example "3 Überweisungen wurden erzeugt", which is placed after the error list
    // when there are errors.
    const QString count = QString::number(outcome.written) + QStringLiteral(" Überweisungen wurden erzeugt");
    if (outcome.errors.isEmpty())
        return count;
    return QStringLiteral("Fehler aufgetreten:\n") + outcome.errors.join(u'\n') + QStringLiteral("\n\n") + count;
}

} // namespace qel
