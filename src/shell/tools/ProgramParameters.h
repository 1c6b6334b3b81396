#pragma once

#include <QList>
#include <QString>

namespace qel {

struct AppState;
class TDM;
class TStorage;
class TADBs;

// One line of "Einige Programmparameter": caption and value.
struct ProgramParameter {
    QString caption;
    QString value;
    bool operator==(const ProgramParameter&) const = default;
};

// What the program parameters window shows, in its order. `storage` may be null (no settings
// store yet), as may `dm` (no connection), `temp` (no temporary database).
struct ProgramParameterSources {
    const AppState* state = nullptr;
    TDM* dm = nullptr;
    const TStorage* storage = nullptr;
    const TADBs* temp = nullptr;
    int bookingScheme = 0;
};
QList<ProgramParameter> ProgramParameters(const ProgramParameterSources& sources);

// The structure date of the main database; empty when it is not connected or cannot be read.
QString MainDatabaseVersion(TDM* dm);

} // namespace qel
