// Measures the program's start: the program as main() builds it (main window, data modules,
// every subsystem's windows registered), offscreen, each start in a process of its own started
// by this bench, on a home folder whose databases a first start (not timed) made from the
// templates. Two figures per start, taken from the moment the process is started:
//   window   the main window shown;
//   idle     the start-up done (databases connected, settings read, the first activation
//            finished) and the event loop idle.
// Floor, measured in the same run the same way: a process that shows a bare main window and
// attaches the same main database (UTF8 connection) with one select. The first attach of a
// process loads the embedded engine and lets it set up its character sets.
// Targets: the window within 1 s on an idle machine; the loaded runs within 2 times the idle
// runs. Under load: with `--load N` the bench keeps N busy processes running during a second
// series of starts (the machine's own load counts as well; the load average is printed).
//
// Usage: startup_bench [--runs R] [--load N]   (QEL_BENCH_FEDERATION: that database as the
//                                               main database instead of the template's copy)

#include "BenchSupport.h"
#include "ModalDialogs.h"

#include "app/Program.h"
#include "app/Subsystems.h"
#include "foundation/config/AppState.h"
#include "foundation/config/ConnectionFile.h"
#include "foundation/db/Database.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/Storage.h"
#include "foundation/sql/SqlHelpers.h"
#include "shell/ui/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace qel;

namespace {

void say(const char* marker)
{
    std::printf("%s\n", marker);
    std::fflush(stdout);
}

// The child: the program's start as main() does it, with a prompter that declines what it is
// asked and a closer for dialogs (none is expected after the first start).
int runProgram(int argc, char** argv, const QString& home, bool prepare)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QEL"));
    ScriptedPrompter prompter;
    prompter.setDecliningUnplanned(true);
    ScopedPrompter scoped(prompter);
    TfMain::Roots roots;
    roots.installDir = QCoreApplication::applicationDirPath();
    roots.homeDir = home + QStringLiteral("/home");
    roots.userDir = home + QStringLiteral("/user");
    roots.currentUser = QStringLiteral("bench");
    Program program(roots);
    registerSubsystems(program.mainWindow());
    TfMain& main = program.mainWindow();
    main.showMaximized();
    QCoreApplication::processEvents();
    say("window");
    test::ModalCloser closer;
    const bool started = main.FormActivate();
    QCoreApplication::processEvents();
    say("idle");
    if (prepare) {
        // What the first start asks once: the federal state.
        main.Vars().WriteItem(Settings::LAND, QStringLiteral("Sachsen"));
        if (!QFile::exists(roots.homeDir + QStringLiteral("/DB/QEL.FDB")))
            return 3;
        const QString given = qEnvironmentVariable("QEL_BENCH_FEDERATION");
        if (!given.isEmpty()) {
            program.context().mainDatabase().detach();
            QFile::remove(roots.homeDir + QStringLiteral("/DB/QEL.FDB"));
            if (!QFile::copy(given, roots.homeDir + QStringLiteral("/DB/QEL.FDB")))
                return 3;
            QFile::setPermissions(roots.homeDir + QStringLiteral("/DB/QEL.FDB"), QFile::ReadOwner | QFile::WriteOwner);
        }
    } else if (!closer.closed().isEmpty()) {
        std::fprintf(stderr, "startup_bench: the start showed %lld dialogs\n", qint64(closer.closed().size()));
    }
    return started ? 0 : 4;
}

// The floor's child: a bare main window, then the main database attached as the program does
// it (UTF8, its cache) and one row read.
int runFloor(int argc, char** argv, const QString& home)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.showMaximized();
    QCoreApplication::processEvents();
    say("window");
    db::Database database;
    db::ConnectParams params;
    params.database = home + QStringLiteral("/home/DB/QEL.FDB");
    params.pageBuffers = ConnectionSettings().CachePagesMain;
    database.attach(params);
    GetIBSQLResult(database, QStringLiteral("N"), QStringLiteral("select count(*) as N from T_VEREINE"));
    QCoreApplication::processEvents();
    say("idle");
    return 0;
}

