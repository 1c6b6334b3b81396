#pragma once

#include "foundation/core/Value.h"
#include "foundation/db/Statement.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace qel {

namespace db { class Database; }

// What a picker asks the user to choose from.
struct PickRequest {
    QString moduleName;     // key of the chooser grid's per-user column layout
    QString formKey;        // key of the chooser window's stored position and size
    QString sql;            // the select whose rows are offered
    db::Params params;      // its bound values
    QStringList fieldList;  // the fields whose values are handed back, in this order
    bool multiselect = false;
    QString idField;        // compared with the pre-selection
    QString preSelection;   // "a,b," (each value followed by a comma)
};

// The chosen rows: one VarArray per row in marking order, values in field-list order
// (a NULL, or a field the select does not deliver, is an Empty value).
using PickedRows = std::vector<VarArray>;

// Shows the rows of a select and lets the user mark and choose some. The program's
// implementation is the modal chooser dialog; tests answer it with a script.
class Chooser {
public:
    virtual ~Chooser() = default;
    // True with the chosen rows in `rows` when the user chose, false when the user closed
    // without choosing. A select that fails throws before anything is shown.
    virtual bool choose(db::Database& database, const QString& user, const PickRequest& request,
                        PickedRows& rows) = 0;
};

// The values of a stored pre-selection: each value ends with a comma, text after the last
// comma is not a value ("1,2," and "1,2,3" give 1 and 2).
QStringList splitPreSelection(const QString& preSelection);

} // namespace qel
