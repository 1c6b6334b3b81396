// Measures the member list on a club with many members (a copy of the main template database
// in a temporary folder, embedded): opening the window, reloading, finding a member through the
// search box, opening the member form on it and saving an edit with its journal line, and the
// list's reload after the form. Prints one line per step with the time and its target.
//
// Usage: member_list_bench [members]   (default 5000; QT_QPA_PLATFORM=offscreen without display)

#include "TestAppContext.h"

#include "members_plots/ui/TfMitgliedMask.h"
#include "members_plots/ui/TfMitglieder.h"

#include "foundation/config/AppState.h"
#include "foundation/db/Database.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/settings/Storage.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace qel;

namespace {

int g_failed = 0;

void report(const char* step, double ms, double targetMs)
{
    const bool ok = ms <= targetMs;
    if (!ok)
        ++g_failed;
    std::printf("%-52s %9.1f ms   (target < %6.0f ms) %s\n", step, ms, targetMs, ok ? "ok" : "TOO SLOW");
    std::fflush(stdout);
}

void measure(const char* step, double targetMs, const std::function<void()>& run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    report(step, double(timer.nsecsElapsed()) / 1e6, targetMs);
}

const char* const Names[] = {"Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner", "Becker",
                             "Schulz", "Hoffmann", "Schäfer", "Koch", "Bauer", "Richter", "Klein", "Wolf",
                             "Schröder", "Neumann", "Schwarz", "Zimmermann", "Braun", "Krüger", "Hofmann", "Hartmann",
                             "Lange", "Schmitt", "Werner", "Schmitz", "Krause", "Meier", "Lehmann", "Özdemir"};
const char* const Places[] = {"Berlin", "Köln", "München", "Düsseldorf", "Aachen", "Dresden", "Leipzig", "Görlitz"};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int members = argc > 1 ? std::atoi(argv[1]) : 5000;

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("QEL.FDB"));
    if (!QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/TEMPLATE.FDB"), file)) {
        std::fprintf(stderr, "member_list_bench: TEMPLATE.FDB not found beside the program\n");
        return 2;
    }
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    db::Database database;
    db::ConnectParams params;
    params.database = file;
    database.attach(params);

    ExecuteIBSQL(database, QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (1, '1', 'KGV Bench')"));
    ExecuteIBSQL(database, QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (2, '2', 'KGV Nachbar')"));
    {
        QRandomGenerator random(4711);
        db::Transaction transaction(database);
        db::Statement insert(transaction,
                             QStringLiteral("insert into T_MITGL (ID_MG, ID_VE, MNR, NAME, VORNAME, STRASSE, PLZ, ORT, "
                                            "STATUS, ARCHIVSATZ, ZAHLART, IBAN, BEMERKUNG, GEBDATUM) "
                                            "values (next value for G_ID_MG, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // The club has `members` current members; a tenth as many archived ones and a
        // neighbouring club of the same size lie in the same table.
        const int rows = members + members / 10 + members;
        for (int i = 1; i <= rows; ++i) {
            const int club = i <= members + members / 10 ? 1 : 2;
            const bool archived = i > members && club == 1;
            insert.execute({club, i, QString::fromUtf8(Names[random.bounded(32)]) + QString::number(random.bounded(1000)),
                            QStringLiteral("Vorname %1").arg(random.bounded(500)),
                            QStringLiteral("Gartenweg %1").arg(random.bounded(200)), QStringLiteral("01069"),
                            QString::fromUtf8(Places[random.bounded(8)]), random.bounded(5) == 0 ? "P" : "A",
                            archived ? "J" : "N", "Lastschrift", "DE89370400440532013000",
                            random.bounded(4) == 0 ? Value(QStringLiteral("Bemerkung zu Mitglied %1").arg(i)) : Value(),
                            QDate(1940, 1, 1).addDays(random.bounded(25000))});
        }
        transaction.commit();
    }
    ExecuteIBSQL(database, QStringLiteral("update T_MITGL set NAME='Muster', VORNAME='Erika' where MNR=?"),
                 {members / 2});
    std::printf("member_list_bench: %d current members of the club (%d rows in T_MITGL), Qt %s\n", members,
                2 * members + members / 10, qVersion());

    test::TestAppContext context(database);
    context.state().CurrentUser = QStringLiteral("BENCH");
    context.setCurrentClub(1);
    context.settings().CheckItem(QStringLiteral("QEL"), QStringLiteral("MPJOURNALE"), StorageDataType::Boolean, true,
                                 tStoragetyp::stGeneric);

    std::unique_ptr<TfMitglieder> list;
    measure("open the member list (rows, order, search box)", 1500, [&] { list = std::make_unique<TfMitglieder>(context); });
    list->resize(1200, 800);
    measure("reload the list (current club changed)", 1000, [&] { list->clubSynchro(1); });
    QComboBox* sb = list->frTab()->SB();
    int entry = -1;
    measure("find \"Muster\" in the search box's entries", 100, [&] { entry = sb->findText(QStringLiteral("Muster")); });
    measure("go to the member (search box entry chosen)", 100, [&] {
        sb->setCurrentIndex(entry);
        emit sb->activated(entry);
    });
    if (list->frTab()->CD().value("NAME").toString() != QLatin1String("Muster")) {
        std::printf("the member was not found\n");
        return 1;
    }

    double formMs = 0;
    double saveMs = 0;
    QElapsedTimer total;
    list->setMaskRunner([&](TfMitgliedMask& form) {
        formMs = double(total.nsecsElapsed()) / 1e6;
        auto* street = qobject_cast<QLineEdit*>(form.editorFor(QStringLiteral("STRASSE")));
        street->setText(QStringLiteral("Neue Gasse 2"));
        emit street->textEdited(street->text());
        QElapsedTimer save;
        save.start();
        form.OKClick();
        saveMs = double(save.nsecsElapsed()) / 1e6;
        return form.result();
    });
    measure("member form: open, edit, save, list reread", 2000, [&] {
        total.start();
        list->frTabGridDblClick();
    });
    report("  of it: the form shown on the member", formMs, 500);
    report("  of it: OK (edit and journal line written)", saveMs, 300);
    const int lines = GetIBSQLResult(database, QStringLiteral("ANZ"), QStringLiteral("select count(*) as ANZ from T_MITGL_JOUR"))
                          .toInt();
    std::printf("journal lines written: %d\n", lines);
    measure("close the list", 500, [&] { list.reset(); });
    if (g_failed)
        std::printf("%d step(s) above target\n", g_failed);
    else
        std::printf("all steps within target\n");
    return g_failed ? 1 : 0;
}
