#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>
#include <QWidget>

namespace qel::test {

// Types `text` into `widget` key by key, as a user does: a widget that reads while typing sees
// every text on the way (an edit with a selection replaces it with the first key).
inline void typeKeys(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

// Types `text` over the whole text of `edit`, key by key.
inline void retypeKeys(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    typeKeys(edit, text);
}

} // namespace qel::test
