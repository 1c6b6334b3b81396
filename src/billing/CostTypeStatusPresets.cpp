/*
 * Maps each cost-type status preset to ids to switch on and ids to switch off, and writes those
 * statuses into T_KOST_ART for one level. StatusListOf and PresetCaption are switches over the
 * enum, and AllPresets gives the menu order. SetKAStatusListe checks the table name and asks the
 * user. Only then does it run ApplyStatusList inside a UnitOfWork, so all updates of a preset go
 * through in one transaction.
 */
#include "billing/CostTypeStatusPresets.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/Prompter.h"

namespace qel {

KaStatusList StatusListOf(KaPreset preset)
{
    switch (preset) {
    case KaPreset::Standard:
        // An id in neither list keeps its status. The standard set switches the "Status = V only"
        // types 8320 and 9320 off.
        return {{1000, 1010, 1110, 2000, 2200, 2510, 2520, 2530, 2540, 2550, 4000, 4050, 4100, 5000, 5200, 6000,
                 6100, 6200, 6210, 6300, 7000, 8200, 8300, 9200, 9300},
                {1100, 1200, 1210, 2500, 2560, 8000, 8400, 8500, 8600, 9000, 9400, 9500, 9600, 8320, 9320}};
    case KaPreset::WaterWithoutLoss: return {{9200, 9300}, {9000, 9400, 9500, 9600}};
    case KaPreset::WaterWithLoss: return {{9200, 9300, 9500}, {9000, 9400, 9600}};
    // The flat presets switch on only the flat-price type of the medium and switch off its
    // connection, consumption, loss and remaining listed types.
    case KaPreset::WaterFlat: return {{9000}, {9400, 9600, 9200, 9300, 9500}};
    case KaPreset::PowerWithoutLoss: return {{8200, 8300}, {8000, 8400, 8500, 8600}};
    case KaPreset::PowerWithLoss: return {{8200, 8300, 8500}, {8000, 8400, 8600}};
    case KaPreset::PowerFlat: return {{8000}, {8200, 8300, 8500, 8400, 8600}};
    }
    // Reached only for a value outside the enumerators; the two empty lists change nothing.
    return {};
}

QString PresetCaption(KaPreset preset)
{
    switch (preset) {
    case KaPreset::Standard: return QStringLiteral("Standard-Kostenarten Vereinsversion");
    case KaPreset::WaterWithoutLoss: return QStringLiteral("Wasser: Verbrauchsabhängig ohne Schwund");
    case KaPreset::WaterWithLoss: return QStringLiteral("Wasser: Verbrauchsabhängig mit Schwund");
    case KaPreset::WaterFlat: return QStringLiteral("Wasser: Pauschalpreis");
    case KaPreset::PowerWithoutLoss: return QStringLiteral("Strom: Verbrauchsabhängig ohne Schwund");
    case KaPreset::PowerWithLoss: return QStringLiteral("Strom: Verbrauchsabhängig mit Schwund");
    case KaPreset::PowerFlat: return QStringLiteral("Strom: Pauschalpreis");
    }
    return {};
}

QList<KaPreset> AllPresets()
{
    return {KaPreset::Standard,         KaPreset::WaterWithoutLoss, KaPreset::WaterWithLoss, KaPreset::WaterFlat,
            KaPreset::PowerWithoutLoss, KaPreset::PowerWithLoss,    KaPreset::PowerFlat};
}

void SetKAStatus(db::Transaction& transaction, int idKa, const QString& level, const QString& status)
{
    // Matches id and level together, so the same id on the other level keeps its status. An id
    // with no row updates nothing.
    db::Statement update(transaction, QStringLiteral("update T_KOST_ART set STATUS = ? where ID_KA = ? and BEZUG = ?"));
    update.execute({status, idKa, level});
}

void ApplyStatusList(db::Transaction& transaction, const QString& level, const KaStatusList& list)
{
    // One statement reused for every id. Active ids go first and inactive ones after, so an id in
    // both lists would end as "N".
    db::Statement update(transaction, QStringLiteral("update T_KOST_ART set STATUS = ? where ID_KA = ? and BEZUG = ?"));
    for (int id : list.active)
        update.execute({QStringLiteral("A"), id, level});
    for (int id : list.inactive)
        update.execute({QStringLiteral("N"), id, level});
}

bool SetKAStatusListe(db::Database& database, Prompter& prompter, const QString& table, const QString& level,
                      const KaStatusList& list)
{
    // Compared without case, so "t_kost_art" also qualifies.
    if (table.compare(CostTypeTable, Qt::CaseInsensitive) != 0)
        return false;
    // Asked before the transaction opens: nothing waits for the user with a transaction open.
    if (prompter.askYesNo(QStringLiteral("Auch allgemeine Kostenarten setzen?")) != Prompter::Answer::Yes)
        return false;
    UnitOfWork::run(database, [&](db::Transaction& transaction) { ApplyStatusList(transaction, level, list); });
    return true;
}

} // namespace qel
