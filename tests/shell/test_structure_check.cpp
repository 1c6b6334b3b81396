// The structure check of a database against its template: which dates lead to an adaption,
// that the stored date changes only after one that succeeded, and the adaption itself with
// shutdown, verification and bringing the database online again.

#include "ServerFiles.h"
#include "TestDatabase.h"
#include "TestInstallation.h"

#include "foundation/core/Abort.h"
#include "foundation/db/DbError.h"
#include "foundation/maintenance/ShutdownOnline.h"
#include "foundation/maintenance/StructureHooks.h"
#include "foundation/sql/SqlHelpers.h"
#include "shell/structure/StructureCheck.h"
#include "shell/ui/DbCompareDialog.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace qel;
using namespace qel::structure;
using test::Access;
using test::Template;
using test::TestDatabase;

namespace {

TEST(StructureDates, ComparedAsDatesWithNonDatesOlder)
{
    const struct { const char* stored; StructureDateOrder order; } cases[] = {
        {"26.07.2024", StructureDateOrder::Current}, {"25.07.2024", StructureDateOrder::Older},
        {"01.08.2023", StructureDateOrder::Older}, {"27.07.2024", StructureDateOrder::Newer},
        {"01.01.2030", StructureDateOrder::Newer}, {"", StructureDateOrder::Older}, {"x", StructureDateOrder::Older},
        {"2.4.10.", StructureDateOrder::Older}, {" 26.07.2024 ", StructureDateOrder::Current},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareStructureDates(QString::fromUtf8(c.stored), QStringLiteral("26.07.2024")), c.order) << c.stored;
}

TEST(StructureDates, OldVersionNumberFromItsDigits)
{
    const struct { const char* text; int number; } cases[] = {{"1.1.4", 114}, {"2.4.10.", 2410}, {"", 0}, {"x", 0}, {"26.07.2024", 26072024}};
    for (const auto& c : cases)
        EXPECT_EQ(OldVersionNumber(QString::fromUtf8(c.text)), c.number) << c.text;
}

class StructureCheckTest : public qel::test::DatabaseTest {
protected:
    CheckedDatabase checked()
    {
        return {QStringLiteral("S"), &db(), QStringLiteral("TEMPLATE"), MainStructureDate,
                [this](const QString& old) { m_calls << QStringLiteral("pre ") + old; },
                [this](const QString& old) { m_calls << QStringLiteral("post ") + old; }};
    }
    CompareDatabasesFn compare(bool result)
    {
        return [this, result](const QString& master, const QString& target, const QString& version, const QString& old, const QString& mode) {
            m_calls << QStringLiteral("compare %1 %2 %3 %4 %5").arg(master, target, version, old, mode);
            return result;
        };
    }
    void storeDate(const QString& date)
    {
        ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_DB_VERSION set DBVERSION = ?, VERSNR = 7"), {date}));
    }
    QString storedDate()
    {
        return GetIBSQLResult(db(), QStringLiteral("D"), QStringLiteral("select DBVERSION as D from T_DB_VERSION")).toString();
    }

    QStringList m_calls;
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scope{m_prompter};
};

TEST_F(StructureCheckTest, CurrentDateNeedsNothing)
{
    EXPECT_EQ(CheckDBVersion(checked(), QStringLiteral("QEL.FDB"), compare(true)), QStringLiteral("A"));
    EXPECT_TRUE(m_calls.isEmpty());
}

TEST_F(StructureCheckTest, SuccessfulAdaptionWritesTheDateAndRunsThePostStep)
{
    storeDate(QStringLiteral("01.08.2023"));
    EXPECT_EQ(CheckDBVersion(checked(), QStringLiteral("QEL.FDB"), compare(true)), QStringLiteral("ok"));
    EXPECT_EQ(m_calls, (QStringList{QStringLiteral("pre 01.08.2023"), QStringLiteral("compare TEMPLATE QEL.FDB %1 01.08.2023 S").arg(MainStructureDate),
                                    QStringLiteral("post 01.08.2023")}));
    EXPECT_EQ(storedDate(), MainStructureDate);
    EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("VERSNR"), QStringLiteral("select VERSNR from T_DB_VERSION")).toInt(), 7);
}

