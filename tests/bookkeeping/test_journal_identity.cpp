// The journal counts what moved money: a booking's receipt or payment is its net effect on the
// money accounts. On a year with every kind of booking the program writes (payments, a batch
// with input tax and a split voucher, a transfer between money accounts, money put into an
// account from the previous years, assets bought, brought in, written off as low-value,
// depreciated and disposed), opening balance + receipts - payments equals the money accounts'
// balances at the end of any period, in the journal, the compressed journal and the raw table.

#include "FibuEvaluationTestSupport.h"

#include "bookkeeping/Assets.h"
#include "bookkeeping/BookingBatch.h"
#include "bookkeeping/BookingWork.h"
#include "bookkeeping/FibuEvaluations.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/dataset/ClientDataSet.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

class JournalIdentity : public test::FibuEvaluationTest {
protected:
    void SetUp() override
    {
        test::FibuEvaluationTest::SetUp();
        if (HasFatalFailure())
            return;
        env.client = m_bu->aMandant.ID;
        env.vatLiable = true;
        env.inputTaxAccount = QStringLiteral("1610");
        env.outputTaxAccount = QStringLiteral("1720");
        env.vornull = 4;
        env.taxRate = [](const QString&, const QDate&) { return std::optional<Money>(Money::fromInt(19)); };
    }

    void bookWork(const std::function<void(db::Transaction&)>& work) { RunBookingWork(fb(), work); }

    BookingRequest request(const char* voucher, const QDate& day, const char* account, const char* moneyAccount,
                           const char* amount, const char* text)
    {
        BookingRequest r;
        r.beleg = QString::fromLatin1(voucher);
        r.datum = day;
        r.jahr = Year;
        r.konto = QString::fromLatin1(account);
        r.geldkonto = QString::fromLatin1(moneyAccount);
        r.betrag = money(amount);
        r.text = QString::fromUtf8(text);
        r.netto = true;
        return r;
    }

    Asset asset(int number, const char* value, const QDate& acquired, const char* moneyAccount, const char* text)
    {
        Asset a;
        a.JAHR = Year;
        a.ANLNR = number;
        a.TEXT = QString::fromUtf8(text);
        a.BELEG = QStringLiteral("AN%1").arg(number);
        a.DATUM = acquired;
        a.ADATUM = acquired;
        a.KONTO = QStringLiteral("0500");
        a.GELDKONTO = QString::fromLatin1(moneyAccount);
        a.BETRAG = money(value);
        a.AWERT = money(value);
        a.SALDO = money(value);
        a.NUTZDAUER = 5;
        a.PROZENT = Money::fromInt(20);
        a.EWERT = money("1.00");
        bookWork([&](db::Transaction& t) {
            a.ID_ANL = NextAssetKey(t);
            WriteAsset(t, a);
        });
        return a;
    }

    // The money accounts' balance at the end of a day.
    Money moneyAt(const QDate& day)
    {
        Money sum;
        const RecordData accounts = UnitOfWork::read(fb(), [](db::Transaction& t) {
            return readQuery(t, QStringLiteral("select KONTO from T_KONTEN where ART = 'G' and JAHR = ?"), {Year});
        });
        for (const VarArray& row : accounts.rows)
            sum += saldoVom(row[0].toString().trimmed(), day);
        return sum;
    }

    BookingEnvironment env;
};

