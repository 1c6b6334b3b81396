/*
 * Edits one row of the batch record set through a FormBinding and shows a voucher proposal for it.
 * On first show, FormActivate puts the row into edit, loads the lists, and sets the kind filter,
 * voucher, amount and tax display from the row. Choosing an account or money account updates
 * balances, text, tax code and labels, and can ask set_nextBelegNummer for a proposal; that only
 * peeks at the next number and marks it with m_proposal. Leaving an account box runs CheckKonto,
 * and leaving the date runs DateExit. OKBtnClick validates, fixes the voucher choice and net and
 * gross amounts, posts the binding, then runs the save step; that step's outcome decides whether
 * the mask closes.
 */
#include "bookkeeping/ui/TfBuchStapelMask.h"

#include "bookkeeping/ui/BookkeepingUiSupport.h"
#include "bookkeeping/BatchEntry.h"
#include "bookkeeping/BookkeepingModule.h"
#include "bookkeeping/OwnVoucher.h"
#include "bookkeeping/ui/TfEigenbeleg.h"
#include "bookkeeping/ui/TfKommentar.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/Storage.h"
#include "foundation/unitab/ui/TfUniTab2.h"
#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/widgets/controls/MoneyEdit.h"
#include "foundation/widgets/controls/TNSQLComboBox.h"
#include "foundation/widgets/controls/TSQLComboBox.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QButtonGroup>
#include <QSignalBlocker>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qel {

namespace {

// The kind buttons' tags and the account kinds they stand for.
const QStringList KindOfTag{QString(), QString(), QStringLiteral("E"), QStringLiteral("A"), QStringLiteral("G"),
                            QStringLiteral("V")};

// Maps an account kind to its button tag, with anything unknown mapped to 1 ("Alle Konten").
// Example: "A" is at index 3, so tag 3. An empty kind is found at index 0 and an unknown one gives
// -1; both become 1.
int tagOfKind(const QString& kind)
{
    const int tag = int(KindOfTag.indexOf(kind.trimmed()));
    return tag >= 2 ? tag : 1;
}

// Builds the refusal text for a missing value, for example the one for "Konto".
QString missing(const QString& what)
{
    return what + QStringLiteral(" fehlt !\nKeine Übernahme!");
}

// A read-only balance display that is skipped by Tab, because it has no focus policy.
QLineEdit* balanceField()
{
    auto* edit = new QLineEdit;
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(120);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

QString balanceText(Money balance)
{
    return balance.toDisplayString(2);
}

} // namespace

// The FibuSettings are read once here, so the mask keeps the settings it was opened with.
TfBuchStapelMask::TfBuchStapelMask(AppContext& context, RecordSet& batch, QWidget* parent)
    : QDialog(parent), m_context(context), m_batch(batch), m_binding(std::make_unique<FormBinding>(batch)),
      m_settings(FibuSettings::read(context.settings()))
{
    setObjectName(QStringLiteral("TfBuchStapelMask"));
    setWindowTitle(QStringLiteral("Stapelbuchung"));
    m_binding->askBeforeEscape(*this);

    auto* kindBox = new QGroupBox;
    kindBox->setObjectName(QStringLiteral("rgKontoart"));
    auto* kindLayout = new QHBoxLayout(kindBox);
    m_kinds = new QButtonGroup(this);
    const QStringList captions{QStringLiteral("Alle Konten"), QStringLiteral("Einnahmekonten"), QStringLiteral("Ausgabekonten"),
                               QStringLiteral("Geldkonten"), QStringLiteral("Vermögenskonten")};
    const QStringList hints{QString(), QStringLiteral("Eingrenzung angezeigter Konten auf Einnahmekonten"),
                            QStringLiteral("Eingrenzung angezeigter Konten auf Ausgabekonten"), QString(), QString()};
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QRadioButton(captions[i]);
        button->setToolTip(hints[i]);
        // Button ids run from 1 to 5 and match the indices of KindOfTag, so a clicked id maps
        // directly to its kind.
        m_kinds->addButton(button, i + 1);
        kindLayout->addWidget(button);
    }
    connect(m_kinds, &QButtonGroup::idClicked, this, [this](int tag) { kindClicked(tag); });

    TDMBu* module = m_context.bookkeeping();
    // Without a connected module, the account boxes get no database.
    db::Database* fibu = module ? &module->FB() : nullptr;

    m_accountLabel = new QLabel(QStringLiteral("Konto:"));
    m_accountLabel->setObjectName(QStringLiteral("lbKonto"));
    m_account = new TNSQLComboBox;
    m_account->setObjectName(QStringLiteral("KontoBox"));
    m_account->setToolTip(QStringLiteral("Buchungskonto, Inhalt je nach oben ausgewählter Kontoart"));
    m_account->setSQLDataBase(fibu);
    m_account->setLinkField(QStringLiteral("KONTO"));
    m_account->setDisplayedFields(QStringLiteral("KONTO;TEXT;ART"));
    m_account->setEditable(true);
    m_account->setMinimumWidth(320);
    m_binding->bind(m_account, QStringLiteral("KONTO"));
    // Only a real key triggers the account change, not a cleared box.
    connect(m_account, &TNSQLComboBox::keyChosen, this, [this](const Value& key) {
        if (!key.isEmpty())
            KontoBoxChange();
    });
    m_accountBalance = balanceField();
    m_accountBalance->setObjectName(QStringLiteral("ESaldo"));

