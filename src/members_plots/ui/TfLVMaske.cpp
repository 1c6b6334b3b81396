/*
 * Edits one garden-house insurance row of the caller's RecordSet through a FormBinding and shows
 * the premium that follows from it. The constructor builds and binds the widgets; FormActivate
 * reads the club's mode, puts the row into edit and loads the club's insurances with their
 * conditions into m_conditions and the combo box; takeConditions then copies the chosen
 * insurance's conditions into m_current, fills the step and unit-premium columns and calls Calc.
 * Afterwards each change of a row value runs takeConditions (insurance switched) or Calc (any
 * other field), but only while ok is set. ok is cleared during activation, saving and cancelling,
 * so values written then compute nothing.
 */
#include "members_plots/ui/TfLVMaske.h"

#include "billing/BillingSettings.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/widgets/controls/MoneyEdit.h"
#include "foundation/widgets/controls/TDBJNCheckBox.h"
#include "foundation/forms/EscapeQuestion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

namespace qel {

namespace {

// Turns a field-name literal into a QString; every lookup in the row and the binding goes through
// it.
QString field(const char* name)
{
    return QString::fromLatin1(name);
}

// Column of the n-th additional insurance value: n = 3 gives WERT_ZV3. Every call here passes 1 to
// 4.
QString extraField(int n)
{
    return QStringLiteral("WERT_ZV%1").arg(n);
}

// An amount as the columns show it: cents, or up to four decimals where there are more.
QString amount(Money value)
{
    // Uses the fewest decimals that lose nothing: 12.50 shows "12.50", 0.125 shows "0.125" and
    // 0.1234 shows "0.1234". A value with more than four decimals still gets four.
    if (value.rounded(2) == value)
        return value.toDisplayString(2);
    if (value.rounded(3) == value)
        return value.toDisplayString(3);
    return value.toDisplayString(4);
}

bool yes(const Value& value)
{
    // A flag counts as set only for "J", after trimming and in either case ("j " too). Empty, null
    // or any other text counts as not set.
    return value.toString().trimmed().toUpper() == QLatin1String("J");
}

} // namespace

// m_row is a reference: the dialog neither copies nor owns the row, so the row must outlive the
// dialog.
TfLVMaske::TfLVMaske(AppContext& context, RecordSet& row, int aIDVE, qint64 aIDPZ, int JAHR, QWidget* parent)
    : QDialog(parent), m_context(context), m_row(row), m_idVe(aIDVE), m_idPz(aIDPZ), m_year(JAHR)
{
    setObjectName(QStringLiteral("TfLVMaske"));
    setWindowTitle(QStringLiteral("Laubenversicherung"));
    m_binding = std::make_unique<FormBinding>(m_row, this);
    buildUi();
    // ok starts false, so values that the binding or the setup writes before FormActivate has
    // loaded the conditions compute nothing.
    connect(&m_row, &RecordSet::valueChanged, this, [this](int index) {
        if (!ok)
            return;
        // A new insurance brings other conditions, and takeConditions ends in Calc. Any other
        // field needs only the premium recomputed.
        if (m_row.fields().at(index).name == QLatin1String("ID_VER"))
            takeConditions();
        else
            Calc();
    });
    m_context.formScale(*this);
    // Escape asks before it drops what was typed, as on the other forms.
    EscapeQuestion::askOnChangedFields(*this);
}

TfLVMaske::~TfLVMaske() = default;

// Looks the editor up in the binding, so any field bound in buildUi can be found by its field
// name.
QWidget* TfLVMaske::editorFor(const QString& name) const
{
    return m_binding->widgetFor(name);
}

// Both panels are always built. FormActivate shows the simple one for mode "E" and the detailed
// one otherwise.
void TfLVMaske::buildUi()
{
    auto* layout = new QVBoxLayout(this);
    auto* head = new QFormLayout;
    m_insurance = new QComboBox;
    m_insurance->setObjectName(QStringLiteral("cbID_VER"));
    // Data storage means ID_VER is kept in the item data; loadInsurances puts each insurance's ID
    // there and the text is only the caption.
    m_binding->bind(m_insurance, field("ID_VER"), ComboStores::Data);
    head->addRow(QStringLiteral("ID-Laubenversicherung:"), m_insurance);
    head->addRow(m_binding->bind(static_cast<QCheckBox*>(new TDBJNCheckBox(QStringLiteral("aktiviert:"))), field("AKTIVIERT")));
    auto* year = new QLineEdit;
    // JAHR is not typed in; takeConditions sets it from the chosen conditions.
    year->setReadOnly(true);
    head->addRow(QStringLiteral("Jahr:"), m_binding->bind(year, field("JAHR")));
    head->addRow(QStringLiteral("Versicherungsnr.:"), m_binding->bind(new QLineEdit, field("VERSNR")));
    head->addRow(QStringLiteral("Abschlussdatum:"), m_binding->bind(new DateEdit, field("ABSCHLUSSDATUM")));
    layout->addLayout(head);

    m_simple = new QGroupBox;
    auto* simple = new QFormLayout(m_simple);
    simple->addRow(QStringLiteral("Versicherungssumme Laube gesamt:"), m_binding->bind(new MoneyEdit, field("VERS_SUMME_GES")));
    layout->addWidget(m_simple);

    m_detailed = new QGroupBox;
    auto* grid = new QGridLayout(m_detailed);
    // Grid columns: 0 caption, 1 editor, 2 computed premium (m_parts), 3 step value (m_steps), 4
    // unit premium (m_premiums). Row 0 holds the headers, parts 0..8 use rows 1..9 and the total
    // sits in row 10.
    grid->addWidget(new QLabel(QStringLiteral("Beitrag")), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral(" Staffelwert ")), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("E-Beiträge")), 0, 4);
    // Creates the label into the array slot passed by reference and also returns it, so one call
    // both fills m_parts, m_steps or m_premiums and places the label.
    auto readOnly = [](QLabel*& label) {
        label = new QLabel;
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setMinimumWidth(80);
        return label;
    };
    // Part index p goes to grid row p + 1. The caption label is returned so that takeConditions
    // can rename the additional insurances.
    auto partRow = [&](int part, const QString& caption, QWidget* editor) {
        const int r = part + 1;
        auto* label = new QLabel(caption);
        grid->addWidget(label, r, 0);
        grid->addWidget(editor, r, 1);
        grid->addWidget(readOnly(m_parts[size_t(part)]), r, 2);
        grid->addWidget(readOnly(m_steps[size_t(part)]), r, 3);
        grid->addWidget(readOnly(m_premiums[size_t(part)]), r, 4);
        return label;
    };
    // The base insurance has no value to type: its cell holds the two flags LV and HJBEITRAG
    // instead.
    auto* base = new QWidget;
    auto* baseRow = new QHBoxLayout(base);
    baseRow->setContentsMargins(0, 0, 0, 0);
    baseRow->addWidget(m_binding->bind(static_cast<QCheckBox*>(new TDBJNCheckBox(QString())), field("LV")));
    baseRow->addWidget(new QLabel(QStringLiteral("Halbjahresregel:")));
    baseRow->addWidget(m_binding->bind(static_cast<QCheckBox*>(new TDBJNCheckBox(QString())), field("HJBEITRAG")));
    baseRow->addStretch(1);
    partRow(0, QStringLiteral("Grundversicherung:"), base);
    partRow(1, QStringLiteral("Höherversicherung Gebäude:"), m_binding->bind(new MoneyEdit, field("HVLAUBE")));
    partRow(2, QStringLiteral("Höherversicherung Inhalt:"), m_binding->bind(new MoneyEdit, field("HVINVENTAR")));
    partRow(3, QStringLiteral("Wert Gewächshaus:"), m_binding->bind(new MoneyEdit, field("WERTGHAUS")));

    // Glass and the additional insurances: a value when graded by steps, else a check box
    // that stands for a value above 0.
    auto valueOrBox = [&](MoneyEdit*& value, QCheckBox*& box, const QString& name) {
        auto* w = new QWidget;
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        // Only the value editor is bound. The check box is not: showFlatParts sets it from the
        // value and its click handler writes the value.
        value = new MoneyEdit;
        m_binding->bind(value, name);
        box = new QCheckBox;
        box->setObjectName(QStringLiteral("cb") + name);
        l->addWidget(value);
        l->addWidget(box);
        return w;
    };
    partRow(4, QStringLiteral("Glasbruchversicherung:"), valueOrBox(m_glassValue, m_glassBox, field("WERT_GLAS")));
    // A typed glass value sets GLASBRUCH to J when the value is non-zero and to N when it is zero
    // (graded case in setGlassFlag).
    connect(m_glassValue, &QLineEdit::editingFinished, this, [this] { setGlassFlag(); });
    connect(m_glassBox, &QCheckBox::clicked, this, [this](bool on) {
        // A ticked box stands for the value 1 and an unticked one for zero, the same rule
        // FormActivate applies to WERT_GLAS and GLASBRUCH.
        m_binding->setValue(field("WERT_GLAS"), on ? Money::fromInt(1) : Money());
        setGlassFlag();
    });
    // The additional insurances ZV1..ZV4 take parts 5..8, rows 6..9 of the grid.
    for (int n = 1; n <= 4; ++n) {
        m_extraCaptions[size_t(n - 1)] =
            partRow(4 + n, QStringLiteral("Zusatzversicherung ZV%1:").arg(n),
                    valueOrBox(m_extraValues[size_t(n - 1)], m_extraBoxes[size_t(n - 1)], extraField(n)));
        connect(m_extraBoxes[size_t(n - 1)], &QCheckBox::clicked, this, [this, n](bool on) {
            // As for glass: ticked writes 1, unticked writes zero into WERT_ZVn.
            m_binding->setValue(extraField(n), on ? Money::fromInt(1) : Money());
            setGlassFlag();
        });
    }
    // The total stands in the "Beitrag" column, under the computed premiums.
    grid->addWidget(new QLabel(QStringLiteral("Gesamtbeitrag:")), 10, 0);
    m_total = new QLabel;
    m_total->setObjectName(QStringLiteral("lGesamtbeitrag"));
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(m_total, 10, 2);
    layout->addWidget(m_detailed);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* save = new QPushButton(QStringLiteral("Speichern"));
    save->setObjectName(QStringLiteral("BitBtn1"));
    auto* cancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Abbrechen"));
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    // Without auto-default, Enter in an editor does not press Save or Cancel.
    save->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &TfLVMaske::SpeichernClick);
    connect(cancel, &QPushButton::clicked, this, &TfLVMaske::AbbrechenClick);
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

