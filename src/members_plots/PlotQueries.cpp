/*
 * Builds the selects the plot windows open and runs the plot statements that need the database:
 * key drawing, duplicate and open-reading counts, club settings and name. The bulk writes run
 * inside a transaction the caller owns and commits. NewMeterSheet reads in chunks of keys, each
 * chunk in its own read-only transaction, and sorts the merged rows for export.
 */
#include "members_plots/PlotQueries.h"

#include "members_plots/PlotRules.h"

#include "foundation/core/Error.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/SqlHelpers.h"

#include <algorithm>

namespace qel {

namespace {

// Keys per statement of the meter sheet: each appears twice, well below the limits of an
// "in" list.
constexpr qsizetype KeysPerStatement = 400;

// Count question marks joined by commas, e.g. 3 gives "?,?,?"; 0 gives an empty string.
QString markers(qsizetype count)
{
    QStringList marks;
    marks.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(u',');
}

} // namespace

ListQuery PlotListQuery(int idVe, bool alle)
{
    ListQuery q;
    q.sql = QStringLiteral(
        "select VP.NAME AS VPNAME,M.NAME,M.VORNAME,M.STRASSE,M.PLZ,M.ORT,V.VEREIN,F.FLURSTUECK,P.* from T_PARZ P "
        "left join T_MITGL M on M.ID_MG=P.ID_MG left join T_VEREINE V on V.ID_VE=P.ID_VE "
        "left join T_FLURST F on F.ID_FL=P.ID_FL left join T_VERPACHT VP on VP.ID_VP=P.ID_VP");
    // The club filter applies only for a club above 0 with "Alle" off; otherwise the select covers
    // every club and takes no parameter.
    if (idVe > 0 && !alle) {
        q.sql += QStringLiteral(" where P.ID_VE=?");
        q.params.push_back(idVe);
    }
    return q;
}

ListQuery ClubPlotsQuery(int idVe)
{
    return {QStringLiteral("select P.*,M.NAME,M.VORNAME,M.MNR from T_PARZ P left join T_MITGL M on M.ID_MG=P.ID_MG "
                           "where P.ID_VE=?"),
            {idVe}};
}

ListQuery MemberPlotsQuery(qint64 idMg)
{
    return {QStringLiteral("select P.*,M.NAME,M.VORNAME from T_PARZ P left join T_MITGL M on M.ID_MG=P.ID_MG "
                           "where P.ID_MG=?"),
            {idMg}};
}

ListQuery LeaseHistoryQuery(qint64 idPz)
{
    return {QStringLiteral("select P.*,M.MNR,M.NAME,M.VORNAME,M.STRASSE,M.PLZ,M.ORT,M.TEL_D,M.TEL_FUNK,M.TEL_P,M.EMAIL "
                           "from T_PARZ_PACHT P left join T_MITGL M on M.ID_MG=P.ID_MG where P.ID_PZ=? "
                           "order by P.BEGINN, P.ID_PACHT"),
            {idPz}};
}

ListQuery ParcelChoiceQuery(int idVe)
{
    ListQuery q;
    q.sql = QStringLiteral("select F.FLURSTUECK,F.GEMARKUNG,F.ID_FL,F.EPACHT,V.NAME,V.ID_VP,F.GSBPFLICHTIG "
                           "from T_FLURST F left join T_VERPACHT V on F.ID_VP=V.ID_VP");
    // With club 0 or below no filter is added and every parcel is offered; the order by follows
    // the where either way.
    if (idVe > 0) {
        q.sql += QStringLiteral(" where F.ID_VE=?");
        q.params.push_back(idVe);
    }
    q.sql += QStringLiteral(" order by F.GEMARKUNG, F.FLURSTUECK");
    return q;
}

// Draws the key in a transaction of its own, committed at once; inside a larger write use the
// transaction overload.
qint64 NextPlotId(db::Database& database)
{
    db::Transaction transaction(database);
    const qint64 id = NextPlotId(transaction);
    transaction.commit();
    return id;
}

qint64 NextPlotId(db::Transaction& transaction)
{
    db::Statement select(transaction, QStringLiteral("select ID from P_GETNEXT_ID_PARZ"));
    db::ResultSet row = select.open();
    // No row or a NULL key is an error, never a key of 0.
    if (!row.next() || row.value(0).isEmpty())
        throw Error(QStringLiteral("Es konnte keine neue ID_PZ ermittelt werden."));
    return row.value(0).toInt64();
}

int DuplicatePlotCount(db::Database& database, int idVe, qint64 idPz, const Value& garten, const Value& att,
                       const Value& bereich)
{
    // Both sides are trimmed, the columns by the database with NULL mapped to '' and the
    // parameters here, so a stored " 5 " matches a typed "5" and NULL matches an empty value.
    return GetIBSQLResult(database, QStringLiteral("ANZ"),
                          QStringLiteral("select count(*) as ANZ from T_PARZ where ID_VE=? and ID_PZ<>? "
                                         "and coalesce(trim(GARTEN),'')=? and coalesce(trim(ATT),'')=? "
                                         "and coalesce(trim(BEREICH),'')=?"),
                          {idVe, idPz, garten.toString().trimmed(), att.toString().trimmed(),
                           bereich.toString().trimmed()})
        .toInt();
}

int OpenReadingCount(db::Database& database, qint64 idPz, QChar kind)
{
    // Any kind but 'W' reads the electricity procedure.
    const QString sql = kind == u'W' ? QStringLiteral("select SUMME from P_GET_OP_WZ_ABLES(?)")
                                     : QStringLiteral("select SUMME from P_GET_OP_EZ_ABLES(?)");
    return GetIBSQLResult(database, QStringLiteral("SUMME"), sql, {idPz}).toInt();
}

PropertyTaxMode ClubPropertyTaxMode(db::Database& database, int idVe, int year)
{
    VarArray row;
    PropertyTaxMode mode;
    // A false result from GetIBSQLResults returns the default mode with both flags false.
    if (!GetIBSQLResults(database, QStringLiteral("CALC_GSA,CALC_GSB"),
                         QStringLiteral("select CALC_GSA, CALC_GSB from T_ABRVORG_VE where ID_VE=? and JAHR=?"), row,
                         {idVe, year}))
        return mode;
    // The club computes a tax itself unless its setting says N.
    auto computes = [](const Value& flag) {
        // An empty flag computes nothing; "J" computes, while " n" trims and compares
        // case-insensitively to N and does not.
        return !flag.isEmpty() && flag.toString().trimmed().compare(QLatin1String("N"), Qt::CaseInsensitive) != 0;
    };
    mode.calcA = computes(row.at(0));
    mode.calcB = computes(row.at(1));
    return mode;
}

QString ClubName(db::Database& database, int idVe)
{
    return GetIBSQLResult(database, QStringLiteral("VEREIN"), QStringLiteral("select VEREIN from T_VEREINE where ID_VE=?"),
                          {idVe})
        .toString()
        .trimmed();
}

QList<qint64> CreatePlots(db::Transaction& transaction, const NewPlotDefaults& defaults, int count)
{
    // The club is checked before any statement runs, so a missing club draws no key.
    if (defaults.idVe <= 0)
        throw Error(QStringLiteral("Eine Parzelle gehört immer zu einem Verein.\n"
                                   "Bitte wählen Sie vorher den gewünschten Verein."));
    QList<qint64> keys;
    // Both statements are prepared once and reused for every plot; a count of 0 or below inserts
    // nothing and returns an empty list.
    db::Statement key(transaction, QStringLiteral("select ID from P_GETNEXT_ID_PARZ"));
    db::Statement insert(transaction,
                         QStringLiteral("insert into T_PARZ (ID_PZ, ID_VE, WASSER, ELT, KL) values (?, ?, ?, ?, 'P')"));
    for (int i = 0; i < count; ++i) {
        qint64 id = 0;
        {
            // The result set lives only in this block, so it is gone before the insert runs in the
            // same transaction.
            db::ResultSet row = key.open();
            if (!row.next())
                throw Error(QStringLiteral("Es konnte keine neue ID_PZ ermittelt werden."));
            id = row.value(0).toInt64();
        }
        insert.execute({id, defaults.idVe, defaults.wasser, defaults.elt});
        keys << id;
    }
    return keys;
}

int SetParcelOnPlotsWithout(db::Transaction& transaction, int idVe, qint64 idFl, const Value& idVp, qint64 idPz)
{
    db::Statement update(transaction,
                         QStringLiteral("update T_PARZ set ID_FL=?, ID_VP=? where (ID_VE=?) and ((ID_FL is null) or (ID_FL=0)) "
                                        "and (ID_PZ<>?)"));
    // A lessor that is empty, 0 or below is written as NULL rather than as that key.
    update.execute({idFl, idVp.isEmpty() || idVp.toInt64() <= 0 ? Value() : idVp, idVe, idPz});
    return int(update.rowsAffected());
}

QStringList SetReadingOrderFromGarden(db::Transaction& transaction, int idVe)
{
    struct Plot {
        qint64 id;
        QString garten;
        QString att;
    };
    std::vector<Plot> plots;
    {
        // The select's objects end with this block, before the first update runs on the same
        // transaction.
        db::Statement select(transaction, QStringLiteral("select ID_PZ, GARTEN, ATT from T_PARZ where ID_VE=? order by GARTEN, ATT"));
        db::ResultSet rows = select.open({idVe});
        while (rows.next())
            plots.push_back({rows.value(0).toInt64(), rows.value(1).toString().trimmed(), rows.value(2).toString().trimmed()});
    }
    QStringList withoutDigits;
    db::Statement update(transaction, QStringLiteral("update T_PARZ set POS_ZABL_W=?, POS_ZABL_E=? where ID_PZ=?"));
    for (const Plot& plot : plots) {
        // "12a" gives 12 for both the water and the electricity position; "12a" and "12b" get the
        // same position.
        const std::optional<int> position = ReadingPosition(plot.garten);
        if (!position) {
            // A plot without digits is listed by number and attribute, or by its key when both are
            // blank, and its positions are left as they were.
            const QString name = (plot.garten + u' ' + plot.att).trimmed();
            withoutDigits << (name.isEmpty() ? QStringLiteral("(ohne Nummer, ID_PZ=%1)").arg(plot.id) : name);
            continue;
        }
        update.execute({*position, *position, plot.id});
    }
    return withoutDigits;
}

RecordData NewMeterSheet(db::Database& database, QChar kind, const QList<qint64>& plots)
{
    // 'W' picks the water columns and table; every other kind picks the electricity ones.
    const bool water = kind == u'W';
    // Names from this switch only.
    const QString position = water ? QStringLiteral("POS_ZABL_W") : QStringLiteral("POS_ZABL_E");
    const QString meters = water ? QStringLiteral("T_PARZ_WZ") : QStringLiteral("T_PARZ_EZ");
    const QString connection = water ? QStringLiteral("WASSER") : QStringLiteral("ELT");
    // Formats Z.ANGELEGT in the database as day.month.year text, with day and month padded to two
    // digits.
    const QString germanDate = QStringLiteral(
        "lpad(extract(day from Z.ANGELEGT),2,'0')||'.'||lpad(extract(month from Z.ANGELEGT),2,'0')||'.'||"
        "extract(year from Z.ANGELEGT)");

    RecordData sheet;
    // Each statement covers at most 400 keys: 900 plots give chunks of 400, 400 and 100. An empty
    // list runs no statement and returns a sheet without fields or rows.
    for (qsizetype from = 0; from < plots.size(); from += KeysPerStatement) {
        const QList<qint64> chunk = plots.mid(from, KeysPerStatement);
        const QString keys = markers(chunk.size());
        // The first part gives one row per active meter with a number on plots whose connection
        // column is J, and the second part one blank row per such plot. The columns are cast to
        // the same types so the union fits.
        const QString sql =
            QStringLiteral(
                "select P.%1,P.GARTEN,P.ATT,P.BEREICH,M.VORNAME,M.NAME,cast(('z_'||Z.ZNUMMER) as VARCHAR(30)) as ZNUMMER,"
                "Z.AKTIV,cast(coalesce(%5,' ') as VARCHAR(10)) as DATUM,cast(coalesce(Z.ASTAND,0) as NUMERIC(12,2)) as ANFSTAND,"
                "cast(Z.INFO as VARCHAR(200)) as INFO,cast(coalesce(Z.GUTHABEN,0) as NUMERIC(12,2)) as GUTHABEN,"
                "cast(coalesce(cast(Z.EICHJAHR as VARCHAR(4)),' ') as VARCHAR(10)) as EICHJAHR,"
                "cast(Z.HERSTELLER as VARCHAR(60)) as HERSTELLER,cast(Z.TYPENBEZ as VARCHAR(60)) as TYPENBEZ,"
                "cast(coalesce(cast(Z.GUELTIG_BIS as VARCHAR(10)),' ') as VARCHAR(10)) as GUELTIG_BIS,P.ID_PZ "
                "from T_PARZ P join %2 Z on P.ID_PZ=Z.ID_PZ and Z.AKTIV='J' left join T_MITGL M on M.ID_MG=P.ID_MG "
                "where P.ID_PZ in (%3) and P.%4='J' and Z.ZNUMMER<>'' "
                "union all "
                "select P.%1,P.GARTEN,P.ATT,P.BEREICH,M.VORNAME,M.NAME,cast('z_ ' as VARCHAR(30)),'J',"
                "cast(' ' as VARCHAR(10)),cast(0 as NUMERIC(12,2)),cast(' ' as VARCHAR(200)),cast(0 as NUMERIC(12,2)),"
                "cast(' ' as VARCHAR(10)),cast(' ' as VARCHAR(60)),cast(' ' as VARCHAR(60)),cast(' ' as VARCHAR(10)),P.ID_PZ "
                "from T_PARZ P left join T_MITGL M on M.ID_MG=P.ID_MG where P.ID_PZ in (%3) and P.%4='J'")
                .arg(position, meters, keys, connection, germanDate);
        db::Params params;
        params.reserve(size_t(chunk.size()) * 2);
        // The key list appears in both parts, so the chunk's keys are bound twice in order: 400
        // keys give 800 parameters.
        for (int half = 0; half < 2; ++half)
            for (qint64 key : chunk)
                params.push_back(key);
        db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
        RecordData part = readQuery(transaction, sql, params);
        transaction.commit();
        // The fields come from the first chunk; later chunks run the same select and so have the
        // same columns.
        if (sheet.fields.empty())
            sheet.fields = part.fields;
        for (VarArray& row : part.rows)
            sheet.rows.push_back(std::move(row));
    }
    // By plot number as text; on one plot its meters first, then the row for a new meter.
    const int garten = 1, idPz = 16, meter = 6;
    std::stable_sort(sheet.rows.begin(), sheet.rows.end(), [&](const VarArray& a, const VarArray& b) {
        // GARTEN compares as text, so "10" sorts before "9".
        const int byGarten = a.at(garten).toString().compare(b.at(garten).toString());
        if (byGarten != 0)
            return byGarten < 0;
        if (a.at(idPz).toInt64() != b.at(idPz).toInt64())
            return a.at(idPz).toInt64() < b.at(idPz).toInt64();
        // Meter numbers sort descending: "z_ " has a space, which is below digits and letters, so
        // a meter such as "z_123" comes before the plot's blank row.
        return a.at(meter).toString() > b.at(meter).toString();
    });
    return sheet;
}

} // namespace qel
