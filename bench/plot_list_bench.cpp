// Measures the plot list of the synthetic federation (FederationData.h: 250 clubs, their
// members, lessors and parcels, and 22,000 plots, most of them leased). Each figure is printed
// with its floor, measured in the same run: the same rows read through our Firebird layer as the
// list reads them (the list's select, values decoded, remarks left unread; ListFloor.h).
//
// Steps: the floor; opening the plot list on every club (federation level, no current club);
// opening it on one club; the plot form's round trip on a plot (open, change the tenant, save
// with the lease rows, the list back on the plot). Returns 1 when a target was missed.
//
// Usage: plot_list_bench   (QT_QPA_PLATFORM=offscreen without display; QEL_BENCH_FEDERATION names
//                           a file made by qel_synth_federation to skip the generation)

#include "BenchSupport.h"
#include "FederationData.h"
#include "ListFloor.h"
#include "TestAppContext.h"

#include "members_plots/PlotQueries.h"
#include "members_plots/ui/TfParzMask.h"
#include "members_plots/ui/TfParzellen.h"
#include "members_plots/ui/TfrMitgl.h"

#include "foundation/config/AppState.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/db/Database.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/widgets/controls/TSQLComboBox.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace qel;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::unique_ptr<bench::FederationDatabase> federation;
    try {
        federation = std::make_unique<bench::FederationDatabase>();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "plot_list_bench: %s\n", e.what());
        return 2;
    }
    db::Database& database = federation->db();
    const int plots = GetIBSQLResult(database, QStringLiteral("N"), QStringLiteral("select count(*) as N from T_PARZ")).toInt();
    // The club with the most plots.
    const int club = GetIBSQLResult(database, QStringLiteral("ID_VE"),
                                    QStringLiteral("select first 1 ID_VE from T_PARZ group by ID_VE "
                                                   "order by count(*) desc, ID_VE"))
                         .toInt();
    std::printf("plot_list_bench: %d plots of the synthetic federation, embedded, Qt %s\n", plots, qVersion());

    test::TestAppContext context(database);
    ScopedPrompter scoped(context.scriptedPrompter());
    context.setSetting(QStringLiteral("MPJOURNALE"), true);
    context.state().gjahr = federation->year();

    // The floor: the list's rows read through our layer, remarks left unread as the list does.
    // Each figure is the best of five (the least disturbed by other work on the machine).
    const int runs = 5;
    qint64 rows = 0;
    const ListQuery all = PlotListQuery(0, false);
    const double floorAll = bench::bestOfMs(runs, [&] { rows = bench::readListRows(database, all.sql, all.params); });
    std::printf("rows of the federation's list: %lld\n", rows);

    context.state().pID_VE = 0;
    std::unique_ptr<TfParzellen> list;
    const double openAll = bench::bestOfMs(runs, [&] {
        list.reset();
        list = std::make_unique<TfParzellen>(context);
    });
    // The floor once more after the list, so both had the same chances on a busy machine.
    const double floorAgain = bench::bestOfMs(runs, [&] { bench::readListRows(database, all.sql, all.params); });
    const double floorAllBest = std::min(floorAll, floorAgain);
    list->resize(1400, 900);
    bench::report("open the plot list, federation (every club)", openAll, floorAllBest, 0, 500);
    const double reloadAll = bench::bestOfMs(runs, [&] { list->ReloadList(); });
    bench::report("read the list again (the current club changed)", reloadAll, floorAllBest, 0, 500);
    list.reset();

    context.state().pID_VE = club;
    const ListQuery one = PlotListQuery(club, false);
    const double floorClub = bench::bestOfMs(runs, [&] { bench::readListRows(database, one.sql, one.params); });
    const double openClub = bench::bestOfMs(runs, [&] {
        list.reset();
        list = std::make_unique<TfParzellen>(context);
    });
    bench::report("open the plot list, one club", openClub, floorClub, 0, 200);

    // The form's round trip on a plot of the club: a new tenant, saved with its lease rows.
    list->frTab()->CD().first();
    int round = 0;
    list->setMaskRunner([&](TfParzMask& form) {
        TSQLComboBox* box = form.tenantFrame()->MBox();
        const int entry = (round++ % std::max(1, box->count() - 1)) + 1;
        box->setCurrentIndex(entry);
        emit box->activated(entry);
        form.SaveClick();
        return form.result();
    });
    const double formTrip = bench::bestOfMs(runs, [&] { list->frTabGridDblClick(); });
    bench::report("plot form: open, new tenant, save with leases, back", formTrip, floorClub, 0, 300);
    list.reset();
    return bench::g_failed == 0 ? 0 : 1;
}
