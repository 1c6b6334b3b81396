/*
 * Builds the dialog that edits one row of a transfer list in one of four forms: SEPA debit, SEPA
 * transfer, debit or transfer. A per-form table of field specs (layoutOf) decides the groups,
 * labels, input rules and columns, and makeField binds each editor to a column of the RecordSet
 * through one FormBinding. FormActivate must run before the user works: it fills the party pickers
 * and reads the association's own account, puts the row into editing, defaults the currency and
 * shows the payer's bank. Choosing a party or the own-account box writes that party's data into
 * the row through fillParty. save checks amount and SEPA account data, stamps the date and posts;
 * cancel and reject drop the row's edits.
 */
#include "payments/ui/TransferRowForm.h"

#include "payments/bank/BankLookup.h"
#include "payments/transfers/TransferRowChecks.h"
#include "payments/ui/TransferInput.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/widgets/controls/MoneyEdit.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qel {

using Input = TransferInput::Kind;

// One field of a form: widget object name, label, bound column, input rule, places (0 means no
// limit), editor kind and tooltip.
struct TransferRowForm::Spec {
    enum class Editor { Line, Amount, Currency, Date, PayerBank };
    QString name;
    QString label;
    QString column;
    Input input = Input::Text;
    int places = 0;
    Editor editor = Editor::Line;
    QString hint;
};

