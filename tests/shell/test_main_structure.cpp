// The program's structure check at start-up: an older main database is adapted to the template
// through the compare dialog, and only then marked current.

#include "CallerRights.h"
#include "ChildProcess.h"
#include "StructureTestSupport.h"
#include "ServerFiles.h"
#include "TestDatabase.h"
#include "TestInstallation.h"

#include "shell/ui/BackupDialog.h"
#include "shell/ui/DbCompareDialog.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/tools/TfLandeswahl.h"

#include "foundation/data/MainDataModule.h"
#include "foundation/db/Database.h"
#include "foundation/db/Services.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/maintenance/ShutdownOnline.h"
#include "foundation/maintenance/StructureHooks.h"
#include "foundation/maintenance/TemplateCopy.h"
#include "shell/structure/StructureCheck.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/tempdb/TempDatabase.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <QTextStream>

#include <cstdio>

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::Template;

// Plays the user in front of the modal dialogs: declines the backup, presses "Anpassen" once
// and closes the compare dialog (or, declining the adaption, closes it at once).
class DialogUser : public QObject {
public:
    DialogUser()
    {
        connect(&m_timer, &QTimer::timeout, this, &DialogUser::look);
        m_timer.start(20);
    }
    int comparesShown = 0;
    bool declines = false;

private:
    void look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* backup = qobject_cast<TfBackup*>(modal)) {
            backup->close();
        } else if (auto* states = qobject_cast<TfLandeswahl*>(modal)) {
            states->reject(); // the federal state is asked at the first start
        } else if (auto* compare = qobject_cast<TfDBCompareDlg*>(modal)) {
            if (declines) {
                ++comparesShown;
                compare->close();
            } else if (!compare->adaptionRan() && !m_pressed) {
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

// The main window with its data modules, as the program starts it, and the user in front of it.
struct StartedProgram {
    explicit StartedProgram(const TfMain::Roots& roots)
        : main(std::make_unique<TfMain>(roots)), dm(main->state(), &main->aVerein())
    {
        ProgramModules modules;
        modules.temp = &adbs;
        modules.dm = &dm;
        main->attachModules(modules);
    }
    std::unique_ptr<TfMain> main;
    TADBs adbs;
    TDM dm;
    DialogUser user;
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

    StartedProgram program(roots);
    auto& [main, adbs, dm, user] = program;

    ASSERT_TRUE(main->FormActivate());

    EXPECT_EQ(user.comparesShown, 1);
    EXPECT_TRUE(dm.IB().isUsable());
    EXPECT_EQ(GetIBSQLResult(dm.IB(), "D", "select DBVERSION as D from T_DB_VERSION").toString(), MainStructureDate);
    EXPECT_EQ(GetIBSQLResult(dm.IB(), "T", "select TEXT as T from T_KOST_ART where ID_KA = 5").toString(), "Wasser");
    EXPECT_EQ(GetIBSQLResult(dm.IB(), "N", "select count(*) as N from T_KOST_ART where ID_KA = 2400 and BEZUG = 'V'").toInt(), 1);
    EXPECT_TRUE(main->close());
}


// --- An adaption killed after its date was written -------------------------------------------

const char* const kKillDatabase = "QEL_STRUKTUR_DB";
const char* const kKillTemplate = "QEL_STRUKTUR_VORLAGE";
const char* const kKillReports = "QEL_STRUKTUR_REPORTS";
const char* const kKillPoint = "QEL_STRUKTUR_HALT";
const QString OlderDate = QStringLiteral("17.12.2026");

// The delivered report definitions as their stand and text (a hash of it).
QStringList deliveredReports(db::Database& database)
{
    QStringList rows;
    db::Transaction t(database, db::Transaction::Mode::ReadOnly);
    db::Statement s(t, QStringLiteral("select REPNAME, STAND, hash(DEF) from T_FR_REPORTS where LFD = 0 order by REPNAME"));
    db::ResultSet r = s.open();
    while (r.next())
        rows << r.value(0).toString() + u'|' + r.value(1).toString() + u'|' + r.value(2).toString();
    return rows;
}

// The report names whose stand or text differ between two such lists.
QStringList differingReports(const QStringList& have, const QStringList& want)
{
    const QSet<QString> a(have.begin(), have.end());
    const QSet<QString> b(want.begin(), want.end());
    QStringList names;
    for (const QString& row : (a - b) + (b - a))
        if (const QString name = row.section(u'|', 0, 0); !names.contains(name))
            names << name;
    names.sort();
    return names;
}

db::ConnectParams embeddedFile(const QString& path)
{
    db::ConnectParams params;
    params.database = path;
    return params;
}

// An embedded installation whose main database has the structure before this program's
// (without the column that marks pending steps), one delivered report definition altered
// since and the legal-expenses cost type not yet there.
struct OlderInstallation {
    OlderInstallation()
    {
        roots.installDir = root.filePath("install");
        roots.homeDir = root.filePath("home");
        roots.userDir = root.filePath("user");
        roots.currentUser = "tester";
        const QString built = QFileInfo(test::templatePath(Template::Main)).absolutePath();
        QDir().mkpath(roots.installDir + "/FIBU");
        for (const char* name : {"TEMPLATE.FDB", "QEL_OBJECTS_TEMPLATE.FDB", "USR_TEMPLATE.FDB", "FIBU/FBTEMPLATE.FDB"})
            EXPECT_TRUE(QFile::copy(built + "/" + name, roots.installDir + "/" + name));
        database = root.filePath("home/DB/QEL.FDB");
        QDir().mkpath(QFileInfo(database).absolutePath());
        EXPECT_TRUE(QFile::copy(built + "/TEMPLATE.FDB", database));
        QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
        db::Database old;
        old.attach(embeddedFile(database));
        templateReports = deliveredReports(old);
        VarArray first;
        EXPECT_TRUE(GetIBSQLResults(old, "R, F, D", "select first 1 REPNAME as R, FILENAME as F, DEF as D from T_FR_REPORTS "
                                                    "where LFD = 0 order by REPNAME", first));
        altered = first[0].toString();
        alteredFile = first[1].toString().isEmpty() ? altered : first[1].toString();
        if (!alteredFile.endsWith(".fr3", Qt::CaseInsensitive))
            alteredFile = alteredFile.trimmed() + ".fr3";
        alteredDefinition = first[2].toString();
        for (const char* sql : {"alter table T_DB_VERSION drop NACHARBEIT", "delete from T_KOST_ART where ID_KA = 2400",
                                "update T_DB_VERSION set DBVERSION = '17.12.2026'"})
            EXPECT_TRUE(ExecuteIBSQL(old, QString::fromLatin1(sql))) << sql;
        EXPECT_TRUE(ExecuteIBSQL(old, "update T_FR_REPORTS set DEF = 'vor Ort geändert', STAND = '2026-01-02 03:04:05' "
                                      "where LFD = 0 and REPNAME = ?", {altered}));
    }

    QString templateFile() const { return roots.installDir + "/TEMPLATE.FDB"; }
    QString reportFolder() const { return roots.homeDir + "/FREPORTS/"; }

    QTemporaryDir root;
    TfMain::Roots roots;
    QString database;
    QStringList templateReports;
    QString altered;           // the definition altered in the database
    QString alteredFile;       // its file in the report folder
    QString alteredDefinition; // as the template has it
};

// The child: adapts the older database with the real adaption and its real steps afterwards,
// and stops where the parent kills it: before the first step, or before the report copy.
TEST(KilledAdaptionChild, AdaptsUntilKilled)
{
    const QString point = qEnvironmentVariable(kKillPoint);
    if (point.isEmpty())
        GTEST_SKIP() << "Nur als Kindprozess des Tests MainStructureCheck.AnAdaptionKilledAfterItsDate... sinnvoll.";
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    db::Database live;
    live.attach(embeddedFile(qEnvironmentVariable(kKillDatabase)));
    const db::ConnectParams templ = embeddedFile(qEnvironmentVariable(kKillTemplate));
    MainStructureHookContext context{live, [] {},
                                     [&] {
                                         if (point == QLatin1String("Reportvorlagen"))
                                             test::TellParentAndWait("MARKE ERREICHT");
                                         Copy_Template_FReports(live, templ, qEnvironmentVariable(kKillReports));
                                     },
                                     [&](const QString& table, const QString& matching) {
                                         Copy_Template_Table(live, templ, table, {}, matching);
                                     }};
    structure::CheckedDatabase checked{QStringLiteral("S"), &live, templ.database, MainStructureDate,
                                       [&](const QString& old) { S_DB_Pre_Strukturanpassung(context, old); },
                                       [&](const QString& old) {
                                           if (point == QLatin1String("Nacharbeit"))
                                               test::TellParentAndWait("MARKE ERREICHT");
                                           S_DB_Post_Strukturanpassung(context, old);
                                           S_DB_Updates(context, MainStructureDate);
                                       }};
    const auto compare = [&](const QString& master, const QString& target, const QString&, const QString& old, const QString& mode) {
        structure::StructureAdaption::Settings settings;
        settings.kind = mode;
        settings.oldVersionNumber = structure::OldVersionNumber(old);
        return structure::StructureAdaption(settings).run(master, target, &live);
    };
    structure::CheckDBVersion(checked, live.params().database, compare);
    std::puts("OHNE MARKE FERTIG");
    std::fflush(stdout);
}

// Killed after the new date was committed and before the steps after the adaption (or between
// them): the next start finds the date current and the mark of the pending steps, runs them with
// the old date (the report definitions come to the template's stand, the data updates run) and
// clears the mark; from then on the database counts as current and nothing runs again.
TEST(MainStructureCheck, AnAdaptionKilledAfterItsDateIsCompletedAtTheNextStart)
{
    for (const char* point : {"Nacharbeit", "Reportvorlagen"}) {
        SCOPED_TRACE(point);
        ScriptedPrompter prompter;
        ScopedPrompter scope(prompter);
        OlderInstallation install;
        ASSERT_FALSE(install.altered.isEmpty());

        QProcess child;
        QByteArray output;
        const bool reached = test::StartChildUntil(
            child, QStringLiteral("KilledAdaptionChild.AdaptsUntilKilled"),
            {{QString::fromLatin1(kKillPoint), QString::fromLatin1(point)},
             {QString::fromLatin1(kKillDatabase), install.database},
             {QString::fromLatin1(kKillTemplate), install.templateFile()},
             {QString::fromLatin1(kKillReports), install.reportFolder()}},
            "MARKE ERREICHT", output);
        child.kill();
        child.waitForFinished(10000);
        ASSERT_TRUE(reached) << output.toStdString();

        // What the kill left: the new date, the mark with the old one, the steps not done.
        {
            db::Database cut;
            cut.attach(embeddedFile(install.database));
            VarArray row;
            ASSERT_TRUE(GetIBSQLResults(cut, "D, N", "select DBVERSION as D, NACHARBEIT as N from T_DB_VERSION", row));
            EXPECT_EQ(row[0].toString(), MainStructureDate);
            EXPECT_EQ(row[1].toString(), OlderDate);
            EXPECT_EQ(differingReports(deliveredReports(cut), install.templateReports), QStringList{install.altered});
            EXPECT_EQ(GetIBSQLResult(cut, "N", "select count(*) as N from T_KOST_ART where ID_KA = 2400").toInt(), 0);
        }

        // The next start.
        {
            StartedProgram program(install.roots);
            auto& [main, adbs, dm, user] = program;
            ASSERT_TRUE(main->FormActivate()) << prompter.lastMessage().text.toStdString();
            EXPECT_EQ(user.comparesShown, 0) << "the structure is adapted already";
            EXPECT_EQ(differingReports(deliveredReports(dm.IB()), install.templateReports), QStringList())
                << "at the template's stand";
            EXPECT_EQ(deliveredReports(dm.IB()).size(), install.templateReports.size());
            EXPECT_EQ(GetIBSQLResult(dm.IB(), "N", "select count(*) as N from T_KOST_ART where ID_KA = 2400 and BEZUG = 'V'").toInt(), 1);
            EXPECT_TRUE(GetIBSQLResult(dm.IB(), "N", "select NACHARBEIT as N from T_DB_VERSION").isEmpty());
            EXPECT_EQ(GetIBSQLResult(dm.IB(), "D", "select DBVERSION as D from T_DB_VERSION").toString(), MainStructureDate);
            // The definition's file in the report folder too, as the template has it.
            QFile written(install.reportFolder() + install.alteredFile);
            ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << written.fileName().toStdString();
            EXPECT_EQ(QString::fromUtf8(written.readAll()), install.alteredDefinition);
            for (const auto& m : prompter.messages())
                EXPECT_NE(m.kind, ScriptedPrompter::MessageKind::Error) << m.text.toStdString();
            // Altered after the adaption, a definition stays as it is from now on.
            ASSERT_TRUE(ExecuteIBSQL(dm.IB(), "update T_FR_REPORTS set DEF = 'danach geändert' where LFD = 0 and REPNAME = ?",
                                     {install.altered}));
            EXPECT_TRUE(main->close());
        }
        {
            StartedProgram program(install.roots);
            auto& [main, adbs, dm, user] = program;
            ASSERT_TRUE(main->FormActivate());
            EXPECT_EQ(user.comparesShown, 0);
            EXPECT_EQ(GetIBSQLResult(dm.IB(), "D", "select DEF as D from T_FR_REPORTS where LFD = 0 and REPNAME = ?",
                                     {install.altered}).toString(),
                      "danach geändert");
            EXPECT_TRUE(main->close());
        }
    }
}

// A server installation's data folder with a main database of the structure before this
// program's (the triggers and procedures held no right on the procedures they call, the date
// before), the objects and user databases and the templates beside them, as the server sees
// them; the seat's connection file names the server, the login and its role.
class ServerStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::serverAddress().isEmpty())
            GTEST_SKIP() << "QEL_TEST_SERVER nicht gesetzt: kein Firebird-Server für den Server-Test.";
        m_roots.installDir = QFileInfo(test::templatePath(Template::Main)).absolutePath();
        m_roots.homeDir = m_root.filePath("home");
        m_roots.userDir = m_root.filePath("user");
        m_roots.currentUser = "tester";
        m_data = m_roots.homeDir + "/DB/";
        test::makeServerFolder(m_data);
        const struct {
            const char* from;
            const char* to;
        } files[] = {{"TEMPLATE.FDB", "QEL.FDB"}, {"QEL_OBJECTS_TEMPLATE.FDB", "QEL_OBJECTS.FDB"}, {"USR_TEMPLATE.FDB", "QEL_USER.FDB"},
                     {"TEMPLATE.FDB", "TEMPLATE.FDB"}, {"QEL_OBJECTS_TEMPLATE.FDB", "QEL_OBJECTS_TEMPLATE.FDB"},
                     {"USR_TEMPLATE.FDB", "USR_TEMPLATE.FDB"}};
        for (const auto& f : files) {
            ASSERT_TRUE(QFile::copy(m_roots.installDir + "/" + f.from, m_data + f.to));
            QFile::setPermissions(m_data + f.to, QFile::ReadOwner | QFile::WriteOwner);
            test::shareWithServer(m_data + f.to);
        }
        db::Database old;
        db::ConnectParams params;
        params.database = m_data + "QEL.FDB";
        old.attach(params);
        ASSERT_GT(test::revokeCallerRights(old), 0);
        ASSERT_TRUE(ExecuteIBSQL(old, "update T_DB_VERSION set DBVERSION = '17.12.2026'"));
    }

    // The connection file of a seat that attaches as `user` with `password` and `role`.
    void writeConnectionFile(const QString& user, const QString& password, const QString& role)
    {
        QFile file(m_roots.homeDir + "/QEL_DB.INI");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QTextStream(&file) << "[DB]\nCONNECTIONSTRING=" << test::serverAddress() << ":" << m_data << "QEL.FDB\nUSERNAME=" << user
                           << "\nPASSWORD=" << password << "\nSQLROLE=" << role << "\nEMBEDDEDMODE=0\nLOGIN=0\nUSERDB=1\n";
    }

    // The main database as the administrator sees it through the server.
    QString administratorReads(const QString& column, const QString& sql)
    {
        db::Database administrator;
        test::attachThroughServer(administrator, m_data + "QEL.FDB");
        return GetIBSQLResult(administrator, column, sql).toString().trimmed();
    }

    QTemporaryDir m_root;
    TfMain::Roots m_roots;
    QString m_data;
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scope{m_prompter};
};

