/*
 * Records an incoming payment on one invoice and, when a money account is chosen, books it. The
 * constructor only builds the form; the invoice is read on the first show by FormActivate, which
 * fills the fields, restores the last money account and warns about missing accounts up front.
 * BuchenClick checks the input, re-reads the invoice and settles the payment. Depending on the
 * settlement's mode it may ask for an overpayment account or run the TfTeilBuch split, then plans,
 * checks and records the payment. m_keptShares carries the last accepted split into a later
 * attempt at the same remaining amount, and LastDatum carries the booking date into the next
 * payment.
 */
#include "billing/ui/TfZEingang.h"

#include "billing/payments/PaymentAccounts.h"
#include "billing/payments/PaymentPosting.h"
#include "billing/ui/PaymentFlow.h"
#include "billing/ui/TfQuittung.h"
#include "billing/ui/TfTeilBuch.h"
#include "bookkeeping/BookkeepingModule.h"
#include "bookkeeping/ui/TfKommentar.h"
#include "bookkeeping/ui/TfKtoAuswahl.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/forms/EscapeQuestion.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/Storage.h"
#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/widgets/controls/ReadableInput.h"
#include "foundation/widgets/controls/MoneyEdit.h"
#include "foundation/widgets/controls/TSQLComboBox.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qel {

namespace {

// Read-only display field carrying the given object name.
QLineEdit* shownField(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    return edit;
}

} // namespace

