// The payment dialogs as the user works them, headless: the payment dialog with its questions,
// the account picker and the split, the catching up of pending bookings, and the invoice list's
// batch booking with its closing list.

#include "ModalDialogs.h"
#include "foundation/FormTestSupport.h"
#include "PaymentFixture.h"

#include "billing/ui/PaymentFlow.h"
#include "billing/ui/TfLS_RE_Buchen.h"
#include "billing/ui/TfQuittung.h"
#include "billing/ui/TfRechnungen.h"
#include "billing/ui/TfTeilBuch.h"
#include "billing/ui/TfZEingang.h"
#include "bookkeeping/ui/TfKtoAuswahl.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/settings/Settings.h"
#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/widgets/controls/MoneyEdit.h"
#include "foundation/widgets/controls/TSQLComboBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QTableWidget>
#include <QTimer>

#include <functional>
#include <memory>

namespace qel {
namespace {

using Answer = Prompter::Answer;

// Drives the payment dialogs without a user against a main and a bookkeeping database: tests build
// dialogs directly, set their fields and call their button handlers as methods. A nested modal is
// handled by the handler closer.answer registered for its type, and any other modal is closed.
// Questions and text prompts take answers queued on the scripted prompter in order, and the
// prompter records every question and message for the checks. The fixture opens a TfZEingang with
// money account, date and amount set, marks every row of the invoice list, answers the batch
// dialog and notes whether the split opens.
class PaymentDialogs : public test::PaymentTest {
protected:
    // A dialog no test expects is closed (and the test then fails on what did not happen)
    // rather than waiting for a user.
    test::ModalCloser closer;
    // FormActivate fills the fields from the invoice, including its payment day as the date, so
    // the money account, date and amount are set after it; set before, they would be replaced. An
    // empty moneyAccount skips the choice.
    std::unique_ptr<TfZEingang> dialog(qint64 id, const char* payment, const char* moneyAccount = "1200")
    {
        auto d = std::make_unique<TfZEingang>(*m_context, InvoiceLevel::Member, id);
        d->FormActivate();
        if (*moneyAccount)
            d->chooseMoneyAccount(QString::fromLatin1(moneyAccount));
        d->EZDatum()->setDate(QDate(Year, 3, 5));
        d->EZBETRAG()->setMoney(amount(payment));
        return d;
    }
    QString lastMessage() { return prompter().lastMessage().text; }
    // Marks every invoice the list shows; how many.
    static size_t markAll(TfRechnungen& list)
    {
        RecordSet& set = list.frTab()->CD();
        std::vector<RecordSet::RowId> rows;
        for (int row = 0; row < set.rowCount(); ++row)
            rows.push_back(set.idAt(row));
        set.markRows(rows);
        return rows.size();
    }
    // Answers the batch booking's dialog: money account 1200, booked on 2 April 2024 (a direct
    // debit on its debit date).
    void answerBatchDialog()
    {
        closer.answer<TfLS_RE_Buchen>([](TfLS_RE_Buchen& batch) {
            batch.chooseMoneyAccount(QStringLiteral("1200"));
            batch.EDatum()->setDate(QDate(2024, 4, 2));
            batch.OKClick();
        });
    }
    // Notes whether the split opens (and closes it again when it does).
    std::shared_ptr<bool> watchSplit()
    {
        auto opened = std::make_shared<bool>(false);
        closer.answer<TfTeilBuch>([opened](TfTeilBuch& split) {
            *opened = true;
            split.reject();
        });
        return opened;
    }
};

// Positions of 40.00 and 60.00 plus a fee of 5.00 make 105.00 open. Paying exactly that books
// three entries (one per position and one for the fee), leaves nothing open, records the fee as
// paid and stores 1200 as the money account last used.
TEST_F(PaymentDialogs, ExactPaymentShowsTheFieldsAndTheVoucher)
{
    const qint64 id = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}, {"Pacht", "2030", "60.00"}}, "5.00");
    auto d = dialog(id, "100.00");
    EXPECT_EQ(d->ERENR()->text(), QStringLiteral("R-1"));
    EXPECT_EQ(d->ENAME()->text(), QStringLiteral("Müller,  Jörg"));
    EXPECT_EQ(d->ERBetrag()->text(), QStringLiteral("105,00"));
    EXPECT_EQ(d->eMG1()->text(), QStringLiteral("5,00"));
    EXPECT_FALSE(d->EMG2()->isEnabled());
    EXPECT_TRUE(d->cbMGBuch()->isChecked()) << "open 105.00 exceeds the positions' 100.00";
    // dialog() typed 100.00; the full 105.00 is typed again so that the fee is covered too.
    d->EZBETRAG()->setMoney(amount("105.00"));
    ASSERT_TRUE(d->BuchenClick());
    EXPECT_EQ(lastMessage(), QStringLiteral("Buchung unter Belegnr: 0001"));
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(bookings().size(), 3);
    EXPECT_EQ(headerValue(id, "OSUMME"), QStringLiteral("0.00"));
    EXPECT_EQ(headerValue(id, "MAHN1BEZ"), QStringLiteral("5.00"));
    EXPECT_EQ(m_context->settings().readString(Settings::LASTGK), QStringLiteral("1200"));
}

// A cash payment gets its receipt once the invoice holds it: also when only its booking failed
// (the catch-up books it later), never when the payment was refused.
TEST_F(PaymentDialogs, CashAccountShowsTheReceiptOnceThePaymentIsRecorded)
{
    const qint64 id = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}});
    // Account 1000 is the cash account here, which is what makes the dialog show a receipt.
    auto d = dialog(id, "40.00", "1000");
    int recordedWhenShown = -1;
    QString purpose;
    QString amountShown;
    // The handler counts journal rows at the moment the receipt shows and then rejects the receipt
    // so the booking goes on.
    closer.answer<TfQuittung>([&](TfQuittung& receipt) {
        recordedWhenShown = count(main(), QStringLiteral("select count(*) as N from T_VB_ZAHLEING"));
        purpose = receipt.EFuer()->text();
        amountShown = receipt.EBetrag()->text();
        receipt.reject();
    });
    ASSERT_TRUE(d->BuchenClick());
    EXPECT_EQ(recordedWhenShown, 1) << "the receipt came after the payment was recorded";
    EXPECT_EQ(purpose, QStringLiteral("Rechnung: R-1"));
    EXPECT_TRUE(amountShown.startsWith(QStringLiteral("40,00"))) << amountShown.toStdString();
    // Each entry reads booking account, money account, amount, text and voucher.
    EXPECT_EQ(bookings(), (QStringList{"2000|1000|40.00|17 Mitgliedsbeitrag, Müller,  Jörg, R-1|0001"}));
}

