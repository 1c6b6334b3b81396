#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QDialog;

namespace qel {

// Escape on a form asks "Änderungen verwerfen?" first when the form holds input; "Nein" keeps
// the form open with its input, "Ja" lets Escape close it. Escape otherwise closes a dialog and
// drops what was typed, whatever widget has the focus. An Escape that closes an open list
// (KeepEscapeInPopups) closes only the list and asks nothing.
class EscapeQuestion : public QObject {
public:
    // Asks when `hasChanges` says so. Lives as long as `owner` (the form when null).
    EscapeQuestion(QDialog& form, std::function<bool()> hasChanges, QObject* owner = nullptr);

    // For a form whose fields are bound to no record: asks when a field (line edit, choice,
    // check box, spin box, text) shows another value than when the form was shown.
    static void askOnChangedFields(QDialog& form);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Answer { None, Keep, Discard };
    QPointer<QDialog> m_form;
    std::function<bool()> m_hasChanges;
    Answer m_answer = Answer::None;
};

// The values a form's fields show, in the order of its widgets.
QStringList FieldValues(const QWidget& form);

} // namespace qel
