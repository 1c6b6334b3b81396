// Measures the member list on a club with many members (two clubs of the synthetic data of
// FederationData.h, generated with members only), each step against its floor measured in the
// same run: opening the list and reloading it against reading the same rows through our
// Firebird layer, the member form's round trip (open, OK, back in the list; with an edit and its
// journal line; "Nächstes Mitglied") against reading and writing the one row, and a keystroke
// in the search box against a scan of its entries. Then the heap the list holds per member
// beyond the rows' raw size, and the process's peak memory.
//
// Usage: member_list_bench              runs 5,000, 25,000 and 100,000 members, each in a process
//        member_list_bench <members>    one size
// (QT_QPA_PLATFORM=offscreen when no display is there)

#include "BenchSupport.h"
#include "FederationData.h"
#include "ListFloor.h"
#include "TestAppContext.h"

#include "members_plots/MemberQueries.h"
#include "members_plots/ui/TfMitgliedMask.h"
#include "members_plots/ui/TfMitglieder.h"

#include "foundation/config/AppState.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/db/Database.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/settings/Storage.h"
#include "foundation/sql/SqlHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <ctime>

using namespace qel;
using bench::report;

namespace {

// The bytes of a value as the database holds it: text in UTF-8, numbers and dates fixed.
qint64 rawSize(const Value& v)
{
    switch (v.type()) {
    case Value::Type::Empty: return 0;
    case Value::Type::Text: return v.toString().toUtf8().size();
    case Value::Type::Bytes: return v.toBytes().size();
    case Value::Type::Bool: return 1;
    case Value::Type::Date: return 4;
    case Value::Type::Time: return 4;
    default: return 8;
    }
}

// Milliseconds of CPU the process spent on the work: on a machine others keep busy, the part
// of a step's time that is its own.
double cpuMs(const std::function<void()>& work)
{
    timespec start{}, end{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
    work();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
    return double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) / 1e6;
}

int runSize(int members)
{
    // Two clubs of the synthetic data, each with about `members` current members and a tenth
    // as many archived ones besides; no plots.
    synth::SynthOptions options;
    options.size = synth::ProportionalSize(2, 2 * (members + members / 9));
    options.size.plots = 0;
    options.evenClubs = true;
    options.seed = 4711;
    std::unique_ptr<bench::FederationDatabase> data;
    try {
        data = std::make_unique<bench::FederationDatabase>(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "member_list_bench: %s\n", e.what());
        return 2;
    }
    db::Database& database = data->db();
    const db::ConnectParams& params = data->params();
    const int club = GetIBSQLResult(database, QStringLiteral("ID_VE"),
                                    QStringLiteral("select min(ID_VE) as ID_VE from T_VEREINE")).toInt();
    // The member the search box looks for: a current one in the middle of the club.
    ExecuteIBSQL(database,
                 QStringLiteral("update T_MITGL set NAME='Muster', VORNAME='Erika' where ID_MG = (select first 1 ID_MG "
                                "from T_MITGL where ID_VE = ? and ARCHIVSATZ = 'N' and MNR >= ? order by MNR)"),
                 {club, members / 2});
    const int current = GetIBSQLResult(database, QStringLiteral("N"),
                                       QStringLiteral("select count(*) as N from T_MITGL where ID_VE = ? and "
                                                      "ARCHIVSATZ = 'N'"),
                                       {club})
                            .toInt();
    std::printf("\n== %d current members of the club (%d rows in T_MITGL), Qt %s\n", current,
                GetIBSQLResult(database, QStringLiteral("N"), QStringLiteral("select count(*) as N from T_MITGL"))
                    .toInt(),
                qVersion());

    // The floor of the list: the same rows read through our Firebird layer, kept nowhere, the
    // remarks left unread as the list does (the raw size is measured with them read).
    const ListQuery list = GetListSQL(club, false, false);
    const QString tableSql = QStringLiteral("select T.*,V.VEREIN from T_MITGL T left join T_VEREINE V on V.ID_VE=T.ID_VE"
                                            " where T.ID_VE=? and coalesce(T.ARCHIVSATZ,'N')<>'J'");
    qint64 rawBytes = 0;
    int floorRows = 0;
    auto readRows = [&](const QString& sql, bool measureSize) {
        db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
        db::Statement statement(transaction, sql);
        db::ResultSet rows = statement.open(list.params);
        floorRows = 0;
        bench::DiscardingSink sink;
        while (measureSize ? rows.next() : rows.next(sink)) {
            ++floorRows;
            if (measureSize)
                for (const Value& v : rows.row())
                    rawBytes += rawSize(v);
        }
        transaction.commit();
    };
    readRows(tableSql, true);
    double floorOpenCpu = 1e18;
    const double floorOpen = bench::bestOfMs(3, [&] { floorOpenCpu = std::min(floorOpenCpu, cpuMs([&] { readRows(tableSql, false); })); });
    const double viaView = bench::bestOfMs(3, [&] { readRows(list.sql, false); });
    std::printf("rows listed: %d, raw size %.0f bytes per row\n", floorRows, double(rawBytes) / floorRows);

    test::TestAppContext context(database);
    context.state().CurrentUser = QStringLiteral("BENCH");
    context.setCurrentClub(club);
    context.setSetting(QStringLiteral("MPJOURNALE"), true);
    // The program's data module on its own connection: the forms take the bank and place
    // catalogs it read once, as in the running program, instead of reading them per form.
    TDM dataModule(context.state());
    dataModule.IB().attach(params);
    context.dataModuleOverride = &dataModule;

    report("read the rows through the list's view", viaView, floorOpen, 1.05, 0);
    {
        // What a running program has done before a list opens: a window built, the collator
        // loaded. Measured on a club without members.
        context.state().pID_VE = club + 2;
        const double cold = bench::timeMs([&] { TfMitglieder first(context); });
        std::printf("%-50s %9.1f ms  (first window of the process, no members; no target)\n",
                    "warm-up: the list opened on an empty club", cold);
        context.state().pID_VE = club;
    }
    std::unique_ptr<TfMitglieder> window;
    const qint64 heapBefore = bench::heapInUse();
    double openCpu = 0;
    const double open = bench::timeMs([&] { openCpu = cpuMs([&] { window = std::make_unique<TfMitglieder>(context); }); });
    const qint64 heapAfter = bench::heapInUse();
    window->resize(1200, 800);
    report("open the member list (rows, order by name, search)", open, floorOpen, 1.3, members == 25000 ? 500 : 0);
    report("  of it: CPU time of the process", openCpu, floorOpenCpu, 0, 0);
    double reloadCpu = 1e18;
    const double reload = bench::bestOfMs(3, [&] { reloadCpu = std::min(reloadCpu, cpuMs([&] { window->clubSynchro(club); })); });
    report("reload the list (current club changed)", reload, floorOpen, 1.3, 0);
    report("  of it: CPU time of the process", reloadCpu, floorOpenCpu, 0, 0);

    TfrTabG& frame = *window->frTab();
    RecordSet& set = frame.CD();
    QComboBox* sb = frame.SB();
    const QStringList entries = [&] {
        QStringList l;
        for (int i = 0; i < sb->count(); ++i)
            l << sb->itemText(i);
        return l;
    }();
    // A keystroke in the search box against a scan of its entries for the typed beginning.
    const double scan = bench::bestOfMs(3, [&] {
        int found = 0;
        for (const QString& e : entries)
            found += e.startsWith(QLatin1String("Mu"), Qt::CaseInsensitive) ? 1 : 0;
        if (found < 0)
            std::printf("?");
    });
    sb->setFocus();
    sb->lineEdit()->clear();
    auto key = [&](Qt::Key k, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(sb->lineEdit(), &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QApplication::sendEvent(sb->lineEdit(), &release);
        QApplication::processEvents();
    };
    const double key1 = bench::timeMs([&] { key(Qt::Key_M, QStringLiteral("M")); });
    const double key2 = bench::timeMs([&] { key(Qt::Key_U, QStringLiteral("u")); });
    report("search box: keystroke \"M\"", key1, scan, 0, 20);
    report("search box: keystroke \"u\"", key2, scan, 0, 20);
    const int entry = sb->findText(QStringLiteral("Muster"));
    const double go = bench::timeMs([&] {
        sb->setCurrentIndex(entry);
        emit sb->activated(entry);
    });
    report("search box: go to the member chosen", go, scan, 0, 20);
    if (set.value("NAME").toString() != QLatin1String("Muster")) {
        std::printf("the member was not found\n");
        return 1;
    }
    const qint64 muster = set.value("ID_MG").toInt64();

    // The floor of a form round trip: the member's row read by its key and one row written.
    const double floorTrip = bench::bestOfMs(3, [&] {
        db::Transaction transaction(database);
        db::Statement read(transaction, QStringLiteral("select T.*,V.VEREIN from T_MITGL T left join T_VEREINE V "
                                                       "on V.ID_VE=T.ID_VE where T.ID_MG=?"));
        db::ResultSet rows = read.open({muster});
        rows.next();
        rows.close();
        db::Statement write(transaction, QStringLiteral("update T_MITGL set STRASSE=STRASSE where ID_MG=?"));
        write.execute({muster});
        transaction.commit();
    });

    report("read the member's row again (RefreshRow)",
           bench::bestOfMs(3, [&] { frame.RefreshRow(QStringLiteral("ID_MG"), muster); }), floorTrip, 0, 0);

    // Each round trip: the form opened on the member, `steps` run in it, back in the list.
    QElapsedTimer clock;
    double shownMs = 0;
    auto roundTrip = [&](const std::function<void(TfMitgliedMask&)>& steps) {
        window->setMaskRunner([&](TfMitgliedMask& form) {
            shownMs = double(clock.nsecsElapsed()) / 1e6;
            steps(form);
            return form.result();
        });
        clock.start();
        window->frTabGridDblClick();
        return double(clock.nsecsElapsed()) / 1e6;
    };
    set.setMarked(set.idAt(0), true);
    set.setMarked(set.idAt(1), true);
    // The list's first visit builds the member form that its later visits use again (and the
    // data module reads the bank and place catalogs once).
    const double firstVisit = roundTrip([](TfMitgliedMask& form) { form.CancelClick(); });
    std::printf("%-50s %9.1f ms  (the form built; no target)\n", "warm-up: the list's first form visit, cancelled",
                firstVisit);
    double unchanged = 0;
    const double unchangedCpu = cpuMs([&] { unchanged = roundTrip([](TfMitgliedMask& form) { form.OKClick(); }); });
    report("form round trip: open, OK unchanged, back", unchanged, floorTrip, 0, 50);
    report("  of it: the form shown", shownMs, floorTrip, 0, 0);
    report("  of it: CPU time of the process", unchangedCpu, floorTrip, 0, 0);
    int street = 0;
    const double edited = roundTrip([&](TfMitgliedMask& form) {
        auto* edit = qobject_cast<QLineEdit*>(form.editorFor(QStringLiteral("STRASSE")));
        edit->setText(QStringLiteral("Neue Gasse %1").arg(++street));
        emit edit->textEdited(edit->text());
        form.OKClick();
    });
    report("form round trip: open, edit, OK (journal), back", edited, floorTrip, 0, 50);
    const double next = roundTrip([](TfMitgliedMask& form) { form.NextClick(); });
    window->AutoklickTimer()->stop();
    double nextShown = 0;
    window->setMaskRunner([&](TfMitgliedMask& form) {
        nextShown = double(clock.nsecsElapsed()) / 1e6;
        form.CancelClick();
        return form.result();
    });
    clock.start();
    window->AutoklickTimerTimer();
    report("\"Nächstes Mitglied\": OK, back, next form shown", next + nextShown, floorTrip, 0, 50);
    const bool kept = set.markCount() == 2 && set.value("ID_MG").toInt64() != muster;
    std::printf("marks kept: %s, journal lines: %d\n", kept ? "yes" : "NO",
                GetIBSQLResult(database, QStringLiteral("ANZ"), QStringLiteral("select count(*) as ANZ from T_MITGL_JOUR"))
                    .toInt());

    const double perMember = double(heapAfter - heapBefore) / current;
    const double rawPerRow = double(rawBytes) / floorRows;
    std::printf("%-50s %9.0f bytes per member (raw row %.0f bytes, beyond it %.0f; target < 2048 beyond) %s\n",
                "heap held by the open list", perMember, rawPerRow, perMember - rawPerRow,
                bench::met(perMember - rawPerRow < 2048) ? "ok" : "MISSED");
    std::printf("%-50s %9lld KiB\n", "peak memory of the process (VmHWM)", bench::statusKiB("VmHWM"));
    window.reset();
    return bench::g_failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1)
        return runSize(std::atoi(argv[1]));
    // Each size in a process of its own, so that each peak memory is its own.
    int result = 0;
    for (int members : {5000, 25000, 100000}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QString::number(members)});
        child.waitForFinished(-1);
        result = std::max(result, child.exitCode());
    }
    std::printf("\n%s\n", result == 0 ? "all within target" : "some steps missed their target");
    return result;
}
