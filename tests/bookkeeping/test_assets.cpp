// The fixed-asset register on a real bookkeeping database: the initial booking, depreciation,
// its deletion and the disposal each balance on the neutral account, leave the balances equal
// to their recalculation, carry the asset number, and are written whole or not at all.

#include "BookingTestSupport.h"

#include "bookkeeping/AssetSaving.h"
#include "bookkeeping/Assets.h"
#include "bookkeeping/Balances.h"
#include "bookkeeping/BookingWork.h"
#include "bookkeeping/NewYear.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/db/DbError.h"

#include <gtest/gtest.h>

#include <utility>

namespace qel {
namespace {

using test::money;

// Drives the asset functions against a real bookkeeping database through a fixture whose helpers
// each open their own unit of work or booking work, so each step of a test is finished before the
// next one looks at the data. A test usually saves an unbooked asset with saveNew, books its
// acquisition, and rereads the row so that later steps see the SALDO, ANJAHR and ID_BUCH the
// booking stored. From there it depreciates the asset, disposes of it, copies it to the next year
// or saves it again. Results are read back through account balances (saldo), row counts (count)
// and expectBalanced. The counter m_lastNumber is raised once for each saveNew call and feeds both
// the inventory text and the asset number that SaveAsset draws.
class AssetRegister : public test::BookingDatabase {
protected:
    // A new asset of the register year 2024, saved as the mask saves it (unbooked).
    Asset saveNew(const char* value, const QDate& acquired, const char* method = "L", int life = 5, const char* rate = "20",
                  const char* memo = "1.00", const char* moneyAccount = "1200", int year = Year)
    {
        // drawAssetNumber together with the supplier lambda below lets SaveAsset take its asset
        // number from the fixture's counter instead of a typed one, so the first saveNew of a test
        // gets number 1.
        AssetSave save;
        save.isNew = true;
        save.asset.JAHR = year;
        save.asset.TEXT = QStringLiteral("Rasenmäher Brünig");
        // The pre-increment happens before SaveAsset calls the supplier, so the supplier returns
        // the same value that this inventory text carries.
        save.asset.INVENTARNR = QStringLiteral("INV-%1").arg(++m_lastNumber);
        save.asset.KONTO = QStringLiteral("0400");
        save.asset.GELDKONTO = QString::fromLatin1(moneyAccount);
        // Acquisition date and booking date are the same, and both the typed amount BETRAG and the
        // net value AWERT get the value, so no input tax is implied unless a test changes BETRAG
        // afterwards.
        save.asset.DATUM = acquired;
        save.asset.ADATUM = acquired;
        save.asset.BETRAG = money(value);
        save.asset.AWERT = money(value);
        save.asset.ABSCHREIBART = QString::fromLatin1(method);
        save.asset.NUTZDAUER = life;
        save.asset.PROZENT = money(rate);
        save.asset.EWERT = money(memo);
        save.asset.RESTDAUER = life;
        save.drawAssetNumber = true;
        // Number 0 with the third flag set lets the voucher be drawn from the ER circle; the first
        // save of a year comes out as ER0001.
        save.voucher = {QStringLiteral("ER"), 0, true};
        save.neutral = settings.neutral;
        Asset saved;
        // The supplier captures this and reads m_lastNumber only when SaveAsset calls it, after it
        // has been raised.
        UnitOfWork::run(db(), [&](db::Transaction& t) { saved = SaveAsset(t, save, [this] { return m_lastNumber; }); });
        return saved;
    }

    // The message a save of a typed asset is refused with (empty: it was saved).
    QString saveRefusal(const AssetSave& save)
    {
        // Only Error is caught; any other exception leaves the test, so a refusal is told apart
        // from a crash.
        try {
            UnitOfWork::run(db(), [&](db::Transaction& t) { SaveAsset(t, save, {}); });
        } catch (const Error& e) {
            return e.message();
        }
        // An empty string means the save went through and its unit of work was committed.
        return {};
    }

    template <typename Work>
    void inTransaction(Work work)
    {
        // The failing-booking tests rely on this booking work: when a booking throws, nothing from
        // the same call reaches T_BUCHUNG.
        RunBookingWork(db(), [&](db::Transaction& t) { work(t); });
    }
    Asset reread(const Asset& a)
    {
        // Rereads by the row key ID_ANL, so it finds the register row of one year even when other
        // years hold rows with the same asset number.
        return UnitOfWork::read(db(), [&](db::Transaction& t) { return ReadAsset(t, a.ID_ANL); });
    }
    void bookAcquisition(Asset& a, bool lowValue = false, int year = Year)
    {
        // The year is passed separately from the asset, so an asset of an earlier register year
        // can be booked in that year's chart.
        inTransaction([&](db::Transaction& t) { BookAcquisition(t, a, year, env, settings, lowValue); });
    }
    void bookDepreciation(Asset& a, int year = Year)
    {
        inTransaction([&](db::Transaction& t) {
            // The account check runs first in the same booking work, so a missing account refuses
            // the depreciation before BookDepreciation writes anything.
            CheckDepreciationAccounts(t, a, year, settings);
            // The amount is the proposal for the year, for example 150.00 for 1000.00 at 20
            // percent acquired in April: 200.00 a year for the nine months from April to December.
            BookDepreciation(t, a, year, ProposedDepreciation(a, year, false), env, settings);
        });
    }

