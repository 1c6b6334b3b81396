#pragma once

#include <QString>
#include <QStringList>

namespace qel {

// The federal states the place lists can be limited to.
QStringList FederalStates();
// "Alle": the first box's entry for no limit.
QString AllStates();

// Which of the three federal-state boxes of the settings dialog are shown: the second only
// while the first holds a state (not empty, not "Alle"), the third only while the second is
// shown and holds a state.
struct FederalStateBoxes {
    bool showSecond = false;
    bool showThird = false;
    bool operator==(const FederalStateBoxes&) const = default;
};
FederalStateBoxes FederalStateVisibility(const QString& first, const QString& second);

} // namespace qel
