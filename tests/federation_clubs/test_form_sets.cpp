// Invoice form sets: the report per type, the footer's lines, copies, the due date in days
// or as a date, the logo and the sender text, on a real database.

#include "TestAppContext.h"
#include "TestDatabase.h"

#include "federation_clubs/FormSets.h"
#include "federation_clubs/ui/FormSetPage.h"
#include "federation_clubs/ui/TfFormSetMask.h"
#include "foundation/FormTestSupport.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/richtext/RtfReader.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/widgets/controls/TNSQLComboBox.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"
#include "reports/ui/TfrmRTEditor.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace qel {
namespace {

using Answer = Prompter::Answer;

// M1 and M2 both map to the reminder report of their level, and R maps to the invoice report; the
// level only changes the VB_ or VE_ prefix.
TEST(FormSets, ReportOfEachType)
{
    const struct {
        FormSetLevel level;
        const char* typ;
        const char* file;
    } cases[] = {
        {FormSetLevel::Federation, "R", "VB_Rechnung"}, {FormSetLevel::Federation, "M1", "VB_Mahnung"},
        {FormSetLevel::Federation, "M2", "VB_Mahnung"}, {FormSetLevel::Club, "R", "VE_Rechnung"},
        {FormSetLevel::Club, "M1", "VE_Mahnung"},       {FormSetLevel::Club, "M2", "VE_Mahnung"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormFileOfType(c.level, QString::fromLatin1(c.typ)), QString::fromLatin1(c.file)) << c.typ;
}

// Traced from the cases: CRLF becomes LF and trailing empty lines go. Leading empty lines are
// dropped only while more than five lines remain, so seven lines lose their two leading blanks,
// and four keep theirs.
TEST(FormSets, FooterLines)
{
    const struct {
        const char* footer;
        const char* expected;
    } cases[] = {
        {"Text\n\n", "Text"},
        {"\n\nA\nB\nC\nD\nE", "A\nB\nC\nD\nE"},
        {"\nA\nB\nC\n", "\nA\nB\nC"},  // five lines or fewer keep their leading empty line
        {"A\r\nB\r\n\r\n", "A\nB"},
        {"\n\n\n", ""},
        {"Nur eine Zeile", "Nur eine Zeile"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrimFooterLines(QString::fromUtf8(c.footer)), QString::fromUtf8(c.expected)) << c.footer;
}

TEST(FormSets, CopyNamesAndPaymentTerms)
{
    EXPECT_EQ(CopiedFormSetName(QStringLiteral("Standard")), QStringLiteral("Standard-Kopie"));
    // With a limit of 40, the 38 characters plus "-Kopie" would make 44. The name is cut to 34
    // characters so the result is exactly 40.
    EXPECT_EQ(CopiedFormSetName(QString(38, u'x'), 40), QString(34, u'x') + QStringLiteral("-Kopie"));
    // A conflict needs both a nonzero day count and a date. Zero days or an empty date gives an
    // empty string, which means no conflict.
    EXPECT_TRUE(PaymentTermConflict(14, QDate(2024, 3, 1)).startsWith(QStringLiteral("Bitte")));
    EXPECT_TRUE(PaymentTermConflict(0, QDate(2024, 3, 1)).isEmpty());
    EXPECT_TRUE(PaymentTermConflict(14, Value()).isEmpty());
    EXPECT_TRUE(PaymentTermConflict(Value(), Value()).isEmpty());
    // The size is written with a dot as the thousands separator.
    EXPECT_TRUE(LogoSizeQuestion(150001).contains(QStringLiteral("Ihre Datei hat eine Größe von 150.001 Byte.\n\nTrotzdem weiter?")));
}

// A PNG file of exactly `size` bytes (padding after the image's end is ignored by readers).
QString pngOfSize(const QTemporaryDir& dir, const QString& name, qint64 size)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Pads the encoded image with zero bytes up to size, so size must not be smaller than the
    // encoded PNG.
    bytes.append(QByteArray(int(size - bytes.size()), '\0'));
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// Fixture with federation 1 and club 5 as owners of the form sets. Each test builds one
// FormSetPage through page() and drives its dialog through a callback.
class FormSetTest : public test::DatabaseTest {
protected:
    FormSetTest()
    {
        exec("insert into T_VERBAND (ID_VB, VERBAND) values (1, 'Landesverband')");
        exec("insert into T_VEREINE (ID_VE, VEREIN) values (5, 'Eins')");
        // The cases make their own sets; the delivered ones would only stand beside them.
        exec("delete from T_VB_REFORM");
        // The owner records are loaded once here; a test that changes them in SQL must call
        // refresh(), as the club preset test does.
        federation = CreateIBClientDataSet(db(), "select * from T_VERBAND", {}, "T_VERBAND");
        club = CreateIBClientDataSet(db(), "select * from T_VEREINE where ID_VE = 5", {}, "T_VEREINE");
    }
    void exec(const char* sql, const db::Params& params = {})
    {
        ASSERT_TRUE(ExecuteIBSQL(db(), QString::fromUtf8(sql), params));
    }
    Value setValue(const char* table, const char* column, const char* name)
    {
        return GetIBSQLResult(db(), QString::fromLatin1(column),
                              QStringLiteral("select %1 from %2 where FORMULAR = ?")
                                  .arg(QString::fromLatin1(column), QString::fromLatin1(table)),
                              {QString::fromUtf8(name)});
    }
    // Binds the owner record set and builds the page with a key function that returns 1 for the
    // federation and 5 for the club, matching the constructor's rows. The binding is kept in the
    // fixture so it stays alive while the page uses it. Each call replaces it.
    std::unique_ptr<FormSetPage> page(FormSetLevel level, std::function<int(TfFormSetMask&)> drive)
    {
        RecordSet& owner = level == FormSetLevel::Federation ? *federation : *club;
        ownerBinding = std::make_unique<FormBinding>(owner);
        const int key = level == FormSetLevel::Federation ? 1 : 5;
        auto p = std::make_unique<FormSetPage>(level, context, *ownerBinding, [key] { return key; });
        // The page hands its dialog to drive, cast to TfFormSetMask, and takes drive's return
        // value as the dialog result.
        p->dialogRunner = [drive](QDialog& d) { return drive(static_cast<TfFormSetMask&>(d)); };
        // enter() loads the page before the test uses its grid or boxes.
        p->enter();
        return p;
    }
    // Presses OK and returns the result, which counts as accepted only if the dialog's checks
    // passed.
    static int ok(TfFormSetMask& dialog)
    {
        dialog.okCancel()->ok();
        return dialog.result();
    }

    test::TestAppContext context{db()};
    ScopedPrompter scoped{context.scriptedPrompter()};
    std::unique_ptr<RecordSet> federation;
    std::unique_ptr<RecordSet> club;
    std::unique_ptr<FormBinding> ownerBinding;
    QTemporaryDir dir;
};

TEST_F(FormSetTest, TheDatabaseFillsAMissingReportFromTheType)
{
    // None of these inserts gives FORMFILE; the values checked below come from the database
    // filling it by TYP.
    exec("insert into T_VB_REFORM (ID_VB, FORMULAR, TYP) values (1, 'Rechnung', 'R')");
    exec("insert into T_VB_REFORM (ID_VB, FORMULAR, TYP) values (1, 'Mahnung', 'M2')");
    exec("insert into T_VE_REFORM (ID_VE, FORMULAR, TYP) values (5, 'Mahnung', 'M1')");
    EXPECT_EQ(setValue("T_VB_REFORM", "FORMFILE", "Rechnung").toString(), QStringLiteral("VB_Rechnung"));
    EXPECT_EQ(setValue("T_VB_REFORM", "FORMFILE", "Mahnung").toString(), QStringLiteral("VB_Mahnung"));
    EXPECT_EQ(setValue("T_VE_REFORM", "FORMFILE", "Mahnung").toString(), QStringLiteral("VE_Mahnung"));
}

TEST_F(FormSetTest, ANewSetTakesItsReportFromTheChosenType)
{
    auto p = page(FormSetLevel::Club, [](TfFormSetMask& dialog) {
        dialog.binding().setValue(QStringLiteral("FORMULAR"), QStringLiteral("Erste Mahnung"));
        test::pickEntry(dialog.typeBox(), dialog.typeBox()->findText(QStringLiteral("M1")));
        return ok(dialog);
    });
    // The grid's insert action opens the dialog for a new set and saves it on OK.
    p->grid()->navigatorAction(QStringLiteral("insert"))->trigger();
    EXPECT_EQ(setValue("T_VE_REFORM", "TYP", "Erste Mahnung").toString(), QStringLiteral("M1"));
    EXPECT_EQ(setValue("T_VE_REFORM", "FORMFILE", "Erste Mahnung").toString(), QStringLiteral("VE_Mahnung"));
    // ID_VE comes from the page's key function, not from the dialog.
    EXPECT_EQ(setValue("T_VE_REFORM", "ID_VE", "Erste Mahnung").toInt(), 5);
}

TEST_F(FormSetTest, ACopyCarriesEveryValueUnderTheNameWithKopie)
{
    const QByteArray logo = QByteArray("\x89PNG-logo", 9);
    exec("insert into T_VB_REFORM (ID_VB, FORMULAR, TYP, TITEL, ZZTAGE, FUSSTEXT, LOGO) "
         "values (1, 'Standard', 'M1', 'Mahnung', 14, 'Fuß', ?)",
         {Value::bytes(logo)});
    QString shownName;
    auto p = page(FormSetLevel::Federation, [&](TfFormSetMask& dialog) {
        shownName = dialog.binding().value(QStringLiteral("FORMULAR")).toString();
        return ok(dialog);
    });
    // The copy asks one question before opening the dialog; Yes lets it go on.
    context.scriptedPrompter().expectQuestion(Answer::Yes);
    p->copyFormSet();

    // The dialog already shows the derived name when it opens.
    EXPECT_EQ(shownName, QStringLiteral("Standard-Kopie"));
    EXPECT_EQ(GetIBSQLResult(db(), "N", "select count(*) as N from T_VB_REFORM").toInt(), 2);
    EXPECT_EQ(setValue("T_VB_REFORM", "TYP", "Standard-Kopie").toString(), QStringLiteral("M1"));
    EXPECT_EQ(setValue("T_VB_REFORM", "FORMFILE", "Standard-Kopie").toString(), QStringLiteral("VB_Mahnung"));
    EXPECT_EQ(setValue("T_VB_REFORM", "TITEL", "Standard-Kopie").toString(), QStringLiteral("Mahnung"));
    EXPECT_EQ(setValue("T_VB_REFORM", "ZZTAGE", "Standard-Kopie").toInt(), 14);
    EXPECT_EQ(setValue("T_VB_REFORM", "FUSSTEXT", "Standard-Kopie").toString(), QStringLiteral("Fuß"));
    // The logo bytes are carried over unchanged.
    EXPECT_EQ(setValue("T_VB_REFORM", "LOGO", "Standard-Kopie").toBytes(), logo);
    // The new name is offered as the current reminder form.
    EXPECT_GE(p->reminderFormBox()->findText(QStringLiteral("Standard-Kopie")), 0);
}

TEST_F(FormSetTest, NoToTheCopyQuestionCopiesNothing)
{
    exec("insert into T_VE_REFORM (ID_VE, FORMULAR, TYP) values (5, 'Standard', 'R')");
    bool opened = false;
    auto p = page(FormSetLevel::Club, [&](TfFormSetMask& d) {
        opened = true;
        return d.result();
    });
    context.scriptedPrompter().expectQuestion(Answer::No);
    p->copyFormSet();
    // With No, the dialog never opens and the table keeps its single row.
    EXPECT_FALSE(opened);
    EXPECT_EQ(GetIBSQLResult(db(), "N", "select count(*) as N from T_VE_REFORM").toInt(), 1);
}

TEST_F(FormSetTest, DaysAndADueDateExcludeEachOther)
{
    exec("insert into T_VB_REFORM (ID_VB, FORMULAR, TYP) values (1, 'Standard', 'R')");
    auto p = page(FormSetLevel::Federation, [&](TfFormSetMask& dialog) {
        FormBinding& b = dialog.binding();
        b.setValue(QStringLiteral("ZZTAGE"), 14);
        // The leave handlers enforce exclusion: leaving the date field clears the days to 0, and
        // leaving the days field clears the date.
        dialog.leaveDays();
        b.setValue(QStringLiteral("ZZIELDATUM"), QDate(2024, 3, 1));
        dialog.leaveDate();
        EXPECT_EQ(b.value(QStringLiteral("ZZTAGE")).toInt(), 0);
        EXPECT_EQ(b.value(QStringLiteral("ZZIELDATUM")).toDate(), QDate(2024, 3, 1));
        b.setValue(QStringLiteral("ZZTAGE"), 30);
        dialog.leaveDays();
        EXPECT_TRUE(b.value(QStringLiteral("ZZIELDATUM")).isEmpty());
        // Both typed without leaving the fields: refused before the save.
        b.setValue(QStringLiteral("ZZIELDATUM"), QDate(2024, 4, 1));
        // Both values are set with no leave handler run in between, so OK is refused with the
        // payment-term message and the dialog stays open.
        dialog.okCancel()->ok();
        EXPECT_FALSE(dialog.okCancel()->accepted());
        EXPECT_TRUE(context.scriptedPrompter().lastMessage().text.startsWith(QStringLiteral("Bitte geben Sie das Zahlungsziel")));
        // With the date cleared, OK passes and 30 days are saved without a date.
        b.setValue(QStringLiteral("ZZIELDATUM"), Value());
        return ok(dialog);
    });
    p->editFormSet();
    EXPECT_EQ(setValue("T_VB_REFORM", "ZZTAGE", "Standard").toInt(), 30);
    EXPECT_TRUE(setValue("T_VB_REFORM", "ZZIELDATUM", "Standard").isEmpty());
}

TEST_F(FormSetTest, TheFooterLosesItsEmptyLinesWhenLeft)
{
    exec("insert into T_VE_REFORM (ID_VE, FORMULAR, TYP) values (5, 'Standard', 'R')");
    auto p = page(FormSetLevel::Club, [&](TfFormSetMask& dialog) {
        dialog.binding().setValue(QStringLiteral("FUSSTEXT"), QStringLiteral("Zahlbar bis [DATUM]\n\n"));
        // Leaving the footer trims it with TrimFooterLines, so the two trailing newlines are gone
        // before saving.
        dialog.leaveFooter();
        return ok(dialog);
    });
    p->editFormSet();
    EXPECT_EQ(setValue("T_VE_REFORM", "FUSSTEXT", "Standard").toString(), QStringLiteral("Zahlbar bis [DATUM]"));
}

TEST_F(FormSetTest, LogoSizesAndFormats)
{
    exec("insert into T_VB_REFORM (ID_VB, FORMULAR, TYP) values (1, 'Standard', 'R')");
    const QString exact = pngOfSize(dir, QStringLiteral("exakt.png"), 150000);
    const QString above = pngOfSize(dir, QStringLiteral("gross.png"), 150001);
    const QString metafile = dir.filePath(QStringLiteral("logo.emf"));
    {
        QFile file(metafile);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(" EMF", 4) + QByteArray(200, '\x01'));
    }
    ScriptedPrompter& prompter = context.scriptedPrompter();
    auto p = page(FormSetLevel::Federation, [&](TfFormSetMask& dialog) {
        // Exactly 150,000 bytes: taken without a question.
        prompter.expectFile(exact);
        dialog.loadLogo();
        EXPECT_TRUE(prompter.allAnswersUsed());
        EXPECT_EQ(dialog.binding().value(QStringLiteral("LOGO")).toBytes().size(), 150000);
        // One byte more asks; "Nein" keeps the logo there was.
        prompter.expectFile(above);
        // The size question shows 150.001 Byte; answering No keeps the earlier logo.
        prompter.expectQuestion(Answer::No);
        dialog.loadLogo();
        EXPECT_EQ(dialog.binding().value(QStringLiteral("LOGO")).toBytes().size(), 150000);
        EXPECT_TRUE(prompter.questions().last().contains(QStringLiteral("150.001 Byte")));
        // A Windows metafile is refused with a message.
        prompter.expectFile(metafile);
        // A file that cannot be read as an image is refused with a message, and the previous logo
        // stays.
        dialog.loadLogo();
        EXPECT_TRUE(prompter.lastMessage().text.startsWith(QStringLiteral("Das Bild logo.emf kann nicht gelesen werden.")));
        EXPECT_EQ(dialog.binding().value(QStringLiteral("LOGO")).toBytes().size(), 150000);
        return ok(dialog);
    });
    p->editFormSet();
    // Only the first logo reaches the database.
    EXPECT_EQ(setValue("T_VB_REFORM", "LOGO", "Standard").toBytes().size(), 150000);
}

TEST_F(FormSetTest, TheSenderIsStoredAsRichText)
{
    exec("insert into T_VE_REFORM (ID_VE, FORMULAR, TYP, ABSENDER) values (5, 'Standard', 'R', ?)",
         {QStringLiteral("{\\rtf1\\ansi {\\b Verein S\\'fcd}\\par}")});
    QString shown;
    auto p = page(FormSetLevel::Club, [&](TfFormSetMask& dialog) {
        // The sender is edited in the rich-text editor's QTextEdit, which shows the stored text
        // decoded.
        QTextEdit* editor = dialog.senderEditor()->Editor();
        shown = editor->toPlainText();
        QTextCursor cursor(editor->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock();
        cursor.insertText(QStringLiteral("Gartenstraße 1"));
        return ok(dialog);
    });
    p->editFormSet();

    EXPECT_EQ(shown, QStringLiteral("Verein Süd"));
    const QString stored = setValue("T_VE_REFORM", "ABSENDER", "Standard").toString();
    // The edited text is saved back as RTF, not plain text. Reading it back keeps both paragraphs
    // and the bold first fragment.
    EXPECT_TRUE(richtext::isRtf(stored)) << qPrintable(stored);
    QTextDocument document;
    richtext::readRtf(stored, document);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("Verein Süd\nGartenstraße 1"));
    EXPECT_EQ(document.begin().begin().fragment().charFormat().fontWeight(), QFont::Bold);
}

TEST_F(FormSetTest, AnUnchangedSenderStaysAsStored)
{
    const QString foreign = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\*\\generator X;}\\f0 Absender\\par}");
    exec("insert into T_VE_REFORM (ID_VE, FORMULAR, TYP, ABSENDER) values (5, 'Standard', 'R', ?)", {foreign});
    // Only the title changes; the sender editor is left alone.
    auto p = page(FormSetLevel::Club, [&](TfFormSetMask& dialog) {
        dialog.binding().setValue(QStringLiteral("TITEL"), QStringLiteral("Rechnung"));
        return ok(dialog);
    });
    p->editFormSet();
    EXPECT_EQ(setValue("T_VE_REFORM", "TITEL", "Standard").toString(), QStringLiteral("Rechnung"));
    // An unedited sender is written back exactly as stored, not re-encoded by the editor.
    EXPECT_EQ(setValue("T_VE_REFORM", "ABSENDER", "Standard").toString(), foreign);
}