    // The neutral account nets to zero, every balance equals its recalculation, and every
    // booking carries the number of its asset.
    void expectBalanced(const Asset& a, int year = Year)
    {
        // Every depreciation and disposal passes through the neutral account, so anything left on
        // it means one side of a pair is missing.
        EXPECT_EQ(saldo(settings.neutral, year), Money()) << "neutral account";
        // list() joins every account of the year as account=balance into one ordered string, so a
        // single comparison checks all balances at once.
        const QString all = QStringLiteral("select list(KONTO || '=' || cast(SALDO as varchar(30)), ';') as L from "
                                           "(select KONTO, SALDO from T_KONTEN where JAHR = ? order by KONTO)");
        const QString before = GetIBSQLResult(db(), QStringLiteral("L"), all, {year}).toString();
        // The recalculation runs in its own committed unit of work; if it changes any balance, the
        // stored balances drifted from the bookings.
        UnitOfWork::run(db(), [&](db::Transaction& t) { RecalcAllSaldi(t, year); });
        EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("L"), all, {year}).toString(), before);
        // Checks the whole table, not just this asset: no booking may lack an asset number.
        EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG where coalesce(ID_HBUCH, 0) = 0")), 0);
        // ANLNR, not the row key ID_ANL, is the value that bookings carry in ID_HBUCH.
        EXPECT_GT(count(QStringLiteral("select count(*) as N from T_BUCHUNG where ID_HBUCH = ?"), {a.ANLNR}), 0);
    }

    // Creates the chart of accounts for another year, which the tests need before booking in the
    // year before or after the register year.
    void createChart(int year)
    {
        db::Transaction t(db());
        CreateChartForYear(t, QStringLiteral("VE"), year);
        // Committed at once, so the chart is visible to the separate transactions that the booking
        // helpers open later.
        t.commit();
    }

    // A default set of account settings; tests copy it and change single accounts to make a
    // booking fail.
    AssetSettings settings;
    // Counts the assets saved through saveNew in this test, starting at 0 for each test.
    int m_lastNumber = 0;
};

TEST_F(AssetRegister, InitialBookingDepreciationAndItsDeletion)
{
    // Saved but not yet booked: the row exists, but nothing has been booked to the accounts.
    Asset a = saveNew("1000.00", QDate(Year, 4, 15));
    EXPECT_EQ(a.BELEG, QStringLiteral("ER0001"));
    EXPECT_EQ(a.ANLNR, 1);
    EXPECT_FALSE(AnlageGebucht(a));

    // Books 1000.00 from the asset account 0400 against the money account 1200, as the balances
    // checked below show.
    bookAcquisition(a);
    a = reread(a);
    EXPECT_EQ(a.ANJAHR, Year);
    EXPECT_EQ(a.SALDO, money("1000.00"));
    EXPECT_EQ(saldo(QStringLiteral("0400")), money("1000.00"));
    EXPECT_EQ(saldo(QStringLiteral("1200")), money("-1000.00"));
    expectBalanced(a);

    // 1000.00 at 20 percent gives 200.00 for a full year, and nine months counting April make
    // 150.00.
    EXPECT_EQ(ProposedDepreciation(a, Year, false), money("150.00"));
    // Lowers the remaining life by one year, from 5 to 4, besides the book value.
    bookDepreciation(a);
    a = reread(a);
    EXPECT_NE(a.ID_BUCH, 0);
    EXPECT_EQ(a.SALDO, money("850.00"));
    EXPECT_EQ(a.RESTDAUER, 4);
    EXPECT_EQ(saldo(QStringLiteral("0400")), money("850.00"));
    EXPECT_EQ(saldo(QStringLiteral("2500")), money("150.00"));
    // The depreciation is a pair of TYP 'A' bookings on the year's last day, which keeps the
    // neutral account at zero.
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG where TYP = 'A' and DATUM = ?"), {QDate(Year, 12, 31)}), 2);
    expectBalanced(a);

    // A second depreciation of the year is refused by the booked one.
    EXPECT_EQ(DepreciationRefusal(a, settings), QStringLiteral("Abschreibungen bereits gebucht\nBuchung nicht möglich!"));

    // Deleting brings back book value, remaining life and ID_BUCH 0 together, and returns true
    // when a depreciation was deleted.
    inTransaction([&](db::Transaction& t) { EXPECT_TRUE(DeleteDepreciation(t, a, Year)); });
    a = reread(a);
    EXPECT_EQ(a.ID_BUCH, 0);
    EXPECT_EQ(a.SALDO, money("1000.00"));
    EXPECT_EQ(a.RESTDAUER, 5);
    EXPECT_EQ(saldo(QStringLiteral("0400")), money("1000.00"));
    EXPECT_EQ(saldo(QStringLiteral("2500")), Money());
    expectBalanced(a);
}

TEST_F(AssetRegister, RefusalsBeforeADepreciation)
{
    // DepreciationRefusal reads only the asset and the settings, with no transaction, so the cases
    // below change them in memory.
    Asset a = saveNew("1000.00", QDate(Year, 4, 15));
    EXPECT_EQ(DepreciationRefusal(a, settings), QStringLiteral("Bitte buchen Sie als erstes die Anlage (Erstbuchung)"));
    bookAcquisition(a);
    a = reread(a);
    AssetSettings none = settings;
    // A copy of the settings without a depreciation account; the fixture's own settings stay
    // untouched for the next case.
    none.depreciationIdeal.clear();
    EXPECT_EQ(DepreciationRefusal(a, none), QStringLiteral("Bitte geben Sie in den Einstellungen ein Abschreibungskonto vor"));
    // Book value equal to the memo value leaves nothing to depreciate; this change exists only in
    // memory and is undone by the reread.
    a.EWERT = a.SALDO;
    EXPECT_EQ(DepreciationRefusal(a, settings), QStringLiteral("Erinnerungswert erreicht!"));
    a = reread(a);
    a.KONTO = QStringLiteral("0999");
    try {
        // Unlike DepreciationRefusal, this check reads the year's chart, so it runs in a read
        // transaction and throws instead of returning a message.
        UnitOfWork::read(db(), [&](db::Transaction& t) { CheckDepreciationAccounts(t, a, Year, settings); });
        FAIL() << "an account missing in the year is refused";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Konto 0999 existiert in 2024 nicht.\nBuchung nicht möglich"));
    }
}

