#include "exchange/mail/AttachmentSaver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<fehlt>");
}

TEST(AttachmentName, ReducedToABaseName)
{
    const struct {
        const char* mail;
        const char* safe;
    } cases[] = {
        {"paket.zip", "paket.zip"},
        {"Übersicht März.pdf", "Übersicht März.pdf"},
        {"../../etc/passwd", "passwd"},
        {"/etc/cron.d/job", "job"},
        {"C:\\Users\\Kasse\\paket.zip", "paket.zip"},
        {"..\\..\\autoexec.bat", "autoexec.bat"},
        {"a\x01" "b\n.zip", "ab.zip"},
        {"..", "Anhang"},
        {".", "Anhang"},
        {"", "Anhang"},
        {"ordner/", "Anhang"},
        {" .. ", "Anhang"},
        {".versteckt", ".versteckt"},
        // direction overrides that show "paket.exe" as "paketexe.zip", and invisible marks
        {"paket\u202Epiz.exe", "paketpiz.exe"},
        {"\u2066rechnung\u2069.pdf", "rechnung.pdf"},
        {"a\u200Bb\u200Ec\u200Fd\u061C.zip", "abcd.zip"},
        {"\u202A\u202B\u202C\u202D", "Anhang"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(safeAttachmentName(QString::fromUtf8(c.mail)), QString::fromUtf8(c.safe)) << c.mail;
}

TEST(AttachmentSaving, NeverReplacesAndStaysInTheFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath(QStringLiteral("XML"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString existing = folder + QStringLiteral("/Paket März.zip");
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("alt");
    }
    // A link under the name a mail might use, pointing outside the folder.
    const QString outside = root.filePath(QStringLiteral("draussen.txt"));
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("unberührt");
    }
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/link.txt")));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("gibt-es-nicht")), folder + QStringLiteral("/tot.txt")));

    const mode_t umaskBefore = ::umask(022);
    struct Case {
        const char* mailName;
        QByteArray content;
        const char* savedAs;
    };
    const Case cases[] = {
        {"Paket März.zip", "erste", "Paket März (2).zip"},
        {"../../Paket März.zip", "zweite", "Paket März (3).zip"},
        {"link.txt", "über Link", "link (2).txt"},
        {"tot.txt", "toter Link", "tot (2).txt"},
        {"neu.zip", "neu", "neu.zip"},
        {".profile", "punkt", ".profile"},
        {".profile", "punkt2", ".profile (2)"},
    };
    for (const Case& c : cases) {
        const QString saved = saveAttachment({QString::fromUtf8(c.mailName), QString(), c.content}, folder);
        EXPECT_EQ(saved, folder + QLatin1Char('/') + QString::fromUtf8(c.savedAs)) << c.mailName;
        EXPECT_EQ(readAll(saved), c.content) << c.mailName;
        // Another installation's data: the owner's alone, whatever the umask.
        EXPECT_EQ(QFile::permissions(saved) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                               | QFileDevice::WriteOther),
                  QFileDevice::Permissions())
            << c.mailName;
    }
    ::umask(umaskBefore);
    EXPECT_EQ(readAll(existing), QByteArray("alt"));
    EXPECT_EQ(readAll(outside), QByteArray("unberührt"));
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("gibt-es-nicht"))));
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("Paket März.zip"))));
}

} // namespace
} // namespace qel
