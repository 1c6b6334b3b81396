// Connection file QEL_DB.INI: connection strings, the default file, rewrites, data folders,
// backup folders, the edition file and the database names derived from them.

#include "FileModes.h"

#include "foundation/config/AppState.h"
#include "foundation/config/ConnectionFile.h"
#include "foundation/config/Edition.h"
#include "foundation/config/IniFile.h"
#include "foundation/config/Paths.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/util/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <grp.h>
#include <unistd.h>

namespace qel {
namespace {

struct ConnectionCase {
    const char* text;
    const char* host;
    const char* prefix;
    const char* dataDir;
    const char* fileName;
    bool unix;
};

class ConnectionStrings : public ::testing::TestWithParam<ConnectionCase> {};

TEST_P(ConnectionStrings, GiveHostPrefixFolderAndFile)
{
    const ConnectionCase& c = GetParam();
    const ParsedConnection parsed = ParseConnectionString(QString::fromUtf8(c.text));
    EXPECT_EQ(parsed.host, QString::fromUtf8(c.host));
    EXPECT_EQ(parsed.prefix, QString::fromUtf8(c.prefix));
    EXPECT_EQ(parsed.dataDir, QString::fromUtf8(c.dataDir));
    EXPECT_EQ(parsed.fileName, QString::fromUtf8(c.fileName));
    EXPECT_EQ(parsed.unix, c.unix);
    EXPECT_EQ(parsed.delim, c.unix ? QStringLiteral("/") : QStringLiteral("\\"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConnectionStrings,
    ::testing::Values(
        // embedded path with a drive letter: no host
        ConnectionCase{"C:\\QEL\\DB\\QEL.FDB", "", "C:\\QEL\\DB\\", "C:\\QEL\\DB\\", "QEL.FDB", false},
        // host:path on a Windows server
        ConnectionCase{"server:C:\\QEL\\DB\\QEL.FDB", "server", "server:C:\\QEL\\DB\\", "C:\\QEL\\DB\\", "QEL.FDB", false},
        ConnectionCase{"192.168.0.1:C:\\QEL\\DB\\QEL.FDB", "192.168.0.1", "192.168.0.1:C:\\QEL\\DB\\", "C:\\QEL\\DB\\",
                       "QEL.FDB", false},
        // a folder not named DB gets DB appended for the data folder, not for the prefix
        ConnectionCase{"server:D:\\Daten\\QEL.FDB", "server", "server:D:\\Daten\\", "D:\\Daten\\DB\\", "QEL.FDB", false},
        // Unix server: '/' as delimiter, case kept
        ConnectionCase{"server:/srv/qel/DB/qel.fdb", "server", "server:/srv/qel/DB/", "/srv/qel/DB/", "qel.fdb", true},
        // server with port, as the test server is reached
        ConnectionCase{"127.0.0.1/3051:/tmp/q/DB/QEL.FDB", "127.0.0.1/3051", "127.0.0.1/3051:/tmp/q/DB/", "/tmp/q/DB/",
                       "QEL.FDB", true},
        // the default file on Linux
        ConnectionCase{"localhost:/home/anna/.local/share/qel/DB/QEL.FDB", "localhost",
                       "localhost:/home/anna/.local/share/qel/DB/", "/home/anna/.local/share/qel/DB/", "QEL.FDB", true},
        // a plain local path
        ConnectionCase{"/var/lib/qel/DB/QEL.FDB", "", "/var/lib/qel/DB/", "/var/lib/qel/DB/", "QEL.FDB", true},
        // a folder without database file: used whole, the file name stays the default
        ConnectionCase{"server:D:\\Daten", "server", "server:D:\\Daten\\", "D:\\Daten\\DB\\", "QEL.FDB", false},
        ConnectionCase{"server:/srv/qel/DB", "server", "server:/srv/qel/DB/", "/srv/qel/DB/", "QEL.FDB", true}));

TEST(ConnectionStringsOlderForm, HostOfSqlhostStaysWithADriveLetterFolder)
{
    ParsedConnection parsed = ParseOlderConnection(QStringLiteral("dbserver"), QStringLiteral("C:\\QEL\\"),
                                                   QStringLiteral("QEL.FDB"));
    EXPECT_EQ(parsed.host, QStringLiteral("dbserver"));
    EXPECT_EQ(parsed.prefix, QStringLiteral("dbserver:C:\\QEL\\DB\\"));
    EXPECT_EQ(parsed.dataDir, QStringLiteral("C:\\QEL\\DB\\"));
    EXPECT_EQ(parsed.fileName, QStringLiteral("QEL.FDB"));

    parsed = ParseOlderConnection(QStringLiteral("linuxbox"), QStringLiteral("/opt/qel"), QStringLiteral("qel.fdb"));
    EXPECT_TRUE(parsed.unix);
    EXPECT_EQ(parsed.prefix, QStringLiteral("linuxbox:/opt/qel/DB/"));
    EXPECT_EQ(parsed.dataDir, QStringLiteral("/opt/qel/DB/"));
    EXPECT_EQ(parsed.fileName, QStringLiteral("qel.fdb"));
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
    return file.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(bytes);
}

class ConnectionFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_install = m_root.filePath(QStringLiteral("install")) + QLatin1Char('/');
        m_home = m_root.filePath(QStringLiteral("home")) + QLatin1Char('/');
        m_user = m_root.filePath(QStringLiteral("user")) + QLatin1Char('/');
        QDir().mkpath(m_home);
    }

    QString iniPath() const { return m_home + QStringLiteral("QEL_DB.INI"); }
    bool create() { return m_state.create(m_install, m_home, m_user); }

    // A damaged file: the user is asked (the question naming `reason`); "Nein" leaves it as it
    // is and connects nothing, "Ja" keeps it as a copy beside a fresh file with the defaults.
    void expectAskedAbout(const char* what, const QByteArray& bytes, const char* reason)
    {
        for (const bool replace : {false, true}) {
            QDir(m_home).removeRecursively();
            QDir().mkpath(m_home);
            writeAll(iniPath(), bytes);
            m_prompter.clear();
            m_prompter.expectQuestion(replace ? Prompter::Answer::Yes : Prompter::Answer::No);
            AppState state;
            const bool read = state.create(m_install, m_home, m_user);
            ASSERT_EQ(m_prompter.questions().size(), 1) << what;
            EXPECT_TRUE(m_prompter.questions().front().contains(QStringLiteral("beschädigt"))) << what;
            EXPECT_TRUE(m_prompter.questions().front().contains(QString::fromUtf8(reason))) << what;
            EXPECT_TRUE(m_prompter.allAnswersUsed()) << what;
            const QStringList copies = QDir(m_home).entryList({QStringLiteral("QEL_DB.INI.*")}, QDir::Files);
            if (!replace) {
                // Nothing changes and nothing connects.
                EXPECT_FALSE(read) << what;
                EXPECT_EQ(readAll(iniPath()), bytes) << what << ": changed without asking";
                EXPECT_TRUE(copies.isEmpty()) << what;
                EXPECT_TRUE(state.conn.DBConnectPrefix.isEmpty()) << what;
                EXPECT_TRUE(state.conn.DBDataDir.isEmpty()) << what;
                EXPECT_FALSE(state.conn.embedmode) << what;
                continue;
            }
            // A fresh file with the defaults; the old one kept beside it as it was.
            EXPECT_TRUE(read) << what;
            EXPECT_TRUE(state.conn.embedmode) << what;
            EXPECT_EQ(state.conn.DBDataDir, m_home + QStringLiteral("DB/")) << what;
            EXPECT_TRUE(readAll(iniPath()).startsWith("[DB]\n")) << what;
            ASSERT_EQ(copies.size(), 1) << what;
            EXPECT_TRUE(copies.front().startsWith(QStringLiteral("QEL_DB.INI.defekt"))) << what;
            EXPECT_TRUE(m_prompter.questions().front().contains(copies.front())) << what;
            EXPECT_EQ(readAll(m_home + copies.front()), bytes) << what;
        }
    }

    QTemporaryDir m_root;
    QString m_install, m_home, m_user;
    AppState m_state;
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scoped{m_prompter};
};

TEST_F(ConnectionFileTest, MissingFileIsWrittenWithTheDefaultsLineByLineAndReadAsEmbedded)
{
    ASSERT_TRUE(create());
    const QString d = QStringLiteral(";-----------------------------------------------------------------------------------------------------");
    ASSERT_EQ(d.size(), 102);
    const QStringList expected{
        "[DB]",
        "",
        ";Connectionstring",
        d,
        ";Beispiel Netzwerk (Win): 192.168.0.1:C:\\QEL\\DB\\QEL.FDB  ",
        ";Beispiel lokal (Win): C:\\QEL\\DB\\QEL.FDB ",
        ";bei Unix Groß-Kleinschreibung beachten",
        ";wenn Datenbankdatei in Connectionstring mit enthalten, wird DBNAME ignoriert",
        "CONNECTIONSTRING=localhost:" + m_home + "DB/QEL.FDB",
        "",
        ";  Zugangsdaten zum SQL-Server, Standardwerte, im embedded-Mode irrelevant",
        d,
        "USERNAME=SYSDBA",
        "PASSWORD=hollyfern",
        "SQLROLE=",
        "LOGIN=0",
        "",
        "; Steuerung des SQL-Server-Modes",
        "; wenn Einzelplatz (Normalfall) dann =1, sonst im Netzwerk mit dediziertem Server =0",
        d,
        "EMBEDDEDMODE=1",
        "",
        "; Datenpfad, d.h. Pfad zu den Unterverzeichnissen /DB, /REPORTS usw. aus Sicht des Clients",
        "; wenn nicht im Netzwerk, dann ist es lokale Pfad zum Verzeichnis mit /DB und Datenbank ",
        "; wenn auf entfernten Rechner, dann ist es der Pfad zum Verzeichnis aus Clientsicht (gemapptes Netzlaufwerk)",
        "; (kann u.U. leer bleiben, z.B. bei Server im Internet, dann aber Funktionseinschränkungen, s. Handbuch)",
        d,
        ";DATAPATH=" + m_home,
        "",
        ";Einstellungen in USER-Datenbank speichern (Vorgabe=0): (0=in INI-Dateien, 1=in USER-DB)",
        d,
        "USERDB=0",
        "",
        d,
        "; Folgende Parameter veraltet. Nur, wenn nicht über Connectionstring",
        "; PC-Name des SQL-Servers, wenn nicht im Netzwerk, dann localhost ",
        d,
        ";SQLHOST=localhost",
        "",
        "; Datenbankname, im Normalfall QEL.FDB",
        d,
        ";DBNAME=QEL.FDB",
    };
    QStringList lines = QString::fromUtf8(readAll(iniPath())).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.takeLast(), QString()); // every line ends with a line break
    ASSERT_EQ(lines.size(), 42);
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    // The file holds the database password: owner only.
    EXPECT_EQ(QFile::permissions(iniPath()) & 0x0077, 0);

