#pragma once

#include "billing/InvoiceLevel.h"
#include "foundation/core/Value.h"
#include "foundation/db/StatementOnUse.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace qel {

class TStorage;

// The message when the counter of a recipient's last invoice number is not a number.
QString brokenInvoiceNumberMessage();

// The fixed front of a recipient's invoice numbers in a year: the sender's prefix (club
// invoices to members only), the two-digit year and the recipient part of five characters.
struct InvoiceNumberStem {
    QString text;
    // The sender whose numbers are counted: the member's club, or 1 for the federation.
    // Empty when the member belongs to no club (such a member cannot be invoiced).
    std::optional<int> sender;
};

// The recipient part: the number as text, zeros in front to five characters, or its last five.
QString InvoiceRecipientPart(const QString& number);

// prefix (trimmed) + the year's last two digits + the recipient part.
QString InvoiceNumberStemText(const QString& prefix, const QDate& date, const QString& recipientNumber);

// The next counter after the numbers given, all of which begin with the stem: one above the
// highest counter by its value ("…99" is followed by "…100"), 1 when there is none. Throws
// qel::Error brokenInvoiceNumberMessage() when a number's counter is not made of digits: such a
// number would sort last, so the last number is broken.
int NextInvoiceCounter(const QString& stem, const QStringList& numbers);

// stem + the counter, zeros in front to two digits.
QString InvoiceNumberText(const QString& stem, int counter);

// Where a recipient's numbers come from: the recipient's official number (club number VNR,
// member number MNR) when `officialNumber` is on (setting RENR_MIT_MANDNR), else its key.
struct InvoiceNumbering {
    bool officialNumber = false;
};

// The numbering the settings ask for (section QEL, RENR_MIT_MANDNR; off when not registered).
InvoiceNumbering InvoiceNumberingFromSettings(const TStorage& settings);

// The stem from what the recipient's row holds: the sender (the member's club; 1 for the
// federation), the recipient's official number (MNR, VNR) and the sender's prefix.
InvoiceNumberStem MakeInvoiceNumberStem(const InvoiceNumbering& numbering, int recipient, const Value& sender,
                                        const Value& officialNumber, const Value& prefix, const QDate& date);

// Reads what the numbers of a level are made of, with its statements prepared on first use
// for many invoices; each call runs in the transaction given.
class InvoiceNumberReader {
public:
    InvoiceNumberReader(InvoiceLevel level, InvoiceNumbering numbering);
    ~InvoiceNumberReader();
    InvoiceNumberReader(const InvoiceNumberReader&) = delete;
    InvoiceNumberReader& operator=(const InvoiceNumberReader&) = delete;

    // The stem of a recipient (a member, or a club) for the invoice date. Throws qel::Error
    // when there is no such recipient.
    InvoiceNumberStem stem(db::Transaction& transaction, int recipient, const QDate& date);
    // The next counter: one above the highest of the numbers present and of every counter ever
    // drawn, so that a deleted invoice's number is not given again. Throws qel::Error with
    // brokenInvoiceNumberMessage() for a broken last number.
    int nextCounter(db::Transaction& transaction, const InvoiceNumberStem& stem);
    // Keeps `counter` as drawn for the stem, in the transaction that writes its invoice (the
    // record never goes down).
    void recordDrawn(db::Transaction& transaction, const InvoiceNumberStem& stem, int counter);
    // The next number: the stem and the next counter.
    QString next(db::Transaction& transaction, const InvoiceNumberStem& stem);

private:
    InvoiceLevel m_level;
    InvoiceNumbering m_numbering;
    db::StatementOnUse m_stem;
    db::StatementOnUse m_counters;
    db::StatementOnUse m_record;
};

// Keeps the number of an existing invoice as drawn (T_RENR_STAND), before the invoice is
// deleted, so that it is not given again. The number is split into its stem and counter by the
// stems the recipient's numbers can have (by key or by official number, any year); a number
// made otherwise is left as it is.
void KeepInvoiceNumberDrawn(db::Transaction& transaction, InvoiceLevel level, qint64 idRe);

// TDM.GetRENR: the next invoice number of the recipient for the date, read in the caller's
// transaction (which writes the invoice, so that the unique constraint of the header table
// guards it). Throws qel::Error with brokenInvoiceNumberMessage() for a broken last number.
QString GetRENR(db::Transaction& transaction, InvoiceLevel level, int recipient, const QDate& date,
                const InvoiceNumbering& numbering);

} // namespace qel
