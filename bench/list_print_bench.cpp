// The list prints that read many members: the wide member list over all clubs of the
// synthetic federation, the contribution list of its largest club and the garden-house and
// accident list over all clubs, each filling TEMP, against the floor of reading the same
// members, plots, insurances and charges with one set-based query each (target 3 × the floor).

#include "BenchSupport.h"
#include "FederationData.h"
#include "TestAppContext.h"

#include "foundation/config/AppState.h"
#include "foundation/tempdb/TempDatabase.h"
#include "reports/ContributionLists.h"
#include "reports/InsuranceLists.h"
#include "reports/ListPrint.h"
#include "reports/MemberLists.h"
#include "reports/TQELR.h"

#include <QApplication>

using namespace qel;

namespace {

// Runs each statement in turn through ReadRows with the same parameters and adds up the rows each
// returns. An empty list gives 0. The wide-list floor discards the count; the other two floors
// print it.
size_t readFloor(TQELR& reports, const QStringList& statements, const db::Params& params)
{
    size_t rows = 0;
    // Every statement gets the whole params list, so statements passed together must take the same
    // placeholders in the same order. That is why the contribution floor calls this three times.
    for (const QString& sql : statements)
        rows += ReadRows(reports, sql, params).rows.size();
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    // Sets the offscreen platform only when none is set, so the bench starts without a display but
    // keeps an explicit choice.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::FederationDatabase federation;
    test::TestAppContext context(federation.db());
    // The year of the synthetic data and club 0 go into the state before TQELR is constructed on
    // that same state.
    context.state().gjahr = federation.year();
    context.state().pID_VE = 0;
    TQELR reports(federation.db(), context.tempTables(), context.settings(), context.state());
    std::printf("list_print_bench (load average %s)\n", bench::loadAverage().constData());

    qint64 members = 0;
    // Best of three runs. Each run builds a fresh ListPrint, fills TEMP and counts its rows, so
    // the count query is inside the timed part and members keeps the last run's count.
    const double wide = bench::bestOfMs(3, [&] {
        ListPrint list(reports);
        list.keep();
        Fill_Mitglieder_Breit(list, QString(), QString());
        members = context.tempTables().GetAbsSQLResult(QStringLiteral("N"), QStringLiteral("select count(*) as N from TEMP")).toInt64();
    });
    // Floor for the wide list: every non-archived member with its club, in member-list order, then
    // the plots of those members. Each query is read once with no parameters.
    const double wideFloor = bench::bestOfMs(3, [&] {
        readFloor(reports, {QStringLiteral("select M.*,V.VNR,V.VEREIN from T_MITGL M left join T_VEREINE V on V.ID_VE=M.ID_VE "
                                           "where (coalesce(M.ARCHIVSATZ, 'N') <> 'J') order by V.VNR,M.NAME,M.VORNAME"),
                            QStringLiteral("select G.ID_MG,G.GARTEN,G.ATT,G.FLAECHE,G.BEREICH from T_PARZ G join T_MITGL M on "
                                           "M.ID_MG=G.ID_MG where (coalesce(M.ARCHIVSATZ, 'N') <> 'J') order by G.ID_MG,G.ID_PZ")},
                  {});
    });
    std::printf("wide member list: %lld members of all clubs\n", members);
    bench::report("wide member list into TEMP", wide, wideFloor, 3.0, 0);

    // Picks the club with the most rows in T_MITGL, archived members included. first 1 is
    // Firebird's row limit, so a tie goes to whichever group the server returns first.
    const int club = GetIBSQLResult(federation.db(), QStringLiteral("ID_VE"), QStringLiteral(
        "select first 1 ID_VE from T_MITGL group by ID_VE order by count(*) desc")).toInt();
    const int year = federation.year();
    qint64 active = 0;
    const double contribution = bench::bestOfMs(3, [&] {
        ListPrint list(reports);
        list.keep();
        Fill_Beitragsliste(list, club, year);
        active = context.tempTables().GetAbsSQLResult(QStringLiteral("N"), QStringLiteral("select count(*) as N from TEMP")).toInt64();
    });
    // All three floor queries share this condition, so they read only the active, non-archived
    // members of that one club. Its single placeholder is the club.
    const QString current = QStringLiteral("(coalesce(M.ARCHIVSATZ, 'N') <> 'J') and (M.STATUS = 'A') and (M.ID_VE = ?)");
    size_t floorRows = 0;
    const double contributionFloor = bench::bestOfMs(3, [&] {
        floorRows = readFloor(reports, {QStringLiteral("select M.*,V.VNR,V.VEREIN from T_MITGL M left join T_VEREINE V on "
                                                       "V.ID_VE=M.ID_VE where ") + current},
                              {club});
        floorRows += readFloor(reports, {QStringLiteral("select G.ID_MG,G.GARTEN,G.ATT,G.FLAECHE,F.EPACHT from T_PARZ G join T_MITGL M "
                                                        "on M.ID_MG=G.ID_MG left join T_FLURST F on F.ID_FL=G.ID_FL where ") + current},
                               {club});
        // The year comes first because the S.JAHR placeholder precedes the club's in the
        // concatenated text.
        floorRows += readFloor(reports, {QStringLiteral("select S.ID_MG,S.ID_KA,S.GBETRAG from T_MG_SOLL S join T_MITGL M on "
                                                        "M.ID_MG=S.ID_MG where (S.JAHR = ?) and ") + current},
                               {year, club});
    });
    std::printf("contribution list: club %d, %lld active members, %zu rows read by the floor\n", club, active, floorRows);
    bench::report("contribution list into TEMP", contribution, contributionFloor, 3.0, 0);

    qint64 insured = 0;
    // Same pattern as above: a fresh list filled over all clubs, with the count of TEMP inside the
    // timed run.
    const double insurance = bench::bestOfMs(3, [&] {
        ListPrint list(reports);
        list.keep();
        Fill_LaubenUnfallVersListe(list, QString(), QStringLiteral("S"));
        insured = context.tempTables().GetAbsSQLResult(QStringLiteral("N"), QStringLiteral("select count(*) as N from TEMP")).toInt64();
    });
    size_t insuranceRows = 0;
    // Floor: the rows of P_GET_TAB_LV_ALL for the year joined to members and plots, plus the
    // year's non-archived charge rows with ID_KA 2000. Both statements take only the year.
    const double insuranceFloor = bench::bestOfMs(3, [&] {
        insuranceRows = readFloor(reports, {QStringLiteral("select M.NAME,M.VORNAME,M.MNR,M.ID_VE,P.*,G.GARTEN,G.ATT from "
                                                           "P_GET_TAB_LV_ALL(?) P join T_MITGL M on M.ID_MG=P.ID_MG "
                                                           "left join T_PARZ G on G.ID_PZ=P.ID_PZ"),
                                            QStringLiteral("select M.ID_MG,M.NAME,M.VORNAME,M.MNR,S.BMENGE,S.EBETRAG from T_MG_SOLL S "
                                                           "join T_MITGL M on M.ID_MG=S.ID_MG where (S.ID_KA=2000) and (S.JAHR=?) "
                                                           "and (coalesce(M.ARCHIVSATZ, 'N') <> 'J')")},
                                  {year});
    });
    std::printf("garden-house and accident list: %lld rows of all clubs, %zu rows read by the floor\n", insured, insuranceRows);
    bench::report("garden-house and accident list into TEMP", insurance, insuranceFloor, 3.0, 0);
    std::printf("load average after: %s\n", bench::loadAverage().constData());
    // A nonzero bench::g_failed gives exit status 1, so a calling script can tell a missed target
    // from success.
    return bench::g_failed == 0 ? 0 : 1;
}
