// The list of paid invoices that still show an open amount, with their bookings, on a main
// and a bookkeeping database made from the templates.

#include "BillingTestSupport.h"
#include "TestAppContext.h"

#include "billing/PartialPayments.h"
#include "foundation/tempdb/TempDatabase.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

// Checks the partial-payment list of club 7. BuildPartialPaymentList reads invoices from the main
// database and their bookings from a separate bookkeeping database and writes them into the TEMP
// table of the test app context; the test reads that table back. The fixture sets up two clubs,
// five invoices of different status and open amount, and five bookings, each pointing at an
// invoice key or at 0.
class PartialPayments : public test::DatabaseTest {
protected:
    PartialPayments()
    {
        data.club(7);
        data.club(8);
        data.member(123, 7, 17);
        data.member(124, 7, 18);
        data.member(200, 8, 1);
        ExecuteIBSQL(db(), QStringLiteral("update T_MITGL set NAME = 'Zander' where ID_MG = 124"));
        // In club 7, only R-1 and R-4 are paid and still show something open. R-2 has nothing
        // open, R-3 is still status O, and R-5 belongs to club 8.
        invoice(1, "R-1", 123, 7, "B", "100.00", "10.00");  // partly paid, two bookings
        invoice(2, "R-2", 123, 7, "B", "50.00", "0");       // paid in full
        invoice(3, "R-3", 124, 7, "O", "40.00", "5.00");    // open
        invoice(4, "R-4", 124, 7, "B", "30.00", "5.00");    // partly paid, no booking
        invoice(5, "R-5", 200, 8, "B", "20.00", "2.00");    // another club's
        booking(1, "2024-02-01", "60.00", 1);
        booking(2, "2024-01-15", "30.00", 1);
        booking(3, "2024-01-20", "50.00", 2);
        booking(4, "2024-01-20", "18.00", 5);
        // Booking 5 points at no invoice, and bookings 3 and 4 belong to invoices the list leaves
        // out.
        booking(5, "2024-01-21", "99.00", 0);
    }

    void invoice(int id, const char* renr, int member, int club, const char* status, const char* sum, const char* open)
    {
        // Copies the member key and names from T_MITGL; the member is bound last because it fills
        // the where clause.
        ExecuteIBSQL(db(), QStringLiteral("insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, ID_ABS, NAME, VORNAME, STATUS, DATUM, "
                                          "SUMME, OSUMME) select ?, ?, ID_MG, ?, NAME, VORNAME, ?, '2024-01-02', ?, ? "
                                          "from T_MITGL where ID_MG = ?"),
                     {id, QString::fromLatin1(renr), club, QString::fromLatin1(status), test::money(sum), test::money(open), member});
    }
    void booking(int id, const char* date, const char* amount, int idRe)
    {
        ASSERT_TRUE(ExecuteIBSQL(books.db(), QStringLiteral("insert into T_BUCHUNG (ID_BUCH, DATUM, JAHR, KONTO, GELDKONTO, BETRAG, ID_RE, TEXT) "
                                                            "values (?, ?, 2024, '1200', '2000', ?, ?, 'Zahlung')"),
                                 {id, QDate::fromString(QString::fromLatin1(date), Qt::ISODate), test::money(amount), idRe}));
    }

    test::BillingData data{db()};
    test::TestDatabase books{test::Template::Fibu};
    test::TestAppContext context{db()};
};

TEST_F(PartialPayments, PaidInvoicesWithAnOpenAmountOfTheClubWithTheirBookings)
{
    BuildPartialPaymentList(db(), books.db(), context.tempTables(), InvoiceLevel::Member, 7);
    const RecordData table =
        context.tempTables().readQuery(QStringLiteral("select RENR, NAME, MNR, OSUMME, BUCHUNGSDATUM, BETRAG from TEMP"));
    QStringList rows;
    for (const VarArray& row : table.rows) {
        QStringList cells;
        for (const Value& v : row)
            cells << (v.type() == Value::Type::Money ? v.toMoney().toString() : v.toString());
        rows << cells.join(u'|');
    }
    // R-1 shows once per booking, 15.01 before 01.02 although the bookings were written the other
    // way round. R-4 has no booking and shows empty booking cells.
    EXPECT_EQ(rows, (QStringList{"R-1|Müller|17|10.00|15.01.2024|30.00", "R-1|Müller|17|10.00|01.02.2024|60.00",
                                 "R-4|Zander|18|5.00||"}));
}

} // namespace
} // namespace qel
