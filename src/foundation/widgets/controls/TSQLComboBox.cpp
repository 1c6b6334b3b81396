/*
 * A chooser over the rows of its select. Find locates a row and selects its entry by text;
 * FieldByName reads from the row at the combo's current index.
 */
#include "foundation/widgets/controls/TSQLComboBox.h"

#include "foundation/core/Error.h"

namespace qel {

TSQLComboBox::TSQLComboBox(QWidget* parent) : SqlComboBoxBase(parent)
{
    // Editable, so that a failed Find can say so in the box.
    setEditable(true);
}

bool TSQLComboBox::Find(const QString& keyFields, const VarArray& keyValues, RecordLocateOptions options)
{
    if (!Active())
        throw Error(QStringLiteral("No array !"));
    // partialKey is forced on whatever the caller passed, so "Mü" finds the first row beginning
    // with it.
    options.partialKey = true;
    const int row = rows().find(keyFields.split(QLatin1Char(';')), keyValues, options);
    if (row < 0) {
        setEditText(QStringLiteral("nicht gefunden"));
        return false;
    }
    // The entry is looked up by its text, so when two rows show the same text the first such entry
    // is selected.
    const int entry = findText(entryText(row), Qt::MatchExactly | Qt::MatchCaseSensitive);
    setCurrentIndex(entry);
    return true;
}

Value TSQLComboBox::FieldByName(const QString& fieldName) const
{
    if (!Active() || rows().isEmpty())
        return {};
    // With no valid current index the first row is read, so a non-empty box always yields a value.
    int row = 0;
    if (currentIndex() >= 0 && currentIndex() < rows().rowCount())
        row = currentIndex();
    const int field = rows().fieldIndex(fieldName);
    if (field < 0)
        throw Error(QStringLiteral("Das Feld %1 ist nicht vorhanden.").arg(fieldName));
    return rows().value(row, field);
}

} // namespace qel
