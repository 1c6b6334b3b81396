// The program's entry: one running copy per user session; the seven long-lived objects in
// their order; the windows and commands of the subsystems registered with the main window;
// the message loop.

#include "bookkeeping/BookkeepingModule.h"
#include "federation_clubs/ui/ClubWindows.h"
#include "members_plots/ui/MemberWindowsMain.h"
#include "shell/mainwindow/Globals.h"
#include "shell/mainwindow/MainMenu.h"
#include "shell/mainwindow/SingleInstance.h"
#include "shell/mainwindow/TerminationSignals.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/MainWindowShellEntries.h"
#include "shell/ui/MainWindowStructure.h"
#include "shell/ui/PasswordDialogs.h"

#include "foundation/data/MainDataModule.h"
#include "foundation/grid/GridLayoutStore.h"
#include "foundation/pickers/TDM_QEL_SEL.h"
#include "foundation/pickers/ui/DialogChooser.h"
#include "foundation/tempdb/TempDatabase.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/widgets/QtPrompter.h"
#include "foundation/unitab/ui/TfUniTab2.h"

#include <QApplication>
#include <QTimer>

#include <memory>

using namespace qel;

namespace {

// The bookkeeping data module's view of the main window, and the main window's of it.
void wireBookkeeping(TfMain& main, TDMBu& bookkeeping)
{
    TDMBu::Hooks hooks;
    hooks.askPassword = [&main]() -> std::optional<QString> {
        DialogPasswordAsker asker(&main);
        return asker.askPassword();
    };
    hooks.endProgram = [&main] { QTimer::singleShot(0, &main, &QWidget::close); };
    hooks.closeBookkeepingWindows = [&main] {
        for (const QString& kind : {QStringLiteral("TfBuchungen"), QStringLiteral("TfKonten"),
                                    QStringLiteral("TfFibuStammdaten"), QStringLiteral("TfAnlagen")}) {
            if (QWidget* open = main.GetPtrToForm(kind))
                open->parentWidget()->close();
        }
    };
    hooks.writeProtocol = [&main](const QString& line) { main.WriteProtokoll(line); };
    hooks.checkStructure = [&main](const QString& file, const QString& date) {
        if (main.checkDBVersion())
            main.checkDBVersion()(QStringLiteral("F"), file, date);
    };
    bookkeeping.setHooks(std::move(hooks));

    main.setBookkeepingConnector([&bookkeeping] { return bookkeeping.ConnectToFiBu(); });
    main.setBookkeepingDatabase(
        [&bookkeeping]() -> db::Database* { return bookkeeping.FB().isConnected() ? &bookkeeping.FB() : nullptr; });
    main.registerCommand(MainKeys::BookkeepingFile,
                         [&bookkeeping]() { prompter().information(bookkeeping.FibuDBFile); });
}

// What the subsystems built so far add to the main window. Later subsystems add their
// windows here under the keys of the main menu (shell/mainwindow/MainMenu.h).
void registerWindows(TfMain& main, TDMBu& bookkeeping, TfUniTab2& uniTab)
{
    ShellEntryModules shell;
    shell.bookkeeping.connect = [&bookkeeping]() -> db::Database* {
        return bookkeeping.ConnectToFiBu() ? &bookkeeping.FB() : nullptr;
    };
    shell.bookkeeping.client = [&bookkeeping] { return bookkeeping.aMandant.ID; };
    shell.bookkeeping.bookingScheme = [&bookkeeping] { return bookkeeping.BSchema; };
    shell.uniTab = &uniTab;
    // The structure check comes first: the adaption commands are registered only with it.
    WireStructureCheck(main, {[&bookkeeping]() -> db::Database* { return &bookkeeping.FB(); },
                              [&bookkeeping](const QString& old) { bookkeeping.F_DB_Pre_Strukturanpassung(old); },
                              [&bookkeeping](const QString& old) { bookkeeping.F_DB_Post_Strukturanpassung(old); }});
    RegisterShellEntries(main, shell);
    wireBookkeeping(main, bookkeeping);
    registerFederationClubWindows(main);
    registerMemberWindows(main);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QEL"));
    QtPrompter qtPrompter;
    setPrompter(&qtPrompter);

    // A second start brings the running copy to the front and ends here.
    SingleInstance instance;
    if (!instance.tryRun())
        return 0;

    // The seven long-lived objects. The bookkeeping module is made right after the main data
    // module, which it is built on.
    Globals& g = globals();
    auto fMain = std::make_unique<TfMain>();
    g.fMain = fMain.get();
    auto ADBs = std::make_unique<TADBs>();
    g.ADBs = ADBs.get();
    auto DM = std::make_unique<TDM>(fMain->state(), &fMain->aVerein());
    g.DM = DM.get();
    auto DMBu = std::make_unique<TDMBu>(fMain->state(), *DM, &fMain->aVerein());
    g.DMBu = DMBu.get();
    DbGridLayoutStore pickerLayouts(DM->IB());
    auto DM_QEL_SEL = std::make_unique<TDM_QEL_SEL>(DM->IB(), fMain->state(),
                                                    std::make_unique<DialogChooser>(&pickerLayouts, fMain.get()));
    g.DM_QEL_SEL = DM_QEL_SEL.get();
    g.QELR = nullptr; // the report module comes with its subsystem
    DbGridLayoutStore uniTabLayouts(DM->IB());
    auto fUniTab2 = std::make_unique<TfUniTab2>(ADBs.get(), fMain.get());
    fUniTab2->setLayoutStore(&uniTabLayouts);
    g.fUniTab2 = fUniTab2.get();

    fMain->attachModules(*ADBs, *DM);
    registerWindows(*fMain, *DMBu, *fUniTab2);
    QObject::connect(&instance, &SingleInstance::activationRequested, fMain.get(), &TfMain::restoreAndRaise);

    // The end of the session closes the window like the user would (settings stored, databases
    // disconnected) and ends the program, also while a dialog is open. The database client sets
    // up signal handlers of its own when it is loaded (at the first connect); ours replace them.
    TerminationSignals termination([&fMain] {
        fMain->close();
        QCoreApplication::quit();
    });
    QObject::connect(fMain.get(), &TfMain::databasesConnected, &termination, &TerminationSignals::install);

    fMain->showMaximized();
    // The start-up runs at the first activation; on platforms that report none it runs anyway.
    QTimer::singleShot(0, fMain.get(), &TfMain::FormActivate);
    const int result = QApplication::exec();

    // The window and its child windows go before the modules they use.
    g = Globals{};
    fUniTab2.release(); // a child of the main window, deleted with it
    fMain.reset();
    DM_QEL_SEL.reset();
    DMBu.reset();
    DM.reset();
    ADBs.reset();
    return result;
}
