/*
 * FormBinding ties a RecordSet to the FieldLinks it owns: it shows stored values in them as the
 * set's signals come in, takes user input through writeFrom into the set, and runs the checks as
 * the set's BeforePost hook. Every call to show() is wrapped in the link's m_showing flag, so no
 * write comes back from it, and m_source marks the link that is writing, so its own half-typed
 * text is not replaced by the echo. Errors go through fail(), which reports them, moves the focus
 * and emits failed. Input the set refuses stays on the link as its input error, which blocks the
 * post and counts as a change.
 */
#include "foundation/forms/FormBinding.h"

#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/forms/EscapeQuestion.h"
#include "foundation/forms/FieldLinks.h"
#include "foundation/interaction/Prompter.h"

#include <QDialog>

#include <utility>
#include <QWidget>

namespace qel {

// A failed check: the message and the widget to put the focus on.
class FormBinding::CheckFailure : public Error {
public:
    // focus is a QPointer, so a widget deleted before the failure is handled becomes null and is
    // not focused.
    CheckFailure(const QString& message, QWidget* focus) : Error(message), focus(focus) {}
    QPointer<QWidget> focus;
};

// --- FieldLink ---------------------------------------------------------------------------------

FieldLink::FieldLink(QWidget* widget, QString field)
    : m_widget(widget), m_hadWidget(widget != nullptr), m_field(std::move(field))
{
}

FieldLink::~FieldLink() = default;

// The link's binding decides whether the value is stored; the return value says whether it was.
bool FieldLink::write(const Value& value)
{
    if (m_showing || !m_binding)
        return false;
    return m_binding->writeFrom(*this, value);
}

void FieldLink::setInputError(const QString& message)
{
    m_inputError = message;
}

// --- FormBinding -------------------------------------------------------------------------------

FormBinding::FormBinding(RecordSet& set, QObject* parent) : QObject(parent), m_set(set), m_guard(&set)
{
    // A single changed value is shown only in the links bound to that field.
    connect(&set, &RecordSet::valueChanged, this, [this](int field) {
        if (m_active)
            showField(field);
    });
    connect(&set, &RecordSet::rowChanged, this, [this](int row) {
        // While editing, valueChanged shows each value set; a reshow of everything would
        // overwrite input that is still being corrected.
        if (m_active && !m_source && !m_set.isEditing() && row == m_set.currentRow())
            showAll();
    });
    // A new current row, a reset, a state change or a removed row all reshow every link and work
    // out editability again.
    auto follow = [this] {
        if (!m_active)
            return;
        showAll();
        updateEditable();
    };
    connect(&set, &RecordSet::currentChanged, this, follow);
    connect(&set, &RecordSet::reset, this, follow);
    connect(&set, &RecordSet::stateChanged, this, follow);
    connect(&set, &RecordSet::rowRemoved, this, follow);
    // A change to a field's definition can alter only editability, so nothing is reshown.
    connect(&set, &RecordSet::fieldChanged, this, [this] {
        if (m_active)
            updateEditable();
    });
    // Runs before each post; a CheckFailure thrown here stops the post, and post() catches it.
    m_hook = set.addHook(RecordSet::Event::BeforePost, [this](RecordSet&) {
        if (m_active)
            runChecks();
    });
}

FormBinding::~FormBinding()
{
    // m_guard is tested before removing the hook, so a set that is already gone is not touched.
    if (m_guard)
        m_guard->removeHook(m_hook);
}

// bind and addCheck validate through this, so an unknown field name throws at setup time rather
// than at the first write.
int FormBinding::checkedFieldIndex(const QString& field) const
{
    const int index = m_set.fieldIndex(field);
    if (index < 0)
        throw Error(QStringLiteral("Das Feld %1 ist nicht vorhanden.").arg(field));
    return index;
}

FieldLink* FormBinding::bind(std::unique_ptr<FieldLink> link)
{
    // The field is checked before ownership is taken, so an unknown field throws and the link is
    // destroyed with the unique_ptr.
    checkedFieldIndex(link->field());
    link->m_binding = this;
    FieldLink* raw = link.get();
    m_links.push_back(std::move(link));
    // A closed set shows nothing, but editability is still set; it comes out false because
    // isFieldEditable requires an open set.
    if (m_set.isOpen()) {
        raw->m_showing = true;
        raw->show(m_set.value(raw->field()));
        raw->m_showing = false;
    }
    raw->setEditable(isFieldEditable(raw->field()));
    return raw;
}

QLineEdit* FormBinding::bind(QLineEdit* edit, const QString& field)
{
    // The FieldDef is looked up by index so that the link can set up its editor from the field's
    // type and size.
    bind(makeLineEditLink(edit, field, m_set.field(checkedFieldIndex(field))));
    return edit;
}

QPlainTextEdit* FormBinding::bind(QPlainTextEdit* edit, const QString& field)
{
    bind(makePlainTextLink(edit, field));
    return edit;
}

DateEdit* FormBinding::bind(DateEdit* edit, const QString& field)
{
    bind(makeDateLink(edit, field));
    return edit;
}

QSpinBox* FormBinding::bind(QSpinBox* edit, const QString& field)
{
    bind(makeSpinLink(edit, field));
    return edit;
}

QDoubleSpinBox* FormBinding::bind(QDoubleSpinBox* edit, const QString& field)
{
    bind(makeDoubleSpinLink(edit, field, m_set.field(checkedFieldIndex(field))));
    return edit;
}

MoneyEdit* FormBinding::bind(MoneyEdit* edit, const QString& field)
{
    bind(makeMoneyLink(edit, field, m_set.field(checkedFieldIndex(field))));
    return edit;
}

QCheckBox* FormBinding::bind(QCheckBox* box, const QString& field)
{
    bind(makeCheckLink(box, field, m_set.field(checkedFieldIndex(field))));
    return box;
}

QComboBox* FormBinding::bind(QComboBox* box, const QString& field, ComboStores stores)
{
    bind(makeComboLink(box, field, stores));
    return box;
}

TNSQLComboBox* FormBinding::bind(TNSQLComboBox* box, const QString& field)
{
    bind(makeLookupLink(box, field));
    return box;
}

QButtonGroup* FormBinding::bind(QButtonGroup* group, const QString& field, const QStringList& values)
{
    bind(makeButtonGroupLink(group, field, values));
    return group;
}

QLabel* FormBinding::bind(QLabel* label, const QString& field)
{
    bind(makeLabelLink(label, field));
    return label;
}

void FormBinding::addCheck(const QString& field, FieldCheck check)
{
    checkedFieldIndex(field);
    // A field check sees only its field's value; a row check (below) sees the whole set and
    // focuses the given widget. runChecks runs them in the order they were added.
    m_checks.push_back({field, std::move(check), {}, {}});
}

void FormBinding::addCheck(RowCheck check, QWidget* focus)
{
    m_checks.push_back({{}, {}, std::move(check), focus});
}

// --- Values flowing ----------------------------------------------------------------------------

bool FormBinding::writeFrom(FieldLink& link, const Value& value)
{
    // A write to a field that may not be edited shows the stored value again, which undoes what
    // was typed.
    if (!isFieldEditable(link.field())) {
        link.m_showing = true;
        link.show(m_set.value(link.field()));
        link.m_showing = false;
        return false;
    }
    // Saving the previous source allows nested writes, for example from a setValue that triggers
    // another edit, to restore it afterwards.
    FieldLink* previous = m_source;
    m_source = &link;
    bool ok = false;
    try {
        // edit() can return without entering edit mode; in that case nothing is written and ok
        // stays false.
        if (!m_set.isEditing())
            m_set.edit();
        if (m_set.isEditing()) {
            try {
                m_set.setValue(link.field(), value);
                link.m_inputError.clear();
                ok = true;
            } catch (const Error& e) {
                // Kept until corrected: a half-typed value must not interrupt the typing.
                link.m_inputError = e.message();
            }
        }
    } catch (const Abort&) {
    } catch (const Error& e) {
        m_source = previous;
        fail(e.message(), link.widget());
        showAll();
        return false;
    }
    m_source = previous;
    // A failed write outside edit mode shows the stored values again, so the rejected input
    // disappears.
    if (!ok && !m_set.isEditing())
        showAll();
    return ok;
}

bool FormBinding::setValue(const QString& field, const Value& value)
{
    // Unlike writeFrom, a programmatic value also clears the input error of every link bound to
    // the field, compared without regard to case.
    m_lastError.clear();
    try {
        if (!m_set.isEditing())
            m_set.edit();
        m_set.setValue(field, value);
        for (const auto& link : m_links)
            if (link->field().compare(field, Qt::CaseInsensitive) == 0)
                link->m_inputError.clear();
        return true;
    } catch (const Abort&) {
        return false;
    } catch (const Error& e) {
        fail(e.message(), widgetFor(field));
        return false;
    }
}

void FormBinding::showField(int field)
{
    const QString name = m_set.field(field).name;
    for (const auto& link : m_links) {
        // The writing link and links without a live widget are skipped; each other link loses its
        // input error because the stored value replaces its text.
        if (link.get() == m_source || !link->alive() || link->field().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        link->m_inputError.clear();
        link->m_showing = true;
        link->show(m_set.value(field));
        link->m_showing = false;
    }
}

void FormBinding::showAll()
{
    // With no open set or no current row, every link is shown no value.
    const bool hasRow = m_set.isOpen() && m_set.currentRow() >= 0;
    for (const auto& link : m_links) {
        if (link.get() == m_source || !link->alive())
            continue;
        link->m_showing = true;
        link->show(hasRow ? m_set.value(link->field()) : Value());
        link->m_showing = false;
        // Input errors survive a reshow while editing, so a value still being corrected keeps
        // blocking the post.
        if (!m_set.isEditing())
            link->m_inputError.clear();
    }
}

void FormBinding::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    // An inactive binding ignores the set's signals; becoming active again catches up with a full
    // reshow.
    if (!active)
        return;
    showAll();
    updateEditable();
}

void FormBinding::refresh()
{
    FieldLink* previous = m_source;
    // Clearing m_source for the call makes even the link that is writing show the stored value.
    m_source = nullptr;
    showAll();
    m_source = previous;
    updateEditable();
}

bool FormBinding::isFieldEditable(const QString& field) const
{
    // Editability is decided in order: the whole form, the set, the current row, edit mode when
    // auto-edit is off, the field's definition, and finally the per-field list.
    if (m_readOnly || !m_set.isOpen() || m_set.isReadOnly() || m_set.currentRow() < 0)
        return false;
    if (!m_autoEdit && !m_set.isEditing())
        return false;
    const int index = m_set.fieldIndex(field);
    if (index < 0 || m_set.field(index).readOnly)
        return false;
    // Names in the list are stored upper case, so "name" and "NAME" are the same entry.
    return !m_readOnlyFields.contains(field.toUpper());
}

void FormBinding::updateEditable()
{
    for (const auto& link : m_links)
        if (link->alive())
            link->setEditable(isFieldEditable(link->field()));
}

void FormBinding::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    updateEditable();
}