TEST_F(AssetRegister, InputTaxIsBookedBesideTheNetValueAndGoesWithIt)
{
    // Each case gives the typed amount, the net value and the tax expected on the tax account
    // 1610.
    struct Case {
        const char* typed;  // BETRAG
        const char* net;    // AWERT
        const char* tax;
    };
    // The first case types the gross amount. The second types the net value and gets 19.00 on top.
    // In the third, the tax is the typed amount minus the net value (99.99 - 84.03 = 15.96), not
    // 19 percent of 84.03 rounded, which would be 15.97.
    for (const Case& c : {Case{"119.00", "100.00", "19.00"}, Case{"100.00", "100.00", "19.00"}, Case{"99.99", "84.03", "15.96"}}) {
        Asset a = saveNew(c.net, QDate(Year, 5, 2));
        a.BETRAG = money(c.typed);
        a.STCODE = QStringLiteral("U19");
        // The changed typed amount and tax code are written straight to the row, without
        // SaveAsset.
        inTransaction([&](db::Transaction& t) { WriteAsset(t, a); });
        const Money bankBefore = saldo(QStringLiteral("1200"));
        const Money taxBefore = saldo(QStringLiteral("1610"));
        bookAcquisition(a);
        EXPECT_EQ(saldo(QStringLiteral("1610")) - taxBefore, money(c.tax)) << c.typed;
        // The money account pays net value plus tax, while the asset's book value below stays the
        // net value.
        EXPECT_EQ(bankBefore - saldo(QStringLiteral("1200")), money(c.net) + money(c.tax)) << c.typed;
        EXPECT_EQ(reread(a).SALDO, money(c.net));
        // The overwritten initial booking takes its tax booking with it.
        bookAcquisition(a);
        EXPECT_EQ(saldo(QStringLiteral("1610")) - taxBefore, money(c.tax)) << c.typed;
        // Two bookings carry the asset number after the repeat, the net booking and the tax
        // booking, so both were replaced and not added.
        EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG where ID_HBUCH = ?"), {a.ANLNR}), 2);
    }
}

TEST_F(AssetRegister, AnAssetThatExistedBeforeIsBookedAgainstPreviousYearItems)
{
    // An empty money account and a memo value of 0; with no money account the counter booking goes
    // to 1900, as checked below.
    Asset a = saveNew("500.00", QDate(Year, 2, 1), "L", 5, "20", "0", "");
    bookAcquisition(a);
    EXPECT_EQ(saldo(QStringLiteral("0400")), money("500.00"));
    EXPECT_EQ(saldo(QStringLiteral("1900")), money("-500.00"));
    expectBalanced(a);
}

TEST_F(AssetRegister, LowValueAssetIsWrittenOffInTheSameTransaction)
{
    // Typed as method "D" over 5 years; the low-value flag below overrides this.
    Asset a = saveNew("300.00", QDate(Year, 8, 1), "D", 5, "20", "1.00");
    // The true flag makes the acquisition and the full write-off one booking work.
    bookAcquisition(a, true);
    a = reread(a);
    // The low-value booking rewrites the schedule to linear, one year, 100 percent and no memo
    // value, so the whole 300.00 goes to 2500 and the book value ends at zero.
    EXPECT_EQ(a.NUTZDAUER, 1);
    EXPECT_EQ(a.PROZENT, money("100"));
    EXPECT_EQ(a.EWERT, Money());
    EXPECT_EQ(a.ABSCHREIBART, QStringLiteral("L"));
    EXPECT_EQ(a.SALDO, Money());
    EXPECT_NE(a.ID_BUCH, 0);
    EXPECT_EQ(saldo(QStringLiteral("0400")), Money());
    EXPECT_EQ(saldo(QStringLiteral("2500")), money("300.00"));
    expectBalanced(a);
}

TEST_F(AssetRegister, AFailingSecondBookingLeavesNothing)
{
    Asset a = saveNew("1000.00", QDate(Year, 4, 15));
    bookAcquisition(a);
    a = reread(a);
    // Counts every booking before the failing attempts, so any stray first booking of a pair would
    // show as a higher count.
    const int bookings = count(QStringLiteral("select count(*) as N from T_BUCHUNG"));
    AssetSettings broken = settings;
    // CheckDepreciationAccounts is not called here, so the failure comes from inside
    // BookDepreciation, after its first booking.
    broken.depreciationIdeal = QStringLiteral("2999"); // no such account: the second booking fails
    // A copy is booked, so a keeps the values from before the attempt for the comparison below.
    Asset attempt = a;
    EXPECT_THROW(inTransaction([&](db::Transaction& t) {
                     BookDepreciation(t, attempt, Year, money("150.00"), env, broken);
                 }),
                 BookingRefused);
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG")), bookings);
    const Asset after = reread(a);
    EXPECT_EQ(after.SALDO, a.SALDO);
    EXPECT_EQ(after.ID_BUCH, 0);
    // The row's book value, ID_BUCH and remaining life stay as they were, as well as the bookings.
    EXPECT_EQ(after.RESTDAUER, a.RESTDAUER);

    broken = settings;
    broken.residualIdeal = QStringLiteral("2999"); // the third disposal booking fails
    attempt = a;
    // ProposeDisposal takes the accounts from the settings it is given, so the disposal carries
    // the missing account while BookDisposal itself takes no settings.
    const Disposal d = ProposeDisposal(attempt, QDate(Year, 9, 1), broken);
    EXPECT_THROW(inTransaction([&](db::Transaction& t) { BookDisposal(t, attempt, Year, d, env); }), BookingRefused);
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG")), bookings);
    // TYP stays "H", so the asset is not marked as disposed when its bookings are rolled back.
    EXPECT_EQ(reread(a).TYP, QStringLiteral("H"));
    expectBalanced(a);
}

