/*
 * Input helpers for the meter dialogs: an event filter that turns Enter into a step to the next
 * usable field and, after the last one, into a press of OK, plus a four-digit year edit with
 * functions to read and show its value. The filter is installed on each given field when it is
 * constructed. Fields are held as QPointer, so fields deleted later become null and are passed
 * over.
 */
#include "members_plots/ui/MeterDialogSupport.h"

#include <QEvent>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace qel {

EnterMovesOn::EnterMovesOn(QList<QWidget*> fields, QPushButton* ok, QObject* parent) : QObject(parent), m_ok(ok)
{
    // Only the fields given here are watched; widgets added to the dialog later are not.
    for (QWidget* field : fields) {
        m_fields << field;
        field->installEventFilter(this);
    }
}

bool EnterMovesOn::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Only a plain Enter, or Enter on the keypad, is handled; Enter with Shift, Ctrl or Alt passes
    // on unchanged.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() & ~Qt::KeypadModifier)
        return QObject::eventFilter(watched, event);
    // If a widget appears twice in the list, its last position counts.
    int index = -1;
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i) == watched)
            index = i;
    if (index < 0)
        return QObject::eventFilter(watched, event);
    // The next field that takes input; past the last one, OK.
    for (int i = index + 1; i < m_fields.size(); ++i) {
        QWidget* next = m_fields.at(i);
        // Hidden, disabled or deleted fields are skipped.
        if (next && next->isVisible() && next->isEnabled()) {
            next->setFocus(Qt::TabFocusReason);
            if (auto* edit = qobject_cast<QLineEdit*>(next))
                edit->selectAll();
            return true;
        }
    }
    // After the last field, Enter is consumed even when OK is disabled, so it then does nothing.
    if (m_ok && m_ok->isEnabled()) {
        // The field is left first, as a click on OK would leave it.
        m_ok->setFocus(Qt::TabFocusReason);
        m_ok->click();
    }
    return true;
}

QLineEdit* NewYearEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    // The validator accepts 0 to 9999, and the maximum length keeps the text to four characters.
    edit->setValidator(new QIntValidator(0, 9999, edit));
    edit->setMaxLength(4);
    edit->setMaximumWidth(80);
    return edit;
}

int YearOf(const QLineEdit& edit)
{
    // Empty or non-numeric text gives 0, the value for "no year".
    return edit.text().trimmed().toInt();
}

void ShowYear(QLineEdit& edit, int year)
{
    // A year of 0 or below shows an empty edit.
    edit.setText(year > 0 ? QString::number(year) : QString());
}

} // namespace qel
