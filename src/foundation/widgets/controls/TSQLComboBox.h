#pragma once

#include "foundation/widgets/controls/SqlComboBoxBase.h"

namespace qel {

// A plain chooser filled from a select: the host reads values of the chosen row.
//
//     cb->setSQLDataBase(&dm.IB());
//     cb->setSQL("select ANREDE from T_ANREDEN order by ANREDE");
//     cb->setDisplayedFields("ANREDE");
//     cb->Open();
//     ... cb->FieldByName("ANREDE").toString()
class TSQLComboBox : public SqlComboBoxBase {
    Q_OBJECT
public:
    explicit TSQLComboBox(QWidget* parent = nullptr);

    // Looks for the first row whose key fields ("A;B") begin with the key values (texts as the
    // options say, always partial). Found: selects the first entry with that row's text and
    // returns true. Not found: shows "nicht gefunden" as the text, the selection stays; false.
    // Throws qel::Error "No array !" when the box is not open.
    bool Find(const QString& keyFields, const VarArray& keyValues, RecordLocateOptions options = {});
    bool Find(const QString& keyField, const Value& keyValue, RecordLocateOptions options = {})
    {
        return Find(keyField, VarArray{keyValue}, options);
    }

    // The named field of the selected entry's row; with no entry selected, of the first row.
    // Empty when the box is closed or has no rows; throws qel::Error for an unknown field.
    Value FieldByName(const QString& fieldName) const;
};

} // namespace qel
