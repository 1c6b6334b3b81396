/*
 * Connects each kind of editor widget to one record field through a FieldLink subclass that works
 * in two directions: a handler on the widget's edit signal turns user input into a Value and hands
 * it to write(), and show() puts a stored value into the widget. setEditable turns the binding's
 * decision into a read-only or disabled widget. write() refuses values while the link is showing,
 * so widget signals raised by show() are not written back into the record. The make functions at
 * the end are the only way to reach these classes, and each one hands the new link to the caller
 * as a unique_ptr.
 */
#include "foundation/forms/FieldLinks.h"

#include "foundation/core/NumberInput.h"
#include "foundation/forms/LookupBoxLink.h"
#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/widgets/controls/MoneyEdit.h"
#include "foundation/widgets/controls/TDBJNCheckBox.h"
#include "foundation/widgets/controls/TNSQLComboBox.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <algorithm>

namespace qel {
namespace {

// Check boxes use this to decide between 1/0 and a bool or J/N, both when showing and when
// storing.
bool isNumberType(Value::Type type)
{
    return type == Value::Type::Int || type == Value::Type::Money || type == Value::Type::Double;
}

class LineEditLink final : public FieldLink {
public:
    // Only text fields with a positive size limit the typing: a size of 30 stops input at 30
    // characters, and other field types keep the edit's own limit.
    LineEditLink(QLineEdit* edit, const QString& field, const FieldDef& def) : FieldLink(edit, field)
    {
        if (def.type == Value::Type::Text && def.size > 0)
            edit->setMaxLength(def.size);
        // textEdited comes only from the user and not from setText, so show() causes no write; an
        // edit that has been emptied stores no value rather than an empty string.
        connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) {
            write(text.isEmpty() ? Value() : Value(text));
        });
    }
    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }
    void show(const Value& value) override
    {
        // Comparing first means setText, which would move the cursor, runs only when the shown
        // text really differs.
        const QString text = value.toString();
        if (edit()->text() != text)
            edit()->setText(text);
    }
    void setEditable(bool editable) override { edit()->setReadOnly(!editable); }
};

class PlainTextLink final : public FieldLink {
public:
    PlainTextLink(QPlainTextEdit* edit, const QString& field) : FieldLink(edit, field)
    {
        // textChanged also fires for setPlainText, so the isShowing test skips the changes that
        // show() makes; write() would refuse them anyway.
        connect(edit, &QPlainTextEdit::textChanged, this, [this] {
            if (!isShowing()) {
                const QString text = this->edit()->toPlainText();
                write(text.isEmpty() ? Value() : Value(text));
            }
        });
    }
    QPlainTextEdit* edit() const { return static_cast<QPlainTextEdit*>(widget()); }
    void show(const Value& value) override
    {
        const QString text = value.toString();
        if (edit()->toPlainText() != text)
            edit()->setPlainText(text);
    }
    void setEditable(bool editable) override { edit()->setReadOnly(!editable); }
};

// The date field: an empty field is no value; a text that is no date is kept as the link's
// input error (reported by the post) until it is corrected.
class DateLink final : public FieldLink {
public:
    DateLink(DateEdit* edit, const QString& field) : FieldLink(edit, field)
    {
        // An empty or cleared field arrives as an invalid date and is stored as no value.
        connect(edit, &DateEdit::dateEdited, this, [this](const QDate& date) {
            write(date.isValid() ? Value(date) : Value());
        });
        // Valid input is handled by dateEdited above, and an unbound link has nothing to write to.
        connect(edit, &QLineEdit::textEdited, this, [this] {
            if (this->edit()->hasValidInput() || !this->binding())
                return;
            // The row goes into edit with its date as it was, so that the post reports the text.
            write(this->binding()->value(this->field()));
            // The error is set after the write because a write that succeeds clears the link's
            // input error.
            setInputError(this->edit()->inputError());
        });
    }
    DateEdit* edit() const { return static_cast<DateEdit*>(widget()); }
    void show(const Value& value) override
    {
        const QDate date = value.isEmpty() ? QDate() : value.toDate();
        // Calling setDate again when the date is unchanged but the text is invalid replaces
        // leftover text that cannot be read as a date.
        if (date != edit()->date() || !edit()->hasValidInput())
            edit()->setDate(date);
    }
    void setEditable(bool editable) override { edit()->setReadOnly(!editable); }
};