void TfLVMaske::FormActivate()
{
    // Keeps Calc and takeConditions quiet while the row is put into edit and the glass value is
    // adjusted, because m_current is not loaded yet.
    ok = false;
    // If the read throws, the assignment does not happen and m_mode keeps its last value, which is
    // "D" at first, so the detailed panel is shown.
    runGuarded([&] { m_mode = ClubInsuranceMode(m_context.mainDatabase(), m_idVe, m_year); }, m_context.prompter());
    // Only "E" is the simple mode. Any other value, the default "D" included, counts as detailed.
    const bool simple = m_mode == QLatin1String("E");
    m_simple->setVisible(simple);
    m_detailed->setVisible(!simple);
    // When the row cannot be edited, nothing is loaded and ok stays false, so changes never
    // compute a premium.
    if (!m_binding->edit())
        return;
    loadInsurances();
    if (!simple) {
        // Glass not taken has no value; glass taken has one, at least 1.
        const bool glass = yes(m_row.value(field("GLASBRUCH")));
        const Money glassValue = m_row.value(field("WERT_GLAS")).toMoney();
        // For example, GLASBRUCH "N" with WERT_GLAS 500 sets the value to zero, and GLASBRUCH "J"
        // with value 0 sets it to 1.
        if (!glass && !glassValue.isZero())
            m_row.setValue(field("WERT_GLAS"), Money());
        else if (glass && glassValue.isZero())
            m_row.setValue(field("WERT_GLAS"), Money::fromInt(1));
    }
    // ok must be true before takeConditions, because Calc returns at once while ok is false.
    ok = true;
    takeConditions();
}

