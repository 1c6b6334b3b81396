/*
 * Each helper makes an editor, passes it to the FormBinding with its field name, and then adds it
 * to the QFormLayout under its label, so binding and layout happen in one call. The header
 * templates add, withButton and frame follow the same order: bind first, then add the row.
 * FieldRow, FieldColumn and TwoColumnPage are free layout helpers that bind nothing. The binding
 * is held by reference and the layout by raw pointer, so both must outlive the FormFields object.
 */
#include "foundation/forms/FormFields.h"

#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/widgets/controls/MoneyEdit.h"
#include "foundation/widgets/controls/TDBJNCheckBox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace qel {

// Neither the binding nor the layout is owned here; the object only remembers where to bind and
// where to put the rows.
FormFields::FormFields(FormBinding& binding, QFormLayout* layout) : m_binding(binding), m_layout(layout) {}

void FormFields::addRow(const QString& label, QWidget* widget)
{
    // With an empty label the widget goes through QFormLayout::addRow(QWidget*) and spans both
    // columns. check() and frame() use this for widgets that carry their own caption.
    if (label.isEmpty())
        m_layout->addRow(widget);
    else
        m_layout->addRow(label, widget);
}

QLineEdit* FormFields::text(const QString& label, const QString& field)
{
    // The editor is made without a parent; adding it to the layout reparents it to the layout's
    // widget once the layout sits on one.
    return add(label, new QLineEdit, field);
}

QPlainTextEdit* FormFields::memo(const QString& label, const QString& field)
{
    return add(label, new QPlainTextEdit, field);
}

DateEdit* FormFields::date(const QString& label, const QString& field)
{
    return add(label, new DateEdit, field);
}

MoneyEdit* FormFields::money(const QString& label, const QString& field)
{
    return add(label, new MoneyEdit, field);
}

QSpinBox* FormFields::integer(const QString& label, const QString& field, int minimum, int maximum)
{
    // The range is set before the box is bound, and QSpinBox clamps every value to its range. A
    // field value above `maximum` therefore shows as the maximum, never beyond it.
    auto* edit = new QSpinBox;
    edit->setRange(minimum, maximum);
    return add(label, edit, field);
}

TDBJNCheckBox* FormFields::check(const QString& caption, const QString& field)
{
    // The caption goes into the box itself, so the row below has no label column.
    auto* box = new TDBJNCheckBox(caption);
    // The cast makes the QCheckBox overload of bind the explicit choice; it compiles only because
    // TDBJNCheckBox derives from QCheckBox.
    m_binding.bind(static_cast<QCheckBox*>(box), field);
    m_layout->addRow(box);
    return box;
}

QComboBox* FormFields::choice(const QString& label, const QString& field, const QStringList& items)
{
    // The entries are filled in before the bind, and the default ComboStores::Text means the field
    // holds the chosen entry's text.
    auto* box = new QComboBox;
    box->addItems(items);
    m_binding.bind(box, field);
    addRow(label, box);
    return box;
}

QWidget* FieldRow(QWidget* field, QWidget* beside)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    // Zero margins keep the composite row aligned with the plain editors in the same form layout.
    layout->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 gives all spare width to `field`, while `beside` keeps its size hint. The new row
    // widget owns both through its layout.
    layout->addWidget(field, 1);
    layout->addWidget(beside);
    return row;
}

QFormLayout* FieldColumn(QWidget* parent, QFormLayout::FieldGrowthPolicy growth)
{
    // Constructed with `parent`, the layout is installed on it at once; widgets added later become
    // its children.
    auto* layout = new QFormLayout(parent);
    layout->setFieldGrowthPolicy(growth);
    return layout;
}

// Members are initialized in declaration order, and `page` is declared before `left` and `right`.
// The two columns therefore get a parent that already exists. `page` itself has no parent until
// the form takes it.
TwoColumnPage::TwoColumnPage() : page(new QWidget), left(new QWidget(page)), right(new QWidget(page))
{
    auto* columns = new QHBoxLayout(page);
    columns->addWidget(left, 1);
    // Equal stretch factors give each column half of the page's width.
    columns->addWidget(right, 1);
}

} // namespace qel
