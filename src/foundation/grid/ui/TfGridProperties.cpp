/*
 * Edits the grid's column layout through a working list, m_columns, that covers every field of the
 * frame's record set. fill rebuilds that list from the frame's current columns, appends fields the
 * layout lacks with default settings, pushes the result to the grid and refills the checkable
 * list. m_copy holds the state from when the dialog opened, so Cancel can restore it. The editor
 * widgets act on the entry at m_current, and showEntry loads them from that entry. m_updating is
 * raised while code sets ticks or editor values, so the change signals this causes are not taken
 * for user edits.
 */
#include "foundation/grid/ui/TfGridProperties.h"

#include "foundation/grid/GridColors.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qel {

TfGridProperties::TfGridProperties(TfrTabG& frame, QWidget* parent) : QDialog(parent), m_frame(frame)
{
    setWindowTitle(QStringLiteral("Gittereigenschaften"));

    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* standard = new QPushButton(QStringLiteral("Standardwerte"), this);
    standard->setToolTip(QStringLiteral("Löschte alle Einstellungen und liest Spaltenwerte komplett neu ein"));
    m_all = new QCheckBox(QStringLiteral("Alle Markieren/Markierung löschen"), this);
    auto* top = new QHBoxLayout;
    top->addWidget(cancel);
    top->addWidget(ok);
    top->addWidget(standard);
    top->addStretch(1);
    top->addWidget(m_all);

    m_list = new QListWidget(this);
    m_title = new QLineEdit(this);
    m_swatch = new QFrame(this);
    m_swatch->setFrameShape(QFrame::Box);
    m_swatch->setMinimumSize(40, 20);
    m_swatch->setAutoFillBackground(true);
    auto* colorButton = new QPushButton(QStringLiteral("..."), this);
    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(m_swatch);
    colorRow->addWidget(colorButton);
    colorRow->addStretch(1);
    m_alignment = new QComboBox(this);
    m_alignment->addItems({QStringLiteral("Links"), QStringLiteral("Rechts"), QStringLiteral("Zentriert")});
    m_width = new QSpinBox(this);
    // The 0 to 400 range matches the clamp in setColumnWidth.
    m_width->setRange(0, 400);
    m_fixed = new QSpinBox(this);
    // The 0 to 6 range matches the clamp in setFixedColumns.
    m_fixed->setRange(0, 6);
    m_numberGroup = new QGroupBox(QStringLiteral("Zahlenformat"), this);
    m_decimals = new QSpinBox(m_numberGroup);
    m_thousands = new QCheckBox(QStringLiteral("Tausendertrennzeichen"), m_numberGroup);
    auto* numberForm = new QFormLayout(m_numberGroup);
    numberForm->addRow(QStringLiteral("Nachkommastellen:"), m_decimals);
    numberForm->addRow(m_thousands);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Titel:"), m_title);
    form->addRow(QStringLiteral("Farbe:"), colorRow);
    form->addRow(QStringLiteral("Ausrichtung:"), m_alignment);
    form->addRow(QStringLiteral("Spaltenbreite (in Pixeln):"), m_width);
    form->addRow(QStringLiteral("Anzahl fixierter Spalten:"), m_fixed);
    form->addRow(m_numberGroup);
    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addWidget(m_list, 1);
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body, 1);

    connect(ok, &QPushButton::clicked, this, &TfGridProperties::okClick);
    connect(cancel, &QPushButton::clicked, this, &TfGridProperties::cancelClick);
    connect(standard, &QPushButton::clicked, this, &TfGridProperties::standardClick);
    connect(m_all, &QCheckBox::toggled, this, &TfGridProperties::setAllVisible);
    connect(m_list, &QListWidget::currentRowChanged, this, &TfGridProperties::selectEntry);
    // Ticks set by code happen under m_updating and are ignored here; only user clicks reach
    // setEntryVisible.
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!m_updating)
            setEntryVisible(m_list->row(item), item->checkState() == Qt::Checked);
    });
    // textEdited fires only for typing, not for setText in showEntry, so no m_updating check is
    // needed; the same holds for activated below.
    connect(m_title, &QLineEdit::textEdited, this, &TfGridProperties::setTitle);
    connect(m_alignment, &QComboBox::activated, this, &TfGridProperties::setAlignment);
    connect(m_width, &QSpinBox::valueChanged, this, [this](int w) {
        if (!m_updating)
            setColumnWidth(w);
    });
    // The fixed-column count goes to the grid only once editing finishes, not on every step.
    connect(m_fixed, &QSpinBox::editingFinished, this, [this] { setFixedColumns(m_fixed->value()); });
    connect(m_decimals, &QSpinBox::valueChanged, this, [this](int d) {
        if (!m_updating)
            setNumberFormat(m_thousands->isChecked(), d);
    });
    connect(m_thousands, &QCheckBox::toggled, this, [this](bool t) {
        if (!m_updating)
            setNumberFormat(t, m_decimals->value());
    });
    connect(colorButton, &QPushButton::clicked, this, [this] {
        // Nothing can be coloured before an entry is selected.
        if (m_current < 0)
            return;
        const QColor start = toQColor(m_columns[size_t(m_current)].Color);
        // When the entry has no valid colour, the picker opens on white; a cancelled picker
        // returns an invalid colour and changes nothing.
        const QColor chosen = QColorDialog::getColor(start.isValid() ? start : QColor(Qt::white), this);
        if (chosen.isValid())
            setColor(toWinColor(chosen));
    });

    fill(true);
}