    const ConnectionSettings& c = m_state.conn;
    EXPECT_TRUE(c.embedmode);
    EXPECT_EQ(c.SQLHost, QStringLiteral("localhost"));
    EXPECT_EQ(c.DBDataDir, m_home + QStringLiteral("DB/"));
    EXPECT_EQ(c.DBFileName, QStringLiteral("QEL.FDB"));
    EXPECT_EQ(c.DBConnectPrefix, QStringLiteral("localhost:") + m_home + QStringLiteral("DB/"));
    EXPECT_EQ(c.DBUser, QStringLiteral("SYSDBA"));
    EXPECT_EQ(c.DBPassword, QStringLiteral("hollyfern"));
    EXPECT_FALSE(c.UseUserDB);
    EXPECT_FALSE(c.Mapped_LW);
    EXPECT_EQ(m_state.paths.FiBUPath, m_home + QStringLiteral("DB/FIBU/"));
    EXPECT_EQ(m_state.paths.F_ReportPath, m_home + QStringLiteral("FREPORTS/"));
    EXPECT_TRUE(m_prompter.messages().isEmpty());
    // Reading did not rewrite the file.
    EXPECT_EQ(QString::fromUtf8(readAll(iniPath())).split(QLatin1Char('\n')).mid(0, 42), expected);
}

TEST_F(ConnectionFileTest, WorkingFoldersAreCreatedBelowHomeAndUserFolder)
{
    create();
    for (const QString& folder : {m_home + "TEMP/", m_home + "XML/", m_home + "SEPA/", m_user})
        EXPECT_TRUE(QFileInfo(folder).isDir()) << qPrintable(folder);
    EXPECT_EQ(m_state.paths.l_DBPath, m_home + QStringLiteral("DB/"));
    EXPECT_EQ(m_state.paths.l_FibuPath, m_home + QStringLiteral("DB/FIBU/"));
    EXPECT_EQ(m_state.paths.ProtoFileName, m_user + QStringLiteral("protokoll.txt"));
    EXPECT_FALSE(QFileInfo::exists(m_install)); // the installation folder is never written
}

TEST_F(ConnectionFileTest, RewriteWithoutUserdbKeepsConnectionTextAndDataPath)
{
    const QString share = m_root.filePath(QStringLiteral("share"));
    QDir().mkpath(share);
    writeAll(iniPath(), ("[DB]\nCONNECTIONSTRING=server:D:\\Daten\\QEL.FDB\nUSERNAME=QELUSER\nPASSWORD=geheim\n"
                         "EMBEDDEDMODE=0\nLOGIN=0\nDATAPATH=" + share + "/\n").toUtf8());
    ASSERT_TRUE(create());

    const IniFile rewritten = IniFile::load(iniPath());
    EXPECT_EQ(rewritten.readString("DB", "CONNECTIONSTRING"), QStringLiteral("server:D:\\Daten\\QEL.FDB"));
    EXPECT_EQ(rewritten.readString("DB", "DATAPATH"), share + QLatin1Char('/'));
    EXPECT_EQ(rewritten.readString("DB", "USERDB"), QStringLiteral("0"));
    EXPECT_EQ(rewritten.readString("DB", "USERNAME"), QStringLiteral("QELUSER"));
    EXPECT_EQ(rewritten.readString("DB", "PASSWORD"), QStringLiteral("geheim"));
    EXPECT_EQ(rewritten.readString("DB", "EMBEDDEDMODE"), QStringLiteral("0"));

    const ConnectionSettings& c = m_state.conn;
    EXPECT_EQ(c.SQLHost, QStringLiteral("server"));
    EXPECT_EQ(c.DBConnectPrefix, QStringLiteral("server:D:\\Daten\\"));
    EXPECT_EQ(c.DBDataDir, QStringLiteral("D:\\Daten\\DB\\"));
    EXPECT_TRUE(c.Mapped_LW);
    EXPECT_EQ(c.MappedDataDir, share);
    EXPECT_EQ(m_state.paths.FiBUPath, share + QStringLiteral("/DB/FIBU/"));
    EXPECT_EQ(m_state.paths.F_ReportPath, share + QStringLiteral("/FREPORTS/"));

    // Read again: the same values, nothing drifts.
    AppState again;
    again.create(m_install, m_home, m_user);
    EXPECT_EQ(again.conn.DBConnectPrefix, c.DBConnectPrefix);
    EXPECT_EQ(again.conn.DBDataDir, c.DBDataDir);
    EXPECT_EQ(again.conn.MappedDataDir, share);
}

TEST_F(ConnectionFileTest, OlderFormIsRewrittenInTheCurrentFormOnTheSameStart)
{
    writeAll(iniPath(), "[DB]\nSQLHOST=dbserver\nSERVERPATH=C:\\QEL\\\nDBNAME=QEL.FDB\nEMBEDDEDMODE=0\nUSERDB=1\n");
    ASSERT_TRUE(create());
    EXPECT_EQ(m_state.conn.SQLHost, QStringLiteral("dbserver"));
    EXPECT_EQ(m_state.conn.DBConnectPrefix, QStringLiteral("dbserver:C:\\QEL\\DB\\"));
    EXPECT_EQ(m_state.conn.DBDataDir, QStringLiteral("C:\\QEL\\DB\\"));
    EXPECT_TRUE(m_state.conn.UseUserDB);

    const IniFile rewritten = IniFile::load(iniPath());
    EXPECT_EQ(rewritten.readString("DB", "CONNECTIONSTRING"), QStringLiteral("dbserver:C:\\QEL\\DB\\QEL.FDB"));
    EXPECT_EQ(rewritten.readString("DB", "USERDB"), QStringLiteral("1"));
    EXPECT_FALSE(rewritten.valueExists("DB", "SQLHOST")); // now only as a comment

    AppState again;
    again.create(m_install, m_home, m_user);
    EXPECT_EQ(again.conn.DBConnectPrefix, m_state.conn.DBConnectPrefix);
    EXPECT_EQ(again.conn.DBDataDir, m_state.conn.DBDataDir);
}

TEST_F(ConnectionFileTest, HostlessPathIsWrittenBackWithoutABareColon)
{
    writeAll(iniPath(), "[DB]\nCONNECTIONSTRING=/var/lib/qel/DB/QEL.FDB\nEMBEDDEDMODE=1\n");
    create();
    EXPECT_EQ(IniFile::load(iniPath()).readString("DB", "CONNECTIONSTRING"), QStringLiteral("/var/lib/qel/DB/QEL.FDB"));
    EXPECT_EQ(m_state.conn.DBDataDir, QStringLiteral("/var/lib/qel/DB/"));
    EXPECT_TRUE(m_state.conn.SQLHost.isEmpty());
}

TEST_F(ConnectionFileTest, DataPathThatIsNoFolderIsReportedAndDropped)
{
    const QString missing = m_root.filePath(QStringLiteral("nicht_gemountet"));
    writeAll(iniPath(), ("[DB]\nCONNECTIONSTRING=server:/srv/qel/DB/QEL.FDB\nEMBEDDEDMODE=0\nUSERDB=0\nDATAPATH=" + missing
                         + "\n").toUtf8());
    create();
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(m_prompter.lastMessage().text, missing + QStringLiteral(" ist kein gültiges Netzlaufwerk"));
    EXPECT_FALSE(m_state.conn.Mapped_LW);
    EXPECT_TRUE(m_state.conn.MappedDataDir.isEmpty());
    EXPECT_TRUE(m_state.paths.FiBUPath.isEmpty());
    EXPECT_EQ(m_state.paths.F_ReportPath, m_home + QStringLiteral("FREPORTS/"));
}

TEST_F(ConnectionFileTest, DataPathIsIgnoredWithoutHostAndInEmbeddedMode)
{
    const QString share = m_root.filePath(QStringLiteral("share"));
    QDir().mkpath(share);
    writeAll(iniPath(), ("[DB]\nCONNECTIONSTRING=C:\\QEL\\DB\\QEL.FDB\nEMBEDDEDMODE=0\nUSERDB=0\nDATAPATH=" + share
                         + "\n").toUtf8());
    create();
    EXPECT_FALSE(m_state.conn.Mapped_LW);
    EXPECT_TRUE(m_state.conn.MappedDataDir.isEmpty());
}

TEST_F(ConnectionFileTest, UnreadableFileIsReportedAndConnectsNothing)
{
    QDir().mkpath(iniPath()); // a folder where the file should be: it cannot be read
    EXPECT_FALSE(create());
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(m_prompter.lastMessage().text.startsWith(QStringLiteral("Die Verbindungsdatei ")));
    EXPECT_FALSE(m_state.conn.embedmode);
    EXPECT_TRUE(m_state.conn.DBConnectPrefix.isEmpty());
    EXPECT_NE(m_state.conn.DBDataDir, QStringLiteral("C:\\QEL\\DB\\"));
}

TEST_F(ConnectionFileTest, FilesInOtherEncodingsAndLineEndsAreReadAsTheySay)
{
    const QString text = QStringLiteral("[DB]\nCONNECTIONSTRING=server:/srv/qel/DB/QEL.FDB\nUSERNAME=GÄRTNER\n"
                                        "SQLROLE=Vorstand\nEMBEDDEDMODE=0\nUSERDB=0\n");
    const auto utf16 = [&](QStringConverter::Encoding encoding) {
        QStringEncoder encode(encoding, QStringConverter::Flag::WriteBom);
        return QByteArray(encode(text));
    };
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"UTF-16 little endian with BOM", utf16(QStringConverter::Utf16LE)},
        {"UTF-16 big endian with BOM", utf16(QStringConverter::Utf16BE)},
        {"UTF-8 with BOM", "\xef\xbb\xbf" + text.toUtf8()},
        {"CR line ends", QString(text).replace(u'\n', u'\r').toUtf8()},
        {"CR LF line ends", QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n")).toUtf8()},
    };
    for (const auto& c : cases) {
        writeAll(iniPath(), c.bytes);
        AppState state;
        EXPECT_TRUE(state.create(m_install, m_home, m_user)) << c.what;
        EXPECT_EQ(state.conn.SQLHost, QStringLiteral("server")) << c.what;
        EXPECT_EQ(state.conn.DBUser, QStringLiteral("GÄRTNER")) << c.what;
        EXPECT_EQ(state.conn.DBRole, QStringLiteral("Vorstand")) << c.what;
        EXPECT_FALSE(state.conn.embedmode) << c.what;
        EXPECT_EQ(readAll(iniPath()), c.bytes) << c.what << ": the file was rewritten";
    }
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

TEST_F(ConnectionFileTest, AnEmptyOrDamagedFileIsReportedAndOnlyReplacedWhenTheUserSaysSo)
{
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"blank lines", "\n\r\n  \n"},
        {"binary garbage", QByteArray::fromHex("00ff13a9c3280000fffe") + QByteArray(300, '\x01')},
        {"no section [DB]", "[QEL]\nLAND=SN\n"},
        {"cut off before its keys", "[DB]\n;Connectionstring\n"},
    };
    for (const auto& c : cases)
        expectAskedAbout(c.what, c.bytes, "beschädigt");
}

