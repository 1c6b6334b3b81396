// The batch, the batch mask, the journal and the small bookkeeping dialogs as a treasurer
// meets them: typing receipts into an empty batch, split vouchers, the money-account
// overview, posting, correcting a text in the journal, the period and account dialogs, the
// own voucher and the new business year.

#include "BookkeepingWindowTestSupport.h"
#include "TestDatabase.h"
#include "foundation/FormTestSupport.h"

#include "bookkeeping/ui/TfBuStapel.h"
#include "bookkeeping/ui/TfBuchStapelMask.h"
#include "bookkeeping/ui/TfBuchmask.h"
#include "bookkeeping/ui/TfBuchungen.h"
#include "bookkeeping/ui/TfEigenbeleg.h"
#include "bookkeeping/ui/TfKToZeitDlg.h"
#include "bookkeeping/ui/TfKtoAuswahl.h"
#include "bookkeeping/ui/TfNewYear.h"
#include "bookkeeping/ui/TfAfaDlg.h"
#include "bookkeeping/ui/TfFibuOptions.h"
#include "bookkeeping/Assets.h"
#include "foundation/data/UserValues.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/Storage.h"
#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/widgets/controls/MoneyEdit.h"
#include "foundation/widgets/controls/TNSQLComboBox.h"
#include "foundation/widgets/controls/TSQLComboBox.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"
#include "reports/PreparedReport.h"
#include "reports/TQELR.h"

#include <QAction>
#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include <QSet>

#include <atomic>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

namespace qel {
namespace {

using Answer = Prompter::Answer;

// Chooses the entry of an account (or another key) in its box as a user clicks it.
void chooseAccount(TNSQLComboBox* box, const char* account, const char* keyField = "KONTO")
{
    const RecordSet& rows = box->rows();
    const int field = rows.fieldIndex(QString::fromLatin1(keyField));
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (rows.value(row, field).toString().trimmed() == QString::fromLatin1(account)) {
            box->choose(row);
            return;
        }
    }
    ADD_FAILURE() << "account " << account << " is not offered";
}

class BatchWindows : public test::BookkeepingWindowTest {
protected:
    void SetUp() override
    {
        BookkeepingWindowTest::SetUp();
        auto overview = overviewWithChart();
        ASSERT_TRUE(ExecuteIBSQL(m_dm->IB(), QStringLiteral("insert into T_STCODE (STCODE, PROZENT, BEGINN) values ('U19', 19, '2007-01-01')")));
    }

    // Types one receipt into the mask and presses OK.
    static void type(TfBuchStapelMask& mask, const char* account, const char* amount, const char* text = nullptr,
                     const char* moneyAccount = nullptr)
    {
        chooseAccount(mask.KontoBox(), account);
        if (moneyAccount)
            chooseAccount(mask.GKBox(), moneyAccount);
        if (text)
            test::typeText(mask.EText(), QString::fromUtf8(text));
        test::typeText(mask.EBetrag(), QString::fromLatin1(amount));
        mask.okCancel()->ok();
    }

    // A receipt as a treasurer types it: "Gießkannen für die Gärtnerin", 19,99 on 15.3.2024, on
    // account 2300 from the cash 1000.
    static void typeReceipt(TfBuchStapelMask& mask)
    {
        chooseAccount(mask.KontoBox(), "2300");
        chooseAccount(mask.GKBox(), "1000");
        test::typeText(mask.EText(), QStringLiteral("Gießkannen für die Gärtnerin"));
        test::typeText(mask.EBetrag(), QStringLiteral("19,99"));
        test::typeText(mask.DateEdit1(), QStringLiteral("15.3.2024"));
    }
    // The mask still open after its save was refused, with that receipt and `voucher` as typed.
    static void expectReceiptKept(const TfBuchStapelMask& mask, const QString& voucher)
    {
        EXPECT_NE(mask.result(), QDialog::Accepted) << "the mask stays open";
        EXPECT_EQ(mask.KontoBox()->currentKey().toString(), QStringLiteral("2300"));
        EXPECT_EQ(mask.GKBox()->currentKey().toString(), QStringLiteral("1000"));
        EXPECT_EQ(mask.EText()->currentText(), QStringLiteral("Gießkannen für die Gärtnerin"));
        EXPECT_EQ(mask.EBetrag()->money(), *Money::parse(QStringLiteral("19.99")));
        EXPECT_EQ(mask.DateEdit1()->date(), QDate(2024, 3, 15));
        EXPECT_EQ(mask.EBELEG()->text(), voucher);
    }

