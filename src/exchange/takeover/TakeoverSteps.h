#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace qel::exchange {

class TakeoverContext;

// A step of the takeover: its caption in the window's list and what it does.
struct TakeoverStep {
    QString caption;
    std::function<void(TakeoverContext&)> run;
};

// The 25 steps in the order they run.
const std::vector<TakeoverStep>& TakeoverSteps();

// The steps of the federation, clubs and catalogs.
void TakeOverSalutations(TakeoverContext& context);
void TakeOverAwards(TakeoverContext& context);
void TakeOverElectedFunctions(TakeoverContext& context);
void TakeOverSpecialFunctions(TakeoverContext& context);
void TakeOverParcelClasses(TakeoverContext& context);
void TakeOverLocations(TakeoverContext& context);
void TakeOverFederation(TakeoverContext& context);
void TakeOverClubs(TakeoverContext& context);
void TakeOverFederationSettings(TakeoverContext& context);
void TakeOverClubSettings(TakeoverContext& context);
void TakeOverLessors(TakeoverContext& context);
void TakeOverParcels(TakeoverContext& context);
void TakeOverFederationBoard(TakeoverContext& context);
void TakeOverClubBoards(TakeoverContext& context);

// The steps of members, plots, meters and insurances.
void TakeOverMembers(TakeoverContext& context);
void TakeOverPlots(TakeoverContext& context);
void TakeOverElectricity(TakeoverContext& context);
void TakeOverWater(TakeoverContext& context);
void TakeOverGardenHouseInsurances(TakeoverContext& context);

// The steps of bookkeeping and invoices.
void TakeOverTaxCodes(TakeoverContext& context);
void TakeOverAccounts(TakeoverContext& context);
void TakeOverListDefinitions(TakeoverContext& context);
void TakeOverAssets(TakeoverContext& context);
void TakeOverInvoices(TakeoverContext& context);
void TakeOverBookings(TakeoverContext& context);

// The recipient of a predecessor's invoice: the first word of NAME is the name, the rest the
// first name ("Müller Hans Peter"); a single word is the name.
struct RecipientName {
    QString name;
    QString firstName;
};
RecipientName SplitRecipientName(const QString& name);

} // namespace qel::exchange
