/*
 * Builds and runs the dialog over the current row of a charge or preset grid. The constructor lays
 * out a bold header, a general page and an attachment page, and routes OK through okSteps. On
 * first show, FormActivate refreshes the cost-type box, puts the row into edit and remembers the
 * opening cost type. Choosing a cost type copies its fields into the row through the binding, and
 * each change of quantity or unit price recomputes the total. okSteps keeps an invoiced charge's
 * marks and amounts, checks the account, the cost type and duplicates, then rounds the price,
 * recomputes the total and posts.
 */
#include "billing/ui/ChargeRowDialog.h"

#include "billing/ChargeRowChecks.h"
#include "billing/CostTypes.h"
#include "billing/InvoiceTotals.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/forms/FormFields.h"
#include "foundation/grid/ColumnTitles.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/widgets/controls/MoneyEdit.h"
#include "foundation/widgets/controls/TDBJNCheckBox.h"
#include "foundation/widgets/controls/TNSQLComboBox.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace qel {

namespace {

// Field names of the charge and preset rows, used both for the binding and for the row set's old
// values.
const QString F_ID_KA = QStringLiteral("ID_KA");
const QString F_JAHR = QStringLiteral("JAHR");
const QString F_BMENGE = QStringLiteral("BMENGE");
const QString F_EBETRAG = QStringLiteral("EBETRAG");
const QString F_GBETRAG = QStringLiteral("GBETRAG");
const QString F_NKST = QStringLiteral("NKST");
const QString F_TYP = QStringLiteral("TYP");
const QString F_GRUPPE = QStringLiteral("GRUPPE");
const QString F_KONTO = QStringLiteral("KONTO");
const QString F_BEZUG = QStringLiteral("BEZUG");
const QString F_RENR = QStringLiteral("RENR");
const QString F_REPOS = QStringLiteral("REPOS");
// The group tab that shows every group; a dialog opened from it never reports a move to another
// group.
const QString AllGroups = QStringLiteral("Alles");
// The cost-type key for which the charge dialog shows its area note.
constexpr int AreaLevyCostType = 6000;

// The caption of a field: the title the lists show for it (one catalog for dialog and grid).
QString captionOf(const QString& field)
{
    // For example, a field whose catalog title is "Menge" gets the caption "Menge:"; the same
    // T_MG_SOLL catalog serves preset dialogs too.
    return ColumnTitleOf(QStringLiteral("T_MG_SOLL"), field) + u':';
}

} // namespace

// The kind picks the window title and form name: Charge gives "Zahlungssumme (Soll-Position)" with
// "fSollMaske", Preset gives "Zahlungsvorgabe" with "fSollMaskeKA".
ChargeRowDialog::ChargeRowDialog(AppContext& context, RecordSet& rows, const QString& modus, const QString& gruppe,
                                 Kind kind, QWidget* parent)
    : RecordForm(context, rows,
                 kind == Kind::Charge ? QStringLiteral("Zahlungssumme (Soll-Position)") : QStringLiteral("Zahlungsvorgabe"),
                 kind == Kind::Charge ? QStringLiteral("fSollMaske") : QStringLiteral("fSollMaskeKA"), parent),
      m_rows(rows), m_modus(modus), m_gruppe(gruppe), m_kind(kind)
{
    QWidget* header = buildHeader();
    addPage(buildGeneralPage(), QStringLiteral("Allgemein"));
    addPage(buildAttachmentPage(), QStringLiteral("Anhang"));
    okCancel()->OKBtn()->setText(QStringLiteral("Speichern"));
    okCancel()->CancelBtn()->setText(QStringLiteral("Abbrechen"));
    // OK runs okSteps; a false result keeps the dialog open with the row still in edit.
    okCancel()->setOkHandler([this] { return okSteps(); });
    // Every field change of the row set reaches followTotal, which reacts only to quantity and
    // unit price.
    connect(&m_rows, &RecordSet::valueChanged, this, &ChargeRowDialog::followTotal);
    resize(720, 640);
    layOut(header);
}

// --- Layout ---------------------------------------------------------------------------------------

QWidget* ChargeRowDialog::buildHeader()
{
    auto* header = new QLabel(this);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    // The header shows the row's TEXT, which costTypeChosen overwrites with the cost type's text.
    m_binding->bind(header, QStringLiteral("TEXT"));
    return header;
}

