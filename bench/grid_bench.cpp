// Measures the data-grid frame on a list of 100,000 rows (the meter readings of the synthetic
// federation with their tenants, FederationData.h), each step against its floor measured in the
// same run: opening it over a select against reading the rows through our Firebird layer into a
// compact buffer, timed once as the first open is, refreshing against reading them keeping
// nothing (best of three each), sorting by a
// text column against sorting the texts by their collation keys, filtering against a pass
// over the texts, the search box (filling, a keystroke) against a scan of its entries,
// marking rows and painting a screen of rows.
//
// Usage: grid_bench [rows]   (default 100000; QT_QPA_PLATFORM=offscreen when no display is there;
//                            QEL_BENCH_FEDERATION: see FederationData.h)

#include "BenchSupport.h"
#include "FederationData.h"
#include "ListFloor.h"

#include "foundation/db/Database.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/grid/GridLayoutStore.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/tempdb/TempDatabase.h"

#include <QApplication>
#include <QCollator>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <functional>

using namespace qel;

namespace {

using bench::report;

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;

    std::unique_ptr<bench::FederationDatabase> federation;
    try {
        federation = std::make_unique<bench::FederationDatabase>();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "grid_bench: %s\n", e.what());
        return 2;
    }
    db::Database& database = federation->db();
    // The grid's rows: the federation's meter readings with the tenant's name and place, written
    // server-side into a table of the bench's own in its copy of the database.
    ExecuteIBSQL(database, QStringLiteral("create table T_BENCH (ID integer not null primary key, NAME varchar(60), "
                                          "VORNAME varchar(60), ORT varchar(60), BETRAG numeric(18,4), DATUM date, "
                                          "BEMERKUNG varchar(100))"));
    ExecuteIBSQL(database,
                 QStringLiteral("insert into T_BENCH select first (?) R.ID, M.NAME, M.VORNAME, M.ORT, R.VERBRAUCH, R.DATUM, "
                                "coalesce(R.BEM, 'Ablesung Parzelle ' || P.GARTEN) from ("
                                "  select ID_ABL as ID, ID_PZ, VERBRAUCH, DATUM, BEM from T_PARZ_WZ_ABL union all "
                                "  select 1000000 + ID_ABL, ID_PZ, VERBRAUCH, DATUM, BEM from T_PARZ_EZ_ABL) R "
                                "join T_PARZ P on P.ID_PZ = R.ID_PZ left join T_MITGL M on M.ID_MG = P.ID_MG "
                                "order by R.ID"),
                 {rows});
    const int written =
        GetIBSQLResult(database, QStringLiteral("N"), QStringLiteral("select count(*) as N from T_BENCH")).toInt();
    if (written < rows)
        std::printf("grid_bench: the federation has only %d readings\n", written);
    std::printf("grid_bench: %d rows, Qt %s\n", rows, qVersion());

    // Floors: the rows read through our layer; the texts sorted by their collation keys.
    const QString select = QStringLiteral("select ID, NAME, VORNAME, ORT, BETRAG, DATUM, BEMERKUNG from T_BENCH");
    QStringList names;
    QStringList places;
    auto readRows = [&](bool keep) {
        db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
        db::Statement statement(transaction, select);
        db::ResultSet result = statement.open();
        while (result.next())
            if (keep) {
                names << result.value(1).toString();
                places << result.value(3).toString();
            }
        transaction.commit();
    };
    readRows(true);
    const double floorRead = bench::bestOfMs(3, [&] { readRows(false); });
    QCollator collator{QLocale(QLocale::German, QLocale::Germany)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const double floorSort = bench::bestOfMs(3, [&] {
        std::vector<QCollatorSortKey> keys;
        keys.reserve(size_t(names.size()));
        for (const QString& n : names)
            keys.push_back(collator.sortKey(n));
        std::vector<int> order(keys.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    });
    const double floorFilter = bench::bestOfMs(3, [&] {
        int n = 0;
        for (const QString& p : places)
            n += p.toUpper().contains(QStringLiteral("Ö")) ? 1 : 0;
        if (n < 0)
            std::printf("?");
    });

    MemoryGridLayoutStore store;
    {
        // What a running program has done before: the collator loaded, the engine's metadata
        // read, a grid shown once.
        TfrTabG warm;
        warm.setLayoutStore(&store);
        warm.OpenIB(select + QStringLiteral(" where ID <= 10"), QStringLiteral("T_BENCH"), QStringLiteral("WARM"),
                    QStringLiteral("BENCH"), database);
        warm.GridTitleClick(warm.ColumnByName(QStringLiteral("NAME")), false);
        warm.SB();
    }
    TfrTabG frame;
    frame.setLayoutStore(&store);
    frame.resize(1200, 800);

    // The first open's floor keeps the rows as the grid does (in a compact buffer of fresh
    // memory) and is timed as the grid's first open is: once.
    const double floorOpen = bench::timeMs([&] { bench::keepListRows(database, select); });
    report("open over the select (OpenIB)", bench::timeMs([&] {
               frame.OpenIB(select, QStringLiteral("T_BENCH"), QStringLiteral("BENCH"), QStringLiteral("BENCH"), database);
           }),
           floorOpen, 1.3, 0);
    report("refresh (write nothing, reread)", bench::bestOfMs(3, [&] { frame.Refresh(); }), floorRead, 1.3, 0);
    report("sort by NAME (title click, search box filled)",
           bench::timeMs([&] { frame.GridTitleClick(frame.ColumnByName(QStringLiteral("NAME")), false); }), floorSort, 0,
           250);
    report("sort by NAME descending",
           bench::timeMs([&] { frame.GridTitleClick(frame.ColumnByName(QStringLiteral("NAME")), false); }), floorSort, 0,
           250);
    report("sort by NAME again (keys kept)", bench::timeMs([&] {
               frame.GridTitleClick(frame.ColumnByName(QStringLiteral("NAME")), false);
               frame.GridTitleClick(frame.ColumnByName(QStringLiteral("NAME")), false);
           }) / 2,
           floorSort, 0, 250);
    report("sort by ORT, BETRAG (Shift click)", bench::timeMs([&] {
               frame.GridTitleClick(frame.ColumnByName(QStringLiteral("ORT")), false);
               frame.GridTitleClick(frame.ColumnByName(QStringLiteral("BETRAG")), true);
           }),
           floorSort, 0, 500);
    report("filter ORT contains \"ö\"", bench::timeMs([&] {
               frame.GridFilterApply(frame.ColumnByName(QStringLiteral("ORT")), QStringLiteral("ö"));
           }),
           floorFilter, 0, 500);
    report("clear the filter", bench::timeMs([&] { frame.Clear_GridFilter(); }), floorFilter, 0, 500);
    frame.GridTitleClick(frame.ColumnByName(QStringLiteral("NAME")), false);
    report("search box for one field: entries built", bench::timeMs([&] {
               frame.FillSearchBox({QStringLiteral("NAME")});
               frame.SB();
           }),
           floorSort, 0, 250);
    QComboBox* sb = frame.SB();
    QStringList entries;
    for (int i = 0; i < sb->count(); ++i)
        entries << sb->itemText(i);
    frame.GridTitleClick(frame.ColumnByName(QStringLiteral("NAME")), false);  // descending: entries to build again
    const double floorScan = bench::bestOfMs(3, [&] {
        int found = 0;
        for (const QString& e : entries)
            found += e.startsWith(QLatin1String("Sc"), Qt::CaseInsensitive) ? 1 : 0;
        if (found < 0)
            std::printf("?");
    });
    sb->lineEdit()->clear();
    auto key = [&](Qt::Key k, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(sb->lineEdit(), &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QApplication::sendEvent(sb->lineEdit(), &release);
        QApplication::processEvents();
    };
    report("search box: first keystroke after a sort", bench::timeMs([&] { key(Qt::Key_S, QStringLiteral("S")); }),
           floorSort, 0, 250);
    report("search box: keystroke \"c\"", bench::timeMs([&] { key(Qt::Key_C, QStringLiteral("c")); }), floorScan, 0, 20);
    report("search box: keystroke \"h\"", bench::timeMs([&] { key(Qt::Key_H, QStringLiteral("h")); }), floorScan, 0, 20);
    report("paint one screen of rows", bench::timeMs([&] {
               QImage image(frame.size(), QImage::Format_ARGB32);
               frame.render(&image);
           }),
           0, 0, 100);
    report("mark 1,000 rows", bench::timeMs([&] {
               for (int i = 0; i < 1000; ++i)
                   frame.toggleMark(i * 7 % frame.CD().rowCount());
           }),
           0, 0, 500);
    report("paint one screen with 1,000 marks", bench::timeMs([&] {
               QImage image(frame.size(), QImage::Format_ARGB32);
               frame.render(&image);
           }),
           0, 0, 100);
    frame.btClearAllClick();
    report("mark all rows (btSAll)", bench::timeMs([&] { frame.btSAllClick(); }), 0, 0, 500);
    report("close (layout stored)", bench::timeMs([&] {
               frame.btClearAllClick();
               frame.CloseDataset();
           }),
           0, 0, 500);

    // The temporary database's path for lists.
    TADBs temp;
    temp.CheckDatabase();
    temp.CreateIBSQLResult(database, QStringLiteral("TLIST"), select);
    TfrTabG tempFrame;
    report("open over the temporary database", bench::timeMs([&] {
               tempFrame.OpenADBQuery(QStringLiteral("select * from TLIST"), QString(), QStringLiteral("BENCH2"),
                                      QStringLiteral("BENCH"), temp);
           }),
           floorRead, 0, 1500);
    tempFrame.CloseDataset();
    std::printf("peak memory of the process (VmHWM): %lld KiB\n", bench::statusKiB("VmHWM"));

    std::printf("%s\n", bench::g_failed == 0 ? "all within target" : "some steps missed their target");
    return bench::g_failed == 0 ? 0 : 1;
}
