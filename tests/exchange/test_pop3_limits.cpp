// The package pickup against mailboxes that would fill the memory: a server that keeps sending
// a mail far beyond the size its listing announced, a mail listed at 500 MB, a server that
// keeps sending its listing or a mail's header. The pickup ends with a message naming the
// mail (a listing without end is a mailbox that cannot be read, which ends the check
// silently), and the process's peak memory (VmHWM, set back to what the process holds before
// each pickup where the kernel allows it) stays below 300 MB.

#include "MailTestServers.h"
#include "support/FinishedWithin.h"
#include "support/ProcessMemory.h"
#include "TestAppContext.h"
#include "TestDatabase.h"

#include "exchange/packages/PackagePickup.h"
#include "exchange/ui/MailboxCheck.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::FloodingPop3Server;

MailServerSettings plainSettings(int port)
{
    MailServerSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.user = QStringLiteral("kassierer@gartenverein.example");
    s.password = QStringLiteral("Spät-Grün 42!");
    s.tls = TlsMode::None;
    s.allowPlain = true;
    s.timeoutSeconds = 20;
    return s;
}

TEST(Pop3Limits, AMailboxThatWouldFillTheMemoryEndsThePickupInBoundedMemory)
{
    const struct {
        const char* what;
        FloodingPop3Server::Kind kind;
        QString problem;  // empty: none
        bool fetched;     // whether the pickup asked for the whole mail
    } cases[] = {
        {"a listing without end", FloodingPop3Server::Kind::EndlessListing, QString(), false},
        {"a header without end", FloodingPop3Server::Kind::EndlessHeader,
         QStringLiteral("Die Mail Nr. 1 wurde nicht abgeholt und bleibt im Postfach: Der Server sendet den Kopf der Mail "
                        "Nr. 1 länger als 67.661 Bytes; der Abruf wurde beendet."),
         false},
        {"a server that keeps sending", FloodingPop3Server::Kind::EndlessMail,
         QStringLiteral("Die Paket-Mail Nr. 1 wurde nicht abgeholt und bleibt im Postfach: Der Server sendet die Mail "
                        "Nr. 1 länger, als er sie angekündigt hat (2.000 Bytes); der Abruf wurde beendet."),
         true},
        {"a mail listed at 500 MB", FloodingPop3Server::Kind::HugeListing,
         QStringLiteral("Die Paket-Mail Nr. 1 von verband@example.org ist 524.288.000 Bytes groß; Pakete werden bis "
                        "100 MB abgeholt. Sie wurde nicht abgeholt und bleibt im Postfach."),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FloodingPop3Server server;
        const QString why = server.start(c.kind);
        if (!why.isEmpty())
            GTEST_SKIP() << "POP3-Testserver nicht verfügbar / not available: " << why.toStdString();
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());

        // Where the peak cannot be set back it counts from the start of this suite's process,
        // which has done nothing else: still a bound for the pickup.
        test::resetPeakMemory();
        const PackagePickup pickup = CollectPackageMails(plainSettings(server.port()), folder.path());
        const qint64 peak = test::peakMegabytes();
        ASSERT_GT(peak, 0);
        EXPECT_LT(peak, 300) << "peak memory in MB";
        EXPECT_TRUE(pickup.packages.empty());
        EXPECT_EQ(pickup.problems, c.problem.isEmpty() ? QStringList() : QStringList{c.problem});
        EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
        const QStringList commands = server.commands();
        EXPECT_TRUE(commands.contains(QStringLiteral("LIST"))) << commands.join(u',').toStdString();
        EXPECT_EQ(commands.contains(QStringLiteral("RETR 1")), c.fetched) << commands.join(u',').toStdString();
        EXPECT_FALSE(commands.contains(QStringLiteral("DELE 1"))) << commands.join(u',').toStdString();
    }
}

