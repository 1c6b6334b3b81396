/*
 * A bank-data frame: two pick lists of banks, one ordered by bank code and one by name, plus BIC,
 * IBAN and account edits and three buttons, all writing through a FormBinding to the field names
 * held in BankFields. setBanks fills the lists and gives the database used for lookups; bind
 * attaches the widgets, and every write is skipped until it has run. Choosing a list entry copies
 * bank code, name and BIC into the fields. When the IBAN edit loses focus the IBAN is checked and,
 * for a German IBAN, empty fields are filled from its bank code; when the BIC edit loses focus its
 * text is written upper-cased.
 */
#include "payments/ui/TfrBLZBankG.h"

#include "foundation/widgets/controls/PickListBox.h"

#include "foundation/core/Error.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/forms/LookupBoxLink.h"
#include "foundation/interaction/Prompter.h"
#include "payments/bank/BankLookup.h"
#include "payments/bank/Iban.h"
#include "payments/bank/IbanCalculation.h"

#include <QAbstractItemView>
#include <QCollator>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>

#include <algorithm>

namespace qel {
namespace {

// Pasted IBANs bring non-breaking and zero-width blanks along: a frame that keeps the field
// as typed keeps its blanks as plain ones and drops the invisible ones.
QString cleanedAsTyped(const QString& text)
{
    // Example: "DE12", a non-breaking space, then "34" becomes "DE12 34"; zero-width characters
    // vanish entirely.
    QString result;
    for (QChar ch : text) {
        if (ch == QChar(0x200B) || ch == QChar(0x200C) || ch == QChar(0x200D) || ch == QChar(0x2060)
            || ch == QChar(0xFEFF))
            continue;
        result += ch.isSpace() || ch == QChar(0x00A0) || ch == QChar(0x202F) || ch == QChar(0x2007) ? QLatin1Char(' ') : ch;
    }
    return result;
}

// The IBAN edit. Compact: shows the field in groups of four and writes what is typed
// upper-cased and without blanks. Otherwise the field holds the text as typed.
class IbanLink final : public FieldLink {
public:
    // The compact flag is fixed for the life of the link.
    IbanLink(QLineEdit* edit, const QString& field, bool compact) : FieldLink(edit, field), m_compact(compact)
    {
        connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) {
            // An empty result is written as a null value, not as an empty string.
            const QString value = m_compact ? NormalizeIBAN(text) : cleanedAsTyped(text);
            write(value.isEmpty() ? Value() : Value(value));
        });
    }
    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }
    void show(const Value& value) override
    {
        const QString shown = m_compact ? FormatIBAN(value.toString()) : value.toString();
        // setText only when the text differs, so typing is not disturbed by moving the cursor to
        // the end; setText does not emit textEdited, so this cannot loop.
        if (edit()->text() != shown)
            edit()->setText(shown);
    }
    void setEditable(bool editable) override { edit()->setReadOnly(!editable); }

private:
    bool m_compact;
};

} // namespace

// Appends n to each of the five field names, so numbered(2) gives every default name with a
// trailing 2.
BankFields BankFields::numbered(int n)
{
    const QString s = QString::number(n);
    BankFields f;
    f.blz += s;
    f.bank += s;
    f.bic += s;
    f.iban += s;
    f.kto += s;
    return f;
}

TfrBLZBankG::TfrBLZBankG(QWidget* parent)
    : QWidget(parent),
      m_blzBox(makePickListBox(this, 600)),
      m_bankBox(makePickListBox(this, 600)),
      m_bic(new QLineEdit(this)),
      m_iban(new QLineEdit(this)),
      m_kto(new QLineEdit(this)),
      m_calc(new QPushButton(QStringLiteral("IBAN aus KTO u. BLZ berechnen"), this)),
      m_clear(new QPushButton(QStringLiteral("Bankdaten leeren"), this)),
      m_fill(new QPushButton(QStringLiteral("Bankdaten füllen"), this))
{
    m_calc->setToolTip(m_calc->text());
    m_clear->setToolTip(m_clear->text());
    m_fill->setToolTip(m_fill->text());

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("BLZ:"), this), 0, 0);
    grid->addWidget(m_blzBox, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Bank:"), this), 0, 2);
    grid->addWidget(m_bankBox, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("BIC:"), this), 1, 0);
    grid->addWidget(m_bic, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("IBAN:"), this), 1, 2);
    grid->addWidget(m_iban, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Konto:"), this), 2, 0);
    grid->addWidget(m_kto, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_calc);
    buttons->addWidget(m_clear);
    buttons->addWidget(m_fill);
    grid->addLayout(buttons, 2, 2, 1, 2);
    grid->setColumnStretch(3, 1);

    // The filter catches focus loss on the IBAN and BIC edits; see eventFilter.
    m_iban->installEventFilter(this);
    m_bic->installEventFilter(this);
    connect(m_blzBox, &QComboBox::activated, this, &TfrBLZBankG::chooseBlz);
    connect(m_bankBox, &QComboBox::activated, this, &TfrBLZBankG::chooseBank);
    connect(m_calc, &QPushButton::clicked, this, &TfrBLZBankG::calcIban);
    connect(m_clear, &QPushButton::clicked, this, &TfrBLZBankG::clearBankData);
    connect(m_fill, &QPushButton::clicked, this, &TfrBLZBankG::fillBankData);
}