TEST_F(ConnectionFileTest, AFileCutOffIsNeverRewrittenUnasked)
{
    // The program's own file of a server installation, cut off where writing it stopped.
    DBIniContent content;
    content.connectionString = QStringLiteral("dbserver:/srv/qel/DB/QEL.FDB");
    content.user = QStringLiteral("SYSDBA");
    content.password = QStringLiteral("geheim");
    content.login = QStringLiteral("0");
    content.mode = QStringLiteral("0");
    content.userdb = QStringLiteral("1");
    content.exampleDataPath = m_home;
    content.sqlHost = QStringLiteral("dbserver");
    content.dbName = QStringLiteral("QEL.FDB");
    const QByteArray whole = DBIniText(content).toUtf8();
    const auto cutAfter = [&](const char* text, int more) {
        const qsizetype at = whole.indexOf(text);
        EXPECT_GE(at, 0) << text;
        return whole.left(at + qsizetype(qstrlen(text)) + more);
    };
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"inside CONNECTIONSTRING", cutAfter("CONNECTIONSTRING=dbserver:/srv/q", 0)},
        {"inside the key CONNECTIONSTRING", cutAfter("CONNECTIONST", 0)},
        {"after the line CONNECTIONSTRING", cutAfter("QEL.FDB\n", 0)},
        {"before USERNAME", cutAfter("irrelevant\n", 0)},
        {"inside PASSWORD", cutAfter("PASSWORD=geh", 0)},
        {"inside a comment after EMBEDDEDMODE", cutAfter("; Datenpfad, d.h. Pfad", 0)},
        {"inside USERDB", cutAfter("USERDB=", 0)},
    };
    for (const auto& c : cases)
        expectAskedAbout(c.what, c.bytes, "abgeschnitten");

    // The whole file is read as it stands and not rewritten; without its last line break too
    // it would be cut, but with all lines complete it is whole.
    m_prompter.clear();
    QDir(m_home).removeRecursively();
    QDir().mkpath(m_home);
    writeAll(iniPath(), whole);
    AppState state;
    ASSERT_TRUE(state.create(m_install, m_home, m_user));
    EXPECT_TRUE(m_prompter.questions().isEmpty());
    EXPECT_EQ(state.conn.SQLHost, QStringLiteral("dbserver"));
    EXPECT_FALSE(state.conn.embedmode);
    EXPECT_EQ(readAll(iniPath()), whole);
}

