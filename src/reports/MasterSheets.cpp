#include "reports/MasterSheets.h"

#include "foundation/config/AppState.h"
#include "foundation/db/Database.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/tempdb/TempDatabase.h"
#include "reports/ListPrint.h"
#include "reports/TQELR.h"

#include <QLocale>

#include <optional>
#include <vector>

namespace qel {

namespace {

// A figure as a whole number: the value rounded, no value 0.
qint64 wholeNumber(const Value& value)
{
    if (value.isEmpty())
        return 0;
    return value.toMoney().rounded(0).units() / Money::UnitsPerOne;
}

QString groupedNumber(qint64 value)
{
    return QLocale(QLocale::German).toString(value);
}

qint64 firstNumber(db::Transaction& t, const QString& sql, const db::Params& params)
{
    db::Statement statement(t, sql);
    db::ResultSet rows = statement.open(params);
    return rows.next() ? wholeNumber(rows.row().at(0)) : 0;
}

const char* const MemberCount =
    "select count(*) from T_MITGL where (ID_VE = ?) and (STATUS = ?) and (coalesce(ARCHIVSATZ, 'N') <> 'J')";

// The newest board entry of a position, else of the function text that stands for it.
struct BoardPosition {
    const char* condition;
    const char* fallback;
};
const BoardPosition Positions[3] = {
    {"(V.VPOS='1')", "(upper(V.FUNKTION) like '1. VORSITZENDER%')"},
    {"(V.VPOS='2')", "(upper(V.FUNKTION) like '2. VORSITZENDER%')"},
    {"(V.VPOS='3')", "(upper(V.FUNKTION) like '%KASS%') and not (upper(V.FUNKTION) like '%KASSENPR%')"},
};

struct BoardMemos {
    std::optional<QString> function; // unset: the definition's text stays
    QString name, address, place, phone, mobile, mail, remark;
};

BoardMemos readBoardPosition(db::Transaction& t, int idVe, const BoardPosition& position)
{
    for (const char* condition : {position.condition, position.fallback}) {
        db::Statement statement(t, QStringLiteral(
            "select first 1 V.FUNKTION,V.BEM,M.VORNAME,M.NAME,M.STRASSE,M.PLZ,M.ORT,M.TEL_P,M.TEL_FUNK,M.EMAIL "
            "from T_VE_VORSTAND V left join T_MITGL M on M.ID_MG=V.ID_MG where V.ID_VE = ? and %1 "
            "order by V.VON desc nulls last").arg(QLatin1String(condition)));
        db::ResultSet rows = statement.open({idVe});
        if (!rows.next())
            continue;
        const VarArray& r = rows.row();
        auto text = [&](int i) { return r.at(size_t(i)).toString().trimmed(); };
        BoardMemos memos;
        memos.function = text(0);
        memos.remark = text(1);
        memos.name = (text(2) + u' ' + text(3)).trimmed();
        memos.address = text(4);
        memos.place = (text(5) + u' ' + text(6)).trimmed();
        memos.phone = text(7);
        memos.mobile = text(8);
        memos.mail = text(9);
        return memos;
    }
    return {};
}

// "seit": the start of the open lease period, else the contract date of the parcel form
// ("Pachtvertrag vom:"), which is where a user enters it.
const char* const ClubParcels =
    "select V.*,F.*,P.*,coalesce(FP.BEGINN,F.PACHTDATUM) as BEGINN,F.EPACHT*F.FLAECHE as FPACHT from T_VEREINE V "
    "left join T_FLURST F on F.ID_VE=V.ID_VE "
    "left join T_FLURST_PACHT FP on ((FP.ID_FL=F.ID_FL) and (FP.ENDE is null)) "
    "left join T_VERPACHT P on F.ID_VP=P.ID_VP ";

} // namespace

bool Print_Stammblatt_VE(TQELR& reports, int idVe)
{
    const bool federation = reports.state().vVerband;
    const int year = reports.state().gjahr;
    ListPrint list(reports);

    // Each figure as a whole number. Federation edition: the club's target charge of the year
    // towards the federation, else the fallback. Club edition: the club's presets for its members
    // hold the quantity per member, not a count; the fallback counts, and the member insurances
    // count the members charged with them in the year.
    const QString byStatus = QString::fromLatin1(MemberCount);
    const QString chargedMembers = QStringLiteral(
        "select count(distinct S.ID_MG) from T_MG_SOLL S join T_MITGL M on M.ID_MG = S.ID_MG "
        "where S.ID_KA = ? and S.JAHR = ? and M.ID_VE = ? and coalesce(M.ARCHIVSATZ, 'N') <> 'J'");
    struct Figure {
        const char* memo;
        int costType;
        QString fallback;
        db::Params fallbackParams;
    };
    const std::vector<Figure> figures = {
        {"mAnzAKTIV", 1010, byStatus, {idVe, QStringLiteral("A")}},
        {"mAnzPassiv", 1110, byStatus, {idVe, QStringLiteral("P")}},
        {"mAnzEHRE", 1210, byStatus, {idVe, QStringLiteral("E")}},
        {"mAnzGP", 0, byStatus, {idVe, QStringLiteral("G")}},
        {"mAnzZeitungen", 6100, QStringLiteral("select ANZ from P_GET_ANZ_ZEITUNGEN(?, ?, 0, '')"), {idVe, year}},
        {"mAnzLV", 2510, QStringLiteral("select count(*) from T_PARZ_LAUBENVERS V left join T_PARZ P on (P.ID_PZ=V.ID_PZ) "
                                        "where (V.AKTIVIERT='J') and (V.JAHR = ?) and (P.ID_VE = ?)"), {year, idVe}},
        {"mAnzUV", 2000, federation ? QString() : chargedMembers, {2000, year, idVe}},
        {"mAnzHV", 2200, federation ? QString() : chargedMembers, {2200, year, idVe}},
        {"mAnzGSA", 4000, QStringLiteral("select count(*) from P_GET_TAB_GSA(?, ?, 'N')"), {idVe, year}},
        {"mAnzGSB", 4100, QStringLiteral("select count(*) from P_GET_TAB_GSB(?, ?, 'N')"), {idVe, year}},
    };
    std::vector<std::pair<QString, QString>> memoTexts;
    BoardMemos board[3];
    {
        db::Transaction t(reports.database(), db::Transaction::Mode::ReadOnly);
        for (const Figure& figure : figures) {
            qint64 value = 0;
            if (figure.costType > 0 && federation)
                value = firstNumber(t, QStringLiteral("select BMENGE from T_VE_SOLL where ID_KA = ? and BEZUG = 'V' and ID_VE = ? "
                                                      "and JAHR = ?"), {figure.costType, idVe, year});
            if (value == 0 && !figure.fallback.isEmpty())
                value = firstNumber(t, figure.fallback, figure.fallbackParams);
            memoTexts.emplace_back(QString::fromLatin1(figure.memo), QString::number(value));
        }
        for (int p = 0; p < 3; ++p)
            board[p] = readBoardPosition(t, idVe, Positions[p]);
        t.commit();
    }
    list.fill(QString::fromLatin1(ClubParcels) + QStringLiteral("where (V.ID_VE = ?) order by F.GEMARKUNG collate UNICODE,F.FLURSTUECK,F.TEILSTUECK"),
              {idVe});
    return list.show(federation ? QStringLiteral("VE_STAMMBLATT_VB") : QStringLiteral("VE_STAMMBLATT_VE"), [&] {
        SetListHeader(reports, idVe, year);
        for (int p = 0; p < 3; ++p) {
            const QString n = QString::number(p + 1);
            const BoardMemos& m = board[p];
            if (m.function)
                reports.SetMemoText(QStringLiteral("mV") + n, *m.function);
            const std::pair<const char*, const QString*> persons[] = {
                {"VName", &m.name}, {"VAdresse", &m.address}, {"VOrt", &m.place}, {"VTelP", &m.phone},
                {"VTelD", &m.mobile}, {"VMail", &m.mail}, {"VBem", &m.remark}};
            for (const auto& [suffix, text] : persons)
                reports.SetMemoText(QStringLiteral("m") + n + QLatin1String(suffix), *text);
        }
        for (const auto& [memo, text] : memoTexts)
            reports.SetMemoText(memo, text);
    });
}

bool Print_Stammblatt_VB(TQELR& reports)
{
    const int year = reports.state().gjahr;
    ListPrint list(reports);
    std::vector<std::pair<QString, QString>> memoTexts;
    {
        db::Transaction t(reports.database(), db::Transaction::Mode::ReadOnly);
        auto total = [&](const char* expression) {
            db::Statement statement(t, QStringLiteral("select %1 from T_VEREINE").arg(QLatin1String(expression)));
            db::ResultSet rows = statement.open();
            return rows.next() ? rows.row().at(0) : Value();
        };
        auto area = [&](const char* expression) {
            const Value v = total(expression);
            return (v.isEmpty() ? Money() : v.toMoney()).toDisplayString(1);
        };
        memoTexts = {
            {QStringLiteral("mAnzParzellen"), groupedNumber(wholeNumber(total("sum(PARZELLEN)")))},
            {QStringLiteral("mLeerParzellen"), groupedNumber(wholeNumber(total("sum(LEERSTEHEND)")))},
            {QStringLiteral("mAnzGartenheime"), QString::number(wholeNumber(total("sum(GARTENHEIME)")))},
            {QStringLiteral("mAnzVereine"), groupedNumber(wholeNumber(total("count(*)")))},
            {QStringLiteral("mGesFlLtVerein"), area("sum(FLAECHE_GES)")},
            {QStringLiteral("mParzFlaeche"), area("sum(FLAECHE_KG)")},
            {QStringLiteral("mSonstFl"), area("sum(FLAECHE_GES-FLAECHE_KG)")},
        };
        const std::pair<const char*, std::vector<int>> byCostType[] = {
            {"mAnzAKTIVe", {1010}},  {"mAnzPassive", {1110}},        {"mAnzEHRE", {1210}},
            {"mAnzZeitungen", {6100}}, {"mAnzGSA", {4000}},          {"mAnzGSB", {4100}},
            {"mAnzLaubenvers", {2510, 2500}}, {"mAnzUnfallMG", {2000}}, {"mAnzHaftpflichtMG", {2200}},
            {"mAnzUnfallVE", {2010}}, {"mAnzHaftpflichtVE", {2210}}, {"mAnzRechtsschutzVE", {2300}},
        };
        for (const auto& [memo, costTypes] : byCostType) {
            qint64 sum = 0;
            for (int costType : costTypes)
                sum += firstNumber(t, QStringLiteral("select sum(BMENGE) from T_VE_SOLL where ID_KA = ? and JAHR = ? and BEZUG = 'V'"),
                                   {costType, year});
            memoTexts.emplace_back(QString::fromLatin1(memo), groupedNumber(sum));
        }
        memoTexts.emplace_back(QStringLiteral("mJahr"), QString::number(year));
        t.commit();
    }
    list.fill(QString::fromLatin1(ClubParcels) + QStringLiteral("order by V.ID_VE,F.GEMARKUNG collate UNICODE,F.FLURSTUECK,F.TEILSTUECK"), {},
              QStringLiteral("TEMP1"));
    // The federation row prints also when no land parcel exists.
    list.fill(QStringLiteral("select * from T_VERBAND V left join T_FLURST F on 1 = 1"));
    return list.show(QStringLiteral("VB_STAMMBLATT_VB"), [&] {
        SetListHeader(reports, 0, year);
        for (const auto& [memo, text] : memoTexts)
            reports.SetMemoText(memo, text);
    }, false, QStringLiteral("TEMP1"));
}

bool Print_Stammblatt_VP(TQELR& reports, int idVp)
{
    ListPrint list(reports);
    list.fill(QStringLiteral(
        "select P.*,F.*,V.VEREIN from T_VERPACHT P left join T_FLURST F on F.ID_VP=P.ID_VP "
        "left join T_VEREINE V on F.ID_VE=V.ID_VE where P.ID_VP = ? order by V.VEREIN collate UNICODE,F.FLURSTUECK,F.TEILSTUECK"), {idVp});
    // A lessor without parcels uses no club.
    const qint64 clubs = reports.tempTables()
                             .GetAbsSQLResult(QStringLiteral("ANZ"), QStringLiteral(
                                 "select count(*) as ANZ from (select ID_VE from TEMP where ID_VE is not null group by ID_VE)"))
                             .toInt64();
    return list.show(QStringLiteral("STAMMBLATT_VP"), [&] {
        SetListHeader(reports, 0);
        reports.SetMemoText(QStringLiteral("mAnzVereine"), groupedNumber(clubs));
    });
}

namespace {

void fillFunctionTable(ListPrint& list, int idVe)
{
    TQELR& reports = list.reports();
    auto functions = [&](const char* table, const char* until) {
        db::Params params;
        QString sql = QStringLiteral(
            "select V.VNR,V.NAME as VNAME,V.VEREIN,V.ZUSATZ,V.ID_VE,V.STRASSE as VSTRASSE,V.PLZ as VPLZ,V.ORT as VORT,"
            "F.ID_MG,F.FUNKTION,F.AKTIV,F.VON,%2 as BIS, M.* from %1 F left join T_MITGL M on F.ID_MG=M.ID_MG "
            "left join T_VEREINE V on V.ID_VE=M.ID_VE left join T_WFUNKTIONEN W on W.FUNKTION=F.FUNKTION "
            "left join T_SOFUNKTIONEN S on S.FUNKTION=F.FUNKTION where (F.AKTIV='J') "
            "and ((W.AUF_STAMMBLATT='J') or (S.AUF_STAMMBLATT='J')) ").arg(QLatin1String(table), QLatin1String(until));
        if (idVe > 0) {
            sql += QStringLiteral(" and (V.ID_VE = ?) ");
            params.push_back(idVe);
        }
        return std::make_pair(sql, params);
    };
    const auto board = functions("T_VE_VORSTAND", "F.BIS");
    const auto other = functions("T_MITGL_FUNKTION", "cast(null as date)");
    list.fill(board.first, board.second, QStringLiteral("TEMP1"));
    list.fill(other.first, other.second, QStringLiteral("TEMP2"));
    list.refill(QStringLiteral("select * from TEMP1 union select * from TEMP2"));
    list.refill(QStringLiteral("select distinct * from TEMP order by VNR,FUNKTION"));
    if (reports.tempTables().GetAbsSQLResult(QStringLiteral("ANZ"), QStringLiteral("select count(*) as ANZ from TEMP")).toInt() == 0)
        prompter().warning(QStringLiteral("Nichts gefunden.\nEvtl. bei Stammdaten-Funktionen keine Funktionen für Stammblatt "
                                          "markiert? (s.Handbuch)"));
}

} // namespace

void Create_Funktionstabelle_VE(TQELR& reports, int idVe)
{
    ListPrint list(reports);
    list.keep();
    fillFunctionTable(list, idVe);
}

bool Print_Fkt_Stammblatt_VE(TQELR& reports, int idVe)
{
    ListPrint list(reports);
    fillFunctionTable(list, idVe);
    return list.show(QStringLiteral("VE_STAMMBLATT_FKT"), [&] { SetListHeader(reports, idVe); });
}

} // namespace qel