TEST_F(AssetRegister, Disposals)
{
    // An asset of an earlier year stands in the register of 2024 as the year copy left it.
    const auto carried = [this](const char* acquiredValue, const QDate& acquired, const char* bookValue) {
        Asset a = saveNew(acquiredValue, acquired);
        // The acquisition year is set to the earlier year without any booking, so the asset counts
        // as booked before the register year.
        a.ANJAHR = acquired.year();
        a.SALDO = money(bookValue);
        inTransaction([&](db::Transaction& t) {
            WriteAsset(t, a);
            // Nothing was booked to 0400 for this asset, so its book value goes into the opening
            // balance; the disposal then has that value to take off, and the recalculation in
            // expectBalanced still matches.
            db::Statement opening(t, QStringLiteral("update T_KONTEN set ANFSTAND = coalesce(ANFSTAND, 0) + ? "
                                                    "where KONTO = '0400' and JAHR = ?"));
            opening.execute({a.SALDO, Year});
        });
        return reread(a);
    };
    // Each case gives the disposal date and the expected pro-rata depreciation and residual
    // booking for that date.
    struct Case {
        const char* name;
        std::function<Asset()> make;
        QDate date;
        const char* proRata;
        const char* residual;
    };
    // The fourth case was acquired more than five years earlier, so its 5-year schedule has ended
    // and only the memo value 1.00 is left.
    const Case cases[] = {
        {"in the acquisition month", [&] { Asset a = saveNew("1000.00", QDate(Year, 4, 15)); bookAcquisition(a); return reread(a); },
         QDate(Year, 4, 28), "0.00", "1000.00"},
        {"on 1 January", [&] { return carried("1000.00", QDate(2023, 4, 15), "850.00"); }, QDate(Year, 1, 1), "0.00", "850.00"},
        {"after a booked full year", [&] {
             Asset a = saveNew("1000.00", QDate(Year, 4, 15));
             bookAcquisition(a);
             a = reread(a);
             bookDepreciation(a);
             return reread(a);
         }, QDate(Year, 10, 1), "-50.00", "900.00"},
        {"after the schedule's end", [&] { return carried("1000.00", QDate(2018, 4, 15), "1.00"); }, QDate(Year, 6, 1), "0.00",
         "1.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Asset a = c.make();
        const Money bookValue = a.SALDO;
        const Money assetAccount = saldo(QStringLiteral("0400"));
        // The proposal is computed in memory from the asset, the date and the settings;
        // BookDisposal below writes exactly these three parts.
        Disposal d = ProposeDisposal(a, c.date, settings);
        // The write-off always takes off the whole current book value, whatever the pro-rata part.
        EXPECT_EQ(d.writeOff.amount, bookValue);
        EXPECT_EQ(d.proRata.amount, money(c.proRata));
        EXPECT_EQ(d.residual.amount, money(c.residual));
        EXPECT_EQ(d.writeOff.text, QStringLiteral("Restwertberichtigung Rasenmäher Brünig"));
        EXPECT_EQ(d.writeOff.counterAccount, QStringLiteral("0400"));
        EXPECT_EQ(d.residual.account, QStringLiteral("2510"));
        inTransaction([&](db::Transaction& t) { BookDisposal(t, a, Year, d, env); });
        a = reread(a);
        EXPECT_EQ(a.SALDO, Money());
        EXPECT_TRUE(AnlageVerkauft(a));
        EXPECT_EQ(assetAccount - saldo(QStringLiteral("0400")), bookValue);
        EXPECT_EQ(saldo(settings.neutral), Money());
        // Three bookings on the disposal date in every case, even where the pro-rata amount is
        // 0.00. The year-end depreciation bookings of the third case have another date and are not
        // counted.
        EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG where ID_HBUCH = ? and DATUM = ?"), {a.ANLNR, c.date}),
                  3);
        expectBalanced(a);
    }
}

TEST_F(AssetRegister, ADisposalBeforeTheAcquisitionIsRefused)
{
    Asset a = saveNew("1000.00", QDate(Year, 4, 15));
    bookAcquisition(a);
    a = reread(a);
    // The proposal is made without complaint for a date before the acquisition; BookDisposal is
    // the one that refuses it.
    const Disposal d = ProposeDisposal(a, QDate(Year, 3, 1), settings);
    try {
        inTransaction([&](db::Transaction& t) { BookDisposal(t, a, Year, d, env); });
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Verkaufsdatum vor Anschaffungsdatum!"));
    }
}

