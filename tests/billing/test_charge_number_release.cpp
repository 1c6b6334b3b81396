// Releasing the invoice number of a member's charge ("bei markierten Positionen RENR
// zurücksetzen"): the invoice that decides is the one of that number sent by the member's club,
// not another club's invoice that happens to carry the same number.

#include "BillingTestSupport.h"

#include "billing/MemberCharges.h"
#include "foundation/db/Transaction.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

const QString Number = QStringLiteral("240000101");

class ChargeNumberRelease : public test::DatabaseTest {
protected:
    ChargeNumberRelease()
    {
        data.club(7);
        data.club(8);
        data.member(101, 7);
        data.member(201, 8);
    }

    void invoice(int idRe, int sender, int member, const char* state)
    {
        ExecuteIBSQL(db(), "insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, ID_ABS, STATUS) values (?, ?, ?, ?, ?)",
                     {idRe, Number, member, sender, state});
    }

    ReleaseResult release(qint64 idSoll)
    {
        db::Transaction t(db());
        const ReleaseResult result = ReleaseChargeNumbers(t, {idSoll});
        t.commit();
        return result;
    }

    test::BillingData data{db()};
};

TEST_F(ChargeNumberRelease, TheInvoiceOfTheMembersClubDecides)
{
    const struct {
        const char* ofClub7;
        const char* ofClub8;
    } orders[] = {{"E", "O"}, {"O", "E"}};
    for (const auto& o : orders) {
        ExecuteIBSQL(db(), "delete from T_VE_REKOPF");
        // The other club's invoice first, so that a lookup by number alone meets it first.
        invoice(1, 8, 201, o.ofClub8);
        invoice(2, 7, 101, o.ofClub7);
        const qint64 ofClub7 = data.memberCharge(101, 2024, 1010, "1", "30", {}, Number);
        const qint64 ofClub8 = data.memberCharge(201, 2024, 1010, "1", "30", {}, Number);

        const bool draft7 = QLatin1String(o.ofClub7) == QLatin1String("E");
        const ReleaseResult r7 = release(ofClub7);
        EXPECT_EQ(r7.released, draft7 ? 1 : 0) << o.ofClub7;
        EXPECT_EQ(data.chargeRenr(ofClub7).isEmpty(), draft7) << o.ofClub7;
        const ReleaseResult r8 = release(ofClub8);
        EXPECT_EQ(r8.released, draft7 ? 0 : 1) << o.ofClub8;
        EXPECT_EQ(r8.refused, draft7 ? QList<qint64>{ofClub8} : QList<qint64>{}) << o.ofClub8;
    }
}

} // namespace
} // namespace qel