    Money saldoOf(const char* account)
    {
        return GetIBSQLResult(fb(), QStringLiteral("SALDO"), QStringLiteral("select SALDO from T_KONTEN where KONTO = ? and JAHR = 2024"),
                              {QString::fromLatin1(account)}).toMoney();
    }
    QStringList vouchers()
    {
        QStringList found;
        db::Transaction t(fb(), db::Transaction::Mode::ReadOnly);
        db::Statement select(t, QStringLiteral("select BELEG, TYP from T_BUCHSTAPEL order by LFD"));
        db::ResultSet rows = select.open();
        while (rows.next())
            found << rows.value(0).toString().trimmed() + QLatin1Char('/') + rows.value(1).toString().trimmed();
        return found;
    }
};

TEST_F(BatchWindows, ATreasurerTypesReceiptsSplitsAVoucherChecksTheCashAndPosts)
{
    TfBuStapel window(*m_context);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Stapel-Buchung"));
    std::function<void(TfBuchStapelMask&)> fill;
    int masks = 0;
    window.setMaskRunner([&](TfBuchStapelMask& mask) {
        ++masks;
        mask.FormActivate();
        fill(mask);
        return mask.result();
    });

    // An empty batch opens the mask at once.
    fill = [&](TfBuchStapelMask& mask) {
        EXPECT_EQ(mask.windowTitle(), QStringLiteral("Stapelbuchung"));
        EXPECT_EQ(mask.EBELEG()->text(), QStringLiteral("0001")) << "the number it will get";
        EXPECT_TRUE(mask.STBox()->isVisibleTo(&mask)) << "the club is liable to VAT";
        type(mask, "2300", "11,90", "Briefmarken Vereinspost", "1000");
    };
    window.FormActivate();
    EXPECT_EQ(masks, 1);
    EXPECT_EQ(vouchers(), QStringList{QStringLiteral("0001/H")});

    // The next rows take text and money account over, not the account.
    fill = [&](TfBuchStapelMask& mask) {
        EXPECT_EQ(mask.EText()->currentText(), QStringLiteral("Briefmarken Vereinspost"));
        EXPECT_EQ(mask.GKBox()->currentKey().toString(), QStringLiteral("1000"));
        EXPECT_TRUE(mask.KontoBox()->currentKey().isEmpty());
        type(mask, "2310", "4,50");
    };
    window.newRow();
    // The list starts with the kind of the last account; another kind is one click.
    fill = [&](TfBuchStapelMask& mask) {
        EXPECT_TRUE(mask.kindButton(3)->isChecked()) << "expense accounts, as the last row";
        EXPECT_EQ(mask.lbGKonto()->text(), QStringLiteral("von Geldkonto:"));
        mask.kindButton(2)->click();
        EXPECT_EQ(mask.lbGKonto()->text(), QStringLiteral("auf Geldkonto:"));
        type(mask, "2000", "25", "Spende Sommerfest – Ä");
    };
    window.newRow();
    // A number typed by hand of another kind than the list shows is taken from all accounts.
    fill = [&](TfBuchStapelMask& mask) {
        EXPECT_TRUE(mask.kindButton(2)->isChecked());
        test::typeText(mask.KontoBox(), QStringLiteral("2400"));
        EXPECT_TRUE(mask.CheckKonto(mask.KontoBox()));
        EXPECT_TRUE(mask.kindButton(1)->isChecked());
        EXPECT_EQ(mask.KontoBox()->currentKey().toString(), QStringLiteral("2400"));
        test::typeText(mask.EText(), QStringLiteral("Gartengeräte Baumarkt"));
        test::typeText(mask.EBetrag(), QStringLiteral("30,00"));
        mask.okCancel()->ok();
    };
    window.newRow();

    // A split voucher: two more rows under the last voucher, with the voucher's total.
    window.cbSplitt()->setChecked(true);
    EXPECT_TRUE(window.lSplitt()->isVisibleTo(&window));
    fill = [&](TfBuchStapelMask& mask) {
        EXPECT_TRUE(mask.lSplitt()->isVisibleTo(&mask));
        EXPECT_FALSE(mask.EBELEG()->isEnabled());
        EXPECT_FALSE(mask.GKBox()->isEnabled());
        type(mask, "2300", "5");
    };
    window.newRow();
    fill = [&](TfBuchStapelMask& mask) { type(mask, "2310", "2,50"); };
    window.newRow();
    EXPECT_EQ(masks, 6);
    EXPECT_EQ(vouchers(), (QStringList{QStringLiteral("0001/H"), QStringLiteral("0002/H"), QStringLiteral("0003/H"),
                                       QStringLiteral("0004/H"), QStringLiteral("0004/U"), QStringLiteral("0004/U")}));
    EXPECT_TRUE(window.EGesamt()->isVisibleTo(&window));
    EXPECT_EQ(window.EGesamt()->text(), QStringLiteral("37,50"));
    TfrTabG* grid = window.frTab();
    EXPECT_EQ(grid->GridGetCellParams(4, grid->ColumnByName(QStringLiteral("TEXT"))).background, QColor(0xF5, 0xE3, 0xC0));
    EXPECT_EQ(grid->GridGetCellParams(4, grid->ColumnByName(QStringLiteral("BELEG"))).font, QColor(0xF5, 0xE3, 0xC0))
        << "a split row shows its voucher only on its first row";
    EXPECT_NE(grid->GridGetCellParams(2, grid->ColumnByName(QStringLiteral("TEXT"))).background, QColor(0xF5, 0xE3, 0xC0));

    // Cancelling a new row saves nothing and draws nothing.
    fill = [&](TfBuchStapelMask& mask) { mask.okCancel()->cancel(); };
    window.cbSplitt()->setChecked(false);
    window.newRow();
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHSTAPEL")), 6);
    EXPECT_EQ(count(QStringLiteral("select NR as N from T_BELEGNR where BELEG = '' and JAHR = 2024")), 4);

    // The cash account: its balance, what the batch brings and the new balance.
    window.frTabUB1Click();
    EXPECT_EQ(prompter().lastMessage().text,
              QStringLiteral("akt. Geschäftsjahr:\n\t2024\n------------------------------------\nGeldkonto:   \t1000\n\n"
                             "Saldo:       \t0,00\nUmsätze     :\t-28,90\n------------------------------------\n"
                             "Neuer Saldo    :\t-28,90"));

    prompter().expectQuestion(Answer::Yes);
    window.BuchBtnClick();
    EXPECT_EQ(prompter().questions().last(), QStringLiteral("Stapel verbuchen?"));
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHSTAPEL")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG")), 6);
    EXPECT_EQ(window.frTab()->CD().rowCount(), 0);
    EXPECT_EQ(saldoOf("1000"), *Money::parse(QStringLiteral("-28.90")));
    EXPECT_TRUE(prompter().allAnswersUsed());
}

