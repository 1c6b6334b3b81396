#pragma once

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace qel {

namespace db { class Transaction; }

// Who a row of the transfer list can name as payee or payer: a club, a lessor, a member of
// the current club, or the own account of the federation or club.
enum class PartyKind { Club, Lessor, Member };

struct TransferParty {
    QString name;
    QString iban, bic, bank; // without blanks (IBAN, BIC)
    QString kto, blz;        // the older account number and bank code, without blanks
    QDate sepaDate;          // the mandate's date (member, club); none for a lessor
    QString mandate;         // as payer of a debit: the mandate reference or the member number; VPNR; VNR
    QString payeeMandate;    // as payee of a credit transfer: VPNR of a lessor, MANDATS_REF otherwise
    // The address; the country (ISO code) only where the record keeps one (a member's LKZ).
    QString strasse, plz, ort, land;
};

// One entry of a picker: the key and what the user reads.
struct PartyChoice {
    qint64 key = 0;
    QString text;
};

// The entries of a picker: all clubs by name, all lessors by name and first name, the members
// of club `idVe` that are not archived (an empty ARCHIVSATZ counts as not archived) by name and
// first name.
std::vector<PartyChoice> PartyChoices(db::Transaction& transaction, PartyKind kind, int idVe);

// The party of a picker's entry; std::nullopt when it is gone. A lessor is named "Name,Vorname",
// a member "Name, Vorname", a club by VEREIN.
std::optional<TransferParty> ReadParty(db::Transaction& transaction, PartyKind kind, qint64 key);

// The own account: the federation's first account (federation edition) or the club's; its name
// is VERBAND or VEREIN. std::nullopt when that row cannot be read.
std::optional<TransferParty> ReadOwnAccount(db::Transaction& transaction, bool federation, int idVe);
inline const QString OwnAccountMissing = QStringLiteral("Daten des Kontoinhabers fehlen!");

// The caption of the own-account boxes: "Verband" or "Verein".
QString OwnAccountCaption(bool federation);

} // namespace qel
