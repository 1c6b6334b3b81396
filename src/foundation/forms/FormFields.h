#pragma once

#include "foundation/forms/FormBinding.h"

#include <QFormLayout>
#include <QString>
#include <QStringList>

#include <utility>

class QCheckBox;
class QComboBox;
class QWidget;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace qel {

class DateEdit;
class MoneyEdit;
class TDBJNCheckBox;

// `field` and `beside` side by side as one field of a form, `field` taking the width.
QWidget* FieldRow(QWidget* field, QWidget* beside);

// Builds the rows of a form layout: each call makes the editor, adds it with its label and
// binds it, so a page is one line per field:
//
//     FormFields f(binding, layout);
//     f.text("Name:", "NAME");
//     f.date("Geboren am:", "GEBDATUM");
//     f.money("Betrag:", "BETRAG");
//     f.check("Archivsatz", "ARCHIVSATZ");
//     f.choice("Zahlungsart:", "ZAHLART", {"Überweisung", "Lastschrift", "Barzahlung"});
//
// Editors are children of the layout's widget; the returned pointer is for the form's own use.
class FormFields {
public:
    FormFields(FormBinding& binding, QFormLayout* layout);

    QLineEdit* text(const QString& label, const QString& field);
    QPlainTextEdit* memo(const QString& label, const QString& field);
    DateEdit* date(const QString& label, const QString& field);
    MoneyEdit* money(const QString& label, const QString& field);
    QSpinBox* integer(const QString& label, const QString& field, int minimum = 0, int maximum = 2147483647);
    // A J/N check box; the caption stands beside it.
    TDBJNCheckBox* check(const QString& caption, const QString& field);
    // A pick list storing the entry's text.
    QComboBox* choice(const QString& label, const QString& field, const QStringList& items);
    // Any widget FormBinding::bind accepts.
    template <typename W>
    W* add(const QString& label, W* widget, const QString& field)
    {
        m_binding.bind(widget, field);
        addRow(label, widget);
        return widget;
    }

    // A bound editor with a button beside it, as one row; the editor takes the width:
    //     m_sepaDate = f.withButton("SEPA-Datum:", new DateEdit, "SEPA_DATUM", sepaButton);
    template <typename W>
    W* withButton(const QString& label, W* editor, const QString& field, QWidget* button)
    {
        m_binding.bind(editor, field);
        addRow(label, FieldRow(editor, button));
        return editor;
    }

    // A frame that binds itself (the place frame, the bank frame), as a row of its own:
    //     f.frame(new TfrPLZ_Ort1, "RPLZ", "RORT");
    template <typename Frame, typename... Args>
    Frame* frame(Frame* frame, Args&&... args)
    {
        frame->bind(m_binding, std::forward<Args>(args)...);
        addRow({}, frame);
        return frame;
    }

    FormBinding& binding() const { return m_binding; }
    QFormLayout* layout() const { return m_layout; }

private:
    void addRow(const QString& label, QWidget* widget);

    FormBinding& m_binding;
    QFormLayout* m_layout;
};

// A form layout on `parent` whose fields grow as `growth` says.
QFormLayout* FieldColumn(QWidget* parent, QFormLayout::FieldGrowthPolicy growth = QFormLayout::AllNonFixedFieldsGrow);

// A page of two columns side by side, half its width each: `left` and `right` take the fields,
// `page` goes to the form.
struct TwoColumnPage {
    TwoColumnPage();
    QWidget* page;
    QWidget* left;
    QWidget* right;
};

} // namespace qel
