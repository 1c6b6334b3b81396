#pragma once

#include "synth/SynthRandom.h"

#include <QString>

#include <vector>

namespace qel {
namespace db { class Transaction; }
namespace synth {

// A bank account as the program keeps it: bank, bank code, account number, BIC and the IBAN
// (without blanks) built from them, which passes the program's IBAN check.
struct SynthAccount {
    QString bank;
    QString blz;
    QString kto;
    QString bic;
    QString iban;
};

// The German banks of the bank-code table that have a BIC; accounts are drawn at them.
class SynthBanks {
public:
    // Reads the bank-code table. Throws qel::Error when it holds no German bank with a BIC.
    explicit SynthBanks(db::Transaction& transaction);
    // An account at one of the banks; throws qel::Error if the IBAN built fails the check
    // (it cannot, unless the IBAN rules changed).
    SynthAccount account(SynthRandom& random) const;

private:
    struct Bank {
        QString blz, name, bic;
    };
    std::vector<Bank> m_banks;
};

// A SEPA creditor identifier of Germany ("DE", check digits, "ZZZ", eleven characters) with
// valid check digits.
QString CreditorId(SynthRandom& random);

} // namespace synth
} // namespace qel
