// The plots with their lease periods, their meters with the readings and their garden-house
// insurances.

#include "exchange/takeover/TakeoverContext.h"
#include "exchange/takeover/TakeoverRows.h"
#include "exchange/takeover/TakeoverSteps.h"

#include "foundation/db/ResultSet.h"

#include <QSet>

namespace qel::exchange {

namespace {

QString plotSelect()
{
    return QStringLiteral(
               "select VNR,GARTEN,ATT,BEREICH,MNR,FLAECHE,LFLAECHE,VPNR,BJAHR, BAUART,BEMERKUNG,FLURSTNR,GWHAUSFL,LAGE,ELT,"
               "WASSER,WERT,GSA,GSB,FSFL,KELLERFL,BAUABNAHME,NEBENGEB,NEBENGEBART,KOMPOSTBER,TEICH,TOILETTENART,ELTINLAUBE,"
               "WASSINLAUBE,TIERHALTER,TIERART,LPACHTWECHSEL,LWERTABSCH,PREISLAUTKAUF,WAAUSSEN,WASAMMEL,WABRUNNEN,"
               "WAFLIESSEND,SPUELE,DUSCHE,TOILETTE,WASCHBECKEN,ESSE,")
           + kReadFailureColumn + QStringLiteral(" from garten ");
}

db::Params plotArguments(const SourceRow& row)
{
    const auto text = [&](const char* column) { return row.text(QString::fromLatin1(column)); };
    const auto number = [&](const char* column) { return row.number(QString::fromLatin1(column)); };
    const auto yesNo = [&](const char* column) { return row.yesNo(QString::fromLatin1(column)); };
    const auto plain = [&](const char* column) { return row.plainText(QString::fromLatin1(column)); };
    const auto date = [&](const char* column) { return row.date(QString::fromLatin1(column)); };
    return db::Params{text("VNR"), text("GARTEN"), text("ATT"), row.whole(QStringLiteral("MNR")), text("FLURSTNR"),
                      text("VPNR"), text("BEREICH"), number("FLAECHE"), plain("LAGE"), plain("BEMERKUNG"), yesNo("ELT"),
                      yesNo("WASSER"), number("LFLAECHE"), number("WERT"), row.whole(QStringLiteral("BJAHR")),
                      text("BAUART"), number("KELLERFL"), yesNo("BAUABNAHME"), yesNo("NEBENGEB"), text("NEBENGEBART"),
                      text("TOILETTENART"), yesNo("TEICH"), yesNo("KOMPOSTBER"), number("FSFL"), number("GWHAUSFL"),
                      yesNo("ESSE"), yesNo("WASCHBECKEN"), yesNo("DUSCHE"), yesNo("SPUELE"), yesNo("WAFLIESSEND"),
                      yesNo("WABRUNNEN"), yesNo("WASAMMEL"), yesNo("WAAUSSEN"), number("PREISLAUTKAUF"),
                      yesNo("TIERHALTER"), text("TIERART"), yesNo("WASSINLAUBE"), yesNo("ELTINLAUBE"),
                      date("LWERTABSCH"), date("LPACHTWECHSEL")};
}

// Finds the plot of a row by club, plot number and suffix; a plot that is not there is listed
// ("Parzelle unbekannt :  " and the lookup) and its row is not sent.
class PlotLookup {
public:
    explicit PlotLookup(TakeoverContext& context)
        : m_context(context), m_lookup(context.transaction(), QStringLiteral("select ID_PZ from P_GET_ID_PARZ(?, ?, ?)"))
    {
    }

