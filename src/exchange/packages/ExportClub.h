#pragma once

#include "exchange/packages/PackageDefinition.h"

#include <QString>

#include <vector>

namespace qel {

namespace db { class Transaction; }

// The club whose rows a package writes, as its header's ID_VE parameter says (the name as
// resolveParameters takes it, in capitals): the current club for a value with "%", else the
// number the header gives.
struct ExportClub {
    bool named = false;   // the header has the parameter
    bool current = false; // its value takes the current club
    qint64 key = 0;       // 0: none (no current club chosen, or no number)
};
ExportClub ExportClubOf(const std::vector<PackageParameter>& header, int currentClub);

// What the export window shows before writing: "0007 (KGV Sonnenschein), der aktuelle Verein",
// or why no club is named.
QString ExportClubLine(db::Transaction& transaction, const ExportClub& club);

// The question before a package of a club is written, naming the package and the club; empty
// for a package that names no club.
QString ExportClubQuestion(db::Transaction& transaction, const QString& package, const ExportClub& club);

} // namespace qel