TEST_F(ServerStart, TheAdministratorsSeatAdaptsThroughTheServerAndGoesOnAsItself)
{
    writeConnectionFile("SYSDBA", test::serverPassword(), {});
    // A second seat works meanwhile under a login of its own.
    const QString login = test::serverLogin("nachbar");
    db::Database second;
    test::attachThroughServerAs(second, m_data + "QEL.FDB", login);

    StartedProgram program(m_roots);
    auto& [main, adbs, dm, user] = program;

    ASSERT_TRUE(main->FormActivate());

    EXPECT_EQ(user.comparesShown, 1);
    ASSERT_TRUE(dm.IB().isUsable());
    EXPECT_TRUE(dm.IB().isRemote());
    EXPECT_EQ(dm.IB().params().user, "SYSDBA");
    EXPECT_FALSE(GetIBSQLResult(dm.IB(), "P", "select MON$REMOTE_PROTOCOL as P from MON$ATTACHMENTS "
                                              "where MON$ATTACHMENT_ID = CURRENT_CONNECTION").toString().trimmed().isEmpty());
    EXPECT_EQ(GetIBSQLResult(dm.IB(), "D", "select DBVERSION as D from T_DB_VERSION").toString(), MainStructureDate);
    EXPECT_NE(GetIBSQLResult(dm.IB(), "N", "select count(*) as N from RDB$USER_PRIVILEGES where RDB$PRIVILEGE = 'X' "
                                           "and RDB$USER_TYPE in (2, 5)").toInt(), 0);
    // The second seat was sent away by the shutdown and comes back through the server as itself.
    second.reattach();
    EXPECT_EQ(GetIBSQLResult(second, "U", "select CURRENT_USER as U from RDB$DATABASE").toString().trimmed(), login);
    EXPECT_EQ(GetIBSQLResult(second, "D", "select DBVERSION as D from T_DB_VERSION").toString(), MainStructureDate);
    EXPECT_TRUE(main->close());
}

