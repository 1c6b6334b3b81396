/*
 * Lists the takeover steps in run order, pairing each caption shown in the window with the
 * function that carries it out. A step is known everywhere by its index here: RunTakeover sorts by
 * it, and T_WUP_LAEUFE stores it, so run order is list order.
 */
#include "exchange/takeover/TakeoverSteps.h"

namespace qel::exchange {

const std::vector<TakeoverStep>& TakeoverSteps()
{
    // Built once on first call and kept. Inserting or reordering entries shifts the indexes, and
    // with them the meaning of step numbers stored by earlier runs and of captions named for
    // records cut off.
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
        {QStringLiteral("Mitglieder"), TakeOverMembers},
        {QStringLiteral("VB-Vorstände"), TakeOverFederationBoard},
        {QStringLiteral("VE-Vorstände"), TakeOverClubBoards},
        {QStringLiteral("Parzellen"), TakeOverPlots},
        {QStringLiteral("Stromdaten"), TakeOverElectricity},
        {QStringLiteral("Wasserdaten"), TakeOverWater},
        {QStringLiteral("Laubenversicherungen"), TakeOverGardenHouseInsurances},
        {QStringLiteral("Steuer-Codes (Umsatzsteuer)"), TakeOverTaxCodes},
        {QStringLiteral("Konten eines Jahres"), TakeOverAccounts},
        {QStringLiteral("EAL-Definitionen"), TakeOverListDefinitions},
        {QStringLiteral("Anlagen"), TakeOverAssets},
        {QStringLiteral("Rechnungen"), TakeOverInvoices},
        {QStringLiteral("Buchungen"), TakeOverBookings},
    };
    return steps;
}

} // namespace qel::exchange
