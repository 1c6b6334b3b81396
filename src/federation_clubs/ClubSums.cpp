#include "federation_clubs/ClubSums.h"

#include "foundation/core/Error.h"
#include "foundation/db/Database.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/SqlHelpers.h"

namespace qel {

namespace {

// A plot without class is a normal one, not a virtual one.
const QString kPhysical = QStringLiteral("coalesce(KL, '') <> 'V'");
const QString kOccupied = QStringLiteral("ID_MG > 0");
const QString kFree = QStringLiteral("(ID_MG is null or ID_MG = 0)");

Money areaSum(db::Database& database, const QString& table, const QString& condition, int idVe)
{
    QString sql = QStringLiteral("select sum(FLAECHE) as F from %1 where ID_VE = ?").arg(table);
    if (!condition.isEmpty())
        sql += QStringLiteral(" and ") + condition;
    return GetIBSQLResult(database, QStringLiteral("F"), sql, {idVe}).toMoney();
}

Money plotArea(db::Database& database, int idVe, const QString& condition)
{
    return areaSum(database, QStringLiteral("T_PARZ"), condition, idVe);
}

} // namespace

int GetAnzParzellen(db::Database& database, int idVe, QChar kind)
{
    QString condition;
    db::Params params{idVe};
    switch (kind.unicode()) {
    case 'B': condition = kPhysical + QStringLiteral(" and ") + kOccupied; break;
    case 'L': condition = kPhysical + QStringLiteral(" and ") + kFree; break;
    case 'V':
    case 'P':
        condition = QStringLiteral("KL = ?");
        params.push_back(QString(kind));
        break;
    default: break;
    }
    QString sql = QStringLiteral("select count(*) as ANZ from T_PARZ where ID_VE = ?");
    if (!condition.isEmpty())
        sql += QStringLiteral(" and ") + condition;
    try {
        return GetIBSQLResult(database, QStringLiteral("ANZ"), sql, params).toInt();
    } catch (const Error&) {
        return 0;
    }
}

const std::vector<ClubSumInfo>& ClubSumInfos()
{
    static const std::vector<ClubSumInfo> infos{
        {ClubSum::Parzellen, QStringLiteral("PARZELLEN"), QStringLiteral("Anzahl belegter  Parzellen : "), false},
        {ClubSum::Leerstehend, QStringLiteral("LEERSTEHEND"), QStringLiteral("Anzahl leerstehender Parzellen : "), false},
        {ClubSum::Virtuell, QStringLiteral("VIRTUELL"), QStringLiteral("Anzahl virtueller Parzellen : "), false},
        {ClubSum::FlaecheKG, QStringLiteral("FLAECHE_KG"), QStringLiteral("Fläche phys. Parzellen : "), true},
        {ClubSum::FlaecheBelegt, QStringLiteral("FLAECHE_BELEGT"), QStringLiteral("Fläche belegter Parzellen : "), true},
        {ClubSum::FlaecheLeer, QStringLiteral("FLAECHE_LEER"), QStringLiteral("Fläche freier Parzellen : "), true},
        {ClubSum::FlaecheGes, QStringLiteral("FLAECHE_GES"), QStringLiteral("Fläche aller Flurstücke : "), true},
        {ClubSum::FlaecheOeff, QStringLiteral("FLAECHE_OEFF"), QStringLiteral("Fläche Öffentlicher Bereich : "), true},
    };
    return infos;
}

const ClubSumInfo& ClubSumInfoOf(ClubSum sum)
{
    for (const ClubSumInfo& info : ClubSumInfos())
        if (info.sum == sum)
            return info;
    return ClubSumInfos().front();
}

std::optional<Value> ComputeClubSum(db::Database& database, int idVe, ClubSum sum)
{
    switch (sum) {
    case ClubSum::Parzellen: return Value(GetAnzParzellen(database, idVe, u'B'));
    case ClubSum::Leerstehend: return Value(GetAnzParzellen(database, idVe, u'L'));
    case ClubSum::Virtuell: return Value(GetAnzParzellen(database, idVe, u'V'));
    case ClubSum::FlaecheKG: return Value(plotArea(database, idVe, kPhysical));
    case ClubSum::FlaecheBelegt: return Value(plotArea(database, idVe, kOccupied + QStringLiteral(" and ") + kPhysical));
    case ClubSum::FlaecheLeer: return Value(plotArea(database, idVe, kFree + QStringLiteral(" and ") + kPhysical));
    case ClubSum::FlaecheGes: return Value(areaSum(database, QStringLiteral("T_FLURST"), {}, idVe));
    case ClubSum::FlaecheOeff: {
        const Money parcels = areaSum(database, QStringLiteral("T_FLURST"), {}, idVe);
        if (parcels.isZero())
            return std::nullopt;
        return Value(parcels - plotArea(database, idVe, kOccupied));
    }
    }
    return std::nullopt;
}

QString ClubSumText(const Value& value)
{
    if (value.type() == Value::Type::Money)
        return value.toMoney().toShortString(u',');
    return QString::number(value.toInt64());
}

AllClubsSumResult ApplySumToAllClubs(db::Database& database, ClubSum sum,
                                     const std::function<void(qint64, qint64)>& progress,
                                     const std::function<bool(int)>& missingParcels)
{
    AllClubsSumResult result;
    std::vector<int> clubs;
    {
        db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
        db::Statement select(transaction, QStringLiteral("select ID_VE from T_VEREINE order by ID_VE"));
        db::ResultSet rows = select.open();
        while (rows.next())
            clubs.push_back(rows.value(0).toInt());
        transaction.commit();
    }
    // The column comes from the table of sums, never from outside.
    const QString update = QStringLiteral("update T_VEREINE set %1 = ? where ID_VE = ?").arg(ClubSumInfoOf(sum).field);
    const qint64 count = qint64(clubs.size());
    for (qint64 i = 0; i < count; ++i) {
        const int idVe = clubs[size_t(i)];
        if (progress)
            progress(i + 1, count);
        try {
            const std::optional<Value> value = ComputeClubSum(database, idVe, sum);
            if (!value) {
                if (missingParcels && missingParcels(idVe)) {
                    result.cancelled = true;
                    break;
                }
                continue;
            }
            ExecuteIBSQL(database, update, {*value, idVe});
            ++result.updated;
        } catch (const Error& e) {
            result.failures << QStringLiteral("ID_VE %1: %2").arg(idVe).arg(e.message());
        }
    }
    if (progress)
        progress(0, 0);
    return result;
}

} // namespace qel