    m_moneyLabel = new QLabel(QStringLiteral("Geldkonto:"));
    m_moneyLabel->setObjectName(QStringLiteral("lbGKonto"));
    m_moneyAccount = new TNSQLComboBox;
    m_moneyAccount->setObjectName(QStringLiteral("GKBox"));
    m_moneyAccount->setToolTip(QStringLiteral("zu bebuchendes Geldkonto"));
    m_moneyAccount->setSQLDataBase(fibu);
    m_moneyAccount->setLinkField(QStringLiteral("KONTO"));
    m_moneyAccount->setDisplayedFields(QStringLiteral("KONTO;TEXT;ART"));
    m_moneyAccount->setEditable(true);
    m_binding->bind(m_moneyAccount, QStringLiteral("GELDKONTO"));
    connect(m_moneyAccount, &TNSQLComboBox::keyChosen, this, [this](const Value& key) {
        if (!key.isEmpty())
            GKBoxChange();
    });
    m_moneyBalance = balanceField();
    m_moneyBalance->setObjectName(QStringLiteral("eSaldoGeld"));
    for (TNSQLComboBox* box : {m_account, m_moneyAccount})
        box->installEventFilter(this);

    m_text = new QComboBox;
    m_text->setObjectName(QStringLiteral("EText"));
    m_text->setEditable(true);
    // Typed texts are not added to the list; texts are stored only through "Text zu Vorlagen
    // hinzufügen".
    m_text->setInsertPolicy(QComboBox::NoInsert);
    m_binding->bind(m_text, QStringLiteral("TEXT"));
    auto* addText = new QPushButton(QStringLiteral("Text zu Vorlagen hinzufügen"));
    connect(addText, &QPushButton::clicked, this, &TfBuchStapelMask::addTextToTemplates);
    auto* editTexts = new QPushButton(QStringLiteral("Gespeicherte Texte editieren"));
    connect(editTexts, &QPushButton::clicked, this, &TfBuchStapelMask::editStoredTexts);

    // The amount is typed here and written at OK: gross entry keeps the typed amount beside its
    // net part.
    m_amount = new MoneyEdit;
    m_amount->setObjectName(QStringLiteral("EBetrag"));
    m_amount->setToolTip(QStringLiteral("Buchungsbetrag"));
    m_amount->setDecimals(2);
    m_amount->installEventFilter(this);
    // Rounding runs when editing ends, so the field shows the cent amount that will be saved.
    connect(m_amount, &QLineEdit::editingFinished, this, [this] { roundTypedAmount(); });
    m_date = m_binding->bind(new DateEdit, QStringLiteral("DATUM"));
    m_date->setObjectName(QStringLiteral("DateEdit1"));
    // Valid tax codes depend on the date, so their list is reopened when the date is edited.
    connect(m_date, &DateEdit::dateEdited, this, [this] { openTaxCodes(); });
    m_date->installEventFilter(this);

    m_taxLabel = new QLabel(QStringLiteral("Steuercode:"));
    m_taxCode = new TNSQLComboBox;
    m_taxCode->setObjectName(QStringLiteral("STBox"));
    // Tax codes come from the main database, not from the bookkeeping one the accounts use.
    m_taxCode->setSQLDataBase(&m_context.mainDatabase());
    m_taxCode->setLinkField(QStringLiteral("STCODE"));
    m_taxCode->setDisplayedFields(QStringLiteral("STCODE;PROZENT"));
    m_binding->bind(m_taxCode, QStringLiteral("STCODE"));
    m_gross = new QRadioButton(QStringLiteral("Brutto"));
    m_net = new QRadioButton(QStringLiteral("Netto"));
    auto* grossNet = new QButtonGroup(this);
    grossNet->addButton(m_gross);
    grossNet->addButton(m_net);