QWidget* ChargeRowDialog::buildGeneralPage()
{
    FormBinding& b = *m_binding;
    auto* page = new QWidget;
    auto* columns = new QHBoxLayout(page);
    auto* left = new QWidget(page);
    m_form = new QFormLayout(left);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    FormFields f(b, m_form);

    // Only the charge dialog shows the row's key ID_SOLL, as a plain label.
    if (m_kind == Kind::Charge)
        f.add(QStringLiteral("ID-Soll (interne ID):"), new QLabel, QStringLiteral("ID_SOLL"));
    f.date(QStringLiteral("Datum"), QStringLiteral("DATUM"));
    f.integer(captionOf(F_JAHR), F_JAHR, 0, 9999);

    m_kaBox = new TNSQLComboBox;
    m_kaBox->setObjectName(QStringLiteral("KABox"));
    m_kaBox->setSQLDataBase(&m_context.mainDatabase());
    // Only active cost types of the dialog's level (m_modus) are offered; the level is bound as
    // the query's one parameter.
    m_kaBox->setSQL(QStringLiteral("select * from T_KOST_ART where BEZUG = ? and STATUS = 'A'"), {m_modus});
    m_kaBox->setLinkField(F_ID_KA);
    m_kaBox->setDisplayedFields(QStringLiteral("ID_KA;TEXT"));
    b.bind(m_kaBox, F_ID_KA);
    m_form->addRow(captionOf(F_ID_KA), m_kaBox);
    // A chosen key copies the cost type's values into the row through costTypeChosen.
    connect(m_kaBox, &TNSQLComboBox::keyChosen, this, [this] { costTypeChosen(); });

    f.text(QStringLiteral("Text:"), QStringLiteral("TEXT"));
    f.text(QStringLiteral("Zusatz:"), QStringLiteral("ZUSATZ"));
    if (m_kind == Kind::Charge) {
        // Invoice number and position are the invoicing's marks: shown, never typed.
        const QString hint = QStringLiteral("Wird automatisch bei der Rechnungserstellung gefüllt");
        f.text(QStringLiteral("Rechnung"), F_RENR)->setToolTip(hint);
        f.integer(QStringLiteral("Rechnungsposition"), F_REPOS)->setToolTip(hint);
        // Read-only in the binding as well, so the two invoice fields cannot be changed from this
        // dialog.
        b.setFieldReadOnly(F_RENR, true);
        b.setFieldReadOnly(F_REPOS, true);
    }
    f.text(QStringLiteral("Buchungskonto"), F_KONTO);
    // The quantity is shown with four decimals, unlike the amounts.
    f.money(captionOf(F_BMENGE), F_BMENGE)->setDecimals(4);
    m_price = f.money(captionOf(F_EBETRAG), F_EBETRAG);
    // Leaving the price editor rounds a typed price to the row's NKST decimals.
    connect(m_price, &QLineEdit::editingFinished, this, [this] { roundTypedPrice(); });

    auto* totalRow = new QWidget;
    auto* totalLayout = new QHBoxLayout(totalRow);
    totalLayout->setContentsMargins(0, 0, 0, 0);
    auto* total = new MoneyEdit;
    b.bind(total, F_GBETRAG);
    // The total follows quantity and unit price; it is never typed.
    b.setFieldReadOnly(F_GBETRAG, true);
    m_totalButton = new QPushButton(QStringLiteral("="));
    m_totalButton->setToolTip(QStringLiteral("Berechnet Gesamtbetrag aus Menge mal Einzelbetrag"));
    // Not auto-default, so Enter in a field does not press "=".
    m_totalButton->setAutoDefault(false);
    connect(m_totalButton, &QPushButton::clicked, this, &ChargeRowDialog::TotalClick);
    totalLayout->addWidget(total, 1);
    totalLayout->addWidget(m_totalButton);
    m_form->addRow(captionOf(F_GBETRAG), totalRow);

    auto* unitRow = new QWidget;
    auto* unitLayout = new QHBoxLayout(unitRow);
    unitLayout->setContentsMargins(0, 0, 0, 0);
    auto* unit = new QLineEdit;
    b.bind(unit, QStringLiteral("ME"));
    unitLayout->addWidget(unit, 1);
    if (m_kind == Kind::Charge) {
        m_areaNote = new QLabel(QStringLiteral("für flächenbezogene Umlagen bitte als ME m² eingeben"));
        unitLayout->addWidget(m_areaNote);
    }
    m_form->addRow(QStringLiteral("ME:"), unitRow);
    f.text(QStringLiteral("Gruppe:"), F_GRUPPE);
    // NKST ranges from 0 to 4, the same bounds showPriceDecimals clamps to.
    m_nkst = f.integer(captionOf(F_NKST), F_NKST, 0, 4);
    // Both signals are needed: valueChanged covers stepping with the arrows, and editingFinished
    // covers a value typed in.
    connect(m_nkst, &QSpinBox::valueChanged, this, [this] { showPriceDecimals(); });
    connect(m_nkst, &QSpinBox::editingFinished, this, [this] { showPriceDecimals(); });

    m_calculationKind = new QComboBox;
    m_calculationKind->setObjectName(QStringLiteral("cbBerechnungsart"));
    for (const QString& item : ClubCalculationKinds()) {
        const QString code = CalculationKindCode(item);
        // An item without a code gets an invalid QVariant as data; the binding stores the data and
        // not the text (ComboStores::Data).
        m_calculationKind->addItem(item, code.isEmpty() ? QVariant() : QVariant(code));
    }
    b.bind(m_calculationKind, QStringLiteral("BERECHNUNGSART"), ComboStores::Data);
    m_form->addRow(QStringLiteral("Berechnungsart:"), m_calculationKind);
    f.add(QStringLiteral("Anhang drucken:"), static_cast<QCheckBox*>(new TDBJNCheckBox), QStringLiteral("DA"));

    m_help = new QPlainTextEdit(page);
    m_help->setObjectName(QStringLiteral("MemoHelp"));
    // The help memo is filled by SetKAHelp for the current cost type; with no focus, Tab skips it.
    m_help->setReadOnly(true);
    m_help->setFocusPolicy(Qt::NoFocus);

    // The form takes three parts of the width and the help memo two.
    columns->addWidget(left, 3);
    columns->addWidget(m_help, 2);
    return page;
}

