/*
 * Binds a field to a row of the box's own select. The box's current row (m_current) is kept apart
 * from the combo index, and m_shownKey holds the field value last shown. showKey maps a key to a
 * row by its LinkField text. choose and onTextEdited turn user input into keyChosen. In read-only
 * mode they restore the shown key instead. afterOpen runs after the rows are (re)loaded: it hooks
 * the line edit once and shows the key again.
 */
#include "foundation/widgets/controls/TNSQLComboBox.h"

#include "foundation/core/Error.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace qel {

TNSQLComboBox::TNSQLComboBox(QWidget* parent) : SqlComboBoxBase(parent)
{
    // activated fires only for user choices, not for the setCurrentIndex calls below, so showing a
    // field value never emits keyChosen.
    connect(this, &QComboBox::activated, this, &TNSQLComboBox::choose);
}

void TNSQLComboBox::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (lineEdit())
        lineEdit()->setReadOnly(readOnly);
}

bool TNSQLComboBox::Find(const QString& keyFields, const VarArray& keyValues, RecordLocateOptions options)
{
    if (!Active())
        throw Error(QStringLiteral("Dataset not open"));
    // "NAME;ORT" gives two fields, matched in order against the entries of keyValues.
    const int row = rows().find(keyFields.split(QLatin1Char(';')), keyValues, options);
    m_current = row;
    setCurrentIndex(row);
    // setCurrentIndex(-1) leaves an editable box's old text in place, so it is cleared by hand.
    if (row < 0 && isEditable())
        setEditText(QString());
    return row >= 0;
}

Value TNSQLComboBox::FieldByName(const QString& fieldName) const
{
    if (!Active() || m_current < 0 || m_current >= rows().rowCount())
        return {};
    const int field = rows().fieldIndex(fieldName);
    if (field < 0)
        throw Error(QStringLiteral("Das Feld %1 ist nicht vorhanden.").arg(fieldName));
    return rows().value(m_current, field);
}

int TNSQLComboBox::rowOfKey(const Value& key) const
{
    const QString text = key.toString();
    // Keys compare as text, so a numeric key 12 matches a link field holding "12"; an empty key
    // never matches.
    if (key.isEmpty() || text.isEmpty() || !Active())
        return -1;
    const int link = rows().fieldIndex(m_linkField);
    if (link < 0)
        return -1;
    for (int row = 0; row < rows().rowCount(); ++row)
        if (rows().value(row, link).toString() == text)
            return row;
    return -1;
}

void TNSQLComboBox::showKey(const Value& key)
{
    m_shownKey = key;
    m_current = rowOfKey(key);
    // The box's own signals are silenced while the field's value is put on show, then restored to
    // their previous state.
    const bool blocked = blockSignals(true);
    setCurrentIndex(m_current);
    if (m_current < 0 && isEditable())
        setEditText(QString());
    blockSignals(blocked);
}

Value TNSQLComboBox::currentKey() const
{
    const int link = rows().fieldIndex(m_linkField);
    if (!Active() || link < 0 || m_current < 0 || m_current >= rows().rowCount())
        return {};
    return rows().value(m_current, link);
}

void TNSQLComboBox::choose(int index)
{
    // A read-only box, or an index outside the rows, puts the field's own entry back.
    if (m_readOnly || index < 0 || index >= rows().rowCount()) {
        showKey(m_shownKey);
        return;
    }
    m_current = index;
    setCurrentIndex(index);
    // m_shownKey is updated before the emit, so a later showKey or afterOpen keeps the user's
    // choice.
    m_shownKey = currentKey();
    emit keyChosen(m_shownKey);
}

void TNSQLComboBox::onTextEdited(const QString& text)
{
    if (m_readOnly) {
        showKey(m_shownKey);
        return;
    }
    if (text.isEmpty()) {
        m_current = -1;
        m_shownKey = Value();
        emit keyChosen(Value());
        return;
    }
    // Only a text equal to an entry, case included, chooses it; a partly typed text leaves the
    // field as it is.
    const int entry = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (entry >= 0)
        choose(entry);
}

void TNSQLComboBox::afterOpen()
{
    // afterOpen may run on every reopen; without the flag each open would add another connection,
    // and onTextEdited would run once per connection for each keystroke.
    if (lineEdit() && !m_editConnected) {
        connect(lineEdit(), &QLineEdit::textEdited, this, &TNSQLComboBox::onTextEdited);
        m_editConnected = true;
    }
    showKey(m_shownKey);
}

void TNSQLComboBox::keyPressEvent(QKeyEvent* event)
{
    // Tab and Backtab still pass, so focus can leave a read-only box.
    if (m_readOnly && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab) {
        event->ignore();
        return;
    }
    SqlComboBoxBase::keyPressEvent(event);
}

void TNSQLComboBox::mousePressEvent(QMouseEvent* event)
{
    if (m_readOnly) {
        event->ignore();
        return;
    }
    SqlComboBoxBase::mousePressEvent(event);
}

void TNSQLComboBox::wheelEvent(QWheelEvent* event)
{
    if (m_readOnly) {
        event->ignore();
        return;
    }
    SqlComboBoxBase::wheelEvent(event);
}

} // namespace qel
