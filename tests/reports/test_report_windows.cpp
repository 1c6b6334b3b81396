// The report windows headless: the preview of a three-page report with navigation, find and
// export; the template window listing, editing and copying definitions; the form chooser.

#include "ReportTestSupport.h"
#include "TestAppContext.h"
#include "TestDatabase.h"

#include "foundation/config/AppState.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"
#include "reports/ReportRenderer.h"
#include "reports/ReportStore.h"
#include "reports/TQELR.h"
#include "reports/ui/TfFR_ReportMask.h"
#include "reports/ui/TfFR_Reports.h"
#include "reports/ui/TfPreview.h"
#include "reports/ui/TfReformAuswahl.h"
#include "reports/ui/TfReportDesigner.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::test;

namespace {

// Runs `action` on the modal dialog of type T as soon as it shows.
template <typename T>
void onModal(std::function<void(T&)> action)
{
    // singleShot(0) defers the search until an event loop runs, which first happens inside the
    // exec of the dialog the test is about to open, so the action must be registered before the
    // blocking call. The lambda then polls up to 100 times, processing events between tries, so a
    // dialog that becomes modal a little later is still caught. Each call handles one dialog; a
    // dialog opened from inside another needs its own call from within the outer action.
    QTimer::singleShot(0, [action] {
        for (int i = 0; i < 100; ++i) {
            // qobject_cast yields null both when no modal widget is active and when it is of
            // another type, so either case keeps the loop waiting.
            if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
                action(*dialog);
                return;
            }
            QApplication::processEvents();
        }
        ADD_FAILURE() << "kein Dialog";
    });
}

// Builds a one-column list of 150 rows; the preview tests rely on these rows filling exactly three
// pages.
reports::PreparedReport threePages()
{
    std::vector<VarArray> rows;
    for (int i = 1; i <= 150; ++i)
        rows.push_back({QStringLiteral("Zeile %1").arg(i)});
    // Static so the pointer handed to layout stays valid after the function returns; each call
    // overwrites the rows of the previous one.
    static RecordData data;
    // The single field TEXT is the one the column definition reads through field="TEXT" from the
    // dataset frxTab.
    data = makeRows({"TEXT"}, rows);
    return layout(QStringLiteral("<report><table name=\"L\" dataset=\"frxTab\"><column title=\"Text\" field=\"TEXT\" width=\"60\"/></table></report>"),
                  &data);
}

// The captions (texts without expressions: labels, column titles, sum labels, the titles the
// program may replace) of a definition whose box holds one line but whose text needs more:
// it would wrap mid-word or be cut off. A box that can grow or holds two lines is left alone,
// as its text may wrap as designed. Fonts are resolved as the layout resolves them.
QStringList captionsWiderThanTheirBox(const reports::ReportDefinition& def)
{
    QStringList found;
    for (const reports::BandDef& band : def.bands)
        for (const reports::ObjectDef& o : band.objects) {
            // Only fixed-height text objects with visible text can overflow; growable boxes and
            // blank ones are skipped.
            if (o.kind != reports::ObjectKind::Text || o.canGrow || o.text.trimmed().isEmpty())
                continue;
            // A literal text holding '[' carries an expression whose printed width depends on
            // data, so it is not a caption; data-bound texts are still measured.
            if (!o.textIsData && o.text.contains(u'['))
                continue;
            // Starts from the page font and overlays only what the object sets: an empty family, a
            // size of 0 or less, or bold and italic below 0 mean inherit. Example: page font 10 pt
            // not bold, object size 8 and bold -1 gives 8 pt not bold.
            reports::FontDef font = def.page.font;
            if (!o.font.family.isEmpty())
                font.family = o.font.family;
            if (o.font.size > 0)
                font.size = o.font.size;
            if (o.font.bold >= 0)
                font.bold = o.font.bold;
            if (o.font.italic >= 0)
                font.italic = o.font.italic;
            // The height of a single "X" without wrapping is the reference for one line in this
            // font and width.
            const double oneLine = reports::textHeightMm(QStringLiteral("X"), font, o.width, false);
            // A box at least two lines tall is allowed to wrap, so it is not reported.
            if (o.height >= 2 * oneLine)
                continue;
            // Wrapped height above one line, with 0.01 mm tolerance for rounding, means the
            // caption breaks or is cut; the entry names text, definition line and width.
            if (reports::textHeightMm(o.text, font, o.width, true) > oneLine + 0.01)
                found << QStringLiteral("%1 (Zeile %2, %3 mm)").arg(o.text).arg(o.line).arg(o.width);
        }
    return found;
}

} // namespace