TfrBLZBankG::~TfrBLZBankG() = default;

void TfrBLZBankG::setBanks(db::Database& database, const QList<BankRow>& banks)
{
    m_database = &database;
    // Bank names are compared case-insensitively in German order.
    QCollator collator(QLocale(QLocale::German, QLocale::Germany));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_byBlz = banks;
    // Both orders are stable, so equal rows keep their input order. Each box's entries are built
    // from its sorted list, so a box index is also an index into m_byBlz or m_byBank, which
    // chooseBlz and chooseBank rely on.
    std::stable_sort(m_byBlz.begin(), m_byBlz.end(), [&](const BankRow& a, const BankRow& b) {
        return a.BLZ != b.BLZ ? a.BLZ < b.BLZ : collator.compare(a.BANK, b.BANK) < 0;
    });
    m_byBank = banks;
    std::stable_sort(m_byBank.begin(), m_byBank.end(), [&](const BankRow& a, const BankRow& b) {
        const int c = collator.compare(a.BANK, b.BANK);
        return c != 0 ? c < 0 : a.BLZ < b.BLZ;
    });
    QStringList blzEntries;
    for (const BankRow& r : m_byBlz)
        blzEntries << QStringLiteral("%1, %2, %3").arg(r.BLZ, r.BANK, r.BIC);
    QStringList bankEntries;
    for (const BankRow& r : m_byBank)
        bankEntries << QStringLiteral("%1, %2, %3").arg(r.BANK, r.BLZ, r.BIC);
    setPickListEntries(m_blzBox, blzEntries);
    setPickListEntries(m_bankBox, bankEntries);
}

void TfrBLZBankG::setBanks(TDM& dm)
{
    // EnsureBanken runs before IB and QBank are read.
    dm.EnsureBanken();
    setBanks(dm.IB(), dm.QBank());
}

void TfrBLZBankG::bind(FormBinding& binding, const BankFields& fields)
{
    m_binding = &binding;
    m_fields = fields;
    binding.bind(std::make_unique<LookupBoxLink>(m_blzBox, fields.blz));
    binding.bind(std::make_unique<LookupBoxLink>(m_bankBox, fields.bank));
    binding.bind(m_bic, fields.bic);
    // The IBAN link takes m_compact as it stands at bind time.
    binding.bind(std::make_unique<IbanLink>(m_iban, fields.iban, m_compact));
    binding.bind(m_kto, fields.kto);
}

QString TfrBLZBankG::fieldText(const QString& field) const
{
    return m_binding ? m_binding->value(field).toString() : QString();
}

void TfrBLZBankG::setField(const QString& field, const QString& text)
{
    // An empty text is written as a null value.
    if (m_binding)
        m_binding->setValue(field, text.isEmpty() ? Value() : Value(text));
}

void TfrBLZBankG::setIfEmpty(const QString& field, const QString& text)
{
    // Never overwrites: writes only when the field is blank after trimming and there is something
    // to write.
    if (fieldText(field).trimmed().isEmpty() && !text.isEmpty())
        setField(field, text);
}

// --- Choosing from the lists -------------------------------------------------------------------

void TfrBLZBankG::chooseRow(const BankRow& row, bool fromBlz)
{
    // A nested call while the fields are being written returns at once.
    if (m_choosing || !m_binding)
        return;
    m_choosing = true;
    setField(m_fields.bic, row.BIC);
    if (fromBlz) {
        setField(m_fields.blz, row.BLZ);
        setField(m_fields.bank, row.BANK);
    } else {
        setField(m_fields.bank, row.BANK);
        setField(m_fields.blz, row.BLZ);
    }
    m_choosing = false;
    // The box shows the chosen list entry; the fields' texts belong there.
    m_binding->refresh();
}

void TfrBLZBankG::chooseBlz(int index)
{
    // An index out of range, such as -1, is ignored.
    if (index >= 0 && index < m_byBlz.size())
        chooseRow(m_byBlz.at(index), true);
}

void TfrBLZBankG::chooseBank(int index)
{
    if (index >= 0 && index < m_byBank.size())
        chooseRow(m_byBank.at(index), false);
}