// Declined or failed (the dialog's retries used up): the date stays, the seat is told that the
// database must be adapted before work, and the program ends (the books stay closed).
TEST_F(StructureCheckTest, FailedOrSkippedAdaptionLeavesTheDateAndStopsTheWork)
{
    const struct {
        const char* kind;
        const char* consequence;
    } cases[] = {{"S", "Das Programm wird beendet."}, {"F", "Die Buchhaltung wird bis dahin nicht geöffnet."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        storeDate(QStringLiteral("x"));
        m_prompter.clear();
        m_calls.clear();
        CheckedDatabase database = checked();
        database.kind = QString::fromLatin1(c.kind);
        EXPECT_EQ(CheckDBVersion(database, QStringLiteral("QEL.FDB"), compare(false)), StructureAdaptionRefused);
        EXPECT_EQ(storedDate(), QStringLiteral("x"));
        EXPECT_FALSE(m_calls.contains(QStringLiteral("post x")));
        ASSERT_EQ(m_prompter.messages().size(), 1);
        const QString told = m_prompter.lastMessage().text;
        EXPECT_TRUE(told.startsWith(QStringLiteral("Die Datenbank QEL.FDB hat weiterhin die Struktur vom x, dieses Programm "
                                                   "braucht die Struktur vom %1.").arg(MainStructureDate)))
            << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("muss angepasst werden, bevor mit ihr gearbeitet werden kann"))) << told.toStdString();
        EXPECT_TRUE(told.endsWith(QString::fromUtf8(c.consequence))) << told.toStdString();
    }
}

// A pre-adaption step that fails is a failed adaption: named, nothing compared, the work stops.
TEST_F(StructureCheckTest, AFailingPreAdaptionStepStopsTheWork)
{
    storeDate(QStringLiteral("01.08.2023"));
    CheckedDatabase database = checked();
    database.preAdaption = [](const QString&) { throw Error(QStringLiteral("Spalte LOGO_A fehlt")); };
    EXPECT_EQ(CheckDBVersion(database, QStringLiteral("QEL.FDB"), compare(true)), StructureAdaptionRefused);
    EXPECT_TRUE(m_calls.isEmpty()) << m_calls.join(u',').toStdString();
    EXPECT_EQ(storedDate(), QStringLiteral("01.08.2023"));
    EXPECT_TRUE(m_prompter.lastMessage().text.contains(QStringLiteral("\nSpalte LOGO_A fehlt\n")))
        << m_prompter.lastMessage().text.toStdString();
}

// Without a row the date reads empty, no error: older, as ever (not "unreadable").
TEST_F(StructureCheckTest, AMissingRowCountsAsAnOlderStructure)
{
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("delete from T_DB_VERSION")));
    EXPECT_EQ(CheckDBVersion(checked(), QStringLiteral("QEL.FDB"), compare(false)), StructureAdaptionRefused);
    EXPECT_EQ(m_calls, (QStringList{QStringLiteral("pre "), QStringLiteral("compare TEMPLATE QEL.FDB %1  S").arg(MainStructureDate)}));
    EXPECT_TRUE(m_prompter.lastMessage().text.contains(QStringLiteral("Struktur vom (unbekannt)")));
}

// An error of the engine while reading the date: named with the engine's words, nothing adapted,
// and the work stops; a current database is never taken for an older one.
TEST_F(StructureCheckTest, AnUnreadableDateIsNamedAndNothingIsAdapted)
{
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("alter table T_DB_VERSION alter column DBVERSION to DB_STAND")));
    EXPECT_EQ(CheckDBVersion(checked(), QStringLiteral("QEL.FDB"), compare(true)), StructureAdaptionRefused);
    EXPECT_TRUE(m_calls.isEmpty()) << m_calls.join(u',').toStdString();
    ASSERT_EQ(m_prompter.messages().size(), 1);
    const QString told = m_prompter.lastMessage().text;
    EXPECT_TRUE(told.startsWith(QStringLiteral("Das Strukturdatum der Datenbank QEL.FDB (T_DB_VERSION) kann nicht gelesen werden:\n")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("DBVERSION"))) << "the engine's reason: " << told.toStdString();
    EXPECT_TRUE(told.endsWith(QStringLiteral("Das Programm wird beendet."))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("(unbekannt)")));
}