TEST(ReportWindows, PreviewNavigatesFindsAndExports)
{
    ScriptedPrompter prompter;
    // The same scripted prompter is scoped and handed to the preview, so the messages checked
    // below end up in it.
    ScopedPrompter scope(prompter);
    reports::TfPreview preview(threePages(), prompter);
    // The preview lives on the stack; deletion on close would free stack memory.
    preview.setAttribute(Qt::WA_DeleteOnClose, false);
    preview.show();
    ASSERT_EQ(preview.pages().pageCount(), 3);
    EXPECT_EQ(preview.currentPage(), 0);
    preview.nextPage();
    preview.nextPage();
    // Three steps from page 0 end on page 2, so stepping past the last page stays there.
    preview.nextPage();
    EXPECT_EQ(preview.currentPage(), 2);
    preview.firstPage();
    // With 150 rows over three pages, row 120 sits on the third page, and a hit moves the preview
    // to the page holding it even after firstPage.
    EXPECT_TRUE(preview.find(QStringLiteral("Zeile 120")));
    EXPECT_EQ(preview.currentPage(), 2);
    // A failed search reports through the prompter instead of returning silently.
    EXPECT_FALSE(preview.find(QStringLiteral("Zeile 999")));
    EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("Nichts gefunden"));
    preview.setZoom(150);
    EXPECT_EQ(preview.zoomPercent(), 150);

    QTemporaryDir dir;
    preview.setSuggestedFile(dir.filePath(QStringLiteral("Liste.pdf")));
    // Queues the answer the file chooser returns; it matches the suggested file.
    prompter.expectFile(dir.filePath(QStringLiteral("Liste.pdf")));
    ASSERT_TRUE(preview.savePdf());
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Liste.pdf"))));
    // pdfinfo is optional; the page count of the PDF is checked only where it is installed.
    if (!QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) {
        const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {dir.filePath(QStringLiteral("Liste.pdf"))}));
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))));
    }
    // The answer has no extension; the check below shows the export completes it to .xlsx.
    prompter.expectFile(dir.filePath(QStringLiteral("Liste")));
    ASSERT_TRUE(preview.exportAs(reports::ReportExportFormat::Xlsx));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Liste.xlsx"))));
    // An empty answer, as from a cancelled file chooser, makes the export return false and write
    // nothing.
    prompter.expectFile(std::nullopt);
    EXPECT_FALSE(preview.exportAs(reports::ReportExportFormat::Csv));
    // Fails if any queued answer was never asked for.
    EXPECT_TRUE(prompter.allAnswersUsed());
}

class TemplateWindow : public DatabaseTest {
protected:
    // Members are built in declaration order: the temporary folder first, then the context, then
    // the scope that takes the context's prompter, so the constructor body can use all three.
    TemplateWindow() : m_context(db()), m_scope(m_context.scriptedPrompter())
    {
        // The report folder is the temporary folder, with a trailing slash, so files written by
        // the tests vanish with it.
        m_context.state().paths.F_ReportPath = m_reports.path() + u'/';
        m_context.state().CurrentUser = QStringLiteral("TEST");
        // Embedded mode is what makes the mask show the note the edit test checks.
        m_context.state().conn.embedmode = true;
    }
    int count(const QString& where)
    {
        // The condition is appended to the SQL text as given; callers pass fixed literals only.
        return GetIBSQLResult(db(), QStringLiteral("N"), QStringLiteral("select count(*) as N from T_FR_REPORTS where ") + where).toInt();
    }

    QTemporaryDir m_reports;
    TestAppContext m_context;
    ScopedPrompter m_scope;
};

