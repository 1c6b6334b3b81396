#include "members_plots/MemberSheet.h"

#include "foundation/core/Money.h"
#include "foundation/sql/SqlHelpers.h"
#include "reports/ListPrint.h"
#include "reports/TQELR.h"

#include <QStringList>

#include <functional>

namespace qel {

namespace {

// One line per row of the select (the member's key its parameter), the columns' texts joined.
QString lines(TQELR& reports, const QString& sql, const db::Params& params, const std::function<QString(const VarArray&)>& line)
{
    QStringList out;
    for (const VarArray& row : ReadRows(reports, sql, params).rows)
        out << line(row);
    return out.join(QStringLiteral("\r\n"));
}

QString quantity(TQELR& reports, qint64 idMg, int year, int costType)
{
    const Value amount = GetIBSQLResult(reports.database(), QStringLiteral("BMENGE"),
                                        QStringLiteral("select sum(BMENGE) as BMENGE from T_MG_SOLL where ID_MG = ? and JAHR = ? "
                                                       "and ID_KA = ?"),
                                        {idMg, year, costType});
    return QString::number(amount.isEmpty() ? 0 : qRound(amount.toMoney().toDouble()));
}

QString dateText(const Value& v)
{
    return v.isEmpty() ? QString() : v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

bool Print_Stammblatt_MG(TQELR& reports, qint64 idMg, int year)
{
    const QString children = lines(reports, QStringLiteral("select NAME, GDATUM from T_MITGL_KINDER where ID_MG = ? order by GDATUM"),
                                   {idMg}, [](const VarArray& r) {
                                       return r[0].toString().trimmed() + QStringLiteral(", geb. ") + dateText(r[1]);
                                   });
    const QString functions = lines(
        reports,
        QStringLiteral("select cast(('Wahlfunktion: '||trim(FUNKTION)) as varchar(60)) as FUNKTION from T_MITGL_FUNKTION "
                       "where ID_MG = ? union select cast(('VE-Vorstand : '||trim(FUNKTION)) as varchar(60)) from T_VE_VORSTAND "
                       "where ID_MG = ? union select cast(('VB-Vorstand : '||trim(FUNKTION)) as varchar(60)) from T_VB_VORSTAND "
                       "where ID_MG = ?"),
        {idMg, idMg, idMg}, [](const VarArray& r) { return r[0].toString(); });
    const QString awards = lines(reports, QStringLiteral("select AUSZEICHNUNG, DATUM from T_MITGL_AUSZEICHN where ID_MG = ? order by DATUM"),
                                 {idMg}, [](const VarArray& r) { return r[0].toString().trimmed() + QStringLiteral(", ") + dateText(r[1]); });
    const QString accident = quantity(reports, idMg, year, 2000);
    const QString liability = quantity(reports, idMg, year, 2200);
    const QString gardenHouse = quantity(reports, idMg, year, 2510);
    const QString newspapers = quantity(reports, idMg, year, 6100);
    ListPrint list(reports);
    list.fill(QStringLiteral("select M.*, V.VEREIN, V.VNR, P.* from T_MITGL M left join T_VEREINE V on V.ID_VE = M.ID_VE "
                             "left join T_PARZ P on P.ID_MG = M.ID_MG where M.ID_MG = ? order by ")
                  + PlotNumberOrder(QStringLiteral("P.GARTEN")) + QStringLiteral(", P.ATT"),
              {idMg});
    return list.show(QStringLiteral("STAMMBLATT_MG"), [&] {
        reports.SetMemoText(QStringLiteral("sKinder"), children);
        reports.SetMemoText(QStringLiteral("mJahr"), QString::number(year));
        reports.SetMemoText(QStringLiteral("sJahr"), QString::number(year));
        reports.SetMemoText(QStringLiteral("sFunktionen"), functions);
        reports.SetMemoText(QStringLiteral("sAnzUnfall"), accident);
        reports.SetMemoText(QStringLiteral("sAnzHaftpflicht"), liability);
        reports.SetMemoText(QStringLiteral("sAnzLaube"), gardenHouse);
        reports.SetMemoText(QStringLiteral("sAnzZeitungen"), newspapers);
        reports.SetMemoText(QStringLiteral("sAuszeichnungen"), awards);
    });
}

} // namespace qel
