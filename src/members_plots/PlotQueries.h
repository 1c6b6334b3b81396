#pragma once

#include "members_plots/MemberQueries.h"

#include "foundation/core/Value.h"
#include "foundation/dataset/FieldDef.h"
#include "foundation/db/Statement.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qel {

namespace db { class Database; class Transaction; }

// --- Selects of the plot windows --------------------------------------------------------------

// TfParzellen: the plots with tenant, club, parcel and lessor; of the club when one is given
// (idVe above 0) and "Alle" is up, otherwise of all clubs.
ListQuery PlotListQuery(int idVe, bool alle);
// The club form's plot grid: the club's plots with the tenant's name and number.
ListQuery ClubPlotsQuery(int idVe);
// The member form's plot grid: the plots the member leases, with the tenant's name.
ListQuery MemberPlotsQuery(qint64 idMg);
// The tenant history of a plot with the tenants' names and addresses, oldest first.
ListQuery LeaseHistoryQuery(qint64 idPz);
// The parcels a plot of the club can lie on (all parcels for club 0), with lessor and lease.
ListQuery ParcelChoiceQuery(int idVe);

// --- Keys and counts --------------------------------------------------------------------------

// The next plot key (P_GETNEXT_ID_PARZ).
qint64 NextPlotId(db::Database& database);
qint64 NextPlotId(db::Transaction& transaction);
// Other plots of the club with the same number, attribute and area (texts compared trimmed,
// NULL as empty); `idPz` itself is not counted.
int DuplicatePlotCount(db::Database& database, int idVe, qint64 idPz, const Value& garten, const Value& att,
                       const Value& bereich);
// Readings of the plot's water ('W') or electricity ('E') meters whose consumption is not
// charged yet (SUMME of P_GET_OP_WZ_ABLES / P_GET_OP_EZ_ABLES).
int OpenReadingCount(db::Database& database, qint64 idPz, QChar kind);

// Whether the club computes property tax A / B itself in the year (its billing settings);
// a club without settings for the year computes neither.
struct PropertyTaxMode {
    bool calcA = false;
    bool calcB = false;
};
PropertyTaxMode ClubPropertyTaxMode(db::Database& database, int idVe, int year);

// The club's name (VEREIN), for questions; empty when unknown.
QString ClubName(db::Database& database, int idVe);

// --- Writing in the caller's transaction ------------------------------------------------------

// The defaults of a new plot.
struct NewPlotDefaults {
    int idVe = 0;                     // must be above 0
    QString wasser = QStringLiteral("N");
    QString elt = QStringLiteral("N");
};
// Creates `count` plots of the club without number (keys drawn here). Returns their keys.
QList<qint64> CreatePlots(db::Transaction& transaction, const NewPlotDefaults& defaults, int count);

// Sets the parcel and its lessor on the club's plots that have no parcel, except `idPz`.
// Returns the number of plots changed.
int SetParcelOnPlotsWithout(db::Transaction& transaction, int idVe, qint64 idFl, const Value& idVp, qint64 idPz);

// POS_ZABL_W and POS_ZABL_E of the club's plots from the first digits of their number. Returns
// the numbers (with attribute) of the plots without any digit, which keep their positions.
QStringList SetReadingOrderFromGarden(db::Transaction& transaction, int idVe);

// The sheet for new meters ('W' water, 'E' electricity) of the given plots, ordered by plot
// number: per plot with that connection one row per meter in use (meter number prefixed "z_",
// so that spreadsheets keep it as text) and one empty row (meter number "z_ ") for a new
// meter. Columns in the order the spreadsheet import expects: the reading position, GARTEN,
// ATT, BEREICH, VORNAME, NAME, ZNUMMER, AKTIV, DATUM, ANFSTAND, INFO, GUTHABEN, EICHJAHR,
// HERSTELLER, TYPENBEZ, GUELTIG_BIS, ID_PZ.
RecordData NewMeterSheet(db::Database& database, QChar kind, const QList<qint64>& plots);

} // namespace qel