TEST_F(AssetRegister, DeletingAYearWithLaterDepreciationIsRefused)
{
    // The following year needs a chart before the asset can be copied into it and depreciated
    // there.
    createChart(Year + 1);
    Asset a = saveNew("1000.00", QDate(Year, 4, 15));
    bookAcquisition(a);
    a = reread(a);
    bookDepreciation(a);
    // The year copy makes a new row for the following year, with its own ID_ANL and the same asset
    // number.
    inTransaction([&](db::Transaction& t) { CloneAnlagen_Jahr(t, Year, Year + 1); });
    const int nextId = GetIBSQLResult(db(), QStringLiteral("ID_ANL"), QStringLiteral("select ID_ANL from T_ANLAGEN where JAHR = ?"),
                                      {Year + 1}).toInt();
    Asset next = UnitOfWork::read(db(), [&](db::Transaction& t) { return ReadAsset(t, nextId); });
    // The copied row starts from the book value left after this year's depreciation and counts as
    // not yet depreciated in its year.
    EXPECT_EQ(next.SALDO, money("850.00"));
    EXPECT_EQ(next.ID_BUCH, 0);
    bookDepreciation(next, Year + 1);
    // A full year in the following year: 20 percent of 1000.00 is 200.00, so 850.00 becomes
    // 650.00.
    EXPECT_EQ(reread(next).SALDO, money("650.00"));

    a = reread(a);
    try {
        // This year's depreciation cannot be deleted while the following year's stands, since the
        // later book value builds on it.
        inTransaction([&](db::Transaction& t) { DeleteDepreciation(t, a, Year); });
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Bitte zuerst die Abschreibungen der Folgejahre löschen."));
    }
    EXPECT_EQ(reread(a).SALDO, money("850.00"));
    next = reread(next);
    // Deleting in reverse order works: the later year first, then this year, which brings the book
    // value back to 1000.00.
    inTransaction([&](db::Transaction& t) { EXPECT_TRUE(DeleteDepreciation(t, next, Year + 1)); });
    EXPECT_EQ(reread(next).SALDO, money("850.00"));
    inTransaction([&](db::Transaction& t) { EXPECT_TRUE(DeleteDepreciation(t, a, Year)); });
    EXPECT_EQ(reread(a).SALDO, money("1000.00"));
}

TEST_F(AssetRegister, YearCopyTakesAssetsNotDisposedOnce)
{
    Asset kept = saveNew("1000.00", QDate(Year, 4, 15));
    bookAcquisition(kept);
    kept = reread(kept);
    bookDepreciation(kept);
    // Marked as disposed with TYP "V" and written straight to the row; it is never booked.
    Asset sold = saveNew("400.00", QDate(Year, 2, 1));
    sold.TYP = QStringLiteral("V");
    inTransaction([&](db::Transaction& t) { WriteAsset(t, sold); });
    // The copy runs twice; the expected count of one row shows that the second run adds nothing.
    for (int run = 0; run < 2; ++run)
        inTransaction([&](db::Transaction& t) { CloneAnlagen_Jahr(t, Year, Year + 1); });
    // Only the kept asset reaches the following year; the disposed one is left out.
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_ANLAGEN where JAHR = ?"), {Year + 1}), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_ANLAGEN where JAHR = ? and ANLNR = ? and ID_BUCH = 0 "
                                   "and SALDO = 850"), {Year + 1, kept.ANLNR}), 1);
}

TEST_F(AssetRegister, JournalOfAnAssetPerYear)
{
    Asset a = saveNew("1000.00", QDate(Year, 4, 15));
    bookAcquisition(a);
    a = reread(a);
    bookDepreciation(a);
    db::Transaction t(db(), db::Transaction::Mode::ReadOnly);
    // The stored procedure takes the asset number and four accounts of the settings and returns
    // one row per year; the filter keeps only this year's row.
    db::Statement journal(t, QStringLiteral("select AFA, WERT_E from P_GET_ANLJOUR(?, ?, ?, ?, ?) where JAHR = ?"));
    db::ResultSet rows = journal.open({a.ANLNR, settings.depreciationIdeal, settings.depreciationAssets,
                                       settings.residualAssets, settings.residualIdeal, Year});
    ASSERT_TRUE(rows.next());
    // The first column is the year's depreciation and the second the value at the end of the year,
    // 1000.00 - 150.00.
    EXPECT_EQ(rows.value(0).toMoney(), money("150.00"));
    EXPECT_EQ(rows.value(1).toMoney(), money("850.00"));
    EXPECT_FALSE(rows.next());
}

TEST_F(AssetRegister, SavingAChangedBookedAssetUnbooksIt)
{
    Asset a = saveNew("1000.00", QDate(Year, 4, 15));
    bookAcquisition(a);
    a = reread(a);
    bookDepreciation(a);
    a = reread(a);
    AssetSave save;
    save.asset = a;
    // A changed net value on an asset that has its acquisition and depreciation booked.
    save.asset.AWERT = money("1200.00");
    save.oldBeleg = a.BELEG;
    // The voucher is typed as ER number 1, the one the asset already carries, so its BELEG stays
    // the same.
    save.voucher = {QStringLiteral("ER"), 1, false};
    save.neutral = settings.neutral;
    Asset saved;
    UnitOfWork::run(db(), [&](db::Transaction& t) { saved = SaveAsset(t, save, {}); });
    EXPECT_EQ(saved.BELEG, a.BELEG);
    a = reread(a);
    // Saving the change takes back every booking of the asset (the table ends empty) and leaves it
    // unbooked, with the new net value as book value.
    EXPECT_EQ(a.ANJAHR, 0);
    EXPECT_EQ(a.ID_BUCH, 0);
    EXPECT_EQ(a.SALDO, money("1200.00"));
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG")), 0);
    EXPECT_EQ(saldo(QStringLiteral("0400")), Money());
}

