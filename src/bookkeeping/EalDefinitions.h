#pragma once

#include <QString>

namespace qel {

namespace db { class Transaction; struct ConnectParams; }

// The two income and expense list definitions and the tables each keeps its entries and
// their accounts in. Table names come only from here.
enum class EalList { Standard, Variant1 };

struct EalTables {
    QString entries;   // T_EALSTDEF, T_EALSTDEF1
    QString accounts;  // T_EALSTKTO, T_EALSTKTO1
};

EalTables EalTablesOf(EalList list);
// The saved standard of the edition: T_VB_EAL_K/T_VB_EAL_POS or T_VE_EAL_K/T_VE_EAL_POS.
EalTables SavedEalTables(bool federation);

// "als Standard speichern": the saved standard becomes a copy of the list.
void SaveEalAsStandard(db::Transaction& transaction, EalList list, bool federation);
// "gespeicherten Standard übernehmen": the list's entries are replaced by the saved ones; the
// saved account rows the list lacks are added, those it has stay (none is doubled).
void TakeSavedEalStandard(db::Transaction& transaction, EalList list, bool federation);
// "Auslieferungszustand wiederherstellen": entries and accounts of the list replaced by the
// definition delivered with the program (the edition's rows of the bookkeeping template
// database), whatever was saved as standard since.
void RestoreEalStandard(db::Transaction& transaction, EalList list, bool federation, const db::ConnectParams& templateDatabase);

} // namespace qel
