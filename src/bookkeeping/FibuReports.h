#pragma once

#include <QString>

#include <functional>

namespace qel {

class TQELR;
struct TMandant;

// The header texts every bookkeeping print carries: the client's tax number, tax office,
// name, street, postcode and town, and the business year.
void SetFibuKopfDaten(TQELR& reports, const TMandant& client, int businessYear);

// Loads a bookkeeping report, sets its header texts and then the print's own (`memos`), and
// shows it over the temporary table TEMP filled before; TEMP is closed afterwards, also when
// showing fails. False when the definition could not be loaded (the report module said why).
bool ShowFibuReport(TQELR& reports, const QString& name, const TMandant& client, int businessYear,
                    const std::function<void()>& memos = {});

// The same without showing: the pages are prepared, appended to those prepared before unless
// `clear` (several documents in one preview).
bool PrepareFibuReport(TQELR& reports, const QString& name, const TMandant& client, int businessYear, bool clear,
                       const std::function<void()>& memos = {});

} // namespace qel