TEST_F(AssetRegister, SavingABookedAssetWithBookingsInALockedYearIsRefused)
{
    createChart(Year - 1);
    // The asset belongs to the register of the year before and is booked and depreciated there:
    // three bookings.
    Asset a = saveNew("1000.00", QDate(Year - 1, 4, 15), "L", 5, "20", "1.00", "1200", Year - 1);
    bookAcquisition(a, false, Year - 1);
    a = reread(a);
    bookDepreciation(a, Year - 1);
    inTransaction([&](db::Transaction& t) { CloneAnlagen_Jahr(t, Year - 1, Year); });
    // A row in T_JAHRABSCHLUSS locks the year before for this client.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_JAHRABSCHLUSS (ID_MANDANT, JAHR) values (?, ?)"), {Client, Year - 1}));
    const int id = GetIBSQLResult(db(), QStringLiteral("ID_ANL"), QStringLiteral("select ID_ANL from T_ANLAGEN where JAHR = ?"),
                                  {Year}).toInt();
    AssetSave save;
    // The copied row of the current year is the one changed, yet the refusal comes from the
    // bookings in the locked year.
    save.asset = UnitOfWork::read(db(), [&](db::Transaction& t) { return ReadAsset(t, id); });
    save.asset.TEXT = QStringLiteral("Rasenmäher neu");
    save.oldBeleg = save.asset.BELEG;
    save.neutral = settings.neutral;
    EXPECT_EQ(saveRefusal(save),
              QStringLiteral("Die Anlage hat Buchungen in einem gesperrten Jahr und kann nicht geändert werden."));
    // All three bookings of the locked year remain after the refusal.
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG")), 3);
}

TEST_F(AssetRegister, TypedVoucherNumbersMoveTheCircleOnlyForward)
{
    // Each call saves a new asset with a typed voucher number and a distinct asset number 100 +
    // number.
    const auto saveWith = [this](qint64 number) {
        AssetSave save;
        save.isNew = true;
        save.asset.JAHR = Year;
        save.asset.ANLNR = int(100 + number);
        save.asset.DATUM = QDate(Year, 3, 1);
        // A lower-case prefix with the draw flag off; the saved voucher comes back upper-case and
        // padded to four digits.
        save.voucher = {QStringLiteral("er"), number, false};
        Asset saved;
        UnitOfWork::run(db(), [&](db::Transaction& t) { saved = SaveAsset(t, save, {}); });
        return saved.BELEG;
    };
    EXPECT_EQ(saveWith(7), QStringLiteral("ER0007"));
    // count returns the first column N, here the circle's stored number rather than a row count:
    // typing 7 raised it to 7.
    EXPECT_EQ(count(QStringLiteral("select NR as N from T_BELEGNR where BELEG = 'ER' and JAHR = ?"), {Year}), 7);
    EXPECT_EQ(saveWith(3), QStringLiteral("ER0003"));
    // Typing the lower number 3 is accepted but leaves the circle at 7.
    EXPECT_EQ(count(QStringLiteral("select NR as N from T_BELEGNR where BELEG = 'ER' and JAHR = ?"), {Year}), 7);
    // The next drawn voucher continues from the circle, after the highest typed number.
    EXPECT_EQ(saveNew("10.00", QDate(Year, 3, 1)).BELEG, QStringLiteral("ER0008"));
}

// The asset's voucher follows the one rule of every booking: a number another booking carries
// is refused; the asset's own row and bookings do not hold its number against it, but against
// everything else.
TEST_F(AssetRegister, ATypedVoucherInUseIsRefusedAndTheAssetsOwnIsNot)
{
    // A plain booking that takes voucher ER0004 before any asset exists.
    BookingRequest paid = request("2300", "1200", "4.00");
    paid.beleg = QStringLiteral("ER0004");
    book(paid);
    AssetSave typed;
    typed.isNew = true;
    typed.asset.JAHR = Year;
    typed.asset.ANLNR = 50;
    typed.asset.DATUM = QDate(Year, 3, 1);
    typed.voucher = {QStringLiteral("er"), 4, false};
    // The refusal names the existing booking's date, so the user can find the booking that holds
    // the number.
    EXPECT_EQ(saveRefusal(typed), QStringLiteral("Belegnummer ER0004 ist in 2024 bereits vergeben (Buchung vom 15.06.2024)."));

    Asset a = saveNew("500.00", QDate(Year, 4, 15));
    // The draw skips the voucher that the earlier booking holds.
    EXPECT_EQ(a.BELEG, QStringLiteral("ER0005")) << "drawn after the number in use";
    bookAcquisition(a);
    a = reread(a);
    AssetSave again;
    again.asset = a;
    again.oldBeleg = a.BELEG;
    // Saved again unchanged with its own voucher 5; the asset's row and acquisition booking hold
    // that number but do not count against it.
    again.changed = false;
    again.voucher = {QStringLiteral("ER"), 5, false};
    again.neutral = settings.neutral;
    EXPECT_EQ(saveRefusal(again), QString()) << "its own voucher";
    // Still exactly one booking with ER0005, so the resave neither refused nor booked it twice.
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG where BELEG = 'ER0005'")), 1);
    typed.asset.ANLNR = 51;
    // A different asset number typing voucher 5 is refused, because the first asset's acquisition
    // booking carries it.
    typed.voucher = {QStringLiteral("ER"), 5, false};
    EXPECT_EQ(saveRefusal(typed), QStringLiteral("Belegnummer ER0005 ist in 2024 bereits vergeben (Buchung vom 15.04.2024)."));
}