class SpinLink final : public FieldLink {
public:
    SpinLink(QSpinBox* edit, const QString& field) : FieldLink(edit, field)
    {
        connect(edit, &QSpinBox::valueChanged, this, [this](int v) {
            // With special value text, the minimum stands for "no value": a minimum of 0 with
            // special text "-" stores no value for 0, while without special text 0 is stored as 0.
            const bool empty = !this->edit()->specialValueText().isEmpty() && v == this->edit()->minimum();
            write(empty ? Value() : Value(qint64(v)));
        });
    }
    QSpinBox* edit() const { return static_cast<QSpinBox*>(widget()); }
    void show(const Value& value) override
    {
        edit()->setValue(value.isEmpty() ? edit()->minimum() : int(value.toInt64()));
    }
    void setEditable(bool editable) override { edit()->setReadOnly(!editable); }
};

class DoubleSpinLink final : public FieldLink {
public:
    DoubleSpinLink(QDoubleSpinBox* edit, const QString& field, const FieldDef& def)
        : FieldLink(edit, field), m_money(def.type == Value::Type::Money)
    {
        connect(edit, &QDoubleSpinBox::valueChanged, this, [this](double v) {
            // A money field is rounded to the box's decimals, clamped to 0..4, so a box showing 6
            // decimals rounds to 4 places and one showing 2 rounds to cents.
            if (m_money)
                write(Money::fromDouble(v).rounded(std::clamp(this->edit()->decimals(), 0, 4)));
            else
                write(v);
        });
    }
    QDoubleSpinBox* edit() const { return static_cast<QDoubleSpinBox*>(widget()); }
    void show(const Value& value) override
    {
        edit()->setValue(value.isEmpty() ? edit()->minimum() : value.toDouble());
    }
    void setEditable(bool editable) override { edit()->setReadOnly(!editable); }

private:
    bool m_money;
};

class MoneyLink final : public FieldLink {
public:
    MoneyLink(MoneyEdit* edit, const QString& field, const FieldDef& def) : FieldLink(edit, field)
    {
        // The scale is clamped to 2..4 shown decimals: scale 0 shows 2 and scale 6 shows 4.
        edit->setDecimals(std::clamp(def.scale, 2, 4));
        edit->setMaxWholeDigits(wholeDigitsOf(def.precision, def.scale));
        connect(edit, &MoneyEdit::moneyEdited, this, [this] {
            // There are three outcomes: blank text stores no value, readable text stores the
            // money, and anything else stores the raw text, so the set's own check reports it when
            // the record is posted.
            const QString text = this->edit()->text().trimmed();
            if (text.isEmpty())
                write(Value());
            else if (auto m = this->edit()->money())
                write(*m);
            else
                write(Value(text));  // refused by the field: reported by the post
        });
    }
    MoneyEdit* edit() const { return static_cast<MoneyEdit*>(widget()); }
    void show(const Value& value) override
    {
        // An empty value clears the edit instead of showing zero.
        if (value.isEmpty())
            edit()->setMoney(std::nullopt);
        else
            edit()->setMoney(value.toMoney());
    }
    void setEditable(bool editable) override { edit()->setReadOnly(!editable); }
};

class CheckLink final : public FieldLink {
public:
    CheckLink(QCheckBox* box, const QString& field, const FieldDef& def) : FieldLink(box, field), m_type(def.type)
    {
        connect(box, &QCheckBox::clicked, this, [this](bool checked) { write(valueFor(checked)); });
    }
    QCheckBox* box() const { return static_cast<QCheckBox*>(widget()); }
    void show(const Value& value) override
    {
        // Left unchecked unless the value says otherwise: a TDBJNCheckBox judges the value itself,
        // numbers are checked when non-zero, and other types go through toBool.
        bool checked = false;
        if (auto* jn = qobject_cast<TDBJNCheckBox*>(box()))
            checked = jn->isCheckedValue(value);
        else if (!value.isEmpty())
            checked = isNumberType(value.type()) ? value.toInt64() != 0 : value.toBool();
        box()->setChecked(checked);
    }
    void setEditable(bool editable) override { box()->setEnabled(editable); }

private:
    // Stores in the field's own form: TDBJNCheckBox's value, a bool for Bool fields, 1/0 for
    // number fields, and otherwise J or N.
    Value valueFor(bool checked) const
    {
        if (auto* jn = qobject_cast<TDBJNCheckBox*>(box()))
            return jn->valueFor(checked);
        if (m_type == Value::Type::Bool)
            return checked;
        if (isNumberType(m_type))
            return qint64(checked ? 1 : 0);
        return checked ? QStringLiteral("J") : QStringLiteral("N");
    }
    Value::Type m_type;
};