QWidget* ChargeRowDialog::buildAttachmentPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* memo = new QPlainTextEdit(page);
    m_binding->bind(memo, QStringLiteral("ANHANG"));
    layout->addWidget(memo, 1);
    auto* note = new QLabel(QStringLiteral("Wenn Sie Text sperren wollen (fester Text, wird nicht vom Programm "
                                           "geändert), schließen Sie ihn bitte mit *** ab."),
                            page);
    note->setWordWrap(true);
    layout->addWidget(note);
    return page;
}

// --- Activation -----------------------------------------------------------------------------------

void ChargeRowDialog::FormActivate()
{
    // Set first, so showEvent does not run the activation a second time when a host already called
    // it.
    m_activated = true;
    try {
        // A failing refresh only shows its message; the row still goes into edit.
        m_kaBox->Refresh();
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
    }
    m_binding->edit();
    m_binding->refresh();
    // The opening cost type is kept for okSteps' duplicate check; a new row starts with 0.
    m_kaOpening = int(m_binding->value(F_ID_KA).toInt64());
    m_ka = m_kaOpening;
    m_costTypeChanged = false;
    // A row without BEZUG gets the dialog's level.
    if (m_binding->value(F_BEZUG).toString().trimmed().isEmpty())
        m_binding->setValue(F_BEZUG, m_modus);
    {
        // The page control is silent while the first page is selected, so no page-change handler
        // runs during activation.
        const QSignalBlocker block(PageControl());
        setActivePage(0);
    }
    showForCostType();
    showPriceDecimals();
}

bool ChargeRowDialog::calculationKindShown() const
{
    return !m_calculationKind->isHidden();
}

void ChargeRowDialog::showForCostType()
{
    SetKAHelp(m_modus, m_ka, *m_help);
    // The calculation-kind row is shown only when the row's TYP equals CostTypeUser.
    m_form->setRowVisible(m_calculationKind,
                          m_binding->value(F_TYP).toString().trimmed() == CostTypeUser);
    ShowNullCalculationKind(*m_calculationKind, m_binding->value(QStringLiteral("BERECHNUNGSART")));
    // m_areaNote exists only in the charge dialog; in the preset dialog it is null.
    if (m_areaNote)
        m_areaNote->setVisible(m_ka == AreaLevyCostType);
}

void ChargeRowDialog::showPriceDecimals()
{
    // The unit price is shown with the decimals it is invoiced with (",0." and NKST zeros); a
    // row without them yet (no cost type chosen) is invoiced with two.
    const Value decimals = m_binding->value(F_NKST);
    // For example, NKST 3 shows three decimals, an empty NKST shows two, and a stored 7 is clamped
    // to four.
    m_price->setDecimals(decimals.isEmpty() ? 2 : std::clamp(int(decimals.toInt64()), 0, 4));
}