TEST_F(ConnectionFileTest, OlderFileInWindowsCodePageKeepsItsUmlauts)
{
    // "Gärtner" in Windows-1252, as older installations wrote it.
    writeAll(iniPath(), QByteArray("[DB]\nCONNECTIONSTRING=server:/srv/qel/DB/QEL.FDB\nSQLROLE=G\xe4rtner\n"
                                   "EMBEDDEDMODE=0\n"));
    create();
    EXPECT_EQ(m_state.conn.DBRole, QStringLiteral("Gärtner"));
    // The rewritten file (USERDB was missing) is UTF-8.
    EXPECT_TRUE(readAll(iniPath()).contains("SQLROLE=G\xc3\xa4rtner"));
}

TEST_F(ConnectionFileTest, LoginPromptOnlyForExactlyOne)
{
    for (const auto& [value, prompt] : {std::pair{"1", true}, {"0", false}, {"J", false}, {"", false}}) {
        writeAll(iniPath(), QByteArray("[DB]\nCONNECTIONSTRING=s:/q/QEL.FDB\nUSERDB=0\nLOGIN=") + value + "\n");
        AppState state;
        state.create(m_install, m_home, m_user);
        EXPECT_EQ(state.conn.DBLoginPrompt, prompt) << value;
    }
}