    m_prefix = new TSQLComboBox;
    m_prefix->setObjectName(QStringLiteral("BelegBox"));
    m_prefix->setToolTip(QStringLiteral("Vorsilbe Belegnr., je nach gewählten Konto oben"));
    m_prefix->setSQLDataBase(fibu);
    m_prefix->setDisplayedFields(QStringLiteral("BELEG"));
    m_prefix->setEditable(true);
    m_prefix->setMaximumWidth(80);
    // A prefix typed or chosen by hand: the proposal follows that circle.
    connect(m_prefix, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        // Ignored before activation, when the counter is no longer a proposal, and when the prefix
        // is unchanged. showVoucher blocks this signal while it sets the prefix.
        if (!m_activated || !m_proposal || text.trimmed() == m_proposedCircle.prefix)
            return;
        const QDate date = m_date->date();
        // The circle's year is the date's year, or the business year when no date is set.
        m_proposedCircle = {text.trimmed(), date.isValid() ? date.year() : businessYear()};
        runGuarded([this] {
            const qint64 next = UnitOfWork::read(books().FB(), [&](db::Transaction& t) {
                return PeekNextBelegnr(t, m_proposedCircle);
            });
            const QSignalBlocker block(m_counter);
            m_counter->setText(counterText(next));
        }, m_context.prompter());
    });
    m_counter = new QLineEdit;
    m_counter->setObjectName(QStringLiteral("EBELEG"));
    m_counter->setToolTip(QStringLiteral("Fortlaufende Nr. im Nummerkreis"));
    m_counter->setMaximumWidth(110);
    // A counter typed by hand ends the proposal, so OK takes the number as typed.
    connect(m_counter, &QLineEdit::textEdited, this, [this] { m_proposal = false; });
    m_plus = new QPushButton(QStringLiteral("+"));
    m_plus->setObjectName(QStringLiteral("PlusBtn"));
    m_plus->setToolTip(QStringLiteral("Erzeugt nächste Belegnummer"));
    m_plus->setMaximumWidth(30);
    connect(m_plus, &QPushButton::clicked, this, [this] { set_nextBelegNummer(CircleTrigger::Both); });

    auto* remark = new QPushButton(QStringLiteral("Bemerkung"));
    connect(remark, &QPushButton::clicked, this, &TfBuchStapelMask::BemerkungClick);
    m_splitLabel = new QLabel(QStringLiteral(" Splittbuchung "));
    m_splitLabel->setObjectName(QStringLiteral("lSplitt"));
    m_splitLabel->setStyleSheet(QStringLiteral("background-color: yellow; color: black;"));
    m_splitLabel->hide();

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(m_accountLabel, row, 0);
    grid->addWidget(m_account, row, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Saldo:")), row, 4);
    grid->addWidget(m_accountBalance, row++, 5);
    grid->addWidget(m_moneyLabel, row, 0);
    grid->addWidget(m_moneyAccount, row, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Saldo:")), row, 4);
    grid->addWidget(m_moneyBalance, row++, 5);
    grid->addWidget(new QLabel(QStringLiteral("Text:")), row, 0);
    grid->addWidget(m_text, row++, 1, 1, 5);
    auto* textButtons = new QHBoxLayout;
    textButtons->addWidget(addText);
    textButtons->addWidget(editTexts);
    textButtons->addStretch();
    grid->addLayout(textButtons, row++, 1, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("Betrag:")), row, 0);
    grid->addWidget(m_amount, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("Datum:")), row, 2);
    grid->addWidget(m_date, row++, 3);
    grid->addWidget(m_taxLabel, row, 0);
    grid->addWidget(m_taxCode, row, 1);
    grid->addWidget(m_gross, row, 2);
    grid->addWidget(m_net, row++, 3);
    grid->addWidget(new QLabel(QStringLiteral("Beleg:")), row, 0);
    auto* voucherRow = new QHBoxLayout;
    voucherRow->addWidget(m_prefix);
    voucherRow->addWidget(m_counter);
    voucherRow->addWidget(m_plus);
    voucherRow->addStretch();
    grid->addLayout(voucherRow, row, 1, 1, 3);
    grid->addWidget(remark, row++, 5);

    m_okCancel = new TfrmOkCancel(this);
    m_okCancel->showAdditional(QStringLiteral("Eigenbeleg"));
    // The OK handler's false keeps the mask open with what was typed.
    m_okCancel->setOkHandler([this] { return OKBtnClick(); });
    m_okCancel->setCancelHandler([this] {
        m_binding->cancel();
        return true;
    });
    connect(m_okCancel, &TfrmOkCancel::additionalClicked, this, &TfBuchStapelMask::EigenbelegClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(kindBox);
    layout->addWidget(m_splitLabel, 0, Qt::AlignLeft);
    layout->addLayout(grid);
    layout->addWidget(m_okCancel);
    m_context.formScale(*this);
}

TfBuchStapelMask::~TfBuchStapelMask() = default;

QRadioButton* TfBuchStapelMask::kindButton(int tag) const
{
    // The button is cast to QRadioButton; this gives null if it is not one.
    return qobject_cast<QRadioButton*>(m_kinds->button(tag));
}

TDMBu& TfBuchStapelMask::books() const
{
    return ConnectedBooks(m_context);
}

int TfBuchStapelMask::businessYear() const
{
    return m_context.businessYear();
}

int TfBuchStapelMask::runDialog(QDialog& dialog)
{
    // A set m_dialogRunner runs sub-dialogs in place of exec.
    return m_dialogRunner ? m_dialogRunner(dialog) : dialog.exec();
}

void TfBuchStapelMask::showEvent(QShowEvent* event)
{
    // The row is loaded before the base show handling, and only on the first show.
    if (!m_activated)
        FormActivate();
    QDialog::showEvent(event);
}

QString TfBuchStapelMask::accountKind(const QString& account) const
{
    // A blank account has no kind. If the lookup fails, the error is shown and the kind is empty.
    if (account.trimmed().isEmpty())
        return {};
    QString kind;
    runGuarded([&] { kind = books().GetKontoArt(account.trimmed(), businessYear()); }, m_context.prompter());
    return kind;
}