void ChargeRowDialog::roundTypedPrice()
{
    // The invoice prints the unit price with NKST decimals and its total from the stored price:
    // a price typed with more decimals is rounded as money is, so that the printed line adds
    // up. A price the user left as it was stored (a computed one, a billed charge's) stays.
    if (!m_rows.isEditing() || isBilled())
        return;
    const Value price = m_binding->value(F_EBETRAG);
    const Value decimals = m_binding->value(F_NKST);
    if (price.isEmpty() || decimals.isEmpty())
        return;
    // A price counts as typed on a new row, or when price or NKST differs from the stored value. A
    // stored 1.2345 with NKST 2 that was left untouched stays 1.2345; the same price typed in
    // becomes 1.23.
    const bool typed = m_rows.state() == RecordSet::State::Insert || price != m_rows.oldValue(F_EBETRAG)
                       || decimals != m_rows.oldValue(F_NKST);
    const Money rounded = price.toMoney().rounded(std::clamp(int(decimals.toInt64()), 0, 4));
    // The price is written back only when rounding changes it.
    if (typed && rounded != price.toMoney())
        m_binding->setValue(F_EBETRAG, rounded);
}

// --- Cost type and total --------------------------------------------------------------------------

void ChargeRowDialog::costTypeChosen()
{
    // Set before the key check, so a choice marks the preset's cost type as changed even when it
    // yields no key.
    m_costTypeChanged = true;
    const int id = int(m_kaBox->currentKey().toInt64());
    // Key 0 means nothing was chosen: the row keeps its values.
    if (id == 0)
        return;
    auto take = [this](const QString& field, const Value& value) { m_binding->setValue(field, value); };
    take(QStringLiteral("TEXT"), m_kaBox->FieldByName(QStringLiteral("TEXT")));
    take(F_ID_KA, id);
    take(F_KONTO, m_kaBox->FieldByName(F_KONTO));
    take(F_GRUPPE, m_kaBox->FieldByName(F_GRUPPE));
    take(QStringLiteral("ME"), m_kaBox->FieldByName(QStringLiteral("ME")));
    take(F_BEZUG, m_modus);
    take(F_NKST, m_kaBox->FieldByName(F_NKST));
    // The row's status is set to active whatever the cost type's record holds.
    take(QStringLiteral("STATUS"), CostTypeActive);
    take(QStringLiteral("DA"), m_kaBox->FieldByName(QStringLiteral("DA")));
    take(QStringLiteral("ANHANG"), m_kaBox->FieldByName(QStringLiteral("ANHANG")));
    take(QStringLiteral("BERECHNUNGSART"), m_kaBox->FieldByName(QStringLiteral("BERECHNUNGSART")));
    take(F_TYP, m_kaBox->FieldByName(F_TYP));
    // m_ka is updated before showForCostType, so the help text, the calculation-kind row and the
    // area note follow the new cost type.
    m_ka = id;
    showForCostType();
    showPriceDecimals();
    // Only in the charge dialog opened from a single group's tab: a cost type of another group
    // (trimmed comparison) tells the user that the row moves there.
    if (m_kind == Kind::Charge && m_gruppe != AllGroups
        && m_kaBox->FieldByName(F_GRUPPE).toString().trimmed() != m_gruppe.trimmed())
        m_context.prompter().information(ChargeMessages::MovedToGroup);
}

bool ChargeRowDialog::TotalClick()
{
    // Outside edit there is nothing to recompute, and the result counts as success for okSteps.
    if (!m_rows.isEditing())
        return true;
    return runGuarded(
        [this] {
            // For example, quantity 2 and unit price 3.50 store a total of 7.00. If PositionTotal
            // throws, runGuarded shows the message and returns false.
            m_binding->setValue(F_GBETRAG, PositionTotal(m_binding->value(F_BMENGE).toMoney(),
                                                         m_binding->value(F_EBETRAG).toMoney()));
        },
        m_context.prompter());
}