void TfGridProperties::fill(bool keepCopy)
{
    m_fixed->setValue(m_frame.fixedColumns());
    const RecordSet& set = m_frame.CD();
    m_columns.clear();
    for (const GridColumnDef& c : m_frame.currentColumns()) {
        // Columns whose field name is not in the record set are left out.
        const int field = set.fieldIndex(c.fieldName);
        if (field >= 0)
            m_columns.push_back(T_EditColumn::fromColumn(c, set.field(field)));
    }
    // Only the call from the constructor stores m_copy; fill(false) after Standardwerte leaves it
    // as it was.
    if (keepCopy)
        m_copy = m_columns;
    // Fields the layout dropped come back as entries at the end.
    for (const FieldDef& f : set.fields()) {
        // Names compare case-insensitively, so "Name" and "NAME" count as the same field.
        const bool known = std::any_of(m_columns.begin(), m_columns.end(), [&](const T_EditColumn& e) {
            return e.FieldName.compare(f.name, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            m_columns.push_back(T_EditColumn::fromColumn(defaultColumn(f), f));
    }
    // The grid receives the whole list at once, appended fields included.
    applyToGrid(m_columns);
    // m_updating keeps itemChanged quiet while the items are created and ticked.
    m_updating = true;
    m_list->clear();
    for (const T_EditColumn& e : m_columns) {
        auto* item = new QListWidgetItem(e.FieldName, m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(e.visible ? Qt::Checked : Qt::Unchecked);
    }
    m_updating = false;
    // With no entries, selectEntry(-1) returns at once and m_current stays -1, so every editor
    // does nothing.
    m_current = -1;
    selectEntry(m_columns.empty() ? -1 : 0);
}

void TfGridProperties::applyToGrid(const T_ColArray& columns)
{
    std::vector<GridColumnDef> defs;
    for (const T_EditColumn& e : columns)
        defs.push_back(e.toColumn());
    m_frame.applyColumns(defs);
}

void TfGridProperties::selectEntry(int index)
{
    // Out-of-range indices, including -1, leave the selection as it was.
    if (index < 0 || index >= int(m_columns.size()))
        return;
    m_current = index;
    // setCurrentRow emits currentRowChanged, which calls this slot again; by then the rows match,
    // so the call goes no deeper.
    if (m_list->currentRow() != index)
        m_list->setCurrentRow(index);
    showEntry();
}

void TfGridProperties::showEntry()
{
    // Requires a valid m_current; every caller ensures one.
    const T_EditColumn& e = m_columns[size_t(m_current)];
    m_updating = true;
    m_title->setText(e.Titel);
    m_width->setValue(e.width);
    // The index follows the combo's order: 0 Links, 1 Rechts, 2 Zentriert.
    m_alignment->setCurrentIndex(e.alignment);
    QPalette p = m_swatch->palette();
    const QColor c = toQColor(e.Color);
    // An entry without a valid colour shows a white swatch.
    p.setColor(QPalette::Window, c.isValid() ? c : QColor(Qt::white));
    m_swatch->setPalette(p);
    m_numberGroup->setVisible(e.IsNumeric);
    // The maximum is set before the value, so the new value is not clamped to the previous entry's
    // maximum.
    m_decimals->setMaximum(e.maxDecimals());
    m_decimals->setValue(e.decimals());
    m_thousands->setChecked(e.thousands());
    m_updating = false;
}

void TfGridProperties::setTitle(const QString& title)
{
    if (m_current >= 0)
        m_columns[size_t(m_current)].Titel = title;
}

void TfGridProperties::setAlignment(int alignment)
{
    if (m_current >= 0)
        m_columns[size_t(m_current)].alignment = std::clamp(alignment, 0, 2);
}

void TfGridProperties::setColumnWidth(int width)
{
    if (m_current >= 0)
        m_columns[size_t(m_current)].width = std::clamp(width, 0, 400);
}

void TfGridProperties::setColor(WinColor color)
{
    if (m_current < 0)
        return;
    m_columns[size_t(m_current)].Color = color;
    // showEntry repaints the swatch from the stored colour.
    showEntry();
}

void TfGridProperties::setEntryVisible(int index, bool visible)
{
    if (index < 0 || index >= int(m_columns.size()))
        return;
    m_columns[size_t(index)].visible = visible;
    // Ticking under m_updating keeps itemChanged from calling back into this method.
    m_updating = true;
    m_list->item(index)->setCheckState(visible ? Qt::Checked : Qt::Unchecked);
    m_updating = false;
    // Visibility reaches the grid at once, while the other settings wait for OK.
    applyVisibility(index);
}

void TfGridProperties::applyVisibility(int index)
{
    // A column the grid does not know (-1) is skipped.
    const int column = m_frame.ColumnByName(m_columns[size_t(index)].FieldName);
    if (column >= 0)
        m_frame.Grid()->setColumnHidden(column, !m_columns[size_t(index)].visible);
}

void TfGridProperties::setNumberFormat(bool thousands, int decimals)
{
    // Ignored for non-numeric entries, whose number group is hidden anyway.
    if (m_current < 0 || !m_columns[size_t(m_current)].IsNumeric)
        return;
    m_columns[size_t(m_current)].setNumberFormat(thousands, decimals);
    // showEntry reloads the editors from the entry, so they show what it stored.
    showEntry();
}

void TfGridProperties::setFixedColumns(int count)
{
    // The spin box is updated too, so a call from code shows the same count the frame gets.
    m_fixed->setValue(count);
    m_frame.setFixedColumns(std::clamp(count, 0, 6));
}

void TfGridProperties::setAllVisible(bool visible)
{
    // Each entry goes through setEntryVisible, so the list ticks and the grid columns follow.
    for (int i = 0; i < int(m_columns.size()); ++i)
        setEntryVisible(i, visible);
}

bool TfGridProperties::numberGroupVisible() const
{
    // isHidden, unlike isVisible, does not depend on whether the dialog itself is shown.
    return !m_numberGroup->isHidden();
}

bool TfGridProperties::thousandsShown() const
{
    return m_thousands->isChecked();
}

int TfGridProperties::decimalsShown() const
{
    return m_decimals->value();
}

int TfGridProperties::maxDecimalsShown() const
{
    return m_decimals->maximum();
}

bool TfGridProperties::entryTicked(int index) const
{
    // Null-checked, so an out-of-range index returns false.
    return m_list->item(index) && m_list->item(index)->checkState() == Qt::Checked;
}

void TfGridProperties::okClick()
{
    // Titles, widths, colours, alignments and number formats reach the grid only here.
    applyToGrid(m_columns);
    accept();
}

void TfGridProperties::cancelClick()
{
    // Restores the opening state, including visibility changes already shown in the grid.
    m_columns = m_copy;
    applyToGrid(m_columns);
    reject();
}

void TfGridProperties::standardClick()
{
    if (prompter().confirm(QStringLiteral("Es werden alle individuellen Einstellungen gelöscht\nund die "
                                          "Standardwerte wiederhergestellt!\nAusführen ?"))) {
        // The frame resets its columns first, so fill reads the defaults.
        m_frame.DefaultColumns();
        fill(false);
    }
    // Rejects whether or not the user confirmed; cancelClick is not called, so after a confirmed
    // reset the defaults stay in place.
    reject();
}

} // namespace qel
