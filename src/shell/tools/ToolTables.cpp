#include "shell/tools/ToolTables.h"

#include "foundation/tempdb/TempDatabase.h"
#include "foundation/tempdb/TempTypes.h"

namespace qel {

void CopyToTempTable(TADBs& temp, const QString& table, RecordData data)
{
    for (FieldDef& f : data.fields) {
        // A temporary table keeps values, not the rules of their source.
        f.readOnly = false;
        f.required = false;
        if (f.type == Value::Type::Empty)
            f.type = Value::Type::Text;
    }
    tempdb::makeNamesUnique(data.fields);
    temp.createTable(table, data.fields);
    temp.insertRows(table, data.rows);
}

} // namespace qel
