/*
 * Edits one asset in three panels: the initial booking (account, money account, voucher circle and
 * number, text, amount, date, tax code), the asset data, and the depreciation parameters. Saving
 * writes the asset with its bookings in one booking transaction. The constructor only builds
 * widgets. FormActivate, guarded to run once, opens the combo queries for the business year, fills
 * the fields from m_asset (with defaults and a proposed asset number for a new one) and decides
 * the read-only and booked states. Edits flow through amountChanged, methodChanged and lifeLeft
 * into the acquisition value and rate. typedAsset collects the fields, saveRefusal validates them,
 * and SpeichernClick compares with the loaded asset before saving into m_saved.
 */
#include "bookkeeping/ui/TfAnlagenMask.h"

#include "bookkeeping/ui/BookkeepingUiSupport.h"
#include "bookkeeping/BatchEntry.h"
#include "bookkeeping/BookingWork.h"
#include "bookkeeping/BookkeepingModule.h"
#include "bookkeeping/ui/TfWertverlauf.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Abort.h"
#include "foundation/db/DbError.h"
#include "foundation/forms/EscapeQuestion.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/widgets/controls/ReadableInput.h"
#include "foundation/widgets/controls/MoneyEdit.h"
#include "foundation/widgets/controls/TNSQLComboBox.h"
#include "foundation/widgets/controls/TSQLComboBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qel {

namespace {

// Style for the rate field while it is computed and for the method box once the asset is booked.
const QString ReadOnlyRateColour = QStringLiteral("background-color: #ffff80;"); // $0080FFFF


// For example, missing("Konto") gives "Konto fehlt !".
QString missing(const QString& field)
{
    return field + QStringLiteral(" fehlt !");
}

} // namespace

