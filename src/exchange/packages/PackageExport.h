#pragma once

#include "exchange/packages/PackageDefinition.h"

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

namespace qel {

struct PackageDatabases;

// The proposed archive of a package: folder + "QELP" + key + "_" + YYMMDD + ".zip".
QString proposedArchiveName(const QString& packageFolder, int packageId, const QDate& day);

struct PackageExportRequest {
    int packageId = 0;
    QString archivePath;
    std::vector<PackageParameter> parameters; // resolved (resolveParameters)
};

// Writes the package: the table list (every position with its substituted command) and one
// table file per active position, in ascending POS. Every active command must fit the
// import's grammar and name tables and columns of its database, and no table may stand in two
// active positions; otherwise nothing is written and qel::Error names the position. The rows
// of each database are read in one snapshot, so the package is consistent. The archive
// appears only complete (see writePackageArchive). `log` receives the protocol lines
// "XML-Export: " + table (+ " deaktiviert" / " ok") and "XML-Export fertig".
void ExportPackage(PackageDatabases& databases, const PackageExportRequest& request,
                   const std::function<void(const QString&)>& log);

} // namespace qel
