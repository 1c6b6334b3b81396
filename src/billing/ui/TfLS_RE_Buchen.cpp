/*
 * Asks for the money account of a batch booking of received payments, and outside direct-debit
 * mode also for the booking date, with a tax switch when VAT is on. The constructor builds the
 * form for the chosen mode. The first show runs FormActivate once, which loads the account list
 * for the business year and preselects the last used account from the settings. After acceptance
 * the caller reads geldkonto, buchungsdatum and mitSteuer. OKClick accepts only with an account
 * chosen and, outside direct-debit mode, a readable and valid date.
 */
#include "billing/ui/TfLS_RE_Buchen.h"

#include "billing/ui/PaymentFlow.h"
#include "bookkeeping/BookkeepingModule.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/Storage.h"
#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/widgets/controls/ReadableInput.h"
#include "foundation/widgets/controls/TSQLComboBox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qel {

TfLS_RE_Buchen::TfLS_RE_Buchen(AppContext& context, bool lsMode, QWidget* parent)
    : QDialog(parent), m_context(context), m_lsMode(lsMode)
{
    setObjectName(QStringLiteral("TfLS_RE_Buchen"));
    setWindowTitle(QStringLiteral("Lastschriften als Zahlungseingang verbuchen"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Label5"));
    m_date = new DateEdit(this);
    m_date->setObjectName(QStringLiteral("EDatum"));
    // In direct-debit mode the label says that each invoice's debit date is used, and the date
    // field stays hidden and out of the form; buchungsdatum then returns a null QDate.
    if (m_lsMode) {
        m_label->setText(QStringLiteral("Buchungsdatum wird das Lastschriftdatum aus der Rechnung"));
        form->addRow(m_label);
        m_date->hide();
    } else {
        m_label->setText(QStringLiteral("Buchungsdatum:"));
        m_date->setDate(QDate::currentDate());
        form->addRow(m_label, m_date);
    }
    m_accounts = new TSQLComboBox(this);
    m_accounts->setObjectName(QStringLiteral("GKBox"));
    m_accounts->setDisplayedFields(QStringLiteral("KONTO;TEXT;ART"));
    m_accounts->setMinimumWidth(320);
    form->addRow(QStringLiteral("Geldkonto:"), m_accounts);
    // Hidden until FormActivate knows whether the bookkeeping has VAT switched on.
    m_tax = new QCheckBox(QStringLiteral("Steuer buchen"), this);
    m_tax->setObjectName(QStringLiteral("Steuerbox"));
    m_tax->setVisible(false);
    form->addRow(QString(), m_tax);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    // OKClick decides whether to accept; a refused OK simply leaves the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OKClick(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    m_context.formScale(*this);
}

void TfLS_RE_Buchen::showEvent(QShowEvent* event)
{
    // Runs the activation only once, so hiding and showing the dialog again doesn't reload the
    // list and drop the user's choice.
    if (!m_activated)
        FormActivate();
    QDialog::showEvent(event);
}

void TfLS_RE_Buchen::FormActivate()
{
    m_activated = true;
    TDMBu* books = m_context.bookkeeping();
    // Without a bookkeeping module the list gets no database. Open runs through runGuarded, which
    // reports its failure through the prompter.
    m_accounts->setSQLDataBase(books ? &books->FB() : nullptr);
    m_accounts->setSQL(MoneyAccountSql(), {m_context.businessYear()});
    runGuarded([this] { m_accounts->Open(); }, m_context.prompter());
    // No row is selected, so geldkonto stays empty until the remembered account or one picked by
    // the user is chosen.
    m_accounts->setCurrentIndex(-1);
    const bool vat = books && books->vUST_on;
    m_tax->setVisible(vat);
    m_tax->setChecked(vat);
    // The stored entry is trimmed, e.g. " 1200 " becomes "1200" and is preselected; an empty entry
    // leaves no account chosen.
    const QString last = m_context.settings().readString(Settings::LASTGK).trimmed();
    if (!last.isEmpty())
        chooseMoneyAccount(last);
}

void TfLS_RE_Buchen::chooseMoneyAccount(const QString& account)
{
    SelectAccount(*m_accounts, account);
}

QString TfLS_RE_Buchen::geldkonto() const
{
    return ChosenAccount(*m_accounts);
}

QDate TfLS_RE_Buchen::buchungsdatum() const
{
    return m_lsMode ? QDate() : m_date->date();
}

bool TfLS_RE_Buchen::mitSteuer() const
{
    TDMBu* books = m_context.bookkeeping();
    // VAT is checked again when the value is read, so the ticked box counts only while the
    // bookkeeping has VAT on.
    return books && books->vUST_on && m_tax->isChecked();
}

bool TfLS_RE_Buchen::OKClick()
{
    if (geldkonto().isEmpty())
        return false;
    // The field keeps its earlier date while its text is no date: that is not the date shown.
    if (!m_lsMode && !InputReadable(m_context.prompter(), {m_date}))
        return false;
    // A date field whose text was found readable can still hold an invalid date, and that too
    // refuses OK.
    if (!m_lsMode && !m_date->date().isValid())
        return false;
    accept();
    return true;
}

} // namespace qel
