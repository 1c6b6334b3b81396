#pragma once

#include "reports/PreparedReport.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportExpression.h"

#include <QHash>

namespace qel::reports {

struct LayoutInput {
    const ReportDefinition& definition;
    std::vector<ReportDataset> datasets;
    QHash<QString, Value> variables; // upper-case names
    QString baseFolder;
};

// Lays a definition out over its datasets into pages. Throws qel::Error ("Report X, Zeile N:
// ...") for a dataset, field or band that the definition names and the input lacks.
PreparedReport layoutReport(const LayoutInput& input);
// Only the checks of layoutReport.
void checkReport(const LayoutInput& input);

} // namespace qel::reports
