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
// import's grammar and name tables and columns of its database, no table may stand in two
// active positions, and a position of rows that belong to clubs must restrict them to named
// clubs (clubsNamedBy); otherwise nothing is written and qel::Error names the position. The
// archive ends with the origin entry: the federation's name, the clubs those positions name
// and, with bookkeeping positions, the client of the bookkeeping database (PackageOrigin).
// The rows of each database are read in one snapshot, so the package is consistent. The
// archive appears only complete (see writePackageArchive). `log` receives the protocol lines
// "XML-Export: " + the table's title (+ " deaktiviert" / " ok") and "XML-Export fertig".
void ExportPackage(PackageDatabases& databases, const PackageExportRequest& request,
                   const std::function<void(const QString&)>& log);

} // namespace qel