TEST_F(TemplateWindow, ListsEditsAndCopiesADefinition)
{
    // A variant of the lessor list with LFD 3 next to its shipped row with LFD 0; the copy below
    // must then take 4, one above the highest, not the next free number 1.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral(
        "insert into T_FR_REPORTS (ID_REP, LFD, REPNAME, FILENAME, DEF) values (0, 3, 'VERPAECHTER_SCHMAL', 'VP3', '<report/>')")));
    TfFR_Reports window(m_context);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    // The record set behind the window's grid; locating a row in it chooses the row the window's
    // commands act on.
    RecordSet& set = window.frame()->CD();
    ASSERT_TRUE(set.isOpen());
    ASSERT_GE(set.rowCount(), 4); // the three shipped definitions and the variant

    // Edit the shipped row: note of the embedded mode, file name normalised on OK.
    ASSERT_TRUE(set.locate(QStringLiteral("REPNAME"), QStringLiteral("PAECHTER_BODENEIGENT")));
    onModal<TfFR_ReportMask>([](TfFR_ReportMask& dialog) {
        EXPECT_TRUE(dialog.note()->text().startsWith(QStringLiteral("Das untenstehende Definitionsfeld dient nur als Basis")));
        EXPECT_TRUE(dialog.definitionEdit()->toPlainText().contains(QStringLiteral("PAECHTER_BODENEIGENT")));
        // A full path with extension; the stored FILENAME is expected as MEINE, the upper-cased
        // base name without folder and extension.
        dialog.fileNameEdit()->setText(QStringLiteral("c:/tmp/meine.fr3"));
        QLineEdit* module = dialog.findChild<QLineEdit*>(QStringLiteral("PROGMODUL"));
        module->setText(QStringLiteral("Pächterlisten"));
        // setText does not emit textEdited, so the signal is raised by hand for the handlers bound
        // to user input.
        emit module->textEdited(module->text()); // as the user's typing does
        // Accepts only when ok() passes its checks; rejecting otherwise lets exec return so the
        // test cannot hang.
        dialog.ok() ? dialog.accept() : dialog.reject();
    });
    ASSERT_TRUE(window.editCurrent());
    EXPECT_EQ(count(QStringLiteral("REPNAME = 'PAECHTER_BODENEIGENT' and FILENAME = 'MEINE' and PROGMODUL = 'Pächterlisten'")), 1);

    // Copy the lessor list whose rows have LFD 0 and 3: the copy gets 4.
    ASSERT_TRUE(set.locate(QStringLiteral("REPNAME"), QStringLiteral("VERPAECHTER_SCHMAL")));
    onModal<TfFR_ReportMask>([](TfFR_ReportMask& dialog) { dialog.ok() ? dialog.accept() : dialog.reject(); });
    ASSERT_TRUE(window.copyCurrent());
    // The copy is stored inactive, and the record set moves onto it.
    EXPECT_EQ(count(QStringLiteral("REPNAME = 'VERPAECHTER_SCHMAL' and LFD = 4 and AKTIV = 0")), 1);
    EXPECT_EQ(set.value(QStringLiteral("LFD")).toInt(), 4);

    // Cancelling the dialog of a new report leaves no row.
    const int before = count(QStringLiteral("1=1"));
    onModal<TfFR_ReportMask>([](TfFR_ReportMask& dialog) { dialog.reject(); });
    // Cancelling a new report makes insertReport return false and the row count stays the same.
    EXPECT_FALSE(window.insertReport());
    EXPECT_EQ(count(QStringLiteral("1=1")), before);

    // Renumbering keeps every row and numbers them from 1.
    window.renumberKeys();
    // After renumbering every row is found with a key between 1 and the row count.
    EXPECT_EQ(count(QStringLiteral("ID_REP between 1 and ") + QString::number(before)), before);
    // No step above may have shown a message.
    EXPECT_TRUE(m_context.scriptedPrompter().messages().isEmpty());
    window.close();
}

TEST_F(TemplateWindow, DesignerChecksTheDefinition)
{
    // A minimal valid definition: one page header with one text; no data module is given, and the
    // preview still yields one page.
    reports::TfReportDesigner designer(QStringLiteral("<report><band type=\"pageheader\" height=\"5\"><text width=\"20\" height=\"5\">A</text></band></report>"),
                                       QStringLiteral("X"), nullptr);
    EXPECT_TRUE(designer.check());
    EXPECT_EQ(designer.previewPages(), 1);
    // The unknown band type stands on the second line, which the message names along with the
    // report name.
    designer.setDefinition(QStringLiteral("<report>\n<band type=\"kopf\"/></report>"));
    EXPECT_FALSE(designer.check());
    EXPECT_EQ(designer.checkMessage(), QStringLiteral("Report X, Zeile 2: Unbekannter Bandtyp \"kopf\"."));
}

