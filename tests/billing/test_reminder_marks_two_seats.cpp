// Two seats through the server select invoices for reminders: each seat's marks are its
// user's own, and selecting on one seat leaves the other seat's marks as they were.

#include "BillingTestSupport.h"
#include "TestInstallation.h"

#include "billing/InvoiceMarks.h"
#include "billing/InvoiceWriter.h"
#include "foundation/app/UnitOfWork.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

class ReminderMarksTwoSeats : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        QEL_SKIP_WITHOUT_TEST_SERVER();
        data.club(7);
        data.member(123, 7);
        InvoiceWriter writer(db(), test::keyNumbering());
        for (const char* price : {"10", "20", "30"})
            ids << writer.invoiceCharges(InvoiceLevel::Member, 123, {data.memberCharge(123, 2024, 1010, "1", price)},
                                         QDate(2024, 2, 1)).idRe;
        ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set STATUS = 'O', ZAHLZIEL = '2024-02-15'"));
        ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set MDAT1 = '2024-03-01' where ID_RE = ?"), {ids.last()});
        db().detach();
        for (db::Database* seat : {&seatA, &seatB})
            test::attachThroughServer(*seat, m_database.path());
    }

    QList<qint64> marked(db::Database& seat, const InvoiceMarks& marks)
    {
        return UnitOfWork::read(seat, [&](db::Transaction& t) { return marks.marked(t); });
    }

    test::BillingData data{db()};
    db::Database seatA, seatB;
    QList<qint64> ids;
};

TEST_F(ReminderMarksTwoSeats, EachSeatKeepsItsOwnMarks)
{
    const InvoiceMarks anna(InvoiceLevel::Member, QStringLiteral("ANNA"));
    const InvoiceMarks bert(InvoiceLevel::Member, QStringLiteral("BERT"));
    UnitOfWork::run(seatA, [&](db::Transaction& t) { anna.markDue(t, 1, QDate(2024, 4, 2), 7, nullptr); });
    UnitOfWork::run(seatB, [&](db::Transaction& t) { bert.store(t, {ids.first()}); });
    UnitOfWork::run(seatB, [&](db::Transaction& t) { bert.markDue(t, 2, QDate(2024, 4, 2), 7, nullptr); });
    EXPECT_EQ(marked(seatA, anna), (QList<qint64>{ids[0], ids[1]}));
    EXPECT_EQ(marked(seatB, bert), QList<qint64>{ids[2]});
    UnitOfWork::run(seatA, [&](db::Transaction& t) { anna.markDue(t, 2, QDate(2024, 4, 2), 7, nullptr); });
    EXPECT_EQ(marked(seatB, bert), QList<qint64>{ids[2]});
    EXPECT_EQ(marked(seatA, anna), QList<qint64>{ids[2]});
}

} // namespace
} // namespace qel