// With AUTOBNR off, the voucher number is typed. The first three cases refuse the payment before
// anything is recorded: 0007 was taken by a booking written just before, the second number exceeds
// the counter's range, and giving no answer cancels. Only in the fourth case is the payment
// recorded, so it gets a receipt and a journal row, and its invoice turns B although its booking
// fails.
TEST_F(PaymentDialogs, ARefusedCashPaymentGetsNoReceiptARecordedOneDoes)
{
    struct Case {
        const char* renr;
        std::function<void()> before;        // what refuses the payment or fails its booking
        std::optional<QString> voucherTyped; // the answer to "Bitte Belegnummer eingeben!"
        bool recorded;
    };
    // The trigger stays in place once created, so its case has to come last or it would fail the
    // bookings of every case after it.
    const auto failBookings = [this] {
        ASSERT_TRUE(ExecuteIBSQL(books(), QStringLiteral("create exception E_TEST_BUCHUNG 'Platte voll'")));
        ASSERT_TRUE(ExecuteIBSQL(books(), QStringLiteral("create trigger T_TEST_BUCHUNG for T_BUCHUNG before insert "
                                                         "as begin exception E_TEST_BUCHUNG; end")));
    };
    const auto bookElsewhere = [this] {
        ASSERT_TRUE(ExecuteIBSQL(books(), QStringLiteral("execute procedure P_F_WRITE_BUCHUNG(0, '0007', '2024-02-01', '2000', "
                                                         "2024, 'H', 1, 'Spende', null, '1000', null, 0, 0)")));
    };
    const Case cases[] = {
        {"R-1", bookElsewhere, QStringLiteral("0007"), false},             // the typed number is in use
        {"R-2", {}, QStringLiteral("20260315001"), false},                 // the typed number is too large
        {"R-3", {}, std::nullopt, false},                                  // no number typed
        {"R-4", failBookings, QStringLiteral("0008"), true},               // recorded, its booking failed
    };
    m_context->settings().WriteItem(Settings::AUTOBNR, false);
    int receipts = 0;
    closer.answer<TfQuittung>([&](TfQuittung& receipt) {
        ++receipts;
        receipt.reject();
    });
    // Each case writes its own invoice and compares deltas of receipts and journal rows, because
    // the counters carry over from case to case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renr);
        prompter().clear();
        const qint64 id = invoice(c.renr, {{"Mitgliedsbeitrag", "2000", "40.00"}});
        if (c.before)
            c.before();
        const int receiptsBefore = receipts;
        const int journalBefore = count(main(), QStringLiteral("select count(*) as N from T_VB_ZAHLEING"));
        auto d = dialog(id, "40.00", "1000");
        prompter().expectText(c.voucherTyped);
        EXPECT_EQ(d->BuchenClick(), c.recorded);
        EXPECT_EQ(receipts - receiptsBefore, c.recorded ? 1 : 0);
        EXPECT_EQ(count(main(), QStringLiteral("select count(*) as N from T_VB_ZAHLEING")), journalBefore + (c.recorded ? 1 : 0));
        EXPECT_EQ(headerValue(id, "STATUS"), c.recorded ? QStringLiteral("B") : QStringLiteral("O"));
        // Every queued answer must have been taken, so none is left for the next case.
        EXPECT_TRUE(prompter().allAnswersUsed());
    }
}

// A voucher number typed longer than a voucher may be is named and asked for again, never cut.
TEST_F(PaymentDialogs, ATypedVoucherTooLongIsNamedAndAskedForAgain)
{
    // The first answer is 21 characters long; the dialog names it, asks again with the reason in
    // front and takes 0009.
    m_context->settings().WriteItem(Settings::AUTOBNR, false);
    closer.answer<TfQuittung>([](TfQuittung& receipt) { receipt.reject(); });
    const qint64 id = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}});
    auto d = dialog(id, "40.00", "1000");
    prompter().expectText(QStringLiteral("KASSE-2024-0000000009"));
    prompter().expectText(QStringLiteral("0009"));
    ASSERT_TRUE(d->BuchenClick());
    EXPECT_TRUE(prompter().allAnswersUsed());
    EXPECT_EQ(prompter().questions(),
              (QStringList{QStringLiteral("Bitte Belegnummer eingeben!"),
                           QStringLiteral("Die Belegnummer KASSE-2024-0000000009 ist länger als 20 Zeichen.\n"
                                          "Bitte Belegnummer eingeben!")}));
    EXPECT_EQ(bookings(), (QStringList{"2000|1000|40.00|17 Mitgliedsbeitrag, Müller,  Jörg, R-1|0009"}));
}

TEST_F(PaymentDialogs, OverpaymentAsksAndTakesThePickedAccount)
{
    // 50.00 paid on 40.00 leaves 10.00 over. The Yes lets the picker open, and its handler chooses
    // account 2100 as the target.
    const qint64 id = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}});
    auto d = dialog(id, "50.00");
    prompter().expectQuestion(Answer::Yes);
    closer.answer<TfKtoAuswahl>([](TfKtoAuswahl& picker) {
        const RecordSet& rows = picker.KontoBox()->rows();
        // Account numbers are compared trimmed, so a padded value still matches.
        for (int row = 0; row < rows.rowCount(); ++row)
            if (rows.value(row, rows.fieldIndex(QStringLiteral("KONTO"))).toString().trimmed() == QLatin1String("2100"))
                picker.chooseEntry(row);
        picker.accept();
    });
    ASSERT_TRUE(d->BuchenClick());
    EXPECT_EQ(prompter().questions().value(0),
              QStringLiteral("Überzahlung von 10,00 auf spezielles Konto buchen?\n(Sonst Abbruch!)"));
    // The overpayment is booked to 2100 against money account 1200, under the same voucher 0001.
    EXPECT_EQ(bookings().value(0), QStringLiteral("2100|1200|10.00|17, Müller,  Jörg, R-1, Überzahlung|0001"));
}

TEST_F(PaymentDialogs, PartialPaymentIsSplitByRightClicks)
{
    // 50.00 against positions of 40.00 and 30.00. A right click on the first row fills it with
    // 40.00 and leaves 10.00 free, and the second row then takes the 10.00 left. The invoice stays
    // open with 70.00 minus 50.00, that is 20.00.
    const qint64 id = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}, {"Pacht", "2030", "30.00"}});
    auto d = dialog(id, "50.00");
    QString freeAfterFirst;
    closer.answer<TfTeilBuch>([&](TfTeilBuch& split) {
        split.rightClick(0, false);
        freeAfterFirst = split.freeLabel()->text();
        split.rightClick(1, false);
        split.setShare(1, amount("35.00")); // lowered to what is free
        split.BuchenClick();
    });
    ASSERT_TRUE(d->BuchenClick());
    EXPECT_EQ(freeAfterFirst, QStringLiteral("10,00"));
    EXPECT_EQ(bookings(), (QStringList{"2000|1200|40.00|17 Mitgliedsbeitrag, Müller,  Jörg, R-1|0001",
                                       "2030|1200|10.00|17 Pacht, Müller,  Jörg, R-1|0001"}));
    EXPECT_EQ(paid(id), (QStringList{"40.00", "10.00"}));
    EXPECT_EQ(headerValue(id, "STATUS"), QStringLiteral("O"));
    EXPECT_EQ(headerValue(id, "OSUMME"), QStringLiteral("20.00"));
}

// A payment text that is no amount ("40,-") is refused; before, it was taken as 0,00 and a
// payment of nothing was booked and reported.
TEST_F(PaymentDialogs, APaymentTextThatIsNoAmountIsRefused)
{
    const qint64 id = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}});
    auto d = dialog(id, "40.00");
    // "40,-" replaces the amount dialog() typed. It must be refused with the field's own input
    // error before the split opens, and the text must stay as typed.
    d->EZBETRAG()->setText(QStringLiteral("40,-"));
    const std::shared_ptr<bool> splitOpened = watchSplit();
    EXPECT_FALSE(d->BuchenClick());
    EXPECT_FALSE(*splitOpened);
    EXPECT_EQ(prompter().lastMessage().kind, ScriptedPrompter::MessageKind::Error);
    EXPECT_EQ(lastMessage(), d->EZBETRAG()->inputError());
    EXPECT_TRUE(bookings().isEmpty());
    EXPECT_EQ(d->EZBETRAG()->text(), QStringLiteral("40,-"));
}

