// The program's structure check at start-up: an older main database is adapted to the template
// through the compare dialog, and only then marked current.

#include "TestDatabase.h"

#include "shell/ui/BackupDialog.h"
#include "shell/ui/DbCompareDialog.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/tools/TfLandeswahl.h"

#include "foundation/data/MainDataModule.h"
#include "foundation/db/Database.h"
#include "foundation/maintenance/StructureHooks.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/tempdb/TempDatabase.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::Template;

// Plays the user in front of the modal dialogs: declines the backup, presses "Anpassen" once
// and closes the compare dialog.
class DialogUser : public QObject {
public:
    DialogUser()
    {
        connect(&m_timer, &QTimer::timeout, this, &DialogUser::look);
        m_timer.start(20);
    }
    int comparesShown = 0;

private:
    void look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* backup = qobject_cast<TfBackup*>(modal)) {
            backup->close();
        } else if (auto* states = qobject_cast<TfLandeswahl*>(modal)) {
            states->reject(); // the federal state is asked at the first start
        } else if (auto* compare = qobject_cast<TfDBCompareDlg*>(modal)) {
            if (!compare->adaptionRan() && !m_pressed) {
                // Pressed after this look returns: a timer does not fire again inside its own slot,
                // and the adaption opens the backup dialog in a loop of its own.
                ++comparesShown;
                m_pressed = true;
                QTimer::singleShot(0, compare, &TfDBCompareDlg::adapt);
            } else if (compare->adaptionRan()) {
                compare->close();
            }
        }
    }
    QTimer m_timer;
    bool m_pressed = false;
};

TEST(MainStructureCheck, OlderMainDatabaseIsAdaptedAtStartAndMarkedCurrent)
{
    QTemporaryDir root;
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    TfMain::Roots roots;
    roots.installDir = QFileInfo(test::templatePath(Template::Main)).absolutePath();
    roots.homeDir = root.filePath("home");
    roots.userDir = root.filePath("user");
    roots.currentUser = "tester";

    // An older main database where the program will look for it.
    const QString dbFile = root.filePath("home/DB/QEL.FDB");
    QDir().mkpath(QFileInfo(dbFile).absolutePath());
    ASSERT_TRUE(QFile::copy(test::templatePath(Template::Main), dbFile));
    QFile::setPermissions(dbFile, QFile::ReadOwner | QFile::WriteOwner);
    {
        db::Database old;
        db::ConnectParams params;
        params.database = dbFile;
        old.attach(params);
        ASSERT_TRUE(ExecuteIBSQL(old, "alter table T_KOST_ART drop DATUM"));
        ASSERT_TRUE(ExecuteIBSQL(old, "insert into T_KOST_ART (ID_KA, BEZUG, TEXT) values (5, 'M', 'Wasser')"));
        ASSERT_TRUE(ExecuteIBSQL(old, "update T_DB_VERSION set DBVERSION = '01.08.2023'"));
    }
    // Every test its own template: the embedded engine lets one process open a file at a time.
    const QString install = root.filePath("install");
    QDir().mkpath(install + "/FIBU");
    for (const char* name : {"TEMPLATE.FDB", "QEL_OBJECTS_TEMPLATE.FDB", "USR_TEMPLATE.FDB", "FIBU/FBTEMPLATE.FDB"})
        ASSERT_TRUE(QFile::copy(roots.installDir + "/" + name, install + "/" + name));
    roots.installDir = install;

    auto main = std::make_unique<TfMain>(roots);
    TADBs adbs;
    TDM dm(main->state(), &main->aVerein());
    ProgramModules modules;
    modules.temp = &adbs;
    modules.dm = &dm;
    main->attachModules(modules);
    DialogUser user;

    ASSERT_TRUE(main->FormActivate());

    EXPECT_EQ(user.comparesShown, 1);
    EXPECT_TRUE(dm.IB().isUsable());
    EXPECT_EQ(GetIBSQLResult(dm.IB(), "D", "select DBVERSION as D from T_DB_VERSION").toString(), MainStructureDate);
    EXPECT_EQ(GetIBSQLResult(dm.IB(), "T", "select TEXT as T from T_KOST_ART where ID_KA = 5").toString(), "Wasser");
    EXPECT_EQ(GetIBSQLResult(dm.IB(), "N", "select count(*) as N from T_KOST_ART where ID_KA = 2400 and BEZUG = 'V'").toInt(), 1);
    EXPECT_TRUE(main->close());
}

} // namespace
} // namespace qel