namespace {

using Spec = TransferRowForm::Spec;
using Editor = Spec::Editor;

// Names and columns are plain ASCII; labels and hints are read as UTF-8 because they contain
// umlauts.
Spec line(const char* name, const char* label, const char* column, Input input, int places = 0, const char* hint = "")
{
    return {QString::fromLatin1(name), QString::fromUtf8(label), QString::fromLatin1(column), input, places, Editor::Line,
            QString::fromUtf8(hint)};
}

// The input rule is set to Upper here, but makeField reads the rule only for Line editors.
Spec special(const char* name, const char* label, const char* column, Editor editor, int places = 0, const char* hint = "")
{
    return {QString::fromLatin1(name), QString::fromUtf8(label), QString::fromLatin1(column), Input::Upper, places, editor,
            QString::fromUtf8(hint)};
}

// An IBAN may have up to 34 characters; a BIC 11.
constexpr int IbanPlaces = 34;
constexpr int BicPlaces = 11;

// The window caption and object name, the payer group's title, and the specs of the payee group,
// the payer group and the "Zahlung" group.
struct Layout {
    QString caption;
    QString objectName;
    QString payerTitle;
    QList<Spec> payee, payer, rest;
};

// The address of the other party: a SEPA file carries it when that party banks outside the EEA.
QList<Spec> addressFields(const char* whose)
{
    // The four address fields share this hint; the QByteArray lives until the function returns, so
    // constData stays valid while line() copies it.
    const QByteArray hint = QByteArray("Anschrift ") + whose
                          + ": eine SEPA-Datei braucht Ort und Land, wenn die Bank außerhalb des EWR liegt (z. B. Schweiz)";
    return {line("EStrasse", "Straße", "STRASSE", Input::Text, 60, hint.constData()),
            line("EPLZ", "PLZ", "PLZ", Input::Text, 10, hint.constData()),
            line("EOrt", "Ort", "ORT", Input::Text, 60, hint.constData()),
            line("ELand", "Land (ISO-Code, z. B. CH)", "LAND", Input::Upper, 5, hint.constData())};
}

// The address fields go to the payer of a SEPA debit and the payee of a SEPA transfer, matching
// what fillParty fills. PayerBank specs have no column: they show the bank but are never bound.
Layout layoutOf(TransferForm kind)
{
    const Spec amount = special("EBetrag", "Betrag", "BETRAG", Editor::Amount);
    // The currency editor's label is the default currency itself.
    const Spec currency = special("cbCURR", "EUR", "CURR", Editor::Currency);
    switch (kind) {
    case TransferForm::SepaDebit:
        return {QStringLiteral("SEPA-Lastschrift"), QStringLiteral("fSEPALastschrift"), QStringLiteral("Zahlungspflichtiger"),
                {line("EEmpf", "Zahlungsempfänger:", "EMPF", Input::Upper, 26),
                 line("EIBAN_E", "IBAN", "IBAN_E", Input::Iban, IbanPlaces),
                 line("EBIC_E", " BIC ", "BIC_E", Input::Bic, BicPlaces),
                 line("EBankEmpf", " Bank", "BANK_E", Input::Text, 26)},
                QList<Spec>{line("meZPflichtiger", " Zahlungspflichtiger: Name, Vorname,/Firma (max.27 Stellen) ", "ZAHLPFL", Input::Upper, 27),
                 line("EIBAN_Z", " IBAN des Zahlungspflichtigen ", "IBAN_Z", Input::Iban, IbanPlaces),
                 line("eBIC_Z", "BIC des Zahlungspflichtigen", "BIC_Z", Input::Bic, BicPlaces),
                 special("EBANK_Z", "Kreditinstitut des Zahlungspflichtigen", "", Editor::PayerBank, 27)}
                    + addressFields("des Zahlungspflichtigen"),
                {amount, currency,
                 line("meVZWECK", "Verwendungszweck (Mitteilung für Zahlungspflichtigen)", "VZWECK", Input::Upper, 27),
                 line("EMandID", "Mandanten-ID des Zahlungspflichtigen", "MANDANT_ID", Input::Upper),
                 special("ESEPADatum", " SEPA-Datum des Zahlungspflichtigen ", "SEPA_DATUM", Editor::Date, 0,
                         "Datum der SEPA-Zustimmung")}};
    case TransferForm::SepaTransfer:
        return {QStringLiteral("SEPA-Überweisung (Gutschrift)"), QStringLiteral("fSEPAUebweis"), QStringLiteral("Kontoinhaber"),
                QList<Spec>{line("eEmpf", " Empfänger: Name, Vorname,/Firma (max.35 Stellen) ", "EMPF", Input::Upper),
                 line("eIBAN_E", " IBAN Empfänger", "IBAN_E", Input::Iban, IbanPlaces),
                 line("eBIC_E", " BIC (8 od. 11 Stellen) ", "BIC_E", Input::Bic, BicPlaces),
                 line("EBankEmpf", "Bank Empfänger", "BANK_E", Input::Upper, 0,
                      "Bankname Empfänger, nur informativen Charakter, wichtig ist BIC")}
                    + addressFields("des Empfängers"),
                {line("EZPflicht", " Kontoinhaber/Einzahler (max.27 Stellen, keine Straßen od. Postfachangaben)", "ZAHLPFL",
                      Input::Upper, 26),
                 line("EIBAN_Z", "IBAN des Kontoinhabers", "IBAN_Z", Input::Iban, IbanPlaces)},
                {amount, currency, line("eREFNR", " Kunden-Referenznummer  / Auftraggeber", "REFNR", Input::Upper, 26),
                 line("EVZWECK", " noch Verwendungszweck ", "VZWECK", Input::Upper, 26)}};
    case TransferForm::Debit:
        return {QStringLiteral("Lastschrift"), QStringLiteral("fLastschrift"), QStringLiteral("Zahlungspflichtiger"),
                {line("EEmpf", "Zahlungsempfänger:", "EMPF", Input::Text, 26),
                 line("EKontoEmpf", " Konto ", "KONTO_E", Input::Digits, 13),
                 line("EBLZEmpf", " Bankleitzahl ", "BLZ_E", Input::Digits, 15),
                 line("EBankEmpf", " Bank", "BANK_E", Input::Text, 26)},
                {line("meZPflichtiger", " Zahlungspflichtiger: Name, Vorname,/Firma (max.27 Stellen) ", "ZAHLPFL", Input::Upper, 27),
                 line("EKONTO_Z", " Konto-Nr. des Zahlungspflichtigen ", "KONTO_Z", Input::Digits, 13),
                 line("meBLZ_Z", " Bankleitzahl ", "BLZ_Z", Input::Digits, 15),
                 special("meBANK_Z", "Kreditinstitut des Zahlungspflichtigen", "", Editor::PayerBank, 27)},
                {amount, currency,
                 line("meVZWECK", "Verwendungszweck (Mitteilung für Zahlungspflichtigen)", "VZWECK", Input::Upper, 27)}};
    case TransferForm::Transfer:
        return {QStringLiteral("Überweisung (Gutschrift)"), QStringLiteral("fUebweis"), QStringLiteral("Kontoinhaber"),
                {line("eEmpf", " Empfänger: Name, Vorname,/Firma (max.27 Stellen) ", "EMPF", Input::Upper, 26),
                 line("eKONTOEmpf", " Konto-Nr. des Empfängers ", "KONTO_E", Input::Digits, 13),
                 line("eBLZEmpf", " Bankleitzahl ", "BLZ_E", Input::Digits, 8),
                 line("eBANKEmpf", "bei (Kreditinstitut)", "BANK_E", Input::Upper, 26)},
                {line("EZPflicht", " Kontoinhaber/Einzahler (max.27 Stellen, keine Straßen od. Postfachangaben)", "ZAHLPFL",
                      Input::Upper, 26),
                 line("EKONTO_Z", "Konto-Nr. des Kontoinhabers", "KONTO_Z", Input::Digits, 10)},
                {amount, currency, line("eREFNR", " Kunden-Referenznummer  / Auftraggeber", "REFNR", Input::Upper, 26),
                 line("EVZWECK", " noch Verwendungszweck ", "VZWECK", Input::Upper, 26)}};
    }
    // Reached only for a kind outside the four cases; the dialog then gets empty captions and no
    // fields.
    return {};
}

bool isSepa(TransferForm kind)
{
    return kind == TransferForm::SepaDebit || kind == TransferForm::SepaTransfer;
}

// The order matches the picker columns k in buildSide and picker(), and the lambdas index into it.
const PartyKind PickerKinds[3] = {PartyKind::Club, PartyKind::Lessor, PartyKind::Member};

} // namespace

