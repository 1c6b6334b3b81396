#pragma once

#include "foundation/dataset/FieldDef.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace qel {

class TADBs;

// Replaces the table of the temporary database with the rows (field names made unique, so
// that "select A.*, B.*" still gives a table).
void CopyToTempTable(TADBs& temp, const QString& table, RecordData data);

// A table of the temporary database to show, with the reports that can print it.
struct TempTableView {
    QString title;
    QString table = QStringLiteral("TEMP");
    QStringList reports;
};

// How a tool shows such a table: the universal table window of the main window, or the
// tools' own result window.
using ShowTempTableFn = std::function<void(const TempTableView& view)>;

} // namespace qel
