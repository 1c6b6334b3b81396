#pragma once

#include "foundation/db/Database.h"
#include "foundation/db/Transaction.h"

#include <QString>
#include <functional>

namespace qel {

// Progress of a long copy in percent (0..100); the main window shows it on its progress bar.
using ProgressFn = std::function<void(int percent)>;

// Copies the rows of `sourceTable` of the template database into `destTable` (the source
// table when empty) of the target database: an upsert per row, matched by `matching` (key
// columns separated by commas; empty: the table's primary key), leaving out the columns named
// in `exceptFields`. All rows are written in one transaction: a failure leaves the target as it
// was and reaches the caller. Returns the number of rows copied.
int Copy_Template_Table(db::Database& target, const db::ConnectParams& templateDatabase, const QString& sourceTable,
                        const QString& destTable = {}, const QString& matching = {}, const QString& exceptFields = {},
                        const ProgressFn& progress = {});

// The same inside the caller's transaction, for a copy that goes with other changes
// (emptying the table first, say).
int Copy_Template_Table(db::Transaction& target, const db::ConnectParams& templateDatabase, const QString& sourceTable,
                        const QString& destTable = {}, const QString& matching = {}, const QString& exceptFields = {},
                        const ProgressFn& progress = {});

// Copies the report definitions shipped in the main template (LFD 0) into the main database
// and writes each as a file into the report folder. Returns the number of definitions copied.
int Copy_Template_FReports(db::Database& main, const db::ConnectParams& mainTemplate, const QString& reportFolder,
                           const ProgressFn& progress = {});

// Writes a report definition into the report folder as `fileName` (".fr3" appended when the
// name lacks it), replacing an existing file. Errors reach the caller.
void Write_Reportfile(const QString& reportFolder, const QString& fileName, const QString& definition);

// Asks whether template data may overwrite the user's own data; true on "Ja".
bool SetTemplate_Accepted();

} // namespace qel