// A package mail of 400,000 empty parts took 60 times its size in memory while GMime built
// its parts: it is refused naming the count, in a few times its size, and stays in the mailbox;
// the package mail of one archive beside it is read and deleted.
TEST(Pop3Limits, AMailOfTooManyPartsIsRefusedInBoundedMemoryAndTheArchiveBesideItRead)
{
    FloodingPop3Server server;
    const QString why = server.start(FloodingPop3Server::Kind::ManyParts);
    if (!why.isEmpty())
        GTEST_SKIP() << "POP3-Testserver nicht verfügbar / not available: " << why.toStdString();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    test::resetPeakMemory();
    const qint64 before = test::peakMegabytes();
    const PackagePickup pickup = CollectPackageMails(plainSettings(server.port()), folder.path());
    const qint64 peak = test::peakMegabytes();
    ASSERT_GT(peak, 0);
    EXPECT_LT(peak, 300) << "peak memory in MB, " << before << " MB before the pickup";
    EXPECT_EQ(pickup.problems, QStringList{QStringLiteral("Die Paket-Mail Nr. 1 wurde nicht abgeholt und bleibt im Postfach: "
                                                          "Die Mail besteht aus 400.000 Teilen; gelesen werden Mails mit "
                                                          "höchstens 1.000 Teilen.")});
    ASSERT_EQ(pickup.packages.size(), 1u);
    EXPECT_EQ(pickup.packages.front().file, QStringLiteral("QELP2_250101.zip"));
    EXPECT_EQ(pickup.packages.front().sender, QStringLiteral("kreis@example.org"));
    QFile archive(QDir(folder.path()).filePath(QStringLiteral("QELP2_250101.zip")));
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    EXPECT_EQ(archive.readAll(), QByteArray("PK-Inhalt"));
    const QStringList commands = server.commands();
    EXPECT_TRUE(commands.contains(QStringLiteral("RETR 1"))) << commands.join(u',').toStdString();
    EXPECT_FALSE(commands.contains(QStringLiteral("DELE 1"))) << commands.join(u',').toStdString();
    EXPECT_TRUE(commands.contains(QStringLiteral("DELE 2"))) << commands.join(u',').toStdString();
    EXPECT_TRUE(pickup.serverFault.isEmpty()) << pickup.serverFault.toStdString();
}

