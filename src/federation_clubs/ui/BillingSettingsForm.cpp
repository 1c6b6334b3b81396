/*
 * Edits the single billing-settings row of one owner and year, on either the club or the
 * federation level. The owner and year are given to open, which loads or appends the row in a
 * client dataset and then calls build. build discards the previous editors and creates a
 * FormBinding to the set; bindAll then lays out and binds every editor. save posts the editors,
 * writes changes through the Resolver in one unit of work and returns the row to edit mode. close
 * cancels and discards everything. The raw widget pointers are valid only between build and the
 * next close or build.
 */
#include "federation_clubs/ui/BillingSettingsForm.h"

#include "billing/BillingSettings.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/dataset/Resolver.h"
#include "foundation/db/Transaction.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/forms/FormFields.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/widgets/controls/MoneyEdit.h"
#include "foundation/widgets/controls/TDBJNCheckBox.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qel {

namespace {

// A choice box that shows the texts and keeps the first letter of the chosen one.
QComboBox* letterBox(const QStringList& texts)
{
    // Each item keeps the first character of its text as data. For example, "G: gleicher Betrag
    // pro Parzelle" stores "G" and "Pauschaler Pachtzins (Durchschnitt)" stores "P". Binding with
    // ComboStores::Data writes that letter.
    auto* box = new QComboBox;
    for (const QString& text : texts)
        box->addItem(text, text.left(1));
    return box;
}

QDoubleSpinBox* numberBox(double maximum = 999999999.0)
{
    // The box allows two decimals and no negative values. The default upper bound applies unless
    // the caller passes one, as with 9999 for the target hours.
    auto* box = new QDoubleSpinBox;
    box->setDecimals(2);
    box->setRange(0, maximum);
    box->setGroupSeparatorShown(true);
    return box;
}

QSpinBox* daysBox(int maximum)
{
    // The box takes whole numbers from 0 to the maximum. It serves both for the reminder periods
    // in days and for the advance percentage capped at 100.
    auto* box = new QSpinBox;
    box->setRange(0, maximum);
    return box;
}

} // namespace

