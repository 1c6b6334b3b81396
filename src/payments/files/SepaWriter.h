#pragma once

#include "foundation/core/Money.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace qel {

// The two SEPA messages: direct debits (pain.008) and credit transfers (pain.001).
enum class SepaKind { Debit, Transfer };

// Which versions are written: the current ones German banks accept (pain.008.001.08,
// pain.001.001.09) or the 2009 ones (pain.008.001.02, pain.001.002.03) for a bank or tool
// that still reads them. The setting "SEPA-Format" ("aktuell", "2009") chooses.
enum class SepaFormat { Current, Version2009 };
SepaFormat SepaFormatFromSetting(const QString& value);
inline const QString SepaFormatCurrent = QStringLiteral("aktuell");
inline const QString SepaFormat2009 = QStringLiteral("2009");

// The namespace of a kind and format ("urn:iso:std:iso:20022:tech:xsd:pain.008.001.08").
QString SepaMessageName(SepaKind kind, SepaFormat format); // "pain.008.001.08"

// A structured postal address (PstlAdr): town and country always, street and postcode when known.
struct SepaPostalAddress {
    QString street;   // StrtNm, at most 70 characters
    QString postcode; // PstCd, at most 16
    QString town;     // TwnNm, at most 35
    QString country;  // Ctry, ISO 3166 code
};

// Who sends the file: the creditor of debits, the debtor of transfers.
struct SepaInitiator {
    QString name;       // as written (at most 70 characters; the initiator is cut to 27 before)
    QString iban;
    QString bic;        // empty: none
    QString creditorId; // debits only
    // The debtor's address of a transfer file (PmtInf/Dbtr/PstlAdr); none: no address.
    std::optional<SepaPostalAddress> address;
};

// One transaction: the debtor of a debit, the creditor of a transfer.
struct SepaPayment {
    QString endToEndId;
    QString mandateId;   // debits
    QDate mandateDate;   // debits
    QString name;
    QString iban;
    QString bic;         // empty: a debit writes Othr/Id NOTPROVIDED, a transfer leaves CdtrAgt out
    QString purpose;     // empty: none
    Money amount;
    // The debtor's or creditor's address, written after the name; none: no address.
    std::optional<SepaPostalAddress> address;
};

struct SepaDocument {
    SepaKind kind = SepaKind::Debit;
    SepaFormat format = SepaFormat::Current;
    QString msgId;
    QString pmtInfId;
    QDateTime created;   // written with its offset, or "Z" for UTC
    SepaInitiator initiator;
    QString sequenceType = QStringLiteral("FRST"); // debits: FRST, RCUR, OOFF, FNAL
    QDate date;          // collection date of debits, execution date of transfers
    bool batchBooking = true;
    std::vector<SepaPayment> payments;
};

// "1234.50": the amount rounded to cents, with a point, from the exact amount.
QString SepaAmountText(Money amount);
// The sum of the cent amounts the file carries.
Money SepaControlSum(const std::vector<SepaPayment>& payments);
// CreDtTm: local time with its offset ("2026-12-14T15:30:00+01:00"), "Z" for UTC.
QString SepaDateTimeText(const QDateTime& moment);

// The file: UTF-8 with XML declaration, the message's namespace and xsi:schemaLocation, the group
// header, one PmtInf and one transaction per payment, NbOfTxs the count and CtrlSum the exact sum
// of the written amounts. Values are written as given (the export has checked and reduced them).
QByteArray WriteSepaXml(const SepaDocument& document);

} // namespace qel
