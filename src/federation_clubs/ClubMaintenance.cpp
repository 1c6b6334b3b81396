#include "federation_clubs/ClubMaintenance.h"

#include "foundation/core/Error.h"
#include "foundation/db/Database.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/util/StringUtils.h"
#include "payments/transfers/SepaCheck.h"

namespace qel {

namespace {

void run(db::Transaction& transaction, const QString& sql, const db::Params& params = {})
{
    db::Statement statement(transaction, sql);
    statement.execute(params);
}

QString quotedText(const QString& text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

ClubChargeCall chargeCall(const QString& procedure, int idVe, int idKa, int year, const QString& detail,
                          const QDate& date, const Value& value, const QString& valueText)
{
    ClubChargeCall call;
    call.sql = QStringLiteral("execute procedure %1(?, ?, ?, ?, ?, ?, 'N')").arg(procedure);
    call.params = {idVe, year, date.isValid() ? Value(date) : Value(), idKa, detail, value};
    call.shownSql = QStringLiteral("execute procedure %1(%2,%3,%4,%5,%6,%7,'N')")
                        .arg(procedure)
                        .arg(idVe)
                        .arg(year)
                        .arg(quotedText(date.toString(QStringLiteral("dd.MM.yyyy"))))
                        .arg(idKa)
                        .arg(quotedText(detail), valueText);
    return call;
}

} // namespace

void ConsolidateClubs(db::Transaction& transaction)
{
    run(transaction, QStringLiteral("update T_VEREINE set NAME = NAME"));
}

void SetMandateReferencesFromVnr(db::Transaction& transaction)
{
    run(transaction, QStringLiteral("update T_VEREINE set MANDATS_REF = VNR"));
}

void CompleteInvoiceRecipients(db::Transaction& transaction)
{
    run(transaction, QStringLiteral("execute procedure P_VE_COMPLETE_REMPF"));
}

void SetSepaDateOfOtherClubs(db::Transaction& transaction, int idVe, const QDate& date)
{
    if (const QString problem = FutureMandateDateProblem(date, QDate::currentDate()); !problem.isEmpty())
        throw Error(problem);
    run(transaction, QStringLiteral("update T_VEREINE set SEPA_DATUM = ? where ID_VE <> ?"),
        {date.isValid() ? Value(date) : Value(), idVe});
}

ClubChargeCall ClubChargePriceCall(int idVe, int idKa, int year, const QString& detail, const QDate& date,
                                   Money price)
{
    return chargeCall(QStringLiteral("P_SET_VE_SOLL_EBETRAG"), idVe, idKa, year, detail, date, Value(price),
                      price.toShortString());
}

ClubChargeCall ClubChargeQuantityCall(int idVe, int idKa, int year, const QString& detail, const QDate& date,
                                      double quantity)
{
    return chargeCall(QStringLiteral("P_SET_VE_SOLL_BMENGE"), idVe, idKa, year, detail, date, Value(quantity),
                      FloatToPointStr(quantity));
}

void RunClubChargeCall(db::Database& database, const ClubChargeCall& call)
{
    if (!ExecuteIBSQL(database, call.sql, call.params))
        throw Error(QStringLiteral("Die Änderung konnte nicht gespeichert werden."));
}

} // namespace qel