void FormBinding::setAutoEdit(bool on)
{
    m_autoEdit = on;
    updateEditable();
}

void FormBinding::setFieldReadOnly(const QString& field, bool readOnly)
{
    const QString name = field.toUpper();
    // Removing before adding keeps a name from appearing twice in the list.
    m_readOnlyFields.removeAll(name);
    if (readOnly)
        m_readOnlyFields << name;
    updateEditable();
}

QWidget* FormBinding::widgetFor(const QString& field) const
{
    // Returns the widget of the first link bound to the field, compared without regard to case;
    // null when none is bound.
    for (const auto& link : m_links)
        if (link->field().compare(field, Qt::CaseInsensitive) == 0)
            return link->widget();
    return nullptr;
}

// --- Checks and operations ---------------------------------------------------------------------

void FormBinding::runChecks()
{
    // Input errors come first, in bind order; then the checks in the order they were added. The
    // first failure throws, so later checks do not run.
    for (const auto& link : m_links)
        if (!link->m_inputError.isEmpty())
            throw CheckFailure(link->m_inputError, link->widget());
    for (const CheckEntry& check : m_checks) {
        if (check.fieldCheck) {
            const QString message = check.fieldCheck(m_set.value(check.field));
            if (!message.isEmpty())
                throw CheckFailure(message, widgetFor(check.field));
        } else if (check.rowCheck) {
            const QString message = check.rowCheck(m_set);
            if (!message.isEmpty())
                throw CheckFailure(message, check.focus);
        }
    }
}

