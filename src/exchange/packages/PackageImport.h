#pragma once

#include "exchange/packages/PackageArchive.h"
#include "exchange/packages/PackageDefinition.h"

#include <QString>

#include <functional>
#include <vector>

namespace qel {

struct PackageDatabases;

// A package archive unpacked and its table list read, in ascending POS.
struct OpenedPackage {
    ExtractedPackage files;
    std::vector<PackagePosition> positions;
};

// Unpacks the archive (extractPackageArchive) and reads its table list. Refusals are
// qel::Error with the messages of extractPackageArchive.
OpenedPackage OpenPackage(const QString& archivePath, qint64 sizeCap = PackageSizeCap);

struct PackageImportCallbacks {
    std::function<void(const QString&)> log;
    // Rows done of all rows of the package.
    std::function<void(qint64 done, qint64 total)> progress;
    // Each step of the final commit over the databases (db::CommitTogether), for watching it.
    std::function<void(const QString&)> commitStep;
};

// Imports the package whole or not at all. First every active position is checked: its
// command by the strict grammar against the database its TYP names (the table its TABELLE),
// its table file read and matched to the target's columns. Then, in each database touched, in
// one transaction: the selected rows of all active positions are deleted in reverse POS
// order, the package rows are inserted in POS order, each inserted row must lie in its
// position's selection, and the key sequences of the written tables are moved past their keys.
// Several databases commit together by two-phase commit (db::CommitTogether). A plot meter's
// reading below or before the meter's newest one passes the reading tables' check when its
// figures are those the program stores (VERBRAUCH = ENDSTAND - ANFSTAND). Any refusal (a
// check, a row the database refuses, a deletion) throws qel::Error naming the table, the
// row's key where there is one, and the database's message, and nothing is changed in any
// database. A position whose file holds no rows leaves its table untouched.
void ImportPackage(PackageDatabases& databases, const OpenedPackage& package, const PackageImportCallbacks& callbacks);

// The protocol lines of the table list: "POS<tab>TABLE<tab>DESCRIPTION".
QStringList packageContentLines(const OpenedPackage& package);

} // namespace qel
