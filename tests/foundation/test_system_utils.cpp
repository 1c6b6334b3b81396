/*
 * Exercises the SystemUtils file, stream, environment and machine helpers against real files in a
 * fresh temporary directory and against in-memory buffers. The SystemUtilsFiles fixture owns one
 * QTemporaryDir per test and offers write, read and list helpers, so each test can check both the
 * result code or exception and the exact set of files left behind. ScopedEnvironment sets or
 * unsets a variable for one block and restores its earlier state in its destructor. This lets the
 * user-name and folder tests steer the lookups without leaking into other tests.
 */
#include "foundation/util/SystemUtils.h"

#include "foundation/core/Error.h"

#include "FileModes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qel {
namespace {

// Sets an environment variable for the lifetime of the object and restores it afterwards.
class ScopedEnvironment {
public:
    // Whether the variable existed and its value are both recorded before the change, because an
    // unset variable and one set to an empty value must be restored differently. A null value
    // pointer unsets the variable.
    ScopedEnvironment(const char* name, const QByteArray* value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_previous(qgetenv(name))
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_wasSet)
            qputenv(m_name, m_previous);
        else
            qunsetenv(m_name);
    }

private:
    // Only the caller's pointer is stored, so the name must outlive the object; every call here
    // passes a string literal.
    const char* m_name;
    bool m_wasSet;
    QByteArray m_previous;
};

class SystemUtilsFiles : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // ASSERT_ in a void helper only returns from the helper, so a failed write stops this call but
    // not the test that called it.
    void write(const QString& name, const QByteArray& content) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }

    QByteArray read(const QString& name) const
    {
        QFile file(path(name));
        // A file that cannot be opened reads as an empty array, so a missing file and an empty one
        // look the same to callers.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Hidden files are listed too, and QDir sorts by name by default. Any extra file, dot-files
    // included, therefore breaks the exact-list comparisons.
    QStringList entries() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

    // Byte i is (i * 7) mod 256, so byte 37 is 259 mod 256 = 3. Since 7 and 256 share no factor,
    // 256 bytes hold every value once, and a shifted or truncated copy never compares equal.
    static QByteArray bytes(int size)
    {
        QByteArray result(size, '\0');
        for (int i = 0; i < size; ++i)
            result[i] = char(i * 7 % 256);
        return result;
    }

    QTemporaryDir m_dir;
};

TEST_F(SystemUtilsFiles, SafeCopyFileCopiesToANewTarget)
{
    const QByteArray content = bytes(10000);
    write(QStringLiteral("QEL.FDB"), content);
    // The source is given mode 0644, readable by group and others, so the expected 0600 shows the
    // copy does not take over the source's mode.
    QFile::setPermissions(path(QStringLiteral("QEL.FDB")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

    {
        test::UmaskScope umask(022);
        EXPECT_EQ(SafeCopyFile(path(QStringLiteral("QEL.FDB")), path(QStringLiteral("KOPIE.FDB"))), kCopyDone);
    }

    EXPECT_EQ(read(QStringLiteral("KOPIE.FDB")), content);
    // A copy of a database holds what its source holds: the owner's alone, whatever the
    // source's mode and the umask.
    EXPECT_EQ(test::modeOf(path(QStringLiteral("KOPIE.FDB"))), 0600);
    // Only the source and the copy remain, so no temporary or partial file is left in the
    // directory.
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("KOPIE.FDB"), QStringLiteral("QEL.FDB")}));
}

TEST_F(SystemUtilsFiles, SafeCopyFileReportsWhyItDidNotCopy)
{
    write(QStringLiteral("quelle"), "neu");
    write(QStringLiteral("ziel"), "alt");
    QDir(m_dir.path()).mkdir(QStringLiteral("ordner"));

    // Each row pins one result code. A missing source wins even when the target is free. An
    // existing target, whether file or directory, counts as existing. A target in a directory that
    // does not exist, or a directory as source, gives kCopyFailed.
    const struct {
        QString source, target;
        int expected;
    } cases[] = {
        {QStringLiteral("fehlt"), QStringLiteral("ziel"), kCopySourceMissing},
        {QStringLiteral("fehlt"), QStringLiteral("neu"), kCopySourceMissing},
        {QStringLiteral("quelle"), QStringLiteral("ziel"), kCopyTargetExists},
        {QStringLiteral("quelle"), QStringLiteral("ordner"), kCopyTargetExists},
        {QStringLiteral("quelle"), QStringLiteral("kein/ordner/ziel"), kCopyFailed},
        {QStringLiteral("ordner"), QStringLiteral("neu"), kCopyFailed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafeCopyFile(path(c.source), path(c.target)), c.expected)
            << qPrintable(c.source + QStringLiteral(" -> ") + c.target);

    // After all six attempts the existing target still holds its old bytes, and none of the
    // refused targets was created.
    EXPECT_EQ(read(QStringLiteral("ziel")), QByteArray("alt"));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("quelle"), QStringLiteral("ziel")}));
}

TEST_F(SystemUtilsFiles, BlockCopyFileReplacesTheTarget)
{
    // The sizes are an empty source, one of 4096 bytes and one that is not a multiple of 4096.
    // Each time the target starts at 20000 bytes, so an equal result also shows the target is cut
    // to the source's length.
    for (int size : {0, 4096, 10000}) {
        const QByteArray content = bytes(size);
        write(QStringLiteral("quelle"), content);
        write(QStringLiteral("ziel"), bytes(20000));

        BlockCopyFile(path(QStringLiteral("quelle")), path(QStringLiteral("ziel")));

        EXPECT_EQ(read(QStringLiteral("ziel")), content) << size;
    }
}