TEST_F(ConnectionFileTest, CachePagesPerDatabaseWithDefaultsForWhatIsMissingOrNoNumber)
{
    writeAll(iniPath(), "[DB]\nCONNECTIONSTRING=s:/q/QEL.FDB\nUSERDB=0\nCACHEPAGES=50000\nCACHEPAGES_OBJ=0\n"
                        "CACHEPAGES_USER=viele\n");
    ASSERT_TRUE(create());
    const ConnectionSettings defaults;
    EXPECT_EQ(m_state.conn.CachePagesMain, 50000);
    EXPECT_EQ(m_state.conn.CachePagesObjects, 0); // the database keeps its own, as configured
    EXPECT_EQ(m_state.conn.CachePagesUser, defaults.CachePagesUser);
    EXPECT_EQ(m_state.conn.CachePagesFibu, defaults.CachePagesFibu);
    EXPECT_GT(defaults.CachePagesMain, defaults.CachePagesObjects);
}

TEST_F(ConnectionFileTest, RewriteKeepsTheConfiguredCachePages)
{
    // Without USERDB: rewritten in the current form (a key after the connection string shows the
    // file is whole).
    writeAll(iniPath(), "[DB]\nCONNECTIONSTRING=s:/q/QEL.FDB\nLOGIN=0\nCACHEPAGES=40000\nCACHEPAGES_FIBU=1000\n");
    ASSERT_TRUE(create());
    const IniFile rewritten = IniFile::load(iniPath());
    EXPECT_EQ(rewritten.readString("DB", "USERDB"), QStringLiteral("0"));
    EXPECT_EQ(rewritten.readString("DB", "CACHEPAGES"), QStringLiteral("40000"));
    EXPECT_EQ(rewritten.readString("DB", "CACHEPAGES_FIBU"), QStringLiteral("1000"));
    EXPECT_FALSE(rewritten.valueExists("DB", "CACHEPAGES_OBJ"));
    AppState again;
    again.create(m_install, m_home, m_user);
    EXPECT_EQ(again.conn.CachePagesMain, 40000);
    EXPECT_EQ(again.conn.CachePagesFibu, 1000);
}

