#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace qel {

namespace db { class Transaction; }
class RecordSet;

// The two levels of cost types (column BEZUG): what the federation bills its clubs and what a
// club bills its members. The federation edition works on the first, the club edition on the
// second.
namespace CostLevel {
inline const QString Federation = QStringLiteral("V");
inline const QString Club = QStringLiteral("M");
} // namespace CostLevel

// The level an edition works on.
QString CostLevelOf(bool federationEdition);
bool IsCostLevel(const QString& level);

// The range of ids users give their own cost types; the catalogue's fixed ids lie outside it.
inline constexpr int FirstUserCostTypeId = 6001;
inline constexpr int LastUserCostTypeId = 6099;

// Kinds of cost type (column TYP): computed by the program by its id, or added by the user and
// computed by its calculation kind.
inline const QString CostTypeProgram = QStringLiteral("P");
inline const QString CostTypeUser = QStringLiteral("U");

// The status of a cost type: only active ones are offered when charges are added.
inline const QString CostTypeActive = QStringLiteral("A");
inline const QString CostTypeInactive = QStringLiteral("N");

// A new id for a cost type the user adds on the level (P_GETNEXT_ID_KA): an id the level does not
// use yet, never one of the catalogue. The draw moves a sequence: it runs in a writing
// transaction. qel::Error with the German message when none is left.
int NextCostTypeId(db::Transaction& transaction, const QString& level);
// The rows of the level that use the cost type: members' charges, the clubs' presets and
// charges, the federation's charges. A cost type in use is not deleted (its id could be
// given to another one, whose kinds the old rows would then take over).
int CostTypeUses(db::Transaction& transaction, int idKa, const QString& level);

// What a new cost type starts with: its level and id, active, user-defined, group "Umlage",
// dated `today`, two decimals. The set must be in Insert.
void SetNewCostTypeDefaults(RecordSet& set, const QString& level, int id, const QDate& today);

// The items of the calculation-kind lists, in the order they are offered: the club level's
// (also used by the charge-row dialogs) and the federation level's. An item stores its first
// letter; the item "NULL = ..." stores no value.
const QStringList& ClubCalculationKinds();
const QStringList& FederationCalculationKinds();
const QStringList& CalculationKindsOf(const QString& level);
// The value an item stores: its first letter, or an empty text for the NULL item.
QString CalculationKindCode(const QString& item);
// A stored calculation kind as it is kept: "N" (the NULL item's letter) and blanks mean none.
QString NormalizedCalculationKind(const QString& stored);

// The display format of a unit price with `decimals` places (0 to 4): ",0." followed by as many
// zeros (",0." for none).
QString UnitPriceFormat(int decimals);

} // namespace qel