// A depreciation takes the book value down to the memo value at most and never writes the asset
// up; the proposal stays within the same range.
TEST_F(AssetRegister, ADepreciationAmountIsCheckedAgainstTheBookValue)
{
    // Acquired in January, so the whole year counts: the proposal for the year is 200.00.
    Asset a = saveNew("1000.00", QDate(Year, 1, 15), "L", 5, "20", "1.00");
    bookAcquisition(a);
    a = reread(a);
    // The largest amount is the book value minus the memo value: 1000.00 - 1.00 = 999.00.
    EXPECT_EQ(LargestDepreciation(a), money("999.00"));
    // 0,00 would write a pair of zero bookings that count as the year's depreciation.
    const QString range = QStringLiteral("Eine Abschreibung von %1 ist nicht möglich: erlaubt sind 0,01 bis 999,00 "
                                         "(Buchwert 1.000,00 abzüglich Erinnerungswert 1,00).\nBuchung nicht möglich!");
    // Amounts above 999.00, negative amounts and zero are each refused, zero with its own message.
    const std::pair<const char*, QString> cases[] = {
        {"1500.00", range.arg(QStringLiteral("1.500,00"))}, {"999.01", range.arg(QStringLiteral("999,01"))},
        {"-1.00", range.arg(QStringLiteral("-1,00"))},      {"-0.01", range.arg(QStringLiteral("-0,01"))},
        {"0.00", QStringLiteral("Eine Abschreibung von 0,00 wird nicht gebucht.")},
    };
    for (const auto& [amount, expected] : cases) {
        QString refusal;
        try {
            // Each amount goes to the booking as well as to the check below; both must refuse with
            // the same text.
            inTransaction([&](db::Transaction& t) { BookDepreciation(t, a, Year, money(amount), env, settings); });
        } catch (const Error& e) {
            refusal = e.message();
        }
        EXPECT_EQ(refusal, expected) << amount;
        EXPECT_EQ(DepreciationAmountRefusal(a, money(amount)), expected) << amount;
    }
    // The smallest positive amount passes the check; it is only checked here, not booked.
    EXPECT_EQ(DepreciationAmountRefusal(a, money("0.01")), QString());
    a = reread(a);
    EXPECT_EQ(a.SALDO, money("1000.00"));
    EXPECT_EQ(a.ID_BUCH, 0);
    // After every refused attempt, no depreciation booking exists and the book value and asset
    // account are unchanged.
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG where TYP = 'A'")), 0);
    EXPECT_EQ(saldo(QStringLiteral("0400")), money("1000.00"));

    // The proposal: a book value already below the schedule gives 0, a memo value above the
    // schedule's next value gives only the way down to it.
    Asset below = a;
    // 150.00 lies below the schedule's next value of 800.00 (1000.00 - 200.00), so there is
    // nothing to propose.
    below.SALDO = money("150.00");
    EXPECT_EQ(ProposedDepreciation(below, Year, false), Money());
    Asset highMemo = a;
    highMemo.EWERT = money("950.00");
    EXPECT_EQ(ProposedDepreciation(a, Year, false), money("200.00"));
    // A memo value of 950.00 lies above 800.00, so the proposal stops at it: 1000.00 - 950.00 =
    // 50.00.
    EXPECT_EQ(ProposedDepreciation(highMemo, Year, false), money("50.00"));

    // The largest amount is taken and ends at the memo value.
    inTransaction([&](db::Transaction& t) { BookDepreciation(t, a, Year, money("999.00"), env, settings); });
    a = reread(a);
    EXPECT_EQ(a.SALDO, money("1.00"));
    EXPECT_EQ(saldo(QStringLiteral("0400")), money("1.00"));
    expectBalanced(a);
}

TEST_F(AssetRegister, ATypedAssetNumberOfAnotherAssetIsRefused)
{
    const Asset first = saveNew("10.00", QDate(Year, 3, 1));
    AssetSave save;
    save.isNew = true;
    save.asset.JAHR = Year;
    // A new asset typing the number of the first asset in the same year.
    save.asset.ANLNR = first.ANLNR;
    save.asset.DATUM = QDate(Year, 3, 2);
    EXPECT_EQ(saveRefusal(save), QStringLiteral("Fehler beim Speichern! Evtl. Anlagenr. doppelt"));
    // The database's own key holds as well.
    Asset copy = first;
    EXPECT_THROW(UnitOfWork::run(db(), [&](db::Transaction& t) {
                     // A fresh row key, so only the asset number clashes, and the write goes past
                     // SaveAsset's own check.
                     copy.ID_ANL = NextAssetKey(t);
                     WriteAsset(t, copy);
                 }),
                 DbError);
}

