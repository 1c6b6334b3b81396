#pragma once

#include "exchange/sheetimport/ImportKind.h"

#include <QString>
#include <vector>

namespace qel::exchange {

// How a column's cell becomes its argument (see ImportValues.h).
enum class ArgumentRule {
    Key,          // whole number as typed; NULL when empty
    Number,       // decimal number; 0 when empty
    Date,         // date; NULL when empty
    BirthDate,    // date never after today (a two-digit year in the past); NULL when empty
    Text,         // the text
    TextTrimmed,  // the text, trailing blanks cut
    TextOrNull,   // the text; NULL when empty
    TextOrA,      // the text; "A" when empty
    TextOrN,      // the text; "N" when empty
    PostalCode,   // five digits with leading zeros; NULL for none
    SinceDate,    // "-" NULL, empty today, else the date
    GroupList,    // groups each followed by a comma; NULL when the column is missing
};

// One argument of an import procedure: the file's column and its rule. An optional column
// may be missing from the file (its argument is then NULL); every other column is required.
struct ImportArgument {
    const char* column;
    ArgumentRule rule;
    bool optional = false;
};

// The arguments of the row procedures of clubs, land parcels, members and plots, in the
// procedures' order (the members' procedure takes the club key before them).
const std::vector<ImportArgument>& importArguments(ImportKind kind);

// The procedure a kind's rows go to.
QString importProcedure(ImportKind kind);

// The columns a kind needs in the file.
QStringList requiredImportColumns(ImportKind kind);

} // namespace qel::exchange
