#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

namespace qel {

namespace db { class Database; }

// Payments recorded in the main database whose booking is still pending (the payment journal
// T_VB_ZAHLEING, state "O") keep the voucher numbers typed for them. The bookkeeping database's
// procedures cannot see them, so the voucher checks of the program ask here as well: such a
// number counts as used for every other booking of the client and year.
class WaitingPaymentVouchers {
public:
    // No payment waits: the books alone (a tool or test without the main database).
    WaitingPaymentVouchers() = default;
    WaitingPaymentVouchers(db::Database& main, int client);

    // "Belegnummer 0005 ist in 2026 bereits vergeben (Zahlungseingang vom 03.03.2026, noch nicht
    // gebucht)." when a waiting payment other than the journal row `ownPayment` carries the
    // voucher in `year` (the same counter with or without leading zeros, the prefix in either
    // case); empty otherwise. The year's waiting payments are read once per object.
    QString refusal(const QString& voucher, int year, qint64 ownPayment = 0) const;

private:
    struct Waiting {
        qint64 idZe = 0;
        QString key;
        QString voucher;
        QDate date;
    };
    const QList<Waiting>& waitingIn(int year) const;

    db::Database* m_main = nullptr;
    int m_client = 0;
    mutable QHash<int, QList<Waiting>> m_byYear;
};

} // namespace qel
