#pragma once

#include <QDate>
#include <QString>

namespace qel::reports {

// What the placeholders of invoice and reminder texts stand for.
struct PlaceholderValues {
    QString bic;
    QString iban;
    QString creditorId;   // the sender's creditor identifier
    QString mandateRef;   // the payer's direct-debit mandate reference
    QString plots;        // the payer's plots, as the plots text gives them
    QDate date;           // the payment target
};

// Replaces the first occurrence of each placeholder, in this order: "[GNR]" (the plots up to
// their first comma), "[DATUM]" (dd.MM.yyyy), "[BIC]", "[IBAN]", "[GLÄUBIGER_ID]",
// "[MANDANTEN_ID]". With `maskBankData` the IBAN and BIC show only their ends. The result is
// a finished text: the report prints it as it stands.
QString Fill_Platzhalter(const QString& text, const PlaceholderValues& values, bool maskBankData);

// "DE02 1203 0000 0000 2020 51" → "DE02 XXXX XXX XXX XXX XX20 51"; without blanks the last
// four characters follow the mask.
QString maskedIban(const QString& iban);
// "GENODEF1DRS" → "GEXXXXXF1DRS" (the first two characters, then characters 7 to 16).
QString maskedBic(const QString& bic);

} // namespace qel::reports
