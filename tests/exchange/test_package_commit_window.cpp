// The package window when the commit over two databases fails: its last line says what became
// of the import, and the next connection finishes an interrupted commit alike in both
// databases. A package of one database whose commit loses its connection: the window cannot
// tell whether it was written, and says so. Embedded, and as a seat on the test server when one
// runs.

#include "PackageFixtures.h"
#include "TestAppContext.h"
#include "TestInstallation.h"

#include "exchange/ui/TfXMLImport.h"
#include "foundation/config/AppState.h"
#include "foundation/data/CurrentClub.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace qel {
namespace {

using Answer = Prompter::Answer;
using test::Access;

// A club for the main database and, unless `mainOnly`, a stored document for the objects database.
QString TwoDatabasePackage(const QString& folder, bool mainOnly = false)
{
    test::Installation source;
    ExecuteIBSQL(source.main.db(), QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (4, '104', 'Gartenfreunde Süd')"));
    ExecuteIBSQL(source.objects.db(), QStringLiteral("insert into T_OBJECTS (ID_B, BEZUG, ID_BEZ, EXT, TITEL) "
                                                     "values (3, 'VE', 4, 'PDF', 'Satzung')"));
    const auto rows = [](db::Database& database, const QString& table) {
        db::Transaction t(database, db::Transaction::Mode::ReadOnly);
        return readQuery(t, QStringLiteral("select * from ") + table);
    };
    std::vector<PackagePosition> positions = {
        {1, QString(), QStringLiteral("T_VEREINE"), {}, QStringLiteral("select * from T_VEREINE"), {}, false}};
    std::vector<std::pair<QString, RecordData>> tables = {{QStringLiteral("T_VEREINE"), rows(source.main.db(), QStringLiteral("T_VEREINE"))}};
    if (!mainOnly) {
        positions.push_back({2, QStringLiteral("O"), QStringLiteral("T_OBJECTS"), {}, QStringLiteral("select * from T_OBJECTS"), {}, false});
        tables.emplace_back(QStringLiteral("T_OBJECTS"), rows(source.objects.db(), QStringLiteral("T_OBJECTS")));
    }
    return test::HandMadePackage(folder, positions, tables);
}

// Where the commit breaks: after the given step (1: main prepared, 2: objects prepared,
// 3: main committed) another attachment ends the given database's attachment.
struct CommitBreak {
    const char* name;
    int afterStep;       // 0: nothing breaks
    bool objects;        // the objects database's attachment ends (else the main one's)
    const char* lastLine;
    bool arrives;        // in the end the import is in both databases (else in neither)
};

void PrintTo(const CommitBreak& c, std::ostream* os) { *os << c.name; }

const char* const kNothingChanged = "Abgebrochen, es wurde nichts geändert.";
const char* const kOpen = "Abgebrochen beim Festschreiben: ob der Import geschrieben wurde, entscheidet sich beim "
                          "nächsten Verbinden der Datenbanken; er wird dann überall vervollständigt oder überall "
                          "zurückgenommen.";
const char* const kPartly = "Abgebrochen beim Festschreiben: der Import ist zum Teil festgeschrieben und wird beim "
                            "nächsten Verbinden der Datenbanken vervollständigt.";

class PackageCommitWindow : public ::testing::TestWithParam<std::tuple<Access, CommitBreak>> {
protected:
    void SetUp() override
    {
        if (access() == Access::Server)
            QEL_SKIP_WITHOUT_TEST_SERVER();
        m_install = std::make_unique<test::TestInstallation>(access());
        m_verein = std::make_unique<TVEREIN>(m_install->state);
        start();
    }
    Access access() const { return std::get<0>(GetParam()); }
    const CommitBreak& commitBreak() const { return std::get<1>(GetParam()); }

    // The program's start: the main and the objects database connected (which ends what an
    // interrupted commit left).
    void start()
    {
        m_dm = std::make_unique<TDM>(m_install->state, m_verein.get());
        ASSERT_TRUE(m_dm->ConnectIB());
        ASSERT_TRUE(m_dm->ConnectODB());
    }
    int count(db::Database& database, const QString& sql)
    {
        return GetIBSQLResult(database, QStringLiteral("N"), sql).toInt();
    }

    std::unique_ptr<test::TestInstallation> m_install;
    std::unique_ptr<TVEREIN> m_verein;
    std::unique_ptr<TDM> m_dm;
};

TEST_P(PackageCommitWindow, TheLastLineSaysWhatBecameOfTheImportAndTheNextConnectionEndsItAlike)
{
    const CommitBreak& c = commitBreak();
    QTemporaryDir folder;
    const QString archive = TwoDatabasePackage(folder.path());
    QStringList told;
    {
        test::TestAppContext context(m_dm->IB());
        context.dataModuleOverride = m_dm.get();
        context.state().paths.XMLDir = folder.filePath(QStringLiteral("XML")) + u'/';
        QDir().mkpath(context.state().paths.XMLDir);
        db::Database& victim = c.objects ? m_dm->ODB() : m_dm->IB();
        const qint64 attachment =
            GetIBSQLResult(victim, QStringLiteral("A"), QStringLiteral("select current_connection as A from rdb$database")).toInt64();

        TfXMLImport window(context);
        window.fileEdit()->setText(archive);
        int steps = 0;
        window.setCommitStep([&](const QString&) {
            if (++steps != c.afterStep)
                return;
            db::Database other;
            other.attach(victim.params());
            ASSERT_TRUE(ExecuteIBSQL(other, QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = ?"),
                                     {attachment}));
        });
        ScriptedPrompter& prompter = context.scriptedPrompter();
        prompter.expectQuestion(Answer::Yes); // the backup
        prompter.expectQuestion(Answer::Yes); // the tables shown
        window.runImport();
        const QStringList lines = window.memo()->toPlainText().split(u'\n');
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("============================="));
        EXPECT_EQ(lines.last(), QString::fromUtf8(c.lastLine));
        ASSERT_EQ(prompter.messages().size(), c.afterStep == 0 ? 0 : 1);
        if (c.afterStep != 0) {
            EXPECT_EQ(prompter.messages().front().kind, ScriptedPrompter::MessageKind::Error);
        }

        // A seat on a server reads on: the connections the commit lost are connected again first,
        // and that ends the interrupted commit.
        if (access() == Access::Server) {
            count(m_dm->IB(), QStringLiteral("select count(*) as N from T_VEREINE"));
            count(m_dm->ODB(), QStringLiteral("select count(*) as N from T_OBJECTS"));
        }
        for (const ScriptedPrompter::Message& message : prompter.messages())
            told << message.text;
    }
    // The program's next start, embedded: the databases are connected anew.
    if (access() == Access::Embedded) {
        ScriptedPrompter prompter;
        ScopedPrompter answering(prompter);
        m_dm.reset();
        start();
        for (const ScriptedPrompter::Message& message : prompter.messages())
            told << message.text;
    }
    // Whatever broke, the import is in both databases or in neither, and nothing waits.
    const int expected = c.arrives ? 1 : 0;
    EXPECT_EQ(count(m_dm->IB(), QStringLiteral("select count(*) as N from T_VEREINE where ID_VE = 4")), expected);
    EXPECT_EQ(count(m_dm->ODB(), QStringLiteral("select count(*) as N from T_OBJECTS where ID_B = 3")), expected);
    for (db::Database* database : {&m_dm->IB(), &m_dm->ODB()})
        EXPECT_EQ(count(*database, QStringLiteral("select count(*) as N from RDB$TRANSACTIONS where RDB$TRANSACTION_STATE = 1")), 0);
    // An interrupted commit is told when it is ended.
    const bool interrupted = QString::fromUtf8(c.lastLine) == QString::fromUtf8(kOpen)
                             || QString::fromUtf8(c.lastLine) == QString::fromUtf8(kPartly);
    const QString ended = c.arrives ? QStringLiteral("vollständig ausgeführt") : QStringLiteral("es wurde nichts geändert");
    EXPECT_EQ(std::count_if(told.begin(), told.end(), [&](const QString& text) { return text.contains(ended); }),
              interrupted ? 1 : 0)
        << told.join(QStringLiteral("\n---\n")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Breaks, PackageCommitWindow,
    ::testing::Combine(
        ::testing::Values(Access::Embedded, Access::Server),
        ::testing::Values(CommitBreak{"NothingBreaks", 0, false, "Fertig", true},
                          CommitBreak{"ObjectsBeforeTheyPrepared", 1, true, kNothingChanged, false},
                          CommitBreak{"MainAfterBothPrepared", 2, false, kOpen, false},
                          CommitBreak{"ObjectsAfterMainCommitted", 3, true, kPartly, true})),
    [](const ::testing::TestParamInfo<std::tuple<Access, CommitBreak>>& info) {
        return std::string(std::get<0>(info.param) == Access::Server ? "Server" : "Embedded") + "_"
               + std::get<1>(info.param).name;
    });


const char* const kCannotTell =
    "Abgebrochen beim Festschreiben: die Verbindung zur Datenbank brach ab, und ob der Import geschrieben wurde, ist "
    "nicht zu erkennen. Sobald die Datenbank wieder verbunden ist (etwa nach einem Neustart des Programms), zeigen die "
    "oben genannten Tabellen, ob die Daten des Pakets darin stehen.";

// A package of the main database alone: its one transaction is simply committed.
class PackageLoneCommitWindow : public ::testing::TestWithParam<Access> {
protected:
    void SetUp() override
    {
        if (GetParam() == Access::Server)
            QEL_SKIP_WITHOUT_TEST_SERVER();
        m_install = std::make_unique<test::TestInstallation>(GetParam());
        m_verein = std::make_unique<TVEREIN>(m_install->state);
        m_dm = std::make_unique<TDM>(m_install->state, m_verein.get());
        ASSERT_TRUE(m_dm->ConnectIB());
        ASSERT_TRUE(m_dm->ConnectODB());
    }

    std::unique_ptr<test::TestInstallation> m_install;
    std::unique_ptr<TVEREIN> m_verein;
    std::unique_ptr<TDM> m_dm;
};

TEST_P(PackageLoneCommitWindow, AConnectionLostDuringTheCommitLeavesItUntoldWhetherTheImportWasWritten)
{
    QTemporaryDir folder;
    const QString archive = TwoDatabasePackage(folder.path(), true);
    test::TestAppContext context(m_dm->IB());
    context.dataModuleOverride = m_dm.get();
    context.state().paths.XMLDir = folder.filePath(QStringLiteral("XML")) + u'/';
    QDir().mkpath(context.state().paths.XMLDir);
    db::Database& main = m_dm->IB();
    const qint64 attachment =
        GetIBSQLResult(main, QStringLiteral("A"), QStringLiteral("select current_connection as A from rdb$database")).toInt64();

    TfXMLImport window(context);
    window.fileEdit()->setText(archive);
    QStringList steps;
    window.setCommitStep([&](const QString& step) {
        steps << step.section(u' ', 0, 0);
        // Right before the commit the connection goes.
        if (steps.size() != 1)
            return;
        db::Database other;
        other.attach(main.params());
        ASSERT_TRUE(ExecuteIBSQL(other, QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = ?"), {attachment}));
    });
    ScriptedPrompter& prompter = context.scriptedPrompter();
    prompter.expectQuestion(Answer::Yes); // the backup
    prompter.expectQuestion(Answer::Yes); // the tables shown
    window.runImport();
    EXPECT_EQ(steps, QStringList{QStringLiteral("festschreiben")});
    const QStringList lines = window.memo()->toPlainText().split(u'\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("============================="));
    EXPECT_EQ(lines.last(), QString::fromUtf8(kCannotTell));
    EXPECT_FALSE(window.memo()->toPlainText().contains(QString::fromUtf8(kNothingChanged)));
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.messages().front().kind, ScriptedPrompter::MessageKind::Error);
    EXPECT_TRUE(prompter.messages().front().text.contains(QStringLiteral("nicht zu erkennen")))
        << prompter.messages().front().text.toStdString();
    // The protocol above names the table to look into.
    EXPECT_TRUE(window.memo()->toPlainText().contains(QStringLiteral("******** Vereine **********")))
        << window.memo()->toPlainText().toStdString();

    // Connected again, the database shows what became of it: here the connection went before
    // the commit reached the server, so nothing arrived, and nothing waits.
    db::Database again;
    again.attach(main.params());
    EXPECT_EQ(GetIBSQLResult(again, QStringLiteral("N"), QStringLiteral("select count(*) as N from T_VEREINE where ID_VE = 4")).toInt(), 0);
    EXPECT_EQ(GetIBSQLResult(again, QStringLiteral("N"),
                             QStringLiteral("select count(*) as N from RDB$TRANSACTIONS where RDB$TRANSACTION_STATE = 1"))
                  .toInt(),
              0);
}

INSTANTIATE_TEST_SUITE_P(Access, PackageLoneCommitWindow, ::testing::Values(Access::Embedded, Access::Server),
                         [](const ::testing::TestParamInfo<Access>& info) {
                             return std::string(info.param == Access::Server ? "Server" : "Embedded");
                         });

} // namespace
} // namespace qel
