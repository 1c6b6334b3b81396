/*
 * Reads the parties a row of the transfer list can name. PartyChoices fills a picker with keys and
 * labels for clubs, lessors or the active members of one club. ReadParty then loads the chosen key
 * into a TransferParty, and ReadOwnAccount loads the account the transfers are paid from. All
 * three read in the caller's transaction through the text, readAccount and readAddress helpers.
 * Every value is trimmed, and blanks are stripped from account data.
 */
#include "payments/transfers/TransferParties.h"

#include "payments/bank/SepaCountries.h"
#include "payments/transfers/SepaText.h"

#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

namespace qel {

namespace {

QString text(const db::ResultSet& row, const char* column)
{
    // Columns are looked up by name, so the helpers serve any select that names them, whatever
    // their order.
    return row.value(QString::fromLatin1(column)).toString().trimmed();
}

void readAccount(const db::ResultSet& row, TransferParty& party, const char* suffix = "")
{
    // The suffix selects numbered columns: "1" reads IBAN1, BIC1, BANK1, KTO1 and BLZ1 of the
    // federation row.
    const auto column = [&](const char* name) { return QByteArray(name) + suffix; };
    // IBAN and BIC are stripped of blanks and upper-cased, so "de12 3456" becomes "DE123456". The
    // bank name keeps its blanks.
    party.iban = WithoutBlanks(text(row, column("IBAN"))).toUpper();
    party.bic = WithoutBlanks(text(row, column("BIC"))).toUpper();
    party.bank = text(row, column("BANK"));
    party.kto = WithoutBlanks(text(row, column("KTO")));
    party.blz = WithoutBlanks(text(row, column("BLZ")));
}

void readAddress(const db::ResultSet& row, TransferParty& party)
{
    party.strasse = text(row, "STRASSE");
    party.plz = text(row, "PLZ");
    party.ort = text(row, "ORT");
}

} // namespace

std::vector<PartyChoice> PartyChoices(db::Transaction& transaction, PartyKind kind, int idVe)
{
    std::vector<PartyChoice> choices;
    // fill runs one select and, for each row in the select's order, takes column 0 as the key and
    // the label lambda's text as what the user reads.
    auto fill = [&](const QString& sql, const db::Params& params, auto label) {
        db::Statement select(transaction, sql);
        db::ResultSet rows = select.open(params);
        while (rows.next())
            choices.push_back({rows.value(0).toInt64(), label(rows)});
    };
    switch (kind) {
    case PartyKind::Club:
        fill(QStringLiteral("select ID_VE, VEREIN, VNR from T_VEREINE order by VEREIN"), {}, [](const db::ResultSet& r) {
            const QString vnr = text(r, "VNR");
            // A club without a VNR shows only its name; VEREIN "Nord" with VNR "12" shows "Nord
            // (12)".
            return vnr.isEmpty() ? text(r, "VEREIN") : text(r, "VEREIN") + QStringLiteral(" (") + vnr + u')';
        });
        break;
    case PartyKind::Lessor:
        fill(QStringLiteral("select ID_VP, NAME, VORNAME, ZUSATZ from T_VERPACHT order by NAME, VORNAME"), {},
             [](const db::ResultSet& r) {
                 QString label = text(r, "NAME");
                 if (!text(r, "VORNAME").isEmpty())
                     label += QStringLiteral(", ") + text(r, "VORNAME");
                 if (!text(r, "ZUSATZ").isEmpty())
                     label += QStringLiteral(" (") + text(r, "ZUSATZ") + u')';
                 return label;
             });
        break;
    case PartyKind::Member:
        // coalesce makes a null ARCHIVSATZ count as not archived, so only 'J' is left out.
        fill(QStringLiteral("select ID_MG, NAME, VORNAME, MNR from T_MITGL where ID_VE = ? "
                            "and coalesce(ARCHIVSATZ, 'N') <> 'J' order by NAME, VORNAME"),
             {qint64(idVe)}, [](const db::ResultSet& r) {
                 // A member's label always keeps the comma and brackets, even when parts are
                 // empty, as in "Meier, (7)".
                 return text(r, "NAME") + QStringLiteral(", ") + text(r, "VORNAME") + QStringLiteral(" (") + text(r, "MNR")
                        + u')';
             });
        break;
    }
    return choices;
}

std::optional<TransferParty> ReadParty(db::Transaction& transaction, PartyKind kind, qint64 key)
{
    QString sql;
    switch (kind) {
    case PartyKind::Club:
        sql = QStringLiteral("select VEREIN, IBAN, BIC, BANK, KTO, BLZ, SEPA_DATUM, VNR, MANDATS_REF, STRASSE, PLZ, ORT "
                             "from T_VEREINE where ID_VE = ?");
        break;
    case PartyKind::Lessor:
        sql = QStringLiteral("select NAME, VORNAME, IBAN, BIC, BANK, KTO, BLZ, VPNR, STRASSE, PLZ, ORT from T_VERPACHT "
                             "where ID_VP = ?");
        break;
    case PartyKind::Member:
        sql = QStringLiteral("select NAME, VORNAME, IBAN, BIC, BANK, KTO, BLZ, SEPA_DATUM, MNR, MANDATS_REF, STRASSE, PLZ, "
                             "ORT, LKZ from T_MITGL where ID_MG = ?");
        break;
    }
    // Each select names exactly the columns that readAccount, readAddress and the switch below
    // read for that kind.
    db::Statement select(transaction, sql);
    db::ResultSet row = select.open({key});
    if (!row.next())
        return std::nullopt;
    TransferParty party;
    readAccount(row, party);
    readAddress(row, party);
    switch (kind) {
    case PartyKind::Club:
        party.name = text(row, "VEREIN");
        party.sepaDate = row.value(QStringLiteral("SEPA_DATUM")).toDate();
        party.mandate = text(row, "VNR");
        party.payeeMandate = text(row, "MANDATS_REF");
        break;
    case PartyKind::Lessor:
        // There is no blank after the comma here, unlike a member's name.
        party.name = text(row, "NAME") + u',' + text(row, "VORNAME");
        party.mandate = text(row, "VPNR");
        // A lessor gives VPNR both as the payer's mandate and as the payee reference.
        party.payeeMandate = party.mandate;
        break;
    case PartyKind::Member: {
        party.name = text(row, "NAME") + QStringLiteral(", ") + text(row, "VORNAME");
        party.sepaDate = row.value(QStringLiteral("SEPA_DATUM")).toDate();
        const QString reference = text(row, "MANDATS_REF");
        // An empty MANDATS_REF falls back to MNR for `mandate`, while payeeMandate keeps the
        // stored, possibly empty, reference.
        party.mandate = reference.isEmpty() ? text(row, "MNR") : reference;
        party.payeeMandate = reference;
        // Only a member sets `land`, through IsoCountryOf on LKZ; the other kinds leave it empty.
        party.land = IsoCountryOf(text(row, "LKZ"));
        break;
    }
    }
    return party;
}

std::optional<TransferParty> ReadOwnAccount(db::Transaction& transaction, bool federation, int idVe)
{
    TransferParty party;
    if (federation) {
        // "first 1 … order by ID_VB" takes the row with the lowest ID_VB when there are several.
        db::Statement select(transaction, QStringLiteral("select first 1 VERBAND, IBAN1, BIC1, BANK1, KTO1, BLZ1, STRASSE, PLZ, ORT "
                                                         "from T_VERBAND order by ID_VB"));
        db::ResultSet row = select.open();
        if (!row.next())
            return std::nullopt;
        party.name = text(row, "VERBAND");
        readAccount(row, party, "1");
        readAddress(row, party);
    } else {
        db::Statement select(transaction, QStringLiteral("select VEREIN, IBAN, BIC, BANK, KTO, BLZ, STRASSE, PLZ, ORT from T_VEREINE "
                                                         "where ID_VE = ?"));
        db::ResultSet row = select.open({qint64(idVe)});
        if (!row.next())
            return std::nullopt;
        party.name = text(row, "VEREIN");
        readAccount(row, party);
        readAddress(row, party);
    }
    return party;
}

QString OwnAccountCaption(bool federation)
{
    return federation ? QStringLiteral("Verband") : QStringLiteral("Verein");
}

} // namespace qel
