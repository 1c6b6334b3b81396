#pragma once

// Driving form widgets as a user would, without a display: key events go through the
// widgets' own handlers, so the signals the binding listens to are the real ones.

#include "QtPrinters.h"

#include <QApplication>
#include <QComboBox>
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

} // namespace qel::test
