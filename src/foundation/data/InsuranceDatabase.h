#pragma once

#include <QString>
#include <QStringList>
#include <QList>

namespace qel {

class TStorage;
struct AppPaths;

// The rows of one table of an Access file, as texts.
struct MdbTable {
    QStringList columns;
    QList<QStringList> rows;
};

// The setting that names the garden-house insurance database (an Access file).
inline const QString kInsuranceDbSection = QStringLiteral("QEL");
inline const QString kInsuranceDbKey = QStringLiteral("LVVERSDB");
// Its default: lv_vers/Vers_2023.mdb below the home folder.
inline const QString kInsuranceDbBelowHome = QStringLiteral("lv_vers/Vers_2023.mdb");
QString DefaultInsuranceDbFile(const QString& homeDir);
// The configured file; this seat's default (DefaultInsuranceDbFile of its home folder) where
// none is set. Through a server the setting is shared by all seats, whose home folders differ:
// there a stored home folder's default (IsHomeDefault) counts as none, whichever seat wrote it.
QString InsuranceDbFile(const TStorage& vars, const AppPaths& paths, bool embedded);

// Reads a table of an Access file read-only with mdbtools' mdb-export (run with an argument
// list). Throws qel::Error with a German message when the file is missing, the tool is not
// installed, or the export fails.
MdbTable ReadMdbTable(const QString& file, const QString& table, const QString& program = QStringLiteral("mdb-export"));

// Parses mdb-export's CSV output: comma-separated, text in double quotes with doubled quotes
// inside, line breaks allowed inside quotes; the first line holds the column names. A row
// whose number of values differs from the columns, or an output that ends inside quotes,
// throws qel::Error naming the row.
MdbTable ParseMdbExport(const QString& csv);

} // namespace qel
