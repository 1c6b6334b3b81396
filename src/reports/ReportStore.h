#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace qel {

namespace db { class Database; class Transaction; }

namespace reports {

// The rows of T_FR_REPORTS (main database) as the report module and the template window use
// them. Names and file names only ever reach SQL as bound parameters.

struct StoredReport {
    int id = 0;
    QString repName;
    QString fileName;
    QString definition;
    int lfd = 0;
};

// The key of the definition a print of that name uses (P_GET_ID_REP); 0 when there is none.
int reportKey(db::Database& database, const QString& reportName);
std::optional<StoredReport> readStoredReport(db::Database& database, int id);

// "ABC" → "ABC.fr3"; a name holding ".fr3" stays; any folder part is dropped, so a name from
// the database never leads out of the report folder.
QString reportFileName(const QString& fileName);
// The file name field of the template dialog: no folder, upper case, without ".FR3".
QString normalizedReportFileName(const QString& typed);

// A copy of a row as a new variant of the same report: new key, LFD = highest LFD of the
// name + 1, not active. Returns the new key.
int copyReportRow(db::Transaction& transaction, int id);
// Numbers the keys 1, 2, 3, ... in key order, in one transaction; triggers and the key
// sequence stay as they are (the sequence is always past the highest key).
void renumberReportKeys(db::Database& database);
// Reads the file report folder + REPNAME + ".fr3" of each row into DEF. Returns the rows read;
// a missing file is named in `missing`, a definition the report reader refuses is left out
// and its message ("Report X, Zeile 7: ...") added to `refused`.
int readDefinitionsFromFiles(db::Database& database, const QList<int>& ids, const QString& folder,
                             QStringList* missing = nullptr, QStringList* refused = nullptr);
// Writes DEF of each row into folder + REPNAME + ".fr3" (replacing a file). Returns the count.
int writeDefinitionsToFiles(db::Database& database, const QList<int>& ids, const QString& folder);

// Copies the shipped definition files of the installation folder into the report folder
// where the report folder lacks them; never overwrites a file. Returns the number copied.
int copyShippedDefinitions(const QString& shippedFolder, const QString& reportFolder);

} // namespace reports
} // namespace qel