// A row another seat posted or deleted while this seat showed it is refused on saving, and the
// list then shows the batch as it is: the row is gone from it.
TEST_F(BatchWindows, ARowPostedElsewhereLeavesTheListWhenItsSaveIsRefused)
{
    TfBuStapel window(*m_context);
    std::function<void(TfBuchStapelMask&)> fill = [](TfBuchStapelMask& mask) {
        type(mask, "2300", "11,90", "Briefmarken Vereinspost", "1000");
    };
    window.setMaskRunner([&](TfBuchStapelMask& mask) {
        mask.FormActivate();
        fill(mask);
        return mask.result();
    });
    window.FormActivate();
    ASSERT_EQ(window.frTab()->CD().rowCount(), 1);
    ASSERT_TRUE(ExecuteIBSQL(fb(), QStringLiteral("delete from T_BUCHSTAPEL")));

    fill = [](TfBuchStapelMask& mask) {
        test::typeText(mask.EBetrag(), QStringLiteral("12,90"));
        mask.okCancel()->ok();
    };
    window.editRow();
    EXPECT_TRUE(prompter().lastMessage().text.contains(QStringLiteral("an einem anderen Arbeitsplatz gebucht oder gelöscht")))
        << prompter().lastMessage().text.toStdString();
    EXPECT_EQ(window.frTab()->CD().rowCount(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHSTAPEL")), 0);
}

// A row the database refuses stays in the mask as it was typed: the message says why, and the
// account, money account, text, amount, date and voucher are there to be corrected; the
// corrected row is saved under the number typed then.
TEST_F(BatchWindows, ARowTheDatabaseRefusesKeepsWhatWasTypedForCorrecting)
{
    ASSERT_TRUE(ExecuteIBSQL(fb(), QStringLiteral("execute procedure P_F_WRITE_BUCHUNG(0, '0003', '2024-02-03', '2300', 2024, 'H', "
                                                  "1, 'Porto', null, '1000', null, 0, 0)")));
    const struct { const char* typed; const char* why; } cases[] = {
        {"3", "Belegnummer 0003 ist in 2024 bereits vergeben (Buchung vom 03.02.2024)."},
        {"20260315001", "Die Belegnummer 20260315001 ist zu groß: die laufende Nummer darf höchstens 999.999.999 sein."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        prompter().clear();
        TfBuStapel window(*m_context);
        int masks = 0;
        window.setMaskRunner([&](TfBuchStapelMask& mask) {
            ++masks;
            mask.FormActivate();
            typeReceipt(mask);
            test::typeText(mask.EBELEG(), QString::fromLatin1(c.typed));
            mask.okCancel()->ok();
            EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Fehler beim Speichern!\n") + QString::fromUtf8(c.why));
            expectReceiptKept(mask, QString::fromLatin1(c.typed));
            EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHSTAPEL")), 0);
            test::typeText(mask.EBELEG(), QStringLiteral("4"));
            mask.okCancel()->ok();
            return mask.result();
        });
        window.FormActivate();
        EXPECT_EQ(masks, 1);
        EXPECT_EQ(vouchers(), QStringList{QStringLiteral("0004/H")});
        EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHSTAPEL where TEXT = 'Gießkannen für die Gärtnerin' "
                                       "and KONTO = '2300' and GELDKONTO = '1000' and DATUM = '2024-03-15'")), 1);
        EXPECT_EQ(window.frTab()->CD().rowCount(), 1);
        ASSERT_TRUE(ExecuteIBSQL(fb(), QStringLiteral("delete from T_BUCHSTAPEL")));
    }
}

// After a row saved under 999999999 the next row's number would pass the largest counter: its
// save is refused naming that number, the mask keeps the row, and a number typed then saves it.
TEST_F(BatchWindows, TheNumberAfterTheLargestCounterIsRefusedByNameAndTheRowKept)
{
    TfBuStapel window(*m_context);
    int masks = 0;
    window.setMaskRunner([&](TfBuchStapelMask& mask) {
        ++masks;
        mask.FormActivate();
        typeReceipt(mask);
        if (masks == 1) {
            test::typeText(mask.EBELEG(), QStringLiteral("999999999"));
            mask.okCancel()->ok();
            return mask.result();
        }
        EXPECT_EQ(mask.EBELEG()->text(), QStringLiteral("1000000000")) << "the proposal";
        mask.okCancel()->ok();
        EXPECT_EQ(prompter().lastMessage().text,
                  QStringLiteral("Fehler beim Speichern!\nDie Belegnummer 1000000000 ist zu groß: die laufende Nummer darf "
                                 "höchstens 999.999.999 sein."));
        expectReceiptKept(mask, QStringLiteral("1000000000"));
        EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHSTAPEL")), 1);
        test::typeText(mask.EBELEG(), QStringLiteral("5"));
        mask.okCancel()->ok();
        return mask.result();
    });
    window.FormActivate();
    window.newRow();
    EXPECT_EQ(masks, 2);
    EXPECT_EQ(vouchers(), (QStringList{QStringLiteral("999999999/H"), QStringLiteral("0005/H")}));
    EXPECT_EQ(count(QStringLiteral("select NR as N from T_BELEGNR where BELEG = '' and JAHR = 2024")), 999999999);
}