// A booking date that is no date ("31.02.") is refused; before, the field's earlier date was
// booked while the typed text stood on the screen.
TEST_F(PaymentDialogs, ABookingDateThatIsNoDateIsRefused)
{
    const qint64 id = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}});
    auto payment = dialog(id, "40.00");
    // The payment dialog and the batch dialog run through the same steps; the batch gets its money
    // account so that only its date is wrong.
    TfLS_RE_Buchen batch(*m_context, false);
    batch.FormActivate();
    batch.chooseMoneyAccount(QStringLiteral("1200"));
    struct Case {
        const char* dialog;
        DateEdit* field;
        const char* text;
        std::function<bool()> ok;
    };
    const Case cases[] = {
        {"Zahlungseingang", payment->EZDatum(), "31.02.2024", [&] { return payment->BuchenClick(); }},
        {"Sammelbuchung", batch.EDatum(), "30.02.2024", [&] { return batch.OKClick(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        prompter().clear();
        c.field->setText(QString::fromLatin1(c.text));
        EXPECT_FALSE(c.ok());
        EXPECT_EQ(prompter().lastMessage().kind, ScriptedPrompter::MessageKind::Error);
        // Both refusals quote the date text exactly as it was typed.
        EXPECT_EQ(lastMessage(), QStringLiteral("Den %1 gibt es nicht.").arg(QLatin1String(c.text)));
        EXPECT_EQ(c.field->text(), QString::fromLatin1(c.text));
    }
    EXPECT_TRUE(bookings().isEmpty());
    EXPECT_NE(batch.result(), int(QDialog::Accepted));
}

// A credit note and an overpaid invoice stay open but owe nothing: no reminder is due for them.
TEST_F(PaymentDialogs, OnlyInvoicesThatOweSomethingAreDueForAReminder)
{
    // The credit note of -50.00 is status O. With every due date set to 2024-02-01,
    // P_GET_TAB_MAHNUNG_VE for 2024-06-01 lists the invoice owing 40.00 but not the credit.
    const qint64 credit = invoice("R-8", {{"Gutschrift", "2000", "-50.00"}});
    const qint64 owing = invoice("R-9", {{"Mitgliedsbeitrag", "2000", "40.00"}});
    ASSERT_EQ(headerValue(credit, "STATUS"), QStringLiteral("O"));
    ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("update T_VE_REKOPF set ZAHLZIEL = '2024-02-01'")));
    const QString due = QStringLiteral("select count(*) as N from P_GET_TAB_MAHNUNG_VE(0, 1, '2024-06-01') where ID_RE = ?");
    EXPECT_EQ(count(main(), due, {credit}), 0);
    EXPECT_EQ(count(main(), due, {owing}), 1);
}

// A share typed into the grid reads as every amount field reads: "1.200" is 1.200,00.
TEST_F(PaymentDialogs, ATypedShareWithAThousandsPointIsThousands)
{
    // 1240.00 covers 1200.00 of the first position and all 40.00 of the second. "1.200" goes into
    // the last grid column of row 0 and must read as 1200.00. The right click on row 1 then fills
    // it with the 40.00 left, which completes the split only if the first share was read that way.
    const qint64 id = invoice("R-1", {{"Pacht", "2030", "1500.00"}, {"Mitgliedsbeitrag", "2000", "40.00"}});
    auto d = dialog(id, "1240.00");
    Money typed;
    closer.answer<TfTeilBuch>([&](TfTeilBuch& split) {
        split.Grid()->item(0, split.Grid()->columnCount() - 1)->setText(QStringLiteral("1.200"));
        typed = split.rows()[0].share;
        split.rightClick(1, false);
        // Rejecting a refused split makes the outer BuchenClick fail, so ASSERT_TRUE reports it
        // instead of leaving the split open.
        if (!split.BuchenClick())
            split.reject(); // a share read wrongly leaves the split incomplete
    });
    ASSERT_TRUE(d->BuchenClick());
    EXPECT_EQ(typed, amount("1200.00"));
    EXPECT_EQ(paid(id), (QStringList{"1200.00", "40.00"}));
}

TEST_F(PaymentDialogs, IncompleteSplitIsRefusedAndCancellingRestoresThePayment)
{
    // Only 20.00 of the 50.00 gets a share, so the split is refused as incomplete. Rejecting it
    // then cancels the payment, which keeps its 50.00 and writes no journal row.
    const qint64 id = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}, {"Pacht", "2030", "30.00"}});
    auto d = dialog(id, "50.00");
    bool refused = false;
    QString message;
    closer.answer<TfTeilBuch>([&](TfTeilBuch& split) {
        split.setShare(0, amount("20.00"));
        refused = !split.BuchenClick();
        message = prompter().lastMessage().text;
        split.reject();
    });
    EXPECT_FALSE(d->BuchenClick());
    EXPECT_TRUE(refused);
    EXPECT_EQ(message, QStringLiteral("Aufteilung nicht komplett!"));
    EXPECT_EQ(d->EZBETRAG()->money(), amount("50.00"));
    EXPECT_EQ(count(main(), QStringLiteral("select count(*) as N from T_VB_ZAHLEING")), 0);
}

// What the booking would refuse at the end is said when the dialog opens: each missing account
// and where it is set.
TEST_F(PaymentDialogs, MissingAccountsAreNamedBeforeAnythingIsTyped)
{
    // The open 57.50 is 40 + 10 + 5 + 0 plus the 2.50 fee, whose account is cleared below. One
    // warning comes on opening: a heading and a line each for position 2, for account 4711 of
    // position 3 and for fee 1. Position 4 has no account either but books nothing at 0.00, so it
    // is not named.
    const qint64 id = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}, {"Umlage", "", "10.00"},
                                      {"Wasser", "4711", "5.00"}, {"Hinweis", "", "0.00"}},
                              "2.50");
    ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("update T_VE_REKOPF set KONTO_M1 = null where ID_RE = ?"), {id}));
    auto d = dialog(id, "57.50");
    ASSERT_EQ(prompter().messages().size(), 1);
    const ScriptedPrompter::Message shown = prompter().lastMessage();
    EXPECT_EQ(shown.kind, ScriptedPrompter::MessageKind::Warning);
    const QStringList lines = shown.text.split(u'\n');
    ASSERT_EQ(lines.size(), 4) << shown.text.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Für die Buchung einer Zahlung auf Rechnung R-1 fehlen Konten:"));
    EXPECT_EQ(lines[1], QStringLiteral("– Position 2 ohne Buchungskonto: in der Rechnung bei der Position eintragen "
                                       "(Doppelklick, Feld „Konto“); neue Rechnungen nehmen es aus der Vorgabe der Kostenart."))
        << "a position without an amount books nothing";
    EXPECT_EQ(lines[2], QStringLiteral("– Das Konto 4711 (Position 3) fehlt im Kontenplan 2024 (anlegen unter "
                                       "Buchhaltung › Kontenübersicht)."));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("– Die Mahngebühr 1 hat kein Buchungskonto. Es kommt beim Mahnen aus der "
                                                   "Vorgabe der Kostenart 6200")))
        << lines[3].toStdString();

    // An invoice whose accounts are all in the chart opens without a word.
    prompter().clear();
    // R-2's fee account is left as written, so nothing is missing and no message appears.
    const qint64 clean = invoice("R-2", {{"Mitgliedsbeitrag", "2000", "40.00"}}, "2.50");
    auto quiet = dialog(clean, "42.50");
    EXPECT_TRUE(prompter().messages().isEmpty());
}

