#pragma once

#include "foundation/core/Value.h"
#include "foundation/dataset/RecordSet.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QWidget;
class QDialog;

namespace qel {

class DateEdit;
class EscapeQuestion;
class FormBinding;
class MoneyEdit;
class TNSQLComboBox;

// Checks one field's value (the edit buffer's) before the post: the message for the user, or
// an empty text when the value is fine.
using FieldCheck = std::function<QString(const Value& value)>;
// Checks the row as a whole before the post (reads the set's edit buffer).
using RowCheck = std::function<QString(const RecordSet& set)>;

// The tie between one widget and one field of the binding's RecordSet. FormBinding makes one
// per bind() call; a control of our own derives from it and is handed to FormBinding::bind.
// The binding calls show() whenever the field's value may have changed (row moved, cancel,
// a value set by code) and setEditable() when the dataset state or read-only flags change;
// the link calls write() with the user's input.
class FieldLink : public QObject {
    Q_OBJECT
public:
    FieldLink(QWidget* widget, QString field);
    ~FieldLink() override;

    QWidget* widget() const { return m_widget; }
    const QString& field() const { return m_field; }
    FormBinding* binding() const { return m_binding; }

    // Shows the value; writes made while showing are ignored by the binding.
    virtual void show(const Value& value) = 0;
    virtual void setEditable(bool editable) = 0;
    // True while show() runs (for handlers that must not write back).
    bool isShowing() const { return m_showing; }

protected:
    // The user's input for the field: puts the row into edit when it is not (auto edit) and
    // sets the value. An input the field cannot take (a bad number or date, a text too long)
    // is kept as this link's error: post() reports it, the next good input clears it.
    // Returns false when the value was not taken.
    bool write(const Value& value);
    // Input the link itself cannot read (a half-typed amount); reported by post() like the above.
    void setInputError(const QString& message);

private:
    friend class FormBinding;
    // A link whose widget is gone (destroyed before the binding) is left alone.
    bool alive() const { return !m_hadWidget || m_widget; }

    QPointer<QWidget> m_widget;
    bool m_hadWidget;
    QString m_field;
    FormBinding* m_binding = nullptr;
    bool m_showing = false;
    QString m_inputError;
};

// How a QComboBox maps its entries to the field.
enum class ComboStores {
    Text,  // the entry's text (an editable box also any typed text); unknown text shows no entry
    Data,  // the entry's item data (Qt::UserRole, e.g. "J" behind "jährlich")
};

// Binds the editors of a form to the fields of the form's RecordSet: one line per field.
//
//     FormBinding b(set, this);
//     b.bind(eName, "NAME");
//     b.bind(eGebDatum, "GEBDATUM");
//     b.bind(cbArchiv, "ARCHIVSATZ");         // a TDBJNCheckBox: "J"/"N"
//     b.addCheck("NAME", notEmpty("Bitte geben Sie einen Namen ein."));
//     okCancel->attach(b);                     // OK posts (or stays with the message), Cancel cancels
//
// Values flow both ways: every widget shows the current row's value (its edit buffer while
// editing) and follows row moves, cancel, reset and values set by code; the user's input goes
// into the edit buffer at once, putting the row into edit first (auto edit, as data-aware
// controls do). Nothing reaches the database here: the host posts and applies.
// Widgets are read-only while the field or the set is read-only, the binding is read-only, or
// there is no row; a text field's size limits the line edit's length.
// Checks run in a BeforePost hook of the set, so every post of the row is checked, also one
// that a row move or the host starts; the first failing check stops the post with its message.
class FormBinding : public QObject {
    Q_OBJECT
public:
    explicit FormBinding(RecordSet& set, QObject* parent = nullptr);
    ~FormBinding() override;

    RecordSet& dataset() const { return m_set; }

    // --- One line per field ---------------------------------------------------------------
    // Each returns the widget, so a form may write `auto* e = b.bind(new QLineEdit, "NAME");`.
    // An unknown field throws qel::Error naming it (a form's programming error shows at once).
    // Texts; for a number or date field the text is read the German way (empty: no value).
    QLineEdit* bind(QLineEdit* edit, const QString& field);
    QPlainTextEdit* bind(QPlainTextEdit* edit, const QString& field);
    // Dates: an empty field is no value; typed text is read as parseDateInput reads it.
    DateEdit* bind(DateEdit* edit, const QString& field);
    // Whole numbers; an empty value shows as the minimum (the special value text, if any).
    QSpinBox* bind(QSpinBox* edit, const QString& field);
    // A double field; a money field is converted exactly at the spin box's decimals.
    QDoubleSpinBox* bind(QDoubleSpinBox* edit, const QString& field);
    // Amounts in German format ("1.234,56"); decimals: the field's scale, at least 2.
    MoneyEdit* bind(MoneyEdit* edit, const QString& field);
    // A TDBJNCheckBox/TDBFBCheckBox maps its value lists; a plain check box writes true/false
    // to a Bool field, 1/0 to a number field and "J"/"N" to a text field.
    QCheckBox* bind(QCheckBox* box, const QString& field);
    QComboBox* bind(QComboBox* box, const QString& field, ComboStores stores = ComboStores::Text);
    // The lookup box stores its LinkField value and shows the entry of the field's value.
    TNSQLComboBox* bind(TNSQLComboBox* box, const QString& field);
    // Radio buttons: the group's button with id i stands for values[i] (ids set by the
    // binding in the order of the group's buttons when they have none).
    QButtonGroup* bind(QButtonGroup* group, const QString& field, const QStringList& values);
    // Display only (e.g. "ID_MG (interne ID):").
    QLabel* bind(QLabel* label, const QString& field);
    // A control of our own; returns the link (owned by the binding).
    FieldLink* bind(std::unique_ptr<FieldLink> link);