// A year another seat closed while a row was typed: the refused row keeps its input until the
// mask is cancelled, and then nothing of it is left, in the list or the database.
TEST_F(BatchWindows, ARowOfAYearClosedMeanwhileIsKeptUntilCancelled)
{
    TfBuStapel window(*m_context);
    window.setMaskRunner([&](TfBuchStapelMask& mask) {
        mask.FormActivate();
        chooseAccount(mask.KontoBox(), "2300");
        chooseAccount(mask.GKBox(), "1000");
        test::typeText(mask.EText(), QStringLiteral("Blumenzwiebeln"));
        test::typeText(mask.EBetrag(), QStringLiteral("7,50"));
        EXPECT_TRUE(ExecuteIBSQL(fb(), QStringLiteral("insert into T_JAHRABSCHLUSS (ID_MANDANT, JAHR) values (?, ?)"),
                                 {m_bu->aMandant.ID, Year}));
        mask.okCancel()->ok();
        EXPECT_TRUE(prompter().lastMessage().text.startsWith(QStringLiteral("Fehler beim Speichern!\n")));
        EXPECT_TRUE(prompter().lastMessage().text.contains(QStringLiteral("Geschäftsjahr abgeschlossen")))
            << prompter().lastMessage().text.toStdString();
        EXPECT_NE(mask.result(), QDialog::Accepted);
        EXPECT_EQ(mask.EText()->currentText(), QStringLiteral("Blumenzwiebeln"));
        EXPECT_EQ(mask.EBetrag()->money(), *Money::parse(QStringLiteral("7.50")));
        QCoreApplication::processEvents();
        EXPECT_EQ(window.frTab()->lCount()->text(), QStringLiteral("1")) << "the list shows the row being typed";
        mask.okCancel()->cancel();
        return mask.result();
    });
    window.FormActivate();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.frTab()->CD().rowCount(), 0);
    EXPECT_EQ(window.frTab()->lCount()->text(), QStringLiteral("0")) << "the count follows";
    EXPECT_FALSE(window.frTab()->CD().hasChanges());
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHSTAPEL")), 0);
}

// The batch window and a second seat through the server under a login of its own (not the
// database's owner), saving rows into one batch at the same moment, each drawing from the common
// circle: no typed row is lost to the number the other seat holds, and no number is given twice.
class BatchWindowsTwoSeats : public BatchWindows {
protected:
    void SetUp() override
    {
        QEL_SKIP_WITHOUT_TEST_SERVER();
        m_access = test::Access::Server;
        BatchWindows::SetUp();
    }
};

TEST_F(BatchWindowsTwoSeats, AHundredRowsFromEachSeatAtOnceNoneLostNoNumberTwice)
{
    constexpr int PerSeat = 100;
    db::Database seatB;
    // The file as this machine names it, without the server's address in front.
    test::attachThroughServerAs(seatB, m_bu->FibuDBFile.mid(m_bu->FibuDBFile.lastIndexOf(QStringLiteral(":/")) + 1),
                                test::serverLogin(QStringLiteral("STAPEL_B")));
    const int client = m_bu->aMandant.ID;
    std::atomic<bool> go{false};
    std::atomic<int> typedA{0};
    std::atomic<int> savedB{0};
    QString failureB;
    std::thread other([&] {
        while (!go)
            std::this_thread::yield();
        try {
            // The other seat saves all the time this one types, and at least as many rows.
            for (int i = 0; typedA < PerSeat || i < PerSeat; ++i) {
                BatchRow row{.client = client, .datum = QDate(Year, 5, 2), .jahr = Year, .konto = QStringLiteral("2000"),
                             .geldkonto = QStringLiteral("1000"), .text = QStringLiteral("Platz B, Beleg %1").arg(i),
                             .betrag = *Money::parse(QStringLiteral("1.00"))};
                SaveBatchRowInOwnTransaction(seatB, row, {BatchVoucher::Kind::Draw, {QString(), Year}, 0}, 4, {});
                ++savedB;
            }
        } catch (const std::exception& e) {
            failureB = QString::fromStdString(e.what());
        }
    });

    TfBuStapel window(*m_context);
    window.setMaskRunner([&](TfBuchStapelMask& mask) {
        mask.FormActivate();
        chooseAccount(mask.KontoBox(), "2300");
        chooseAccount(mask.GKBox(), "1000");
        test::typeText(mask.EText(), QStringLiteral("Platz A, Beleg %1 – Gärtnerbedarf").arg(typedA.load()));
        test::typeText(mask.EBetrag(), QStringLiteral("2,00"));
        go = true;
        mask.okCancel()->ok();
        ++typedA;
        return mask.result();
    });
    window.FormActivate();
    while (typedA < PerSeat)
        window.newRow();
    other.join();

    EXPECT_TRUE(failureB.isEmpty()) << failureB.toStdString();
    for (const ScriptedPrompter::Message& m : prompter().messages())
        EXPECT_TRUE(m.kind != ScriptedPrompter::MessageKind::Error) << m.text.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHSTAPEL where TEXT starting with 'Platz A'")), PerSeat)
        << "no row of this seat lost";
    EXPECT_GE(savedB.load(), PerSeat);
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHSTAPEL where TEXT starting with 'Platz B'")), savedB.load());
    QSet<QString> numbers;
    for (const QString& v : vouchers())
        numbers.insert(v);
    const int rows = PerSeat + savedB;
    EXPECT_EQ(numbers.size(), rows) << "every number once";
    for (int n = 1; n <= rows; ++n)
        EXPECT_TRUE(numbers.contains(FormatVoucher(QString(), n, 4) + QStringLiteral("/H"))) << "gap at " << n;
}

// The common circle held by the other seat's open transaction (it draws a number and has not
// finished): OK in the mask waits a moment, then says that another seat draws a number of the
// year and to save again, and the mask keeps the row as typed; saved again once the other seat
// is done, the row gets the next free number.
TEST_F(BatchWindowsTwoSeats, ACircleTheOtherSeatHoldsIsNamedAndTheTypedRowKept)
{
    db::Database seatB;
    test::attachThroughServerAs(seatB, m_bu->FibuDBFile.mid(m_bu->FibuDBFile.lastIndexOf(QStringLiteral(":/")) + 1),
                                test::serverLogin(QStringLiteral("KREIS_B")));
    std::optional<db::Transaction> holding(std::in_place, seatB);
    ASSERT_EQ(GetNextBelegnr(*holding, QString(), Year, 4), QStringLiteral("0001"));

    TfBuStapel window(*m_context);
    window.setMaskRunner([&](TfBuchStapelMask& mask) {
        mask.FormActivate();
        typeReceipt(mask);
        mask.okCancel()->ok();
        EXPECT_EQ(prompter().lastMessage().text,
                  QStringLiteral("Fehler beim Speichern!\nEin anderer Arbeitsplatz zieht gerade eine Belegnummer des "
                                 "Jahres 2024.\nBitte speichern Sie gleich noch einmal."));
        expectReceiptKept(mask, QStringLiteral("0001")); // the proposal stays
        EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHSTAPEL")), 0);
        holding->commit();
        holding.reset();
        mask.okCancel()->ok();
        return mask.result();
    });
    window.FormActivate();
    EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Die Belegnummer 0001 wurde inzwischen an einem anderen "
                                                            "Arbeitsplatz vergeben.\nDie Buchung erhielt die Nummer 0002."));
    EXPECT_EQ(vouchers(), QStringList{QStringLiteral("0002/H")});
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHSTAPEL where TEXT = 'Gießkannen für die Gärtnerin' "
                                   "and BETRAG = 19.99 and DATUM = '2024-03-15'")), 1);
}

