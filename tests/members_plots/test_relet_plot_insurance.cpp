// The garden-house insurance of a plot that was freed and let again: the old tenant's rows are
// switched off, the new tenant has a row of his own, and every charge follows the active row.

#include "billing/BillingTestSupport.h"

#include "billing/ClubCharges.h"
#include "billing/charges/ChargeEngine.h"
#include "members_plots/PlotTenancy.h"

#include "foundation/db/Transaction.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::money;

// Every row the fixture writes, T_ABRVORG_VB, the rate rows, the tier and both insurance rows,
// uses this year, and the freeing and re-letting dates fall inside it.
constexpr int Year = 2024;
constexpr int Club = 1;
constexpr int OldTenant = 10;
constexpr int NewTenant = 11;
constexpr int Plot = 100;

class ReletPlotInsurance : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        data.club(Club);
        data.member(OldTenant, Club);
        data.member(NewTenant, Club);
        exec("insert into T_ABRVORG_VB (ID_VB, JAHR) values (1, ?)", {Year});
        exec("insert into T_LAUBENVER (ID_VE, ID_VER, VERSICHERUNG) values (?, 1, 'Laubenversicherung')", {Club});
        // Rates for the year: a base contribution of 20 and a glass contribution of 5. The
        // detailed mode expects exactly these on charges 2510 and 2540.
        exec("insert into T_LAUBENVER_POS (ID_VE, ID_VER, JAHR, BEITRAG_GRUND_LV, WERT_GLAS, BEITRAG_GLAS_LV, STP_GLAS) "
             "values (?, 1, ?, 20, 0, 5, 'N')",
             {Club, Year});
        // A single value tier from 0 to 100000 at 35. The new tenant's sum of 5000 falls inside
        // it, so the simple mode must bill 35.
        exec("insert into T_LAUBENVER_PRSTAFFEL (ID_VE, ID_VER, JAHR, WERT_VON, WERT_BIS, BEITRAG) "
             "values (?, 1, ?, 0, 100000, 35)",
             {Club, Year});
        // The plot starts out with the old tenant written directly, so the re-letting below has a
        // tenant to replace.
        exec("insert into T_PARZ (ID_PZ, ID_VE, ID_MG, GARTEN, KL) values (?, ?, ?, '7', 'P')", {Plot, Club, OldTenant});
        insuranceRow(1, "ALT-4711", "2019-03-01", "3000");

        // The plot is freed (its rows are switched off) and let to the new tenant, who takes out
        // an insurance of his own.
        db::Transaction t(db());
        // Freed on 31 March and let from 1 April, in one committed transaction.
        FreePlot(t, Plot, QDate(Year, 3, 31));
        ChangePlotTenant(t, Plot, NewTenant, QDate(Year, 4, 1));
        t.commit();
        // Inserted only after the commit, so the freeing cannot switch this row off; it stays the
        // single active row.
        insuranceRow(2, "NEU-0815", "2024-04-01", "5000");
    }

    void exec(const char* sql, const db::Params& params = {}) { ExecuteIBSQL(db(), QString::fromUtf8(sql), params); }

    // Writes an activated row with both the house ('LV') and glass-breakage flags set to 'J'. The
    // date text is parsed as ISO, e.g. "2024-04-01".
    void insuranceRow(int idLv, const char* policy, const char* since, const char* sum)
    {
        exec("insert into T_PARZ_LAUBENVERS (ID_LV, ID_PZ, JAHR, ID_VER, AKTIVIERT, LV, GLASBRUCH, VERSNR, "
             "ABSCHLUSSDATUM, VERS_SUMME_GES) values (?, ?, ?, 1, 'J', 'J', 'J', ?, ?, ?)",
             {idLv, Plot, Year, policy, QDate::fromString(QString::fromLatin1(since), Qt::ISODate), money(sum)});
    }

    // The club's billing mode for the year. SetUp leaves it out, so each test picks its own ("D"
    // or "E") before charging.
    void mode(const char* abrmodus)
    {
        exec("insert into T_ABRVORG_VE (ID_VE, JAHR, ABRMODUS_LV) values (?, ?, ?)", {Club, Year, abrmodus});
    }

    // Reads one column of the new tenant's charge row for the given charge type on this plot. The
    // column name goes both into the select and into the value's key.
    Value memberCharge(int idKa, const char* column)
    {
        return data.value(QString::fromLatin1(column),
                          QStringLiteral("select %1 from T_MG_SOLL where ID_MG = ? and ID_KA = ? and ID_PZ = ?")
                              .arg(QString::fromLatin1(column)),
                          {NewTenant, idKa, Plot});
    }

    void runMemberCharges()
    {
        const charges::ChargeRunResult result = charges::RecomputeClubCharges(db(), {}, Club, Year);
        // An ASSERT in a void helper ends only the helper, not the calling test.
        ASSERT_TRUE(result.ok()) << result.report().toStdString();
    }

    // Creates the club's charge row for the type, computes it in its own committed transaction,
    // then reads the total. EXPECT is used because an ASSERT cannot sit in a function returning a
    // value.
    Money clubTotal(int idKa)
    {
        const qint64 idSoll = data.clubCharge(Club, Year, idKa, "0", "0");
        db::Transaction t(db());
        EXPECT_TRUE(CalcVESoll(t, idSoll, 1, {}).ok);
        t.commit();
        return data.value(QStringLiteral("GBETRAG"), QStringLiteral("select GBETRAG from T_VE_SOLL where ID_SOLL = ?"),
                          {idSoll})
            .toMoney();
    }

    test::BillingData data{db()};
};

