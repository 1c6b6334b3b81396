#pragma once

#include "billing/charges/MediaCharges.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace qel::db { class Transaction; }

namespace qel::charges {

// What the member's charge row of the cost type gives every row written for it.
struct ChargeBase {
    int idMg = 0;
    int year = 0;
    int idKa = 0;
    QString text;             // position text without a plot suffix
    QString unit;             // ME
    QString printAttachment;  // DA, "J" or "N"
    QString signature;        // the billing settings the computation used
    QString lockedAttachment; // kept in front of every computed attachment ("... ***"), or empty
    bool appendYear = false;
    QDate today;
};

// The attachment text kept in front of computed attachments: the text before the first "***"
// with trailing blanks removed, followed by " ***"; empty when there is none.
QString LockedAttachment(const QString& attachment);

// Stores a member's computed electricity or water charges in the caller's transaction: the
// open charges of the cost type on the computed plots are replaced, each row goes through
// P_SET_MG_SOLL (which leaves invoiced charges as they are), and the zero readings of meters
// without consumption are marked as settled. Protocol lines are appended to `protocol`.
void WriteMediaCharges(db::Transaction& transaction, const ChargeBase& base, const MediaChargeResult& result,
                       QStringList& protocol);

} // namespace qel::charges