TEST_F(BatchWindows, GrossEntryKeepsTheTypedAmountAndTheMaskRefusesWhatCannotBeBooked)
{
    TfBuStapel window(*m_context);
    std::function<void(TfBuchStapelMask&)> fill;
    window.setMaskRunner([&](TfBuchStapelMask& mask) {
        mask.FormActivate();
        fill(mask);
        return mask.result();
    });
    fill = [&](TfBuchStapelMask& mask) {
        chooseAccount(mask.KontoBox(), "1200");
        chooseAccount(mask.GKBox(), "1200");
        test::typeText(mask.EText(), QStringLiteral("Rasenmäher"));
        test::typeText(mask.EBetrag(), QStringLiteral("119"));
        EXPECT_TRUE(mask.rbBrutto()->isChecked()) << "gross entry is the setting's default";
        mask.okCancel()->ok();
        EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Beide Konten gleich!\nKeine Übernahme!"));
        EXPECT_NE(mask.result(), QDialog::Accepted) << "the mask stays open";
        // A number typed into the box behind the account it shows is the account meant, not
        // text glued onto the shown one; the box shows the chosen entry's text again.
        chooseAccount(mask.KontoBox(), "2400");
        const QString shown2400 = mask.KontoBox()->currentText();
        mask.KontoBox()->setEditText(shown2400 + QStringLiteral("1200"));
        EXPECT_TRUE(mask.CheckKonto(mask.KontoBox()));
        EXPECT_EQ(mask.KontoBox()->currentKey().toString(), QStringLiteral("1200"));
        EXPECT_FALSE(mask.KontoBox()->currentText().contains(shown2400)) << mask.KontoBox()->currentText().toStdString();
        chooseAccount(mask.KontoBox(), "2400");
        mask.KontoBox()->setEditText(shown2400 + QStringLiteral(" x"));
        EXPECT_FALSE(mask.CheckKonto(mask.KontoBox())) << "text that is no number is refused, not kept beside the account";
        chooseAccount(mask.KontoBox(), "2400");
        // Typed by hand: a number the list has is taken, another one refused.
        test::typeText(mask.GKBox(), QStringLiteral("1299"));
        EXPECT_FALSE(mask.CheckKonto(mask.GKBox()));
        EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Konto ungültig!"));
        test::typeText(mask.GKBox(), QStringLiteral("1200"));
        EXPECT_TRUE(mask.CheckKonto(mask.GKBox()));
        EXPECT_EQ(mask.GKBox()->currentKey().toString(), QStringLiteral("1200"));
        chooseAccount(mask.STBox(), "U19", "STCODE");
        test::typeText(mask.DateEdit1(), QStringLiteral("15.3.2023"));
        mask.okCancel()->ok();
        EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Buchung nur im aktuellen Geschäftsjahr möglich!\nKeine Übernahme!"));
        test::typeText(mask.DateEdit1(), QStringLiteral("15.3.2024"));
        mask.okCancel()->ok();
    };
    window.FormActivate();
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHSTAPEL where BETRAG = 100 and BRUTTO = 119 "
                                   "and STCODE = 'U19' and GELDKONTO = '1200' and DATUM = '2024-03-15'")), 1);
}

TEST_F(BatchWindows, ATypedAmountIsBookedInCentsSoTheBalancesAgree)
{
    struct Case {
        const char* typed;
        const char* shown;
        const char* stored;
    };
    for (const Case& c : {Case{"12,345", "12,35", "12.35"}, Case{"-0,005", "-0,01", "-0.01"}}) {
        SCOPED_TRACE(c.typed);
        const Money before = saldoOf("1200");
        TfBuStapel window(*m_context);
        window.setMaskRunner([&](TfBuchStapelMask& mask) {
            mask.FormActivate();
            mask.kindButton(3)->click();
            chooseAccount(mask.KontoBox(), "2400");
            chooseAccount(mask.GKBox(), "1200");
            test::typeText(mask.EText(), QStringLiteral("Werkzeug"));
            test::typeText(mask.DateEdit1(), QStringLiteral("28.2.2024"));
            test::typeText(mask.EBetrag(), QString::fromLatin1(c.typed));
            emit mask.EBetrag()->editingFinished();
            EXPECT_EQ(mask.EBetrag()->text(), QString::fromLatin1(c.shown)) << "leaving the edit rounds";
            // Typed again and saved without leaving the edit: OK rounds as well.
            test::typeText(mask.EBetrag(), QString::fromLatin1(c.typed));
            mask.okCancel()->ok();
            return mask.result();
        });
        window.FormActivate();
        const Money amount = *Money::parse(QString::fromLatin1(c.stored));
        EXPECT_EQ(GetIBSQLResult(fb(), QStringLiteral("BETRAG"), QStringLiteral("select BETRAG from T_BUCHSTAPEL")).toMoney(), amount);

        window.frTabUB1Click();
        const QString summary = prompter().lastMessage().text;
        const QString expected = (before - amount).toDisplayString(2);
        EXPECT_TRUE(summary.endsWith(QStringLiteral("Neuer Saldo    :\t") + expected)) << summary.toStdString();
        prompter().expectQuestion(Answer::Yes);
        window.BuchBtnClick();
        EXPECT_EQ(saldoOf("1200"), before - amount) << "the posted balance is the summary's";
        EXPECT_EQ(GetIBSQLResult(fb(), QStringLiteral("BETRAG"), QStringLiteral("select BETRAG from T_BUCHUNG where KONTO = '2400' and BETRAG = ?"),
                                 {amount}).toMoney(), amount);
    }
    EXPECT_TRUE(prompter().allAnswersUsed());
}