// A fee whose account is missing is refused before the split is typed, not after it; what was
// typed stays.
TEST_F(PaymentDialogs, AFeeWithoutAccountIsRefusedBeforeTheSplit)
{
    const qint64 id = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}, {"Pacht", "2030", "30.00"}}, "5.00");
    // Here the fee account is an empty string rather than null. With "Mahngebühr buchen" checked,
    // the payment is still refused, before the split handler could run.
    ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("update T_VE_REKOPF set KONTO_M1 = '' where ID_RE = ?"), {id}));
    auto d = dialog(id, "50.00");
    d->cbMGBuch()->setChecked(true);
    const std::shared_ptr<bool> splitOpened = watchSplit();
    EXPECT_FALSE(d->BuchenClick());
    EXPECT_FALSE(*splitOpened);
    EXPECT_EQ(prompter().lastMessage().kind, ScriptedPrompter::MessageKind::Error);
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("Die Mahngebühr 1 hat kein Buchungskonto."))) << lastMessage().toStdString();
    // The typed amount and date remain for a second try.
    EXPECT_EQ(d->EZBETRAG()->money(), amount("50.00"));
    EXPECT_EQ(d->EZDatum()->date(), QDate(Year, 3, 5));
    EXPECT_TRUE(bookings().isEmpty());
}

// A split that the booking refuses afterwards is not lost: the next "Buchen" opens it as typed.
TEST_F(PaymentDialogs, ASplitRefusedByTheBookingComesBackAsTyped)
{
    // On the first opening, the right click fills row 0 with 40.00 and row 1 gets 10.00; account
    // 1200 is then moved to year 2099, so the booking refuses. After it is moved back, the split
    // opens again showing 40.00 and 10.00, and BuchenClick books them unchanged.
    const qint64 id = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}, {"Pacht", "2030", "30.00"}});
    auto d = dialog(id, "50.00");
    // The new year is bound first and the old one second; swapping the arguments moves the account
    // back.
    const QString moveMoneyAccount = QStringLiteral("update T_KONTEN set JAHR = ? where KONTO = '1200' and JAHR = ?");
    QList<Money> sharesShown;
    int opened = 0;
    closer.answer<TfTeilBuch>([&](TfTeilBuch& split) {
        // opened counts the openings: the first one types the shares, and later ones only record
        // what they show.
        if (++opened == 1) {
            split.rightClick(0, false);
            split.setShare(1, amount("10.00"));
            // Meanwhile the money account leaves the year's chart: the booking is refused.
            ASSERT_TRUE(ExecuteIBSQL(books(), moveMoneyAccount, {2099, Year}));
        } else {
            for (const SplitRow& row : split.rows())
                sharesShown << row.share;
        }
        split.BuchenClick();
    });
    EXPECT_FALSE(d->BuchenClick());
    EXPECT_EQ(lastMessage(), QStringLiteral("Konto 1200 existiert in 2024 nicht.\nBuchung nicht möglich"));
    EXPECT_TRUE(bookings().isEmpty());

    ASSERT_TRUE(ExecuteIBSQL(books(), moveMoneyAccount, {Year, 2099}));
    ASSERT_TRUE(d->BuchenClick());
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(sharesShown, (QList<Money>{amount("40.00"), amount("10.00")}));
    EXPECT_EQ(paid(id), (QStringList{"40.00", "10.00"}));
}

// The date starts with today when the invoice has no payment day; Escape asks before it drops
// what was typed.
TEST_F(PaymentDialogs, TheDateStartsTodayAndEscapeAsksBeforeDroppingInput)
{
    const qint64 id = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}});
    // Built and shown as a window rather than through dialog(), so the date is the one the dialog
    // picks itself and Escape arrives as a key press.
    TfZEingang d(*m_context, InvoiceLevel::Member, id);
    d.show();
    QCoreApplication::processEvents(); // the shown values are taken
    EXPECT_EQ(d.EZDatum()->date(), QDate::currentDate());
    test::typeText(d.EZBETRAG(), QStringLiteral("25,00"));
    // Each Escape asks once: No keeps the dialog and the typed 25,00, and Yes hides it without
    // booking.
    prompter().expectQuestion(Answer::No);
    ASSERT_TRUE(test::pressEscape(d, d.EZBETRAG()));
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.EZBETRAG()->money(), amount("25.00"));
    prompter().expectQuestion(Answer::Yes);
    ASSERT_TRUE(test::pressEscape(d, d.EZDatum()));
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(prompter().questions(), QStringList(2, QStringLiteral("Änderungen verwerfen?")));
    EXPECT_TRUE(bookings().isEmpty());

    // A payment day of the invoice stands first.
    ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("update T_VE_REKOPF set ZAHLTAG = '2024-02-03' where ID_RE = ?"), {id}));
    // A new dialog for the same invoice, opened after ZAHLTAG is set, starts on that day.
    TfZEingang again(*m_context, InvoiceLevel::Member, id);
    again.FormActivate();
    EXPECT_EQ(again.EZDatum()->date(), QDate(2024, 2, 3));
}

TEST_F(PaymentDialogs, DistributeFillsThePositionsInOrder)
{
    const qint64 id = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}, {"Pacht", "2030", "30.00"}});
    // The split is built directly with 50.00 to distribute. Aufteilen gives the first position its
    // full 40.00 and the second the 10.00 left, leaving nothing free.
    TfTeilBuch split(*m_context, read(id), amount("50.00"));
    split.AufteilenClick();
    EXPECT_EQ(split.rows()[0].share, amount("40.00"));
    EXPECT_EQ(split.rows()[1].share, amount("10.00"));
    EXPECT_EQ(split.freeLabel()->text(), QStringLiteral("0,00"));
}

TEST_F(PaymentDialogs, NegativePaymentOnAnUnpaidInvoiceBooksNothing)
{
    // -10.00 on an invoice with nothing paid is refused: no journal row, no booking, and the
    // status stays O.
    const qint64 id = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}});
    auto d = dialog(id, "-10.00");
    EXPECT_FALSE(d->BuchenClick());
    EXPECT_EQ(count(main(), QStringLiteral("select count(*) as N from T_VB_ZAHLEING")), 0);
    EXPECT_EQ(bookings(), QStringList());
    EXPECT_EQ(headerValue(id, "STATUS"), QStringLiteral("O"));
}

