#pragma once

#include <QString>

namespace qel {

namespace db { class Transaction; }

// Who a bank file is written for: the federation (federation edition) or the current club,
// with the bank data the exports read (blanks removed from the account data).
struct Originator {
    QString name;
    QString blz, kto;            // DTAUS
    QString bic, iban, creditorId; // SEPA (GLAEUBIGER_ID)
    QString bank;                // the bank's name, for the protocol
    QString strasse, plz, ort;   // its own address (SEPA transfers to a bank outside the EEA)
    bool found = false;          // false: no such row (no current club)
};

// The federation's NAME, BLZ1, KTO1, BIC1, IBAN1, GLAEUBIGER_ID, BANK1; or the club's VEREIN, BLZ,
// KTO, BIC, IBAN, GLAEUBIGER_ID, BANK (idVe > 0); with either STRASSE, PLZ and ORT, trimmed.
// Nothing found without a current club.
Originator ReadOriginator(db::Transaction& transaction, bool federation, int idVe);

} // namespace qel