bool TfBuchStapelMask::prefixShown() const
{
    // A prefix means something only when circles follow the account kind or the money account.
    return m_settings.byAccountKind || m_settings.byMoneyAccount;
}

QString TfBuchStapelMask::counterText(qint64 counter) const
{
    // A counter of 0 or less shows as empty. Otherwise it is formatted without a prefix, padded
    // according to m_settings.vornull, with at least 1.
    return counter <= 0 ? QString() : FormatVoucher(QString(), counter, std::max(1, m_settings.vornull));
}

void TfBuchStapelMask::showVoucher(const QString& prefix, qint64 counter)
{
    // Signals are blocked, so setting the prefix here does not start the prefix handler's own
    // proposal.
    const QSignalBlocker blockPrefix(m_prefix);
    const QSignalBlocker blockCounter(m_counter);
    if (prefixShown())
        m_prefix->setCurrentText(prefix);
    m_counter->setText(counterText(counter));
}

void TfBuchStapelMask::FormActivate()
{
    m_activated = true;
    runGuarded([this] {
        TDMBu& module = books();
        // NewMode follows the record set: an inserted row is new, and an existing row being edited
        // is not.
        NewMode = m_batch.state() == RecordSet::State::Insert;
        // A row that is not editing and cannot be put into edit leaves the mask without loaded
        // values.
        if (!m_batch.isEditing() && !m_binding->edit())
            return;
        // The + button draws numbers only for new rows.
        m_plus->setEnabled(NewMode);
        loadTexts();
        const int year = businessYear();
        m_prefix->setSQL(QStringLiteral("select * from T_BELEGNR where JAHR = ? order by BELEG"), {year});
        m_prefix->Open();
        m_moneyAccount->setSQL(QStringLiteral("select KONTO, TEXT, ART from T_KONTEN where ART = 'G' and JAHR = ? order by KONTO"),
                               {year});
        m_moneyAccount->Open();

        // A split row keeps the voucher, money account and date of its first row.
        m_splitLabel->setVisible(SplittMode);
        for (QWidget* w : std::initializer_list<QWidget*>{m_counter, m_prefix, m_moneyAccount, m_date, m_plus})
            w->setEnabled(!SplittMode && (w != m_plus || NewMode));
        for (QAbstractButton* b : m_kinds->buttons())
            b->setEnabled(!SplittMode);

        const QString account = m_batch.value(QStringLiteral("KONTO")).toString().trimmed();
        // Balances use the row's JAHR, or the business year when JAHR is empty. The kind lookup
        // always uses the business year.
        const int rowYear = m_batch.value(QStringLiteral("JAHR")).isEmpty() ? year : m_batch.value(QStringLiteral("JAHR")).toInt();
        // Without an account, the kind comes from sKontoArt, the kind of the last posted row.
        QString kind = sKontoArt;
        if (!account.isEmpty()) {
            m_accountBalance->setText(balanceText(module.GetSaldo(account, rowYear)));
            kind = module.GetKontoArt(account, year);
        } else {
            m_accountBalance->setText(balanceText(Money()));
        }
        const int tag = tagOfKind(kind);
        m_kinds->button(tag)->setChecked(true);
        m_kindFilter = KindOfTag.value(tag);
        setLabels(m_kindFilter);
        openAccounts();

        // The stored voucher is split into prefix and counter for the two fields.
        const VoucherParts parts = SplitVoucher(m_batch.value(QStringLiteral("BELEG")).toString());
        BelegAlpha = parts.prefix;
        m_prefix->setVisible(prefixShown());
        if (!prefixShown())
            m_prefix->setCurrentText(QStringLiteral(" "));
        showVoucher(parts.prefix, parts.counter);
        // What is shown is the row's stored voucher, not a proposal, so OK takes it as typed
        // unless a proposal replaces it.
        m_proposal = false;

        const QString money = m_batch.value(QStringLiteral("GELDKONTO")).toString().trimmed();
        m_moneyBalance->setText(balanceText(money.isEmpty() ? Money() : module.GetSaldo(money, rowYear)));

        const Value gross = m_batch.value(QStringLiteral("BRUTTO"));
        m_amount->setMoney(gross.isEmpty() ? m_batch.value(QStringLiteral("BETRAG")).toMoney() : gross.toMoney());
        // A zero amount is shown as an empty field, so the user must type one.
        if (m_amount->money() == Money())
            m_amount->setMoney(std::nullopt);
        const bool vat = module.vUST_on;
        for (QWidget* w : std::initializer_list<QWidget*>{m_taxLabel, m_taxCode, m_gross, m_net})
            w->setVisible(vat);
        if (vat) {
            openTaxCodes();
            // A saved row shows how it was typed; a new one the setting's way.
            const bool typedGross = NewMode ? m_context.settings().readBool(Settings::BRUTTOON)
                                            : !gross.isEmpty() || m_batch.value(QStringLiteral("STCODE")).toString().trimmed().isEmpty();
            (typedGross ? m_gross : m_net)->setChecked(true);
        }
        // Brings the bound fields in line with the row after all the changes above.
        m_binding->refresh();
        // A new row shows the number it will get; the account-kind rule waits for the account.
        if (NewMode && !SplittMode && parts.counter == 0 && (!account.isEmpty() || !m_settings.byAccountKind))
            set_nextBelegNummer(CircleTrigger::Both);
    }, m_context.prompter());
    // Focus starts in the account box, which runs the box's text selection on entry.
    m_account->setFocus();
}

