#pragma once

#include <QStyledItemDelegate>

namespace qel {

// The grid's cell editor: a column bound to a catalog is edited in a list of the catalog's
// values (typing completes from the list; what is not in it is refused by the model), every
// other column in the standard editor.
class CatalogDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace qel