TEST_F(FormSetTest, NoPresetEmptiesTheCurrentFormOfTheClub)
{
    exec("insert into T_VE_REFORM (ID_VE, FORMULAR, TYP) values (5, 'Standard', 'R')");
    exec("update T_VEREINE set REFORMULAR = 'Standard', MAHNFORMULAR = 'Standard' where ID_VE = 5");
    // The update went through SQL after the club record set was loaded, so the record set must be
    // refreshed to see it.
    club->refresh();
    auto p = page(FormSetLevel::Club, [](TfFormSetMask& d) { return d.result(); });
    // The owner record goes into edit so that clicking the preset button can write to it.
    ownerBinding->edit();
    p->innerPages()->setCurrentIndex(1);
    EXPECT_EQ(p->invoiceFormBox()->currentText(), QStringLiteral("Standard"));
    p->noInvoicePreset()->click();
    // Only the invoice form is cleared, and only in the club record, not in the database; the
    // reminder form is untouched.
    EXPECT_TRUE(club->value(QStringLiteral("REFORMULAR")).isEmpty());
    EXPECT_EQ(club->value(QStringLiteral("MAHNFORMULAR")).toString(), QStringLiteral("Standard"));
}

// The reminder name holds an M1 and an M2 set side by side: the dialog saves a second set under
// the name with the other type, and edits, copies and deletes each one by its name and type.
TEST_F(FormSetTest, OneNameHoldsASetPerTypeThatTheDialogSavesEditsCopiesAndDeletesApart)
{
    exec("insert into T_VE_REFORM (ID_VE, FORMULAR, TYP, TITEL) values (5, 'Mahnung', 'M1', 'Erste')");
    const auto title = [&](const char* name, const char* type) {
        return GetIBSQLResult(db(), "TITEL", "select TITEL from T_VE_REFORM where FORMULAR = ? and TYP = ?",
                              {QString::fromUtf8(name), QString::fromLatin1(type)})
            .toString();
    };
    // The page's runner calls through step, captured by reference, so each action runs whatever
    // step holds at that moment.
    std::function<int(TfFormSetMask&)> step;
    auto p = page(FormSetLevel::Club, [&](TfFormSetMask& dialog) { return step(dialog); });
    RecordSet& sets = p->grid()->CD();

    step = [&](TfFormSetMask& dialog) {
        dialog.binding().setValue(QStringLiteral("FORMULAR"), QStringLiteral("Mahnung"));
        test::pickEntry(dialog.typeBox(), dialog.typeBox()->findText(QStringLiteral("M2")));
        dialog.binding().setValue(QStringLiteral("TITEL"), QStringLiteral("Zweite"));
        return ok(dialog);
    };
    // Saving a second set under "Mahnung" with type M2 adds a row beside the M1 set instead of
    // replacing it.
    p->grid()->navigatorAction(QStringLiteral("insert"))->trigger();
    EXPECT_EQ(title("Mahnung", "M1"), QStringLiteral("Erste"));
    EXPECT_EQ(title("Mahnung", "M2"), QStringLiteral("Zweite"));
    EXPECT_EQ(GetIBSQLResult(db(), "F", "select FORMFILE as F from T_VE_REFORM where TYP = 'M2'").toString(),
              QStringLiteral("VE_Mahnung"));
    ASSERT_EQ(sets.value(QStringLiteral("TYP")).toString(), QStringLiteral("M2")) << "the saved set stays current";

    QString shownType;
    step = [&](TfFormSetMask& dialog) {
        shownType = dialog.typeBox()->currentText();
        dialog.binding().setValue(QStringLiteral("TITEL"), QStringLiteral("Zweite Mahnung"));
        return ok(dialog);
    };
    // Editing opens the current M2 set and changes only its title.
    p->editFormSet();
    EXPECT_EQ(shownType, QStringLiteral("M2"));
    EXPECT_EQ(title("Mahnung", "M1"), QStringLiteral("Erste"));
    EXPECT_EQ(title("Mahnung", "M2"), QStringLiteral("Zweite Mahnung"));

    // Both sets copied: the copies keep their types under the one new name.
    step = [&](TfFormSetMask& dialog) { return ok(dialog); };
    for (const char* type : {"M2", "M1"}) {
        // Each set is located by name and type before its copy, so each copy starts from the set
        // meant.
        ASSERT_TRUE(sets.locate({QStringLiteral("FORMULAR"), QStringLiteral("TYP")},
                                {QStringLiteral("Mahnung"), QString::fromLatin1(type)}));
        context.scriptedPrompter().expectQuestion(Answer::Yes);
        p->copyFormSet();
    }
    EXPECT_EQ(title("Mahnung-Kopie", "M1"), QStringLiteral("Erste"));
    EXPECT_EQ(title("Mahnung-Kopie", "M2"), QStringLiteral("Zweite Mahnung"));
    // Each name is offered once as the current reminder form.
    EXPECT_EQ(p->reminderFormBox()->count(), 2);

    // Deleting the M2 set leaves the M1 set of the name.
    ASSERT_TRUE(sets.locate({QStringLiteral("FORMULAR"), QStringLiteral("TYP")},
                            {QStringLiteral("Mahnung"), QStringLiteral("M2")}));
    sets.deleteRow();
    // leave() writes the pending delete. The remaining three rows are "Mahnung" M1 and both
    // copies.
    ASSERT_TRUE(p->leave());
    EXPECT_EQ(title("Mahnung", "M1"), QStringLiteral("Erste"));
    EXPECT_EQ(GetIBSQLResult(db(), "N", "select count(*) as N from T_VE_REFORM").toInt(), 3);
}

} // namespace
} // namespace qel