void ChargeRowDialog::followTotal(int field)
{
    // m_settingTotal blocks re-entry while TotalClick writes GBETRAG, in case that write reports
    // back here.
    if (m_settingTotal || !m_rows.isEditing())
        return;
    const QString name = m_rows.field(field).name;
    // Field names are compared case-insensitively; only quantity and unit price trigger the total.
    // TotalClick's result is ignored here, because okSteps checks it again.
    if (name.compare(F_BMENGE, Qt::CaseInsensitive) != 0 && name.compare(F_EBETRAG, Qt::CaseInsensitive) != 0)
        return;
    m_settingTotal = true;
    TotalClick();
    m_settingTotal = false;
}

// --- Save, abort ----------------------------------------------------------------------------------

bool ChargeRowDialog::isBilled() const
{
    // Only a charge being edited (not inserted) whose stored RENR is non-blank counts as billed;
    // presets never do.
    return m_kind == Kind::Charge && m_rows.state() == RecordSet::State::Edit
           && !m_rows.oldValue(F_RENR).toString().trimmed().isEmpty();
}

bool ChargeRowDialog::keepsInvoiceMarks()
{
    // An invoiced charge keeps its invoice number and position: only the grid's release
    // command, which asks the invoice's status, frees them. Its cost type, year, quantity and
    // unit price (and so its total) stay as billed.
    if (!isBilled())
        return true;
    const Value number = m_rows.oldValue(F_RENR);
    const Value position = m_rows.oldValue(F_REPOS);
    // Changed marks are restored to their stored values before the message, so the dialog stays
    // open on the billed values.
    if (m_binding->value(F_RENR).toString().trimmed() != number.toString().trimmed()
        || m_binding->value(F_REPOS) != position) {
        m_binding->setValue(F_RENR, number);
        m_binding->setValue(F_REPOS, position);
        m_context.prompter().error(ChargeMessages::InvoiceMarksKept.arg(number.toString().trimmed()));
        return false;
    }
    // The invoice's position holds what was billed: the charge keeps it too.
    bool changed = false;
    // All four fields are checked and restored before one message, so a second OK can save the
    // other changes.
    for (const QString& field : {F_ID_KA, F_JAHR, F_BMENGE, F_EBETRAG}) {
        const Value old = m_rows.oldValue(field);
        if (m_binding->value(field) != old) {
            m_binding->setValue(field, old);
            changed = true;
        }
    }
    if (changed) {
        m_context.prompter().error(ChargeMessages::InvoicedAmountsKept.arg(number.toString().trimmed()));
        return false;
    }
    return true;
}

bool ChargeRowDialog::okSteps()
{
    // Runs first, so the later checks see the restored billed values.
    if (!keepsInvoiceMarks())
        return false;
    // 1. Asset and money accounts take no charges.
    if (!AccountTakesCharges(m_context, *m_binding, F_KONTO))
        return false;
    // 2. A charge needs its cost type.
    const int id = int(m_binding->value(F_ID_KA).toInt64());
    if (id == 0) {
        m_context.prompter().error(ChargeMessages::NoCostType);
        return false;
    }
    // 3. No second open row of a cost type for the same owner and year.
    const bool changed = m_kind == Kind::Preset ? m_costTypeChanged && id != m_kaOpening : id != m_kaOpening;
    if (changed) {
        int open = 0;
        const bool checked = runGuarded(
            [&] {
                // A row without an owner leaves open at 0 and passes the check.
                if (auto owner = ChargeOwnerOf(m_rows, m_modus))
                    open = OpenRowsOfCostType(m_context.mainDatabase(), *owner, id);
            },
            m_context.prompter());
        // A failed query has shown its message already; the dialog stays open.
        if (!checked)
            return false;
        if (open > 0) {
            m_context.prompter().error(ChargeMessages::CostTypeExists);
            // A duplicate discards the row's edit and closes the dialog as rejected, instead of
            // leaving it open.
            m_binding->cancel();
            done(QDialog::Rejected);
            return false;
        }
    }
    // Rounded before the total, so the stored total is computed from the rounded price.
    roundTypedPrice();
    // The stored total is always quantity times unit price; without one nothing is saved.
    if (!TotalClick())
        return false;
    // The post's result decides whether the dialog closes.
    return m_binding->post();
}

bool ChargeRowDialog::SpeichernClick()
{
    return OKClick();
}

void ChargeRowDialog::AbbrechenClick()
{
    CancelClick();
}

void ChargeRowDialog::showEvent(QShowEvent* event)
{
    // The first show activates the dialog unless a host already ran FormActivate.
    if (!m_activated)
        FormActivate();
    QDialog::showEvent(event);
}

} // namespace qel
