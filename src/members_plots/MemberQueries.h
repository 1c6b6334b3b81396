#pragma once

#include "foundation/core/Value.h"
#include "foundation/db/Statement.h"
#include "foundation/sql/BoundSelect.h"

#include "foundation/data/MainDataModule.h"

#include <QDate>
#include <QList>
#include <QString>

namespace qel {

namespace db { class Database; class Transaction; }

// The member list's select as the frame runs it: the text and its bound values.
using ListQuery = BoundSelect;

// TfMitglieder.GetListSQL: the members of the club (none chosen or `alle`: of every club),
// the archived ones in archive mode, otherwise the current ones. A member without archive
// flag counts as current.
ListQuery GetListSQL(int idVe, bool alle, bool archivMode);

// The member picker's select: the members of the club (idVe above 0) or of all clubs, without
// the archived ones unless `archivMode`, ordered by name, first name, place and street.
ListQuery PickerQuery(int idVe, bool archivMode);

// "Einzelnes Mitglied nach Excel": the member with each plot it leases and the plot's land
// parcel, one row per plot (one row without plot columns when it leases none).
ListQuery SingleMemberExportQuery(qint64 idMg);
// The file that export writes: "MITGLIED_" + key + ".csv".
QString SingleMemberExportFile(qint64 idMg);

// The next member key of P_GETNEXT_ID_MG. Throws (qel::Error / DbError) when none comes.
qint64 NextMemberId(db::Database& database);
// Whether the club (T_VEREINE) exists as the transaction sees it.
bool ClubExists(db::Transaction& transaction, int idVe);

// Plots the member leases (T_PARZ.ID_MG).
int PlotCount(db::Database& database, qint64 idMg);
// The member's plots as the form's header shows them: "garden suffix" joined by ", ".
QString PlotsLabel(db::Database& database, qint64 idMg);
// Members of the club other than this one that hold status V (any member of the club in the
// database, archived ones included).
int StatusVHolders(db::Database& database, const Value& idVe, qint64 idMg);
// Members of the club other than this one with that member number (archived ones included).
int MemberNumberTaken(db::Database& database, int idVe, qint64 mnr, qint64 idMg);
// Open invoices (status O) of the member.
int OpenInvoiceCount(db::Database& database, qint64 idMg);
// The club key of a member read from the table; 0 when unknown.
int ClubOfMember(db::Database& database, qint64 idMg);

// SEPA_DATUM of every other current member of the member's club set to the date; rows changed.
// A date after today is refused (qel::Error).
qint64 SetSepaDateForOthers(db::Database& database, const QDate& date, qint64 idMg);
// "update T_MITGL set NAME=NAME" over all members, so that update triggers run for each row.
void ConsolidateMembers(db::Database& database);

// The two BIC checks of the function menu (all clubs, current members).
QString SqlBicEmpty();
QString SqlBicLength();

// The banks for the bank-account frame's lists (bank code, short name, BIC).
QList<BankRow> ReadBankRows(db::Database& database);

// The status letters and their descriptions ("A aktiv"), ordered by letter.
QStringList StatusEntries(db::Database& database);

} // namespace qel