TEST_F(BatchWindows, TheJournalCorrectsTextsAndALockedYearIsReadOnly)
{
    ASSERT_TRUE(ExecuteIBSQL(fb(), QStringLiteral("execute procedure P_F_WRITE_BUCHUNG(0, 'K0001', '2024-02-03', '2300', 2024, 'H', "
                                                  "-12.5, 'Porto', null, '1000', null, 0, 0)")));
    ASSERT_TRUE(ExecuteIBSQL(fb(), QStringLiteral("execute procedure P_F_WRITE_BUCHUNG(0, 'AN0001', '2024-03-03', '0500', 2024, 'H', "
                                                  "300, 'Rasenmäher', null, '1200', null, 7, 0)")));
    {
        TfBuchungen journal(*m_context);
        EXPECT_EQ(journal.windowTitle(), QStringLiteral("Buchungsjournal"));
        TfrTabG* grid = journal.frTabBuchung();
        ASSERT_EQ(grid->CD().rowCount(), 2);
        EXPECT_FALSE(grid->navigatorAction(QStringLiteral("insert"))->isVisible()) << "the journal makes no bookings";
        EXPECT_EQ(grid->CD().currentRow(), 1) << "the last booking is current";
        EXPECT_EQ(grid->GridGetCellParams(0, grid->ColumnByName(QStringLiteral("BETRAG"))).font, QColor(Qt::red));
        EXPECT_NE(grid->GridGetCellParams(0, grid->ColumnByName(QStringLiteral("TEXT"))).font, QColor(Qt::red));
        EXPECT_NE(grid->GridGetCellParams(1, grid->ColumnByName(QStringLiteral("BETRAG"))).font, QColor(Qt::red));
        grid->CD().first();

        journal.setDialogRunner([&](QDialog& dialog) {
            auto& mask = dynamic_cast<TfBuchmask&>(dialog);
            mask.FormActivate();
            EXPECT_TRUE(mask.BitBtn2()->isEnabled());
            test::typeText(mask.EText(), QStringLiteral("Porto Einladungen Jahreshauptversammlung"));
            mask.BitBtn2Click();
            return dialog.result();
        });
        journal.frTabBuchungGridDblClick();
        EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG where TEXT = 'Porto Einladungen Jahreshauptversammlung' "
                                       "and BETRAG = -12.5")), 1);

        // An asset booking stays; the register keeps its book value.
        grid->CD().last();
        prompter().expectQuestion(Answer::Yes);
        grid->NavigatorDeleteRecord();
        EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Anlagenbuchungen bitte im Anlagenverzeichnis löschen"));
        EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG")), 2);
        grid->CD().first();
        prompter().expectQuestion(Answer::Yes);
        grid->NavigatorDeleteRecord();
        EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG")), 1);
        EXPECT_EQ(grid->CD().rowCount(), 1);
    }

    ASSERT_TRUE(ExecuteIBSQL(fb(), QStringLiteral("insert into T_JAHRABSCHLUSS (ID_MANDANT, JAHR) values (42, 2024)")));
    ASSERT_TRUE(m_bu->ConnectToFiBu());
    TfBuchungen journal(*m_context);
    EXPECT_TRUE(journal.frTabBuchung()->CD().isReadOnly());
    EXPECT_FALSE(journal.frTabBuchung()->navigatorAction(QStringLiteral("delete"))->isVisible());
    bool shown = false;
    journal.setDialogRunner([&](QDialog& dialog) {
        auto& mask = dynamic_cast<TfBuchmask&>(dialog);
        mask.FormActivate();
        shown = true;
        EXPECT_FALSE(mask.BitBtn2()->isEnabled());
        EXPECT_TRUE(mask.EText()->isReadOnly());
        return int(QDialog::Rejected);
    });
    journal.frTabBuchungGridDblClick();
    EXPECT_TRUE(shown);
    journal.EGJahr()->setValue(2025);
    EXPECT_FALSE(journal.frTabBuchung()->CD().isReadOnly()) << "the next year is open";
    EXPECT_TRUE(journal.frTabBuchung()->navigatorAction(QStringLiteral("edit"))->isVisible());
}

TEST_F(BatchWindows, TheJournalPrintsItsMonthlySums)
{
    for (const char* values : {"'0001', '2024-01-10', '2000', 2024, 'H', 100, 'Beitrag Januar'",
                               "'0002', '2024-01-20', '2300', 2024, 'H', 20, 'Porto'",
                               "'0003', '2024-02-05', '2000', 2024, 'H', 50, 'Beitrag Februar'"})
        ASSERT_TRUE(ExecuteIBSQL(fb(), QStringLiteral("execute procedure P_F_WRITE_BUCHUNG(0, %1, null, '1000', null, 0, 0)")
                                           .arg(QString::fromUtf8(values))));
    m_context->state().conn.embedmode = true;
    TQELR module(m_dm->IB(), m_context->tempTables(), m_context->settings(), m_context->state());
    std::vector<reports::PreparedReport> shown;
    module.setShowHandler([&](const reports::PreparedReport& pages, TQELR&) { shown.push_back(pages); });
    m_context->reportsOverride = &module;
    TfBuchungen journal(*m_context);
    journal.printMonthlySums();
    ASSERT_EQ(shown.size(), 1u) << (prompter().messages().isEmpty() ? std::string() : prompter().lastMessage().text.toStdString());
    const QString page = shown[0].pageText(0);
    EXPECT_TRUE(page.contains(QStringLiteral("Sonnenschein e.V."))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Monat 1 / 2024"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Summe Monat 2:"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("120,00"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("3 Buchungen"))) << page.toStdString();
    EXPECT_FALSE(m_context->tempTables().ATAB().isOpen());
}

