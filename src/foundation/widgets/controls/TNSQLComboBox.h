#pragma once

#include "foundation/widgets/controls/SqlComboBoxBase.h"

namespace qel {

// The data-aware lookup box: edits one field of the form's RecordSet (bound with
// FormBinding::bind(box, "FIELD")), showing for the field's value the row of its own select
// whose LinkField equals it, and storing the LinkField value of the entry the user chooses
// (e.g. shows name, first name and place of a lessor, stores the lessor's key).
// A field value with no matching row shows an empty text; the field keeps its value.
// An editable box (setEditable) also takes a typed text that is an entry's text; clearing
// the text empties the field.
class TNSQLComboBox : public SqlComboBoxBase {
    Q_OBJECT
public:
    explicit TNSQLComboBox(QWidget* parent = nullptr);

    // The field of the box's own select whose value is stored.
    void setLinkField(const QString& field) { m_linkField = field; }
    const QString& LinkField() const { return m_linkField; }
    // Read-only: keys and mouse do not change the value (also set by the binding).
    void setReadOnly(bool readOnly);
    bool ReadOnly() const { return m_readOnly; }

    // Locates a row with the given options only. Found: shows its entry, true; else an empty
    // text, false. Throws qel::Error "Dataset not open" when the box is not open.
    bool Find(const QString& keyFields, const VarArray& keyValues, RecordLocateOptions options = {});
    bool Find(const QString& keyField, const Value& keyValue, RecordLocateOptions options = {})
    {
        return Find(keyField, VarArray{keyValue}, options);
    }
    // The named field of the box's current row; Empty when closed or no row is current.
    Value FieldByName(const QString& fieldName) const;

    // Shows the entry whose LinkField text equals the key's text (the bound field changed);
    // no match or an empty key: empty text and no current row.
    void showKey(const Value& key);
    // The LinkField value of the current row; Empty when there is none.
    Value currentKey() const;

public slots:
    // The user chose entry `index` (a click into the list): that row becomes current and
    // keyChosen is emitted (unless read-only: then the field's entry is shown again).
    void choose(int index);

signals:
    // The user chose a row (Empty: cleared the text of an editable box).
    void keyChosen(const qel::Value& key);

protected:
    void afterOpen() override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void onTextEdited(const QString& text);
    int rowOfKey(const Value& key) const;

    QString m_linkField;
    int m_current = -1;  // the box's current row, -1 for none
    bool m_editConnected = false;
    bool m_readOnly = false;
    Value m_shownKey;
};

} // namespace qel