void FormBinding::fail(const QString& message, QWidget* focus)
{
    m_lastError = message;
    prompter().error(message);
    // A disabled widget cannot take the focus, so it is skipped.
    if (focus && focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
    emit failed(message);
}

bool FormBinding::edit()
{
    m_lastError.clear();
    if (m_set.isEditing())
        return true;
    try {
        m_set.edit();
        // The result is true only if edit() really entered edit mode.
        return m_set.isEditing();
    } catch (const Abort&) {
        return false;
    } catch (const Error& e) {
        fail(e.message(), nullptr);
        return false;
    }
}

bool FormBinding::post()
{
    m_lastError.clear();
    // With nothing in edit, there is nothing to post and it counts as success.
    if (!m_set.isEditing())
        return true;
    try {
        m_set.post();
    } catch (const CheckFailure& e) {
        fail(e.message(), e.focus);
        return false;
    } catch (const Abort&) {
        // An abort records a reason but shows no message.
        m_lastError = QStringLiteral("abgebrochen");
        return false;
    } catch (const Error& e) {
        // The set's own refusal: a required field without a value gets the focus.
        QWidget* focus = nullptr;
        // The first required field without a value, in field order, gets the focus; none when all
        // are filled.
        for (int i = 0; i < m_set.fieldCount() && !focus; ++i) {
            const FieldDef& def = m_set.field(i);
            if (def.required && m_set.value(i).isEmpty())
                focus = widgetFor(def.name);
        }
        fail(e.message(), focus);
        return false;
    }
    emit posted();
    return true;
}

void FormBinding::cancel()
{
    m_lastError.clear();
    // Input errors are cleared before the cancel so that no link keeps stale text through the
    // reshow below.
    for (const auto& link : m_links)
        link->m_inputError.clear();
    m_set.cancel();
    refresh();
    emit cancelled();
}

bool FormBinding::hasChanges() const
{
    // An uncorrected input error counts as a change even when the set holds no new value.
    for (const auto& link : m_links)
        if (!link->m_inputError.isEmpty())
            return true;
    if (!m_guard || !m_set.isOpen())
        return false;
    // An inserted row always counts as changed; an edited row counts only when a value differs
    // from oldValue.
    if (m_set.state() == RecordSet::State::Insert)
        return true;
    if (m_set.state() != RecordSet::State::Edit)
        return false;
    for (int i = 0; i < m_set.fieldCount(); ++i) {
        const QString& name = m_set.field(i).name;
        if (!(m_set.value(i) == m_set.oldValue(name)))
            return true;
    }
    return false;
}

void FormBinding::askBeforeEscape(QDialog& form)
{
    // A second call replaces the earlier question; the new one is owned by this binding.
    delete m_escapeQuestion;
    m_escapeQuestion = new EscapeQuestion(form, [this] { return hasChanges(); }, this);
}

FieldCheck notEmpty(const QString& message)
{
    return [message](const Value& value) {
        // Text of only whitespace also counts as empty: "  " gives the message, while " x " does
        // not.
        if (value.isEmpty() || (value.type() == Value::Type::Text && value.toString().trimmed().isEmpty()))
            return message;
        return QString();
    };
}

} // namespace qel