// The seat's start writes nothing before the structure check, which stops it here: the older
// database keeps every row as it was (no federation row 1, no default values of the user, no
// table made).
TEST_F(ServerStart, ASeatWhoseLoginMayNotAdaptIsToldAndTheProgramEnds)
{
    const QString login = test::serverLogin("platz");
    for (const char* file : {"QEL.FDB", "QEL_OBJECTS.FDB", "QEL_USER.FDB"}) {
        db::Database seat; // makes the login and its role in each database
        test::attachThroughServerAs(seat, m_data + file, login);
    }
    writeConnectionFile(login, test::serverLoginPassword(login), test::serverLoginRole());
    structtest::Snapshot before;
    QString relations;
    {
        db::Database administrator;
        test::attachThroughServer(administrator, m_data + "QEL.FDB");
        ASSERT_EQ(GetIBSQLResult(administrator, "N", "select count(*) as N from T_VERBAND where ID_VB = 1").toInt(), 0);
        ASSERT_EQ(GetIBSQLResult(administrator, "N", "select count(*) as N from T_USR_PAR where USERNAME = 'tester'").toInt(), 0);
        before = structtest::takeSnapshot(administrator);
        relations = GetIBSQLResult(administrator, "R", "select list(trim(RDB$RELATION_NAME)) as R from RDB$RELATIONS").toString();
    }
    ASSERT_GT(structtest::rowCount(before), 0);

    StartedProgram program(m_roots);
    auto& [main, adbs, dm, user] = program;

    EXPECT_FALSE(main->FormActivate());

    EXPECT_EQ(user.comparesShown, 0);
    QStringList shown;
    for (const auto& m : m_prompter.messages())
        shown << m.text;
    ASSERT_EQ(shown.size(), 1) << shown.join("\n---\n").toStdString();
    EXPECT_TRUE(shown[0].contains("muss zuerst vom Administrator (SYSDBA) angepasst werden")) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].endsWith("Das Programm wird beendet.")) << shown[0].toStdString();
    // Its connection stayed its own, and nothing was adapted or written.
    EXPECT_EQ(dm.IB().params().user, login);
    EXPECT_EQ(administratorReads("D", "select DBVERSION as D from T_DB_VERSION"), "17.12.2026");
    EXPECT_EQ(administratorReads("N", "select count(*) as N from RDB$USER_PRIVILEGES where RDB$PRIVILEGE = 'X' "
                                      "and RDB$USER_TYPE in (2, 5)"), "0");
    EXPECT_EQ(administratorReads("N", "select count(*) as N from MON$ATTACHMENTS where MON$USER = 'SYSDBA' "
                                      "and MON$ATTACHMENT_ID <> CURRENT_CONNECTION and MON$REMOTE_PROTOCOL is null"), "0")
        << "no embedded SYSDBA attachment";
    main->close();
    db::Database administrator;
    test::attachThroughServer(administrator, m_data + "QEL.FDB");
    const structtest::Snapshot after = structtest::retake(administrator, before);
    EXPECT_TRUE(after.rows == before.rows) << "a row of the older database changed";
    EXPECT_EQ(GetIBSQLResult(administrator, "N", "select count(*) as N from T_VERBAND").toInt(), 0);
    EXPECT_EQ(GetIBSQLResult(administrator, "N", "select count(*) as N from T_USR_PAR where USERNAME = 'tester'").toInt(), 0);
    EXPECT_EQ(GetIBSQLResult(administrator, "R", "select list(trim(RDB$RELATION_NAME)) as R from RDB$RELATIONS").toString(), relations);
}

