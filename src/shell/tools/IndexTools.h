#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace qel {

namespace db { class Database; }
class TADBs;

// An index of one of the program's tables (names starting with T_) that is switched off.
struct InactiveIndex {
    QString index;
    QString table;
    bool operator==(const InactiveIndex&) const = default;
};

// The query "inaktive Idx anzeigen" copies into TEMP.
QString InactiveIndicesSql();

std::vector<InactiveIndex> InactiveIndices(db::Database& database);

struct IndexActivation {
    QStringList activated;
    QStringList failed; // shown to the user as they happened
};

// "alle inaktive Idx aktivieren": ALTER INDEX ... ACTIVE for each inactive index, each in a
// transaction of its own (the server rebuilds the index at the commit). An index that cannot
// be activated (a unique index over duplicate values, say) shows "Index kann nicht aktiviert
// werden: <index> von Tabelle: <table>" and the next one is tried. Progress in percent, 0 at
// the end.
IndexActivation ActivateInactiveIndices(db::Database& database, const std::function<void(int)>& progress = {});

// "inaktive Idx anzeigen": the inactive indices into the temporary table TEMP.
void CopyInactiveIndices(db::Database& database, TADBs& temp);

} // namespace qel
