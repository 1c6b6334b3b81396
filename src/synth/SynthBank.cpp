/*
 * Draws bank accounts at German banks read from the bank-code table, and makes German SEPA
 * creditor identifiers. The constructor keeps one entry per bank code; account then picks a bank
 * evenly, draws an account number, and builds, normalises and checks the IBAN.
 */
#include "synth/SynthBank.h"

#include "foundation/core/Error.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "payments/bank/Iban.h"

namespace qel::synth {

SynthBanks::SynthBanks(db::Transaction& transaction)
{
    db::Statement select(transaction, QStringLiteral("select BLZ, BANK, BIC from T_BANKEN order by BLZ, BIC"));
    // Only real bank codes (eight digits) with a German BIC.
    db::ResultSet rows = select.open();
    while (rows.next()) {
        const QString blz = rows.value(0).toString().trimmed();
        const QString bic = rows.value(2).toString().trimmed();
        if (blz.size() != 8 || bic.size() < 8 || bic.mid(4, 2) != QLatin1String("DE"))
            continue;
        bool digits = true;
        for (const QChar c : blz)
            digits = digits && c.isDigit();
        // Rows come sorted by bank code and BIC, so comparing with the last entry kept leaves each
        // code once, with its smallest BIC.
        if (digits && (m_banks.empty() || m_banks.back().blz != blz))
            m_banks.push_back({blz, rows.value(1).toString().trimmed(), bic});
    }
    if (m_banks.empty())
        throw Error(QStringLiteral("Die Bankleitzahlen-Tabelle enthält keine deutsche Bank mit BIC; "
                                   "es können keine Bankverbindungen erzeugt werden."));
}

SynthAccount SynthBanks::account(SynthRandom& random) const
{
    const Bank& bank = m_banks[size_t(random.below(int(m_banks.size())))];
    SynthAccount account;
    account.bank = bank.name;
    account.blz = bank.blz;
    account.bic = bank.bic;
    // Always ten digits: 12345 * 100000 + 678 gives 1234500678.
    account.kto = QString::number(qint64(random.between(10000, 99999)) * 100000 + random.below(100000));
    account.iban = NormalizeIBAN(BuildIBAN(bank.bic, bank.blz, account.kto));
    if (!CheckIBAN(account.iban))
        throw Error(QStringLiteral("Die erzeugte IBAN %1 ist ungültig.").arg(account.iban));
    return account;
}

QString CreditorId(SynthRandom& random)
{
    QString national;
    for (int i = 0; i < 11; ++i)
        national += QChar(u'0' + random.below(10));
    // The check digits cover the national part and the country with "00" (D=13, E=14); the
    // business code "ZZZ" is not part of them.
    const int check = 98 - Mod97Digits(national + QStringLiteral("131400"));
    // Mod97Digits gives 0..96, so the check runs 2..98 and is padded to two digits.
    return QStringLiteral("DE%1ZZZ%2").arg(check, 2, 10, QLatin1Char('0')).arg(national);
}

} // namespace qel::synth