TEST_F(PaymentDialogs, FailedBookingIsShownAndCaughtUpOnce)
{
    // The trigger makes every insert into T_BUCHUNG fail with its message. The payment is recorded
    // in the invoice (status B) while its booking fails, so BuchenClick still returns true, and
    // the message quotes the database error.
    const qint64 id = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}});
    ASSERT_TRUE(ExecuteIBSQL(books(), QStringLiteral("create exception E_TEST_BUCHUNG 'Platte voll'")));
    ASSERT_TRUE(ExecuteIBSQL(books(), QStringLiteral("create trigger T_TEST_BUCHUNG for T_BUCHUNG before insert "
                                                     "as begin exception E_TEST_BUCHUNG; end")));
    auto d = dialog(id, "40.00");
    EXPECT_TRUE(d->BuchenClick()) << "the payment is in the invoice";
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("Die Zahlung ist in Rechnung R-1 eingetragen, die Buchung in der "
                                                        "Buchhaltung ist fehlgeschlagen:\n")));
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("Platte voll")));
    EXPECT_TRUE(lastMessage().endsWith(QStringLiteral("Nachholen über Rechnungen – Funktionen – \"Ausstehende Buchungen von "
                                                      "Zahlungseingängen nachholen\".")));
    EXPECT_EQ(headerValue(id, "STATUS"), QStringLiteral("B"));

    // With the trigger gone, the catch-up offers the one pending payment and books it on Yes. A
    // second catch-up finds nothing, and the booking count stays at 1.
    ASSERT_TRUE(ExecuteIBSQL(books(), QStringLiteral("drop trigger T_TEST_BUCHUNG")));
    prompter().expectQuestion(Answer::Yes);
    OfferPendingPaymentBookings(*m_context);
    EXPECT_EQ(prompter().questions().last(), QStringLiteral("Es gibt 1 Zahlungseingänge ohne Buchung. Jetzt nachholen?"));
    EXPECT_EQ(bookings().size(), 1);
    BookPendingPayments(*m_context);
    EXPECT_EQ(lastMessage(), QStringLiteral("Es gibt keine Zahlungseingänge ohne Buchung."));
    EXPECT_EQ(bookings().size(), 1);
}

// A payment waiting under a typed number that another booking took all the same (written by a
// seat that did not see the payment) is booked by the catch-up under another number, which it
// names: asked for with typed numbers (again while the one typed is taken or too long), drawn
// with automatic numbering. Cancelled, the payment keeps waiting with the reason.
struct StuckPaymentCase {
    // Also becomes the name of the instantiated test.
    const char* name;
    bool autoBnr;
    // Answers for the catch-up's voucher questions, taken in order; std::nullopt cancels a
    // question.
    QList<std::optional<QString>> answers;
    QStringList reasonsInQuestions; // why each question asks for another number
    const char* bookedUnder;        // nullptr: still waiting
};

// Builds the reason the catch-up gives for a number already taken in 2024 by the booking of
// 2024-02-01 that the test writes.
QString takenIn2024(const QString& voucher)
{
    return QStringLiteral("Belegnummer %1 ist in 2024 bereits vergeben (Buchung vom 01.02.2024).").arg(voucher);
}

class StuckPaymentCatchUp : public PaymentDialogs, public ::testing::WithParamInterface<StuckPaymentCase> {};

// A payment is recorded under the typed 0005, and then a booking under 0005 is written straight
// into the bookkeeping. Booking the payment therefore throws VoucherRefused, and the payment
// waits. AUTOBNR is then set for the case, and BookPendingPayments runs with the queued answers.
TEST_P(StuckPaymentCatchUp, TheCatchUpBooksItUnderANewNumberItNames)
{
    const StuckPaymentCase& c = GetParam();
    m_context->settings().WriteItem(Settings::AUTOBNR, false);
    PaymentEntry typed = entry("40.00");
    typed.beleg = QStringLiteral("0005");
    const qint64 idZe = record(plan(invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}}), typed));
    ASSERT_TRUE(ExecuteIBSQL(books(), QStringLiteral("execute procedure P_F_WRITE_BUCHUNG(0, '0005', '2024-02-01', '2300', 2024, "
                                                     "'H', 1, 'Briefmarken', null, '1000', null, 0, 0)")));
    EXPECT_THROW(book(idZe), VoucherRefused);

    m_context->settings().WriteItem(Settings::AUTOBNR, c.autoBnr);
    for (const std::optional<QString>& answer : c.answers)
        prompter().expectText(answer);
    BookPendingPayments(*m_context);
    EXPECT_TRUE(prompter().allAnswersUsed());
    const QString taken = takenIn2024(QStringLiteral("0005"));
    QStringList questions;
    for (const QString& reason : c.reasonsInQuestions)
        questions << reason + QStringLiteral("\nBitte eine andere Belegnummer für den Zahlungseingang zu Rechnung R-1 eingeben:");
    EXPECT_EQ(prompter().questions(), questions);
    if (c.bookedUnder) {
        const QString voucher = QString::fromLatin1(c.bookedUnder);
        EXPECT_EQ(lastMessage(), QStringLiteral("1 Zahlungseingänge nachgebucht.\n\nUnter einer anderen Belegnummer gebucht:\n"
                                                "Rechnung R-1: Belegnr. %1 statt 0005 – %2").arg(voucher, taken));
        EXPECT_EQ(journal("ZUSTAND", idZe), QStringLiteral("G"));
        EXPECT_EQ(journal("BELEG", idZe), voucher);
        // ID_RE > 0 counts only the invoice's booking, never the one written by hand under 0005.
        EXPECT_EQ(count(books(), QStringLiteral("select count(*) as N from T_BUCHUNG where BELEG = ? and ID_RE > 0"), {voucher}), 1);
    } else {
        EXPECT_EQ(lastMessage(), QStringLiteral("0 Zahlungseingänge nachgebucht.\n\nNicht verbucht:\nRechnung R-1: ") + taken);
        EXPECT_EQ(journal("ZUSTAND", idZe), QStringLiteral("O"));
        EXPECT_EQ(count(books(), QStringLiteral("select count(*) as N from T_BUCHUNG where ID_RE > 0")), 0);
    }
}

// Typed: "5" is refused as taken too and named as typed, then 0007 books. TooLong: the spaces
// around the answer are dropped, its 21 characters are refused with the length reason before the
// taken reason, then 0007 books. Drawn: automatic numbering asks nothing and books under 0001.
// Cancelled: the one question is cancelled and the payment keeps waiting. Each instance takes its
// case's name.
INSTANTIATE_TEST_SUITE_P(
    Numbering, StuckPaymentCatchUp,
    ::testing::Values(StuckPaymentCase{"Typed", false, {QStringLiteral("5"), QStringLiteral("0007")},
                                       {takenIn2024(QStringLiteral("0005")), takenIn2024(QStringLiteral("5"))}, "0007"},
                      StuckPaymentCase{"TooLong", false, {QStringLiteral(" KASSE-2024-0000000007 "), QStringLiteral("0007")},
                                       {takenIn2024(QStringLiteral("0005")),
                                        QStringLiteral("Die Belegnummer KASSE-2024-0000000007 ist länger als 20 Zeichen.\n")
                                            + takenIn2024(QStringLiteral("0005"))},
                                       "0007"},
                      StuckPaymentCase{"Drawn", true, {}, {}, "0001"},
                      StuckPaymentCase{"Cancelled", false, {std::nullopt}, {takenIn2024(QStringLiteral("0005"))}, nullptr}),
    [](const ::testing::TestParamInfo<StuckPaymentCase>& info) { return std::string(info.param.name); });

