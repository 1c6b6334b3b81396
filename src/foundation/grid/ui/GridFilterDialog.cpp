/*
 * Builds a dialog with one pattern edit per grid column, prefilled from the current conditions and
 * placed in a scrolling form, and turns the non-empty patterns back into filter conditions.
 * m_edits pairs each column's field name with its edit in column order; conditions() and
 * patternEdit() read it, so they work before and after exec().
 */
#include "foundation/grid/ui/GridFilterDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qel {

GridFilterDialog::GridFilterDialog(const std::vector<GridColumnDef>& columns, const FilterConditions& current,
                                   QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Filter Einstellungen"));
    auto* form = new QFormLayout;
    for (const GridColumnDef& c : columns) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(c.fieldName);
        // Field names match case-insensitively; if several conditions name the same field, the
        // last one's pattern is the one left in the edit.
        for (const FilterCondition& f : current)
            if (f.field.compare(c.fieldName, Qt::CaseInsensitive) == 0)
                edit->setText(f.pattern);
        // A column without a title is labelled with its field name.
        form->addRow(c.title.isEmpty() ? c.fieldName : c.title, edit);
        m_edits.emplace_back(c.fieldName, edit);
    }
    auto* inner = new QWidget;
    inner->setLayout(form);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(inner);
    scroll->setWidgetResizable(true);
    auto* hint = new QLabel(QStringLiteral("Platzhalter: % für beliebigen Text, _ für ein Zeichen"), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Reset, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    buttons->button(QDialogButtonBox::Reset)->setText(QStringLiteral("Filter löschen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Reset only empties the edits and keeps the dialog open; OK after it yields no conditions,
    // which clears the filter.
    connect(buttons->button(QDialogButtonBox::Reset), &QPushButton::clicked, this, [this] {
        for (auto& [name, edit] : m_edits)
            edit->clear();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addWidget(hint);
    layout->addWidget(buttons);
}

FilterConditions GridFilterDialog::conditions() const
{
    FilterConditions result;
    for (const auto& [name, edit] : m_edits)
        if (!edit->text().isEmpty())
            result.push_back(FilterCondition{name, edit->text()});
    return result;
}

QLineEdit* GridFilterDialog::patternEdit(const QString& field) const
{
    for (const auto& [name, edit] : m_edits)
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return edit;
    // Null when the field is not one of the dialog's columns.
    return nullptr;
}

} // namespace qel
