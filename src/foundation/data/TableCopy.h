#pragma once

#include <QString>

namespace qel {

namespace db { class Database; class Transaction; }
struct RecordData;

// XML copies of whole tables of the main database (the restore keeps the billing tables
// across a restore this way). Table names come from code; a name that is not a table of the
// database is refused before any SQL is built from it.

// The copy's file: <xmlDir>/<table>_intern.xml
QString TableXmlFile(const QString& xmlDir, const QString& table);

// Writes every row and column of the table as a data packet (see xml/DataPacket.h). An old
// file of that name is deleted first, so a failed export never leaves an older copy behind
// to be taken for this one; the new file appears only complete. True when written; errors
// propagate.
bool ExportTableToXML(db::Database& database, const QString& xmlDir, const QString& table);

// Replaces the table's rows by the file's, in one transaction: a failure anywhere leaves
// the old rows as they were and propagates. Every (non-computed) column of the table must be
// in the file. No file: the message "Import von <table> fehlgeschlagen" and nothing else; a
// file without rows leaves the table unchanged.
void ImportTableFromXML(db::Database& database, const QString& xmlDir, const QString& table);

// The core of the import, inside the caller's transaction: every row of the table is replaced
// by the rows of `file` (none: the table ends empty). `source` names the file in messages.
void ReplaceTableRows(db::Transaction& transaction, const QString& table, const RecordData& file, const QString& source);

} // namespace qel
