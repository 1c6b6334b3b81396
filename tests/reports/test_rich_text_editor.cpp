// The rich-text editor frame: fields and files, the save questions, formatting and the ruler.

#include "foundation/dataset/RecordSet.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/richtext/RtfReader.h"
#include "reports/ui/RtfRuler.h"
#include "reports/ui/TfrmRTEditor.h"

#include "FileModes.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace qel {
namespace {

using Answer = Prompter::Answer;

class RichTextEditorTest : public ::testing::Test {
protected:
    // Gives the frame a real size so its children, the ruler among them, get a width.
    RichTextEditorTest() { frame.resize(600, 400); }

    void type(const QString& text)
    {
        // The cursor is a copy, so it is set back to move the editor's cursor behind the typed
        // text.
        QTextCursor cursor = frame.Editor()->textCursor();
        cursor.insertText(text);
        frame.Editor()->setTextCursor(cursor);
    }
    QString fileText(const QString& path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        // One character per byte; a file that fails to open yields empty text, as the result of
        // open is ignored.
        return QString::fromLatin1(file.readAll());
    }

    ScriptedPrompter prompter;
    // Members are built in order, so the prompter is scoped before the frame exists and the frame
    // is destroyed first.
    ScopedPrompter scoped{prompter};
    QTemporaryDir dir;
    TfrmRTEditor frame;
};

TEST_F(RichTextEditorTest, FieldContentGoesInAndOutAsRichText)
{
    RecordSet set;
    set.setFields({FieldDef{QStringLiteral("ABSENDER")}});
    set.open();
    set.append();
    set.setValue(QStringLiteral("ABSENDER"), QStringLiteral("{\\rtf1 {\\b Kleingartenverein}\\par\\qr Stra\\'dfe 1\\par}"));
    frame.LoadFieldContent(set, QStringLiteral("ABSENDER"));
    // Loading the field converts the RTF; its paragraph breaks become line breaks.
    EXPECT_EQ(frame.Editor()->toPlainText(), QStringLiteral("Kleingartenverein\nStraße 1"));
    // Loading does not count as a change.
    EXPECT_FALSE(frame.isModified());
    EXPECT_TRUE(frame.action(QStringLiteral("Bold"))->isChecked());  // the cursor stands in the bold name

    frame.SaveFieldContent(set, QStringLiteral("ABSENDER"));
    QTextDocument back;
    // The saved field reads back with its text and the right alignment of the last paragraph.
    richtext::readRtf(set.value(QStringLiteral("ABSENDER")).toString(), back);
    EXPECT_EQ(back.toPlainText(), QStringLiteral("Kleingartenverein\nStraße 1"));
    EXPECT_EQ(back.lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    // Emptied, the field is empty rather than a rich text without characters.
    frame.Editor()->clear();
    // An emptied editor stores an empty value rather than RTF framing without text.
    frame.SaveFieldContent(set, QStringLiteral("ABSENDER"));
    EXPECT_TRUE(set.value(QStringLiteral("ABSENDER")).isEmpty());
}

TEST_F(RichTextEditorTest, PlainModeKeepsTheTextAsItIs)
{
    RecordSet set;
    set.setFields({FieldDef{QStringLiteral("TEXT")}});
    set.open();
    set.append();
    set.setValue(QStringLiteral("TEXT"), QStringLiteral("{\\rtf1 kein Format}"));
    // Plain mode is set before loading, so the RTF source shows literally and the formatting
    // actions are disabled.
    frame.setPlainText(true);
    frame.LoadFieldContent(set, QStringLiteral("TEXT"));
    EXPECT_EQ(frame.Editor()->toPlainText(), QStringLiteral("{\\rtf1 kein Format}"));
    EXPECT_FALSE(frame.action(QStringLiteral("Bold"))->isEnabled());
}

TEST_F(RichTextEditorTest, SavingANewTextAlwaysAsksForAName)
{
    type(QStringLiteral("Protokoll der Sitzung"));
    EXPECT_TRUE(frame.isUntitled());
    const QString path = dir.filePath(QStringLiteral("sitzung"));
    prompter.expectFile(path);
    // An untitled text asks for a file name, and that request counts as one question.
    ASSERT_TRUE(frame.FileSave());
    EXPECT_EQ(prompter.questions().size(), 1);
    // The extension .RTF is appended to the name given.
    EXPECT_EQ(frame.fileName(), path + QStringLiteral(".RTF"));
    EXPECT_TRUE(fileText(frame.fileName()).startsWith(QStringLiteral("{\\rtf1")));
    EXPECT_FALSE(frame.isModified());
    EXPECT_TRUE(frame.windowTitle().startsWith(QStringLiteral("sitzung.RTF - ")));

    // With a name it saves without asking.
    type(QStringLiteral(" (Entwurf)"));
    ASSERT_TRUE(frame.FileSave());
    // With a file name, saving asks nothing more.
    EXPECT_EQ(prompter.questions().size(), 1);
    QTextDocument back;
    richtext::readRtf(fileText(frame.fileName()), back);
    EXPECT_EQ(back.toPlainText(), QStringLiteral("Protokoll der Sitzung (Entwurf)"));
}

// A letter or a protocol saved from the editor is the owner's alone, whatever the umask.
TEST_F(RichTextEditorTest, ASavedTextIsTheOwnersAlone)
{
    type(QStringLiteral("Mitglied 12, IBAN DE02120300000000202051"));
    test::UmaskScope umask(022);
    prompter.expectFile(dir.filePath(QStringLiteral("brief")));
    ASSERT_TRUE(frame.FileSave());
    // A umask of 022 would leave a new file at 0644; 0600 shows the editor sets the mode itself.
    EXPECT_EQ(test::modeOf(frame.fileName()), 0600);
}

TEST_F(RichTextEditorTest, ANameTheExtensionCompletesAsksBeforeOverwriting)
{
    const QString existing = dir.filePath(QStringLiteral("brief.RTF"));
    // An existing, empty brief.RTF that the name typed without extension will resolve to.
    QFile(existing).open(QIODevice::WriteOnly);
    type(QStringLiteral("Neu"));
    prompter.expectFile(dir.filePath(QStringLiteral("brief")));
    prompter.expectQuestion(Answer::No);
    // No to the overwrite question makes FileSaveAs fail and leaves the existing file empty.
    EXPECT_FALSE(frame.FileSaveAs());
    EXPECT_TRUE(prompter.questions().last().startsWith(QStringLiteral("OK für Überschreiben")));
    EXPECT_TRUE(fileText(existing).isEmpty());
}

TEST_F(RichTextEditorTest, CancellingTheSaveCheckLeavesTextAndFileUntouched)
{
    const QString path = dir.filePath(QStringLiteral("alt.txt"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("Gartenordnung");
    }
    frame.LoadFile(path);
    EXPECT_TRUE(frame.isFileWork());
    type(QStringLiteral("Geändert: "));
    // Cancel to the save question must keep the text, the file name and the file on disk.
    prompter.expectQuestion(Answer::Cancel);
    frame.FileNew();
    EXPECT_EQ(frame.Editor()->toPlainText(), QStringLiteral("Geändert: Gartenordnung"));
    EXPECT_EQ(frame.fileName(), path);
    EXPECT_EQ(fileText(path), QStringLiteral("Gartenordnung"));
    EXPECT_TRUE(prompter.questions().last().startsWith(QStringLiteral("Änderungen speichern unter ")));

    prompter.expectQuestion(Answer::Cancel);
    // Cancel stops before the file chooser, so no file answer is queued or needed.
    frame.FileOpen();  // the save check comes before the file chooser
    EXPECT_TRUE(prompter.allAnswersUsed());
    EXPECT_EQ(frame.Editor()->toPlainText(), QStringLiteral("Geändert: Gartenordnung"));

    // "Nein" drops the change.
    prompter.expectQuestion(Answer::No);
    // No discards the change; the editor empties and the name returns to Untitled.
    frame.FileNew();
    EXPECT_TRUE(frame.Editor()->toPlainText().isEmpty());
    EXPECT_EQ(frame.fileName(), QStringLiteral("Untitled"));
    EXPECT_EQ(fileText(path), QStringLiteral("Gartenordnung"));
}

TEST_F(RichTextEditorTest, FormattingActsOnTheSelectionAndTheStatusFollows)
{
    type(QStringLiteral("Vorstand"));
    QTextCursor cursor = frame.Editor()->textCursor();
    // Selects the whole block, so the formatting below applies to all of it.
    cursor.select(QTextCursor::BlockUnderCursor);
    frame.Editor()->setTextCursor(cursor);
    frame.action(QStringLiteral("Bold"))->trigger();
    frame.sizeBox()->setValue(14);
    frame.action(QStringLiteral("AlignCenter"))->trigger();
    frame.action(QStringLiteral("Bullets"))->trigger();

    const QTextBlock block = frame.Editor()->document()->firstBlock();
    const QTextCharFormat format = block.begin().fragment().charFormat();
    EXPECT_EQ(format.fontWeight(), QFont::Bold);
    EXPECT_EQ(format.fontPointSize(), 14);
    EXPECT_EQ(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_NE(block.textList(), nullptr);
    EXPECT_EQ(frame.findChild<QLabel*>(QStringLiteral("ModifiedPanel"))->text(), QStringLiteral("Modified"));
    cursor.clearSelection();
    cursor.movePosition(QTextCursor::End);
    frame.Editor()->setTextCursor(cursor);
    EXPECT_EQ(frame.findChild<QLabel*>(QStringLiteral("PositionPanel"))->text(), QStringLiteral("Zeile:   1   Spalte:   9"));
}

TEST_F(RichTextEditorTest, TheRulerSetsTheParagraphsIndents)
{
    type(QStringLiteral("Eingerückt"));
    RtfRuler* ruler = frame.Ruler();
    // A width is needed for the marks to have pixel positions.
    ruler->resize(500, ruler->height());
    const int left = ruler->markPosition(RtfRuler::Mark::Left);
    const int first = ruler->markPosition(RtfRuler::Mark::FirstLine);
    // Without indents the first-line mark stands on the left mark.
    EXPECT_EQ(left, first);
    // Dragging the first-line mark indents the first line only.
    ruler->pressAt(first);
    // Moving the first-line mark 30 pixels gives a first-line indent of 30 and keeps the left
    // margin at 0.
    ruler->releaseAt(first + 30);
    QTextBlockFormat format = frame.Editor()->document()->firstBlock().blockFormat();
    EXPECT_EQ(format.textIndent(), 30);
    EXPECT_EQ(format.leftMargin(), 0);
    // The right mark moves the right indent.
    const int right = ruler->markPosition(RtfRuler::Mark::Right);
    ruler->pressAt(right);
    // Moving the right mark 40 pixels inward gives a right margin of 40, and the first-line indent
    // stays.
    ruler->releaseAt(right - 40);
    format = frame.Editor()->document()->firstBlock().blockFormat();
    EXPECT_EQ(format.rightMargin(), 40);
    EXPECT_EQ(format.textIndent(), 30);
}

} // namespace
} // namespace qel