// The FormBinding works on the same RecordSet the dialog edits. buildUi runs before formScale so
// that the scaling sees every widget.
TransferRowForm::TransferRowForm(AppContext& context, RecordSet& rows, TransferForm kind, QWidget* parent)
    : QDialog(parent), m_context(context), m_rows(rows), m_kind(kind), m_binding(std::make_unique<FormBinding>(rows))
{
    m_binding->askBeforeEscape(*this);
    buildUi();
    m_context.formScale(*this);
}

// The binding is released while the bound child widgets still exist; QDialog deletes them only in
// its own destructor.
TransferRowForm::~TransferRowForm()
{
    m_binding.reset();
}

void TransferRowForm::buildUi()
{
    const Layout layout = layoutOf(m_kind);
    setWindowTitle(layout.caption);
    setObjectName(layout.objectName);

    auto* payee = new QGroupBox(QStringLiteral("Zahlungsempfänger"));
    auto* payeeLayout = new QVBoxLayout(payee);
    payeeLayout->addWidget(buildSide(Side::Payee, layout.payee));
    auto* payer = new QGroupBox(layout.payerTitle);
    auto* payerLayout = new QVBoxLayout(payer);
    payerLayout->addWidget(buildSide(Side::Payer, layout.payer));

    auto* rest = new QGroupBox(QStringLiteral("Zahlung"));
    auto* restLayout = new QFormLayout(rest);
    restLayout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    for (const Spec& spec : layout.rest)
        restLayout->addRow(spec.label, makeField(spec));

    // OK succeeds only when save() returns true; cancel first drops the row's pending edits.
    m_okCancel = new TfrmOkCancel(this);
    m_okCancel->setOkHandler([this] { return save(); });
    m_okCancel->setCancelHandler([this] {
        m_binding->cancel();
        return true;
    });

    auto* main = new QVBoxLayout(this);
    main->addWidget(payee);
    main->addWidget(payer);
    main->addWidget(rest);
    main->addWidget(m_okCancel);
    resize(720, 640);
}

// Index 0 is the payee and 1 the payer. The payer's pickers get the suffix "1" (VBox1, EBox1,
// MBox1), so the six boxes have distinct object names. The three pickers and the own-account box
// share one row above the side's fields.
QWidget* TransferRowForm::buildSide(Side side, const QList<Spec>& fields)
{
    // The payer side is always called "Kontoinhaber" in tooltips, even when the group title is
    // "Zahlungspflichtiger".
    const int s = side == Side::Payee ? 0 : 1;
    const QString role = side == Side::Payee ? QStringLiteral("Zahlungsempfänger") : QStringLiteral("Kontoinhaber");
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    auto* pickers = new QWidget;
    auto* row = new QHBoxLayout(pickers);
    row->setContentsMargins(0, 0, 0, 0);
    const char* labels[3] = {"Vereine:", "Verpächter:", "Mitglieder"};
    const char* names[3] = {"VBox", "EBox", "MBox"};
    const QString hints[3] = {QStringLiteral("Auswahl eines Vereins als ") + role,
                              QStringLiteral("Auswahl eines Verpächters als ") + role,
                              QStringLiteral("Auswahl eines Mitglieds als ") + role};
    for (int k = 0; k < 3; ++k) {
        auto* box = new QComboBox;
        box->setObjectName(QString::fromLatin1(names[k]) + (s == 1 ? QStringLiteral("1") : QString()));
        box->setToolTip(hints[k]);
        box->setMinimumWidth(130);
        // activated fires only on a user's choice, so the clear and addItem calls in FormActivate
        // never trigger pick.
        connect(box, &QComboBox::activated, this, [this, side, k](int index) { pick(side, PickerKinds[k], index); });
        m_pickers[size_t(s)][size_t(k)] = box;
        row->addWidget(new QLabel(QString::fromUtf8(labels[k])));
        row->addWidget(box, 1);
    }
    auto* own = new QCheckBox(OwnAccountCaption(m_context.state().vVerband));
    own->setObjectName(s == 0 ? QStringLiteral("cbE") : QStringLiteral("cbZ"));
    own->setToolTip(QStringLiteral("Auswahl des Verbands als ") + role);
    // clicked, unlike toggled, is not emitted by setChecked, so unticking the box in pick does not
    // refill the side.
    connect(own, &QCheckBox::clicked, this, [this, side] { ownAccountClicked(side); });
    m_own[size_t(s)] = own;
    row->addWidget(own);
    form->addRow(pickers);

    for (const Spec& spec : fields)
        form->addRow(spec.label, makeField(spec));
    return page;
}

