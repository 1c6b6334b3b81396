#pragma once

#include "exchange/packages/PackageArchive.h"
#include "exchange/packages/PackageClubs.h"
#include "exchange/packages/PackageDefinition.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace qel {

struct PackageDatabases;

// A package archive unpacked, its table list read (in ascending POS) and what it says of its
// origin (PackageOrigin; not known for a package written without that entry).
struct OpenedPackage {
    QString archiveName; // the archive's file name, without its folder ("QELP30_250101.zip")
    ExtractedPackage files;
    std::vector<PackagePosition> positions;
    PackageOrigin origin;
};

// Unpacks the archive (extractPackageArchive) and reads its table list and origin entry.
// Refusals are qel::Error with the messages of extractPackageArchive, or "Paket ungültig: "
// and the entry that cannot be read.
OpenedPackage OpenPackage(const QString& archivePath, qint64 sizeCap = PackageSizeCap);

struct PackageImportCallbacks {
    std::function<void(const QString&)> log;
    // Rows done of all rows of the package.
    std::function<void(qint64 done, qint64 total)> progress;
    // Each step of the final commit over the databases (db::CommitTogether), for watching it.
    std::function<void(const QString&)> commitStep;
};

// A club of this installation whose rows the import replaces: the rows it holds now in each
// table of the package (the package's position description, else the table).
struct ReplacedClub {
    PackageClub club;
    std::vector<std::pair<QString, qint64>> rows;
};

// What the user is told before a package is written.
struct PackageReview {
    bool originKnown = false;
    QString packageFederation;
    QString targetFederation;
    std::vector<ReplacedClub> replaced;
    // Whether the package changes bookkeeping rows, the client it names for them (none: written
    // before packages named it) and the client of this installation's bookkeeping database.
    bool changesBooks = false;
    std::optional<PackageClub> packageBooksClient;
    std::optional<PackageClub> currentBooksClient;
};

// Looks at the package against the main database, reading only: the positions' commands, the
// clubs whose rows it would replace, the federation it comes from, the bookkeeping client (the
// bookkeeping database is connected when the package changes bookkeeping rows). Refuses
// (qel::Error, saying that nothing was changed) a package club whose key names a club of
// another club number here, a package that names its clubs and would delete rows of a club it
// does not carry, and bookkeeping rows of another client than the current one, naming both.
PackageReview ReviewPackage(PackageDatabases& databases, const OpenedPackage& package);

// The question for a package of another federation; empty when both name the same one (or
// either names none).
QString federationQuestion(const PackageReview& review);
// The question naming the clubs whose rows the import replaces, with their rows per table;
// empty when it replaces no club's rows.
QString replacedClubsQuestion(const PackageReview& review);
// The question before bookkeeping rows of a package that does not name their client replace
// those of the current client; empty when it changes none or names their client.
QString booksClientQuestion(const PackageReview& review);

// Imports the package whole or not at all. First every active position is checked: its
// command by the strict grammar against the database its TYP names (the table its TABELLE),
// its table file read and matched to the target's columns; bookkeeping rows must belong to the
// current client (ReviewPackage; a package that names no client for them is taken for the
// current client's, after booksClientQuestion). Then, in each database touched, in
// one transaction: the clubs are checked as ReviewPackage does, the selected rows of all
// active positions are deleted in reverse POS order, the package rows are inserted in POS
// order, each inserted row must lie in its position's selection and belong to a club the
// package carries (a package without origin entry: a club of its rows must not lose rows it
// does not bring), and the key sequences of the written tables are moved past their keys.
// Several databases commit together by two-phase commit (db::CommitTogether), under a title
// naming the archive and the clubs it is known to carry (packageCommitTitle). A plot meter's
// reading below or before the meter's newest one passes the reading tables' check when its
// figures are those the program stores (VERBRAUCH = ENDSTAND - ANFSTAND). Any refusal (a
// check, a row the database refuses, a deletion) throws qel::Error naming the table, the
// row's key where there is one, and the database's message, and nothing is changed in any
// database. A position whose file holds no rows leaves its table untouched, except in a
// package of a client's whole books: every table of the bookkeeping database whose rows belong
// to a year in a position that takes all its rows (as "Alle FIBU-Daten" does). Such a package
// replaces each of its unrestricted bookkeeping tables whole, the lock rows of closed years
// included, past the year lock; the closed years of this database must then come out as they
// were (LockedYearRows), else it is refused naming the table and the year. Any other package
// meets the year lock like every writer.
void ImportPackage(PackageDatabases& databases, const OpenedPackage& package, const PackageImportCallbacks& callbacks);

// The title an import's commit over several databases carries, by which a later start reports
// it when it was interrupted: "Paketimport " + the archive's file name, and the clubs the
// package carries where it names them ("…, Verein 104 (Gartenfreunde Süd)"; more than three
// are counted).
QString packageCommitTitle(const OpenedPackage& package, const std::vector<PackageClub>& clubs);

// The protocol lines of the table list: "POS<tab>" and the table as a user calls it (for a
// table the program has no words for, the position's description when it has one).
QStringList packageContentLines(const OpenedPackage& package);

} // namespace qel
