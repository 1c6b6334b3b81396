// The package pickup against mailboxes that would fill the memory: a server that keeps sending
// a mail far beyond the size its listing announced, a mail listed at 500 MB, a server that
// keeps sending its listing or a mail's header. The pickup ends with a message naming the
// mail (a listing without end is a mailbox that cannot be read, which ends the check
// silently), and the process's peak memory (VmHWM, set back to what the process holds before
// each pickup where the kernel allows it) stays below 300 MB.

#include "MailTestServers.h"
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

} // namespace
} // namespace qel
