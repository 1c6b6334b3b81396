#include "exchange/takeover/TakeoverSteps.h"

namespace qel::exchange {

const std::vector<TakeoverStep>& TakeoverSteps()
{
    static const std::vector<TakeoverStep> steps = {
        {QStringLiteral("Anreden"), TakeOverSalutations},
        {QStringLiteral("Auszeichnungen"), TakeOverAwards},
        {QStringLiteral("Wahlfunktionen"), TakeOverElectedFunctions},
        {QStringLiteral("Sonderfunktionen"), TakeOverSpecialFunctions},
        {QStringLiteral("Flurstücksklassen"), TakeOverParcelClasses},
        {QStringLiteral("Standorte"), TakeOverLocations},
        {QStringLiteral("Verband"), TakeOverFederation},
        {QStringLiteral("Vereine"), TakeOverClubs},
        {QStringLiteral("Abrechnungseinstellungen Verband"), TakeOverFederationSettings},
        {QStringLiteral("Abrechnungseinstellungen Verein"), TakeOverClubSettings},
        {QStringLiteral("Verpächter"), TakeOverLessors},
        {QStringLiteral("Flurstücke"), TakeOverParcels},
        {QStringLiteral("Mitglieder"), {}},
        {QStringLiteral("VB-Vorstände"), TakeOverFederationBoard},
        {QStringLiteral("VE-Vorstände"), TakeOverClubBoards},
        {QStringLiteral("Parzellen"), {}},
        {QStringLiteral("Stromdaten"), {}},
        {QStringLiteral("Wasserdaten"), {}},
        {QStringLiteral("Laubenversicherungen"), {}},
        {QStringLiteral("Steuer-Codes (Umsatzsteuer)"), {}},
        {QStringLiteral("Konten eines Jahres"), {}},
        {QStringLiteral("EAL-Definitionen"), {}},
        {QStringLiteral("Anlagen"), {}},
        {QStringLiteral("Rechnungen"), {}},
        {QStringLiteral("Buchungen"), {}},
    };
    return steps;
}

} // namespace qel::exchange