TEST_F(TemplateWindow, EveryShippedDefinitionReadsStrictlyPreviewsOnAFreshHomeAndFitsItsCaptions)
{
    // A fresh home: an empty report folder, no temporary tables.
    TQELR module(db(), m_context.tempTables(), m_context.settings(), m_context.state());
    QList<ListEntry> rows;
    // Rows with LFD 0 are the shipped definitions; each list entry carries REPNAME as text and
    // ID_REP as key.
    FillListFromSQL(db(), QStringLiteral("select REPNAME, ID_REP from T_FR_REPORTS where LFD = 0 order by REPNAME"),
                    QStringLiteral("REPNAME"), rows, QStringLiteral("ID_REP"));
    int shipped = 0;
    for (const ListEntry& row : rows) {
        const QString name = row.text.trimmed();
        const auto stored = reports::readStoredReport(db(), int(row.key));
        ASSERT_TRUE(stored.has_value()) << name.toStdString();
        const QString definition = stored->definition;
        // The trace is set after the lookup, so every failure below names the definition it
        // belongs to.
        SCOPED_TRACE(name.toStdString());
        ++shipped;
        // The strict reading must not throw for any shipped definition.
        EXPECT_NO_THROW(reports::Report::readDefinition(definition, name));
        reports::TfReportDesigner designer(definition, name, &module);
        EXPECT_TRUE(designer.check()) << designer.checkMessage().toStdString();
        EXPECT_GE(designer.previewPages(), 1);
        // No shipped caption may break or be cut inside its box.
        EXPECT_EQ(captionsWiderThanTheirBox(reports::Report::readDefinition(definition, name)), QStringList());
    }
    // At least four shipped definitions must have been checked.
    EXPECT_GE(shipped, 4);
    EXPECT_TRUE(m_context.scriptedPrompter().messages().isEmpty());
}

TEST_F(TemplateWindow, MaskStoresOnlyADefinitionThatReads)
{
    TfFR_Reports window(m_context);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    RecordSet& set = window.frame()->CD();
    ASSERT_TRUE(set.locate(QStringLiteral("REPNAME"), QStringLiteral("PAECHTER_BODENEIGENT")));
    const QString stored = set.value(QStringLiteral("DEF")).toString();
    onModal<TfFR_ReportMask>([](TfFR_ReportMask& dialog) {
        // The name of a stored row stays as the program needs it.
        EXPECT_TRUE(dialog.findChild<QLineEdit*>(QStringLiteral("REPNAME"))->isReadOnly());
        QString text = dialog.definitionEdit()->toPlainText();
        // Turning the known attribute into the unknown "can_grow" makes the definition unreadable,
        // so ok() refuses it.
        text.replace(QStringLiteral("can-grow"), QStringLiteral("can_grow"));
        dialog.definitionEdit()->setPlainText(text);
        EXPECT_FALSE(dialog.ok());
        dialog.reject();
    });
    EXPECT_FALSE(window.editCurrent());
    const auto messages = m_context.scriptedPrompter().messages();
    // Exactly one message, the reading error naming report, line and attribute.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("Report PAECHTER_BODENEIGENT, Zeile ")));
    EXPECT_TRUE(messages[0].text.endsWith(QStringLiteral(": Das Attribut \"can_grow\" ist bei <text> unbekannt.")))
        << messages[0].text.toStdString();
    // The shipped row still exists once, and its DEF is unchanged in the record set too.
    EXPECT_EQ(count(QStringLiteral("REPNAME = 'PAECHTER_BODENEIGENT' and LFD = 0")), 1);
    ASSERT_TRUE(set.locate(QStringLiteral("REPNAME"), QStringLiteral("PAECHTER_BODENEIGENT")));
    EXPECT_EQ(set.value(QStringLiteral("DEF")).toString(), stored);
    window.close();
}

