#pragma once

#include <QStringList>

namespace qel {

// The federal states that can limit the place selection, by their codes.
inline QStringList FederalStates()
{
    return {QStringLiteral("BB"), QStringLiteral("BE"), QStringLiteral("BW"), QStringLiteral("BY"),
            QStringLiteral("HB"), QStringLiteral("HE"), QStringLiteral("HH"), QStringLiteral("MV"),
            QStringLiteral("NI"), QStringLiteral("NW"), QStringLiteral("RP"), QStringLiteral("SH"),
            QStringLiteral("SL"), QStringLiteral("SN"), QStringLiteral("ST"), QStringLiteral("TH")};
}

// The entry of the first box that means every state.
inline const QString AllStates = QStringLiteral("Alle");

} // namespace qel
