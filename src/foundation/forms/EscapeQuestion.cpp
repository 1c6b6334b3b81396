#include "foundation/forms/EscapeQuestion.h"

#include "foundation/interaction/Prompter.h"
#include "foundation/widgets/controls/PopupEscape.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

#include <memory>
#include <utility>

namespace qel {

EscapeQuestion::EscapeQuestion(QDialog& form, std::function<bool()> hasChanges, QObject* owner)
    : QObject(owner ? owner : &form), m_form(&form), m_hasChanges(std::move(hasChanges))
{
    form.installEventFilter(this);
    KeepEscapeInPopups();
}

bool EscapeQuestion::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: while the form is destroyed it still sends events (children removed),
    // and comparing with the guarded pointer then casts a half-destroyed object.
    const QEvent::Type type = event->type();
    if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || watched != m_form)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
        return QObject::eventFilter(watched, event);
    auto discard = [] { return prompter().confirm(QStringLiteral("Änderungen verwerfen?"), {}, true); };
    if (type == QEvent::ShortcutOverride) {
        // A key first offers itself to the shortcuts (the cancel button's Escape): the question
        // comes here, and its answer decides the key press that follows.
        m_answer = Answer::None;
        if (!m_hasChanges())
            return false;
        if (discard()) {
            m_answer = Answer::Discard;
            return false;
        }
        m_answer = Answer::Keep;
        key->accept();  // no shortcut runs; the key press is dropped below
        return true;
    }
    switch (std::exchange(m_answer, Answer::None)) {
    case Answer::Keep: return true;
    case Answer::Discard: return false;
    case Answer::None: break;
    }
    return m_hasChanges() && !discard();
}

QStringList FieldValues(const QWidget& form)
{
    QStringList values;
    for (const QWidget* w : form.findChildren<QWidget*>()) {
        if (auto* edit = qobject_cast<const QLineEdit*>(w))
            values << edit->text();
        else if (auto* box = qobject_cast<const QComboBox*>(w))
            values << box->currentText();
        else if (auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
            values << spin->text();
        else if (auto* plain = qobject_cast<const QPlainTextEdit*>(w))
            values << plain->toPlainText();
        else if (auto* text = qobject_cast<const QTextEdit*>(w))
            values << text->toPlainText();
        else if (auto* button = qobject_cast<const QAbstractButton*>(w); button && button->isCheckable())
            values << (button->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    }
    return values;
}

namespace {

// Takes the fields' values once the form is shown and filled: what differs later is input.
class ShownValues : public QObject {
public:
    explicit ShownValues(QDialog& form) : QObject(&form), m_form(&form) { form.installEventFilter(this); }
    bool changed() const { return m_taken && m_form && FieldValues(*m_form) != m_values; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched == m_form) {
            m_taken = false;
            // After the form's own show handling, which may still fill fields.
            QTimer::singleShot(0, this, [this] {
                if (m_form) {
                    m_values = FieldValues(*m_form);
                    m_taken = true;
                }
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QDialog> m_form;
    QStringList m_values;
    bool m_taken = false;
};

} // namespace

void EscapeQuestion::askOnChangedFields(QDialog& form)
{
    auto* shown = new ShownValues(form);
    new EscapeQuestion(form, [shown] { return shown->changed(); });
}

} // namespace qel