void TfBuchStapelMask::loadTexts()
{
    // The typed text survives the reload: the list is rebuilt, nothing is selected, and the old
    // text is put back.
    const QString current = m_text->currentText();
    QStringList texts;
    UnitOfWork::read(books().FB(), [&](db::Transaction& t) {
        db::Statement read(t, QStringLiteral("select distinct TEXT from T_KT_TXTHIST where TEXT is not null order by TEXT"));
        db::ResultSet rows = read.open();
        while (rows.next())
            texts << rows.value(0).toString();
    });
    // Signals are blocked, so clearing the list does not write an empty text into the row.
    const QSignalBlocker block(m_text);
    m_text->clear();
    m_text->addItems(texts);
    m_text->setCurrentIndex(-1);
    m_text->setEditText(current);
    m_binding->refresh();
}

void TfBuchStapelMask::openAccounts()
{
    QString sql = QStringLiteral("select * from T_KONTEN where JAHR = ?");
    db::Params params{businessYear()};
    // An empty kind filter, used for "Alle Konten", lists every account of the business year.
    if (!m_kindFilter.isEmpty()) {
        sql += QStringLiteral(" and ART = ?");
        params.push_back(m_kindFilter);
    }
    m_account->setSQL(sql + QStringLiteral(" order by KONTO"), params);
    m_account->Open();
}

void TfBuchStapelMask::openTaxCodes()
{
    const TDMBu* module = m_context.bookkeeping();
    if (!module || !module->vUST_on)
        return;
    // Without a valid date, the codes valid on 31 December of the business year are listed.
    const QDate date = m_date->date().isValid() ? m_date->date() : QDate(businessYear(), 12, 31);
    m_taxCode->setSQL(TaxCodesValidOnSql(), {date});
    runGuarded([this] { m_taxCode->Open(); }, m_context.prompter());
}

void TfBuchStapelMask::setLabels(const QString& kind)
{
    QString account = QStringLiteral("Konto:");
    QString money = QStringLiteral("Geldkonto:");
    // Labels follow the kind. Income ("E") books to the money account, expense ("A") books from
    // it, and "G" and "V" book from the money account to the account. Any other kind keeps the
    // plain labels.
    if (kind == QLatin1String("E"))
        money = QStringLiteral("auf Geldkonto:");
    else if (kind == QLatin1String("A"))
        money = QStringLiteral("von Geldkonto:");
    else if (kind == QLatin1String("G") || kind == QLatin1String("V")) {
        account = QStringLiteral("auf Konto:");
        money = QStringLiteral("von Geldkonto:");
    }
    m_accountLabel->setText(account);
    m_moneyLabel->setText(money);
}

void TfBuchStapelMask::kindClicked(int tag)
{
    m_kindFilter = KindOfTag.value(tag);
    // The chosen kind is also kept in m_eaKZ, which EigenbelegClick passes on as the dialog's Art.
    m_eaKZ = m_kindFilter;
    setLabels(m_kindFilter);
    runGuarded([this] { openAccounts(); }, m_context.prompter());
    // A proposal of the account-kind rule waits for the account (nothing was drawn).
    if (m_settings.byAccountKind && m_proposal) {
        showVoucher(QString(), 0);
        m_proposal = false;
    }
}

void TfBuchStapelMask::KontoBoxChange()
{
    const QString account = m_account->currentKey().toString().trimmed();
    if (account.isEmpty())
        return;
    runGuarded([&] {
        TDMBu& module = books();
        m_accountBalance->setText(balanceText(module.GetSaldo(account, businessYear())));
        const QString accountText = m_account->FieldByName(QStringLiteral("TEXT")).toString().trimmed();
        // The account's own text replaces the booking text when the text is empty or text copying
        // is off.
        if (m_text->currentText().trimmed().isEmpty() || !TextCopyMode)
            m_binding->setValue(QStringLiteral("TEXT"), accountText);
        const QString kind = m_account->FieldByName(QStringLiteral("ART")).toString().trimmed();
        setLabels(kind);
        if (module.vUST_on) {
            const QString code = m_account->FieldByName(QStringLiteral("STCODE")).toString().trimmed();
            // The account's tax code is written, or cleared when it has none; this happens only
            // when VAT is on.
            m_binding->setValue(QStringLiteral("STCODE"), code.isEmpty() ? Value() : Value(code));
        }
    }, m_context.prompter());
    // Under the account-kind rule, choosing an account proposes a number from its circle. A split
    // row keeps its voucher.
    if (m_settings.byAccountKind && !SplittMode)
        set_nextBelegNummer(CircleTrigger::AccountChosen);
}