BillingSettingsForm::BillingSettingsForm(Level level, AppContext& context, QWidget* parent)
    : QWidget(parent), m_level(level), m_context(context)
{
    setObjectName(QStringLiteral("TabEinstellungen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(scroll);
    m_fields = new QWidget;
    scroll->setWidget(m_fields);
    // The editors stay disabled until open has loaded a row.
    m_fields->setEnabled(false);
    if (m_level == Level::Federation) {
        // The button exists only on the federation level. autoDefault is off so that pressing
        // Enter in an editor does not trigger it.
        m_assign = new QPushButton(QStringLiteral("Zuordnung aller Einstellungen zu Vereinen"));
        m_assign->setAutoDefault(false);
        connect(m_assign, &QPushButton::clicked, this, &BillingSettingsForm::assignToClubsClicked);
        layout->addWidget(m_assign, 0, Qt::AlignLeft);
    }
}

BillingSettingsForm::~BillingSettingsForm() = default;

bool BillingSettingsForm::isOpen() const
{
    // The form counts as open only while a set exists and that set is open.
    return m_set && m_set->isOpen();
}

QWidget* BillingSettingsForm::editorFor(const QString& field) const
{
    // Before open, or after close, there is no binding and every lookup gives null.
    return m_binding ? m_binding->widgetFor(field) : nullptr;
}

void BillingSettingsForm::setMemberPanelVisible(bool visible)
{
    // Only the club level creates the member panel, so on the federation level, or before build,
    // this does nothing.
    if (m_memberPanel)
        m_memberPanel->setVisible(visible);
}

bool BillingSettingsForm::open(int owner, int year)
{
    const bool club = m_level == Level::Club;
    const QString table = club ? QStringLiteral("T_ABRVORG_VE") : QStringLiteral("T_ABRVORG_VB");
    const QString ownerField = club ? QStringLiteral("ID_VE") : QStringLiteral("ID_VB");
    // Any previous row is cancelled and its editors are discarded first. After a failed load the
    // form stays closed, with its fields disabled.
    close();
    try {
        m_set = CreateIBClientDataSet(m_context.mainDatabase(),
                                      QStringLiteral("select * from %1 where %2 = ? and JAHR = ?").arg(table, ownerField),
                                      {owner, year}, table);
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
        return false;
    }
    m_owner = owner;
    m_year = year;
    // With no row for this owner and year, a new row is appended and filled in. Each default is
    // written only if the table has that column, so a table without, say, PARZELLENBEITRAG is not
    // touched.
    if (m_set->isEmpty()) {
        m_set->append();
        m_set->setValue(ownerField, owner);
        m_set->setValue(QStringLiteral("JAHR"), year);
        // A new row shows what the table's defaults will store.
        const std::pair<const char*, const char*> defaults[] = {
            {"ABRMODUS_LV", "D"}, {"MODUS_PACHTZINS", "F"}, {"MODUS_PACHTZINS_OEFF", "G"}, {"APPEND_JAHR", "N"},
            {"CALC_GSA", "N"},    {"CALC_GSB", "N"},        {"LV_ALS_SUMME", "N"},         {"VORSCH_MODE_WASSER", "B"},
            {"VORSCH_MODE_ENERGIE", "B"}, {"HZ_WASSER", "N"}, {"HZ_ENERGIE", "N"},        {"PARZELLENBEITRAG", "N"},
        };
        for (const auto& [name, value] : defaults) {
            if (m_set->fieldIndex(QString::fromLatin1(name)) >= 0)
                m_set->setValue(QString::fromLatin1(name), QString::fromLatin1(value));
        }
    } else {
        // An existing row goes straight into edit, so the editors write into it without further
        // steps.
        m_set->edit();
    }
    // An empty or unknown insurance mode is the detailed one.
    const QString mode = m_set->value(QStringLiteral("ABRMODUS_LV")).toString();
    // The value is written only when normalizing changes it, so a row that already holds a known
    // mode is not modified here.
    if (NormalInsuranceMode(mode) != mode)
        m_set->setValue(QStringLiteral("ABRMODUS_LV"), NormalInsuranceMode(mode));
    build();
    m_fields->setEnabled(true);
    // Running modeChanged once sets the initial visibility of the total-only check box for the
    // loaded mode.
    modeChanged();
    return true;
}

void BillingSettingsForm::build()
{
    // The editors are built anew for each row: the binding belongs to the row's set.
    delete m_fields->layout();
    // Only direct children of the fields widget are deleted, which removes the group boxes
    // together with their own child editors. The pointers below are cleared because they pointed
    // into those deleted widgets.
    for (QWidget* child : m_fields->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    m_memberPanel = nullptr;
    m_lvMode = nullptr;
    m_lvTotal = nullptr;
    // The binding must exist before bindAll, which binds every editor through it. refresh then
    // loads the row's values into those editors.
    m_binding = std::make_unique<FormBinding>(*m_set);
    bindAll();
    m_binding->refresh();
}

void BillingSettingsForm::bindAll()
{
    FormBinding& b = *m_binding;
    // The outer layout is installed on the fields widget and splits it into two columns of equal
    // stretch.
    auto* outer = new QHBoxLayout(m_fields);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    outer->addLayout(left, 1);
    outer->addLayout(right, 1);

    auto* general = new QGroupBox(QStringLiteral("Allgemein"));
    auto* g = new QFormLayout(general);
    FormFields f(b, g);
    f.add(QStringLiteral("Delegierte pro 100 Mitglieder"), numberBox(), QStringLiteral("DELP100"));
    f.add(QStringLiteral("Mahnfrist 1:"), daysBox(3650), QStringLiteral("MAHNFRIST1"));
    f.add(QStringLiteral("Mahnfrist 2:"), daysBox(3650), QStringLiteral("MAHNFRIST2"));
    // The label has no field; it only explains that both reminder periods count in days from the
    // payment due date.
    g->addRow(new QLabel(m_level == Level::Club ? QStringLiteral("Tage ab Zahlungsziel")
                                                : QStringLiteral("(Tage ab Zahlungsziel)")));
    f.check(QStringLiteral("In Rechnungspositionen jeweils Jahresbezug anhängen:"), QStringLiteral("APPEND_JAHR"));
    left->addWidget(general);

    // Lease, garden house and property tax: on the club level a panel of the members' presets.
    auto* lease = new QGroupBox(m_level == Level::Club ? QStringLiteral("Pacht, Laube, Grundsteuer, Wasser und Energie")
                                                       : QStringLiteral("Pacht, Laube und Grundsteuer"));
    auto* leaseLayout = new QVBoxLayout(lease);
    auto* l = new QFormLayout;
    l->setRowWrapPolicy(QFormLayout::WrapLongRows);
    leaseLayout->addLayout(l);
    FormFields lf(b, l);
    const bool club = m_level == Level::Club;
    QComboBox* leaseBox =
        letterBox({QStringLiteral("Flurstücksbezogen"), QStringLiteral("Pauschaler Pachtzins (Durchschnitt)")});
    // These boxes are bound by data, not text, so the stored letter (F or P) matches the defaults
    // that open writes.
    b.bind(leaseBox, QStringLiteral("MODUS_PACHTZINS"), ComboStores::Data);
    l->addRow(QStringLiteral("Abrechnungsmodus Pacht"), leaseBox);
    const QStringList publicModes =
        club ? QStringList{QStringLiteral("G: gleicher Betrag pro Parzelle"),
                           QStringLiteral("P: proportional zur Fläche der Parzelle(n)"),
                           QStringLiteral("M: gleicher Betrag pro Mitglied mit Parzelle(n)")}
             : QStringList{QStringLiteral("Gleich f. jede Parzelle"), QStringLiteral("Proportional zur Fläche")};
    QComboBox* publicBox = letterBox(publicModes);
    b.bind(publicBox, QStringLiteral("MODUS_PACHTZINS_OEFF"), ComboStores::Data);
    l->addRow(QStringLiteral("Abrechnungsmodus Pacht f. öffentl. Bereich:"), publicBox);
    m_lvMode = letterBox(club ? QStringList{QStringLiteral("Detaillierte LV"), QStringLiteral("Einfach-LV")}
                              : QStringList{QStringLiteral("Detailliert"), QStringLiteral("Einfach")});
    m_lvMode->setObjectName(QStringLiteral("cbABRMODUS_LV"));
    b.bind(m_lvMode, QStringLiteral("ABRMODUS_LV"), ComboStores::Data);
    l->addRow(QStringLiteral("Abrechnungsmodus Laubenversicherung:"), m_lvMode);
    // A mode change immediately shows or hides the total-only check box.
    connect(m_lvMode, &QComboBox::currentIndexChanged, this, [this] { modeChanged(); });
    if (club) {
        // This check box exists only on the club level, and m_lvTotal stays null otherwise.
        m_lvTotal = lf.check(QStringLiteral("Laubenversicherung nur als Gesamtbetrag berechnen:"),
                             QStringLiteral("LV_ALS_SUMME"));
        m_lvTotal->setToolTip(QStringLiteral("Erfordert die Kostenart 2500"));
    }
    lf.add(QStringLiteral("Grundst. A wird  nur bis einschl. der Laubenfläche (m²) berechnet:"), numberBox(),
           QStringLiteral("LIM_FLAECHE_LAUBE"));
    lf.check(QStringLiteral("Grundsteuer A durch Programm berechnen lassen."), QStringLiteral("CALC_GSA"));
    lf.check(QStringLiteral("Grundsteuer B durch Programm berechnen lassen."), QStringLiteral("CALC_GSB"));
    QList<QGroupBox*> consumption;
    if (club) {
        lf.money(QStringLiteral("Grundst. A des Vereins lt. Steuerbescheid:"), QStringLiteral("GSA_GES"))->setDecimals(2);
        // The suffix builds the column names for each group. WASSER, for example, gives
        // VORSCH_WASSER, VORSCH_MODE_WASSER, HZ_WASSER, AZ_WASSER_VON and AZ_WASSER_BIS, which
        // matches the defaults open sets for a new row.
        for (const auto& [caption, suffix] : {std::pair{QStringLiteral("Wasserabrechnung"), QStringLiteral("WASSER")},
                                              std::pair{QStringLiteral("Energieabrechnung"), QStringLiteral("ENERGIE")}}) {
            auto* box = new QGroupBox(caption);
            auto* form = new QFormLayout(box);
            FormFields w(b, form);
            w.add(QStringLiteral("Vorschuss in % des Verbrauchs:"), daysBox(100), QStringLiteral("VORSCH_") + suffix);
            QComboBox* basis = letterBox({QStringLiteral("B: aus letzter Rechnung"), QStringLiteral("O: noch offen")});
            b.bind(basis, QStringLiteral("VORSCH_MODE_") + suffix, ComboStores::Data);
            form->addRow(QStringLiteral("Bezugsbasis Vorschuss: Verbrauch "), basis);
            w.check(QStringLiteral("Gesamtverbrauch über Hauptzähler: "), QStringLiteral("HZ_") + suffix);
            w.date(QStringLiteral("Abrechnungszeitraum von:"), QStringLiteral("AZ_") + suffix + QStringLiteral("_VON"));
            w.date(QStringLiteral("bis:"), QStringLiteral("AZ_") + suffix + QStringLiteral("_BIS"));
            consumption.append(box);
        }
        // On the club level the lease group itself becomes the member panel and moves to the right
        // column. On the federation level it stays in the left column, and m_memberPanel remains
        // null.
        m_memberPanel = lease;
        m_memberPanel->setObjectName(QStringLiteral("PanelMitglieder"));
        right->addWidget(lease);
    } else {
        lf.check(QStringLiteral("Beiträge anhand der Parzellen berechnen (Verbandsversion):"),
                 QStringLiteral("PARZELLENBEITRAG"));
        left->addWidget(lease);
    }

    if (club) {
        auto* hours = new QGroupBox(QStringLiteral("Pflichtstundenabrechnung"));
        auto* h = new QFormLayout(hours);
        FormFields hf(b, h);
        hf.date(QStringLiteral("Abrechnungszeitraum von:"), QStringLiteral("AZ_PFSTUNDEN_VON"));
        hf.date(QStringLiteral("bis:"), QStringLiteral("AZ_PFSTUNDEN_BIS"));
        hf.add(QStringLiteral("Zu leistende Stunden (Sollstunden):"), numberBox(9999), QStringLiteral("SOLL_PFLICHTSTUNDEN"));
        left->addWidget(hours);
    }
    // Water and energy belong to the members' panel: they come and go with it.
    for (QGroupBox* box : consumption) {
        // The consumption list is filled only on the club level, so on the federation level this
        // loop adds nothing.
        box->setParent(m_memberPanel);
        leaseLayout->addWidget(box);
    }
    left->addStretch(1);
    right->addStretch(1);
}

void BillingSettingsForm::modeChanged()
{
    // The total-only choice belongs to the detailed mode.
    if (m_lvTotal && m_lvMode)
        m_lvTotal->setVisible(m_lvMode->currentText().startsWith(QLatin1Char('D')));
}

bool BillingSettingsForm::save()
{
    // With nothing open there is nothing to save, and this counts as success.
    if (!isOpen())
        return true;
    // If the editors' values cannot be posted into the row, nothing reaches the database.
    if (!m_binding->post())
        return false;
    const QString table = m_level == Level::Club ? QStringLiteral("T_ABRVORG_VE") : QStringLiteral("T_ABRVORG_VB");
    bool saved = true;
    if (m_set->hasChanges()) {
        // Changes are written to the table that matches the level inside one reported unit of
        // work. Only after success is the change log merged, so the same changes are not applied
        // again on the next save.
        saved = UnitOfWork::runReported(
            m_context.mainDatabase(), [&](db::Transaction& t) { Resolver::applyUpdates(t, table, *m_set); },
            m_context.prompter());
        if (saved)
            m_set->mergeChangeLog();
    }
    // The page goes on with the row, saved or with what was typed.
    if (!m_set->isEmpty())
        m_binding->edit();
    return saved;
}

void BillingSettingsForm::close()
{
    if (m_set && m_set->isEditing())
        m_set->cancel();
    // The binding is released before the set it refers to.
    m_binding.reset();
    m_set.reset();
    if (m_fields) {
        delete m_fields->layout();
        // Editors are deleted the same way as in build. The pointers below are cleared so that
        // setMemberPanelVisible and modeChanged see no deleted widgets.
        for (QWidget* child : m_fields->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
        m_fields->setEnabled(false);
    }
    m_memberPanel = nullptr;
    m_lvMode = nullptr;
    m_lvTotal = nullptr;
}

} // namespace qel
