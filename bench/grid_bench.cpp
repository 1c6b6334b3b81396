// Measures the data-grid frame on a list of 50,000 rows: opening it over a select (embedded
// Firebird database made in a temporary folder), sorting by one and by two columns, filtering,
// the search box, marking all rows and painting a screen of rows. Prints one line per step
// with the time and the target it is held against.
//
// Usage: grid_bench [rows]   (QT_QPA_PLATFORM=offscreen when no display is there)

#include "foundation/db/Database.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/grid/GridLayoutStore.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/tempdb/TempDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace qel;

namespace {

int g_failed = 0;

void measure(const char* step, double targetMs, const std::function<void()>& run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const bool ok = ms <= targetMs;
    if (!ok)
        ++g_failed;
    std::printf("%-44s %9.1f ms   (target < %6.0f ms) %s\n", step, ms, targetMs, ok ? "ok" : "TOO SLOW");
    std::fflush(stdout);
}

const char* const Names[] = {"Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner", "Becker",
                             "Schulz", "Hoffmann", "Schäfer", "Koch", "Bauer", "Richter", "Klein", "Wolf",
                             "Schröder", "Neumann", "Schwarz", "Zimmermann", "Braun", "Krüger", "Hofmann", "Hartmann",
                             "Lange", "Schmitt", "Werner", "Schmitz", "Krause", "Meier", "Lehmann", "Özdemir"};
const char* const Places[] = {"Berlin", "Köln", "München", "Düsseldorf", "Aachen", "Dresden", "Leipzig", "Görlitz",
                              "Essen", "Bonn", "Jena", "Fürth"};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 50000;

    QTemporaryDir dir;
    db::Database database;
    db::ConnectParams params;
    params.database = dir.filePath(QStringLiteral("bench.fdb"));
    database.create(params);
    ExecuteIBSQL(database, QStringLiteral("create table T_BENCH (ID integer not null primary key, NAME varchar(40), "
                                          "VORNAME varchar(30), ORT varchar(30), BETRAG numeric(18,4), DATUM date, "
                                          "BEMERKUNG varchar(100))"));
    {
        QRandomGenerator random(4711);
        db::Transaction transaction(database);
        db::Statement insert(transaction, QStringLiteral("insert into T_BENCH values (?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 1; i <= rows; ++i) {
            insert.execute({i, QString::fromUtf8(Names[random.bounded(32)]) + QString::number(random.bounded(100)),
                            QStringLiteral("Vorname %1").arg(random.bounded(500)),
                            QString::fromUtf8(Places[random.bounded(12)]),
                            Money::fromUnits(qint64(random.bounded(100000000))),
                            QDate(1950, 1, 1).addDays(random.bounded(25000)),
                            QStringLiteral("Bemerkung zur Zeile %1").arg(i)});
        }
        transaction.commit();
    }
    std::printf("grid_bench: %d rows, Qt %s\n", rows, qVersion());

    MemoryGridLayoutStore store;
    TfrTabG frame;
    frame.setLayoutStore(&store);
    frame.resize(1200, 800);
    const QString select = QStringLiteral("select ID, NAME, VORNAME, ORT, BETRAG, DATUM, BEMERKUNG from T_BENCH");

    measure("open over the select (OpenIB)", 1000, [&] {
        frame.OpenIB(select, QStringLiteral("T_BENCH"), QStringLiteral("BENCH"), QStringLiteral("BENCH"), database);
    });
    measure("refresh (write nothing, reread)", 1000, [&] { frame.Refresh(); });
    measure("sort by NAME (title click)", 500, [&] { frame.GridTitleClick(frame.ColumnByName(QStringLiteral("NAME")), false); });
    measure("sort by NAME descending", 500, [&] { frame.GridTitleClick(frame.ColumnByName(QStringLiteral("NAME")), false); });
    measure("sort by ORT, BETRAG (Shift click)", 500, [&] {
        frame.GridTitleClick(frame.ColumnByName(QStringLiteral("ORT")), false);
        frame.GridTitleClick(frame.ColumnByName(QStringLiteral("BETRAG")), true);
    });
    measure("filter ORT contains \"ö\"", 500, [&] { frame.GridFilterApply(frame.ColumnByName(QStringLiteral("ORT")), QStringLiteral("ö")); });
    measure("clear the filter", 500, [&] { frame.Clear_GridFilter(); });
    measure("search box for one field", 500, [&] { frame.FillSearchBox({QStringLiteral("NAME")}); });
    measure("paint one screen of rows", 100, [&] {
        QImage image(frame.size(), QImage::Format_ARGB32);
        frame.render(&image);
    });
    measure("mark 1,000 rows", 500, [&] {
        for (int i = 0; i < 1000; ++i)
            frame.toggleMark(i * 7 % frame.CD().rowCount());
    });
    measure("paint one screen with 1,000 marks", 100, [&] {
        QImage image(frame.size(), QImage::Format_ARGB32);
        frame.render(&image);
    });
    frame.btClearAllClick();
    measure("mark all rows (btSAll)", 500, [&] { frame.btSAllClick(); });
    measure("close (layout stored)", 500, [&] {
        frame.btClearAllClick();
        frame.CloseDataset();
    });

    // The temporary database's path for lists.
    TADBs temp;
    temp.CheckDatabase();
    temp.CreateIBSQLResult(database, QStringLiteral("TLIST"), select);
    TfrTabG tempFrame;
    measure("open over the temporary database", 1000, [&] {
        tempFrame.OpenADBQuery(QStringLiteral("select * from TLIST"), QString(), QStringLiteral("BENCH2"),
                               QStringLiteral("BENCH"), temp);
    });
    tempFrame.CloseDataset();

    std::printf("%s\n", g_failed == 0 ? "all within target" : "some steps missed their target");
    return g_failed == 0 ? 0 : 1;
}