TfZEingang::TfZEingang(AppContext& context, InvoiceLevel level, qint64 idRe, QWidget* parent)
    : QDialog(parent), m_context(context), m_level(level), m_idRe(idRe)
{
    setObjectName(QStringLiteral("TfZEingang"));
    setWindowTitle(QStringLiteral("Zahlungseingang"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_renr = shownField(this, "ERENR");
    form->addRow(QStringLiteral("Rechnung:"), m_renr);
    m_name = shownField(this, "ENAME");
    form->addRow(QStringLiteral("Name:"), m_name);
    m_sum = shownField(this, "ERSumme");
    form->addRow(QStringLiteral("Rechnungssumme:"), m_sum);
    m_open = shownField(this, "ERBetrag");
    form->addRow(QStringLiteral("Offener Rechnungsbetrag:"), m_open);
    m_payment = new MoneyEdit(this);
    m_payment->setObjectName(QStringLiteral("EZBETRAG"));
    m_payment->setDecimals(2);
    form->addRow(QStringLiteral("Betrag Zahlungseingang:"), m_payment);
    m_date = new DateEdit(this);
    m_date->setObjectName(QStringLiteral("EZDatum"));
    form->addRow(QStringLiteral("Datum:"), m_date);
    m_moneyAccount = new TSQLComboBox(this);
    m_moneyAccount->setObjectName(QStringLiteral("GKBox"));
    m_moneyAccount->setDisplayedFields(QStringLiteral("KONTO;TEXT;ART"));
    m_moneyAccount->setMinimumWidth(320);
    // activated fires only for a choice made by the user, which is why chooseMoneyAccount calls
    // moneyAccountChosen itself.
    connect(m_moneyAccount, &QComboBox::activated, this, &TfZEingang::moneyAccountChosen);
    form->addRow(QStringLiteral("Geldkonto:"), m_moneyAccount);
    m_tax = new QCheckBox(QStringLiteral("Steuer buchen"), this);
    m_tax->setObjectName(QStringLiteral("Steuerbox"));
    // The tax box stays hidden until FormActivate knows whether VAT is on.
    m_tax->setVisible(false);
    form->addRow(QString(), m_tax);
    layout->addLayout(form);

    auto* fees = new QGroupBox(QStringLiteral(" Mahngebühren "), this);
    auto* feeForm = new QFormLayout(fees);
    m_fee1 = shownField(fees, "eMG1");
    feeForm->addRow(QStringLiteral("Mahngebühr 1:"), m_fee1);
    m_fee2 = shownField(fees, "EMG2");
    feeForm->addRow(QStringLiteral("Mahngebühr 2:"), m_fee2);
    m_bookFees = new QCheckBox(QStringLiteral("Mahngebühr buchen"), fees);
    m_bookFees->setObjectName(QStringLiteral("cbMGBuch"));
    feeForm->addRow(QString(), m_bookFees);
    layout->addWidget(fees);

    auto* buttons = new QHBoxLayout;
    auto* book = new QPushButton(QStringLiteral("Buchen"), this);
    book->setObjectName(QStringLiteral("BuchenBtn"));
    book->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    auto* receipt = new QPushButton(QStringLiteral("Quittung"), this);
    auto* remark = new QPushButton(QStringLiteral("Bemerkung"), this);
    connect(book, &QPushButton::clicked, this, [this] { BuchenClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(receipt, &QPushButton::clicked, this, &TfZEingang::QuittungClick);
    connect(remark, &QPushButton::clicked, this, &TfZEingang::BemerkungClick);
    buttons->addWidget(book);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(receipt);
    buttons->addWidget(remark);
    layout->addLayout(buttons);
    m_context.formScale(*this);
    EscapeQuestion::askOnChangedFields(*this);
}

void TfZEingang::showEvent(QShowEvent* event)
{
    // The invoice is read on the first show only, so showing the dialog again keeps what was
    // typed.
    if (!m_activated)
        FormActivate();
    QDialog::showEvent(event);
}

void TfZEingang::FormActivate()
{
    // The flag is set first, so a failed read is not tried again on a later show; the fields then
    // stay empty.
    m_activated = true;
    try {
        m_invoice = UnitOfWork::read(m_context.mainDatabase(),
                                     [&](db::Transaction& t) { return ReadPaymentInvoice(t, m_level, m_idRe); });
    } catch (const std::exception& e) {
        reportFailure(e, m_context.prompter());
        return;
    }
    TDMBu* books = m_context.bookkeeping();
    // Without bookkeeping the account combo gets no database.
    m_moneyAccount->setSQLDataBase(books ? &books->FB() : nullptr);
    m_moneyAccount->setSQL(MoneyAccountSql(), {m_context.businessYear()});
    runGuarded([this] { m_moneyAccount->Open(); }, m_context.prompter());
    // No account is preselected; only the last used one is chosen below, and only if the list
    // holds it.
    m_moneyAccount->setCurrentIndex(-1);
    m_tax->setVisible(books && books->vUST_on);
    // Tax booking is offered, and checked, only when VAT is on.
    m_tax->setChecked(books && books->vUST_on);
    const QString last = m_context.settings().readString(Settings::LASTGK).trimmed();
    if (!last.isEmpty())
        chooseMoneyAccount(last);

    // A payment is mostly entered the day it arrives.
    m_date->setDate(LastDatum.isValid() ? LastDatum
                                        : m_invoice.zahltag.isValid() ? m_invoice.zahltag : QDate::currentDate());
    m_renr->setText(m_invoice.renr);
    m_name->setText(PaymentPayerName(m_invoice));
    showOpenAmounts();
    m_payment->setMoney(m_invoice.osumme);
    const Money openFees = m_invoice.openFee1() + m_invoice.openFee2();
    const Money openPositions = m_invoice.osumme - openFees;
    // The box is checked when the open fees are above zero, which also makes the open amount
    // exceed the open positions: 55,00 open with 5,00 fees gives positions of 50,00, and 55,00 >
    // 50,00.
    m_bookFees->setChecked(m_invoice.osumme > openPositions && openFees > Money());

    // The messages come once every field is filled: a message box lets the dialog see its
    // fields as shown, and the Escape question compares with them.
    if (m_invoice.status == QLatin1String("S"))
        m_context.prompter().information(QStringLiteral("Achtung! Rechnung storniert!"));
    else if (m_invoice.status == QLatin1String("B"))
        m_context.prompter().information(QStringLiteral("Achtung! Rechnung bezahlt!"));
    // What the booking would refuse at the end is said before anything is typed.
    if (books && books->FB().isConnected()) {
        QStringList missing;
        // A failing account check is reported and leaves the list empty, so no missing-accounts
        // warning follows.
        runGuarded([&] {
            missing = MissingPaymentAccounts(books->FB(), m_invoice, m_context.businessYear(),
                                             AccountsOfOpenInvoice(m_invoice));
        }, m_context.prompter());
        if (!missing.isEmpty())
            m_context.prompter().warning(MissingAccountsMessage(m_invoice.renr, missing));
    }
}

void TfZEingang::showOpenAmounts()
{
    m_sum->setText(m_invoice.summe.toDisplayString());
    m_open->setText(m_invoice.osumme.toDisplayString());
    m_fee1->setText(m_invoice.openFee1().toDisplayString());
    // A fee field is greyed out when that fee is not above zero.
    m_fee1->setEnabled(m_invoice.openFee1() > Money());
    m_fee2->setText(m_invoice.openFee2().toDisplayString());
    m_fee2->setEnabled(m_invoice.openFee2() > Money());
}

QString TfZEingang::moneyAccount() const
{
    return ChosenAccount(*m_moneyAccount);
}

void TfZEingang::chooseMoneyAccount(const QString& account)
{
    // Only an account found in the list is taken and stored as the last one.
    if (SelectAccount(*m_moneyAccount, account))
        moneyAccountChosen(m_moneyAccount->currentIndex());
}

void TfZEingang::moneyAccountChosen(int)
{
    m_lastMoneyAccount = moneyAccount();
    // An empty choice leaves the stored last account unchanged.
    if (!m_lastMoneyAccount.isEmpty())
        m_context.settings().WriteItem(Settings::LASTGK, m_lastMoneyAccount);
}

void TfZEingang::QuittungClick()
{
    // The receipt uses the amount as typed, or zero when the field holds no amount.
    OpenReceipt(m_context, m_payment->money().value_or(Money()), m_name->text(),
                QStringLiteral("Rechnung: ") + m_renr->text(), this);
}

void TfZEingang::BemerkungClick()
{
    TfKommentar dialog(bem, this);
    if (dialog.exec() == QDialog::Accepted)
        bem = dialog.text().trimmed();
}

bool TfZEingang::pickOverAccount(QString& account)
{
    TfKtoAuswahl picker(m_context, this);
    // Only accounts of kind E or A in the business year are offered for an overpayment.
    picker.SQL = QStringLiteral("select * from T_KONTEN where ((ART = 'E') or (ART = 'A')) and JAHR = ? order by KONTO");
    picker.params = {m_context.businessYear()};
    // Cancelling, or picking an empty account, returns false, and the booking stops.
    if (picker.exec() != QDialog::Accepted || picker.skonto.trimmed().isEmpty())
        return false;
    account = picker.skonto.trimmed();
    return true;
}

bool TfZEingang::runSplit(const PaymentSettlement& settlement, QList<SplitRow>& shares, QString& voucher, bool byHand)
{
    // The split covers the settlement's remaining amount rather than the typed one, and asks for
    // no voucher when the payment is recorded by hand.
    TfTeilBuch split(m_context, m_invoice, settlement.remaining, this);
    split.bem = bem;
    split.voucherNeeded = !byHand;
    // The split of a booking refused after it comes back as it was typed.
    if (!m_keptShares.isEmpty() && m_keptSharesFor == settlement.remaining)
        split.presetShares(m_keptShares);
    // On cancel, the remark and the shares stay as they were before the split.
    if (split.exec() != QDialog::Accepted)
        return false;
    bem = split.bem;
    shares = split.rows();
    voucher = split.sBelegNr;
    // Shares are kept on accept, before the booking runs, so a booking refused afterwards offers
    // the same split again next time.
    m_keptShares = shares;
    m_keptSharesFor = settlement.remaining;
    return true;
}

bool TfZEingang::BuchenClick()
{
    Prompter& prompter = m_context.prompter();
    TDMBu* books = m_context.bookkeeping();
    // Without bookkeeping the booking does nothing and gives no message.
    if (!books)
        return false;
    const int year = m_context.businessYear();
    // A text that is no amount is no payment of 0,00: it is refused, as in every amount field.
    if (!m_payment->hasValidInput()) {
        prompter.error(m_payment->inputError());
        return false;
    }
    // Likewise the booking date: the field keeps its earlier date while its text is no date.
    if (!InputReadable(prompter, {m_date}))
        return false;
    const Money typed = m_payment->money().value_or(Money());
    // A payment of nothing: no split, receipt or voucher number for it.
    if (const QString refusal = ZeroPaymentRefusal(typed); !refusal.isEmpty()) {
        prompter.error(refusal);
        return false;
    }
    try {
        const QString refusal =
            CheckInvoiceAccounts(m_context.mainDatabase(), books->FB(), m_level, m_idRe, year);
        if (!refusal.isEmpty()) {
            prompter.error(refusal);
            return false;
        }
        const QString account = moneyAccount();
        if (account.isEmpty()
            && !prompter.confirm(QStringLiteral("Geldkonto fehlt! Buchung nicht möglich! Weiter?\n(Sie müssen dann die "
                                                "Rechnungsposition in der\n Buchhaltung per Hand buchen!)")))
            return false;
        // An empty money account, once confirmed, means the payment is recorded without a booking:
        // no voucher is asked for, and the fee accounts are not checked.
        const bool byHand = account.isEmpty();
        const QDate date = m_date->date();
        // The date must lie in the business year, and an invalid date is refused as well.
        if (!date.isValid() || date.year() != year) {
            prompter.error(QStringLiteral("Buchungsdatum nicht im aktuellen Geschäftsjahr\nBuchung nicht möglich!"));
            return false;
        }
        // A finished business year stops the booking here, with no message from this method.
        if (books->JahrFinished(year))
            return false;
        const Money shownOpen = m_invoice.osumme;
        // The invoice is read again just before settling, so the check below compares the open
        // amount shown with the current one.
        m_invoice = UnitOfWork::read(m_context.mainDatabase(),
                                     [&](db::Transaction& t) { return ReadPaymentInvoice(t, m_level, m_idRe); });
        if (m_invoice.osumme != shownOpen) {
            // Another seat booked on the invoice since it was shown: what was typed for the
            // amount shown would be settled against another one (an overpayment, a wrong split).
            showOpenAmounts();
            prompter.error(QStringLiteral("Der offene Betrag der Rechnung %1 wurde inzwischen an einem anderen "
                                          "Arbeitsplatz geändert (%2 statt %3).\nDie Zahlung wurde nicht eingetragen; "
                                          "bitte prüfen Sie den Betrag und buchen Sie erneut.")
                               .arg(m_invoice.renr, m_invoice.osumme.toDisplayString(), shownOpen.toDisplayString()));
            return false;
        }
        // The field now shows the amount rounded to cents, while settling and the entry use the
        // typed value.
        m_payment->setMoney(typed.roundedToCents());
        const PaymentSettlement settlement = SettlePayment(m_invoice, typed, m_bookFees->isChecked());
        // The settlement's refusal, fee amounts, remaining amount and mode drive every later step.
        if (!settlement.refusal.isEmpty()) {
            prompter.error(settlement.refusal);
            return false;
        }
        if (!byHand) {
            // A fee without its account would be refused only after the split was typed.
            PaymentAccountNeeds needs;
            // Only the accounts of the fees the settlement actually books are asked for here.
            needs.positions = false;
            needs.moneyAccount = false;
            needs.fee1 = !settlement.fee1.isZero();
            needs.fee2 = !settlement.fee2.isZero();
            const QStringList missing = MissingPaymentAccounts(books->FB(), m_invoice, year, needs);
            if (!missing.isEmpty()) {
                prompter.error(MissingAccountsMessage(m_invoice.renr, missing));
                return false;
            }
        }
        // The warning does not stop the booking.
        if (settlement.overpaidWithoutFees)
            prompter.warning(QStringLiteral("Ohne Buchung von Mahngeb. ist die Rechnung überzahlt."));
        PaymentEntry entry;
        entry.payment = typed;
        entry.date = date;
        entry.year = year;
        entry.moneyAccount = account;
        entry.withTax = books->vUST_on && m_tax->isChecked();
        entry.vatLiable = books->vUST_on;
        // Amounts are net unless the gross setting is on.
        entry.netto = !m_context.settings().readBool(Settings::BRUTTOON);
        entry.client = books->aMandant.ID;
        switch (settlement.payment.mode) {
        // With no bookable mode the attempt ends with a message only.
        case PaymentMode::None:
            prompter.information(QStringLiteral("Für diesen Betrag ist bei dieser Rechnung keine Buchung möglich."));
            return false;
        case PaymentMode::Over: {
            const QString question = OverpaymentLabel(m_invoice.summe, settlement.remaining) + QStringLiteral(" von ")
                                     + settlement.payment.over.toDisplayString()
                                     + QStringLiteral(" auf spezielles Konto buchen?\n(Sonst Abbruch!)");
            // Declining the question or the account pick stops the booking; the picked account
            // goes into the entry.
            if (!prompter.confirm(question) || !pickOverAccount(entry.overAccount))
                return false;
            break;
        }
        case PaymentMode::Partial:
            if (!runSplit(settlement, entry.shares, entry.beleg, byHand)) {
                // A cancelled split puts the unrounded typed amount back into the field.
                m_payment->setMoney(typed);
                return false;
            }
            break;
        // An exact payment, or one covering only fees, needs no further input.
        case PaymentMode::Exact:
        case PaymentMode::FeesOnly:
            break;
        }
        entry.bem = bem;
        // A voucher number is asked for here only when the split supplied none.
        if (!byHand && entry.beleg.isEmpty()) {
            const std::optional<QString> voucher = TypedVoucherIfNeeded(m_context);
            if (!voucher) {
                prompter.error(QStringLiteral("Keine Belegnr. Buchung nicht möglich!"));
                return false;
            }
            entry.beleg = *voucher;
        }
        const PaymentPlan plan = PlanPayment(m_invoice, settlement, entry);
        // Any exception from planning, from these checks or from recording ends in the catch below
        // and is reported, and the dialog stays open.
        CheckPlanBookable(books->FB(), plan, books->waitingPayments(), books->fibuSettings());
        CheckVoucherDrawable(books->FB(), plan, books->fibuSettings());
        const PaymentPosted posted = RecordAndBookPayment(m_context, plan);
        // A payment that was not recorded leaves the dialog open for another try.
        if (!posted.recorded) {
            prompter.error(posted.failure);
            return false;
        }
        // Cash gets its receipt once the invoice holds the payment, never for a refused one; a
        // booking that failed only in the books is caught up later, the payment stands.
        if (!byHand && account == books->fibuSettings().cashAccount)
            OpenReceipt(m_context, typed.roundedToCents(), m_name->text(), QStringLiteral("Rechnung: ") + m_renr->text(), this);
        if (!account.isEmpty())
            m_context.settings().WriteItem(Settings::LASTGK, account);
        m_voucher = posted.voucher;
        // A payment recorded but not booked gets an error, yet the dialog still closes as
        // accepted.
        if (!plan.byHand && !posted.booked)
            prompter.error(BookingFailedMessage(m_invoice.renr, posted));
        else if (posted.booked && !posted.voucher.isEmpty())
            prompter.information(QStringLiteral("Buchung unter Belegnr: ") + posted.voucher);
        // The next payment dialog starts at this booking date.
        LastDatum = date;
        accept();
        return true;
    } catch (const std::exception& e) {
        reportFailure(e, prompter);
        return false;
    }
}

} // namespace qel
