#pragma once

#include "exchange/packages/PackageSelect.h"
#include "foundation/dataset/FieldDef.h"

#include <QSet>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace qel {

struct PackageDatabases;
struct TableInfo;
namespace db { class Transaction; }

// A club as an installation has it: key, club number and name.
struct PackageClub {
    qint64 key = 0;
    QString number;
    QString name;
};

// Where a package comes from: the federation's name, the clubs it carries and the client its
// bookkeeping rows belong to, in an entry of its own beside the table list (key +
// "_PAKETINFO.xml"; installations that do not know the entry take it for a table file no
// position names and leave it alone, and readers that do not know the client's row kind pass
// over that row).
struct PackageOrigin {
    bool known = false; // false: a package written without the entry
    QString federation;
    std::vector<PackageClub> clubs;
    // The bookkeeping client (see booksClientOf); none for a package without bookkeeping rows
    // or written before the entry named it.
    std::optional<PackageClub> books;

    const PackageClub* club(qint64 key) const;
};

QString packageOriginEntry(const QString& key);
RecordData packageOriginData(const PackageOrigin& origin);
// Throws qel::Error when the data are not such an entry.
PackageOrigin readPackageOrigin(const RecordData& data);

// How the rows of a main-database table belong to a club: by the club's key (ID_VE) or by a
// key that leads to a row of another table that belongs to it (a member, a plot, a parcel, an
// invoice). None for the rows of no club: catalogues, settings, the federation's board, marks.
struct ClubLink {
    QString column;
    QString through; // the table `column` leads to; empty when it is the club's key
};
std::optional<ClubLink> clubLinkOf(const TableInfo& table);

// The club key of a row of `table` (aliased `alias` in the statement) as an SQL expression
// made of names from code; NULL where the row leads to no club. Empty for a table of no club.
QString clubKeyExpression(db::Transaction& transaction, const QString& table, const QString& alias);

// The clubs a select's conditions restrict its rows to: ID_VE = n, or the table's link column
// in a subselect of the table it leads to, itself so restricted. std::nullopt when the
// conditions name no club (the select takes the rows of every club).
std::optional<QSet<qint64>> clubsNamedBy(db::Transaction& transaction, const PackageSelect& resolved);

// The rows a select takes, counted per club (rows of no club left out). The table must
// belong to clubs.
std::map<qint64, qint64> selectedRowsPerClub(db::Transaction& transaction, const PackageSelect& resolved);

// The federation's name (its full name, else its short name); empty when none is kept.
QString federationName(db::Transaction& transaction);
// Whether two federation names name the same federation (case and blanks aside); an empty
// name says nothing and matches any.
bool sameFederation(const QString& a, const QString& b);

// The clubs of these keys as T_VEREINE has them; a key without a row comes with empty texts.
std::vector<PackageClub> clubsOf(db::Transaction& transaction, const QSet<qint64>& keys);

// Whether two club numbers are the same: equal texts, or equal numbers where both are
// digits ("001" and "1"). An empty number says nothing and matches any.
bool sameClubNumber(const QString& a, const QString& b);

// How messages name a club: "001 (Gartenfreunde)", or its key when it has no number.
QString clubTitle(const PackageClub& club);

// A bookkeeping client as the main database names it: the federation (key 0, with the
// federation's name) or a club (key, number, name). Nothing for a negative key (none known).
std::optional<PackageClub> booksClientOf(db::Transaction& main, int client);
// The client of the connected bookkeeping database (PackageDatabases::bookkeepingClient),
// connecting it; nothing when none is known.
std::optional<PackageClub> currentBooksClient(PackageDatabases& databases, db::Transaction& main);
// Whether two bookkeeping clients are the same: both the federation (names as sameFederation
// compares them), or the same club key with the same number (sameClubNumber).
bool sameBooksClient(const PackageClub& a, const PackageClub& b);
// How messages name a client: Verein 001 (Gartenfreunde), Verband "Stadtverband Süd".
QString booksClientTitle(const PackageClub& client);

} // namespace qel
