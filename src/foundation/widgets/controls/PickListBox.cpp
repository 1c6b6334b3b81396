#include "foundation/widgets/controls/PickListBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QStringListModel>

namespace qel {

QComboBox* makePickListBox(QWidget* parent, int popupWidth)
{
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // A completer would put whole list entries ("12345, Ort") into the field's edit.
    box->setCompleter(nullptr);
    box->setMaxVisibleItems(20);
    // Sized for a short entry; the layouts give it the room there is.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
    box->view()->setMinimumWidth(popupWidth);
    box->setModel(new QStringListModel(box));
    return box;
}

void setPickListEntries(QComboBox* box, const QStringList& entries)
{
    const QString text = box->currentText();
    const bool blocked = box->blockSignals(true);
    static_cast<QStringListModel*>(box->model())->setStringList(entries);
    box->setCurrentIndex(-1);
    box->setEditText(text);
    box->blockSignals(blocked);
}

} // namespace qel
