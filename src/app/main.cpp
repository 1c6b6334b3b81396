// The program's entry: one running copy per user and home folder; the long-lived objects in
// their order; the windows and commands of the subsystems; the message loop.

#include "app/Program.h"
#include "app/Subsystems.h"

#include "shell/mainwindow/SingleInstance.h"
#include "shell/mainwindow/TerminationSignals.h"

#include "foundation/app/GermanLanguage.h"
#include "foundation/grid/ui/ReconcileDialog.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/widgets/QtPrompter.h"

#include <QApplication>
#include <QTimer>

using namespace qel;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QEL"));
    installGermanLanguage(app);
    QtPrompter qtPrompter;
    setPrompter(&qtPrompter);
    // A row the database refuses while a list is written is shown to the user alone.
    setRowDecider(DecideRefusedRow);

    // A second start on the same home folder brings the running copy to the front and ends
    // here; when that copy does not answer, the user is told why no window comes.
    SingleInstance instance;
    if (!instance.tryRun()) {
        if (instance.runningCopyReached())
            return 0;
        prompter().information(AlreadyRunningMessage);
        return 1;
    }

    Program program;
    registerSubsystems(program.mainWindow());
    TfMain& main = program.mainWindow();
    QObject::connect(&instance, &SingleInstance::activationRequested, &main, &TfMain::restoreAndRaise);

    // The end of the session closes the window like the user would (settings stored, databases
    // disconnected) and ends the program, also while a dialog is open. The database client sets
    // up signal handlers of its own when it is loaded (at the first connect); ours replace them.
    TerminationSignals termination([&main] {
        main.close();
        QCoreApplication::quit();
    });
    QObject::connect(&main, &TfMain::databasesConnected, &termination, &TerminationSignals::install);

    main.showMaximized();
    // The start-up runs at the first activation; on platforms that report none it runs anyway.
    QTimer::singleShot(0, &main, &TfMain::FormActivate);
    return QApplication::exec();
}
