// Measures the plot list of a federation (a copy of the main template database in a temporary
// folder, embedded): 250 clubs, members, lessors and parcels, and 22,000 plots, most of them
// leased. Each figure is printed with its floor, measured in the same run: the same rows read
// into memory through our Firebird layer (the list's select, nothing else).
//
// Steps: the floor; opening the plot list on every club (federation level, no current club);
// opening it on one club; the plot form's round trip on a plot (open, change the tenant, save
// with the lease rows, the list back on the plot).
//
// Usage: plot_list_bench [plots]   (default 22000; QT_QPA_PLATFORM=offscreen without display)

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
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace qel;

namespace {

const char* const Names[] = {"Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner", "Becker",
                             "Schulz", "Hoffmann", "Schäfer", "Koch", "Bauer", "Richter", "Klein", "Wolf",
                             "Schröder", "Neumann", "Schwarz", "Zimmermann", "Braun", "Krüger", "Hofmann", "Özdemir"};

double millis(const std::function<void()>& run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The best of `runs` (the first run warms the page cache like a user's second opening would not;
// the minimum is the figure least disturbed by other work on the machine).
double best(int runs, const std::function<void()>& run)
{
    double result = 1e300;
    for (int i = 0; i < runs; ++i)
        result = std::min(result, millis(run));
    return result;
}

void line(const char* step, double ms, double floorMs, double targetMs)
{
    std::printf("%-58s %8.1f ms   floor %8.1f ms   ratio %5.2f   target < %5.0f ms %s\n", step, ms, floorMs,
                floorMs > 0 ? ms / floorMs : 0.0, targetMs, ms <= targetMs ? "ok" : "TOO SLOW");
    std::fflush(stdout);
}

void fill(db::Database& database, int plots)
{
    const int clubs = 250;
    const int members = plots * 25 / 22;
    QRandomGenerator random(4711);
    db::Transaction t(database);
    db::Statement club(t, "insert into T_VEREINE (ID_VE, VNR, VEREIN) values (?, ?, ?)");
    for (int c = 1; c <= clubs; ++c)
        club.execute({c, QString::number(100 + c), QStringLiteral("KGV Gartenfreunde %1 e.V.").arg(c)});
    db::Statement lessor(t, "insert into T_VERPACHT (ID_VP, NAME) values (?, ?)");
    for (int l = 1; l <= 40; ++l)
        lessor.execute({l, QStringLiteral("Grundeigentümer %1").arg(l)});
    db::Statement parcel(t, "insert into T_FLURST (ID_FL, ID_VE, ID_VP, FLURSTUECK, GEMARKUNG, EPACHT) values (?, ?, ?, ?, ?, 0.25)");
    for (int p = 1; p <= clubs * 4; ++p)
        parcel.execute({p, (p - 1) / 4 + 1, p % 40 + 1, QStringLiteral("%1/%2").arg(p).arg(p % 7), QStringLiteral("Gemarkung %1").arg(p % 30)});
    db::Statement member(t, "insert into T_MITGL (ID_MG, ID_VE, MNR, NAME, VORNAME, STRASSE, PLZ, ORT, STATUS, ARCHIVSATZ) "
                            "values (?, ?, ?, ?, ?, 'Gartenweg 1', '01069', 'Dresden', 'A', 'N')");
    for (int m = 1; m <= members; ++m)
        member.execute({m, (m - 1) % clubs + 1, m, QString::fromUtf8(Names[random.bounded(24)]),
                        QStringLiteral("Vorname %1").arg(random.bounded(500))});
    db::Statement plot(t, "insert into T_PARZ (ID_PZ, ID_VE, ID_MG, GARTEN, ATT, BEREICH, KL, FLAECHE, ID_FL, ID_VP, "
                          "WASSER, ELT, GSA, BEMERKUNG) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'J', 'N', 12.5, ?)");
    for (int p = 1; p <= plots; ++p) {
        const int c = (p - 1) % clubs + 1;
        const int fl = (c - 1) * 4 + random.bounded(4) + 1;
        const bool free = random.bounded(12) == 0;
        plot.execute({p, c, free ? Value() : Value(qint64(p)), QString::number((p - 1) / clubs + 1),
                      random.bounded(10) == 0 ? Value(QStringLiteral("a")) : Value(), QStringLiteral("Bereich %1").arg(p % 5),
                      random.bounded(50) == 0 ? "V" : "P", Money::fromInt(200 + random.bounded(300)), fl, fl % 40 + 1,
                      random.bounded(5) == 0 ? Value(QStringLiteral("Bemerkung zur Parzelle %1").arg(p)) : Value()});
    }
    t.commit();
    ExecuteIBSQL(database, "alter sequence G_ID_PARZ restart with " + QString::number(plots + 1));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int plots = argc > 1 ? std::atoi(argv[1]) : 22000;

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("QEL.FDB"));
    if (!QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/TEMPLATE.FDB"), file)) {
        std::fprintf(stderr, "plot_list_bench: TEMPLATE.FDB not found beside the program\n");
        return 2;
    }
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    db::Database database;
    db::ConnectParams params;
    params.database = file;
    database.attach(params);
    fill(database, plots);
    std::printf("plot_list_bench: %d plots in 250 clubs, embedded, Qt %s\n", plots, qVersion());

    test::TestAppContext context(database);
    ScopedPrompter scoped(context.scriptedPrompter());
    context.setSetting(QStringLiteral("MPJOURNALE"), true);
    context.state().gjahr = 2024;

    // The floor: the list's rows read through our layer.
    const int runs = 5;
    std::size_t rows = 0;
    const double floorAll = best(runs, [&] {
        const ListQuery q = PlotListQuery(0, false);
        db::Transaction t(database, db::Transaction::Mode::ReadOnly);
        rows = readQuery(t, q.sql, q.params).rows.size();
        t.commit();
    });
    std::printf("rows of the federation's list: %zu\n", rows);
    // What the remark blob costs of it: the same select without BEMERKUNG.
    const double floorNoBlob = best(runs, [&] {
        QString sql = PlotListQuery(0, false).sql;
        sql.replace(QStringLiteral("P.*"), QStringLiteral("P.ID_PZ,P.ID_VE,P.ID_FL,P.ID_VP,P.ID_MG,P.GARTEN,P.ATT,P.BEREICH,P.LAGE,P.KL,"
                                                         "P.FLAECHE,P.WERT,P.GSA,P.GSB,P.WASSER,P.ELT,P.LPACHTWECHSEL"));
        db::Transaction t(database, db::Transaction::Mode::ReadOnly);
        readQuery(t, sql);
        t.commit();
    });
    std::printf("%-58s %8.1f ms\n", "  (floor: the list's main columns without the remark blob)", floorNoBlob);

    context.state().pID_VE = 0;
    std::unique_ptr<TfParzellen> list;
    const double openAll = best(runs, [&] {
        list.reset();
        list = std::make_unique<TfParzellen>(context);
    });
    // The floor once more after the list, so both had the same chances on a busy machine.
    const double floorAgain = best(runs, [&] {
        const ListQuery q = PlotListQuery(0, false);
        db::Transaction t(database, db::Transaction::Mode::ReadOnly);
        readQuery(t, q.sql, q.params);
        t.commit();
    });
    const double floorAllBest = std::min(floorAll, floorAgain);
    list->resize(1400, 900);
    line("open the plot list, federation (every club)", openAll, floorAllBest, 500);
    const double reloadAll = best(runs, [&] { list->ReloadList(); });
    line("read the list again (the current club changed)", reloadAll, floorAllBest, 500);
    list.reset();

    context.state().pID_VE = 125;
    const double floorClub = best(runs, [&] {
        const ListQuery q = PlotListQuery(125, false);
        db::Transaction t(database, db::Transaction::Mode::ReadOnly);
        readQuery(t, q.sql, q.params);
        t.commit();
    });
    const double openClub = best(runs, [&] {
        list.reset();
        list = std::make_unique<TfParzellen>(context);
    });
    line("open the plot list, one club", openClub, floorClub, 200);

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
    const double formTrip = best(runs, [&] { list->frTabGridDblClick(); });
    line("plot form: open, new tenant, save with leases, back", formTrip, floorClub, 300);
    list.reset();
    return 0;
}