void TfBuchStapelMask::GKBoxChange()
{
    const QString money = m_moneyAccount->currentKey().toString().trimmed();
    if (money.isEmpty())
        return;
    // The money-account balance is for the business year.
    runGuarded([&] { m_moneyBalance->setText(balanceText(books().GetSaldo(money, businessYear()))); }, m_context.prompter());
    // Under the money-account rule, choosing one proposes a number from its circle.
    if (m_settings.byMoneyAccount && !SplittMode)
        set_nextBelegNummer(CircleTrigger::MoneyAccountChosen);
}

bool TfBuchStapelMask::CheckKonto(TNSQLComboBox* box)
{
    const QString text = box->currentText().trimmed();
    // An empty box passes here; OKBtnClick refuses a missing account itself.
    if (text.isEmpty())
        return true;
    const auto firstWord = [](const QString& t) {
        return t.trimmed().section(QLatin1Char(','), 0, 0).section(QLatin1Char(' '), 0, 0).trimmed();
    };
    // Typing into a box that shows an account adds to its text ("1000, Kasse, G2060"): the
    // typed part is the number meant, not the account shown before it.
    const QString shown = box->currentIndex() >= 0 ? box->itemText(box->currentIndex()).trimmed() : QString();
    QString typed = firstWord(text);
    // Only the part typed around the shown entry counts. Example: "4400" typed in front of the
    // shown entry gives the text ending with that entry, so typed becomes "4400".
    if (!shown.isEmpty() && text != shown) {
        if (text.startsWith(shown))
            typed = firstWord(text.mid(shown.size()));
        else if (text.endsWith(shown))
            typed = firstWord(text.left(text.size() - shown.size()));
    }
    // The number typed is the one already chosen, so the box only shows its entry's text again.
    if (box->currentKey().toString().trimmed() == typed) {
        box->showKey(box->currentKey()); // the entry's own text again, without what was typed into it
        return true;
    }
    // A number typed by hand: its entry is chosen when the list has it; an account of another
    // kind than the list shows brings all accounts.
    const auto chooseTyped = [&] {
        const RecordSet& rows = box->rows();
        const int field = rows.fieldIndex(QStringLiteral("KONTO"));
        for (int row = 0; field >= 0 && row < rows.rowCount(); ++row) {
            if (rows.value(row, field).toString().trimmed() == typed) {
                box->choose(row);
                return true;
            }
        }
        return false;
    };
    if (chooseTyped())
        return true;
    // This fallback applies only to the account box, only when a kind filter is active, and only
    // while the kind buttons are enabled, so a split row never changes its list. Switching to all
    // accounts and choosing the typed number again finds accounts of other kinds.
    if (box == m_account && !m_kindFilter.isEmpty() && m_kinds->button(1)->isEnabled()) {
        m_kinds->button(1)->setChecked(true);
        kindClicked(1);
        box->setEditText(typed);
        if (chooseTyped())
            return true;
    }
    // An unknown number is refused, and both the box and the row's field are cleared.
    m_context.prompter().error(QStringLiteral("Konto ungültig!"));
    box->setEditText(QString());
    m_binding->setValue(box == m_account ? QStringLiteral("KONTO") : QStringLiteral("GELDKONTO"), Value());
    return false;
}

void TfBuchStapelMask::set_nextBelegNummer(CircleTrigger trigger)
{
    const QString account = m_account->currentKey().toString().trimmed();
    // The kind comes from the chosen list row, or is looked up when the row has none.
    const QString kind = account.isEmpty() ? QString() : m_account->FieldByName(QStringLiteral("ART")).toString().trimmed();
    const std::optional<VoucherCircle> circle =
        NextVoucherCircle(m_settings, trigger, kind.isEmpty() ? accountKind(account) : kind,
                          m_moneyAccount->currentKey().toString(), m_date->date(), businessYear());
    // NextVoucherCircle decides from the settings and the trigger whether there is a circle at
    // all; without one, the display is left as it is.
    if (!circle)
        return;
    runGuarded([&] {
        // The next number is only peeked at, not drawn. It is drawn when the row is saved, so
        // another seat can take it in the meantime.
        const qint64 next = UnitOfWork::read(books().FB(), [&](db::Transaction& t) { return PeekNextBelegnr(t, *circle); });
        m_proposedCircle = *circle;
        showVoucher(circle->prefix, next);
        m_proposal = true;
    }, m_context.prompter());
}

bool TfBuchStapelMask::DateExit()
{
    const QDate date = m_date->date();
    TDMBu* module = m_context.bookkeeping();
    // Dates without a valid value, without a module, or in a year after SperrJahr pass. For
    // others, JahrGesperrt is called and focus returns to the date.
    if (!date.isValid() || !module || date.year() > module->SperrJahr)
        return true;
    module->JahrGesperrt();
    m_date->setFocus();
    return false;
}

