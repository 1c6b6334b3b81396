#pragma once

// Driving form widgets as a user would, without a display: key events go through the
// widgets' own handlers, so the signals the binding listens to are the real ones.

#include "QtPrinters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace qel::test {

inline void pressKey(QWidget* widget, int key, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(widget, &release);
}

// Replaces the whole text of a line edit (or an editable combo box) by typing.
inline void typeText(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    if (text.isEmpty())
        pressKey(edit, Qt::Key_Delete);
    else
        pressKey(edit, 0, text);
}

inline void typeText(QComboBox* box, const QString& text)
{
    typeText(box->lineEdit(), text);
}

inline void typeText(QPlainTextEdit* edit, const QString& text)
{
    edit->selectAll();
    if (text.isEmpty())
        pressKey(edit, Qt::Key_Delete);
    else
        pressKey(edit, 0, text);
}

// Picks an entry of a combo box's list as a user would (the box emits activated).
inline void pickEntry(QComboBox* box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Lets the events of a moment run: a button's shortcut clicks it a moment later, as the eye
// sees it pressed.
inline void waitAMoment()
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Escape on the active form, as the keyboard delivers it: a key press sent to a widget is first
// offered to the shortcuts (the cancel button's Escape runs when nothing takes the key).
inline bool pressEscape(QDialog& form, QWidget* focus)
{
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    QCoreApplication::processEvents();
    if (QApplication::activeWindow() != &form)
        return false;
    pressKey(focus, Qt::Key_Escape);
    waitAMoment();
    return true;
}

// Types into the first editable line of a shown dialog that takes "7" (a check box when none
// does) and
// presses Escape twice: "Nein" to the question keeps the dialog and its input, "Ja" closes it.
// `answer` queues the prompter's answer; false when the dialog has nothing to type into or
// did not become the active window.
template <typename QueueAnswer>
bool escapeAsksBeforeDroppingInput(QDialog& dialog, QueueAnswer answer, bool& keptOpen, bool& closedAfterYes)
{
    dialog.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents(); // the shown values are taken
    QWidget* focus = nullptr;
    for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
        if (edit->isVisible() && edit->isEnabled() && !edit->isReadOnly()) {
            const QString before = edit->text();
            edit->setFocus();
            edit->selectAll();
            pressKey(edit, 0, QStringLiteral("7"));
            if (edit->text() != before) {
                focus = edit;
                break;
            }
        }
    if (!focus)
        for (QAbstractButton* box : dialog.findChildren<QAbstractButton*>())
            if (box->isCheckable() && box->isVisible() && box->isEnabled()) {
                box->toggle();
                focus = box;
                break;
            }
    if (!focus)
        return false;
    answer(false);
    if (!pressEscape(dialog, focus))
        return false;
    keptOpen = dialog.isVisible();
    answer(true);
    if (!pressEscape(dialog, focus))
        return false;
    closedAfterYes = !dialog.isVisible();
    return true;
}

// Opens the box's list and presses Escape in it; false when the list did not open.
inline bool escapeOnOpenList(QComboBox* box)
{
    box->showPopup();
    QCoreApplication::processEvents();
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup)
        return false;
    pressKey(popup->focusWidget() ? popup->focusWidget() : popup, Qt::Key_Escape);
    waitAMoment();
    return true;
}

} // namespace qel::test