// The steps after an adaption are marked pending in the transaction that writes the date; the
// mark holds the old date and goes once the last step has committed.
TEST_F(StructureCheckTest, TheDateIsWrittenWithTheMarkOfTheStepsAfterIt)
{
    storeDate(QStringLiteral("01.08.2023"));
    CheckedDatabase database = checked();
    QStringList seenDuringTheSteps;
    database.postAdaption = [&](const QString& old) {
        m_calls << QStringLiteral("post ") + old;
        VarArray row;
        ASSERT_TRUE(GetIBSQLResults(db(), QStringLiteral("D, N"), QStringLiteral("select DBVERSION as D, NACHARBEIT as N from T_DB_VERSION"), row));
        seenDuringTheSteps << row[0].toString() << row[1].toString();
    };
    EXPECT_EQ(CheckDBVersion(database, QStringLiteral("QEL.FDB"), compare(true)), QStringLiteral("ok"));
    EXPECT_EQ(seenDuringTheSteps, (QStringList{MainStructureDate, QStringLiteral("01.08.2023")}));
    EXPECT_TRUE(GetIBSQLResult(db(), QStringLiteral("N"), QStringLiteral("select NACHARBEIT as N from T_DB_VERSION")).isEmpty());
}

// A step after the adaption that fails (or the run cut off there) leaves the mark: every start
// that finds the date current runs the steps again with the old date, until they all ran.
TEST_F(StructureCheckTest, StepsLeftPendingRunAtTheNextCheckWithTheOldDate)
{
    const struct {
        const char* what;
        std::function<void()> fail;
    } cases[] = {{"an error", [] { throw Error(QStringLiteral("Reportvorlagen nicht lesbar")); }},
                 {"a step that told its failure", [] { throw Abort(); }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        storeDate(QStringLiteral("01.08.2023"));
        ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_DB_VERSION set NACHARBEIT = null")));
        m_calls.clear();
        bool failing = true;
        CheckedDatabase database = checked();
        database.postAdaption = [&](const QString& old) {
            m_calls << QStringLiteral("post ") + old;
            if (failing)
                c.fail();
        };
        try {
            EXPECT_EQ(CheckDBVersion(database, QStringLiteral("QEL.FDB"), compare(true)), QStringLiteral("ok"));
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Reportvorlagen nicht lesbar\nDie Schritte nach der Strukturanpassung "
                                                  "werden beim nächsten Start wiederholt."));
        }
        EXPECT_EQ(storedDate(), MainStructureDate);
        EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("N"), QStringLiteral("select NACHARBEIT as N from T_DB_VERSION")).toString(),
                  QStringLiteral("01.08.2023"));

        failing = false;
        m_calls.clear();
        EXPECT_EQ(CheckDBVersion(database, QStringLiteral("QEL.FDB"), compare(true)), QStringLiteral("A"));
        EXPECT_EQ(m_calls, QStringList{QStringLiteral("post 01.08.2023")}) << "no adaption, only the steps after it";
        EXPECT_TRUE(GetIBSQLResult(db(), QStringLiteral("N"), QStringLiteral("select NACHARBEIT as N from T_DB_VERSION")).isEmpty());

        m_calls.clear();
        EXPECT_EQ(CheckDBVersion(database, QStringLiteral("QEL.FDB"), compare(true)), QStringLiteral("A"));
        EXPECT_TRUE(m_calls.isEmpty());
    }
}

