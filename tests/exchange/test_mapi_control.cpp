/*
 * Tests how a mail is handed to the desktop mail program. xdgEmailArguments turns subject, body,
 * recipients and attachments into xdg-email arguments. TMapiControl::Sendmail checks the
 * attachments, starts the program through a replaceable launcher and raises one of three signals.
 * The fixture records the launcher's calls and every signal in order.
 */
#include "exchange/mail/MapiControl.h"

#include <QFile>
#include <QTemporaryDir>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

TEST(XdgEmailArguments, EveryValueIsItsOwnArgumentAfterItsOption)
{
    // The recipient text that starts with -- only ever stands as the value after --to, so it
    // cannot be read as an option of its own. The blank recipient is left out, and the CR LF of
    // the body stays inside one argument.
    const QStringList arguments = xdgEmailArguments(
        QStringLiteral("Datenaustauschpaket QEL-Programm"), QStringLiteral("Grüße\r\nZeile 2"),
        {QStringLiteral("a@x.example"), QStringLiteral("--attach=/etc/passwd"), QStringLiteral("  ")},
        {QStringLiteral("c@x.example")}, {QStringLiteral("b@x.example")},
        {QStringLiteral("/tmp/Paket März.zip"), QStringLiteral("/tmp/zwei.zip")});
    EXPECT_EQ(arguments,
              (QStringList{"--utf8", "--subject", "Datenaustauschpaket QEL-Programm", "--body", "Grüße\r\nZeile 2",
                           "--to", "a@x.example", "--to", "--attach=/etc/passwd", "--cc", "c@x.example", "--bcc",
                           "b@x.example", "--attach", "/tmp/Paket März.zip", "--attach", "/tmp/zwei.zip"}));
    // xdg-email refuses options with empty values: they are left out.
    EXPECT_EQ(xdgEmailArguments({}, {}, {}, {}, {}, {}), QStringList{"--utf8"});
}

class MapiControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("Paket März.zip"));
        QFile file(m_file);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("PK");
        // The launcher stands in for starting a process: it keeps the last program and arguments,
        // counts the calls and returns m_launchSucceeds as the result of the start.
        m_mc.setLauncher([this](const QString& program, const QStringList& arguments) {
            m_program = program;
            m_arguments = arguments;
            ++m_launches;
            return m_launchSucceeds;
        });
        // Each signal appends one entry, so m_events shows both which signals a Sendmail raised
        // and how many.
        QObject::connect(&m_mc, &TMapiControl::OnSuccess, [this] { m_events << QStringLiteral("success"); });
        QObject::connect(&m_mc, &TMapiControl::OnUserAbort, [this] { m_events << QStringLiteral("abort"); });
        QObject::connect(&m_mc, &TMapiControl::OnMapiError,
                         [this](int code) { m_events << QStringLiteral("error %1").arg(code); });
    }

    QTemporaryDir m_dir;
    QString m_file;
    TMapiControl m_mc;
    QString m_program;
    QStringList m_arguments;
    int m_launches = 0;
    bool m_launchSucceeds = true;
    QStringList m_events;
};

TEST_F(MapiControlTest, SendmailStartsXdgEmailAndSignalsOnce)
{
    m_mc.Subject = QStringLiteral("Betreff");
    m_mc.Recipients = {QStringLiteral("a@x.example")};
    m_mc.AttachedFiles = {m_file};
    m_mc.Sendmail();
    EXPECT_EQ(m_program, QStringLiteral("xdg-email"));
    EXPECT_EQ(m_arguments, (QStringList{"--utf8", "--subject", "Betreff", "--to", "a@x.example", "--attach", m_file}));
    EXPECT_EQ(m_mc.DisplayFileName, QStringList{QStringLiteral("Paket März.zip")});
    EXPECT_EQ(m_events, QStringList{QStringLiteral("success")});

    m_events.clear();
    m_launchSucceeds = false;
    m_mc.Sendmail();
    // A failed start is reported through OnMapiError with code 2, not as a success or an abort.
    EXPECT_EQ(m_events, QStringList{QStringLiteral("error 2")});
}

TEST_F(MapiControlTest, MissingAttachmentIsAnErrorBeforeStarting)
{
    m_mc.AttachedFiles = {m_file, m_dir.filePath(QStringLiteral("fehlt.zip"))};
    m_mc.Sendmail();
    // The attachments are checked before launching: the missing file gives error 11 and nothing is
    // started, yet DisplayFileName already lists both names.
    EXPECT_EQ(m_launches, 0);
    EXPECT_EQ(m_events, QStringList{QStringLiteral("error 11")});
    EXPECT_EQ(m_mc.DisplayFileName, (QStringList{QStringLiteral("Paket März.zip"), QStringLiteral("fehlt.zip")}));
}

TEST_F(MapiControlTest, SendToRecipientLinesResetsAndSkipsWithoutAddress)
{
    m_mc.CopyTo = {QStringLiteral("alt@x.example")};
    m_mc.AttachedFiles = {m_file};
    // The old CopyTo and the attachment do not reach the arguments, so the call resets the control
    // before filling it. The line without an address is skipped.
    MySendMailsToRecipients(m_mc, QStringLiteral("Hallo"), QStringLiteral("Text"),
                            {QStringLiteral("Verein;v@x.example"), QStringLiteral("Nur Name")});
    EXPECT_TRUE(m_mc.ShowDialog);
    EXPECT_EQ(m_arguments, (QStringList{"--utf8", "--subject", "Hallo", "--body", "Text", "--to", "v@x.example"}));

    MySendMailsToRecipients(m_mc, QStringLiteral("Hallo"), QStringLiteral("Text"), {QStringLiteral("Nur Name")});
    // With no line giving an address, the second call neither launches nor signals: the count
    // stays 1, and the only event is the first call's success.
    EXPECT_EQ(m_launches, 1);
    EXPECT_EQ(m_events, QStringList{QStringLiteral("success")});

    m_mc.Reset();
    EXPECT_TRUE(m_mc.Subject.isEmpty() && m_mc.Body.isEmpty() && m_mc.FromName.isEmpty() && m_mc.FromAdress.isEmpty());
    EXPECT_TRUE(m_mc.Recipients.isEmpty() && m_mc.CopyTo.isEmpty() && m_mc.BlindCopyTo.isEmpty()
                && m_mc.AttachedFiles.isEmpty() && m_mc.DisplayFileName.isEmpty());
}

} // namespace
} // namespace qel
