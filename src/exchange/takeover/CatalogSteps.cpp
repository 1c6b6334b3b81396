// The small catalogs: each text is added when it is not there yet, so the steps can be
// repeated; they empty nothing.

#include "exchange/takeover/TakeoverContext.h"
#include "exchange/takeover/TakeoverRows.h"
#include "exchange/takeover/TakeoverSteps.h"

namespace qel::exchange {

namespace {

void sendCatalog(TakeoverContext& context, const QString& table, const QString& sql, const QString& procedure,
                 const QString& column, bool twice = false)
{
    const RecordData rows = context.select({table}, sql);
    RowSending sending;
    // The lambda captures column and twice by reference. This holds only because sending is local
    // and ends with this call.
    sending.arguments = [&](const SourceRow& row) {
        db::Params params{row.text(column)};
        if (twice)
            params.push_back(row.text(column));
        return params;
    };
    // The number of procedure parameters follows twice: two when the text is sent twice, one
    // otherwise.
    SendRows(context, rows, ProcedureCall(procedure, twice ? 2 : 1), sending);
}

} // namespace

void TakeOverSalutations(TakeoverContext& context)
{
    // Salutations are the only catalog sent with twice set, so the same ANREDE text fills both
    // parameters.
    sendCatalog(context, QStringLiteral("ANREDE"), QStringLiteral("select * from ANREDE"), QStringLiteral("P_WRITE_ANREDE"),
                QStringLiteral("ANREDE"), true);
}

void TakeOverAwards(TakeoverContext& context)
{
    sendCatalog(context, QStringLiteral("AUSZEICH"), QStringLiteral("select * from AUSZEICH"),
                QStringLiteral("P_WRITE_AUSZEICHNUNG"), QStringLiteral("AUSZEICHNUNG"));
}

void TakeOverElectedFunctions(TakeoverContext& context)
{
    sendCatalog(context, QStringLiteral("WFUNKT"), QStringLiteral("select * from WFUNKT"), QStringLiteral("P_WRITE_WFUNKTION"),
                QStringLiteral("FUNKTION"));
}

void TakeOverSpecialFunctions(TakeoverContext& context)
{
    sendCatalog(context, QStringLiteral("SFUNKT"), QStringLiteral("select * from SFUNKT"), QStringLiteral("P_WRITE_SOFUNKTION"),
                QStringLiteral("FUNKTION"));
}

void TakeOverParcelClasses(TakeoverContext& context)
{
    // Only KLASSE and the read-failure column are selected, not the whole table.
    sendCatalog(context, QStringLiteral("FLURSTKL"), QStringLiteral("select KLASSE, %1 from FLURSTKL").arg(kReadFailureColumn),
                QStringLiteral("P_WRITE_KLASS_FLURST"), QStringLiteral("KLASSE"));
}

// A location becomes a cadastral district with its rates of the current business year.
void TakeOverLocations(TakeoverContext& context)
{
    const RecordData rows = context.select({QStringLiteral("STANDORT")}, QStringLiteral("select * from STANDORT"));
    RowSending sending;
    const int year = context.settings().businessYear;
    sending.arguments = [year](const SourceRow& row) {
        return db::Params{row.text(QStringLiteral("STANDORT")), year, row.number(QStringLiteral("BODENWERT")),
                          row.number(QStringLiteral("HEBESATZ_A")), row.number(QStringLiteral("HEBESATZ_B")),
                          Money::fromInt(1), Money::fromInt(1)};
    };
    SendRows(context, rows, ProcedureCall(QStringLiteral("P_WRITE_STANDORT"), 7), sending);
}

} // namespace qel::exchange
