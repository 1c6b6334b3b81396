/*
 * Copies and assigns the charge presets of a year (cost types, idKa) between federations, clubs
 * and members. Almost every public function is one stored procedure call through call() in the
 * caller's transaction. CountMemberCharges reads directly, and AssignCostTypeGroupToMember calls
 * once per id.
 */
#include "billing/ChargeCopies.h"

#include "billing/CostTypeGroups.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

namespace qel {

namespace {

void call(db::Transaction& transaction, const QString& procedure, int arguments, const db::Params& params)
{
    // One mark per argument: call(t, "P_X", 3, p) runs "execute procedure P_X(?,?,?)". The count
    // must match params and the procedure.
    QStringList marks;
    for (int i = 0; i < arguments; ++i)
        marks << QStringLiteral("?");
    db::Statement statement(transaction,
                            QStringLiteral("execute procedure %1(%2)").arg(procedure, marks.join(QLatin1Char(','))));
    statement.execute(params);
}

// A date the caller left empty means today, as the callers pass it.
Value dateOrToday(const QDate& date)
{
    // An invalid or null date becomes today's date, read at the moment of the call.
    return date.isValid() ? Value(date) : Value(QDate::currentDate());
}

// A yes/no or status text that is empty counts as not given.
Value textOrNull(const QString& text)
{
    // Whitespace alone becomes null; other text is passed trimmed.
    return text.trimmed().isEmpty() ? Value() : Value(text.trimmed());
}

} // namespace

void CopyActiveCostTypesToClub(db::Transaction& transaction, int idVe, int year)
{
    call(transaction, QStringLiteral("P_COPY_AKTIVE_KA_TO_T_VE_SOLL"), 2, {idVe, year});
}

void CopyStandardCostTypesForMembers(db::Transaction& transaction, int idVe, int year)
{
    call(transaction, QStringLiteral("P_COPY_STANDARD_KA_FOR_MG"), 2, {idVe, year});
}

void WriteClubPreset(db::Transaction& transaction, int idVe, int year, int idKa, const QDate& date, Money quantity,
                     Money price, const QString& status, const QString& printAttachment, const QString& level)
{
    // Ten arguments: the seventh is always null, and level is passed as given, untrimmed.
    call(transaction, QStringLiteral("P_SET_VE_KA"), 10,
         {idVe, year, idKa, dateOrToday(date), quantity, price, Value(), textOrNull(status),
          textOrNull(printAttachment), level});
}

void WriteFederationPreset(db::Transaction& transaction, int idVb, int year, int idKa, const QDate& date,
                           Money quantity, Money price, const QString& status, const QString& printAttachment)
{
    // The same shape as the club preset, without the level, so nine arguments.
    call(transaction, QStringLiteral("P_SET_VB_KA"), 9,
         {idVb, year, idKa, dateOrToday(date), quantity, price, Value(), textOrNull(status),
          textOrNull(printAttachment)});
}

void SetFederationStandardPresets(db::Transaction& transaction, int idVb, int year)
{
    call(transaction, QStringLiteral("P_SET_VB_STANDARD_KA"), 2, {idVb, year});
}

void SetMemberChargesPrintAttachment(db::Transaction& transaction, int idVe, int year, int idKa, bool print)
{
    call(transaction, QStringLiteral("P_SET_DA_1VEKA_IN_MGSOLL"), 4,
         {idVe, year, idKa, print ? QStringLiteral("J") : QStringLiteral("N")});
}

void AssignFederationPresetToClubs(db::Transaction& transaction, int idVb, int year, int idKa)
{
    call(transaction, QStringLiteral("P_SET_1VEKA_TO_VE"), 3, {idVb, year, idKa});
}

void AssignFederationPresetToClubGroup(db::Transaction& transaction, int idVb, int year, int idKa,
                                       const QString& group)
{
    call(transaction, QStringLiteral("P_SET_1VEKA_TO_VE_UG"), 4, {idVb, year, idKa, group});
}

void AssignPresetToMembers(db::Transaction& transaction, int idVe, int year, int idKa, const QString& status)
{
    call(transaction, QStringLiteral("P_SET_1VEKA_TO_MG"), 4, {idVe, year, idKa, status});
}

void AssignPresetToMemberGroup(db::Transaction& transaction, int idVe, int year, int idKa, const QString& group)
{
    call(transaction, QStringLiteral("P_SET_1VEKA_TO_MG_UG"), 4, {idVe, year, idKa, group});
}

int CountMemberCharges(db::Transaction& transaction, int idVe, int year, int idKa)
{
    // Charges are tied to the club through their member's row in T_MITGL, while year and cost type
    // are checked on the charge row.
    db::Statement count(transaction, QStringLiteral("select count(*) from T_MG_SOLL S join T_MITGL M on M.ID_MG = S.ID_MG "
                                                    "where M.ID_VE = ? and S.JAHR = ? and S.ID_KA = ?"));
    db::ResultSet rows = count.open({idVe, year, idKa});
    // Without a result row the count is 0.
    return rows.next() ? rows.value(0).toInt() : 0;
}

void DeletePresetFromMembers(db::Transaction& transaction, int idVe, int year, int idKa, const QString& status)
{
    call(transaction, QStringLiteral("P_DEL_1VEKA_FROM_MG"), 4, {idVe, year, idKa, status});
}

void DeletePresetFromMemberGroup(db::Transaction& transaction, int idVe, int year, int idKa, const QString& group)
{
    call(transaction, QStringLiteral("P_DEL_1VEKA_FROM_MG_UG"), 4, {idVe, year, idKa, group});
}

void AssignPresetToMember(db::Transaction& transaction, int idVe, int idMg, int year, int idKa)
{
    // Argument order here is club, member, year, cost type.
    call(transaction, QStringLiteral("P_SET_1VEKA_TO_1MG"), 4, {idVe, idMg, year, idKa});
}

void AssignCostTypeGroupToMember(db::Transaction& transaction, int idVe, int idMg, int year, const QString& idList)
{
    const QList<int> ids = ParseCostTypeIdList(idList);
    // The statement is built once and executed once per parsed id in list order; a list yielding
    // no ids calls nothing.
    db::Statement statement(transaction, QStringLiteral("execute procedure P_SET_1VEKA_TO_1MG(?,?,?,?)"));
    for (int idKa : ids)
        statement.execute({idVe, idMg, year, idKa});
}

void AssignStandardPresetsToMember(db::Transaction& transaction, int idVe, int year, int idMg)
{
    // The order differs from the single-member call: club, year, then member.
    call(transaction, QStringLiteral("P_SET_ALL_VEKA_TO_MG"), 3, {idVe, year, idMg});
}

void CreateMemberStandardCharges(db::Transaction& transaction, int idMg, int year)
{
    // Takes member and year only; no club id is passed.
    call(transaction, QStringLiteral("P_SET_MITGL_STANDARDSOLL"), 2, {idMg, year});
}

} // namespace qel
