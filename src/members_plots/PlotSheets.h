#pragma once

#include <QString>

namespace qel {

namespace db { class Database; }
class TADBs;

// The data of the plot sheet and of the handover letter, put into the temporary table TEMP
// from which the report module prints and the table window exports. Columns that the joined
// tables share keep their name once; the later ones get "_1", "_2" appended (F1 of the lessor
// is F1_1 beside the plot's F1), as a client dataset names them.

// The plot sheet "STAMMBLATT_PARZELLE": the plot with its club (VEREIN, VNR), its land parcel
// and that parcel's lessor; one row. False when there is no such plot (TEMP then has no row).
bool FillPlotSheet(db::Database& database, TADBs& temp, qint64 idPz);

// "Daten Gartenübernahme exportieren": one row with the plot, its current tenant (M...) and the
// tenant of the most recently ended lease (V_...), the club, the parcel with its lease, the
// handover date UDATUM (start of the running lease, as dd.MM.yyyy) and the water and
// electricity readings WSTAND and ESTAND of that day (latest reading on or before it).
// False when the plot has no ended lease: there is no handover (TEMP then has no row).
bool FillTakeoverData(db::Database& database, TADBs& temp, qint64 idPz);

} // namespace qel