    // --- Checks before the post --------------------------------------------------------------
    void addCheck(const QString& field, FieldCheck check);
    // `focus` gets the focus when the check fails (may be null).
    void addCheck(RowCheck check, QWidget* focus = nullptr);

    // --- Operations (the OK/cancel bar calls these) -------------------------------------------
    // Puts the current row into edit unless it is being edited (a form's activation). False,
    // with the message shown through the prompter, when that is not possible.
    bool edit();
    // Posts the row when it is being edited: pending input errors and the checks first, then
    // the set's own hooks and required fields. On failure the message is shown through the
    // prompter (a hook's qel::Abort shows nothing more), the widget of the failing field gets
    // the focus and the row stays in edit; false. True also when there was nothing to post.
    bool post();
    // Drops the pending edit (the widgets show the values of before) and any input errors.
    void cancel();
    // Shows every widget from the current row again.
    void refresh();
    // Whether the form holds input not yet posted: a new row, a value that differs from the
    // row's, or input that could not be taken.
    bool hasChanges() const;
    // Escape on `form` asks "Änderungen verwerfen?" first when the form holds changes; "Nein"
    // keeps the form open with its input. (Escape otherwise closes a dialog and drops them.)
    void askBeforeEscape(QDialog& form);
    // A form kept hidden between visits neither follows its rows nor checks them at a post
    // until it is active again (then it shows the current row).
    void setActive(bool active);
    bool isActive() const { return m_active; }

    // Sets a field as the user's input would (auto edit first): for frames and form code that
    // derive values (the bank frame's BIC from the IBAN). An error (the row cannot be edited,
    // the value does not fit) is shown through the prompter; false then.
    bool setValue(const QString& field, const Value& value);
    // The current row's value (its edit buffer while editing).
    Value value(const QString& field) const { return m_set.value(field); }

    // The message of the last failed post or edit; empty after a success.
    const QString& lastError() const { return m_lastError; }

    // A read-only binding shows but never edits (a form opened for viewing).
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    // Read-only for one field's widgets, beside the field's own flag.
    void setFieldReadOnly(const QString& field, bool readOnly);
    // Typing puts a row in Browse into edit (default on). Off: input is refused while browsing.
    void setAutoEdit(bool on);
    bool autoEdit() const { return m_autoEdit; }

    // The first widget bound to the field; null when none.
    QWidget* widgetFor(const QString& field) const;
    const std::vector<std::unique_ptr<FieldLink>>& links() const { return m_links; }

signals:
    void posted();
    void cancelled();
    // A post or edit failed with this message (already shown).
    void failed(const QString& message);

private:
    friend class FieldLink;
    struct CheckEntry {
        QString field;     // empty for a row check
        FieldCheck fieldCheck;
        RowCheck rowCheck;
        QPointer<QWidget> focus;
    };
    class CheckFailure;

    bool writeFrom(FieldLink& link, const Value& value);
    void showField(int field);
    void showAll();
    void updateEditable();
    bool isFieldEditable(const QString& field) const;
    void runChecks();
    void focusField(const QString& field);
    void fail(const QString& message, QWidget* focus);
    int checkedFieldIndex(const QString& field) const;

    RecordSet& m_set;
    QPointer<RecordSet> m_guard;  // the set may go first; then nothing is unhooked
    FieldLink* m_source = nullptr;  // the link whose input is being written
    std::vector<std::unique_ptr<FieldLink>> m_links;
    std::vector<CheckEntry> m_checks;
    QStringList m_readOnlyFields;  // upper case
    RecordSet::HookId m_hook = 0;
    bool m_active = true;
    bool m_readOnly = false;
    bool m_autoEdit = true;
    bool m_writing = false;
    QString m_lastError;
    QPointer<QWidget> m_failFocus;
    QPointer<EscapeQuestion> m_escapeQuestion;
};

// A ready check: the message when the value is empty (or a blank text).
FieldCheck notEmpty(const QString& message);

} // namespace qel