// A booked asset given another number takes back the bookings of the number it was stored
// with; the number of another asset is refused before anything is taken back (both assets'
// acquisitions carry ER0001, each year's first voucher).
TEST_F(AssetRegister, RenumberingABookedAssetTakesBackItsOwnBookingsOnly)
{
    createChart(Year - 1);
    // The older asset lives in the year before, where its acquisition and depreciation make three
    // bookings.
    Asset older = saveNew("600.00", QDate(Year - 1, 3, 1), "L", 5, "20", "1.00", "1200", Year - 1);
    bookAcquisition(older, false, Year - 1);
    older = reread(older);
    bookDepreciation(older, Year - 1);
    Asset newer = saveNew("1000.00", QDate(Year, 4, 15));
    bookAcquisition(newer);
    newer = reread(newer);
    // Each year's voucher circle starts anew, so both acquisitions carry the same voucher, and
    // only the asset number tells their bookings apart.
    ASSERT_EQ(older.BELEG, newer.BELEG);
    const QString ofAsset = QStringLiteral("select count(*) as N from T_BUCHUNG where ID_HBUCH = ?");
    const int olderBookings = count(ofAsset, {older.ANLNR});
    const Money olderAssetAccount = saldo(QStringLiteral("0400"), Year - 1);
    ASSERT_EQ(olderBookings, 3);

    const auto renumber = [&](int number) {
        AssetSave save;
        // Renumbers the newer asset; its old bookings are found by the number it was stored with.
        save.asset = newer;
        save.asset.ANLNR = number;
        save.oldBeleg = newer.BELEG;
        save.voucher = {QStringLiteral("ER"), 1, false};
        save.neutral = settings.neutral;
        return saveRefusal(save);
    };
    EXPECT_EQ(renumber(older.ANLNR),
              QStringLiteral("Die Anlagennr. %1 gehört bereits zu einer anderen Anlage oder ihren Buchungen.").arg(older.ANLNR));
    // The refusal comes before anything is taken back: the older asset's bookings and the newer
    // one's single booking remain.
    EXPECT_EQ(count(ofAsset, {older.ANLNR}), olderBookings);
    EXPECT_EQ(count(ofAsset, {newer.ANLNR}), 1);
    EXPECT_EQ(saldo(QStringLiteral("1200")), money("-1000.00"));

    // A free number is accepted; the newer asset's booking is taken back and the money account
    // returns to zero.
    EXPECT_EQ(renumber(7), QString());
    // The older asset keeps its three bookings and its asset-account balance although they carry
    // the same voucher, so the bookings are taken back by asset number, not by voucher.
    EXPECT_EQ(count(ofAsset, {older.ANLNR}), olderBookings);
    EXPECT_EQ(saldo(QStringLiteral("0400"), Year - 1), olderAssetAccount);
    EXPECT_EQ(count(ofAsset, {newer.ANLNR}), 0);
    EXPECT_EQ(saldo(QStringLiteral("1200")), Money());
    const Asset renumbered = reread(newer);
    EXPECT_EQ(renumbered.ANLNR, 7);
    // The renumbered asset is left unbooked and must be booked again under its new number.
    EXPECT_EQ(renumbered.ANJAHR, 0);
}

// Each register year has a row of the asset; the year's depreciation is booked once, whichever
// of them books it.
TEST_F(AssetRegister, AYearIsDepreciatedOnceWhicheverRegisterRowBooksIt)
{
    createChart(Year - 1);
    // Acquired in January of the year before and booked there; its depreciation for the current
    // year is not yet booked.
    Asset a = saveNew("1000.00", QDate(Year - 1, 1, 10), "L", 5, "20", "1.00", "1200", Year - 1);
    bookAcquisition(a, false, Year - 1);
    a = reread(a);
    inTransaction([&](db::Transaction& t) { CloneAnlagen_Jahr(t, Year - 1, Year); });
    const int nextId = GetIBSQLResult(db(), QStringLiteral("ID_ANL"), QStringLiteral("select ID_ANL from T_ANLAGEN where JAHR = ?"),
                                      {Year}).toInt();
    // The copied row is read before any depreciation of the current year, so its own ID_BUCH is
    // still 0 when it tries to book.
    Asset next = UnitOfWork::read(db(), [&](db::Transaction& t) { return ReadAsset(t, nextId); });
    // The older row books the current year's depreciation, passing that year explicitly.
    bookDepreciation(a, Year);
    const Money assetAccount = saldo(QStringLiteral("0400"));
    try {
        // Refused although the copied row's own fields show no depreciation, so the refusal rests
        // on the year's bookings of the asset number.
        bookDepreciation(next, Year);
        FAIL() << "the year's depreciation is booked already";
    } catch (const BookingRefused& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Abschreibungen bereits gebucht\nBuchung nicht möglich!"));
    }
    // Only the one pair of depreciation bookings exists for the year.
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG where TYP = 'A' and JAHR = ?"), {Year}), 2);
    EXPECT_EQ(saldo(QStringLiteral("0400")), assetAccount);
}

// The bookings of an asset carry its number: an asset of number 0 is neither saved nor booked
// (booked, its input tax came twice and the money account paid it twice).
TEST_F(AssetRegister, AnAssetOfNumberZeroIsNeitherSavedNorBooked)
{
    // Asset number left at its default of 0.
    AssetSave save;
    save.isNew = true;
    save.asset.JAHR = Year;
    save.asset.DATUM = QDate(Year, 3, 2);
    EXPECT_EQ(saveRefusal(save), QStringLiteral("Bitte eine Anlagennr. größer 0 eingeben."));

    Asset a = saveNew("100.00", QDate(Year, 5, 2));
    a.ANLNR = 0;
    a.STCODE = QStringLiteral("U19");
    // Written straight to the row, past SaveAsset, with number 0 and a tax code.
    inTransaction([&](db::Transaction& t) { WriteAsset(t, a); }); // as older data may hold it
    const Money bank = saldo(QStringLiteral("1200"));
    const Money tax = saldo(QStringLiteral("1610"));
    // The acquisition is refused before any booking, so neither the money account nor the tax
    // account moves.
    EXPECT_THROW(bookAcquisition(a), BookingRefused);
    EXPECT_EQ(saldo(QStringLiteral("1200")), bank);
    EXPECT_EQ(saldo(QStringLiteral("1610")), tax);
}

} // namespace
} // namespace qel