TEST_F(ConnectionFileTest, BackupFoldersDefaultBelowTheDatabaseFolderAndAreCreatedWhenEmbedded)
{
    create();
    InitBackupPaths(m_state.paths, m_state.conn, QString(), QString());
    EXPECT_EQ(m_state.paths.SBackupPath, m_home + QStringLiteral("DB/DB_Backups/"));
    EXPECT_EQ(m_state.paths.SBackupDir_auto, m_state.paths.SBackupPath);
    EXPECT_TRUE(QFileInfo(m_state.paths.SBackupPath).isDir());

    const QString own = m_root.filePath(QStringLiteral("sicherung"));
    InitBackupPaths(m_state.paths, m_state.conn, own, own + QStringLiteral("/auto/"));
    EXPECT_EQ(m_state.paths.SBackupPath, own + QLatin1Char('/'));
    EXPECT_EQ(m_state.paths.SBackupDir_auto, own + QStringLiteral("/auto/"));
    EXPECT_TRUE(QFileInfo(own + QStringLiteral("/auto")).isDir());
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

TEST_F(ConnectionFileTest, BackupFolderThatCannotBeCreatedIsReported)
{
    create();
    const QString blocker = m_root.filePath(QStringLiteral("datei"));
    writeAll(blocker, "x");
    InitBackupPaths(m_state.paths, m_state.conn, blocker + QStringLiteral("/a"), blocker + QStringLiteral("/b"));
    ASSERT_EQ(m_prompter.messages().size(), 2);
    EXPECT_EQ(m_prompter.messages()[0].text,
              QStringLiteral("Überprüfen Sie bitte unter Extras-Einstellungen-Datensicherung\n"
                             "die eingestellten Pfade für die  manuelle Datensicherung"));
    EXPECT_TRUE(m_prompter.messages()[1].text.endsWith(QStringLiteral("für die  automatische Datensicherung")));
}

TEST_F(ConnectionFileTest, ServerBackupFoldersAreNeitherCreatedNorTested)
{
    writeAll(iniPath(), "[DB]\nCONNECTIONSTRING=server:D:\\QEL\\DB\\QEL.FDB\nEMBEDDEDMODE=0\nUSERDB=0\n");
    create();
    InitBackupPaths(m_state.paths, m_state.conn, QString(), QString());
    EXPECT_EQ(m_state.paths.SBackupPath, QStringLiteral("D:\\QEL\\DB\\DB_Backups\\"));
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

TEST_F(ConnectionFileTest, ThroughAServerTheFormerHomeDefaultMeansTheServersDataFolder)
{
    // The server's folder; the seat creates it only where it sees the server's folders.
    const struct {
        const char* host;
        bool reachable;
    } cases[] = {{"localhost", true}, {"LOCALHOST", true}, {"127.0.0.1/3051", true}, {"gartenserver", false},
                 {"192.168.0.5/3050", false}};
    for (const auto& c : cases) {
        const QString dataDir = m_root.filePath(QStringLiteral("srv-%1/DB/").arg(QString::fromLatin1(c.host).remove('/')));
        writeAll(iniPath(), QStringLiteral("[DB]\nCONNECTIONSTRING=%1:%2QEL.FDB\nEMBEDDEDMODE=0\nUSERDB=0\n")
                                .arg(QString::fromLatin1(c.host), dataDir)
                                .toUtf8());
        create();
        EXPECT_EQ(ServerFoldersReachable(m_state.conn), c.reachable) << c.host;
        // The settings' default (the embedded one), another user's as earlier versions wrote it
        // into shared settings, and an empty setting alike.
        for (const QString& stored : {m_home + QStringLiteral("DB_Backups/"), m_home + QStringLiteral("DB_Backups"),
                                      QStringLiteral("/home/erste/.local/share/qel/DB_Backups/"), QString()}) {
            InitBackupPaths(m_state.paths, m_state.conn, stored, stored);
            EXPECT_EQ(m_state.paths.SBackupPath, dataDir + QStringLiteral("DB_Backups/")) << c.host;
            EXPECT_EQ(m_state.paths.SBackupDir_auto, m_state.paths.SBackupPath) << c.host;
            EXPECT_EQ(QFileInfo(dataDir + QStringLiteral("DB_Backups")).isDir(), c.reachable) << c.host;
        }
        // Made for the server's account: the group of the folder above, group write, set-group-id.
        if (c.reachable) {
            EXPECT_EQ(test::modeOf(dataDir + QStringLiteral("DB_Backups")), 02770) << c.host;
            EXPECT_EQ(QFileInfo(dataDir + QStringLiteral("DB_Backups")).groupId(), QFileInfo(dataDir).groupId()) << c.host;
        }
        // A folder of the user's own stays, on the server, also one of the default's name.
        for (const char* folder : {"sicherung/", "srv/qel/DB_Backups/", "home/erste/DB_Backups/"}) {
            const QString chosen = m_root.filePath(QString::fromLatin1(folder));
            InitBackupPaths(m_state.paths, m_state.conn, chosen, QString());
            EXPECT_EQ(m_state.paths.SBackupPath, chosen) << c.host;
            EXPECT_EQ(m_state.paths.SBackupDir_auto, chosen) << c.host;
        }
        m_prompter.clear();
    }
    // Embedded the default below the home folder stays what it is.
    writeAll(iniPath(), "[DB]\nCONNECTIONSTRING=localhost:/q/DB/QEL.FDB\nEMBEDDEDMODE=1\nUSERDB=0\n");
    create();
    EXPECT_TRUE(ServerFoldersReachable(m_state.conn));
    InitBackupPaths(m_state.paths, m_state.conn, m_home + QStringLiteral("DB_Backups/"), QString());
    EXPECT_EQ(m_state.paths.SBackupPath, m_home + QStringLiteral("DB_Backups/"));
}

// A server on this machine whose data folder has a group this user may not give (the change
// made to fail) and no set-group-id bit: the backup folder made there stays the user's alone,
// and the start names it and the group; a database folder is not reported missing but named the
// same way.
TEST_F(ConnectionFileTest, AServerFolderThatCannotBeGivenTheServersGroupIsNamed)
{
    const QString dataDir = m_root.filePath(QStringLiteral("srv/DB/"));
    ASSERT_TRUE(QDir().mkpath(dataDir));
    const gid_t group = ::geteuid() == 0 ? gid_t(65534) : ::getegid();
    if (group == ::getegid())
        GTEST_SKIP() << "Dieser Benutzer kann keinem Verzeichnis eine andere Gruppe als seine eigene geben.";
    ASSERT_EQ(::chown(QFile::encodeName(dataDir).constData(), uid_t(-1), group), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dataDir).constData(), 0770), 0); // no set-group-id bit
    writeAll(iniPath(), QStringLiteral("[DB]\nCONNECTIONSTRING=localhost:%1QEL.FDB\nEMBEDDEDMODE=0\nUSERDB=0\n")
                            .arg(dataDir)
                            .toUtf8());
    create();
    test::GroupChangeRefused refused;

    InitBackupPaths(m_state.paths, m_state.conn, QString(), QString());
    const QString backups = dataDir + QStringLiteral("DB_Backups");
    EXPECT_EQ(test::modeOf(backups), 0700);
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(m_prompter.lastMessage().kind, ScriptedPrompter::MessageKind::Error);
    EXPECT_EQ(m_prompter.lastMessage().text, ServerFolderGroupMessage(backups));
    EXPECT_TRUE(m_prompter.lastMessage().text.startsWith(QStringLiteral("Das Verzeichnis %1 konnte nicht der Gruppe „%2“")
                                                             .arg(backups, QString::fromLocal8Bit(::getgrgid(group)->gr_name))));

    const QString fibu = dataDir + QStringLiteral("FIBU/");
    EXPECT_FALSE(EnsureDatabaseFolder(fibu, m_state.conn));
    EXPECT_EQ(test::modeOf(fibu), 0700);
    EXPECT_EQ(ServerFolderToSetUpMessage(fibu), ServerFolderGroupMessage(fibu));
    EXPECT_TRUE(ServerFolderToSetUpMessage(fibu).contains(QStringLiteral("Rechte 2770")));
    // A folder that is missing is still the one to set up on the server.
    EXPECT_TRUE(ServerFolderToSetUpMessage(dataDir + QStringLiteral("fehlt/")).startsWith(QStringLiteral("Das Verzeichnis ")
                                                                                           + dataDir + QStringLiteral("fehlt/ fehlt.")));
}