TEST_F(BatchWindows, ThePeriodDialogGivesThePeriodAndSetsTheBusinessYear)
{
    int yearSignalled = 0;
    QObject::connect(&m_context->events(), &ContextSignals::businessYearChanged, [&](int year) { yearSignalled = year; });
    TfKToZeitDlg dialog(*m_context);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Zeitraum"));
    EXPECT_FALSE(dialog.cbBelegsummen()->isVisibleTo(&dialog));
    dialog.EGJahr()->setValue(2024);
    dialog.rbMonat()->click();
    dialog.cbMonat()->setCurrentIndex(1);
    EXPECT_EQ(dialog.cbMonat()->currentText(), QStringLiteral("Februar"));
    ASSERT_TRUE(dialog.OKBtnClick());
    EXPECT_EQ(dialog.dvon, QDate(2024, 2, 1));
    EXPECT_EQ(dialog.dbis, QDate(2024, 2, 29));

    dialog.EGJahr()->setValue(2023);
    dialog.rbVonBis()->click();
    EXPECT_EQ(dialog.EVon()->date(), QDate(2023, 1, 1));
    EXPECT_EQ(dialog.EBis()->date(), QDate(2023, 12, 31));
    dialog.EBis()->setDate(QDate(2024, 1, 15));
    EXPECT_FALSE(dialog.OKBtnClick());
    EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Zeitraum muss im Geschäftsjahr liegen"));

    // A typed text that is no date must not leave the field's earlier date in force: the
    // evaluation would cover another period than the one shown.
    struct BadInput {
        DateEdit* field;
        const char* text;
        const char* message;
    };
    dialog.EBis()->setDate(QDate(2023, 12, 31));
    for (const BadInput& c : {BadInput{dialog.EVon(), "31.02.2023", "Den 31.02.2023 gibt es nicht."},
                              BadInput{dialog.EBis(), "31.02.2023", "Den 31.02.2023 gibt es nicht."}}) {
        const QDate before = c.field->date();
        c.field->setText(QString::fromUtf8(c.text));
        EXPECT_FALSE(dialog.OKBtnClick()) << c.text;
        EXPECT_EQ(prompter().lastMessage().text, QString::fromUtf8(c.message));
        c.field->setDate(before);
    }

    dialog.rbHalbjahr()->click();
    dialog.cbHalbjahr()->setCurrentIndex(1);
    ASSERT_TRUE(dialog.OKBtnClick());
    EXPECT_EQ(dialog.dvon, QDate(2023, 7, 1));
    EXPECT_EQ(dialog.dbis, QDate(2023, 12, 31));
    EXPECT_EQ(dialog.aktJahr, 2023);
    EXPECT_EQ(m_context->businessYear(), 2023) << "the chosen year becomes the business year";
    EXPECT_EQ(yearSignalled, 2023);

    dialog.cbBelegsummen()->show();
    EXPECT_FALSE(dialog.rgSort()->isEnabled());
    dialog.cbBelegsummen()->setChecked(true);
    dialog.rbDatum()->setChecked(true);
    dialog.rbGeschaeftsjahr()->click();
    ASSERT_TRUE(dialog.OKBtnClick());
    EXPECT_EQ(dialog.sort, QStringLiteral("D"));
    EXPECT_EQ(dialog.dbis, QDate(2023, 12, 31));
}

TEST_F(BatchWindows, TheAccountPickerRemembersTheLastAccount)
{
    const auto indexOf = [](TSQLComboBox* box, const char* account) {
        const RecordSet& rows = box->rows();
        for (int row = 0; row < rows.rowCount(); ++row)
            if (rows.value(row, rows.fieldIndex(QStringLiteral("KONTO"))).toString().trimmed() == QString::fromLatin1(account))
                return row;
        return -1;
    };
    {
        TfKtoAuswahl picker(*m_context);
        EXPECT_EQ(picker.windowTitle(), QStringLiteral("Kontoauswahl"));
        picker.FormActivate();
        picker.OKBtnClick();
        EXPECT_TRUE(picker.skonto.isEmpty()) << "OK without a choice gives no account";
        test::pickEntry(picker.KontoBox(), indexOf(picker.KontoBox(), "1200"));
        EXPECT_EQ(picker.skonto, QStringLiteral("1200"));
        EXPECT_EQ(picker.sKontotext, QStringLiteral("Bank"));
        picker.OKBtnClick();
    }
    EXPECT_EQ(ReadUsrParam(m_dm->IB(), m_context->state().CurrentUser, QStringLiteral("LAST_KONTO"), {}), QStringLiteral("1200"));
    TfKtoAuswahl picker(*m_context);
    picker.skonto = QStringLiteral("2000");
    picker.FormActivate();
    EXPECT_EQ(picker.sKontotext, QStringLiteral("Mitgliedsbeiträge")) << "a preset account is selected";
    EXPECT_EQ(picker.lastButton()->toolTip(), QStringLiteral("Letztes gewähltes Konto auswählen"));
    picker.LastKontoClick();
    EXPECT_EQ(picker.skonto, QStringLiteral("1200"));
    EXPECT_EQ(picker.KontoBox()->currentIndex(), indexOf(picker.KontoBox(), "1200"));

    // Typed over, the box's text names the account OK takes, not the entry chosen before.
    struct Typed {
        const char* text;
        bool taken;
        const char* account;
    };
    for (const Typed& typed : {Typed{"2000", true, "2000"}, Typed{"9999", false, "2000"}, Typed{"", true, ""}}) {
        SCOPED_TRACE(typed.text);
        prompter().clear();
        test::typeText(picker.KontoBox(), QString::fromUtf8(typed.text));
        EXPECT_EQ(picker.OKBtnClick(), typed.taken);
        EXPECT_EQ(picker.skonto, QString::fromUtf8(typed.account));
        if (typed.taken)
            EXPECT_TRUE(prompter().messages().isEmpty());
        else
            EXPECT_EQ(prompter().lastMessage().text,
                      QStringLiteral("Das Konto 9999 gibt es nicht.\nBitte wählen Sie ein Konto aus der Liste."));
    }
}

