#include "members_plots/LeasePrints.h"

#include "members_plots/LeaseLists.h"
#include "payments/transfers/LeaseTransfers.h"

#include "foundation/core/Error.h"
#include "foundation/tempdb/TempDatabase.h"
#include "foundation/tempdb/TempTypes.h"
#include "reports/ListPrint.h"
#include "reports/TQELR.h"

#include <map>
#include <tuple>

namespace qel {

namespace {

int leaseColumn(const FieldDefs& fields, const char* name)
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return int(i);
    throw Error(QStringLiteral("Die Flurstückstabelle hat nicht die erwarteten Spalten."));
}

// The parcels with a lessor of the current club (all clubs when none), their payment dates
// read and their lease computed: MONAT, TAG and PACHT appended.
RecordData readParcelLeases(TQELR& reports, const QString& sql)
{
    const int club = CurrentClub(reports);
    db::Params params;
    QString text = sql;
    if (club > 0) {
        text += QStringLiteral(" and (F.ID_VE = ?)");
        params.push_back(club);
    }
    RecordData data = ReadRows(reports, text, params);
    const int date = leaseColumn(data.fields, "ZAHLTERMIN1");
    const int area = leaseColumn(data.fields, "FLAECHE");
    const int price = leaseColumn(data.fields, "EPACHT");
    for (FieldDef& f : data.fields)
        f.readOnly = false;
    data.fields.push_back(ListField(QStringLiteral("MONAT"), Value::Type::Int));
    data.fields.push_back(ListField(QStringLiteral("TAG"), Value::Type::Int));
    data.fields.push_back(ListField(QStringLiteral("PACHT"), Value::Type::Money));
    for (VarArray& row : data.rows) {
        const PaymentDate when = ReadPaymentDate(row[size_t(date)].toString());
        const Money area_ = row[size_t(area)].isEmpty() ? Money() : row[size_t(area)].toMoney();
        const Money price_ = row[size_t(price)].isEmpty() ? Money() : row[size_t(price)].toMoney();
        row.push_back(when.month);
        row.push_back(when.day);
        row.push_back(YearlyLease(price_, area_));
    }
    return data;
}

bool printMonth(TQELR& reports, const QString& scope, LeaseListOrder order, const LeaseMonthChooser& chooseMonth,
                const char* report, const QString& reorder)
{
    TADBs& temp = reports.tempTables();
    // The lease transfers read TEMP afterwards: a cancelled month leaves none.
    temp.Delete_ATAB();
    const int month = chooseMonth ? chooseMonth() : 0;
    if (month < 1 || month > 12)
        return false;
    ListPrint list(reports);
    list.keep();
    const int club = CurrentClub(reports);
    FillMonthlyLeaseList(temp, reports.database(), month, scope == QLatin1String("V") && club > 0 ? club : 0, order);
    if (!reorder.isEmpty())
        list.refill(reorder);
    return list.show(QString::fromLatin1(report), [&] {
        SetListHeader(reports, scope == QLatin1String("V") ? club : 0);
        reports.SetMemoText(QStringLiteral("mMonat"), QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')));
    });
}

} // namespace

bool Print_PachtzinsTerminliste(TQELR& reports)
{
    ListPrint list(reports);
    const RecordData parcels = readParcelLeases(
        reports, QStringLiteral("select F.ZAHLTERMIN1, F.ID_VP, V.VPNR, V.NAME, V.ORT, V.BGEBUEHR, F.FLAECHE, F.EPACHT "
                                "from T_FLURST F join T_VERPACHT V on (F.ID_VP=V.ID_VP) where (1 = 1)"));
    // One row per payment date and lessor, the leases added.
    using Key = std::tuple<int, int, QString, qint64, QString, QString, QString, QString>;
    std::map<Key, std::pair<VarArray, Money>> dates;
    const int n = int(parcels.fields.size());
    for (const VarArray& row : parcels.rows) {
        const Key key{row[size_t(n - 3)].toInt(), row[size_t(n - 2)].toInt(), row[0].toString(), row[1].toInt64(),
                      row[2].toString(), row[3].toString(), row[4].toString(), row[5].toString()};
        auto at = dates.try_emplace(key, row, Money()).first;
        at->second.second += row[size_t(n - 1)].toMoney();
    }
    const FieldDefs fields{ListField(QStringLiteral("MONAT"), Value::Type::Int),  ListField(QStringLiteral("TAG"), Value::Type::Int),
                           ListField(QStringLiteral("ZAHLTERMIN1"), Value::Type::Text), ListField(QStringLiteral("ID_VP"), Value::Type::Int),
                           ListField(QStringLiteral("VPNR"), Value::Type::Text), ListField(QStringLiteral("NAME"), Value::Type::Text),
                           ListField(QStringLiteral("ORT"), Value::Type::Text), ListField(QStringLiteral("BGEBUEHR"), Value::Type::Double),
                           ListField(QStringLiteral("PACHT"), Value::Type::Money)};
    std::vector<VarArray> rows;
    for (const auto& [key, value] : dates) {
        const VarArray& row = value.first;
        rows.push_back({row[size_t(n - 3)], row[size_t(n - 2)], row[0], row[1], row[2], row[3], row[4], row[5], value.second});
    }
    list.write(QStringLiteral("TEMP"), fields, rows);
    list.refill(QStringLiteral("select * from TEMP order by MONAT, TAG, NAME collate UNICODE, ORT collate UNICODE"));
    return list.show(QStringLiteral("PACHTTERMINLISTE"), [&] { SetListHeader(reports, CurrentClub(reports)); });
}

bool Print_Pachtzinsueberweisung(TQELR& reports)
{
    ListPrint list(reports);
    RecordData parcels = readParcelLeases(
        reports, QStringLiteral("select F.*, V.*, VE.VEREIN, VE.VNR from T_FLURST F, T_VERPACHT V, T_VEREINE VE "
                                "where (F.ID_VP=V.ID_VP) and (VE.ID_VE=F.ID_VE)"));
    tempdb::makeNamesUnique(parcels.fields);
    list.write(QStringLiteral("TEMP"), parcels.fields, parcels.rows);
    // By the numbers of the first payment date, not by its text.
    list.refill(QStringLiteral("select * from TEMP order by MONAT, TAG, ID_VE, ID_VP, ID_FL"));
    return list.show(QStringLiteral("VE_PACHTZINS_UW"), [&] { SetListHeader(reports, CurrentClub(reports)); });
}

bool Print_Pachtzinsueberweisung_Monat(TQELR& reports, const QString& scope, const QString& order,
                                       const LeaseMonthChooser& chooseMonth)
{
    const QString code = SortClause(order, {{"", "V"}, {"V", "V"}, {"Z", "Z"}});
    return printMonth(reports, scope, code == QLatin1String("Z") ? LeaseListOrder::FirstDate : LeaseListOrder::Club,
                      chooseMonth, "PACHT_PRO_MONAT", {});
}

bool Print_Pacht_UW_Liste(TQELR& reports, const QString& scope, const LeaseMonthChooser& chooseMonth)
{
    return printMonth(reports, scope, LeaseListOrder::Club, chooseMonth, "UWLISTE_PACHT",
                      QStringLiteral("select * from TEMP order by M1, VPNR"));
}

} // namespace qel
