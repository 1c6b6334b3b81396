/*
 * Turns the visible transfer list into TransferRow snapshots and guards the export around them.
 * TransferRowsOf reads the rows once. DebitsOfVoidInvoices checks debits against the status of
 * their invoices before a file is written, and MarkExported stamps the written rows and their
 * invoices afterwards. Both database steps run in the caller's transaction, so an Error thrown by
 * MarkExported can be rolled back together with its earlier updates. Both steps pick out debits
 * with an invoice in the same way: type "L", a nonzero ID_RE and level "V" or "M".
 */
#include "payments/transfers/ExportRows.h"

#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QStringList>

#include <memory>

namespace qel {

namespace {

class RowReader {
public:
    explicit RowReader(const RecordSet& list) : m_list(list) {}

    // The column is looked up by name on every call; a column the record set lacks yields a
    // default Value instead of failing.
    Value value(int row, const char* field) const
    {
        const int index = m_list.fieldIndex(QString::fromLatin1(field));
        return index < 0 ? Value() : m_list.value(row, index);
    }
    QString text(int row, const char* field) const { return value(row, field).toString().trimmed(); }

private:
    const RecordSet& m_list;
};

QString partyOf(const TransferRow& row)
{
    // A debit's other party is the payer (ZAHLPFL) and a transfer's is the payee (EMPF); both
    // messages name rows by this party.
    return row.typ == QLatin1String("L") ? row.zahlpfl : row.empf;
}

} // namespace

std::vector<TransferRow> TransferRowsOf(const RecordSet& list)
{
    std::vector<TransferRow> rows;
    // A record set that is not open yields an empty vector.
    if (!list.isOpen())
        return rows;
    const RowReader r(list);
    rows.reserve(size_t(list.rowCount()));
    for (int i = 0; i < list.rowCount(); ++i) {
        TransferRow row;
        row.id = r.value(i, "ID_UEBW").toInt64();
        row.typ = r.text(i, "TYP");
        row.ls = r.text(i, "LS");
        row.lsDatum = r.value(i, "LS_DATUM").toDate();
        row.empf = r.text(i, "EMPF");
        row.kontoE = r.text(i, "KONTO_E");
        row.blzE = r.text(i, "BLZ_E");
        row.bankE = r.text(i, "BANK_E");
        row.ibanE = r.text(i, "IBAN_E");
        row.bicE = r.text(i, "BIC_E");
        row.zahlpfl = r.text(i, "ZAHLPFL");
        row.kontoZ = r.text(i, "KONTO_Z");
        row.blzZ = r.text(i, "BLZ_Z");
        row.bankZ = r.text(i, "BANK_Z");
        row.ibanZ = r.text(i, "IBAN_Z");
        row.bicZ = r.text(i, "BIC_Z");
        row.betrag = r.value(i, "BETRAG").toMoney();
        row.curr = r.text(i, "CURR");
        row.vzweck = r.text(i, "VZWECK");
        // Unlike the other text fields, the mandate ID is not trimmed.
        row.mandantId = r.value(i, "MANDANT_ID").toString();
        row.sepaDatum = r.value(i, "SEPA_DATUM").toDate();
        row.idRe = r.value(i, "ID_RE").toInt64();
        row.ebene = r.text(i, "EBENE");
        row.strasse = r.text(i, "STRASSE");
        row.plz = r.text(i, "PLZ");
        row.ort = r.text(i, "ORT");
        row.land = r.text(i, "LAND");
        // The mark is looked up through the record id at position i, not through the row number.
        row.marked = list.isMarked(list.idAt(i));
        rows.push_back(std::move(row));
    }
    return rows;
}

QString DebitsOfVoidInvoices(db::Transaction& transaction, const std::vector<TransferRow>& rows)
{
    QStringList voided;
    // One statement per level, prepared when first needed; the table name comes from the level
    // marker, never from the row's text.
    std::unique_ptr<db::Statement> federation, club;
    for (const TransferRow& row : rows) {
        if (row.typ != QLatin1String("L") || row.idRe == 0
            || (row.ebene != QLatin1String("V") && row.ebene != QLatin1String("M")))
            continue;
        const bool ofFederation = row.ebene == QLatin1String("V");
        // This is a reference to the level's pointer, so the statement created below is kept for
        // the next row of the same level.
        std::unique_ptr<db::Statement>& invoice = ofFederation ? federation : club;
        if (!invoice)
            invoice = std::make_unique<db::Statement>(
                transaction, QStringLiteral("select RENR, STATUS from %1 where ID_RE = ?")
                                 .arg(ofFederation ? QStringLiteral("T_VB_REKOPF") : QStringLiteral("T_VE_REKOPF")));
        db::ResultSet found = invoice->open({row.idRe});
        // An invoice that is no longer found is passed over and does not block the debit.
        if (!found.next())
            continue;
        const QString status = found.value(1).toString().trimmed();
        // Only cancelled ("S") and reset ("Z") invoices are reported; any other status lets the
        // debit through.
        if (status != QLatin1String("S") && status != QLatin1String("Z"))
            continue;
        // Each line reads "Name (amount): Rechnung <RENR> storniert", with "zurückgesetzt" for a
        // reset invoice.
        voided << QStringLiteral("%1 (%2): Rechnung %3 %4")
                      .arg(partyOf(row), row.betrag.toDisplayString(), found.value(0).toString().trimmed(),
                           status == QLatin1String("S") ? QStringLiteral("storniert") : QStringLiteral("zurückgesetzt"));
    }
    // An empty string means that no debit is blocked.
    if (voided.isEmpty())
        return {};
    return QStringLiteral("Die SEPA-Datei wurde nicht geschrieben. Diese Lastschriften gehören zu stornierten oder "
                          "zurückgesetzten Rechnungen:\n")
        + voided.join(u'\n')
        + QStringLiteral("\nLöschen Sie diese Zeilen aus der Überweisungsliste oder nehmen Sie ihre Markierung weg.");
}

void MarkExported(db::Transaction& transaction, const std::vector<TransferRow>& written, const QDate& date)
{
    db::Statement mark(transaction,
                       QStringLiteral("update T_UEBWLIST set LS_DATUM = ? where ID_UEBW = ? and LS_DATUM is null"));
    QStringList taken;
    for (const TransferRow& row : written) {
        mark.execute({date, row.id});
        // The "LS_DATUM is null" guard makes the update touch 0 rows when another seat has already
        // set the date, or when the row no longer exists, and 1 row otherwise. Every such row is
        // collected first, so the message lists all of them.
        if (mark.rowsAffected() != 1)
            taken << QStringLiteral("%1 (%2)").arg(partyOf(row), row.betrag.toDisplayString());
    }
    // The throw comes before the second loop, so no invoice is touched; the row updates already
    // made stay in the transaction for the caller to roll back.
    if (!taken.isEmpty())
        throw Error(QStringLiteral("Diese Zeilen sind inzwischen schon exportiert worden (an einem anderen Arbeitsplatz "
                                   "oder in einer anderen Datei):\n")
                    + taken.join(u'\n')
                    + QStringLiteral("\nEs wurde keine Zeile markiert. Die eben geschriebene Datei enthält sie noch "
                                     "einmal; reichen Sie sie so nicht bei der Bank ein."));
    // This uses the same filter as DebitsOfVoidInvoices: only debits with an invoice at level V or
    // M update an invoice header.
    for (const TransferRow& row : written) {
        if (row.typ != QLatin1String("L") || row.idRe == 0
            || (row.ebene != QLatin1String("V") && row.ebene != QLatin1String("M")))
            continue;
        // The table name comes from the level marker, never from the row's text.
        const QString header = row.ebene == QLatin1String("V") ? QStringLiteral("T_VB_REKOPF") : QStringLiteral("T_VE_REKOPF");
        // A new statement is built for each debit, with the header table chosen above.
        db::Statement invoice(transaction, QStringLiteral("update ") + header
                                               + QStringLiteral(" set LS_DATUM = ?, LS_STATUS = 'L' where ID_RE = ?"));
        invoice.execute({date, row.idRe});
    }
}

} // namespace qel
