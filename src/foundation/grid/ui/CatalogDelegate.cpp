/*
 * Edits cells that the GridTableModel binds to a catalog in an editable combo box filled with the
 * catalog's values. All other cells get the standard editor. The object name marks these combos,
 * so that the event filter on their line edit acts only on them: Enter commits and closes the
 * editor once.
 */
#include "foundation/grid/ui/CatalogDelegate.h"

#include "foundation/grid/GridTableModel.h"

#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>

namespace qel {

namespace {

const QString kEditorName = QStringLiteral("CatalogEditor");

// Returns null when the model is no GridTableModel or the model has no catalog for this cell.
const QStringList* catalogAt(const QModelIndex& index)
{
    const auto* model = qobject_cast<const GridTableModel*>(index.model());
    return model ? model->catalogAt(index) : nullptr;
}

} // namespace

QWidget* CatalogDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QStringList* catalog = catalogAt(index);
    if (!catalog)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* box = new QComboBox(parent);
    box->setObjectName(kEditorName);
    box->setEditable(true);
    // Typed text is never added to the list; it still reaches setModelData as currentText.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(*catalog);
    // Typing completes in place from the catalog, so a few letters and Enter are enough.
    box->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    box->completer()->setCompletionMode(QCompleter::InlineCompletion);
    // createEditor is const, but installing the delegate as an event filter needs a non-const
    // object.
    box->lineEdit()->installEventFilter(const_cast<CatalogDelegate*>(this));
    return box;
}

void CatalogDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor); box && catalogAt(index)) {
        const QString value = index.data(Qt::EditRole).toString().trimmed();
        // MatchFixedString compares without case, so "berlin" selects "Berlin". Text that is not
        // in the list stays as typed.
        const int row = box->findText(value, Qt::MatchFixedString);
        if (row >= 0)
            box->setCurrentIndex(row);
        else
            box->setEditText(value);
        // A typed character that opened the editor replaces the value, as in other cells.
        box->lineEdit()->selectAll();
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void CatalogDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor); box && catalogAt(index)) {
        const QString text = box->currentText();
        // An unchanged text is not written, so merely opening and leaving the editor causes no
        // setData.
        if (text != index.data(Qt::EditRole).toString())
            model->setData(index, text, Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

bool CatalogDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* edit = qobject_cast<QLineEdit*>(watched);
        auto* box = edit ? qobject_cast<QComboBox*>(edit->parentWidget()) : nullptr;
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && box && box->objectName() == kEditorName) {
            // The line edit keeps Enter for itself while a completion is shown: the value is
            // taken here, once.
            emit commitData(box);
            emit closeEditor(box, QAbstractItemDelegate::NoHint);
            // Returning true consumes the key, so Enter is not handled a second time by the line
            // edit or the view.
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

} // namespace qel