TfAnlagenMask::TfAnlagenMask(AppContext& context, const Asset& asset, int registerYear, bool isNew, QWidget* parent)
    : QDialog(parent), m_context(context), m_asset(asset), m_registerYear(registerYear), m_isNew(isNew)
{
    setObjectName(QStringLiteral("TfAnlagenMask"));
    setWindowTitle(QStringLiteral("Anlagegegenstand"));
    TDMBu* module = m_context.bookkeeping();
    // Without a module, the combos get no database.
    db::Database* fibu = module ? &module->FB() : nullptr;

    // --- The initial booking -------------------------------------------------------------
    m_bookingPanel = new QGroupBox(QStringLiteral("Erstbuchung"));
    m_bookingPanel->setObjectName(QStringLiteral("PanelBuchung"));
    m_account = new TNSQLComboBox;
    m_account->setObjectName(QStringLiteral("KontoBox"));
    m_account->setSQLDataBase(fibu);
    m_account->setLinkField(QStringLiteral("KONTO"));
    m_account->setDisplayedFields(QStringLiteral("KONTO;TEXT;ART"));
    m_account->setMinimumWidth(300);
    // Choosing the asset account updates its balance and may fill the text, the tax code and the
    // voucher circle.
    connect(m_account, &TNSQLComboBox::keyChosen, this, [this] { accountChosen(); });
    m_accountBalance = new QLabel;
    m_accountBalance->setObjectName(QStringLiteral("lbSaldoKonto"));
    m_moneyAccount = new TNSQLComboBox;
    m_moneyAccount->setObjectName(QStringLiteral("GKBox"));
    m_moneyAccount->setSQLDataBase(fibu);
    m_moneyAccount->setLinkField(QStringLiteral("KONTO"));
    m_moneyAccount->setDisplayedFields(QStringLiteral("KONTO;TEXT;ART"));
    // The money account only shows its balance when chosen.
    connect(m_moneyAccount, &TNSQLComboBox::keyChosen, this,
            [this] { showBalance(m_moneyBalance, m_moneyAccount->currentKey().toString()); });
    m_moneyBalance = new QLabel;
    m_moneyBalance->setObjectName(QStringLiteral("lbSaldoGeld"));
    m_circle = new TSQLComboBox;
    m_circle->setObjectName(QStringLiteral("BelegBox"));
    m_circle->setSQLDataBase(fibu);
    m_circle->setDisplayedFields(QStringLiteral("BELEG"));
    // The circle is editable so a prefix outside the list can be typed; activated fires only when
    // an entry is chosen from the list, not on typing.
    m_circle->setEditable(true);
    m_circle->setMaximumWidth(80);
    connect(m_circle, &QComboBox::activated, this, [this] { circleChosen(); });
    m_voucherNumber = new QLineEdit;
    m_voucherNumber->setObjectName(QStringLiteral("EBelegNr"));
    m_voucherNumber->setMaximumWidth(110);
    m_text = new QLineEdit;
    m_text->setObjectName(QStringLiteral("EText"));
    m_text->setMaxLength(100);
    m_amount = new MoneyEdit;
    m_amount->setObjectName(QStringLiteral("EBetrag"));
    // Each edit of the amount recomputes the acquisition value.
    connect(m_amount, &MoneyEdit::moneyEdited, this, [this] { amountChanged(); });
    m_gross = new QRadioButton(QStringLiteral("Brutto"));
    m_gross->setObjectName(QStringLiteral("rbBrutto"));
    m_net = new QRadioButton(QStringLiteral("Netto"));
    m_net->setObjectName(QStringLiteral("rbNetto"));
    auto* grossNet = new QButtonGroup(this);
    grossNet->addButton(m_gross);
    grossNet->addButton(m_net);
    // Net is the default; a gross amount only counts for a new asset with VAT, see amountChanged.
    m_net->setChecked(true);
    connect(grossNet, &QButtonGroup::buttonClicked, this, [this] { amountChanged(); });
    m_date = new DateEdit;
    m_date->setObjectName(QStringLiteral("EDatum"));
    connect(m_date, &DateEdit::dateEdited, this, [this](const QDate& date) {
        // An empty acquisition date takes the booking date and follows it to the end of the
        // typing: the first keys already read as a date ("01" is the 1st of the month), which
        // alone would stay in the acquisition date.
        if (m_acquired->isEmpty() || m_acquiredFollowsDate) {
            // While following, the acquisition date takes every intermediate date of the booking
            // date; following ends when the acquisition date itself is edited, or when
            // FormActivate loads the asset.
            m_acquired->setDate(date);
            m_acquiredFollowsDate = true;
        }
    });
    m_taxLabel = new QLabel(QStringLiteral("Steuercode:"));
    m_taxCode = new TNSQLComboBox;
    m_taxCode->setObjectName(QStringLiteral("STBox"));
    m_taxCode->setSQLDataBase(&m_context.mainDatabase());
    m_taxCode->setLinkField(QStringLiteral("STCODE"));
    m_taxCode->setDisplayedFields(QStringLiteral("STCODE;PROZENT"));
    connect(m_taxCode, &TNSQLComboBox::keyChosen, this, [this] { amountChanged(); });
    m_existing = new QCheckBox(QStringLiteral("Bereits vorhandene Anlage"));
    m_existing->setObjectName(QStringLiteral("cbVorhanden"));
    m_existing->setToolTip(QStringLiteral("Anlage bereits vorhanden, Nachbuchung"));
    // A checked box disables the money account; typedAsset then stores an empty GELDKONTO, and
    // saveRefusal does not demand one.
    connect(m_existing, &QCheckBox::toggled, this, [this](bool checked) { m_moneyAccount->setEnabled(!checked); });

    auto* booking = new QFormLayout(m_bookingPanel);
    auto* accountRow = new QHBoxLayout;
    accountRow->addWidget(m_account, 1);
    accountRow->addWidget(new QLabel(QStringLiteral("Saldo:")));
    accountRow->addWidget(m_accountBalance);
    booking->addRow(QStringLiteral("Konto:"), accountRow);
    auto* moneyRow = new QHBoxLayout;
    moneyRow->addWidget(m_moneyAccount, 1);
    moneyRow->addWidget(new QLabel(QStringLiteral("Saldo:")));
    moneyRow->addWidget(m_moneyBalance);
    booking->addRow(QStringLiteral("Geldkonto:"), moneyRow);
    booking->addRow(QString(), m_existing);
    auto* voucherRow = new QHBoxLayout;
    voucherRow->addWidget(m_circle);
    voucherRow->addWidget(m_voucherNumber);
    voucherRow->addStretch();
    booking->addRow(QStringLiteral("Beleg:"), voucherRow);
    booking->addRow(QStringLiteral("Text:"), m_text);
    auto* amountRow = new QHBoxLayout;
    amountRow->addWidget(m_amount);
    amountRow->addWidget(m_gross);
    amountRow->addWidget(m_net);
    amountRow->addStretch();
    booking->addRow(QStringLiteral("Betrag:"), amountRow);
    booking->addRow(QStringLiteral("Buchungs-Datum:"), m_date);
    booking->addRow(m_taxLabel, m_taxCode);

    // --- The asset -----------------------------------------------------------------------
    m_assetPanel = new QGroupBox(QStringLiteral("Anlage"));
    m_assetPanel->setObjectName(QStringLiteral("PanelAnlage"));
    m_acquired = new DateEdit;
    m_acquired->setObjectName(QStringLiteral("EADatum"));
    connect(m_acquired, &DateEdit::dateEdited, this, [this] {
        // A hand-edited acquisition date stops following the booking date.
        m_lifeChanged = true;
        m_acquiredFollowsDate = false;
    });
    m_inventory = new QLineEdit;
    m_inventory->setObjectName(QStringLiteral("EInventarNr"));
    m_inventory->setMaxLength(30);
    m_assetNumber = new QSpinBox;
    m_assetNumber->setObjectName(QStringLiteral("EAnlNr"));
    m_assetNumber->setRange(0, 999999999);
    m_assetNumber->setToolTip(QStringLiteral("Anlagennummer|Zusätzliches Feld zur Anlagenkennzeichnung (wegen Übernahme von WUP)"));
    m_sphere = new QComboBox;
    m_sphere->setObjectName(QStringLiteral("BereichBox"));
    // Index 0 is stored as "I" and index 1 as "V"; on loading, "V" selects index 1 and anything
    // else index 0.
    m_sphere->addItems({QStringLiteral("Ideeller Bereich"), QStringLiteral("Vermögensverwaltung")});
    m_key = new QLabel;
    m_key->setObjectName(QStringLiteral("lbIDANL"));
    auto* assetForm = new QFormLayout(m_assetPanel);
    assetForm->addRow(QStringLiteral("Anschaffungsdatum:"), m_acquired);
    assetForm->addRow(QStringLiteral("Inventarnr.:"), m_inventory);
    assetForm->addRow(QStringLiteral("Anlagennr.:"), m_assetNumber);
    assetForm->addRow(QStringLiteral("Bereich:"), m_sphere);
    assetForm->addRow(QStringLiteral("ID_ANL (interne ID):"), m_key);

    // --- Depreciation --------------------------------------------------------------------
    m_depreciationPanel = new QGroupBox(QStringLiteral("Abschreibung"));
    m_depreciationPanel->setObjectName(QStringLiteral("PanelAfa"));
    m_method = new QComboBox;
    m_method->setObjectName(QStringLiteral("ArtBox"));
    // Index 0 is stored as "L" and index 1 as "D".
    m_method->addItems({QStringLiteral("Linear"), QStringLiteral("Degressiv")});
    connect(m_method, &QComboBox::currentIndexChanged, this, [this] { methodChanged(); });
    m_rate = new MoneyEdit;
    m_rate->setObjectName(QStringLiteral("EProzent"));
    m_memo = new MoneyEdit;
    m_memo->setObjectName(QStringLiteral("EEWert"));
    m_memo->setToolTip(QStringLiteral("Erinnerungswert nach Abschreibung"));
    m_acquisitionValue = new MoneyEdit;
    m_acquisitionValue->setObjectName(QStringLiteral("EAWert"));
    connect(m_acquisitionValue, &MoneyEdit::moneyEdited, this, [this] { m_lifeChanged = true; });
    m_life = new QSpinBox;
    m_life->setObjectName(QStringLiteral("ENutzdauer"));
    m_life->setRange(0, 100);
    connect(m_life, &QSpinBox::valueChanged, this, [this] { m_lifeChanged = true; });
    // The linear rate is recomputed when the life field is left, not on every step of the spin
    // box.
    connect(m_life, &QSpinBox::editingFinished, this, [this] { lifeLeft(); });
    m_switch = new QCheckBox(QStringLiteral("Übergang von degressiver zu linearer Abschreibung"));
    m_switch->setObjectName(QStringLiteral("cbUebergang"));
    auto* depreciation = new QFormLayout(m_depreciationPanel);
    depreciation->addRow(QStringLiteral("Abschreibungsart:"), m_method);
    depreciation->addRow(QStringLiteral("Anschaffungswert:"), m_acquisitionValue);
    depreciation->addRow(QStringLiteral("Nutzungsdauer [Jahre]"), m_life);
    depreciation->addRow(QStringLiteral("Prozentsatz:"), m_rate);
    depreciation->addRow(QStringLiteral("Erinnerungswert:"), m_memo);
    depreciation->addRow(QString(), m_switch);

    // --- Value at a date, states, buttons ------------------------------------------------
    m_valuationDate = new DateEdit;
    m_valuationDate->setObjectName(QStringLiteral("ERestwertPer"));
    auto* valuationButton = new QPushButton(QStringLiteral("Restwert-Berechnung (informativ)"));
    valuationButton->setObjectName(QStringLiteral("RestwertBtn"));
    connect(valuationButton, &QPushButton::clicked, this, &TfAnlagenMask::RestwertClick);
    m_valuationCaption = new QLabel(QStringLiteral("Restwert:"));
    // Caption hidden until the first residual-value computation.
    m_valuationCaption->setVisible(false);
    m_valuation = new QLabel;
    m_valuation->setObjectName(QStringLiteral("lbRestwert"));
    auto* valuationRow = new QHBoxLayout;
    valuationRow->addWidget(new QLabel(QStringLiteral("Restwert per:")));
    valuationRow->addWidget(m_valuationDate);
    valuationRow->addWidget(valuationButton);
    valuationRow->addWidget(m_valuationCaption);
    valuationRow->addWidget(m_valuation);
    valuationRow->addStretch();

    m_bookedLabel = new QLabel(QStringLiteral("Anlage gebucht"));
    m_bookedLabel->setObjectName(QStringLiteral("lbAnlageGebucht"));
    m_depreciatedLabel = new QLabel(QStringLiteral("Abschreibung gebucht"));
    m_depreciatedLabel->setObjectName(QStringLiteral("lbAfaGebucht"));
    // The booked and depreciated labels stay hidden until FormActivate finds those states.
    for (QLabel* label : {m_bookedLabel, m_depreciatedLabel}) {
        label->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
        label->setVisible(false);
    }
    auto* states = new QHBoxLayout;
    states->addWidget(m_bookedLabel);
    states->addWidget(m_depreciatedLabel);
    states->addStretch();

    m_save = new QPushButton(QStringLiteral("Speichern"));
    m_save->setObjectName(QStringLiteral("SpeichernBtn"));
    m_save->setToolTip(QStringLiteral("Speichert Anlage, bei Änderungen werden evtl. vorhandene Buchungen gelöscht!"));
    m_save->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"));
    cancel->setObjectName(QStringLiteral("AbbrechenBtn"));
    auto* history = new QPushButton(QStringLiteral("Wertverlauf"));
    history->setObjectName(QStringLiteral("WertverlaufBtn"));
    connect(m_save, &QPushButton::clicked, this, &TfAnlagenMask::SpeichernClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(history, &QPushButton::clicked, this, &TfAnlagenMask::WertverlaufClick);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(history);
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(cancel);

    auto* columns = new QHBoxLayout;
    auto* right = new QVBoxLayout;
    right->addWidget(m_assetPanel);
    right->addWidget(m_depreciationPanel);
    columns->addWidget(m_bookingPanel, 3);
    columns->addLayout(right, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(states);
    layout->addLayout(columns);
    layout->addLayout(valuationRow);
    layout->addLayout(buttons);
    m_context.formScale(*this);
    EscapeQuestion::askOnChangedFields(*this);
}

TfAnlagenMask::~TfAnlagenMask() = default;

int TfAnlagenMask::businessYear() const
{
    return m_context.businessYear();
}

bool TfAnlagenMask::federation() const
{
    const TDMBu* module = m_context.bookkeeping();
    // True when a module exists and its aMandant.ID is 0; with the ID it selects the asset-number
    // counter in GetNextANLNR and IncANLNR.
    return module && module->aMandant.ID == 0;
}

void TfAnlagenMask::FormActivate()
{
    // The guard keeps a second call from reloading the fields and discarding what was typed.
    if (m_activated)
        return;
    m_activated = true;
    runGuarded([this] {
        TDMBu& module = ConnectedBooks(m_context);
        const FibuSettings fibu = module.fibuSettings();
        const int year = businessYear();
        m_valuationDate->setDate(QDate::currentDate());
        m_gross->setVisible(m_isNew);
        if (fibu.autoBnr && fibu.byAccountKind)
            module.CheckBelegNrKreise();
        const bool vat = module.vUST_on;
        // All four widgets show only while VAT is on, and Brutto additionally only for a new
        // asset. For example, an existing asset with VAT on shows the label, the code box and
        // Netto.
        for (QWidget* w : std::initializer_list<QWidget*>{m_taxLabel, m_taxCode, m_gross, m_net})
            w->setVisible(vat && (w != m_gross || m_isNew));
        m_circle->setSQL(QStringLiteral("select * from T_BELEGNR where JAHR = ? order by BELEG"), {year});
        m_account->setSQL(QStringLiteral("select * from T_KONTEN where JAHR = ? order by KONTO"), {year});
        m_moneyAccount->setSQL(QStringLiteral("select KONTO, TEXT, ART from T_KONTEN where JAHR = ? and ART = 'G' order by KONTO"),
                               {year});
        m_circle->Open();
        m_account->Open();
        m_moneyAccount->Open();
        if (vat) {
            // Tax codes valid on the booking date of the asset, or on today when it has none.
            m_taxCode->setSQL(TaxCodesValidOnSql(), {m_asset.DATUM.isValid() ? m_asset.DATUM : QDate::currentDate()});
            m_taxCode->Open();
        }

        if (m_isNew) {
            // New assets start with a life of 1 year, the linear method and a zero memo value. The
            // proposed asset number is kept so saving can tell whether it was changed by hand.
            m_asset.NUTZDAUER = 1;
            m_asset.ABSCHREIBART = QStringLiteral("L");
            m_asset.EWERT = Money();
            m_proposedAssetNumber = UnitOfWork::read(m_context.mainDatabase(), [&](db::Transaction& t) {
                return GetNextANLNR(t, federation(), module.aMandant.ID);
            });
            m_asset.ANLNR = m_proposedAssetNumber;
        }
        if (!m_asset.DATUM.isValid())
            m_asset.DATUM = QDate::currentDate();

        m_account->showKey(m_asset.KONTO);
        showBalance(m_accountBalance, m_asset.KONTO);
        m_depreciatedLabel->setVisible(AfAGebucht(m_asset));
        if (vat)
            m_taxCode->showKey(m_asset.STCODE);
        m_moneyAccount->showKey(m_asset.GELDKONTO);
        showBalance(m_moneyBalance, m_asset.GELDKONTO);
        // An existing asset without a money account is shown as already existing, which disables
        // the money account.
        m_existing->setChecked(!m_isNew && m_asset.GELDKONTO.trimmed().isEmpty());
        m_moneyAccount->setEnabled(!m_existing->isChecked());

        // The voucher at its leading letters: the circle, the rest its number.
        const VoucherParts parts = SplitVoucher(m_asset.BELEG);
        m_circle->setEditText(parts.prefix);
        // A counter of 0 leaves the number field empty.
        m_voucherNumber->setText(parts.counter > 0 ? FormatVoucher(QString(), parts.counter, fibu.vornull) : QString());
        // An existing asset with no voucher at all gets a peek at the next number of the empty
        // circle for the business year. m_proposedVoucher remembers it, so saving recognises an
        // untouched proposal and draws it.
        if (parts.prefix.isEmpty() && parts.counter == 0 && !m_isNew) {
            m_proposedVoucher = UnitOfWork::read(module.FB(), [&](db::Transaction& t) {
                return PeekNextBelegnr(t, VoucherCircle{QString(), year});
            });
            m_voucherNumber->setText(FormatVoucher(QString(), m_proposedVoucher, fibu.vornull));
        }

        m_text->setText(m_asset.TEXT);
        m_amount->setMoney(m_asset.BETRAG);
        m_date->setDate(m_asset.DATUM);
        m_acquired->setDate(m_asset.ADATUM);
        // Reset after loading, so a loaded acquisition date is not replaced by edits of the
        // booking date.
        m_acquiredFollowsDate = false;
        m_inventory->setText(m_asset.INVENTARNR);
        m_assetNumber->setValue(m_asset.ANLNR);
        m_sphere->setCurrentIndex(m_asset.BEREICH.trimmed() == QLatin1String("V") ? 1 : 0);
        m_key->setText(m_asset.ID_ANL ? QString::number(m_asset.ID_ANL) : QString());
        // Any method value starting with "D" counts as declining.
        m_method->setCurrentIndex(m_asset.ABSCHREIBART.left(1) == QLatin1String("D") ? 1 : 0);
        m_rate->setDecimals(2);
        m_rate->setMoney(m_asset.PROZENT);
        m_memo->setMoney(m_asset.EWERT);
        m_acquisitionValue->setMoney(m_asset.AWERT);
        m_life->setValue(m_asset.NUTZDAUER);
        m_switch->setChecked(m_asset.DNACHZ);
        // The method as loaded; SpeichernClick uses it to refuse a switch to declining on a booked
        // asset.
        m_lastArt = m_asset.ABSCHREIBART.left(1);
        m_lifeChanged = false;
        // Run after the fields are filled: it sets the rate's read-only state and, for a linear
        // asset with a life above 0, replaces the shown rate with LinearRate of that life.
        methodChanged();

        // A closed register year or a disposed asset is only shown.
        m_readOnly = module.SperrJahr >= m_registerYear || AnlageVerkauft(m_asset);
        // For example, SperrJahr 2023 with register year 2023 makes the mask read-only and shows
        // the lock notice; a disposed asset is read-only without the notice.
        if (module.SperrJahr >= m_registerYear)
            module.JahrGesperrt();
        const bool booked = AnlageGebucht(m_asset);
        // A booked asset keeps its booking panel and method fixed, but the asset and depreciation
        // panels stay editable unless read-only.
        m_bookingPanel->setEnabled(!m_readOnly && !booked);
        m_assetPanel->setEnabled(!m_readOnly);
        m_depreciationPanel->setEnabled(!m_readOnly);
        m_save->setEnabled(!m_readOnly);
        m_bookedLabel->setVisible(booked);
        m_method->setEnabled(!booked);
        m_method->setStyleSheet(booked ? ReadOnlyRateColour : QString());
    }, m_context.prompter());
}

void TfAnlagenMask::showBalance(QLabel* label, const QString& account)
{
    TDMBu* module = m_context.bookkeeping();
    // Without a module or an account, the balance label is cleared.
    if (!module || account.trimmed().isEmpty()) {
        label->clear();
        return;
    }
    label->setText(module->GetSaldo(account.trimmed(), businessYear()).toDisplayString());
}

void TfAnlagenMask::accountChosen()
{
    runGuarded([this] {
        TDMBu& module = ConnectedBooks(m_context);
        const QString account = m_account->currentKey().toString().trimmed();
        showBalance(m_accountBalance, account);
        if (account.isEmpty())
            return;
        // The account's text is only a default; a typed text is kept.
        if (m_text->text().trimmed().isEmpty())
            m_text->setText(m_account->FieldByName(QStringLiteral("TEXT")).toString());
        if (module.vUST_on)
            m_taxCode->showKey(m_account->FieldByName(QStringLiteral("STCODE")));
        const FibuSettings fibu = module.fibuSettings();
        // Circles follow the account only when vouchers are numbered automatically.
        if (!fibu.autoBnr)
            return;
        // The asset's circle follows the kind of the account booked.
        const QString kind = m_account->FieldByName(QStringLiteral("ART")).toString().trimmed();
        QString circle;
        // Kind E takes circle kar, V or A take ker, and G takes kgt; any other kind sets an empty
        // circle. circleChosen then proposes that circle's next number.
        if (kind == QLatin1String("E"))
            circle = fibu.kar;
        else if (kind == QLatin1String("V") || kind == QLatin1String("A"))
            circle = fibu.ker;
        else if (kind == QLatin1String("G"))
            circle = fibu.kgt;
        m_circle->setEditText(circle);
        circleChosen();
    }, m_context.prompter());
}

void TfAnlagenMask::circleChosen()
{
    runGuarded([this] {
        TDMBu& module = ConnectedBooks(m_context);
        const FibuSettings fibu = module.fibuSettings();
        const qint64 typed = m_voucherNumber->text().trimmed().toLongLong();
        // With automatic numbering, a typed number other than the last proposal is kept. For
        // example, with proposal 17, a typed 25 stays, while 17 or an empty field is replaced.
        // Without automatic numbering the proposal always replaces the field.
        if (fibu.autoBnr && typed != 0 && typed != m_proposedVoucher)
            return;
        const QString prefix = m_circle->currentText().trimmed().toUpper();
        const QDate date = m_date->date();
        m_proposedVoucher = UnitOfWork::read(module.FB(), [&](db::Transaction& t) {
            // The prefix is upper-cased; the year comes from the booking date, or from the
            // business year when the date is not valid.
            return PeekNextBelegnr(t, VoucherCircle{prefix, date.isValid() ? date.year() : businessYear()});
        });
        m_voucherNumber->setText(FormatVoucher(QString(), m_proposedVoucher, fibu.vornull));
    }, m_context.prompter());
}

std::optional<Money> TfAnlagenMask::chosenTaxRate() const
{
    const TDMBu* module = m_context.bookkeeping();
    // No rate without a module, with VAT off or with no tax code chosen, so the amount is then
    // taken as net.
    if (!module || !module->vUST_on || m_taxCode->currentKey().isEmpty())
        return std::nullopt;
    return m_taxCode->FieldByName(QStringLiteral("PROZENT")).toMoney();
}

void TfAnlagenMask::amountChanged()
{
    const std::optional<Money> typed = m_amount->money();
    // An unreadable amount leaves the acquisition value as it was.
    if (!typed)
        return;
    // The acquisition value is the net amount: a gross amount loses its tax.
    const std::optional<Money> rate = chosenTaxRate();
    // Gross only counts when its button is visible (a new asset with VAT), checked, and a rate is
    // known; the amount is rounded to cents before the tax comes off.
    if (m_gross->isVisible() && m_gross->isChecked() && rate)
        m_acquisitionValue->setMoney(NetOfGross(typed->roundedToCents(), *rate));
    else
        m_acquisitionValue->setMoney(typed->roundedToCents());
    m_lifeChanged = true;
}

void TfAnlagenMask::methodChanged()
{
    const bool linear = m_method->currentIndex() == 0;
    // A linear rate is derived from the life, so it cannot be typed and the switch to linear only
    // applies to declining.
    m_rate->setReadOnly(linear);
    m_rate->setStyleSheet(linear ? ReadOnlyRateColour : QString());
    m_switch->setEnabled(!linear);
    if (linear)
        lifeLeft();
}

void TfAnlagenMask::lifeLeft()
{
    // A life of 0 leaves the rate as it is.
    if (m_method->currentIndex() == 0 && m_life->value() > 0)
        m_rate->setMoney(LinearRate(m_life->value()));
    m_lifeChanged = false;
}

Asset TfAnlagenMask::typedAsset() const
{
    // Fields the mask does not show, such as ID_ANL, JAHR, BELEG and RESTDAUER, carry over from
    // the loaded asset.
    Asset a = m_asset;
    a.KONTO = m_account->currentKey().toString().trimmed();
    a.GELDKONTO = m_existing->isChecked() ? QString() : m_moneyAccount->currentKey().toString().trimmed();
    a.TEXT = m_text->text();
    a.BETRAG = m_amount->money().value_or(Money());
    a.DATUM = m_date->date();
    // The tax code is taken only when the box is visible or VAT is on; otherwise the loaded STCODE
    // stays.
    if (m_taxCode->isVisible() || (m_context.bookkeeping() && m_context.bookkeeping()->vUST_on))
        a.STCODE = m_taxCode->currentKey().toString().trimmed();
    a.ADATUM = m_acquired->date();
    a.INVENTARNR = m_inventory->text();
    a.ANLNR = m_assetNumber->value();
    a.BEREICH = m_sphere->currentIndex() == 1 ? QStringLiteral("V") : QStringLiteral("I");
    a.ABSCHREIBART = m_method->currentIndex() == 1 ? QStringLiteral("D") : QStringLiteral("L");
    a.PROZENT = m_rate->money().value_or(Money());
    a.EWERT = m_memo->money().value_or(Money());
    a.AWERT = m_acquisitionValue->money().value_or(Money());
    a.NUTZDAUER = m_life->value();
    // The switch to linear is only stored for the declining method, whatever the checkbox shows.
    a.DNACHZ = m_method->currentIndex() == 1 && m_switch->isChecked();
    return a;
}

QString TfAnlagenMask::saveRefusal(Asset& a)
{
    // Changes a in place: linear, or declining with a zero rate, gets LinearRate of the life, and
    // SpeichernClick saves that rate.
    if (m_method->currentIndex() == 0 || a.PROZENT.isZero())
        a.PROZENT = LinearRate(a.NUTZDAUER);
    // A voucher is missing only when both the circle and the number are empty.
    if (m_circle->currentText().trimmed().left(3).isEmpty() && m_voucherNumber->text().trimmed().isEmpty())
        return missing(QStringLiteral("Belegnr."));
    if (a.KONTO.isEmpty())
        return missing(QStringLiteral("Konto"));
    if (a.TEXT.trimmed().isEmpty())
        return missing(QStringLiteral("Buchungstext"));
    if (a.INVENTARNR.trimmed().isEmpty())
        return missing(QStringLiteral("Inventarnr."));
    if (!a.DATUM.isValid())
        return missing(QStringLiteral("Buchungsdatum"));
    // For example, a booking date of 3 January 2024 is refused in business year 2023.
    if (a.DATUM.year() != businessYear())
        return QStringLiteral("Buchungsdatum nicht im aktuellen Buchungsjahr");
    if (m_sphere->currentText().trimmed().isEmpty())
        return missing(QStringLiteral("Bereich"));
    if (a.BETRAG.isZero())
        return missing(QStringLiteral("Betrag"));
    if (a.GELDKONTO.isEmpty() && !m_existing->isChecked())
        return missing(QStringLiteral("Geldkonto"));
    // With "existing" checked GELDKONTO is empty, so this can only refuse when both accounts are
    // really set and equal.
    if (a.KONTO == a.GELDKONTO)
        return QStringLiteral("Beide Konten gleich!\nKeine Übernahme!");
    if (a.ABSCHREIBART == QLatin1String("D")) {
        const QString refusal = DecliningRateRefusal(a.PROZENT, a.NUTZDAUER);
        if (!refusal.isEmpty())
            return refusal;
    }
    // The Money fields are checked for readability here because typedAsset turned unreadable
    // values into zero.
    if (!m_acquisitionValue->money())
        return missing(QStringLiteral("Anschaffungswert"));
    if (!m_rate->money() && m_method->currentIndex() == 1)
        return missing(QStringLiteral("Prozentsatz"));
    return {};
}

void TfAnlagenMask::SpeichernClick()
{
    if (m_readOnly)
        return;
    Prompter& prompter = m_context.prompter();
    // A date field keeps its earlier date while its text is no date: saving would store that.
    if (!InputReadable(prompter, {m_date, m_acquired}))
        return;
    Asset a = typedAsset();
    const QString refusal = saveRefusal(a);
    if (!refusal.isEmpty()) {
        prompter.error(refusal);
        return;
    }
    // The error is shown, but saving goes on with the asset as it is.
    if (!ApplyRemainingLife(a))
        prompter.error(QStringLiteral("Anschaffungsdatum nach Buchungsdatum! Berechnung unmöglich!"));
    // The booked state is taken from the loaded asset, not from the typed one.
    const bool booked = AnlageGebucht(m_asset) || AfAGebucht(m_asset);
    // Only a switch to declining is refused for a booked existing asset; declining to linear is
    // allowed.
    if (!m_isNew && booked && a.ABSCHREIBART == QLatin1String("D") && m_lastArt != QLatin1String("D")) {
        prompter.error(QStringLiteral("Wechsel zur degressiven Abschreibung nicht erlaubt!"));
        return;
    }
    TDMBu* module = m_context.bookkeeping();
    if (!module)
        return;
    const FibuSettings fibu = module->fibuSettings();
    AssetSave save;
    save.asset = a;
    save.oldBeleg = m_asset.BELEG;
    save.isNew = m_isNew;
    save.vornull = fibu.vornull;
    save.neutral = AssetSettings::read(m_context.settings()).neutral;
    save.waiting = module->waitingPayments();
    const QString typedNumber = m_voucherNumber->text().trimmed();
    const qint64 number = typedNumber.toLongLong();
    save.voucher.prefix = m_circle->currentText().trimmed();
    save.voucher.number = number;
    // The proposal of a circle is drawn when saved; a number typed by hand is taken.
    save.voucher.draw = fibu.autoBnr && (number == 0 || (m_proposedVoucher != 0 && number == m_proposedVoucher));
    // The asset number is drawn only for a new asset whose number still equals the proposal.
    save.drawAssetNumber = m_isNew && a.ANLNR == m_proposedAssetNumber;
    // Unchanged: the voucher and every field as they were.
    Asset unchanged = m_asset;
    // Rate and remaining life are derived by saveRefusal and ApplyRemainingLife; copying them
    // keeps a recomputed value from counting as a change by itself.
    unchanged.PROZENT = a.PROZENT;
    unchanged.RESTDAUER = a.RESTDAUER;
    const auto sameData = [](const Asset& x, const Asset& y) {
        return x.KONTO == y.KONTO && x.GELDKONTO == y.GELDKONTO && x.TEXT == y.TEXT && x.BETRAG == y.BETRAG
               && x.DATUM == y.DATUM && x.STCODE == y.STCODE && x.ADATUM == y.ADATUM && x.INVENTARNR == y.INVENTARNR
               && x.ANLNR == y.ANLNR && x.BEREICH == y.BEREICH && x.ABSCHREIBART.left(1) == y.ABSCHREIBART.left(1)
               && x.PROZENT == y.PROZENT && x.EWERT == y.EWERT && x.AWERT == y.AWERT && x.NUTZDAUER == y.NUTZDAUER
               && x.DNACHZ == y.DNACHZ;
    };
    const QString voucherNow = FormatVoucher(save.voucher.prefix.trimmed().toUpper(), number, fibu.vornull);
    // Changed when the asset is new, any compared field differs, or a given number forms a voucher
    // other than the stored BELEG.
    save.changed = m_isNew || !sameData(a, unchanged) || (number > 0 && voucherNow != m_asset.BELEG.trimmed());
    // An unchanged asset closes as accepted without touching the database, and m_saved is the
    // loaded asset.
    if (!save.changed) {
        m_saved = m_asset;
        accept();
        return;
    }
    // Changing a booked asset asks first; declining closes the mask as rejected.
    if (!m_isNew && booked
        && !prompter.confirm(QStringLiteral("Speichern der Änderung?\nZugehörige Buchungen (inkl. Erstbuchung) werden gelöscht!"))) {
        reject();
        return;
    }
    const bool fed = federation();
    const int client = module->aMandant.ID;
    try {
        RunBookingWork(module->FB(), [&](db::Transaction& t) {
            // SaveAsset gets a callback that draws the next asset number in its own RunBookingWork
            // on the main database, apart from the booking transaction on module->FB().
            m_saved = SaveAsset(t, save, [&] {
                int drawn = 0;
                RunBookingWork(m_context.mainDatabase(), [&](db::Transaction& m) { drawn = IncANLNR(m, fed, client); });
                return drawn;
            });
        });
    } catch (const DbError&) {
        // A database error is reported as a possible duplicate asset number, and the mask stays
        // open for correction.
        prompter.error(QStringLiteral("Fehler beim Speichern! Evtl. Anlagenr. doppelt"));
        return;
    } catch (const Error& e) {
        prompter.error(e.message());
        return;
    }
    accept();
}

void TfAnlagenMask::WertverlaufClick()
{
    if (!InputReadable(m_context.prompter(), {m_date, m_acquired}))
        return;
    const Asset a = typedAsset();
    // The value history is computed from the typed fields, whether they are saved or not.
    TfWertverlauf dialog(m_context, Fill_AFA(BasisOf(a)), this);
    RunDialog(m_runner, dialog);
}

void TfAnlagenMask::RestwertClick()
{
    if (!InputReadable(m_context.prompter(), {m_date, m_acquired, m_valuationDate}))
        return;
    Asset a = typedAsset();
    // A failed remaining-life computation is reported, but the valuation still runs.
    if (!ApplyRemainingLife(a))
        m_context.prompter().error(QStringLiteral("Anschaffungsdatum nach Buchungsdatum! Berechnung unmöglich!"));
    const QDate when = m_valuationDate->date();
    // The valuation date must be valid and not before the acquisition date.
    if (!when.isValid() || when < a.ADATUM) {
        m_context.prompter().error(QStringLiteral("Anschaffungsdatum nach Bewertungsdatum! Berechnung unmöglich!"));
        return;
    }
    m_valuation->setText(GetZeitwert(when, BasisOf(a)).toDisplayString() + QStringLiteral(" €"));
    m_valuationCaption->setVisible(true);
}

} // namespace qel
