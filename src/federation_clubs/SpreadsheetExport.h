#pragma once

#include <QString>

namespace qel {

class AppContext;

// Writes the rows of a temporary table as the semicolon-separated file of that name into the
// export folder (reports/TableExports.h); with bank data readable by its owner only. Returns
// the path.
QString WriteTempTableFile(AppContext& context, const QString& table, const QString& fileName, bool holdsBankData);

// The selects of the federation form's exports "VEREINE.CSV" and "FLURSTUECKE.CSV"; the
// column order is the order of the file.
QString ClubExportSql();
QString ParcelExportSql();

} // namespace qel
