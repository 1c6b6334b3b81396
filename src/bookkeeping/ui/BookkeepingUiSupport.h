#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QSpinBox;

namespace qel {

namespace db { class Database; }
class AppContext;
class RecordSet;
class TDMBu;

// The bookkeeping data module of the current client, connected; "Keine Verbindung zur
// Buchhaltung." otherwise.
TDMBu& ConnectedBooks(AppContext& context);

// The business-year field of the bookkeeping windows ("EGJahr", 1990 to 2200), showing `year`.
QSpinBox* NewYearBox(int year);

// A typed key of a list's base table that must be unique there.
struct UniqueKey {
    db::Database* books = nullptr;
    QString table;
    QStringList fields;
    // What is taken and what to do, for the row being posted.
    std::function<QString(const RecordSet&)> message;
};

// Refuses the post of a row of `rows` whose key (as `key()` names it for the list as it is
// now; std::nullopt: nothing to check) another row of the list or of the table holds
// already, with the key's message (qel::Error). A row keeping the key it was loaded with is
// not checked again, and a row of the list that gave its key up frees it.
void RefuseTakenKeys(RecordSet& rows, std::function<std::optional<UniqueKey>()> key);

} // namespace qel
