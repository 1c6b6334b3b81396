// The protocol file (reset, append) and its viewer (reload at activation, clear the view only,
// save the view, print under the title "Protokoll").

#include "shell/mainwindow/ProtocolFile.h"
#include "shell/ui/Protokoll.h"

#include "foundation/interaction/ScriptedPrompter.h"

#include "FileModes.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace qel {
namespace {

QString read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<fehlt>");
}

TEST(ProtocolFile, ResetAndAppend)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("protokoll.txt");
    const QDateTime when(QDate(2024, 7, 26), QTime(10, 15, 30));
    WriteProtokoll(file, "Import gestartet", when); // a missing file is created
    WriteProtokoll(file, "Mitglied 12: Straße fehlt", when);
    const QLocale locale = QLocale::system();
    const QString stamp = locale.toString(when.date(), QLocale::ShortFormat) + u' '
                          + locale.toString(when.time(), QLocale::LongFormat) + QStringLiteral(": ");
    EXPECT_EQ(read(file), stamp + "Import gestartet\n" + stamp + "Mitglied 12: Straße fehlt\n");

    ResetProtokoll(file);
    EXPECT_EQ(read(file), "");
    ResetProtokoll(dir.filePath("neu.txt"));
    EXPECT_EQ(read(dir.filePath("neu.txt")), "");

    // A file that cannot be written is silently left alone.
    WriteProtokoll(dir.filePath("fehlt/protokoll.txt"), "nichts");
    EXPECT_FALSE(QFile::exists(dir.filePath("fehlt/protokoll.txt")));
}

// The writer that keeps the file open writes the same lines; they are in the file after the
// first line, after flush and after close, and a reset file is written anew.
TEST(ProtocolFile, TheWriterKeepsTheFileOpenAndWritesTheSameLines)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("protokoll.txt");
    const QString other = dir.filePath("anders.txt");
    const QDateTime when(QDate(2024, 7, 26), QTime(10, 15, 30));
    const QDateTime later = when.addSecs(1);
    {
        ProtocolWriter writer;
        writer.write(file, "Import gestartet", when);
        EXPECT_EQ(read(file), ProtokollLine("Import gestartet", when) + "\n");
        writer.write(file, "Mitglied 12: Straße fehlt", when);
        writer.write(file, "eine Sekunde später", later);
        writer.flush();
        EXPECT_EQ(read(file), ProtokollLine("Import gestartet", when) + "\n" + ProtokollLine("Mitglied 12: Straße fehlt", when)
                                  + "\n" + ProtokollLine("eine Sekunde später", later) + "\n");

        writer.close();
        ResetProtokoll(file);
        writer.write(file, "neu", when);
        writer.write(other, "woanders", when); // another file closes the first
        EXPECT_EQ(read(file), ProtokollLine("neu", when) + "\n");
        writer.write(dir.filePath("fehlt/protokoll.txt"), "nichts");
        EXPECT_FALSE(QFile::exists(dir.filePath("fehlt/protokoll.txt")));
        writer.write(other, "zuletzt", when);
    }
    EXPECT_EQ(read(other), ProtokollLine("woanders", when) + "\n" + ProtokollLine("zuletzt", when) + "\n");
}

// The protocol names members and amounts: its saved copy is the owner's alone, whatever the
// umask, also where it replaces a file that others could read.
TEST(ProtocolViewer, TheSavedCopyIsTheOwnersAlone)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("protokoll.txt");
    WriteProtokoll(file, "Mitglied 12: IBAN DE02120300000000202051");
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    TfProtokoll viewer(file);
    viewer.FileName = file;
    viewer.FormActivate();
    const QString existing = dir.filePath("alt.txt");
    ASSERT_TRUE(test::createReadableByAll(existing));
    test::UmaskScope umask(022);
    for (const QString& target : {dir.filePath("kopie.txt"), existing}) {
        prompter.expectFile(target);
        viewer.saveButton()->click();
        EXPECT_EQ(read(target), viewer.view()->toPlainText());
        EXPECT_EQ(test::modeOf(target), 0600) << target.toStdString();
    }
}

TEST(ProtocolViewer, ClearSaveAndPrint)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("protokoll.txt");
    WriteProtokoll(file, "Zeile eins");
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);

    TfProtokoll viewer(file);
    viewer.FileName = file;
    viewer.FormActivate();
    EXPECT_TRUE(viewer.view()->toPlainText().contains("Zeile eins"));
    EXPECT_TRUE(viewer.view()->isReadOnly());

    // "Leeren" empties the view, not the file; the next activation shows the file again.
    viewer.clearButton()->click();
    EXPECT_TRUE(viewer.view()->toPlainText().isEmpty());
    EXPECT_TRUE(read(file).contains("Zeile eins"));
    WriteProtokoll(file, "Zeile zwei");
    viewer.FormActivate();
    EXPECT_TRUE(viewer.view()->toPlainText().contains("Zeile zwei"));

    // Cancelling the save dialog writes nothing; confirming writes the view.
    prompter.expectFile(std::nullopt);
    viewer.saveButton()->click();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    const QString copy = dir.filePath("kopie.txt");
    prompter.expectFile(copy);
    viewer.saveButton()->click();
    EXPECT_EQ(read(copy), viewer.view()->toPlainText());

    QString printedTitle;
    viewer.setPrintHandler([&](QPlainTextEdit& view) {
        printedTitle = view.document()->metaInformation(QTextDocument::DocumentTitle);
    });
    viewer.printButton()->click();
    EXPECT_EQ(printedTitle, "Protokoll");
}

} // namespace
} // namespace qel