// A definition nested so deep that reading it overflowed the stack (5,000 parentheses in
// 10 KB) is refused by the mask, the designer and the reading of report files, each with its
// message; the stored definition stays as it was.
TEST_F(TemplateWindow, ADefinitionNestedTooDeepIsNeverStored)
{
    // The expression sits in the text on the third line, inside brackets, nested 5,000 deep on
    // each side of the 1.
    const QString deep = QStringLiteral("<report>\n<band type=\"summary\" name=\"S\" height=\"5\">\n<text width=\"20\" "
                                        "height=\"5\">[%1]</text></band></report>")
                             .arg(QStringLiteral("(").repeated(5000) + u'1' + QStringLiteral(")").repeated(5000));
    TfFR_Reports window(m_context);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    RecordSet& set = window.frame()->CD();
    ASSERT_TRUE(set.locate(QStringLiteral("REPNAME"), QStringLiteral("PAECHTER_BODENEIGENT")));
    const int id = set.value(QStringLiteral("ID_REP")).toInt();
    const QString stored = set.value(QStringLiteral("DEF")).toString();
    onModal<TfFR_ReportMask>([&](TfFR_ReportMask& dialog) {
        dialog.definitionEdit()->setPlainText(deep);
        EXPECT_FALSE(dialog.ok());
        dialog.reject();
    });
    EXPECT_FALSE(window.editCurrent());
    const QString message = QStringLiteral("Report PAECHTER_BODENEIGENT, Zeile 3: Der Ausdruck ist zu tief verschachtelt.");
    // Checked first so that lastMessage below is not read from an empty list.
    ASSERT_FALSE(m_context.scriptedPrompter().messages().isEmpty());
    EXPECT_EQ(m_context.scriptedPrompter().lastMessage().text, message);

    reports::TfReportDesigner designer(deep, QStringLiteral("PAECHTER_BODENEIGENT"), nullptr);
    EXPECT_FALSE(designer.check());
    EXPECT_EQ(designer.checkMessage(), message);

    // A report file named after the report in the report folder, holding the same deep definition.
    QFile file(QDir(m_reports.path()).filePath(QStringLiteral("PAECHTER_BODENEIGENT.fr3")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(deep.toUtf8());
    file.close();
    QStringList missing, refused;
    // Reading from files loads nothing, lists the file under refused with the same message, not
    // under missing, and leaves the stored definition as it was.
    EXPECT_EQ(reports::readDefinitionsFromFiles(db(), {id}, m_reports.path(), &missing, &refused), 0);
    EXPECT_EQ(refused, QStringList{message});
    EXPECT_TRUE(missing.isEmpty());
    EXPECT_EQ(reports::readStoredReport(db(), id)->definition, stored);
    window.close();
}

TEST_F(TemplateWindow, NewReportStartsFromTheTemplateAndCancelDiscards)
{
    TQELR module(db(), m_context.tempTables(), m_context.settings(), m_context.state());
    // The window is made to use this module, so the designer can preview the new report.
    m_context.reportsOverride = &module;
    TfFR_Reports window(m_context);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    // The designer is a second modal opened from inside the mask, hence the inner registrations,
    // each placed before the openDesigner it answers.
    onModal<TfFR_ReportMask>([this](TfFR_ReportMask& dialog) {
        QLineEdit* name = dialog.findChild<QLineEdit*>(QStringLiteral("REPNAME"));
        EXPECT_FALSE(name->isReadOnly());
        name->setText(QStringLiteral("MEINE_LISTE"));
        emit name->textEdited(name->text());
        // A new report starts with an empty definition in the mask.
        EXPECT_TRUE(dialog.definitionEdit()->toPlainText().isEmpty());
        // "Abbrechen" in the designer: nothing taken over, nothing asked.
        onModal<reports::TfReportDesigner>([](reports::TfReportDesigner& designer) {
            // The designer opens on a template with a column header band that checks without a
            // message and previews.
            EXPECT_TRUE(designer.definition().contains(QStringLiteral("<band type=\"columnheader\"")));
            EXPECT_TRUE(designer.checkMessage().isEmpty()) << designer.checkMessage().toStdString();
            EXPECT_GE(designer.previewPages(), 1);
            // The edit is made and then rejected, so the mask must stay empty.
            designer.setDefinition(designer.definition().replace(QStringLiteral("Neuer Report"), QStringLiteral("Verworfen")));
            designer.reject();
        });
        dialog.openDesigner();
        EXPECT_TRUE(dialog.definitionEdit()->toPlainText().isEmpty());
        EXPECT_TRUE(m_context.scriptedPrompter().allAnswersUsed());
        // OK in the designer, "Ja" to the question: the template becomes the definition.
        onModal<reports::TfReportDesigner>([](reports::TfReportDesigner& designer) {
            designer.setDefinition(designer.definition().replace(QStringLiteral(">Neuer Report<"), QStringLiteral(">Meine Liste<")));
            designer.accept();
        });
        // Queues the Yes to the question asked after the designer is accepted.
        m_context.scriptedPrompter().expectQuestion(Prompter::Answer::Yes);
        dialog.openDesigner();
        EXPECT_TRUE(dialog.definitionEdit()->toPlainText().contains(QStringLiteral(">Meine Liste<")));
        dialog.ok() ? dialog.accept() : dialog.reject();
    });
    ASSERT_TRUE(window.insertReport());
    EXPECT_EQ(count(QStringLiteral("REPNAME = 'MEINE_LISTE' and DEF containing '>Meine Liste<'")), 1);
    // Opening the designer on a new report wrote the template file into the report folder.
    EXPECT_TRUE(QFileInfo::exists(QDir(m_reports.path()).filePath(QStringLiteral("template.fr3"))));
    EXPECT_TRUE(m_context.scriptedPrompter().messages().isEmpty());
    window.close();
}

TEST(ReportWindows, PageSetupChangesThePaperOfThePrint)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "poppler-utils fehlen";
    ScriptedPrompter prompter;
    reports::TfPreview preview(threePages(), prompter);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("druck.pdf"));
    // The print goes into a PDF file rather than to a printer, so pdfinfo can check it.
    preview.printer().setOutputFormat(QPrinter::PdfFormat);
    preview.printer().setOutputFileName(pdf);
    // A5 landscape without margins; in points that is about 595 by 419.5, which the pattern below
    // accepts rounded either way.
    preview.setPrinterPage(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF()));
    preview.quickPrint();
    const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {pdf}));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 4(19|20)(\\.\\d+)? pts")))) << info.toStdString();
    // The changed paper still holds all three pages.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << info.toStdString();
}