// A payment of 0,00 is refused before anything is shown, drawn or written: no split, no
// receipt (cash account), no voucher number, no journal row and no booking; also where fees are
// open, whether "Mahngebühr buchen" is checked or not. A payment that only covers the open fees
// books them as before.
TEST_F(PaymentDialogs, APaymentOfNothingIsRefusedBeforeAnythingIsShownDrawnOrWritten)
{
    const qint64 plain = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}});
    // plain owes 40.00. withFee has a position of 40.00 with 40.00 already paid, so only its 5.00
    // fee is open.
    const qint64 withFee = invoice("R-2", {{"Mitgliedsbeitrag", "2000", "40.00", "40.00"}}, "5.00");
    int receipts = 0;
    closer.answer<TfQuittung>([&](TfQuittung& receipt) {
        ++receipts;
        receipt.reject();
    });
    const std::shared_ptr<bool> splitOpened = watchSplit();
    const struct {
        qint64 id;
        const char* typed;
        bool bookFees;
    } cases[] = {{plain, "0,00", false}, {plain, "0", false}, {withFee, "0,00", true}, {withFee, "0,00", false}};
    // NR of the year's counter row in T_BELEGNR, compared before and after to show that no number
    // was drawn.
    const QString circle = QStringLiteral("select NR as N from T_BELEGNR where BELEG = '' and JAHR = 2024");
    const int circleBefore = count(books(), circle);
    // Four cases: "0,00" and "0" on plain, and "0,00" on withFee with and without "Mahngebühr
    // buchen". Each must end with exactly one error message and no question.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.bookFees ? " fees booked" : ""));
        prompter().clear();
        auto d = dialog(c.id, "0.00", "1000");
        d->EZBETRAG()->setText(QString::fromLatin1(c.typed));
        d->cbMGBuch()->setChecked(c.bookFees);
        EXPECT_FALSE(d->BuchenClick());
        EXPECT_EQ(prompter().messages(), (QList<ScriptedPrompter::Message>{
                                             {ScriptedPrompter::MessageKind::Error,
                                              QStringLiteral("Ein Zahlungseingang von 0,00 wird nicht gebucht.")}}));
        EXPECT_TRUE(prompter().questions().isEmpty()) << prompter().questions().join(u'|').toStdString();
        EXPECT_NE(d->result(), QDialog::Accepted);
        EXPECT_EQ(d->EZBETRAG()->text(), QString::fromLatin1(c.typed)) << "the typed amount stays";
    }
    EXPECT_FALSE(*splitOpened);
    EXPECT_EQ(receipts, 0);
    EXPECT_EQ(count(books(), circle), circleBefore) << "no number drawn";
    EXPECT_EQ(count(main(), QStringLiteral("select count(*) as N from T_VB_ZAHLEING")), 0);
    EXPECT_TRUE(bookings().isEmpty());
    EXPECT_EQ(headerValue(plain, "OSUMME"), QStringLiteral("40.00"));

    prompter().clear();
    // A payment of 5.00 covers only the fee. It books to 2190 under 0001, the counter's first
    // number, which confirms that the refusals drew none.
    auto fees = dialog(withFee, "5.00");
    fees->cbMGBuch()->setChecked(true);
    ASSERT_TRUE(fees->BuchenClick());
    EXPECT_EQ(lastMessage(), QStringLiteral("Buchung unter Belegnr: 0001"));
    EXPECT_EQ(bookings(), (QStringList{"2190|1200|5.00|Mahngebühr, Müller,  Jörg, R-2, Mahngeb. 1|0001"}));
    EXPECT_EQ(headerValue(withFee, "MAHN1BEZ"), QStringLiteral("5.00"));
}

// Once 999999999 is taken, the number a payment would draw is past the largest counter: the
// payment dialog and the batch booking refuse it by name before the payment is recorded.
TEST_F(PaymentDialogs, ANumberDrawnPastTheLargestCounterIsRefusedBeforeThePaymentIsRecorded)
{
    const qint64 id = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}});
    // With 999999999 marked as used in Year, the next automatic number would be 1000000000, one
    // past the counter's limit.
    UnitOfWork::run(books(), [](db::Transaction& t) { TakeVoucher(t, QStringLiteral("999999999"), Year); });
    const QString tooLarge = QStringLiteral("Die Belegnummer 1000000000 ist zu groß: die laufende Nummer darf höchstens "
                                            "999.999.999 sein.");
    auto d = dialog(id, "40.00");
    EXPECT_FALSE(d->BuchenClick());
    EXPECT_EQ(lastMessage(), tooLarge);

    prompter().clear();
    TfRechnungen list(*m_context);
    ASSERT_EQ(markAll(list), 1u);
    // Yes starts the batch; the No to "Abbrechen?" lets it go on after the refusal, and it then
    // lists R-1 with the same reason.
    prompter().expectQuestion(Answer::Yes); // "Jetzt buchen?"
    prompter().expectQuestion(Answer::No);  // "Abbrechen?"
    answerBatchDialog();
    list.bookMarkedPayments(false);
    EXPECT_EQ(lastMessage(), QStringLiteral("Nicht verbucht:\nR-1: ") + tooLarge);
    // Neither path records the payment, so the open amount stays 40.00.
    EXPECT_EQ(count(main(), QStringLiteral("select count(*) as N from T_VB_ZAHLEING")), 0);
    EXPECT_EQ(headerValue(id, "OSUMME"), QStringLiteral("40.00"));
    EXPECT_TRUE(bookings().isEmpty());
}

// Three invoices booked in one batch with the circle at 999.999.997: the first two get the last
// two numbers; the third finds none left. Its payment is taken back (no journal row, its invoice
// exactly as before, nothing for the catch-up), and the user hears of it once.
TEST_F(PaymentDialogs, AnInvoiceTheLastVoucherNumberCannotCoverStaysAsItWasAndIsToldOnce)
{
    const qint64 first = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}});
    const qint64 second = invoice("R-2", {{"Pacht", "2030", "60.00"}});
    const qint64 third = invoice("R-3", {{"Mitgliedsbeitrag", "2000", "25.50"}, {"Pacht", "2030", "10.00"}});
    // R-3 gets a payment day and LS_STATUS L, so that keeping those columns unchanged is checked
    // too.
    ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("update T_VE_REKOPF set ZAHLTAG = '2024-02-01', LS_STATUS = 'L' "
                                                    "where ID_RE = ?"), {third}));
    // Snapshot of the third invoice's header columns and position payments, taken before the batch
    // and compared after it.
    const auto state = [&] {
        QStringList values;
        for (const char* column : {"STATUS", "SUMME", "OSUMME", "ZAHLTAG", "LS_STATUS", "MAHN1BEZ", "MAHN2BEZ"})
            values << headerValue(third, column);
        return values + paid(third);
    };
    const QStringList before = state();
    // With 999999997 taken, R-1 draws 999999998, R-2 draws 999999999, and R-3 finds no number
    // left.
    UnitOfWork::run(books(), [](db::Transaction& t) { TakeVoucher(t, QStringLiteral("999999997"), Year); });
    const QString tooLarge = QStringLiteral("Die Belegnummer 1000000000 ist zu groß: die laufende Nummer darf höchstens "
                                            "999.999.999 sein.");
    TfRechnungen list(*m_context);
    ASSERT_EQ(markAll(list), 3u);
    prompter().expectQuestion(Answer::Yes); // "Jetzt buchen?"
    prompter().expectQuestion(Answer::No);  // "Abbrechen?", once
    answerBatchDialog();
    // The progress window is left as it is instead of being closed.
    closer.answer<QProgressDialog>([](QProgressDialog&) {});
    list.bookMarkedPayments(false);

    EXPECT_TRUE(prompter().allAnswersUsed());
    // The first question is taken as it was asked; only one "Abbrechen?" follows, for R-3.
    EXPECT_EQ(prompter().questions(), (QStringList{prompter().questions().value(0),
                                                   QStringLiteral("Fehler beim Buchen der Rechnung \nR-3\nAbbrechen?")}));
    ASSERT_EQ(prompter().messages().size(), 1) << lastMessage().toStdString();
    EXPECT_EQ(lastMessage(), QStringLiteral("Nicht verbucht:\nR-3: ") + tooLarge);
    for (qint64 id : {first, second})
        EXPECT_EQ(headerValue(id, "STATUS"), QStringLiteral("B")) << id;
    EXPECT_EQ(bookings(), (QStringList{"2000|1200|40.00|17 Mitgliedsbeitrag, Müller,Jörg, R-1 LS|999999998",
                                       "2030|1200|60.00|17 Pacht, Müller,Jörg, R-2 LS|999999999"}));
    EXPECT_EQ(state(), before) << "the third invoice is as it was";
    // Journal: no row for the third invoice, two booked rows for the others, and two rows in
    // T_VB_ZAHLEING_BU.
    EXPECT_EQ(count(main(), QStringLiteral("select count(*) as N from T_VB_ZAHLEING where ID_RE = ?"), {third}), 0);
    EXPECT_EQ(count(main(), QStringLiteral("select count(*) as N from T_VB_ZAHLEING where ZUSTAND = 'G'")), 2);
    EXPECT_EQ(count(main(), QStringLiteral("select count(*) as N from T_VB_ZAHLEING_BU")), 2);
    // Nothing waits for the catch-up (it would ask).
    OfferPendingPaymentBookings(*m_context);
    // Still two questions: the catch-up found nothing to offer.
    EXPECT_EQ(prompter().questions().size(), 2);
}