// Integer kinds become 64-bit numbers and bools stay bools, while any other type, doubles
// included, becomes text; an invalid or null variant becomes no value.
Value fromVariant(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return Value(v.toLongLong());
    case QMetaType::Bool:
        return Value(v.toBool());
    default:
        return Value(v.toString());
    }
}

class ComboLink final : public FieldLink {
public:
    ComboLink(QComboBox* box, const QString& field, ComboStores stores) : FieldLink(box, field), m_stores(stores)
    {
        // activated fires only when the user picks an item; a negative index is ignored.
        connect(box, &QComboBox::activated, this, [this](int index) {
            if (index < 0)
                return;
            if (m_stores == ComboStores::Data)
                write(fromVariant(this->box()->itemData(index)));
            else
                write(this->box()->itemText(index));
        });
        // Only an editable combo with a line edit writes typed text.
        if (box->isEditable() && box->lineEdit())
            connect(box->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
                if (m_stores == ComboStores::Data) {
                    // MatchFixedString matches without regard to case, so typing "abc" over an
                    // item "ABC" whose data is 3 stores 3; text matching no item is stored as it
                    // is.
                    const int index = this->box()->findText(text, Qt::MatchFixedString);
                    write(index >= 0 ? fromVariant(this->box()->itemData(index)) : Value(text));
                } else {
                    write(text.isEmpty() ? Value() : Value(text));
                }
            });
    }
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
    void show(const Value& value) override
    {
        int index = -1;
        const QString text = value.toString();
        if (!value.isEmpty()) {
            // In Data mode the item data is passed through fromVariant and compared as text, the
            // same conversion activated uses, so a stored 3 finds the item whose data is int 3.
            if (m_stores == ComboStores::Data) {
                for (int i = 0; i < box()->count() && index < 0; ++i)
                    if (fromVariant(box()->itemData(i)).toString() == text)
                        index = i;
            } else {
                index = box()->findText(text, Qt::MatchExactly);
            }
        }
        // When nothing matches, the index is -1 and the selection is cleared; an editable combo
        // still shows the stored text in its edit.
        box()->setCurrentIndex(index);
        if (box()->isEditable() && index < 0)
            box()->setEditText(text);
    }
    void setEditable(bool editable) override { box()->setEnabled(editable); }

private:
    ComboStores m_stores;
};

class LookupLink final : public FieldLink {
public:
    LookupLink(TNSQLComboBox* box, const QString& field) : FieldLink(box, field)
    {
        // Only keyChosen writes, so the key comes from TNSQLComboBox and not from its shown text.
        connect(box, &TNSQLComboBox::keyChosen, this, [this](const Value& key) { write(key); });
    }
    TNSQLComboBox* box() const { return static_cast<TNSQLComboBox*>(widget()); }
    void show(const Value& value) override { box()->showKey(value); }
    void setEditable(bool editable) override { box()->setReadOnly(!editable); }
};

class ButtonGroupLink final : public FieldLink {
public:
    // The link's widget is the parent of the first button, used for focus by the binding; an empty
    // group gets a null widget.
    ButtonGroupLink(QButtonGroup* group, const QString& field, const QStringList& values)
        : FieldLink(group->buttons().isEmpty() ? nullptr : group->buttons().first()->parentWidget(), field),
          m_group(group), m_values(values)
    {
        // If any button lacks an id of 0 or more (negative ids are what QButtonGroup assigns
        // automatically), every button is numbered 0, 1, 2 in buttons() order, so that an id
        // indexes m_values.
        const auto buttons = group->buttons();
        bool haveIds = true;
        for (QAbstractButton* b : buttons)
            haveIds = haveIds && group->id(b) >= 0;
        if (!haveIds)
            for (int i = 0; i < buttons.size(); ++i)
                group->setId(buttons[i], i);
        connect(group, &QButtonGroup::idClicked, this, [this](int id) {
            // A click on a button with no matching entry in m_values writes nothing.
            if (id >= 0 && id < m_values.size())
                write(m_values[id]);
        });
    }
    void show(const Value& value) override
    {
        const QString text = value.toString();
        int id = -1;
        // The comparison ignores case: a stored "j" selects the button whose value is "J".
        for (int i = 0; i < m_values.size() && id < 0; ++i)
            if (m_values[i].compare(text, Qt::CaseInsensitive) == 0)
                id = i;
        if (QAbstractButton* b = id >= 0 ? m_group->button(id) : nullptr) {
            b->setChecked(true);
            return;
        }
        // An exclusive group does not let its checked button be unchecked, so exclusiveness is
        // turned off while every button is cleared and then restored.
        const bool exclusive = m_group->exclusive();
        m_group->setExclusive(false);
        for (QAbstractButton* b : m_group->buttons())
            b->setChecked(false);
        m_group->setExclusive(exclusive);
    }
    void setEditable(bool editable) override
    {
        // Each button is enabled or disabled on its own because the link's widget is only their
        // parent.
        for (QAbstractButton* b : m_group->buttons())
            b->setEnabled(editable);
    }

private:
    QButtonGroup* m_group;
    QStringList m_values;
};