void TfLVMaske::loadInsurances()
{
    m_conditions.clear();
    const bool detailed = m_mode != QLatin1String("E");
    // The left join keeps an insurance that has no position rows. Its condition columns then read
    // as null.
    QString sql = QStringLiteral("select K.VERSICHERUNG,K.ID_VER,P.* from T_LAUBENVER K left join T_LAUBENVER_POS P "
                                 "on P.ID_VER=K.ID_VER and P.ID_VE=K.ID_VE where K.ID_VE=?");
    db::Params params{m_idVe};
    // The detailed mode needs the conditions of one year, so the rows are limited to the dialog's
    // year.
    if (detailed) {
        sql += QStringLiteral(" and JAHR=?");
        params.push_back(m_year);
    }
    sql += QStringLiteral(" order by K.ID_VER");
    // Keeps the query's ID_VER order for the combo box, which QHash would not keep.
    QList<std::pair<int, QString>> names;
    runGuarded(
        [&] {
            UnitOfWork::read(m_context.mainDatabase(), [&](db::Transaction& t) {
                db::Statement statement(t, sql);
                db::ResultSet rows = statement.open(params);
                auto money = [&](const char* name) { return rows.value(QString::fromLatin1(name)).toMoney(); };
                auto flag = [&](const char* name) { return yes(rows.value(QString::fromLatin1(name))); };
                while (rows.next()) {
                    const int idVer = rows.value(field("ID_VER")).toInt();
                    Conditions c;
                    c.year = rows.value(field("JAHR")).toInt();
                    InsuranceConditions& v = c.values;
                    v.basePremium = money("BEITRAG_GRUND_LV");
                    v.buildingStep = money("WERT_HV_GEB_LV");
                    v.buildingPremium = money("BEITRAG_HV_GEB_LV");
                    v.contentsStep = money("WERT_HV_INVENTAR_LV");
                    v.contentsPremium = money("BEITRAG_HV_INVENTAR_LV");
                    v.greenhouseStep = money("WERT_GEWHAUS_LV");
                    v.greenhousePremium = money("BEITRAG_GEWHAUS_LV");
                    v.glassStep = money("WERT_GLAS");
                    v.glassPremium = money("BEITRAG_GLAS_LV");
                    v.glassGraded = flag("STP_GLAS");
                    for (int n = 1; n <= 4; ++n) {
                        v.extraStep[size_t(n - 1)] = rows.value(QStringLiteral("WERT_ZV%1").arg(n)).toMoney();
                        v.extraPremium[size_t(n - 1)] = rows.value(QStringLiteral("BEITRAG_ZV%1").arg(n)).toMoney();
                        v.extraGraded[size_t(n - 1)] = yes(rows.value(QStringLiteral("STP_ZV%1").arg(n)));
                        c.names[size_t(n - 1)] = rows.value(QStringLiteral("NAME_ZV%1").arg(n)).toString();
                    }
                    // Only the first row read for an ID_VER is kept; further rows of the same
                    // insurance add neither conditions nor a second entry.
                    if (!m_conditions.contains(idVer)) {
                        names.append({idVer, rows.value(field("VERSICHERUNG")).toString()});
                        m_conditions.insert(idVer, c);
                    }
                }
            });
        },
        m_context.prompter());
    // Blocks the combo's signals while it is cleared and refilled; refresh then shows the row's
    // current ID_VER again.
    const QSignalBlocker block(m_insurance);
    m_insurance->clear();
    for (const auto& [idVer, name] : names)
        m_insurance->addItem(QStringLiteral("%1 %2").arg(idVer).arg(name), idVer);
    m_binding->refresh();
}

