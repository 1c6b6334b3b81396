/*
 * Helpers for cost types. They map the edition to its level code and count the rows that use a
 * type. They draw the next free user id from P_GETNEXT_ID_KA and preset a new record. They also
 * give the option lists of calculation kinds, which are built once as function-local statics and
 * handed out by reference, and read the one-letter code back from a chosen item.
 */
#include "billing/CostTypes.h"

#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <algorithm>

namespace qel {

QString CostLevelOf(bool federationEdition)
{
    return federationEdition ? CostLevel::Federation : CostLevel::Club;
}

bool IsCostLevel(const QString& level)
{
    return level == CostLevel::Federation || level == CostLevel::Club;
}

int CostTypeUses(db::Transaction& transaction, int idKa, const QString& level)
{
    // The three counts are added in one query against the one-row RDB$DATABASE. T_KA_VB rows
    // without BEZUG count as level "V". A result of 0 means no member, club or price row uses the
    // type.
    db::Statement count(transaction, QStringLiteral(
        "select (select count(*) from T_MG_SOLL where ID_KA = ? and BEZUG = ?) "
        "+ (select count(*) from T_VE_SOLL where ID_KA = ? and BEZUG = ?) "
        "+ (select count(*) from T_KA_VB where ID_KA = ? and coalesce(BEZUG, 'V') = ?) from RDB$DATABASE"));
    db::ResultSet row = count.open({idKa, level, idKa, level, idKa, level});
    return row.next() ? int(row.value(0).toInt64()) : 0;
}

int NextCostTypeId(db::Transaction& transaction, const QString& level)
{
    // An unknown level is refused before the procedure is called.
    if (!IsCostLevel(level))
        throw Error(QStringLiteral("Unbekannter Bezug der Kostenart: \"%1\".").arg(level));
    db::Statement draw(transaction, QStringLiteral("select ID from P_GETNEXT_ID_KA(?)"));
    db::ResultSet rows = draw.open({level});
    // No row from the procedure is reported as every id from FirstUserCostTypeId to
    // LastUserCostTypeId being taken.
    if (!rows.next())
        throw Error(QStringLiteral("Für eigene Kostenarten ist keine ID_KA mehr frei.\n"
                                   "Die IDs %1 bis %2 sind alle vergeben.")
                        .arg(FirstUserCostTypeId)
                        .arg(LastUserCostTypeId));
    const int id = rows.value(0).toInt();
    // Only the first row is read, and the cursor is closed before the id is handed back.
    rows.close();
    return id;
}

// Gives a new user cost type its starting fields: the level, the id (for example from
// NextCostTypeId), active status, user type, group "Umlage", today's date and NKST 2.
void SetNewCostTypeDefaults(RecordSet& set, const QString& level, int id, const QDate& today)
{
    set.setValue(QStringLiteral("BEZUG"), level);
    set.setValue(QStringLiteral("ID_KA"), id);
    set.setValue(QStringLiteral("STATUS"), CostTypeActive);
    set.setValue(QStringLiteral("TYP"), CostTypeUser);
    set.setValue(QStringLiteral("GRUPPE"), QStringLiteral("Umlage"));
    set.setValue(QStringLiteral("DATUM"), today);
    set.setValue(QStringLiteral("NKST"), 2);
}

// The first character of each item is its stored code, which CalculationKindCode reads back. Only
// the club list has the "NULL" item for the program's own algorithm.
const QStringList& ClubCalculationKinds()
{
    static const QStringList items = {
        QStringLiteral("NULL = Vorgabe für programminternen Algorithmus"),
        QStringLiteral("F = Fester Mengenwert, wird 1:1 mit Menge und EPreis uebernommen"),
        QStringLiteral("G = EPreis gilt pro (unabh. von KL) Parzelle einmal"),
        QStringLiteral("P = EPreis gilt pro (physischer) Parzelle einmal"),
        QStringLiteral("B = EPreis gilt pro belegter (physischer) Parzelle einmal"),
        QStringLiteral("M = EPreis gilt pro Quadratmeter der Parzelle "),
        QStringLiteral("E = 1 mal fuer jedes Mitglied"),
        QStringLiteral("W = EPreis gilt pro Parzelle mit Wasseranschluss einmal"),
        QStringLiteral("S = EPreis gilt pro Parzelle mit Stromanschluss einmal"),
        QStringLiteral("L = EPreis gilt für Mitglieder ohne Lastschrifteinzug"),
        QStringLiteral("A = Epreis gilt für Mitglieder ohne E-Mailadresse"),
    };
    return items;
}

const QStringList& FederationCalculationKinds()
{
    static const QStringList items = {
        QStringLiteral("F = Fester Mengenwert, wird 1:1 mit Menge und EPreis uebernommen"),
        QStringLiteral("G = EPreis gilt pro Pächter von Parzelle(n) einmal"),
        QStringLiteral("P = EPreis gilt pro (physischer) Parzelle einmal"),
        QStringLiteral("E = 1 mal fuer jedes aktive Mitglied"),
        QStringLiteral("B = EPreis gilt pro Anzahl belegter physischer Parzelle"),
    };
    return items;
}

const QStringList& CalculationKindsOf(const QString& level)
{
    // Any level other than the federation's, an unknown one included, gets the club list.
    return level == CostLevel::Federation ? FederationCalculationKinds() : ClubCalculationKinds();
}

QString CalculationKindCode(const QString& item)
{
    // The "NULL" item and an empty selection both give an empty code; "M = EPreis gilt pro
    // Quadratmeter" gives "M".
    if (item.startsWith(QLatin1String("NULL")) || item.isEmpty())
        return {};
    return item.left(1);
}

QString NormalizedCalculationKind(const QString& stored)
{
    const QString code = stored.trimmed();
    // A stored "N" counts as no kind, the same as empty; " F " gives "F".
    return code == QLatin1String("N") ? QString() : code;
}

QString UnitPriceFormat(int decimals)
{
    // Decimals are clamped to 0..4, so 2 gives ",0.00", 7 gives ",0.0000" and -1 gives ",0.".
    return QStringLiteral(",0.") + QString(std::clamp(decimals, 0, 4), QLatin1Char('0'));
}

} // namespace qel
