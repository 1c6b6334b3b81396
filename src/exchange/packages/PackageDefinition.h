#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace qel {

namespace db { class Database; class Transaction; }

// One position of a package as stored in T_XML_PK_POS or carried in a table list.
struct PackagePosition {
    int pos = 0;
    QString typ;        // "" main, "F" bookkeeping, "O" objects
    QString table;
    QString description;
    QString selectCmd;
    QString filterParams;
    bool deactivated = false;
};

// A parameter line of a package header: name and value.
struct PackageParameter {
    QString name;
    QString value;
};

// The header's parameter lines ("NAME=value"): every blank removed, one per line, empty
// lines skipped; the name is the text before the first "=".
std::vector<PackageParameter> parseHeaderParameters(const QString& text);

// The parameter names of a position, one per line, blanks removed, empty lines skipped.
QStringList parsePositionParameters(const QString& text);

// Fills in the values a header asks for: a value with "%" becomes the current club for
// ID_VE (none chosen: "Bitte vorher aktuellen Verein wählen!") and what `ask` answers for any
// other name (no or an empty answer: "Selektiver Export kann ohne Wertangabe nicht
// ausgeführt werden, Abbruch!"). Refusals are qel::Error.
std::vector<PackageParameter> resolveParameters(std::vector<PackageParameter> parameters, int currentClub,
                                                const std::function<std::optional<QString>(const QString&)>& ask);

// The position's command with each "::" (outside quoted text) replaced by the value of its
// parameter line, written as a literal (see placeholderLiteral). A parameter the header lacks,
// or a count of "::" other than the count of parameter lines, throws qel::Error naming the
// position.
QString substituteCommand(const PackagePosition& position, const std::vector<PackageParameter>& parameters);

// "Position 3 (T_MITGL)": how messages name a position.
QString positionName(const PackagePosition& position);

// The database a position's TYP names: "" (blank) main, "F" bookkeeping, "O" objects.
enum class PackageDatabase { Main, Bookkeeping, Objects };
// Throws qel::Error for any other TYP.
PackageDatabase databaseOfTyp(const QString& typ);

// The positions of a stored package in ascending POS.
std::vector<PackagePosition> readPackagePositions(db::Transaction& transaction, int packageId);

} // namespace qel