// --- The edits ---------------------------------------------------------------------------------

void TfrBLZBankG::leaveBic()
{
    const QString text = m_bic->text();
    // Example: typing "deutdeff" writes "DEUTDEFF"; an unchanged upper-case text that already
    // matches the field writes nothing.
    if (text != text.toUpper() || text != fieldText(m_fields.bic))
        setField(m_fields.bic, text.toUpper());
}

bool TfrBLZBankG::leaveIban()
{
    if (!m_binding)
        return true;
    QString text = fieldText(m_fields.iban);
    // Trailing blanks are dropped; a bare "DE" prefix counts as no IBAN and clears the field.
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    if (text == QLatin1String("DE")) {
        setField(m_fields.iban, QString());
        return true;
    }
    if (text.isEmpty())
        return true;

    const QString iban = NormalizeIBAN(text);
    if (iban.isEmpty())
        return true;
    // For an invalid IBAN the user decides: No returns false with the focus back in the edit, Yes
    // keeps the IBAN and skips the lookups below.
    if (!CheckIBAN(iban)) {
        const QString question = QStringLiteral("IBAN fehlerhaft.\n%1\nTrotzdem weiter?").arg(IbanProblem(iban));
        if (prompter().askYesNo(question) == Prompter::Answer::No) {
            m_iban->setFocus(Qt::OtherFocusReason);
            return false;
        }
        return true;
    }
    // Bank code and account number stand at fixed places only in a German IBAN; a foreign
    // one is kept as it is.
    if (!iban.startsWith(QLatin1String("DE")) || !m_database)
        return true;
    // A German IBAN holds the 8-digit bank code after the check digits and the 10-digit account
    // after that: DE89370400440532013000 gives 37040044 and 0532013000.
    const QString blz = iban.mid(4, 8);
    const QString kto = iban.mid(12, 10);
    try {
        // A missing BIC only brings a notice; the other fields are still filled.
        const QString bic = GetBICFromBLZ(*m_database, blz);
        if (bic.isEmpty())
            prompter().information(QStringLiteral("Zu dieser BLZ (%1) konnte keine BIC ermittelt werden.\n"
                                                  "Für SEPA (Lastschr. od. Überw.) wird die BIC aber benötigt.\n"
                                                  "Sie kann in den Stammdaten-Banken manuell ergänzt werden.")
                                       .arg(blz));
        const QString bank = GetBanknameFromBLZ(*m_database, blz);
        setIfEmpty(m_fields.blz, blz);
        setIfEmpty(m_fields.bank, bank);
        setIfEmpty(m_fields.bic, bic);
        setIfEmpty(m_fields.kto, kto);
    } catch (const Error& e) {
        prompter().error(e.message());
    }
    return true;
}

// --- The buttons -------------------------------------------------------------------------------

void TfrBLZBankG::calcIban()
{
    if (!m_binding || !m_database)
        return;
    QString iban;
    try {
        // The BIC comes from the edit's text, not from the bound field.
        iban = CalcIBANFromKtoBLZ(*m_database, m_bic->text(), fieldText(m_fields.blz), fieldText(m_fields.kto));
    } catch (const Error& e) {
        prompter().error(e.message());
        return;
    }
    if (iban.isEmpty())
        return;
    // The IBAN is replaced only after a Yes.
    if (prompter().askYesNo(QStringLiteral("IBAN ersetzen mit: \n") + iban) == Prompter::Answer::Yes)
        setField(m_fields.iban, iban);
}

void TfrBLZBankG::fillBankData()
{
    if (!m_binding)
        return;
    // IBAN stays while the other four are cleared, so leaveIban can fill all of them again from
    // it; its result is not used.
    for (const QString& field : {m_fields.bank, m_fields.blz, m_fields.bic, m_fields.kto})
        setField(field, QString());
    leaveIban();
}

void TfrBLZBankG::clearBankData()
{
    if (!m_binding)
        return;
    if (prompter().askYesNo(QStringLiteral("Bankverbindungsdaten löschen?")) != Prompter::Answer::Yes)
        return;
    // All five fields are cleared, the IBAN included, after a Yes.
    for (const QString& field : {m_fields.bank, m_fields.blz, m_fields.iban, m_fields.bic, m_fields.kto})
        setField(field, QString());
}

bool TfrBLZBankG::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        // A message box or a popup taking the focus is no leaving of the edit.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus lost to another window or a popup is not treated as leaving the edit.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == m_iban)
                leaveIban();
            else if (watched == m_bic)
                leaveBic();
        }
    }
    // The event is always passed on.
    return QWidget::eventFilter(watched, event);
}

} // namespace qel