// Each editor registers under its object name in m_fields, which is how field() finds it. The
// PayerBank editor is also kept in m_payerBank; it exists only in forms that list one (SEPA debit
// and debit).
QWidget* TransferRowForm::makeField(const Spec& spec)
{
    QWidget* widget = nullptr;
    switch (spec.editor) {
    case Editor::Line: {
        // The validator belongs to the edit. maxLength caps what is typed, and the validator
        // refuses any filtered result longer than the places.
        auto* edit = m_binding->bind(new QLineEdit, spec.column);
        edit->setValidator(new TransferInput(spec.input, spec.places, edit));
        if (spec.places > 0)
            edit->setMaxLength(spec.places);
        widget = edit;
        break;
    }
    case Editor::Amount: {
        auto* edit = m_binding->bind(new MoneyEdit, spec.column);
        edit->setDecimals(2);
        widget = edit;
        break;
    }
    // An editable box offering EUR, with at most three characters, bound only after it is set up.
    case Editor::Currency: {
        auto* box = new QComboBox;
        box->setEditable(true);
        box->addItem(QStringLiteral("EUR"));
        box->lineEdit()->setMaxLength(3);
        m_binding->bind(box, spec.column);
        widget = box;
        break;
    }
    case Editor::Date:
        widget = m_binding->bind(new DateEdit, spec.column);
        break;
    // The editor is read-only and unbound; showPayerBank fills it from the bank table or the
    // chosen party, never from the row.
    case Editor::PayerBank:
        m_payerBank = new QLineEdit;
        m_payerBank->setReadOnly(true);
        m_payerBank->setMaxLength(spec.places);
        widget = m_payerBank;
        break;
    }
    widget->setObjectName(spec.name);
    if (!spec.hint.isEmpty())
        widget->setToolTip(spec.hint);
    m_fields.insert(spec.name, widget);
    return widget;
}

QWidget* TransferRowForm::field(const QString& name) const
{
    return m_fields.value(name);
}

// Maps the kind to its column in PickerKinds order; any kind other than Club or Lessor goes to the
// Member column.
QComboBox* TransferRowForm::picker(Side side, PartyKind kind) const
{
    const int k = kind == PartyKind::Club ? 0 : kind == PartyKind::Lessor ? 1 : 2;
    return m_pickers[side == Side::Payee ? 0 : 1][size_t(k)];
}