    // The row is left out when its plot is unknown; else key() is its plot.
    bool leaveOut(const SourceRow& row)
    {
        const db::Params plot{row.text(QStringLiteral("VNR")), row.text(QStringLiteral("GARTEN")), row.text(QStringLiteral("ATT"))};
        db::ResultSet found = m_lookup.open(plot);
        m_key = found.next() ? found.value(0).toInt64() : 0;
        found.close();
        if (m_key > 0)
            return false;
        m_context.addError(QStringLiteral("Parzelle unbekannt :  ") + shownStatement(m_lookup.sql(), plot));
        return true;
    }
    qint64 key() const { return m_key; }

private:
    TakeoverContext& m_context;
    db::Statement m_lookup;
    qint64 m_key = 0;
};

struct MeterTakeover {
    QString meters;       // target of the meters
    QString readings;     // target of the readings
    QString meterTable;   // source of the meters
    QString readingTable; // source of the readings
    QString writeMeter;
    QString writeReading;
    QString readingKey;   // generator of the readings' keys
};

void takeOverMeters(TakeoverContext& context, const MeterTakeover& kind)
{
    const RecordData meters = context.select({kind.meterTable}, QStringLiteral("select * from %1").arg(kind.meterTable));
    context.execute(QStringLiteral("delete from %1").arg(kind.meters));
    {
        PlotLookup plot(context);
        RowSending sending;
        sending.counting = true;
        sending.leaveOut = [&](const SourceRow& row) { return plot.leaveOut(row); };
        sending.arguments = [&](const SourceRow& row) {
            return db::Params{plot.key(), row.text(QStringLiteral("ZNUMMER")), QStringLiteral("J"),
                              row.number(QStringLiteral("ASTAND")), row.number(QStringLiteral("GUTHABEN"))};
        };
        SendRows(context, meters, ProcedureCall(kind.writeMeter, 5), sending);
    }

    // The meter's columns name the plot of a reading. Meter numbers repeat across clubs and
    // plots: where the readings carry club, plot or suffix the meter must match them too, and
    // a reading that still matches several meters is listed, not given to each.
    const FieldDefs readingColumns =
        context.select({kind.readingTable}, QStringLiteral("select * from %1 limit 0").arg(kind.readingTable)).fields;
    QString match = QStringLiteral("Z.ZNUMMER = A.ZNUMMER");
    QString matchCount = QStringLiteral("C.ZNUMMER = A.ZNUMMER");
    for (const QString& column : {QStringLiteral("VNR"), QStringLiteral("GARTEN"), QStringLiteral("ATT")}) {
        for (const FieldDef& field : readingColumns) {
            if (field.name.compare(column, Qt::CaseInsensitive) == 0) {
                match += QStringLiteral(" and Z.%1 is A.%1").arg(column);
                matchCount += QStringLiteral(" and C.%1 is A.%1").arg(column);
            }
        }
    }
    const RecordData readings = context.select(
        {kind.readingTable, kind.meterTable},
        QStringLiteral("select *, (select count(*) from %2 C where %4) as QEL_ZAEHLER_ANZAHL from %1 A "
                       "left join %2 Z on (%3 and (select count(*) from %2 C where %4) = 1)")
            .arg(kind.readingTable, kind.meterTable, match, matchCount));
    context.execute(QStringLiteral("delete from %1").arg(kind.readings));
    context.resetGenerator(kind.readingKey, kind.readings, QStringLiteral("ID_ABL"));
    PlotLookup plot(context);
    RowSending sending;
    sending.counting = true;
    sending.summaryLabel = QStringLiteral("WUP-Ablesungs-Sätze: ");
    sending.leaveOut = [&](const SourceRow& row) {
        if (row.whole(QStringLiteral("QEL_ZAEHLER_ANZAHL")).toInt64() > 1) {
            context.addError(QStringLiteral("Zähler %1 mehrdeutig: mehrere Parzellen haben diese Zählernummer")
                                 .arg(row.display(QStringLiteral("ZNUMMER"))));
            return true;
        }
        return plot.leaveOut(row);
    };
    sending.arguments = [&](const SourceRow& row) {
        const Money stand = row.number(QStringLiteral("STAND")).toMoney();
        const Money used = row.number(QStringLiteral("VERBRAUCH")).toMoney();
        return db::Params{plot.key(), row.text(QStringLiteral("ZNUMMER")), row.date(QStringLiteral("DATUM")), stand - used, stand,
                          row.yesNo(QStringLiteral("ABGERECHNET")), row.text(QStringLiteral("RENR"))};
    };
    SendRows(context, readings, ProcedureCall(kind.writeReading, 7), sending);
}

} // namespace

// Each plot is written over the plot of its number in its club (its meters, readings, leases
// and charges keep pointing at it); a plot the source does not name goes when nothing hangs
// on it. The lease periods are built anew from the plots' tenants.
void TakeOverPlots(TakeoverContext& context)
{
    const RecordData rows = context.select({QStringLiteral("GARTEN")}, plotSelect());
    context.execute(QStringLiteral("delete from T_PARZ_PACHT"));
    context.resetGenerator(QStringLiteral("G_ID_PARZ_PACHT"), QStringLiteral("T_PARZ_PACHT"), QStringLiteral("ID_PACHT"));
    context.resetGenerator(QStringLiteral("G_ID_PARZ"), QStringLiteral("T_PARZ"), QStringLiteral("ID_PZ"));
    QSet<qint64> written;
    RowSending sending;
    sending.counting = true;
    sending.arguments = plotArguments;
    sending.shown = [](const SourceRow& row) {
        return QStringLiteral("VNR=%1,G=%2,ATT=%3,MNR=%4,FLST=%5,VPNR=%6")
            .arg(row.display(QStringLiteral("VNR")), row.display(QStringLiteral("GARTEN")), row.display(QStringLiteral("ATT")),
                 row.display(QStringLiteral("MNR")), row.display(QStringLiteral("FLURSTNR")), row.display(QStringLiteral("VPNR")));
    };
    sending.written = CollectKeys(written);
    SendRows(context, rows, ProcedureCall(QStringLiteral("P_WRITE_PARZ"), 40), sending);

    const QList<qint64> absent = KeysNotWritten(
        context,
        QStringLiteral("select P.ID_PZ from T_PARZ P where (select MELDUNG from P_GET_PARZ_LOESCHSPERRE(P.ID_PZ)) = '' "
                       "order by P.ID_PZ"),
        written);
    for (const qint64 plot : absent)
        context.execute(QStringLiteral("delete from T_PARZ where ID_PZ = ?"), {plot});
    // A free plot has no lease period.
    context.execute(QStringLiteral("insert into T_PARZ_PACHT (ID_PZ, ID_VE, ID_MG, BEGINN) "
                                   "select P.ID_PZ, P.ID_VE, P.ID_MG, P.LPACHTWECHSEL as BEGINN from T_PARZ P where P.ID_MG > 0 "
                                   "order by P.ID_PZ"));
}

void TakeOverElectricity(TakeoverContext& context)
{
    takeOverMeters(context, {QStringLiteral("T_PARZ_EZ"), QStringLiteral("T_PARZ_EZ_ABL"), QStringLiteral("EZAEHLER"),
                             QStringLiteral("EABLESNG"), QStringLiteral("P_WRITE_PARZ_EZ"), QStringLiteral("P_WRITE_EZ_ABL"),
                             QStringLiteral("G_ID_EZAB")});
}

void TakeOverWater(TakeoverContext& context)
{
    takeOverMeters(context, {QStringLiteral("T_PARZ_WZ"), QStringLiteral("T_PARZ_WZ_ABL"), QStringLiteral("WZAEHLER"),
                             QStringLiteral("WABLESNG"), QStringLiteral("P_WRITE_PARZ_WZ"), QStringLiteral("P_WRITE_WZ_ABL"),
                             QStringLiteral("G_ID_WZAB")});
}

void TakeOverGardenHouseInsurances(TakeoverContext& context)
{
    const RecordData rows = context.select({QStringLiteral("MGLVERS")}, QStringLiteral("select * from mglvers"));
    context.execute(QStringLiteral("delete from T_PARZ_LAUBENVERS"));
    context.resetGenerator(QStringLiteral("G_ID_LV"), QStringLiteral("T_PARZ_LAUBENVERS"), QStringLiteral("ID_LV"));
    PlotLookup plot(context);
    RowSending sending;
    sending.counting = true;
    sending.leaveOut = [&](const SourceRow& row) { return plot.leaveOut(row); };
    sending.arguments = [&](const SourceRow& row) {
        return db::Params{plot.key(), row.whole(QStringLiteral("JAHR")), QStringLiteral("J"), row.number(QStringLiteral("HVLAUBE")),
                          row.number(QStringLiteral("HVINHALT")), row.number(QStringLiteral("WGHAUS")),
                          row.yesNo(QStringLiteral("GBRUCH")), row.yesNo(QStringLiteral("HJBEITRAG")),
                          row.yesNo(QStringLiteral("AKTIVIERT"))};
    };
    SendRows(context, rows, ProcedureCall(QStringLiteral("P_WRITE_PARZ_LVERSICHERUNG"), 9), sending);
}

} // namespace qel::exchange