TEST_F(ConnectionFileTest, EditionFile)
{
    const QString file = m_home + QStringLiteral("version.ini");
    EXPECT_FALSE(IsVBVersion(file)); // missing: club edition
    for (const auto& [text, federation] : {std::pair{"VB", true}, {"VE", false}, {"vb", false}, {"xyz", false}}) {
        writeAll(file, QByteArray("[Program]\nVersion=") + text + "\n");
        EXPECT_EQ(IsVBVersion(file), federation) << text;
    }
    SetVBVersion(file, true);
    EXPECT_TRUE(IsVBVersion(file));
    create();
    EXPECT_TRUE(m_state.vVerband);
    EXPECT_EQ(m_state.pID_VE, -1);
}

TEST_F(ConnectionFileTest, EmbeddedNamesUseTheInstalledTemplatesAndTheHomeDatabaseFolder)
{
    create();
    const DatabaseNames& n = m_state.names;
    EXPECT_EQ(n.SDB_TEMPLATE_FILE, m_install + QStringLiteral("TEMPLATE.FDB"));
    EXPECT_EQ(n.FIBU_TEMPLATE_FILE, m_install + QStringLiteral("FIBU/FBTEMPLATE.FDB"));
    EXPECT_EQ(n.OBJ_T_DATABASE_NAME, m_install + QStringLiteral("QEL_OBJECTS_TEMPLATE.FDB"));
    EXPECT_EQ(n.UDB_T_DATABASE_NAME, m_install + QStringLiteral("USR_TEMPLATE.FDB"));
    EXPECT_EQ(n.SDB_DATABASE_NAME, m_home + QStringLiteral("DB/QEL.FDB"));
    EXPECT_EQ(n.OBJ_DATABASE_NAME, m_home + QStringLiteral("DB/QEL_OBJECTS.FDB"));
    EXPECT_EQ(n.UDB_DATABASE_NAME, m_home + QStringLiteral("DB/QEL_USER.FDB"));
    EXPECT_EQ(n.FIBU_DATABASE_NAME, m_home + QStringLiteral("DB/FIBU/"));
    EXPECT_EQ(m_state.gjahr, QDate::currentDate().year());
}