bool TfBuchStapelMask::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving a field for its own list or another window is no leaving.
    const auto reason = [event] { return static_cast<QFocusEvent*>(event)->reason(); };
    // The cast to QFocusEvent happens only after the event type has been checked, because of the
    // order of the conditions.
    if (event->type() == QEvent::FocusOut && m_activated && reason() != Qt::PopupFocusReason
        && reason() != Qt::ActiveWindowFocusReason) {
        if (watched == m_account || watched == m_moneyAccount)
            CheckKonto(static_cast<TNSQLComboBox*>(watched));
        else if (watched == m_date)
            DateExit();
    } else if (event->type() == QEvent::FocusIn && (watched == m_account || watched == m_moneyAccount)
               && reason() != Qt::PopupFocusReason && reason() != Qt::ActiveWindowFocusReason) {
        // Entering an account box marks its text, so that a typed number replaces the account
        // shown instead of being added to its text (also when the click put the cursor in it).
        auto* box = static_cast<TNSQLComboBox*>(watched);
        QTimer::singleShot(0, box, [box] {
            if (box->lineEdit())
                box->lineEdit()->selectAll();
        });
    } else if (event->type() == QEvent::FocusIn && watched == m_amount && m_activated) {
        // Entering the amount of a row without a number proposes one.
        if (!SplittMode && m_counter->text().trimmed().isEmpty())
            set_nextBelegNummer(CircleTrigger::Both);
    }
    // The event always goes on to the base filter, so the watched widget still handles it.
    return QDialog::eventFilter(watched, event);
}

void TfBuchStapelMask::roundTypedAmount()
{
    // Bookings are kept in cents: a typed amount with more decimals is rounded as money is, so
    // that the stored amount, the grid and the balances agree.
    if (const std::optional<Money> typed = m_amount->money(); typed && typed->roundedToCents() != *typed)
        m_amount->setMoney(typed->roundedToCents());
}

void TfBuchStapelMask::refuse(const QString& message, QWidget* focus)
{
    m_context.prompter().error(message);
    // Focus moves to the field that needs correcting, when one is given.
    if (focus)
        focus->setFocus();
}

bool TfBuchStapelMask::OKBtnClick()
{
    QString counterTyped = m_counter->text().trimmed();
    // Dots are removed before parsing, so a counter shown as "1.234" reads as 1234.
    counterTyped.remove(QLatin1Char('.'));
    const QString prefix = prefixShown() ? m_prefix->currentText().trimmed() : QString();
    bool counterOk = false;
    const qint64 counter = counterTyped.toLongLong(&counterOk);

    // A row outside split mode needs a positive counter.
    if (!SplittMode && (!counterOk || counter <= 0)) {
        refuse(missing(QStringLiteral("Belegnr.")), m_counter);
        return false;
    }
    // A split row needs a voucher, either its own or the one it continues.
    if (SplittMode && lastBeleg.trimmed().isEmpty() && m_batch.value(QStringLiteral("BELEG")).toString().trimmed().isEmpty()) {
        refuse(missing(QStringLiteral("Belegnr.")), m_counter);
        return false;
    }
    // Both boxes are checked before their values are read from the row, because CheckKonto can
    // choose or clear an entry.
    if (!CheckKonto(m_account) || !CheckKonto(m_moneyAccount))
        return false;
    const QString account = m_batch.value(QStringLiteral("KONTO")).toString().trimmed();
    const QString money = m_batch.value(QStringLiteral("GELDKONTO")).toString().trimmed();
    if (account.isEmpty()) {
        refuse(missing(QStringLiteral("Konto")), m_account);
        return false;
    }
    if (m_text->currentText().trimmed().isEmpty()) {
        refuse(missing(QStringLiteral("Buchungstext")), m_text);
        return false;
    }
    roundTypedAmount();
    if (!m_amount->hasValidInput()) {
        refuse(m_amount->inputError(), m_amount);
        return false;
    }
    if (!m_date->hasValidInput()) {
        refuse(m_date->inputError(), m_date);
        return false;
    }
    // An empty date becomes today, and the year check below then applies to it.
    if (!m_date->date().isValid())
        m_binding->setValue(QStringLiteral("DATUM"), QDate::currentDate());
    const Money amount = m_amount->money().value_or(Money());
    if (amount.isZero()) {
        refuse(missing(QStringLiteral("Betrag")), m_amount);
        return false;
    }
    if (money.isEmpty()) {
        refuse(missing(QStringLiteral("Geldkonto")), m_moneyAccount);
        return false;
    }
    if (money == account) {
        refuse(QStringLiteral("Beide Konten gleich!\nKeine Übernahme!"), m_account);
        return false;
    }
    const QDate date = m_batch.value(QStringLiteral("DATUM")).toDate();
    if (date.year() != businessYear()) {
        refuse(QStringLiteral("Buchung nur im aktuellen Geschäftsjahr möglich!\nKeine Übernahme!"), m_date);
        return false;
    }
    // A valid date in a blocked year is refused here.
    if (!DateExit())
        return false;

    // The voucher: a split row keeps its voucher; an untouched proposal is drawn when the row is
    // saved; a counter typed by hand is taken as typed.
    if (SplittMode) {
        m_choice = {};
        if (m_batch.value(QStringLiteral("BELEG")).toString().trimmed().isEmpty())
            m_binding->setValue(QStringLiteral("BELEG"), lastBeleg.trimmed());
    } else if (m_proposal) {
        // A proposal is saved as Draw with counter 0. BELEG holds the number shown only until the
        // save draws the real one, which editRow reports when the two differ.
        m_choice = {BatchVoucher::Kind::Draw, {m_proposedCircle.prefix, date.year()}, 0};
        m_binding->setValue(QStringLiteral("BELEG"), FormatVoucher(m_proposedCircle.prefix, counter, m_settings.vornull));
    } else {
        // A typed counter is saved as Typed, with the prefix shown and the date's year.
        m_choice = {BatchVoucher::Kind::Typed, {prefix, date.year()}, counter};
        m_binding->setValue(QStringLiteral("BELEG"), FormatVoucher(prefix, counter, m_settings.vornull));
    }
    // JAHR always follows the booking date.
    m_binding->setValue(QStringLiteral("JAHR"), date.year());

    // Gross entry keeps the typed amount; the batch's BETRAG is its net part.
    Value gross;
    Money net = amount;
    QString code;
    runGuarded([&] {
        TDMBu& module = books();
        if (!module.vUST_on)
            return;
        code = m_taxCode->currentKey().toString().trimmed();
        const std::optional<Money> percent = code.isEmpty() ? std::nullopt : module.taxRate(code, date);
        // Only gross entry with a known, non-zero rate splits the amount. Example: 119.00 typed
        // gross with a 19 rate gives BRUTTO 119.00 and BETRAG NetOfGross(119.00, 19). Net entry,
        // no code or a zero rate store the typed amount as BETRAG with no BRUTTO, which is also
        // what a failed lookup leaves.
        if (percent && !percent->isZero() && m_gross->isChecked()) {
            gross = amount;
            net = NetOfGross(amount, *percent);
        }
    }, m_context.prompter());
    m_binding->setValue(QStringLiteral("STCODE"), code.isEmpty() ? Value() : Value(code));
    m_binding->setValue(QStringLiteral("BETRAG"), net);
    m_binding->setValue(QStringLiteral("BRUTTO"), gross);
    // If the binding cannot post, the mask stays open.
    if (!m_binding->post())
        return false;
    // Without a save step, a posted row simply closes the mask.
    if (!m_saveStep)
        return true;
    switch (m_saveStep()) {
    case RowSaving::Saved:
        return true;
    case RowSaving::Refused:
        // What was typed stays for correcting.
        m_binding->edit();
        return false;
    case RowSaving::Gone:
        // The row is gone, so the mask closes as cancelled; editRow then reverts the row and
        // rereads the grid.
        reject();
        return false;
    }
    return false;
}

