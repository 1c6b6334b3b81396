// The main road on the synthetic federation (250 clubs, 25,000 members, 22,000 plots, 40,000
// meters, their readings; see FederationData.h): each figure printed with its floor measured
// in the same run and their ratio.
//
// Figures: generating the federation (against its two minutes); opening the member list of the
// federation office (every club) and of one club, against reading the same rows through our
// Firebird layer as a list does (values decoded, remarks left unread); the year's invoice
// headers written server-side in one transaction; opening the invoice list on them, against
// reading its rows. The charge run and the invoice run have benches of their own.
//
// Usage: federation_bench   (QT_QPA_PLATFORM=offscreen without display; QEL_BENCH_FEDERATION
//                            names a file made by qel_synth_federation to skip the generation)

#include "BenchSupport.h"
#include "FederationData.h"
#include "ListFloor.h"
#include "TestAppContext.h"

#include "billing/InvoiceListQuery.h"
#include "billing/ui/TfRechnungen.h"
#include "members_plots/MemberQueries.h"
#include "members_plots/ui/TfMitglieder.h"

#include "foundation/config/AppState.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"

#include <QApplication>

#include <cstdio>
#include <memory>
#include <vector>

using namespace qel;
using bench::report;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::unique_ptr<bench::FederationDatabase> federation;
    try {
        federation = std::make_unique<bench::FederationDatabase>();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "federation_bench: %s\n", e.what());
        return 2;
    }
    db::Database& database = federation->db();
    const int year = federation->year();
    std::printf("federation_bench: year %d, Qt %s\n", year, qVersion());
    if (federation->generatedMs() > 0)
        report("generate the synthetic federation", federation->generatedMs(), 0, 0, 120000);

    test::TestAppContext context(database);
    ScopedPrompter scoped(context.scriptedPrompter());
    context.state().CurrentUser = QStringLiteral("BENCH");
    context.state().gjahr = year;
    context.setSetting(QStringLiteral("MPJOURNALE"), true);
    const int biggest = GetIBSQLResult(database, QStringLiteral("ID_VE"),
                                       QStringLiteral("select first 1 ID_VE from T_MITGL group by ID_VE "
                                                      "order by count(*) desc, ID_VE"))
                            .toInt();

    // The member list: the federation office's (every club), then one club's.
    {
        context.state().pID_VE = 0;
        { TfMitglieder warm(context); }  // what a running program has done before: one window built
        const ListQuery all = GetListSQL(0, false, false);
        qint64 rows = 0;
        const double floorAll = bench::bestOfMs(3, [&] { rows = bench::readListRows(database, all.sql, all.params); });
        std::unique_ptr<TfMitglieder> list;
        const double open = bench::bestOfMs(3, [&] {
            list.reset();
            list = std::make_unique<TfMitglieder>(context);
        });
        std::printf("member list, every club: %lld rows read, %d shown\n", rows, list->frTab()->CD().rowCount());
        report("open the member list, every club", open, floorAll, 1.3, 1000);
        list.reset();

        context.setCurrentClub(biggest);
        const ListQuery one = GetListSQL(biggest, false, false);
        const double floorOne = bench::bestOfMs(5, [&] { rows = bench::readListRows(database, one.sql, one.params); });
        const double openOne = bench::bestOfMs(5, [&] {
            list.reset();
            list = std::make_unique<TfMitglieder>(context);
        });
        std::printf("member list, club %d: %lld rows\n", biggest, rows);
        report("open the member list, one club", openOne, floorOne, 0, 200);
        list.reset();
    }

    // One invoice header of the year per current member, written server-side in one transaction,
    // for the invoice list below (the invoice run and its floor are measured by invoice_bench).
    const double invoiceFloor = bench::timeMs([&] {
        db::Transaction t(database);
        db::Statement insert(
            t, QStringLiteral("insert into T_VE_REKOPF (ID_RE, RENR, ID_ABS, ID_MG, ANREDE, NAME, VORNAME, STRASSE, PLZ, "
                              "ORT, DATUM, ZAHLZIEL, ABR_JAHR, STATUS, SUMME, OSUMME, ZA, ZM) "
                              "select next value for G_ID_RE_VE, ? || lpad(M.MNR, 6, '0'), M.ID_VE, M.ID_MG, M.ANREDE, "
                              "M.NAME, M.VORNAME, M.STRASSE, M.PLZ, M.ORT, ?, ?, ?, 'E', 123.45, 123.45, "
                              "iif(M.ZAHLART = 'Lastschrift', 'L', 'Ü'), coalesce(M.ZAHLUNGSMODUS, 'J') "
                              "from T_MITGL M where M.ARCHIVSATZ = 'N'"));
        insert.execute({QString::number(year), QDate(year, 3, 15), QDate(year, 4, 30), QString::number(year)});
        t.commit();
    });
    const qint64 invoices =
        GetIBSQLResult(database, QStringLiteral("N"), QStringLiteral("select count(*) as N from T_VE_REKOPF")).toInt64();
    std::printf("%-50s %9.1f ms  (%lld invoice headers, no positions)\n",
                "write the year's invoice headers server-side", invoiceFloor, invoices);

    // The invoice list of the federation office on them.
    {
        context.state().pID_VE = 0;
        { TfRechnungen warm(context); }
        InvoiceListFilter filter;
        filter.level = InvoiceLevel::Member;
        filter.year = year;
        const InvoiceListQuery query = invoiceListQuery(filter);
        qint64 rows = 0;
        const double floor = bench::bestOfMs(3, [&] { rows = bench::readListRows(database, query.sql, query.params); });
        std::unique_ptr<TfRechnungen> list;
        const double open = bench::bestOfMs(3, [&] {
            list.reset();
            list = std::make_unique<TfRechnungen>(context);
        });
        std::printf("invoice list: %lld rows read, %d shown\n", rows, list->frTab()->CD().rowCount());
        report("open the invoice list, every club", open, floor, 0, 1000);
    }

    std::printf("%-50s %9lld KiB\n", "peak memory of the process (VmHWM)", bench::statusKiB("VmHWM"));
    std::printf("%s\n", bench::g_failed == 0 ? "all within target" : "some steps missed their target");
    return bench::g_failed == 0 ? 0 : 1;
}
