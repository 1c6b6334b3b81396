// The program's long-lived objects working together: the backup dialog opened from the
// program with the bookkeeping of the current club and the end of the program after a restore.

#include "ProgramTestSupport.h"

#include "bookkeeping/BookkeepingModule.h"
#include "foundation/data/MainDataModule.h"
#include "shell/mainwindow/MainMenu.h"
#include "shell/ui/BackupDialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

namespace qel {
namespace {

TEST(ProgramBackup, TheDialogFromTheProgramReachesTheBookkeepingAndCanEndTheProgram)
{
    test::FreshProgram fresh;
    fresh.start();
    fresh.chooseClubWithBookkeeping();
    TfMain& main = fresh.main();
    TDMBu& bookkeeping = *fresh.context().bookkeeping();

    // The bookkeeping tab of the dialog opened from the menu shows the club's bookkeeping
    // database and connects it.
    QString shownDatabase;
    test::answerModal<TfBackup>([&](TfBackup& dialog) {
        dialog.kindTabs()->setCurrentIndex(2);
        shownDatabase = dialog.databaseEdit()->text();
        dialog.closeButton()->click();
    });
    main.action(MainKeys::Backup)->trigger();
    EXPECT_TRUE(shownDatabase.endsWith(QStringLiteral("FIBU/FB000001.FDB"))) << qPrintable(shownDatabase);
    EXPECT_TRUE(bookkeeping.FB().isConnected());
    EXPECT_FALSE(bookkeeping.ConnectSofort) << "the flag is the connect's alone";
    EXPECT_TRUE(test::errorsOf(fresh.prompter).isEmpty()) << qPrintable(test::errorsOf(fresh.prompter).join(u'\n'));

    // "Jetzt beenden?" after a restore: the three databases are disconnected, the window closes.
    BackupSetup setup = main.backupSetup();
    ASSERT_TRUE(setup.connectBookkeeping);
    ASSERT_TRUE(setup.endProgram);
    EXPECT_EQ(setup.connectBookkeeping(), &bookkeeping.FB());
    setup.endProgram();
    EXPECT_FALSE(bookkeeping.FB().isConnected());
    EXPECT_FALSE(fresh.context().dataModule()->ODB().isConnected());
    EXPECT_FALSE(fresh.context().mainDatabase().isConnected());
    QCoreApplication::processEvents();
    EXPECT_FALSE(main.isVisible()) << "the program ends";
}

} // namespace
} // namespace qel