// Booking direct debits names every marked invoice it passed over, with the reason, invoices of
// one reason on one line; the invoice it could book is booked.
TEST_F(PaymentDialogs, BookingDirectDebitsNamesEveryInvoicePassedOverWithItsReason)
{
    // R-05's debit date lies ten days ahead of the run, and the expected message builds its date
    // from the same value.
    const QDate future = QDate::currentDate().addDays(10);
    const struct {
        const char* renr;
        const char* change;
    } invoices[] = {
        {"R-01", ""},
        {"R-02", "DRUCKDATUM = null"},
        {"R-03", "STATUS = 'E'"},
        {"R-04", "LS_DATUM = null"},
        {"R-05", "LS_DATUM = ?"},
        {"R-06", "LS_STATUS = 'B'"},
        {"R-07", "ZA = 'Ü'"},
        {"R-08", "ZM = null"},
        {"R-09", "ZM = 'X'"},
        {"R-10", "DRUCKDATUM = null"},
    };
    // Every invoice starts as a direct debit ready to book (ZA L, LS_STATUS L, debit date
    // 2024-03-01) and then gets its one change. A change containing ? binds the future date before
    // the key.
    for (const auto& i : invoices) {
        const qint64 id = invoice(i.renr, {{"Mitgliedsbeitrag", "2000", "40.00"}});
        ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("update T_VE_REKOPF set ZA = 'L', LS_STATUS = 'L', LS_DATUM = '2024-03-01' "
                                                        "where ID_RE = ?"), {id}));
        if (*i.change) {
            const bool dated = QString::fromUtf8(i.change).contains(u'?');
            ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("update T_VE_REKOPF set %1 where ID_RE = ?").arg(QString::fromUtf8(i.change)),
                                     dated ? db::Params{future, id} : db::Params{id}));
        }
    }
    TfRechnungen list(*m_context);
    ASSERT_EQ(markAll(list), std::size(invoices));
    prompter().expectQuestion(Answer::Yes); // "Jetzt buchen?"
    answerBatchDialog();
    // true books the marked direct debits; the full-amount tests pass false.
    list.bookMarkedPayments(true);
    EXPECT_TRUE(prompter().allAnswersUsed());
    // Passing over an invoice asks nothing: only "Jetzt buchen?" was asked.
    EXPECT_EQ(prompter().questions().size(), 1) << prompter().questions().join(u'|').toStdString();
    EXPECT_EQ(prompter().lastMessage().kind, ScriptedPrompter::MessageKind::Warning);
    // Each invoice is named with one reason, and invoices with the same reason share a line, as
    // R-02 and R-10 do.
    EXPECT_EQ(lastMessage(), QStringLiteral("Nicht verbucht:\n"
                                            "R-02, R-10: nicht gedruckt (kein Druckdatum)\n"
                                            "R-03: nicht offen (Status E)\n"
                                            "R-04: kein Lastschriftdatum\n"
                                            "R-05: Lastschriftdatum %1 liegt in der Zukunft\n"
                                            "R-06: Lastschriftstatus B statt L\n"
                                            "R-07: Zahlungsart Ü statt L (Lastschrift)\n"
                                            "R-08: kein Zahlungsmodus\n"
                                            "R-09: Zahlungsmodus X ist weder J (jährlich) noch H (halbjährlich)")
                                 .arg(future.toString(QStringLiteral("dd.MM.yyyy"))));
    // Only R-01, the unchanged invoice, is booked.
    EXPECT_EQ(bookings(), (QStringList{"2000|1200|40.00|17 Mitgliedsbeitrag, Müller,Jörg, R-01 LS|0001"}));
    EXPECT_EQ(count(main(), QStringLiteral("select count(*) as N from T_VE_REKOPF where STATUS = 'B'")), 1);
}

// The full-amount command names the marked invoices it passes over as well.
TEST_F(PaymentDialogs, BookingFullAmountsNamesTheInvoicesPassedOver)
{
    invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}});
    const qint64 draft = invoice("R-2", {{"Pacht", "2030", "60.00"}});
    // R-2 is both status E and unprinted, yet only the missing print date is named.
    ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("update T_VE_REKOPF set STATUS = 'E', DRUCKDATUM = null where ID_RE = ?"),
                             {draft}));
    TfRechnungen list(*m_context);
    ASSERT_EQ(markAll(list), 2u);
    prompter().expectQuestion(Answer::Yes); // "Jetzt buchen?"
    answerBatchDialog();
    list.bookMarkedPayments(false);
    EXPECT_EQ(lastMessage(), QStringLiteral("Nicht verbucht:\nR-2: nicht gedruckt (kein Druckdatum)"));
    EXPECT_EQ(bookings().size(), 1);
}

