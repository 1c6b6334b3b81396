// The program's long-lived objects working together: the backup dialog opened from the
// program with the bookkeeping of the current club and the end of the program after a restore.

#include "ProgramTestSupport.h"

#include "bookkeeping/BookkeepingModule.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/db/Database.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "members_plots/ui/TfParzellen.h"
#include "shell/mainwindow/MainMenu.h"
#include "shell/ui/BackupDialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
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

// "Jetzt beenden?" answered "Ja" after a restore with the plot list open: the databases are let
// go of first, the list then closes without a message and without writing its last plot or
// its layout into the restored database, and the program ends.
TEST(ProgramBackup, EndingAfterARestoreWithThePlotListOpenShowsNoErrorAndWritesNothing)
{
    test::FreshProgram fresh;
    fresh.start();
    AppContext& context = fresh.context();
    for (const char* sql : {"insert into T_VEREINE (ID_VE, VEREIN) values (1, 'Sonnenschein')",
                            "insert into T_PARZ (ID_PZ, ID_VE, GARTEN) values (7, 1, '2a')",
                            "insert into T_PARZ (ID_PZ, ID_VE, GARTEN) values (8, 1, '10')"})
        ASSERT_TRUE(ExecuteIBSQL(context.mainDatabase(), QString::fromLatin1(sql)));
    context.currentClub().Refresh();
    context.setCurrentClub(1);
    TfMain& main = fresh.main();
    ASSERT_TRUE(main.runEntry(QStringLiteral("TfParzellen")));
    auto* plots = qobject_cast<TfParzellen*>(main.GetPtrToForm(QStringLiteral("TfParzellen")));
    ASSERT_NE(plots, nullptr);
    ASSERT_TRUE(plots->frTab()->CD().locate(QStringLiteral("ID_PZ"), 8));
    // The per-user values and window places as the backup takes them (the list stored its
    // layout when it opened); the restored database must hold exactly these.
    const auto read = [](db::Database& database) {
        QStringList values;
        db::Transaction t(database, db::Transaction::Mode::ReadOnly);
        for (const char* sql : {"select USERNAME, PARAM, WERT, GEAENDERT from T_USR_PAR order by USERNAME, PARAM",
                                "select FORM, NAME, T, L, W, H from T_FORM_KOORD order by FORM, NAME"}) {
            db::Statement select(t, QString::fromLatin1(sql));
            db::ResultSet rows = select.open();
            while (rows.next()) {
                QStringList row;
                for (int i = 0; i < rows.columnCount(); ++i)
                    row << rows.value(i).toString();
                values << row.join(u'|');
            }
        }
        return values;
    };
    const QStringList backedUp = read(context.mainDatabase());
    ASSERT_FALSE(backedUp.join(QString()).contains(QStringLiteral("LASTID_PZ")));
    ASSERT_TRUE(QDir().mkpath(main.backupSetup().backupFolder));

    fresh.prompter.expectQuestion(Prompter::Answer::Yes); // overwrite the database?
    fresh.prompter.expectQuestion(Prompter::Answer::Yes); // invoices and open items too
    fresh.prompter.expectQuestion(Prompter::Answer::Yes); // "Jetzt beenden?"
    bool restored = false;
    test::answerModal<TfBackup>([&](TfBackup& dialog) {
        dialog.backup();
        dialog.restore();
        restored = dialog.memo()->toPlainText().endsWith(QStringLiteral("Rücksicherung beendet."));
        if (dialog.isVisible())
            dialog.closeButton()->click();
    });
    main.action(MainKeys::Backup)->trigger();
    ASSERT_TRUE(restored);
    EXPECT_TRUE(fresh.prompter.allAnswersUsed());
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    for (const ScriptedPrompter::Message& message : fresh.prompter.messages())
        ADD_FAILURE() << "shown: " << qPrintable(message.text);
    EXPECT_FALSE(main.isVisible()) << "the program ends";
    EXPECT_EQ(main.GetPtrToForm(QStringLiteral("TfParzellen")), nullptr) << "the plot list closed";

    // The restored database holds nothing the closing list would have written: no last plot,
    // no other layout, no window place.
    db::Database restoredDatabase;
    restoredDatabase.attach(context.mainDatabase().params());
    EXPECT_EQ(read(restoredDatabase), backedUp);
}

} // namespace
} // namespace qel
