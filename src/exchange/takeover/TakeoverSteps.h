#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace qel::exchange {

class TakeoverContext;

// A step of the takeover: its caption in the window's list and what it does. A step without
// work is listed but cannot be chosen yet.
struct TakeoverStep {
    QString caption;
    std::function<void(TakeoverContext&)> run;
    bool available() const { return bool(run); }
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

} // namespace qel::exchange