TEST_F(BatchWindows, TheOwnVoucherPrintsEurosAndCents)
{
    m_context->state().conn.embedmode = true;
    TQELR module(m_dm->IB(), m_context->tempTables(), m_context->settings(), m_context->state());
    std::vector<reports::PreparedReport> shown;
    module.setShowHandler([&](const reports::PreparedReport& pages, TQELR&) { shown.push_back(pages); });
    m_context->reportsOverride = &module;
    TfEigenbeleg dialog(*m_context);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Eigenbelg"));
    EXPECT_EQ(dialog.EGrund()->count(), 8);
    dialog.Art = QStringLiteral("E");
    test::typeText(dialog.EBelegnr(), QStringLiteral("K0017"));
    test::typeText(dialog.EV1(), QStringLiteral("Spende beim Sommerfest"));
    test::typeText(dialog.EBetrag(), QStringLiteral("12,05"));
    test::typeText(dialog.EEmpf(), QStringLiteral("Kleingartenverein Sonnenschein"));
    dialog.EGrund()->setCurrentText(QStringLiteral("Spende"));
    dialog.frmOkCancel1btAdditionalClick();
    ASSERT_EQ(shown.size(), 1u) << (prompter().messages().isEmpty() ? std::string() : prompter().lastMessage().text.toStdString());
    const QString page = shown[0].pageText(0);
    EXPECT_TRUE(page.contains(QStringLiteral("Einnahme"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("K0017"))) << page.toStdString();

    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext fehlt";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("eigenbeleg.pdf"));
    module.ExportPDF(pdf);
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(tool.waitForFinished(30000));
    const QString text = QString::fromUtf8(tool.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("EUR\\s+12\\s+Ct\\s+05")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Spende beim Sommerfest"))) << text.toStdString();
}

TEST_F(BatchWindows, NewYearCopiesTheChartOrGivesOnlyTheLockMessage)
{
    {
        TfNewYear dialog(*m_context);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Auswahl der zu kopierenden Daten"));
        EXPECT_TRUE(dialog.cbKontenplan()->isChecked());
        EXPECT_TRUE(dialog.cbAnlagen()->isEnabled());
        prompter().expectQuestion(Answer::Yes);
        dialog.OKBtnClick();
        EXPECT_EQ(prompter().questions().last(), QStringLiteral("Alle Einträge aus 2024 in das Jahr 2025 kopieren?"));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.progress()->value(), 100);
        EXPECT_GT(count(QStringLiteral("select count(*) as N from T_KONTEN where JAHR = 2025")), 0);
    }
    ASSERT_TRUE(ExecuteIBSQL(fb(), QStringLiteral("insert into T_JAHRABSCHLUSS (ID_MANDANT, JAHR) values (42, 2026)")));
    ASSERT_TRUE(m_bu->ConnectToFiBu());
    m_context->state().gjahr = 2025;
    const int asked = prompter().questions().size();
    TfNewYear dialog(*m_context);
    dialog.OKBtnClick();
    EXPECT_EQ(prompter().questions().size(), asked) << "nothing is asked";
    EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Geschäftsjahr abgeschlossen, Änderungen nicht mehr möglich"));
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_KONTEN where JAHR = 2026")), 0);
}

// The dialogs that take settings ask before Escape drops what was typed, as the forms do.
TEST_F(BatchWindows, EscapeOnTheSettingsDialogsAsksBeforeDroppingInput)
{
    Asset asset;
    asset.TEXT = QStringLiteral("Rasenmäher");
    asset.SALDO = Money::fromInt(900);
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<QDialog>()>>> dialogs{
        {"AfA", [&] { return std::make_unique<TfAfaDlg>(*m_context, asset, Money::fromInt(300)); }},
        {"Einstellungen", [&] {
             auto dialog = std::make_unique<TfFibuOptions>(*m_context);
             dialog->FormActivate();
             return std::unique_ptr<QDialog>(std::move(dialog));
         }},
        {"Neues Jahr", [&] { return std::make_unique<TfNewYear>(*m_context); }},
    };
    for (const auto& [name, make] : dialogs) {
        const std::unique_ptr<QDialog> dialog = make();
        bool keptOpen = false, closed = false;
        const bool pressed = test::escapeAsksBeforeDroppingInput(
            *dialog, [&](bool yes) { prompter().expectQuestion(yes ? Answer::Yes : Answer::No); }, keptOpen, closed);
        if (!pressed)
            GTEST_SKIP() << "no active window on this platform";
        EXPECT_TRUE(keptOpen) << name;
        EXPECT_TRUE(closed) << name;
        EXPECT_EQ(prompter().questions().mid(prompter().questions().size() - 2),
                  QStringList(2, QStringLiteral("Änderungen verwerfen?")))
            << name;
        EXPECT_TRUE(prompter().allAnswersUsed()) << name;
    }
}

} // namespace
} // namespace qel