TEST_F(ConnectionFileTest, EmbeddedCopiesGoWhereTheConnectionLooks)
{
    const QString data = m_root.filePath(QStringLiteral("daten"));
    writeAll(iniPath(), ("[DB]\nCONNECTIONSTRING=localhost:" + data + "/VEREIN.FDB\nEMBEDDEDMODE=1\nUSERDB=0\n").toUtf8());
    create();
    EXPECT_EQ(m_state.conn.DBDataDir, data + QStringLiteral("/DB/"));
    EXPECT_EQ(m_state.names.SDB_DATABASE_NAME, data + QStringLiteral("/DB/VEREIN.FDB"));
    EXPECT_EQ(m_state.names.UDB_DATABASE_NAME, data + QStringLiteral("/DB/QEL_USER.FDB"));
    EXPECT_EQ(m_state.names.FIBU_DATABASE_NAME, data + QStringLiteral("/DB/FIBU/"));
    EXPECT_EQ(m_state.paths.FiBUPath, m_state.names.FIBU_DATABASE_NAME);
}

TEST_F(ConnectionFileTest, ServerNamesWithoutMountedFolderAreThePrefixedNames)
{
    writeAll(iniPath(), "[DB]\nCONNECTIONSTRING=srv:C:\\QEL\\DB\\QEL.FDB\nEMBEDDEDMODE=0\nUSERDB=0\n");
    create();
    const DatabaseNames& n = m_state.names;
    EXPECT_EQ(n.SDB_TEMPLATE_FILE, QStringLiteral("srv:C:\\QEL\\DB\\TEMPLATE.FDB"));
    EXPECT_EQ(n.SDB_T_DATABASE_NAME, n.SDB_TEMPLATE_FILE);
    EXPECT_EQ(n.FIBU_T_DATABASE_NAME, QStringLiteral("srv:C:\\QEL\\DB\\FIBU\\FBTEMPLATE.FDB"));
    EXPECT_EQ(n.FIBU_TEMPLATE_FILE, n.FIBU_T_DATABASE_NAME);
    EXPECT_EQ(n.SDB_DATABASE_NAME, QStringLiteral("srv:C:\\QEL\\DB\\QEL.FDB"));
    EXPECT_EQ(n.FIBU_DATABASE_NAME, QStringLiteral("srv:C:\\QEL\\DB\\FIBU\\"));
    EXPECT_EQ(n.UDB_DATABASE_NAME, QStringLiteral("srv:C:\\QEL\\DB\\QEL_USER.FDB"));
}

TEST_F(ConnectionFileTest, SettingsFilesByEditionAndMountedDataFolder)
{
    const QString share = m_root.filePath(QStringLiteral("share"));
    QDir().mkpath(share);
    struct Case {
        bool federation;
        bool mounted;
        QString generic;
        QString user;
    };
    const Case cases[] = {
        {false, false, m_home + "qelgeneric.ini", m_user + "VEqeluser.ini"},
        {true, false, m_home + "qelgeneric.ini", m_user + "qeluser.ini"},
        {false, true, share + "/VEqelgeneric.ini", m_user + "VEqeluser.ini"},
        {true, true, share + "/qelgeneric.ini", m_user + "qeluser.ini"},
    };
    for (const Case& c : cases) {
        SetVBVersion(m_home + QStringLiteral("version.ini"), c.federation);
        writeAll(iniPath(), ("[DB]\nCONNECTIONSTRING=srv:/q/DB/QEL.FDB\nEMBEDDEDMODE=0\nUSERDB=0\n"
                             + QString(c.mounted ? "DATAPATH=" + share + "\n" : QString())).toUtf8());
        AppState state;
        state.create(m_install, m_home, m_user);
        EXPECT_EQ(state.genericSettingsFile(), c.generic);
        EXPECT_EQ(state.userSettingsFile(), c.user);
    }
}

} // namespace
} // namespace qel