TEST_F(PaymentDialogs, BatchBookingListsWhatWasNotBooked)
{
    // R-2 has 10.00 of its 60.00 paid, so a full booking is refused. The No to "Abbrechen?" lets
    // the batch finish, and R-1 is booked.
    const qint64 good = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}});
    const qint64 partly = invoice("R-2", {{"Pacht", "2030", "60.00", "10.00"}});
    m_context->state().CurrentUser = QStringLiteral("ANNA");
    TfRechnungen list(*m_context);
    ASSERT_EQ(markAll(list), 2u);
    prompter().expectQuestion(Answer::Yes); // "Jetzt buchen?"
    prompter().expectQuestion(Answer::No);  // "Abbrechen?" after R-2
    closer.answer<TfLS_RE_Buchen>([](TfLS_RE_Buchen& d) {
        d.chooseMoneyAccount(QStringLiteral("1200"));
        d.EDatum()->setDate(QDate(2024, 4, 2));
        d.OKClick();
    });
    list.bookMarkedPayments(false);
    EXPECT_EQ(lastMessage(), QStringLiteral("Nicht verbucht:\nR-2: Offener Betrag entspricht nicht Rechnungsbetrag,"
                                            "Gesamtbuchung nicht möglich!"));
    EXPECT_EQ(prompter().questions().last(), QStringLiteral("Fehler beim Buchen der Rechnung \nR-2\nAbbrechen?"));
    EXPECT_EQ(bookings(), (QStringList{"2000|1200|40.00|17 Mitgliedsbeitrag, Müller,Jörg, R-1 LS|0001"}));
    EXPECT_EQ(headerValue(good, "STATUS"), QStringLiteral("B"));
    EXPECT_EQ(headerValue(partly, "STATUS"), QStringLiteral("O"));
}

// "Abbrechen" in the progress window ends the batch booking after the group under way: the
// invoices planned so far (a full group and part of the next) are booked completely, with
// their journal rows, and nothing after them is touched.
TEST_F(PaymentDialogs, CancellingTheBatchBookingKeepsWhatWasPlannedAndTouchesNothingAfter)
{
    // 120 marked invoices; the batch is cancelled once the progress value reaches 60.
    constexpr int Invoices = 120;
    constexpr int CancelAt = 60; // more than a group of payments
    for (int i = 1; i <= Invoices; ++i)
        invoice(QStringLiteral("R-%1").arg(i).toLatin1().constData(), {{"Mitgliedsbeitrag", "2000", "40.00"}});
    TfRechnungen list(*m_context);
    ASSERT_EQ(markAll(list), size_t(Invoices));
    prompter().expectQuestion(Answer::Yes); // "Jetzt buchen?"
    closer.answer<TfLS_RE_Buchen>([](TfLS_RE_Buchen& d) {
        d.chooseMoneyAccount(QStringLiteral("1200"));
        d.EDatum()->setDate(QDate(2024, 4, 2));
        d.OKClick();
    });
    closer.answer<QProgressDialog>([](QProgressDialog&) {}); // this test presses its button itself
    bool progressShown = false;
    // The zero-interval timer fires while bookMarkedPayments runs its event loop. It finds the
    // progress dialog by its object name and presses cancel once the value reaches CancelAt.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &list, [&] {
        auto* dialog = list.findChild<QProgressDialog*>(QStringLiteral("RunProgress"));
        if (!dialog || !dialog->isVisible())
            return;
        progressShown = true;
        if (dialog->value() >= CancelAt)
            dialog->cancel();
    });
    watch.start(0);
    list.bookMarkedPayments(false);
    watch.stop();
    EXPECT_TRUE(progressShown);
    // Exactly CancelAt invoices are booked. Each has status B, a journal row, a T_ZE_GEBUCHT row
    // and one booking under its own voucher, while the other 60 stay open at 40.00.
    EXPECT_EQ(count(main(), QStringLiteral("select count(*) as N from T_VE_REKOPF where STATUS = 'B'")), CancelAt);
    EXPECT_EQ(count(main(), QStringLiteral("select count(*) as N from T_VE_REKOPF where STATUS = 'O' and OSUMME = 40")),
              Invoices - CancelAt);
    EXPECT_EQ(count(main(), QStringLiteral("select count(*) as N from T_VB_ZAHLEING where ZUSTAND = 'G'")), CancelAt);
    EXPECT_EQ(count(main(), QStringLiteral("select count(*) as N from T_VB_ZAHLEING")), CancelAt);
    EXPECT_EQ(count(books(), QStringLiteral("select count(*) as N from T_ZE_GEBUCHT")), CancelAt);
    EXPECT_EQ(count(books(), QStringLiteral("select count(distinct BELEG) as N from T_BUCHUNG")), CancelAt);
    EXPECT_EQ(count(books(), QStringLiteral("select count(*) as N from T_BUCHUNG")), CancelAt);
    // Nothing was refused, and nothing waits for the catch-up (it would ask).
    EXPECT_EQ(prompter().questions().size(), 1) << prompter().questions().join(u'|').toStdString();
    // Nothing is pending, so the catch-up asks no question.
    OfferPendingPaymentBookings(*m_context);
    EXPECT_EQ(prompter().questions().size(), 1) << prompter().questions().join(u'|').toStdString();
}

// With typed voucher numbers each invoice is booked before the next number is asked; when one
// fails and "Abbrechen?" is answered Ja, no further number is asked and nothing more is booked.
TEST_F(PaymentDialogs, StoppingAfterAFailedBookingAsksForNoFurtherVoucher)
{
    // With typed numbers, B1 goes to R-1 and B2 to R-2. The trigger refuses any booking of 10,
    // which is R-2's Pacht of 10.00. The Yes to "Abbrechen?" stops the batch before R-3 is asked
    // for a number.
    m_context->settings().WriteItem(Settings::AUTOBNR, false);
    const qint64 first = invoice("R-1", {{"Mitgliedsbeitrag", "2000", "40.00"}});
    const qint64 refused = invoice("R-2", {{"Pacht", "2030", "10.00"}});
    const qint64 last = invoice("R-3", {{"Mitgliedsbeitrag", "2000", "25.00"}});
    ASSERT_TRUE(ExecuteIBSQL(books(), QStringLiteral("create exception E_TEST_PACHT 'Pachtkonto gesperrt'")));
    ASSERT_TRUE(ExecuteIBSQL(books(), QStringLiteral("create trigger T_TEST_PACHT for T_BUCHUNG before insert "
                                                     "as begin if (new.BETRAG = 10) then exception E_TEST_PACHT; end")));
    TfRechnungen list(*m_context);
    ASSERT_EQ(markAll(list), 3u);
    prompter().expectQuestion(Answer::Yes); // "Jetzt buchen?"
    prompter().expectText(QStringLiteral("B1"));
    prompter().expectText(QStringLiteral("B2"));
    prompter().expectQuestion(Answer::Yes); // "Abbrechen?" after R-2
    closer.answer<TfLS_RE_Buchen>([](TfLS_RE_Buchen& d) {
        d.chooseMoneyAccount(QStringLiteral("1200"));
        d.EDatum()->setDate(QDate(2024, 4, 2));
        d.OKClick();
    });
    closer.answer<QProgressDialog>([](QProgressDialog&) {});
    list.bookMarkedPayments(false);
    // Only two number questions: R-3 was never asked for one.
    EXPECT_EQ(prompter().questions().count(QStringLiteral("Bitte Belegnummer eingeben!")), 2) << prompter().questions().join(u'|').toStdString();
    EXPECT_TRUE(prompter().allAnswersUsed());
    EXPECT_EQ(headerValue(first, "STATUS"), QStringLiteral("B"));
    EXPECT_EQ(headerValue(last, "STATUS"), QStringLiteral("O"));
    EXPECT_EQ(headerValue(last, "OSUMME"), QStringLiteral("25.00"));
    EXPECT_EQ(count(books(), QStringLiteral("select count(*) as N from T_BUCHUNG where TEXT containing 'R-3'")), 0);
    EXPECT_NE(refused, 0);
}

} // namespace
} // namespace qel