// An administrator by the role RDB$ADMIN starts on the database an adaption left shut down:
// asked, the seat brings it online as its login in its role, and the start adapts it, shutting
// it down and bringing it online again the same way. The steps after the adaption read the
// template, which that login may read only where the role is given there too: until then they
// stay pending, each start says so, and the start after the role was given completes them.
TEST_F(ServerStart, AnAdministratorByRoleBringsTheDatabaseOnlineAndCompletesTheCutOffAdaption)
{
    const QString login = test::serverLogin("verwalter");
    {
        db::Database administrator;
        test::attachThroughServer(administrator, m_data + "QEL.FDB");
        ASSERT_TRUE(ExecuteIBSQL(administrator, QStringLiteral("create or alter user %1 password '%2' using plugin Srp")
                                                    .arg(login, test::serverLoginPassword(login))));
    }
    const auto giveTheRole = [&](const char* file) {
        db::Database administrator;
        test::attachThroughServer(administrator, m_data + file);
        ASSERT_TRUE(ExecuteIBSQL(administrator, QStringLiteral("grant RDB$ADMIN to user %1").arg(login)));
    };
    for (const char* file : {"QEL.FDB", "QEL_OBJECTS.FDB", "QEL_USER.FDB"})
        giveTheRole(file);
    db::ServiceManager(SetCommonProperties(false, test::serverAddress(), test::serverPassword())).shutdown(m_data + "QEL.FDB");
    writeConnectionFile(login, test::serverLoginPassword(login), "RDB$ADMIN");

    {
        m_prompter.expectQuestion(Prompter::Answer::Yes);
        StartedProgram program(m_roots);
        auto& [main, adbs, dm, user] = program;
        ASSERT_TRUE(main->FormActivate());

        ASSERT_FALSE(m_prompter.questions().isEmpty());
        EXPECT_TRUE(m_prompter.questions().first().contains("eine Strukturanpassung wurde abgebrochen"))
            << m_prompter.questions().first().toStdString();
        EXPECT_EQ(user.comparesShown, 1);
        ASSERT_TRUE(dm.IB().isUsable());
        EXPECT_EQ(dm.IB().params().user, login);
        EXPECT_EQ(GetIBSQLResult(dm.IB(), "M", "select MON$SHUTDOWN_MODE as M from MON$DATABASE").toInt(), 0);
        EXPECT_EQ(GetIBSQLResult(dm.IB(), "D", "select DBVERSION as D from T_DB_VERSION").toString(), MainStructureDate);
        // The template refused the login: said, and left for the next start.
        QStringList errors;
        for (const auto& m : m_prompter.messages())
            if (m.kind == ScriptedPrompter::MessageKind::Error)
                errors << m.text;
        ASSERT_EQ(errors.size(), 1) << errors.join("\n---\n").toStdString();
        EXPECT_TRUE(errors[0].startsWith("Die Vorlagedatenbank " + main->state().names.SDB_T_DATABASE_NAME + " kann nicht gelesen"))
            << errors[0].toStdString();
        EXPECT_TRUE(errors[0].endsWith("Die Schritte nach der Strukturanpassung werden beim nächsten Start wiederholt."))
            << errors[0].toStdString();
        EXPECT_EQ(GetIBSQLResult(dm.IB(), "N", "select NACHARBEIT as N from T_DB_VERSION").toString(), "17.12.2026");
        EXPECT_TRUE(main->close());
    }
    giveTheRole("TEMPLATE.FDB");
    m_prompter.clear();
    {
        StartedProgram program(m_roots);
        auto& [main, adbs, dm, user] = program;
        ASSERT_TRUE(main->FormActivate());
        EXPECT_EQ(user.comparesShown, 0);
        for (const auto& m : m_prompter.messages())
            EXPECT_NE(m.kind, ScriptedPrompter::MessageKind::Error) << m.text.toStdString();
        EXPECT_TRUE(GetIBSQLResult(dm.IB(), "N", "select NACHARBEIT as N from T_DB_VERSION").isEmpty());
        EXPECT_GT(GetIBSQLResult(dm.IB(), "N", "select count(*) as N from T_FR_REPORTS where LFD = 0").toInt(), 0);
        EXPECT_TRUE(main->close());
    }
}

