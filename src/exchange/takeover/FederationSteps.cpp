// The federation row, its billing settings and its board.

#include "exchange/takeover/TakeoverContext.h"
#include "exchange/takeover/TakeoverRows.h"
#include "exchange/takeover/TakeoverSteps.h"

namespace qel::exchange {

// The federation always gets the key 1: a second run replaces the row.
void TakeOverFederation(TakeoverContext& context)
{
    const RecordData rows = context.select({QStringLiteral("VERBAND")}, QStringLiteral("select * from VERBAND"));
    // Every row is removed first, so the fixed key 1 in the insert below is free.
    context.execute(QStringLiteral("delete from T_VERBAND"));
    RowSending sending;
    sending.arguments = [](const SourceRow& row) {
        return db::Params{row.text(QStringLiteral("VERBAND")), row.text(QStringLiteral("NAME")),
                          row.text(QStringLiteral("ZUSATZ")), row.text(QStringLiteral("STRASSE")),
                          row.text(QStringLiteral("PLZ")), row.text(QStringLiteral("ORT")),
                          row.text(QStringLiteral("ZBNR1")), row.text(QStringLiteral("FINANZAMT")),
                          row.text(QStringLiteral("STEUERNR")), row.yesNo(QStringLiteral("STPFLICHT")),
                          row.text(QStringLiteral("BANKTITEL")), row.text(QStringLiteral("BANK")),
                          row.compact(QStringLiteral("BLZ")), row.text(QStringLiteral("KTO")),
                          row.text(QStringLiteral("BANKTITEL1")), row.text(QStringLiteral("BANK1")),
                          row.compact(QStringLiteral("BLZ1")), row.text(QStringLiteral("KTO1")),
                          row.text(QStringLiteral("INET"))};
    };
    // ANLNR starts at 0, and TakeOverAssets only ever raises it. The source columns
    // BANKTITEL/BANK/BLZ/KTO fill the target columns numbered 1, and the source columns numbered 1
    // fill those numbered 2. The 19 placeholders match the 19 values in order.
    SendRows(context, rows,
             QStringLiteral("insert into T_VERBAND (ID_VB, VERBAND, NAME, ZUSATZ, STRASSE, PLZ, ORT, ANLNR, ZBNR1, "
                            "FINANZAMT, STEUERNR, STPFLICHT, BANKTITEL1, BANK1, BLZ1, KTO1, BANKTITEL2, BANK2, BLZ2, "
                            "KTO2, INET) values (1, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             sending);
}

// The federation's settings per year; the newspaper price is kept per month there.
void TakeOverFederationSettings(TakeoverContext& context)
{
    const RecordData rows = context.select({QStringLiteral("VBBASIS")}, QStringLiteral("select * from VBBASIS"));
    // T_LAUBENVER_POS_VB is emptied before T_LAUBENVER_VB, and all three tables are emptied before
    // any settings row is written.
    context.execute(QStringLiteral("delete from T_ABRVORG_VB"));
    context.execute(QStringLiteral("delete from T_LAUBENVER_POS_VB"));
    context.execute(QStringLiteral("delete from T_LAUBENVER_VB"));
    RowSending sending;
    sending.arguments = [](const SourceRow& row) {
        db::Params params;
        // The same key 1 that TakeOverFederation gives to the federation row.
        params.push_back(Value(1));
        params.push_back(row.whole(QStringLiteral("JAHR")));
        // These 16 numbers, together with the key, the year, the newspaper price and the trailing
        // 1, make up the 20 parameters of P_WRITE_VB_KA.
        for (const char* column : {"GV_WERT", "STEP_GWERT", "STEP_INVENTAR", "STEP_GHAUS", "GV_LAUBE", "V_GWERT",
                                   "V_INVENTAR", "BGHAUS", "GBRUCH", "BVB_AKTIV", "BVB_PASSIV", "BVB_EHRE", "DELP100",
                                   "LIM_LAUBE", "PUNFALL", "PHAFTPFL"})
            params.push_back(row.number(QString::fromLatin1(column)));
        // The yearly price is divided by 12, so 24.00 becomes 2.00 per month.
        params.push_back(row.number(QStringLiteral("PZEITUNG")).toMoney().dividedBy(12));
        params.push_back(1);
        return params;
    };
    SendRows(context, rows, ProcedureCall(QStringLiteral("P_WRITE_VB_KA"), 20), sending);
}

void TakeOverFederationBoard(TakeoverContext& context)
{
    const RecordData rows = context.select({QStringLiteral("VBVORSTAND")}, QStringLiteral("select * from VBVORSTAND"));
    RowSending sending;
    sending.arguments = [](const SourceRow& row) {
        // As with club boards, the club number and member number are sent as they are, with no
        // lookup.
        return db::Params{row.text(QStringLiteral("VNR")), row.whole(QStringLiteral("MNR")), row.text(QStringLiteral("FUNKTION"))};
    };
    SendRows(context, rows, ProcedureCall(QStringLiteral("P_WRITE_VB_VORSTAND"), 3), sending);
}

} // namespace qel::exchange
