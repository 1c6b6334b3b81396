#include "bookkeeping/WaitingPaymentVouchers.h"

#include "bookkeeping/VoucherNumbers.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

namespace qel {

WaitingPaymentVouchers::WaitingPaymentVouchers(db::Database& main, int client) : m_main(&main), m_client(client) {}

const QList<WaitingPaymentVouchers::Waiting>& WaitingPaymentVouchers::waitingIn(int year) const
{
    if (const auto found = m_byYear.constFind(year); found != m_byYear.constEnd())
        return *found;
    QList<Waiting> list;
    db::Transaction t(*m_main, db::Transaction::Mode::ReadOnly);
    {
        db::Statement read(t, QStringLiteral("select ID_ZE, BELEG, DATUM from T_VB_ZAHLEING "
                                             "where ZUSTAND = 'O' and ID_MANDANT = ? and JAHR = ? and BELEG is not null "
                                             "order by ID_ZE"));
        db::ResultSet rows = read.open({m_client, year});
        while (rows.next()) {
            const QString voucher = rows.value(1).toString().trimmed();
            if (!voucher.isEmpty())
                list << Waiting{rows.value(0).toInt64(), VoucherKey(voucher), voucher, rows.value(2).toDate()};
        }
    }
    t.commit();
    return *m_byYear.insert(year, list);
}

QString WaitingPaymentVouchers::refusal(const QString& voucher, int year, qint64 ownPayment) const
{
    if (!m_main)
        return {};
    const QString key = VoucherKey(voucher);
    if (key.isEmpty())
        return {};
    for (const Waiting& w : waitingIn(year)) {
        if (w.idZe == ownPayment || w.key != key)
            continue;
        return QStringLiteral("Belegnummer %1 ist in %2 bereits vergeben (Zahlungseingang vom %3, noch nicht gebucht).")
            .arg(voucher.trimmed())
            .arg(year)
            .arg(w.date.toString(QStringLiteral("dd.MM.yyyy")));
    }
    return {};
}

} // namespace qel