void TfLVMaske::takeConditions()
{
    // The simple mode has no graded parts, so only the premium is computed.
    if (m_mode == QLatin1String("E")) {
        Calc();
        return;
    }
    const int idVer = m_row.value(field("ID_VER")).toInt();
    // QHash::value gives a default Conditions (year 0, default values) for an ID that is not
    // loaded, for example a row with no insurance chosen yet.
    m_current = m_conditions.value(idVer);
    const InsuranceConditions& c = m_current.values;
    // The base insurance (index 0) has no step, so its step column is left blank.
    const Money steps[9] = {Money(), c.buildingStep, c.contentsStep, c.greenhouseStep, c.glassStep,
                            c.extraStep[0], c.extraStep[1], c.extraStep[2], c.extraStep[3]};
    const Money premiums[9] = {c.basePremium, c.buildingPremium, c.contentsPremium, c.greenhousePremium, c.glassPremium,
                               c.extraPremium[0], c.extraPremium[1], c.extraPremium[2], c.extraPremium[3]};
    for (size_t i = 0; i < 9; ++i) {
        m_steps[i]->setText(i == 0 ? QString() : amount(steps[i]));
        m_premiums[i]->setText(amount(premiums[i]));
    }
    // The row belongs to the year of its conditions.
    if (m_current.year > 0 && m_row.value(field("JAHR")).toInt() != m_current.year && m_row.isEditing())
        m_row.setValue(field("JAHR"), m_current.year);
    for (int n = 1; n <= 4; ++n) {
        const QString name = m_current.names[size_t(n - 1)].trimmed();
        // An empty NAME_ZVn keeps the generic caption, for example "Zusatzversicherung ZV2:".
        m_extraCaptions[size_t(n - 1)]->setText(name.isEmpty() ? QStringLiteral("Zusatzversicherung ZV%1:").arg(n)
                                                               : name + QLatin1Char(':'));
    }
    showFlatParts();
    Calc();
}

