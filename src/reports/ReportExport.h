#pragma once

#include "reports/PreparedReport.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace qel::reports {

enum class ReportExportFormat { Pdf, Xlsx, Csv, Rtf, Text };

// The texts of the pages as a table: rows by their position on the page, columns by the
// left edges that occur; pages follow one another.
struct ReportGrid {
    std::vector<QStringList> rows; // each with columnCount entries
    // Beside each cell: the type of the data field it printed; Empty when it printed no single
    // field (a title, a sum, a text of several fields), so that its look decides.
    std::vector<std::vector<Value::Type>> types;
    std::vector<int> pageStarts;   // first row of each page
    std::vector<double> columnLefts; // mm
};
ReportGrid reportGrid(const PreparedReport& report);

// Writes the pages in the format (replacing the file through a temporary one). Throws
// qel::Error with the German message.
void exportReport(const PreparedReport& report, ReportExportFormat format, const QString& fileName);
// "PDF-Datei (*.pdf)" and the like, and the extension of a format.
QString exportFilter(ReportExportFormat format);
QString exportExtension(ReportExportFormat format);

} // namespace qel::reports