TEST(FormChooser, CaptionsFollowTheKindAndATypedNameIsKept)
{
    TfReformAuswahl reminder(nullptr);
    // The kind letter decides the window title and the label: M gives the reminder texts, R the
    // invoice texts.
    reminder.Formularart = QStringLiteral("M");
    reminder.FormShow();
    EXPECT_EQ(reminder.windowTitle(), QStringLiteral("Auswahl des Mahnformulars"));
    EXPECT_EQ(reminder.label()->text(), QStringLiteral("Mahnformular:"));
    TfReformAuswahl invoice(nullptr);
    invoice.Formularart = QStringLiteral("R");
    invoice.FormShow();
    EXPECT_EQ(invoice.windowTitle(), QStringLiteral("Auswahl des Rechnungsformulars"));
    EXPECT_EQ(invoice.label()->text(), QStringLiteral("Rechnungsformular:"));
    invoice.EReformname()->setText(QStringLiteral("Standard"));
    // Without a picker the typed name stays untouched.
    invoice.chooseForm(); // no picker: the typed name stays
    EXPECT_EQ(invoice.EReformname()->text(), QStringLiteral("Standard"));

    onModal<TfReformAuswahl>([](TfReformAuswahl& dialog) {
        // Choose_Formular passes its id on into the dialog.
        EXPECT_EQ(dialog.IDf, 7);
        dialog.EReformname()->setText(QStringLiteral("Lastschrift"));
        dialog.accept();
    });
    // OK returns the typed name, cancel returns nullopt, and OK with an empty field returns an
    // empty string, so a caller can tell cancelling from choosing no name.
    EXPECT_EQ(Choose_Formular(nullptr, 7, QStringLiteral("R")), QStringLiteral("Lastschrift"));
    onModal<TfReformAuswahl>([](TfReformAuswahl& dialog) { dialog.reject(); });
    EXPECT_EQ(Choose_Formular(nullptr, 7, QStringLiteral("R")), std::nullopt) << "cancelled";
    onModal<TfReformAuswahl>([](TfReformAuswahl& dialog) { dialog.accept(); });
    EXPECT_EQ(Choose_Formular(nullptr, 7, QStringLiteral("R")), QString()) << "OK without a name";
}