// The administrator declines the adaption (closes the dialog without "Anpassen"): the program
// does not work on the older structure; it says the database must be adapted first and ends,
// and the database stays as it was.
TEST_F(ServerStart, ADeclinedAdaptionEndsTheProgramWithTheNotice)
{
    writeConnectionFile("SYSDBA", test::serverPassword(), {});
    structtest::Snapshot before;
    {
        db::Database administrator;
        test::attachThroughServer(administrator, m_data + "QEL.FDB");
        before = structtest::takeSnapshot(administrator);
    }
    StartedProgram program(m_roots);
    auto& [main, adbs, dm, user] = program;
    user.declines = true;

    EXPECT_FALSE(main->FormActivate());

    EXPECT_EQ(user.comparesShown, 1);
    QStringList errors;
    for (const auto& m : m_prompter.messages())
        if (m.kind == ScriptedPrompter::MessageKind::Error)
            errors << m.text;
    ASSERT_EQ(errors.size(), 1) << errors.join("\n---\n").toStdString();
    EXPECT_TRUE(errors[0].contains("hat weiterhin die Struktur vom 17.12.2026, dieses Programm braucht die Struktur vom "
                                   + MainStructureDate))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains("muss angepasst werden, bevor mit ihr gearbeitet werden kann")) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].endsWith("Das Programm wird beendet.")) << errors[0].toStdString();
    EXPECT_FALSE(main->state().initialisiert);
    EXPECT_FALSE(main->FormActivate()) << "an ending program starts nothing more";
    EXPECT_EQ(user.comparesShown, 1);
    main->close();

    EXPECT_EQ(administratorReads("D", "select DBVERSION as D from T_DB_VERSION"), "17.12.2026");
    db::Database administrator;
    test::attachThroughServer(administrator, m_data + "QEL.FDB");
    EXPECT_TRUE(structtest::retake(administrator, before).rows == before.rows);
}

} // namespace
} // namespace qel