TEST_F(ReletPlotInsurance, TheDetailedModeBillsTheNewTenantFromHisActiveRow)
{
    mode("D");
    data.memberCharge(NewTenant, Year, 2510, "0", "0");
    data.memberCharge(NewTenant, Year, 2540, "0", "0");
    runMemberCharges();

    EXPECT_EQ(memberCharge(2510, "GBETRAG").toMoney(), money("20"));
    EXPECT_EQ(memberCharge(2540, "GBETRAG").toMoney(), money("5"));
    // The attachment must name the new policy and its start date in day.month.year form, and must
    // not name the switched-off old policy.
    const QString attachment = memberCharge(2510, "ANHANG").toString();
    EXPECT_TRUE(attachment.contains(QStringLiteral("NEU-0815"))) << attachment.toStdString();
    EXPECT_TRUE(attachment.contains(QStringLiteral("01.04.2024"))) << attachment.toStdString();
    EXPECT_FALSE(attachment.contains(QStringLiteral("ALT-4711"))) << attachment.toStdString();
}

TEST_F(ReletPlotInsurance, TheSimpleModeBillsTheNewTenantFromHisActiveRow)
{
    mode("E");
    data.memberCharge(NewTenant, Year, 2500, "0", "0");
    runMemberCharges();

    EXPECT_EQ(memberCharge(2500, "GBETRAG").toMoney(), money("35"));
    // 5000, the new row's insured sum, appears formatted as "5.000,00". The old row's 3000 would
    // not match.
    EXPECT_TRUE(memberCharge(2500, "ANHANG").toString().contains(QStringLiteral("5.000,00")));
}

TEST_F(ReletPlotInsurance, TheClubIsBilledForTheInsuredPlotOnce)
{
    EXPECT_EQ(clubTotal(2510), money("20"));
    // One insured plot at 20.00: the switched-off row is not counted.
    EXPECT_EQ(data.value(QStringLiteral("BMENGE"),
                         QStringLiteral("select BMENGE from T_VE_SOLL where ID_KA = 2510 and ID_VE = ?"), {Club})
                  .toMoney(),
              money("1"));
    EXPECT_EQ(data.value(QStringLiteral("EBETRAG"),
                         QStringLiteral("select EBETRAG from T_VE_SOLL where ID_KA = 2510 and ID_VE = ?"), {Club})
                  .toMoney(),
              money("20"));
    // The glass charge likewise comes from the one active row: 5.
    EXPECT_EQ(clubTotal(2540), money("5"));
}

} // namespace
} // namespace qel