// All six pickers and the own account are read in one read transaction. read is false when that
// failed, and the own-account message below depends on it.
void TransferRowForm::FormActivate()
{
    AppState& state = m_context.state();
    db::Database& database = m_context.mainDatabase();
    const bool read = runGuarded([&] {
        UnitOfWork::read(database, [&](db::Transaction& t) {
            for (int s = 0; s < 2; ++s)
                for (int k = 0; k < 3; ++k) {
                    QComboBox* box = m_pickers[size_t(s)][size_t(k)];
                    box->clear();
                    // The blank first entry, keyed 0, is index 0, which pick ignores.
                    box->addItem(QString(), qint64(0));
                    for (const PartyChoice& choice : PartyChoices(t, PickerKinds[k], state.pID_VE))
                        box->addItem(choice.text, choice.key);
                }
            m_ownAccount = ReadOwnAccount(t, state.vVerband, state.pID_VE);
        });
    }, m_context.prompter());
    // When the row can't be put into editing, the pickers stay filled but the currency default,
    // the payer's bank and the own-account check are skipped.
    if (!m_rows.isEditing() && !m_binding->edit())
        return;
    if (m_rows.value(QStringLiteral("CURR")).toString().trimmed().isEmpty())
        set(QStringLiteral("CURR"), QStringLiteral("EUR"));
    // The payer's bank is shown from the bank table, by BIC or by bank code.
    if (m_payerBank) {
        // SEPA forms look the bank up by the payer's BIC in T_BANKEN, the others by bank code; a
        // blank key leaves the display as it is.
        const QString bic = m_rows.value(QStringLiteral("BIC_Z")).toString().trimmed();
        const QString blz = m_rows.value(QStringLiteral("BLZ_Z")).toString().trimmed();
        runGuarded([&] {
            if (isSepa(m_kind) && !bic.isEmpty())
                showPayerBank(GetIBSQLResult(database, QStringLiteral("BANK"),
                                             QStringLiteral("select first 1 BANK from T_BANKEN where BIC = ?"), {bic})
                                  .toString());
            else if (!isSepa(m_kind) && !blz.isEmpty())
                showPayerBank(GetBanknameFromBLZ(database, blz));
        }, m_context.prompter());
    }
    // Shown only when the read ran through and found no own account.
    if (read && !m_ownAccount)
        m_context.prompter().error(OwnAccountMissing);
}

// Ignores the blank entry and out-of-range indexes. When the read fails or finds no party, the row
// is left untouched; otherwise the side's own-account box is unticked because the side now holds
// the picked party.
void TransferRowForm::pick(Side side, PartyKind kind, int index)
{
    QComboBox* box = picker(side, kind);
    if (index <= 0 || index >= box->count())
        return;
    const qint64 key = box->itemData(index).toLongLong();
    std::optional<TransferParty> party;
    if (!runGuarded([&] {
            party = UnitOfWork::read(m_context.mainDatabase(), [&](db::Transaction& t) { return ReadParty(t, kind, key); });
        }, m_context.prompter()) || !party)
        return;
    m_own[side == Side::Payee ? 0 : 1]->setChecked(false);
    fillParty(side, *party, false);
}

// With no own account read, an empty TransferParty is used, and every field it sets is written as
// null.
void TransferRowForm::ownAccountClicked(Side side)
{
    QCheckBox* box = m_own[side == Side::Payee ? 0 : 1];
    // Unticking the payee's box leaves what it filled; the payer's box fills at every click.
    if (side == Side::Payee && !box->isChecked())
        return;
    fillParty(side, m_ownAccount.value_or(TransferParty{}), true);
}

// Empty text becomes a null value, so filling from an empty party clears those columns instead of
// storing "".
void TransferRowForm::set(const QString& column, const QString& value)
{
    m_binding->setValue(column, value.isEmpty() ? Value() : Value(value));
}

// A 30-character bank name is cut to the editor's 27 places and shown in capitals.
void TransferRowForm::showPayerBank(const QString& bank)
{
    if (m_payerBank)
        m_payerBank->setText(bank.left(m_payerBank->maxLength()).toUpper());
}

