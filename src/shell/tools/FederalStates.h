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

// The name of a state by its code ("SN": "Sachsen"); empty for any other text.
inline QString FederalStateName(const QString& code)
{
    static const QStringList names{
        QStringLiteral("Brandenburg"),         QStringLiteral("Berlin"),         QStringLiteral("Baden-Württemberg"),
        QStringLiteral("Bayern"),              QStringLiteral("Bremen"),         QStringLiteral("Hessen"),
        QStringLiteral("Hamburg"),             QStringLiteral("Mecklenburg-Vorpommern"), QStringLiteral("Niedersachsen"),
        QStringLiteral("Nordrhein-Westfalen"), QStringLiteral("Rheinland-Pfalz"), QStringLiteral("Schleswig-Holstein"),
        QStringLiteral("Saarland"),            QStringLiteral("Sachsen"),        QStringLiteral("Sachsen-Anhalt"),
        QStringLiteral("Thüringen")};
    const qsizetype at = FederalStates().indexOf(code);
    return at < 0 ? QString() : names.at(at);
}

// The entry of the first box that means every state.
inline const QString AllStates = QStringLiteral("Alle");

} // namespace qel