TEST_F(SystemUtilsFiles, BlockCopyFileThrowsOnFileErrors)
{
    write(QStringLiteral("quelle"), "x");
    EXPECT_THROW(BlockCopyFile(path(QStringLiteral("fehlt")), path(QStringLiteral("ziel"))), Error);
    EXPECT_THROW(BlockCopyFile(path(QStringLiteral("quelle")), path(QStringLiteral("kein/ziel"))), Error);
    // Neither failure leaves a target file, not even in the missing-source case, where the target
    // directory exists.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("ziel"))));
}

TEST_F(SystemUtilsFiles, FileSizeOfAndReadFileToString)
{
    // Size 0 checks that an empty file reports 0 and reads as an empty array instead of throwing.
    for (int size : {0, 5, 10000}) {
        const QByteArray content = bytes(size);
        write(QStringLiteral("datei"), content);
        EXPECT_EQ(FileSizeOf(path(QStringLiteral("datei"))), size);
        EXPECT_EQ(ReadFileToString(path(QStringLiteral("datei"))), content);
    }
    EXPECT_THROW(FileSizeOf(path(QStringLiteral("fehlt"))), Error);
    EXPECT_THROW(ReadFileToString(path(QStringLiteral("fehlt"))), Error);
}

TEST(SystemUtilsStream, RoundTripsTheWholeText)
{
    // The texts cover an empty string, multi-byte UTF-8 characters and an embedded newline.
    // Writing all of them back to back and reading them in order shows each length prefix delimits
    // exactly its own text, with nothing left over.
    const QString texts[] = {QString(), QStringLiteral("Pachtrechnung"), QStringLiteral("Grüße aus Köln: 5 € – ß"),
                             QStringLiteral("Zeile 1\nZeile 2\0Ende")};
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    for (const QString& text : texts)
        WriteStreamString(text, buffer);

    buffer.seek(0);
    for (const QString& text : texts)
        EXPECT_EQ(ReadStreamString(buffer), text);
    EXPECT_TRUE(buffer.atEnd());
}

TEST(SystemUtilsStream, WritesLittleEndianByteLengthAndUtf8)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteStreamString(QStringLiteral("Gärten"), buffer);
    // The prefix counts UTF-8 bytes, not characters. "Gärten" has six characters but ä takes two
    // bytes (C3 A4), giving 7, written low byte first in four bytes.
    EXPECT_EQ(buffer.data(), QByteArray("\x07\x00\x00\x00G\xC3\xA4rten", 11));
}

TEST(SystemUtilsStream, IncompleteTextThrows)
{
    // There are three truncations: a length prefix cut to two bytes, a body one byte short of the
    // announced 7, and a prefix announcing 0x7FFFFFFF bytes with no body. Each must throw rather
    // than return a partial text.
    for (const QByteArray& data : {QByteArray("\x07\x00", 2), QByteArray("\x07\x00\x00\x00G\xC3\xA4r", 8),
                                   QByteArray("\xFF\xFF\xFF\x7F", 4)}) {
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_THROW(ReadStreamString(buffer), Error);
    }
}

TEST(SystemUtils, WindowsUserNameIsTheLoginNameInUpperCase)
{
    const QByteArray user("gartenfreund");
    const QByteArray logname("vorstand");
    {
        // With both variables set, USER is preferred over LOGNAME. With only LOGNAME its value is
        // used, and with neither some non-empty name is still found; all results are upper-cased.
        ScopedEnvironment setUser("USER", &user);
        ScopedEnvironment setLogname("LOGNAME", &logname);
        EXPECT_EQ(WindowsUserName(), QStringLiteral("GARTENFREUND"));
    }
    {
        ScopedEnvironment unsetUser("USER", nullptr);
        ScopedEnvironment setLogname("LOGNAME", &logname);
        EXPECT_EQ(WindowsUserName(), QStringLiteral("VORSTAND"));
    }
    {
        ScopedEnvironment unsetUser("USER", nullptr);
        ScopedEnvironment unsetLogname("LOGNAME", nullptr);
        const QString name = WindowsUserName();
        EXPECT_FALSE(name.isEmpty());
        EXPECT_EQ(name, name.toUpper());
    }
}

TEST(SystemUtils, SpecialFoldersHaveNoTrailingSlash)
{
    QTemporaryDir dir;
    // The environment paths end in a slash yet the expected results do not, so GetSpecialFolder
    // must strip it.
    const QByteArray config = dir.path().toUtf8() + "/config/";
    const QByteArray data = dir.path().toUtf8() + "/data/";
    ScopedEnvironment setConfig("XDG_CONFIG_HOME", &config);
    ScopedEnvironment setData("XDG_DATA_HOME", &data);

    EXPECT_EQ(GetSpecialFolder(SpecialFolder::AppData), dir.path() + QStringLiteral("/config"));
    EXPECT_EQ(GetSpecialFolder(SpecialFolder::LocalAppData), dir.path() + QStringLiteral("/data"));
    EXPECT_EQ(GetSpecialFolder(SpecialFolder::Home), QDir::homePath());
    EXPECT_EQ(GetSpecialFolder(SpecialFolder::Temp), QDir::tempPath());
    for (SpecialFolder folder : {SpecialFolder::Documents, SpecialFolder::Desktop}) {
        const QString path = GetSpecialFolder(folder);
        EXPECT_FALSE(path.isEmpty());
        EXPECT_FALSE(path.endsWith(u'/')) << qPrintable(path);
    }
}

TEST(SystemUtils, MachineFacts)
{
    // The machine running the tests is not known, so these checks compare with Qt's own values or
    // only test plausibility.
    EXPECT_EQ(LocalComputerName(), QSysInfo::machineHostName());
    EXPECT_GT(FreePhysMemory(), 0);
    EXPECT_TRUE(SystemVersionText().contains(QSysInfo::kernelVersion()));
}

} // namespace
} // namespace qel