// own is true when the data comes from the association's own account; then the mandate and consent
// date are not taken from it.
void TransferRowForm::fillParty(Side side, const TransferParty& party, bool own)
{
    const bool sepa = isSepa(m_kind);
    // The other party's address goes with it: the payer of a debit, the payee of a transfer.
    if ((m_kind == TransferForm::SepaDebit && side == Side::Payer) || (m_kind == TransferForm::SepaTransfer && side == Side::Payee)) {
        set(QStringLiteral("STRASSE"), party.strasse);
        set(QStringLiteral("PLZ"), party.plz);
        set(QStringLiteral("ORT"), party.ort);
        set(QStringLiteral("LAND"), party.land);
    }
    // The payee side writes SEPA forms' BIC and IBAN, or the other forms' bank code and account,
    // plus name and bank, then returns.
    if (side == Side::Payee) {
        set(QStringLiteral("EMPF"), party.name);
        if (sepa) {
            set(QStringLiteral("BIC_E"), party.bic);
            set(QStringLiteral("IBAN_E"), party.iban);
        } else {
            set(QStringLiteral("BLZ_E"), party.blz);
            set(QStringLiteral("KONTO_E"), party.kto);
        }
        set(QStringLiteral("BANK_E"), party.bank);
        // The SEPA transfer has no editor for MANDANT_ID; the value is written only into the row.
        if (m_kind == TransferForm::SepaTransfer && !own)
            set(QStringLiteral("MANDANT_ID"), party.payeeMandate);
        return;
    }
    set(QStringLiteral("ZAHLPFL"), party.name);
    switch (m_kind) {
    // The payer's bank is only shown, not stored. An invalid consent date is written as null.
    case TransferForm::SepaDebit:
        set(QStringLiteral("IBAN_Z"), party.iban);
        set(QStringLiteral("BIC_Z"), party.bic);
        showPayerBank(party.bank);
        if (!own) {
            m_binding->setValue(QStringLiteral("SEPA_DATUM"), party.sepaDate.isValid() ? Value(party.sepaDate) : Value());
            set(QStringLiteral("MANDANT_ID"), party.mandate);
        }
        break;
    case TransferForm::SepaTransfer:
        // BIC and bank of the payer have no field of their own; they follow the IBAN.
        set(QStringLiteral("IBAN_Z"), party.iban);
        set(QStringLiteral("BIC_Z"), party.bic);
        set(QStringLiteral("BANK_Z"), party.bank);
        break;
    case TransferForm::Debit:
        set(QStringLiteral("KONTO_Z"), party.kto);
        set(QStringLiteral("BLZ_Z"), party.blz);
        showPayerBank(party.bank);
        break;
    // The transfer form has no payer bank code, so only the account is filled.
    case TransferForm::Transfer:
        set(QStringLiteral("KONTO_Z"), party.kto);
        break;
    }
}

// With no edit pending there is nothing to save, and true lets the dialog close.
bool TransferRowForm::save()
{
    if (!m_rows.isEditing())
        return true;
    // Each check returns an empty string when its value is fine; the empty ones are dropped below,
    // and the rest are shown together, one per line, while false keeps the dialog open.
    QStringList problems;
    problems << TransferAmountProblem(m_rows.value(QStringLiteral("BETRAG")));
    if (isSepa(m_kind)) {
        const bool debit = m_kind == TransferForm::SepaDebit;
        problems << TransferIbanProblem(debit ? QStringLiteral("IBAN des Zahlungsempfängers") : QStringLiteral("IBAN Empfänger"),
                                        m_rows.value(QStringLiteral("IBAN_E")).toString())
                 << TransferBicProblem(QStringLiteral("BIC des Zahlungsempfängers"), m_rows.value(QStringLiteral("BIC_E")).toString())
                 << TransferIbanProblem(debit ? QStringLiteral("IBAN des Zahlungspflichtigen")
                                              : QStringLiteral("IBAN des Kontoinhabers"),
                                        m_rows.value(QStringLiteral("IBAN_Z")).toString());
        // Only the SEPA debit checks the payer's BIC; in the SEPA transfer it has no editor and
        // follows the IBAN.
        if (debit)
            problems << TransferBicProblem(QStringLiteral("BIC des Zahlungspflichtigen"),
                                           m_rows.value(QStringLiteral("BIC_Z")).toString());
    }
    problems.removeAll(QString());
    if (!problems.isEmpty()) {
        m_context.prompter().error(problems.join(u'\n'));
        return false;
    }
    // The row is stamped with today's date on every save, then the binding's post result decides
    // success.
    m_binding->setValue(QStringLiteral("DATUM"), QDate::currentDate());
    return m_binding->post();
}

// True only when the OK path left the dialog with the result Accepted.
bool TransferRowForm::OKClick()
{
    m_okCancel->ok();
    return result() == QDialog::Accepted;
}

void TransferRowForm::CancelClick()
{
    m_okCancel->cancel();
}

// Closing the dialog by reject always drops the row's pending edits first.
void TransferRowForm::reject()
{
    m_binding->cancel();
    QDialog::reject();
}

// Picks the form class by kind; a kind outside the four gives nullptr.
std::unique_ptr<TransferRowForm> CreateTransferRowForm(AppContext& context, RecordSet& rows, TransferForm kind, QWidget* parent)
{
    switch (kind) {
    case TransferForm::SepaDebit:
        return std::make_unique<TfSEPALastschrift>(context, rows, parent);
    case TransferForm::SepaTransfer:
        return std::make_unique<TfSEPAUebweis>(context, rows, parent);
    case TransferForm::Debit:
        return std::make_unique<TfLastschrift>(context, rows, parent);
    case TransferForm::Transfer:
        return std::make_unique<TfUebweis>(context, rows, parent);
    }
    return nullptr;
}

} // namespace qel