void TfBuchStapelMask::BemerkungClick()
{
    TfKommentar dialog(m_batch.value(QStringLiteral("BEM")).toString(), this);
    // The remark is changed only when its dialog is accepted.
    if (runDialog(dialog) == QDialog::Accepted)
        m_binding->setValue(QStringLiteral("BEM"), dialog.text());
}

void TfBuchStapelMask::addTextToTemplates()
{
    const QString text = m_text->currentText().trimmed();
    if (text.isEmpty())
        return;
    // The text is stored with the current account, or with no account when none is chosen.
    const QString account = m_account->currentKey().toString().trimmed();
    runGuarded([&] {
        UnitOfWork::run(books().FB(), [&](db::Transaction& t) {
            db::Statement store(t, QStringLiteral("execute procedure P_WRT_TXT_HIST(?, ?)"));
            // At most the first 100 characters of the text are stored.
            store.execute({account.isEmpty() ? Value() : Value(account), text.left(100)});
        });
        loadTexts();
    }, m_context.prompter());
}

void TfBuchStapelMask::editStoredTexts()
{
    runGuarded([&] {
        TfUniTab2 window(&m_context.tempTables(), this);
        window.setLayoutStore(&m_context.layouts());
        window.Set_FB_DB(books().FB());
        window.g_username = m_context.state().CurrentUser;
        window.g_exportpath = m_context.exportDir();
        if (m_dialogRunner)
            window.setExecHook(m_dialogRunner);
        window.ShowIBSQLUnitab2(QStringLiteral("select * from T_KT_TXTHIST"), QStringLiteral("T_KT_TXTHIST"),
                                QStringLiteral("Kontentexte"));
        // The list is reloaded after the window closes, so texts edited there show at once.
        loadTexts();
    }, m_context.prompter());
}

void TfBuchStapelMask::EigenbelegClick()
{
    TfEigenbeleg dialog(m_context, this);
    dialog.Art = m_eaKZ;
    dialog.EDatum()->setDate(QDate::currentDate());
    const QString prefix = prefixShown() ? m_prefix->currentText().trimmed() : QString();
    // The own voucher gets the split voucher in split mode, otherwise the shown prefix joined to
    // the counter text. The dialog's result is not used.
    dialog.EBelegnr()->setText(SplittMode ? lastBeleg : prefix + m_counter->text().trimmed());
    dialog.EV1()->setPlainText(m_text->currentText());
    dialog.EBetrag()->setMoney(m_amount->money());
    runDialog(dialog);
}

} // namespace qel
