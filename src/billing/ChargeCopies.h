#pragma once

#include "foundation/core/Money.h"

#include <QDate>
#include <QString>

namespace qel {

namespace db { class Transaction; }

// The copies of cost types and price presets into the charge tables, each a stored procedure
// run in the caller's transaction with bound values. What every copy keeps: an invoiced charge
// is never changed or deleted and gets no second charge beside it; totals are quantity times
// unit price rounded to cents. Each returns nothing; a database error propagates.

// --- The club's presets --------------------------------------------------------------------------
// P_COPY_AKTIVE_KA_TO_T_VE_SOLL (federation edition): the active cost types of the federation
// level, with the federation's prices of the year, become the club's rows towards the federation.
void CopyActiveCostTypesToClub(db::Transaction& transaction, int idVe, int year);
// P_COPY_STANDARD_KA_FOR_MG (club edition): the active cost types of the club level become the
// club's presets for its members. Both fill rows there already with the cost type's values and
// set the club's open rows of inactive cost types inactive.
void CopyStandardCostTypesForMembers(db::Transaction& transaction, int idVe, int year);

// P_SET_VE_KA: one club row of a level, year and cost type with these values; an open row takes
// them, a new row its texts from the club's row of the nearest other year or from the cost type.
// (The year copies keep a key's several rows apart through P_CLONE_VE_SOLL_ROW instead.)
void WriteClubPreset(db::Transaction& transaction, int idVe, int year, int idKa, const QDate& date, Money quantity,
                     Money price, const QString& status, const QString& printAttachment, const QString& level);
// P_SET_VB_KA: one price of the federation (T_KA_VB) of a year and cost type (the year copy).
void WriteFederationPreset(db::Transaction& transaction, int idVb, int year, int idKa, const QDate& date,
                           Money quantity, Money price, const QString& status, const QString& printAttachment);

// P_SET_VB_STANDARD_KA: the federation's price rows of the year from the active cost types of the
// federation level, their texts and settings overwritten; typed prices stay.
void SetFederationStandardPresets(db::Transaction& transaction, int idVb, int year);

// --- A federation price to the clubs -------------------------------------------------------------
// P_SET_1VEKA_TO_VE: every club gets the federation's price of the cost type and year.
void AssignFederationPresetToClubs(db::Transaction& transaction, int idVb, int year, int idKa);
// P_SET_1VEKA_TO_VE_UG: the same for the clubs of a levy group.
void AssignFederationPresetToClubGroup(db::Transaction& transaction, int idVb, int year, int idKa,
                                       const QString& group);

// --- The club's presets to its members ------------------------------------------------------------
// The status pattern of "zu allen Mitgliedern" / "bei allen Mitgliedern".
inline const QString AllStatuses = QStringLiteral("%");
// P_SET_1VEKA_TO_MG: the members of the club whose status matches (AllStatuses, or one letter;
// archived members left out) get the club's preset of the cost type; a member's open charge of
// it takes the preset's unit price.
void AssignPresetToMembers(db::Transaction& transaction, int idVe, int year, int idKa, const QString& status);
// P_SET_1VEKA_TO_MG_UG: the same for the members of a member group.
void AssignPresetToMemberGroup(db::Transaction& transaction, int idVe, int year, int idKa, const QString& group);
// The charges of the cost type and year that the club's members hold (what an assignment adds
// to).
int CountMemberCharges(db::Transaction& transaction, int idVe, int year, int idKa);
// P_DEL_1VEKA_FROM_MG: deletes the open charges of the cost type and year of the club's members
// whose status matches; invoiced charges stay.
void DeletePresetFromMembers(db::Transaction& transaction, int idVe, int year, int idKa, const QString& status);
// P_DEL_1VEKA_FROM_MG_UG: the same for the members of a member group.
void DeletePresetFromMemberGroup(db::Transaction& transaction, int idVe, int year, int idKa, const QString& group);

// P_SET_DA_1VEKA_IN_MGSOLL: the open charges of the cost type and year of the club's members
// print their attachment or not.
void SetMemberChargesPrintAttachment(db::Transaction& transaction, int idVe, int year, int idKa, bool print);

// --- One member --------------------------------------------------------------------------------------
// P_SET_1VEKA_TO_1MG: one member of the club gets the club's preset of the cost type.
void AssignPresetToMember(db::Transaction& transaction, int idVe, int idMg, int year, int idKa);
// The member form's "KA-Gruppe f. Mitglied übernehmen": every id of a cost-type group's list
// through P_SET_1VEKA_TO_1MG. The list is read strictly first (ParseCostTypeIdList): a list with
// an item that is not an id is refused with its message before anything is written.
void AssignCostTypeGroupToMember(db::Transaction& transaction, int idVe, int idMg, int year, const QString& idList);
// P_SET_ALL_VEKA_TO_MG: a member of the club gets every active preset of the club and year it
// has no charge of yet.
void AssignStandardPresetsToMember(db::Transaction& transaction, int idVe, int year, int idMg);
// P_SET_MITGL_STANDARDSOLL: the same by member key alone (the presets of the member's club).
void CreateMemberStandardCharges(db::Transaction& transaction, int idMg, int year);

} // namespace qel