TEST_F(StructureCheckTest, NewerDatabaseIsRefused)
{
    storeDate(QStringLiteral("01.01.2030"));
    EXPECT_EQ(CheckDBVersion(checked(), QStringLiteral("QEL.FDB"), compare(true)), QString());
    EXPECT_TRUE(m_calls.isEmpty());
    EXPECT_EQ(storedDate(), QStringLiteral("01.01.2030"));
    EXPECT_TRUE(m_prompter.lastMessage().text.contains(QStringLiteral("aktuelle Programmversion")));
}

TEST_F(StructureCheckTest, DisconnectedDatabaseIsNotChecked)
{
    db::Database closed;
    CheckedDatabase target = checked();
    target.connection = &closed;
    EXPECT_EQ(CheckDBVersion(target, QStringLiteral("QEL.FDB"), compare(true)), QString());
}

// An older main database: a column, a procedure and an index of the template are missing,
// its data must survive the adaption.
class AdaptionTest : public ::testing::TestWithParam<Access> {
protected:
    void SetUp() override
    {
        if (GetParam() == Access::Server && test::serverAddress().isEmpty())
            GTEST_SKIP() << "QEL_TEST_SERVER nicht gesetzt: kein Firebird-Server für den Server-Test.";
        db::Database& old = m_database.db();
        ASSERT_TRUE(ExecuteIBSQL(old, QStringLiteral("alter table T_KOST_ART drop DATUM")));
        ASSERT_TRUE(ExecuteIBSQL(old, QStringLiteral("drop procedure P_UPDATE_DB")));
        ASSERT_TRUE(ExecuteIBSQL(old, QStringLiteral("insert into T_KOST_ART (ID_KA, BEZUG, TEXT) values (7, 'M', 'Pacht für Gärten')")));
        ASSERT_TRUE(ExecuteIBSQL(old, QStringLiteral("update T_DB_VERSION set DBVERSION = '01.08.2023'")));
        old.detach();
        m_live.attach(params(m_database.path()));
        // The embedded engine lets one process at a time open a file: every test its own template.
        m_templatePath = m_templateDir.filePath(QStringLiteral("TEMPLATE.FDB"));
        ASSERT_TRUE(QFile::copy(test::templatePath(Template::Main), m_templatePath));
        QFile::setPermissions(m_templatePath, QFile::ReadOwner | QFile::WriteOwner);
    }
    db::ConnectParams params(const QString& path)
    {
        db::ConnectParams p;
        if (GetParam() == Access::Server)
            test::shareWithServer(path);
        p.database = GetParam() == Access::Server ? test::serverAddress() + QLatin1Char(':') + path : path;
        p.password = test::serverPassword();
        return p;
    }
    StructureAdaption adaption(QStringList* log)
    {
        StructureAdaption::Settings settings;
        settings.kind = QStringLiteral("S");
        settings.embedded = GetParam() == Access::Embedded;
        settings.service = SetCommonProperties(settings.embedded, test::serverAddress(), test::serverPassword());
        settings.password = test::serverPassword();
        settings.oldVersionNumber = OldVersionNumber(QStringLiteral("01.08.2023"));
        StructureCallbacks callbacks;
        callbacks.log = [log](const QString& line) { *log << line; };
        return StructureAdaption(settings, callbacks);
    }

    TestDatabase m_database{Template::Main};
    db::Database m_live;
    QTemporaryDir m_templateDir;
    QString m_templatePath;
};

TEST_P(AdaptionTest, OlderDatabaseIsBroughtToTheTemplateWithoutDataLoss)
{
    QStringList log;
    int backupOffers = 0;
    StructureAdaption run = adaption(&log);
    run.setBackupOffer([&] { ++backupOffers; });
    QString script;
    const QString target = params(m_database.path()).database;
    const QString master = params(m_templatePath).database;

    ASSERT_TRUE(run.run(master, target, &m_live, &script)) << log.join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(backupOffers, 1);
    EXPECT_TRUE(run.online());
    EXPECT_TRUE(m_live.isUsable());
    EXPECT_TRUE(script.contains(QStringLiteral("DATUM")));
    EXPECT_TRUE(log.contains(QStringLiteral("< Anpassung erfolgreich >")));
    EXPECT_EQ(GetIBSQLResult(m_live, QStringLiteral("TEXT"), QStringLiteral("select TEXT from T_KOST_ART where ID_KA = 7")).toString(),
              QStringLiteral("Pacht für Gärten"));
    EXPECT_EQ(GetIBSQLResult(m_live, QStringLiteral("M"), QStringLiteral("select MON$SHUTDOWN_MODE as M from MON$DATABASE")).toInt(), 0);
    EXPECT_TRUE(ExecuteIBSQL(m_live, QStringLiteral("execute procedure P_UPDATE_DB('26.07.2024')")));
}