void TfLVMaske::showFlatParts()
{
    const InsuranceConditions& c = m_current.values;
    // A graded part takes its value in the editor; an ungraded one shows only the box, ticked when
    // the stored value is above 0.
    m_glassValue->setVisible(c.glassGraded);
    m_glassBox->setVisible(!c.glassGraded);
    m_glassBox->setChecked(m_row.value(field("WERT_GLAS")).toMoney() > Money());
    for (size_t i = 0; i < 4; ++i) {
        const bool graded = c.extraGraded[i];
        m_extraValues[i]->setVisible(graded);
        m_extraBoxes[i]->setVisible(!graded);
        m_extraBoxes[i]->setChecked(m_row.value(extraField(int(i) + 1)).toMoney() > Money());
    }
}

void TfLVMaske::setGlassFlag()
{
    // Outside an edit the flag is not written, for example after the row was posted or cancelled.
    if (!m_row.isEditing())
        return;
    // Graded glass derives the flag from its value; otherwise the box decides, whatever number
    // WERT_GLAS holds.
    const bool glass = m_current.values.glassGraded ? !m_row.value(field("WERT_GLAS")).toMoney().isZero()
                                                    : m_glassBox->isChecked();
    m_binding->setValue(field("GLASBRUCH"), glass ? QStringLiteral("J") : QStringLiteral("N"));
}

void TfLVMaske::Calc()
{
    // oncalc keeps a second Calc out while one is running.
    if (!ok || oncalc)
        return;
    oncalc = true;
    PlotInsurance plot;
    plot.activated = yes(m_row.value(field("AKTIVIERT")));
    plot.baseInsurance = yes(m_row.value(field("LV")));
    plot.halfYear = yes(m_row.value(field("HJBEITRAG")));
    plot.building = m_row.value(field("HVLAUBE")).toMoney();
    plot.contents = m_row.value(field("HVINVENTAR")).toMoney();
    plot.greenhouse = m_row.value(field("WERTGHAUS")).toMoney();
    plot.glass = yes(m_row.value(field("GLASBRUCH")));
    plot.glassValue = m_row.value(field("WERT_GLAS")).toMoney();
    for (int n = 1; n <= 4; ++n)
        plot.extraValue[size_t(n - 1)] = m_row.value(extraField(n)).toMoney();
    m_premium = ComputeInsurancePremium(plot, m_current.values);
    // The order matches the part indices of buildUi, so parts[i] lands in the label of grid row i
    // + 1.
    const Money parts[9] = {m_premium.base, m_premium.building.premium, m_premium.contents.premium,
                            m_premium.greenhouse.premium, m_premium.glass.premium, m_premium.extra[0].premium,
                            m_premium.extra[1].premium, m_premium.extra[2].premium, m_premium.extra[3].premium};
    for (size_t i = 0; i < 9; ++i)
        m_parts[i]->setText(amount(parts[i]));
    // The total always shows two decimals, while the parts may show up to four (see amount).
    m_total->setText(m_premium.total.toDisplayString(2));
    oncalc = false;
}

QString TfLVMaske::totalText() const
{
    return m_total->text();
}

QString TfLVMaske::partText(int part) const
{
    // A part outside 0..8 gives an empty string rather than an out-of-range access.
    return part >= 0 && part < 9 ? m_parts[size_t(part)]->text() : QString();
}

bool TfLVMaske::SpeichernClick()
{
    // Values that the post writes must not trigger Calc on a row that may already be leaving edit.
    ok = false;
    if (!m_binding->post()) {
        // What was typed stays; the message was shown.
        ok = true;
        return false;
    }
    // Called on the base class directly; the dialog ends only after a successful post.
    QDialog::accept();
    return true;
}

void TfLVMaske::AbbrechenClick()
{
    ok = false;
    m_binding->cancel();
    // The base reject is called directly: the reject override would call AbbrechenClick again.
    QDialog::reject();
}

void TfLVMaske::reject()
{
    // Sends every reject, for example from the Escape key, through AbbrechenClick, so the edit is
    // dropped before the dialog closes.
    AbbrechenClick();
}

} // namespace qel