// A server at the mailbox's address that does not answer as a POP3 server was waited on until
// the whole transfer's time-out (a minute): lines ended by a bare line feed, an SMTP server's
// greeting are seen at once and the pickup gives up, without the password sent; a server that
// says nothing once connected, or ends its listing's lines without CR, is given up after the
// answer time-out. The fault is named for the pickup to tell; nothing is fetched or deleted.
TEST(Pop3Limits, AServerThatDoesNotAnswerAsAPop3ServerIsGivenUpWithinSeconds)
{
    const QString notPop3 = QStringLiteral("Der Server 127.0.0.1:%1 antwortet nicht, wie ein POP3-Server antworten sollte: "
                                           "%2.\nBitte prüfen Sie Server und Port des Postfachs in den Einstellungen.");
    const struct {
        const char* what;
        FloodingPop3Server::Kind kind;
        int answerSeconds;  // the answer time-out
        int boundSeconds;   // far below the transfer's time-out of a minute
        QString fault;      // %1: the port
    } cases[] = {
        {"bare line feeds", FloodingPop3Server::Kind::BareLineFeeds, 10, 5,
         notPop3.arg(QStringLiteral("%1"), QStringLiteral("seine Zeilen enden nicht mit CR LF"))},
        {"an SMTP server's greeting", FloodingPop3Server::Kind::SmtpGreeting, 10, 5,
         notPop3.arg(QStringLiteral("%1"), QStringLiteral("er begrüßt mit „220 mail.example.org ESMTP Postfix“ statt mit „+OK“"))},
        {"no greeting", FloodingPop3Server::Kind::Silent, 2, 15,
         notPop3.arg(QStringLiteral("%1"), QStringLiteral("er meldet sich nach dem Verbindungsaufbau 2 Sekunden lang nicht"))},
        {"a listing of bare line feeds", FloodingPop3Server::Kind::BareLineFeedListing, 2, 15,
         notPop3.arg(QStringLiteral("%1"), QStringLiteral("seine Zeilen enden nicht mit CR LF"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FloodingPop3Server server;
        const QString why = server.start(c.kind);
        if (!why.isEmpty())
            GTEST_SKIP() << "POP3-Testserver nicht verfügbar / not available: " << why.toStdString();
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        MailServerSettings settings = plainSettings(server.port());
        settings.timeoutSeconds = 60;
        settings.answerTimeoutSeconds = c.answerSeconds;
        const QString path = folder.path();
        const std::optional<PackagePickup> pickup = test::FinishedWithin<PackagePickup>(
            std::chrono::seconds(c.boundSeconds), [settings, path] { return CollectPackageMails(settings, path); });
        ASSERT_TRUE(pickup.has_value()) << "still waiting on the server";
        EXPECT_EQ(pickup->serverFault, c.fault.arg(server.port()));
        EXPECT_TRUE(pickup->packages.empty());
        EXPECT_TRUE(pickup->problems.isEmpty()) << pickup->problems.join(u'\n').toStdString();
        EXPECT_TRUE(QDir(path).entryList(QDir::Files).isEmpty());
        const QStringList commands = server.commands();
        if (c.kind != FloodingPop3Server::Kind::BareLineFeedListing) {
            EXPECT_FALSE(commands.contains(QStringLiteral("PASS"))) << commands.join(u',').toStdString();
        }
        EXPECT_FALSE(commands.contains(QStringLiteral("RETR 1"))) << commands.join(u',').toStdString();
    }
}

class MailboxCheckMessages : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_context.state().paths.XMLDir = m_home.filePath(QStringLiteral("XML")) + u'/';
    }

    QTemporaryDir m_home;
    test::TestAppContext m_context{db()};
};

// The mailbox check names a package mail too large to fetch with its size; having received no
// package, it asks nothing more.
TEST_F(MailboxCheckMessages, APackageMailLeftInTheMailboxIsNamed)
{
    FloodingPop3Server server;
    const QString why = server.start(FloodingPop3Server::Kind::HugeListing);
    if (!why.isEmpty())
        GTEST_SKIP() << "POP3-Testserver nicht verfügbar / not available: " << why.toStdString();

    CheckForXMLDP(m_context, plainSettings(server.port()));
    const ScriptedPrompter& prompter = m_context.scriptedPrompter();
    EXPECT_TRUE(prompter.questions().isEmpty());
    EXPECT_EQ(prompter.messages(),
              (QList<ScriptedPrompter::Message>{
                  {ScriptedPrompter::MessageKind::Warning,
                   QStringLiteral("Die Paket-Mail Nr. 1 von verband@example.org ist 524.288.000 Bytes groß; Pakete "
                                  "werden bis 100 MB abgeholt. Sie wurde nicht abgeholt und bleibt im Postfach.")}}));
}

// The user's own pickup ("Briefkasten leeren") says that the server does not answer as a POP3
// server should; the start-up check and the mail timer's stay silent, as for a server they
// cannot reach.
TEST_F(MailboxCheckMessages, TheUsersPickupNamesAServerThatIsNoPop3ServerAndTheTimedCheckStaysSilent)
{
    FloodingPop3Server server;
    const QString why = server.start(FloodingPop3Server::Kind::SmtpGreeting);
    if (!why.isEmpty())
        GTEST_SKIP() << "POP3-Testserver nicht verfügbar / not available: " << why.toStdString();

    CheckForXMLDP(m_context, plainSettings(server.port()), true);
    const ScriptedPrompter& prompter = m_context.scriptedPrompter();
    EXPECT_TRUE(prompter.questions().isEmpty());
    EXPECT_EQ(prompter.messages(),
              (QList<ScriptedPrompter::Message>{
                  {ScriptedPrompter::MessageKind::Warning,
                   QStringLiteral("Der Server 127.0.0.1:%1 antwortet nicht, wie ein POP3-Server antworten sollte: er "
                                  "begrüßt mit „220 mail.example.org ESMTP Postfix“ statt mit „+OK“.\nBitte prüfen Sie "
                                  "Server und Port des Postfachs in den Einstellungen.").arg(server.port())}}));

    m_context.scriptedPrompter().clear();
    CheckForXMLDP(m_context, plainSettings(server.port()));
    EXPECT_TRUE(m_context.scriptedPrompter().messages().isEmpty());
    EXPECT_TRUE(m_context.scriptedPrompter().questions().isEmpty());
}

} // namespace
} // namespace qel
