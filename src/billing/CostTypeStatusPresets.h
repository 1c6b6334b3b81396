#pragma once

#include <QList>
#include <QString>

namespace qel {

namespace db { class Database; class Transaction; }
class Prompter;

// The status presets of the cost types: each switches a whole set of cost types on ("A") and
// another off ("N") in one step: the standard set of a club, and the ways of billing water and
// electricity (by consumption with or without the loss of the main meters, or at a flat price).
enum class KaPreset {
    Standard,            // SetKAStandard
    WaterWithoutLoss,    // SetKAWasserOhneSchwund
    WaterWithLoss,       // SetKAWasserMitSchwund
    WaterFlat,           // SetKAWasserPauschal
    PowerWithoutLoss,    // SetKAStromOhneSchwund
    PowerWithLoss,       // SetKAStromMitSchwund
    PowerFlat,           // SetKAStromPauschal
};

// A preset's two lists, applied in this order.
struct KaStatusList {
    QList<int> active;
    QList<int> inactive;
};

KaStatusList StatusListOf(KaPreset preset);
// The caption of the preset in the cost-type window's menu.
QString PresetCaption(KaPreset preset);
QList<KaPreset> AllPresets();

// The table whose cost types the presets switch; for any other table a preset changes nothing.
inline const QString CostTypeTable = QStringLiteral("T_KOST_ART");

// SetKAStatus: the cost type `idKa` of the level gets the status.
void SetKAStatus(db::Transaction& transaction, int idKa, const QString& level, const QString& status);

// Applies the lists to the cost types of the level, the active list first (no question).
void ApplyStatusList(db::Transaction& transaction, const QString& level, const KaStatusList& list);

// SetKAStatusListe: for the table "T_KOST_ART", after the question "Auch allgemeine Kostenarten
// setzen?" is answered with Yes, applies the list to the cost types of the level the preset was
// chosen for, in one transaction: a preset is applied whole or not at all. False when nothing
// was changed (another table, or any answer but Yes); a database error propagates.
bool SetKAStatusListe(db::Database& database, Prompter& prompter, const QString& table, const QString& level,
                      const KaStatusList& list);

} // namespace qel
