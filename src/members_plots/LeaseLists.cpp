#include "members_plots/LeaseLists.h"

#include "payments/transfers/LeaseTransfers.h"
#include "reports/ListPrint.h"

#include "foundation/core/Error.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/db/Transaction.h"
#include "foundation/tempdb/TempDatabase.h"
#include "foundation/tempdb/TempTypes.h"

namespace qel {

namespace {

const QString Temp = QStringLiteral("TEMP");

int fieldAt(const FieldDefs& fields, const QString& name)
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

FieldDef textField(const QString& name, int size)
{
    FieldDef f;
    f.name = name;
    f.type = Value::Type::Text;
    f.size = size;
    return f;
}

RecordData readMain(db::Database& database, const QString& sql, const db::Params& params)
{
    db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
    RecordData data = readQuery(transaction, sql, params);
    transaction.commit();
    return data;
}

} // namespace

int FillMonthlyLeaseList(TADBs& temp, db::Database& database, int month, int lessorsOfClub, LeaseListOrder order)
{
    QString sql = QStringLiteral(
        "select P.VPNR, P.ANREDE, P.NAME, P.ZUSATZ, P.VORNAME, P.STRASSE, P.PLZ, P.ORT, P.TEL, P.MIETERNR, "
        "P.VERWENDUNG, P.BIC, P.IBAN, cast(0 as integer) as M1, P.BANK, P.BLZ, P.KTO, cast(0 as integer) as M2, "
        "P.BGEBUEHR, F.*, cast(0 as numeric(18,4)) as BETRAG, cast(0 as numeric(18,4)) as ZAHLBETRAG, V.VEREIN, V.VNR "
        "from T_VERPACHT P left join T_FLURST F on F.ID_VP = P.ID_VP left join T_VEREINE V on V.ID_VE = F.ID_VE "
        "where not (F.ZAHLTERMIN1 is null and F.ZAHLTERMIN2 is null)");
    db::Params params;
    if (lessorsOfClub > 0) {
        sql += QStringLiteral(" and P.ID_VP in (select distinct ID_VP from T_FLURST F2 where F2.ID_VE = ?)");
        params.push_back(lessorsOfClub);
    }
    sql += order == LeaseListOrder::FirstDate ? QStringLiteral(" order by F.ZAHLTERMIN1") : QStringLiteral(" order by V.VNR");

    RecordData data = readMain(database, sql, params);
    tempdb::makeNamesUnique(data.fields);
    const int m1 = fieldAt(data.fields, QStringLiteral("M1"));
    const int m2 = fieldAt(data.fields, QStringLiteral("M2"));
    const int amount = fieldAt(data.fields, QStringLiteral("BETRAG"));
    const int instalment = fieldAt(data.fields, QStringLiteral("ZAHLBETRAG"));
    const int date1 = fieldAt(data.fields, QStringLiteral("ZAHLTERMIN1"));
    const int date2 = fieldAt(data.fields, QStringLiteral("ZAHLTERMIN2"));
    const int area = fieldAt(data.fields, QStringLiteral("FLAECHE"));
    const int price = fieldAt(data.fields, QStringLiteral("EPACHT"));
    if (m1 < 0 || m2 < 0 || amount < 0 || instalment < 0 || date1 < 0 || date2 < 0 || area < 0 || price < 0)
        throw Error(QStringLiteral("Die Flurstückstabelle hat nicht die erwarteten Spalten."));

    std::vector<VarArray> due;
    for (VarArray& row : data.rows) {
        const int first = PaymentMonth(row[size_t(date1)].toString());
        const int second = PaymentMonth(row[size_t(date2)].toString());
        if (first != month && second != month)
            continue;
        row[size_t(m1)] = first;
        row[size_t(m2)] = second;
        const Money yearly = YearlyLease(row[size_t(price)].toMoney(), row[size_t(area)].toMoney());
        row[size_t(amount)] = yearly;
        row[size_t(instalment)] =
            LeaseInstalment(yearly, row[size_t(date1)].toString(), row[size_t(date2)].toString(), month);
        due.push_back(std::move(row));
    }
    temp.createTable(Temp, data.fields);
    temp.insertRows(Temp, due);
    temp.CreateAbsSQLResult(Temp, QStringLiteral("select * from TEMP order by M1, VPNR, VEREIN"));
    return int(due.size());
}

int FillLesseeList(TADBs& temp, db::Database& database, qint64 idVp)
{
    RecordData data = readMain(
        database,
        QStringLiteral("select V.VEREIN, V.VNR, M.NAME, M.VORNAME, M.STRASSE, M.PLZ, M.ORT, F.FLURSTUECK, "
                       "F.TEILSTUECK, P.GARTEN, P.ATT, P.ID_VE, P.ID_MG, X.NAME as NAMEV, X.VORNAME as VORNAMEV "
                       "from T_FLURST F left join T_VERPACHT X on X.ID_VP = F.ID_VP "
                       "join T_PARZ P on P.ID_FL = F.ID_FL left join T_VEREINE V on V.ID_VE = P.ID_VE "
                       "left join T_MITGL M on M.ID_MG = P.ID_MG where F.ID_VP = ? order by V.ID_VE, ")
            + PlotNumberOrder(QStringLiteral("P.GARTEN")) + QStringLiteral(", P.ATT"),
        {idVp});
    tempdb::makeNamesUnique(data.fields);
    temp.createTable(Temp, data.fields);
    temp.insertRows(Temp, data.rows);
    return int(data.rows.size());
}

int BuildLesseeTable(TADBs& temp)
{
    const RecordData data = temp.readQuery(QStringLiteral("select * from TEMP"));
    auto text = [&](const VarArray& row, const char* field) {
        const int at = fieldAt(data.fields, QString::fromLatin1(field));
        return at >= 0 ? row[size_t(at)].toString() : QString();
    };
    auto joined = [](const QStringList& parts, int size) { return parts.join(u' ').left(size); };

    const FieldDefs fields{textField(QStringLiteral("VERPAECHTER"), 50), textField(QStringLiteral("VEREIN"), 50),
                           textField(QStringLiteral("GARTEN"), 50),      textField(QStringLiteral("PAECHTER"), 50),
                           textField(QStringLiteral("ANSCHRIFT"), 60),   textField(QStringLiteral("FLURSTUECK"), 40)};
    std::vector<VarArray> rows;
    rows.reserve(data.rows.size());
    for (const VarArray& row : data.rows) {
        rows.push_back({joined({text(row, "VORNAMEV"), text(row, "NAMEV")}, 50),
                        joined({text(row, "VEREIN"), text(row, "VNR")}, 50),
                        joined({text(row, "GARTEN"), text(row, "ATT")}, 50),
                        joined({text(row, "NAME"), text(row, "VORNAME")}, 50),
                        joined({text(row, "STRASSE"), text(row, "PLZ"), text(row, "ORT")}, 60),
                        joined({text(row, "FLURSTUECK"), text(row, "TEILSTUECK")}, 40)});
    }
    const QString table = QStringLiteral("TEMP1");
    temp.createTable(table, fields);
    temp.insertRows(table, rows);
    return int(rows.size());
}

} // namespace qel