TEST_F(JournalIdentity, OpeningPlusReceiptsLessPaymentsIsWhatTheMoneyAccountsHold)
{
    const AssetSettings settings; // clearing account 1400, previous years 1900
    // An invoice paid on an expense account (its amount turns), a batch with input tax
    // and a split voucher, money brought in from the previous years.
    bookWork([&](db::Transaction& t) {
        BookingRequest paid = request("B0010", QDate(Year, 5, 3), "2300", "1200", "12.00", "Zahlung auf Ausgabekonto");
        paid.idRe = 7;
        Buche(t, paid, env);
        Buche(t, request("U0002", QDate(Year, 5, 4), "1000", "1210", "100.00", "Sparbuch in die Kasse"), env);
        Buche(t, request("N0001", QDate(Year, 5, 5), "1210", "1900", "750.00", "Sparbuch aus Vorjahren nachgetragen"), env);
    });
    for (const auto& [voucher, type, account, amount, code] :
         {std::tuple{"K0100", "H", "2400", "119.00", "U19"}, std::tuple{"K0100", "U", "2300", "20.00", ""},
          std::tuple{"K0101", "H", "2100", "45.00", ""}}) {
        BatchRow row;
        row.client = env.client;
        row.beleg = QString::fromLatin1(voucher);
        row.typ = QString::fromLatin1(type);
        row.konto = QString::fromLatin1(account);
        row.geldkonto = QStringLiteral("1000");
        row.betrag = money(amount);
        row.brutto = money(amount);
        row.stcode = QString::fromLatin1(code);
        row.text = QStringLiteral("Stapel");
        row.datum = QDate(Year, 6, 10);
        row.jahr = Year;
        bookWork([&](db::Transaction& t) {
            row.lfd = NextBatchLfd(t);
            SaveBatchRow(t, row, {}, 4);
        });
    }
    const BatchPostingResult posted = PostBatch(fb(), env);
    ASSERT_TRUE(posted.failures.isEmpty()) << posted.failures.join(u'\n').toStdString();

    // Assets: one bought with input tax, one brought in from before, one low-value; then
    // depreciated and one disposed.
    Asset bought = asset(11, "1000.00", QDate(Year, 2, 1), "1200", "Motorsense");
    bought.STCODE = QStringLiteral("U19");
    bought.BETRAG = money("1190.00");
    Asset broughtIn = asset(12, "500.00", QDate(Year, 1, 1), "", "Rasenmäher (Bestand)");
    Asset lowValue = asset(13, "300.00", QDate(Year, 3, 1), "1000", "Schubkarre");
    bookWork([&](db::Transaction& t) {
        BookAcquisition(t, bought, Year, env, settings, false);
        BookAcquisition(t, broughtIn, Year, env, settings, false);
        BookAcquisition(t, lowValue, Year, env, settings, true);
        BookDepreciation(t, bought, Year, ProposedDepreciation(bought, Year, false), env, settings);
        BookDisposal(t, broughtIn, Year, ProposeDisposal(broughtIn, QDate(Year, 9, 30), settings), env);
    });
    // The asset brought in is booked against the previous-years account: no money moved.
    EXPECT_EQ(GetIBSQLResult(fb(), QStringLiteral("G"), QStringLiteral("select GELDKONTO as G from T_BUCHUNG where ID_HBUCH = 12 "
                                                                      "and KONTO = '0500' and BETRAG > 0")).toString(),
              QStringLiteral("1900"));

    const QDate from(Year, 1, 1);
    const QList<Period> periods{{from, yearEnd()}, {QDate(Year, 1, 15), yearEnd()}, {QDate(Year, 5, 1), QDate(Year, 6, 30)},
                                {QDate(Year, 9, 30), QDate(Year, 9, 30)}};
    for (const Period& period : periods) {
        SCOPED_TRACE(period.from.toString(Qt::ISODate).toStdString() + " " + period.to.toString(Qt::ISODate).toStdString());
        const Money opening = moneyAt(period.from.addDays(-1));
        const Money closing = moneyAt(period.to);
        // The journal and the raw table (one source), then the compressed journal.
        for (bool compressed : {false, true}) {
            if (compressed)
                FillCompressedJournal(temp(), fb(), InvoiceSource{m_dm->IB(), false}, period, settings.neutral);
            else
                FillJournal(temp(), fb(), period, settings.neutral);
            const RecordData sums = tempRows(QStringLiteral("select max(SUMMEANFSTAND), sum(EINNAHME), sum(AUSGABE), "
                                                            "sum(BETRAGNEU) from TEMP"));
            ASSERT_EQ(sums.rows.size(), 1u);
            const VarArray& s = sums.rows[0];
            if (period.from != from) {
                EXPECT_EQ(s[0].toMoney(), opening) << "compressed " << compressed;
            }
            EXPECT_EQ(s[0].toMoney() + s[1].toMoney() - s[2].toMoney(), closing) << "compressed " << compressed;
            EXPECT_EQ(s[3].toMoney(), s[1].toMoney() - s[2].toMoney()) << "compressed " << compressed;
        }
    }
    // On the whole year: the opening balances of the money accounts.
    FillJournal(temp(), fb(), {from, yearEnd()}, settings.neutral);
    EXPECT_EQ(temp().GetAbsSQLResult(QStringLiteral("S"), QStringLiteral("select max(SUMMEANFSTAND) as S from TEMP")).toMoney(),
              money("13000.00"));
    // Neither the asset brought in, nor the transfers, nor depreciation and disposal count as
    // receipt or payment; they show in the neutral column.
    for (const char* voucher : {"AN12", "U0001", "U0002"}) {
        EXPECT_EQ(temp().GetAbsSQLResult(QStringLiteral("N"), QStringLiteral("select sum(EINNAHME) + sum(AUSGABE) as N from TEMP "
                                                                             "where BELEG = ?"),
                                         {QString::fromLatin1(voucher)})
                      .toMoney(),
                  Money())
            << voucher;
        EXPECT_NE(temp().GetAbsSQLResult(QStringLiteral("N"), QStringLiteral("select sum(abs(NEUTRAL)) as N from TEMP where BELEG = ?"),
                                         {QString::fromLatin1(voucher)})
                      .toMoney(),
                  Money())
            << voucher;
    }
    EXPECT_EQ(temp().GetAbsSQLResult(QStringLiteral("E"), QStringLiteral("select EINNAHME as E from TEMP where BELEG = 'N0001'")).toMoney(),
              money("750.00"))
        << "money put into a money account from the previous years is a receipt";
    EXPECT_EQ(temp().GetAbsSQLResult(QStringLiteral("E"), QStringLiteral("select EINNAHME as E from TEMP where BELEG = 'B0010'")).toMoney(),
              money("12.00"))
        << "an invoice paid on an expense account brings money in";
    EXPECT_EQ(temp().GetAbsSQLResult(QStringLiteral("A"), QStringLiteral("select sum(AUSGABE) as A from TEMP where BELEG = 'K0100'")).toMoney(),
              money("139.00"))
        << "the batch voucher with its input tax and its split row";

    // The printed journal ends where the money accounts do.
    FibuPrintContext c = printContext();
    ASSERT_TRUE(Buchungsliste(c, {from, yearEnd()}, settings.neutral, {}, false));
    const QString text = pdfText(QStringLiteral("BUCHUNGSLISTE_NEU"));
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext fehlt";
    EXPECT_TRUE(text.contains(QStringLiteral("Endbestand der Geldkonten: ") + moneyAt(yearEnd()).toDisplayString()))
        << text.toStdString();
}

} // namespace
} // namespace qel
