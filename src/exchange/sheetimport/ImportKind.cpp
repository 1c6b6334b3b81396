/*
 * Supplies the facts about each import kind that the window shows: its German caption, which kinds
 * a window mode and edition offer, and how wide a text column of the review table is.
 */
#include "exchange/sheetimport/ImportKind.h"

namespace qel::exchange {

QString importKindCaption(ImportKind kind)
{
    switch (kind) {
    case ImportKind::Clubs: return QStringLiteral("Vereins-Daten");
    case ImportKind::Parcels: return QStringLiteral("Flurstücke");
    case ImportKind::Members: return QStringLiteral("Mitglieder-Daten");
    case ImportKind::Plots: return QStringLiteral("Parzellendaten");
    case ImportKind::WaterMeters: return QStringLiteral("Wasserzähler");
    case ImportKind::PowerMeters: return QStringLiteral("Stromzähler");
    case ImportKind::WaterReadings: return QStringLiteral("Wasserablesungen");
    case ImportKind::PowerReadings: return QStringLiteral("Stromablesungen");
    case ImportKind::WorkHours: return QStringLiteral("Pflichtstunden");
    }
    return {};
}

QList<ImportKind> importKindsFor(const QString& mode, bool federationEdition)
{
    // The mode is compared exactly and case-sensitively, so any other mode, not only "VE", gets
    // the member kinds.
    if (mode == QLatin1String("VB"))
        return {ImportKind::Clubs, ImportKind::Parcels};
    // With federationEdition set, only members and plots are offered. Otherwise readings, meters
    // and work hours are added, with members staying first.
    if (federationEdition)
        return {ImportKind::Members, ImportKind::Plots};
    return {ImportKind::Members, ImportKind::Plots, ImportKind::WaterReadings, ImportKind::PowerReadings,
            ImportKind::WaterMeters, ImportKind::PowerMeters, ImportKind::WorkHours};
}

int reviewColumnLength(ImportKind kind, const QString& column)
{
    // Uppercasing makes the match case-insensitive: a column named "Bemerkung" in a members file
    // gets 2048, and any column not named in a case gets 50.
    const QString name = column.toUpper();
    switch (kind) {
    case ImportKind::Members:
        if (name == QLatin1String("BEMERKUNG") || name == QLatin1String("HOBBY") || name == QLatin1String("HANDWERKE"))
            return 2048;
        return name == QLatin1String("AUSTRITTSGRUND") ? 60 : 50;
    case ImportKind::WaterReadings:
    case ImportKind::PowerReadings:
        return name == QLatin1String("BEM") ? 60 : 50;
    case ImportKind::Plots:
    case ImportKind::Parcels:
        return name == QLatin1String("BEMERKUNG") || name == QLatin1String("LAGE") ? 2048 : 50;
    case ImportKind::WorkHours:
        return name == QLatin1String("BEMERKUNG") ? 80 : 50;
    case ImportKind::Clubs:
        return name == QLatin1String("TEXT") ? 2048 : 50;
    case ImportKind::WaterMeters:
    case ImportKind::PowerMeters:
        return 50;
    }
    return 50;
}

} // namespace qel::exchange