TEST_P(AdaptionTest, CheckWithTheRealAdaptionMarksTheDatabaseCurrent)
{
    QStringList log;
    CheckedDatabase checked{QStringLiteral("S"), &m_live, params(m_templatePath).database, MainStructureDate, {}, {}};
    const auto compare = [&](const QString& master, const QString& target, const QString&, const QString&, const QString&) {
        return adaption(&log).run(master, target, &m_live);
    };
    EXPECT_EQ(CheckDBVersion(checked, params(m_database.path()).database, compare), QStringLiteral("ok"));
    EXPECT_EQ(GetIBSQLResult(m_live, QStringLiteral("D"), QStringLiteral("select DBVERSION as D from T_DB_VERSION")).toString(),
              MainStructureDate);
    EXPECT_EQ(CheckDBVersion(checked, params(m_database.path()).database, compare), QStringLiteral("A"));
}

TEST_P(AdaptionTest, UnreachableTemplateFailsAndLeavesTheDatabaseOnline)
{
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    QStringList log;
    StructureAdaption run = adaption(&log);
    EXPECT_FALSE(run.run(params(QStringLiteral("/nicht/da/TEMPLATE.FDB")).database, params(m_database.path()).database, &m_live));
    EXPECT_TRUE(log.contains(QStringLiteral("< Anpassung nicht erfolgreich! >")));
    EXPECT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(m_live.isUsable());
}

INSTANTIATE_TEST_SUITE_P(Access, AdaptionTest, ::testing::Values(Access::Embedded, Access::Server),
                         [](const auto& info) { return info.param == Access::Embedded ? "Embedded" : "Server"; });

TEST(CompareDialog, ShowsScriptAndResultAndSavesTheProtocol)
{
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    QTemporaryDir dir;
    const QString protocol = dir.filePath(QStringLiteral("UpdateProtokoll.txt"));
    int runs = 0;
    TfDBCompareDlg dialog(
        [&](const QString& master, const QString& target, StructureCallbacks log, QString* script) {
            ++runs;
            log.line(QStringLiteral("Datenbank: %1 geöffnet.").arg(target));
            log.line(QStringLiteral("< Anpassung erfolgreich >"));
            *script = QStringLiteral("ALTER TABLE \"T_X\" ADD \"A\" INTEGER;\n-- aus %1").arg(master);
            return true;
        },
        true, protocol);
    dialog.MasterFile = QStringLiteral("TEMPLATE.FDB");
    dialog.TargetFile = QStringLiteral("QEL.FDB");
    dialog.activate();
    EXPECT_TRUE(prompter.lastMessage().text.startsWith(QStringLiteral("Bei Serverinstallationen")));
    EXPECT_FALSE(dialog.adaptionRan());

    dialog.adapt();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(dialog.angepasst());
    EXPECT_FALSE(dialog.adaptButton()->isEnabled());
    EXPECT_EQ(dialog.resultMemo()->toPlainText(), QStringLiteral("< Anpassung erfolgreich >"));
    dialog.verbose()->setChecked(true);
    dialog.adapt(); // disabled button aside, a second run shows the verbose lines
    EXPECT_TRUE(dialog.resultMemo()->toPlainText().startsWith(QStringLiteral("Datenbank: QEL.FDB geöffnet.")));

    dialog.saveScript();
    QFile file(protocol);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).startsWith(QStringLiteral("ALTER TABLE \"T_X\"")));
}

} // namespace
