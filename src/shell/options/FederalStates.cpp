/*
 * Supplies the federal-state codes and the "Alle" entry for the settings dialog's state boxes, and
 * decides which of those boxes are visible.
 */
#include "shell/options/FederalStates.h"

namespace qel {

QStringList FederalStates()
{
    return {QStringLiteral("BB"), QStringLiteral("BE"), QStringLiteral("BW"), QStringLiteral("BY"),
            QStringLiteral("HB"), QStringLiteral("HE"), QStringLiteral("HH"), QStringLiteral("MV"),
            QStringLiteral("NI"), QStringLiteral("NW"), QStringLiteral("RP"), QStringLiteral("SH"),
            QStringLiteral("SL"), QStringLiteral("SN"), QStringLiteral("ST"), QStringLiteral("TH")};
}

QString AllStates()
{
    return QStringLiteral("Alle");
}

FederalStateBoxes FederalStateVisibility(const QString& first, const QString& second)
{
    FederalStateBoxes boxes;
    // For example, first "BY" with second "" shows only the second box; first "Alle" or "" shows
    // neither.
    boxes.showSecond = !first.isEmpty() && first != AllStates();
    boxes.showThird = boxes.showSecond && !second.isEmpty();
    return boxes;
}

} // namespace qel
