#include "foundation/catalogs/CatalogPages.h"

#include "foundation/core/Error.h"
#include "foundation/settings/Storage.h"
#include "foundation/util/StringUtils.h"

namespace qel {

const std::vector<CatalogPage>& catalogPages()
{
    static const std::vector<CatalogPage> pages = {
        {QStringLiteral("Orte"), QStringLiteral("T_ORTE"), QStringLiteral("ORTE"), QStringLiteral("Stamm_Orte")},
        {QStringLiteral("Anreden"), QStringLiteral("T_ANREDEN"), QStringLiteral("ANREDEN"), QStringLiteral("Stamm_Anreden")},
        {QStringLiteral("Banken"), QStringLiteral("T_BANKEN"), QStringLiteral("BANKEN"), QStringLiteral("Stamm_Banken")},
        {QStringLiteral("Wahlfunktionen"), QStringLiteral("T_WFUNKTIONEN"), QStringLiteral("WFUNKTIONEN"),
         QStringLiteral("Stamm_Wahlfunktionen")},
        {QStringLiteral("Sonderfunktionen"), QStringLiteral("T_SOFUNKTIONEN"), QStringLiteral("SOFUNKTIONEN"),
         QStringLiteral("Stamm_Sofunktionen")},
        {QStringLiteral("Auszeichnungen"), QStringLiteral("T_AUSZEICHNUNG"), QStringLiteral("AUSZEICHNUNG"),
         QStringLiteral("Stamm_Auszeichnungen")},
        {QStringLiteral("Gemarkungen"), QStringLiteral("T_GEMARKUNG"), QStringLiteral("GEMARKUNGEN"),
         QStringLiteral("Stamm_Gemarkungen")},
        {QStringLiteral("Flurstücksklassen"), QStringLiteral("T_KLASS_FLURST"), QStringLiteral("FLURSTKLASSEN"),
         QStringLiteral("Stamm_FlurstKlassen")},
        {QStringLiteral("Steuersätze"), QStringLiteral("T_STCODE"), QStringLiteral("STCODE"), QStringLiteral("STAMM_STCODE")},
        {QStringLiteral("Mitglieder-Gruppen"), QStringLiteral("T_UMLAGE_GRUPPE"), QStringLiteral("UMLAGEGRUPPE"),
         QStringLiteral("STAMM_UMLAGEGRUPPEN")},
        {QStringLiteral("Zähler-Eichklassen"), QStringLiteral("T_ZAEHLER_KLASSE"), QStringLiteral("Z_EICHKLASSE"),
         QStringLiteral("STAMM_ZKLASSEN"), QStringLiteral("ID"), QStringLiteral("P_GETNEXT_ID_ZAEHLER_KLASSE")},
        {QStringLiteral("Mitglieder-Status"), QStringLiteral("T_STATUS"), QStringLiteral("MGSTATUS"),
         QStringLiteral("STAMM_MGSTATUS")},
    };
    return pages;
}

const CatalogPage* catalogPage(const QString& caption)
{
    for (const CatalogPage& page : catalogPages())
        if (page.caption == caption)
            return &page;
    return nullptr;
}

QStringList placeStates(const TStorage& settings)
{
    const QString section = QStringLiteral("QEL");
    // The same states as the program's place list (main data module).
    auto read = [&](const QString& key) {
        try {
            return settings.readString(section, key);
        } catch (const Error&) {
            return QString();
        }
    };
    QString land = TrimBlanksRight(read(QStringLiteral("LAND"))).toUpper();
    land.remove(QLatin1Char('\''));
    if (land.isEmpty() || land == QLatin1String("ALLE"))
        return {};
    QStringList states{land};
    for (const QString& key : {QStringLiteral("LAND1"), QStringLiteral("LAND2")}) {
        QString more = read(key);
        more.remove(QLatin1Char('\''));
        if (!more.isEmpty())
            states << more;
    }
    return states;
}

CatalogSelect catalogSelect(const CatalogPage& page, const TStorage* settings, bool allPlaces)
{
    CatalogSelect select;
    select.sql = QStringLiteral("select * from ") + page.table;
    if (page.table != QLatin1String("T_ORTE") || allPlaces || !settings)
        return select;
    const QStringList states = placeStates(*settings);
    if (states.isEmpty())
        return select;
    QStringList markers;
    for (const QString& state : states) {
        markers << QStringLiteral("?");
        select.params.push_back(state);
    }
    select.sql += QStringLiteral(" where LAND in (") + markers.join(QStringLiteral(" , ")) + QLatin1Char(')');
    return select;
}

} // namespace qel