struct Times {
    double windowMs = 0, idleMs = 0;
};

// Starts this program in the given role and times the markers it prints.
Times startChild(const QString& role, const QString& home)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), {role, home});
    Times times;
    QByteArray pending;
    while (times.idleMs == 0 && child.waitForReadyRead(60000)) {
        const double now = double(timer.nsecsElapsed()) / 1e6;
        pending += child.readAllStandardOutput();
        if (times.windowMs == 0 && pending.contains("window\n"))
            times.windowMs = now;
        if (pending.contains("idle\n"))
            times.idleMs = now;
    }
    child.waitForFinished(60000);
    if (times.idleMs == 0 || child.exitCode() != 0)
        std::fprintf(stderr, "startup_bench: %s ended with %d before the start was done\n", qPrintable(role),
                     child.exitCode());
    return times;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Series {
    Times program, floor; // medians
};

Series measure(const QString& home, int runs)
{
    std::vector<double> window, idle, floorWindow, floorIdle;
    for (int i = 0; i < runs; ++i) {
        // Alternating, so that both see the same machine.
        const Times p = startChild(QStringLiteral("--child-program"), home);
        const Times f = startChild(QStringLiteral("--child-floor"), home);
        window.push_back(p.windowMs);
        idle.push_back(p.idleMs);
        floorWindow.push_back(f.windowMs);
        floorIdle.push_back(f.idleMs);
    }
    return {{median(window), median(idle)}, {median(floorWindow), median(floorIdle)}};
}

void print(const char* title, const Series& s, double windowTargetMs)
{
    std::printf("%s (medians; load average %s)\n", title, bench::loadAverage().constData());
    bench::report("  to the main window", s.program.windowMs, s.floor.windowMs, 0, windowTargetMs);
    bench::report("  to the start-up done, idle", s.program.idleMs, s.floor.idleMs, 0, 0);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString role = argc > 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (role == QLatin1String("--child-program") || role == QLatin1String("--child-prepare"))
        return runProgram(argc, argv, QString::fromLocal8Bit(argv[2]), role == QLatin1String("--child-prepare"));
    if (role == QLatin1String("--child-floor"))
        return runFloor(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    int runs = 5, load = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (qstrcmp(argv[i], "--runs") == 0)
            runs = std::max(1, atoi(argv[i + 1]));
        else if (qstrcmp(argv[i], "--load") == 0)
            load = std::max(0, atoi(argv[i + 1]));
    }
    QTemporaryDir home;
    std::printf("startup_bench: %d starts per series, load average %s\n", runs, bench::loadAverage().constData());
    const Times first = startChild(QStringLiteral("--child-prepare"), home.path());
    std::printf("%-50s %9.1f ms  (databases made from the templates)\n", "first start", first.idleMs);
    startChild(QStringLiteral("--child-program"), home.path()); // the files in the system's cache

    const Series quiet = measure(home.path(), runs);
    print("starts on the machine as it is", quiet, 1000);
    if (load > 0) {
        std::vector<std::unique_ptr<QProcess>> busy;
        for (int i = 0; i < load; ++i) {
            auto process = std::make_unique<QProcess>();
            process->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            busy.push_back(std::move(process));
        }
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        const Series loaded = measure(home.path(), runs);
        for (auto& process : busy)
            process->kill();
        for (auto& process : busy)
            process->waitForFinished();
        print(qPrintable(QStringLiteral("starts with %1 busy processes beside").arg(load)), loaded, 0);
        bench::report("  to the main window, loaded vs. as it is", loaded.program.windowMs, quiet.program.windowMs, 2.0, 0);
        bench::report("  to the start-up done, loaded vs. as it is", loaded.program.idleMs, quiet.program.idleMs, 2.0, 0);
    }
    std::printf("load average at the end: %s\n", bench::loadAverage().constData());
    return bench::g_failed == 0 ? 0 : 1;
}