class LabelLink final : public FieldLink {
public:
    LabelLink(QLabel* label, const QString& field) : FieldLink(label, field) {}
    // A label only shows; it never writes, so setEditable has nothing to do.
    void show(const Value& value) override { static_cast<QLabel*>(widget())->setText(value.toString()); }
    void setEditable(bool) override {}
};

} // namespace

// Each factory wraps its link in a unique_ptr; the caller, normally FormBinding::bind, becomes the
// owner.
std::unique_ptr<FieldLink> makeLineEditLink(QLineEdit* edit, const QString& field, const FieldDef& def)
{
    return std::make_unique<LineEditLink>(edit, field, def);
}
std::unique_ptr<FieldLink> makePlainTextLink(QPlainTextEdit* edit, const QString& field)
{
    return std::make_unique<PlainTextLink>(edit, field);
}
std::unique_ptr<FieldLink> makeDateLink(DateEdit* edit, const QString& field)
{
    return std::make_unique<DateLink>(edit, field);
}
std::unique_ptr<FieldLink> makeSpinLink(QSpinBox* edit, const QString& field)
{
    return std::make_unique<SpinLink>(edit, field);
}
std::unique_ptr<FieldLink> makeDoubleSpinLink(QDoubleSpinBox* edit, const QString& field, const FieldDef& def)
{
    return std::make_unique<DoubleSpinLink>(edit, field, def);
}
std::unique_ptr<FieldLink> makeMoneyLink(MoneyEdit* edit, const QString& field, const FieldDef& def)
{
    return std::make_unique<MoneyLink>(edit, field, def);
}
std::unique_ptr<FieldLink> makeCheckLink(QCheckBox* box, const QString& field, const FieldDef& def)
{
    return std::make_unique<CheckLink>(box, field, def);
}
std::unique_ptr<FieldLink> makeComboLink(QComboBox* box, const QString& field, ComboStores stores)
{
    return std::make_unique<ComboLink>(box, field, stores);
}
std::unique_ptr<FieldLink> makeLookupLink(TNSQLComboBox* box, const QString& field)
{
    return std::make_unique<LookupLink>(box, field);
}
std::unique_ptr<FieldLink> makeButtonGroupLink(QButtonGroup* group, const QString& field, const QStringList& values)
{
    return std::make_unique<ButtonGroupLink>(group, field, values);
}
std::unique_ptr<FieldLink> makeLabelLink(QLabel* label, const QString& field)
{
    return std::make_unique<LabelLink>(label, field);
}

// --- LookupBoxLink -------------------------------------------------------------------------------

LookupBoxLink::LookupBoxLink(QComboBox* box, const QString& field) : FieldLink(box, field)
{
    // Only a combo with a line edit writes, and only typed text, stored as it is or as no value
    // when empty; picking a list item writes nothing through this link.
    if (box->lineEdit())
        connect(box->lineEdit(), &QLineEdit::textEdited, this,
                [this](const QString& text) { write(text.isEmpty() ? Value() : Value(text)); });
}

QComboBox* LookupBoxLink::box() const
{
    return static_cast<QComboBox*>(widget());
}

void LookupBoxLink::show(const Value& value)
{
    const QString text = value.toString();
    // The selection is dropped first, so the value appears as plain edit text rather than as a
    // list item; setEditText runs only when the text differs.
    if (box()->currentIndex() >= 0)
        box()->setCurrentIndex(-1);
    if (box()->currentText() != text)
        box()->setEditText(text);
}

void LookupBoxLink::setEditable(bool editable)
{
    box()->setEnabled(editable);
}

} // namespace qel
