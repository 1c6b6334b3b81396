// The report module: where definitions come from in each mode, the data hand-over through
// the temporary tables, named objects, selection, duplex and safe PDF names.

#include "ReportTestSupport.h"
#include "TestAppContext.h"
#include "TestDatabase.h"

#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/tempdb/TempDatabase.h"
#include "reports/ReportFileNames.h"
#include "reports/ReportRenderer.h"
#include "reports/ReportStore.h"
#include "reports/TQELR.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::test;

namespace {

// A dataset frxTab with a NAME field, a title band with the text mTitel ("Titel") and an empty
// text mReportname, and a table over frxTab. The tests expect the first line of the page text to
// be the title, then "Reportname: <name>", then the column title and the rows.
const QString ListDefinition = QStringLiteral(
    "<report><dataset name=\"frxTab\"><field name=\"NAME\"/></dataset>"
    "<band type=\"reporttitle\" name=\"T\" height=\"8\"><text name=\"mTitel\" width=\"80\" height=\"6\">Titel</text>"
    "<text name=\"mReportname\" top=\"6\" width=\"80\" height=\"2\"></text></band>"
    "<table name=\"L\" dataset=\"frxTab\"><column title=\"Name\" field=\"NAME\" width=\"50\"/></table></report>");

class ReportModule : public DatabaseTest {
protected:
    // Members are built in declaration order, so the temporary folders exist before the context
    // and the module use them. The paths are set, each with a trailing slash, before the module is
    // built from the database, temp tables, settings and state.
    ReportModule() : m_context(db()), m_prompterScope(m_context.scriptedPrompter())
    {
        m_context.state().paths.F_ReportPath = m_reports.path() + u'/';
        m_context.state().paths.InstallDir = m_install.path() + u'/';
        m_context.state().paths.HomeDir = m_home.path() + u'/';
        m_module = std::make_unique<TQELR>(db(), m_context.tempTables(), m_context.settings(), m_context.state());
        // Showing is replaced by collecting each prepared report in m_shown, so the tests read
        // what would have been shown instead of opening a viewer.
        m_module->setShowHandler([this](const reports::PreparedReport& pages, TQELR&) { m_shown.push_back(pages); });
    }

    void setEmbedded(bool embedded) { m_context.state().conn.embedmode = embedded; }

    void addRow(int lfd, const QString& name, const QString& fileName, const QString& def, int active = 0)
    {
        // Inserts a definition row with ID_REP 0 and the given LFD. AKTIV is 0 unless set, so a
        // test that relies on a single row's activity passes 1.
        ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral(
            "insert into T_FR_REPORTS (ID_REP, LFD, REPNAME, FILENAME, DEF, AKTIV) values (0, ?, ?, ?, ?, ?)"),
            {lfd, name, fileName, def, active}));
    }

    void fillTemp(const QStringList& names)
    {
        FieldDef f;
        f.name = QStringLiteral("NAME");
        FieldDef k;
        k.name = QStringLiteral("ID");
        k.type = Value::Type::Int;
        // TEMP holds ID (integer) and then NAME (text, the field's default type). IDs run from 1
        // in the order of the names, and ATAB is pointed at TEMP so that prints read from it.
        m_context.tempTables().createTable(QStringLiteral("TEMP"), {k, f});
        std::vector<VarArray> rows;
        for (int i = 0; i < names.size(); ++i)
            rows.push_back({qint64(i + 1), names[i]});
        m_context.tempTables().insertRows(QStringLiteral("TEMP"), rows);
        m_context.tempTables().ATAB().setTableName(QStringLiteral("TEMP"));
    }

    ScriptedPrompter& prompter() { return m_context.scriptedPrompter(); }

    // The folders are declared before the context so that the constructor can read their paths.
    QTemporaryDir m_reports, m_install, m_home;
    TestAppContext m_context;
    ScopedPrompter m_prompterScope;
    std::unique_ptr<TQELR> m_module;
    std::vector<reports::PreparedReport> m_shown;
};

} // namespace

TEST_F(ReportModule, EmbeddedModeWritesTheRowIntoTheReportFolderOnFirstUse)
{
    setEmbedded(true);
    addRow(1, QStringLiteral("MEINE_LISTE"), QStringLiteral("eigene_liste"), ListDefinition, 1);
    // In embedded mode the first load writes the row's DEF into the report folder as FILENAME plus
    // ".fr3", and sets both reportname and PDF_Name to the report name.
    ASSERT_TRUE(m_module->Load_Report(QStringLiteral("MEINE_LISTE")));
    EXPECT_EQ(m_module->reportname, QStringLiteral("MEINE_LISTE"));
    EXPECT_EQ(m_module->PDF_Name, QStringLiteral("MEINE_LISTE"));
    const QString file = QDir(m_reports.path()).filePath(QStringLiteral("eigene_liste.fr3"));
    ASSERT_TRUE(QFile::exists(file));
    // From now on the file is what prints: a change of the row does not reach it.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_FR_REPORTS set DEF = 'kaputt'")));
    // The row's definition now cannot be read. The load still succeeds, which shows the written
    // file, not the row, is used once it exists.
    EXPECT_TRUE(m_module->Load_Report(QStringLiteral("MEINE_LISTE")));
    EXPECT_TRUE(prompter().messages().isEmpty());
}

// A run that loads the same definition for every letter reads its file once; a changed file,
// a row that now names another file, or a new run reads it again, and what a letter set on the
// definition in memory never reaches the next one.
TEST_F(ReportModule, AReusedDefinitionIsReadAgainWhenItsFileOrRowChanges)
{
    setEmbedded(true);
    // Replaces the title text of the list definition, keeping its length apart from the title
    // itself.
    const auto titled = [](const QString& title) {
        return QString(ListDefinition).replace(QStringLiteral(">Titel<"), u'>' + title + u'<');
    };
    addRow(1, QStringLiteral("WIEDER"), QStringLiteral("wieder"), ListDefinition, 1);
    fillTemp({QStringLiteral("Meier")});
    const QString file = QDir(m_reports.path()).filePath(QStringLiteral("wieder.fr3"));
    // Loads, prepares and returns the first line of page 1, which is the title. It checks only
    // with EXPECT, because gtest's ASSERT macros can only be used in functions that return void.
    const auto title = [&] {
        EXPECT_TRUE(m_module->Load_Report(QStringLiteral("WIEDER")));
        EXPECT_EQ(m_module->reportname, QStringLiteral("WIEDER"));
        EXPECT_TRUE(m_module->PrepareReport());
        return m_module->frxReport().preparedPages().pageText(0).section(u'\n', 0, 0);
    };
    // Truncates the file before writing, so the file size follows the new text.
    const auto write = [&](const QString& text) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text.toUtf8());
    };
    {
        // Within this scope the module reuses what it has read. Each load below must still give a
        // fresh copy: a title set by SetMemoText on one load is gone by the next.
        TQELR::DefinitionReuse reuse(*m_module);
        EXPECT_EQ(title(), QStringLiteral("Titel"));
        m_module->SetMemoText(QStringLiteral("mTitel"), QStringLiteral("Rechnung 1"));
        EXPECT_EQ(title(), QStringLiteral("Titel"));

        // The new text is longer than the old one, so the file's size differs and the file is read
        // again.
        write(titled(QStringLiteral("Neuer Titel")));
        EXPECT_EQ(title(), QStringLiteral("Neuer Titel"));

        // The row decides the file as without reuse: a new file name writes the row's definition.
        ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_FR_REPORTS set FILENAME = 'andere', DEF = ?"),
                                 {titled(QStringLiteral("Andere"))}));
        // A new FILENAME names a file that does not exist yet. The row's DEF is written there and
        // printed.
        EXPECT_EQ(title(), QStringLiteral("Andere"));
        // Back to the old name: the existing file wieder.fr3 is read, not the row's DEF, which
        // still holds "Andere".
        ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_FR_REPORTS set FILENAME = 'wieder'")));
        EXPECT_EQ(title(), QStringLiteral("Neuer Titel"));

        // Same size, same time: the run keeps what it read; the next run reads the file again.
        const qint64 size = QFileInfo(file).size();
        // "Neuer Wert!" has the same 11 characters as "Neuer Titel". With the modification time
        // restored, path, size and time all match what was read before, and the assertions make
        // sure of that before the title is checked.
        const QDateTime time = QFileInfo(file).lastModified();
        write(titled(QStringLiteral("Neuer Wert!")));
        QFile touched(file);
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        ASSERT_TRUE(touched.setFileTime(time, QFileDevice::FileModificationTime));
        touched.close();
        ASSERT_EQ(QFileInfo(file).size(), size);
        ASSERT_EQ(QFileInfo(file).lastModified(), time);
        EXPECT_EQ(title(), QStringLiteral("Neuer Titel")); // the key is path, size and time
    }
    {
        // A new reuse scope starts empty, so the changed file is read.
        TQELR::DefinitionReuse reuse(*m_module);
        EXPECT_EQ(title(), QStringLiteral("Neuer Wert!"));
    }
    EXPECT_TRUE(prompter().messages().isEmpty());
}

TEST_F(ReportModule, EmbeddedModeCopiesTheShippedDefinitionWhenNothingElseHasIt)
{
    setEmbedded(true);
    // The definition exists only in the installation's REPORTS folder: there is no row and no file
    // in the report folder.
    QDir(m_install.path()).mkpath(QStringLiteral("REPORTS"));
    QFile shipped(QDir(m_install.path()).filePath(QStringLiteral("REPORTS/NUR_DATEI.fr3")));
    ASSERT_TRUE(shipped.open(QIODevice::WriteOnly));
    shipped.write(ListDefinition.toUtf8());
    shipped.close();
    EXPECT_TRUE(m_module->Load_Report(QStringLiteral("NUR_DATEI")));
    EXPECT_TRUE(QFile::exists(QDir(m_reports.path()).filePath(QStringLiteral("NUR_DATEI.fr3"))));
    EXPECT_TRUE(QFile::exists(shipped.fileName())); // the installation is never written

    // A name that is nowhere prompts "nicht gefunden" with the path it was looked for under, and
    // leaves reportname empty.
    EXPECT_FALSE(m_module->Load_Report(QStringLiteral("GIBT_ES_NICHT")));
    EXPECT_EQ(prompter().lastMessage().text,
              QStringLiteral("Report %1 nicht gefunden").arg(QDir(m_reports.path()).filePath(QStringLiteral("GIBT_ES_NICHT.fr3"))));
    EXPECT_TRUE(m_module->reportname.isEmpty());
}

TEST_F(ReportModule, ServerModeReadsTheActiveRowFromMemory)
{
    setEmbedded(false);
    // Two rows share one REPNAME. Only the second, with LFD 2, is active, and the names differ
    // only in the title text.
    addRow(1, QStringLiteral("VARIANTE"), QStringLiteral("V1"), QString(ListDefinition).replace(QStringLiteral("Titel"), QStringLiteral("Eins")));
    addRow(2, QStringLiteral("VARIANTE"), QStringLiteral("V2"), QString(ListDefinition).replace(QStringLiteral("Titel"), QStringLiteral("Zwei")), 1);
    fillTemp({QStringLiteral("Meier")});
    // The lookup is given in lower case, so the report name is matched without regard to case.
    // reportname still comes back in the stored upper case.
    ASSERT_TRUE(m_module->Load_Report(QStringLiteral("variante")));
    ASSERT_TRUE(m_module->ShowReport());
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_TRUE(m_shown[0].pageText(0).startsWith(QStringLiteral("Zwei\nReportname: VARIANTE\nName\nMeier")))
        << m_shown[0].pageText(0).toStdString();
    // Server mode prints from the row in memory and writes no file into the report folder.
    EXPECT_TRUE(QDir(m_reports.path()).entryList(QDir::Files).isEmpty()); // no carrier file

    // Activating the other row deactivates this one.
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("update T_FR_REPORTS set AKTIV = 1 where FILENAME = 'V1'")));
    // The test expects that activating V1 leaves exactly one active row for the name.
    EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("N"), QStringLiteral(
        "select count(*) as N from T_FR_REPORTS where REPNAME = 'VARIANTE' and AKTIV = 1")).toInt(), 1);
    ASSERT_TRUE(m_module->Load_Report(QStringLiteral("VARIANTE")));
    ASSERT_TRUE(m_module->ShowReport());
    EXPECT_TRUE(m_shown[1].pageText(0).startsWith(QStringLiteral("Eins")));

    // In server mode an unknown name returns false and prompts nothing.
    EXPECT_FALSE(m_module->Load_Report(QStringLiteral("UNBEKANNT")));
    EXPECT_TRUE(prompter().messages().isEmpty()); // an unknown name is passed over silently
    // A row whose DEF is empty is found but refused with a message.
    addRow(1, QStringLiteral("LEER"), QString(), QString());
    EXPECT_FALSE(m_module->Load_Report(QStringLiteral("LEER")));
    EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Reportdefinition fehlerhaft."));
}

TEST_F(ReportModule, UnreadableDefinitionIsRefusedWithReportAndLine)
{
    setEmbedded(false);
    addRow(1, QStringLiteral("KAPUTT"), QString(), QStringLiteral("<report>\n<band type=\"masterdata\" height=\"5\">\n</report>"));
    EXPECT_FALSE(m_module->Load_Report(QStringLiteral("KAPUTT")));
    EXPECT_TRUE(prompter().lastMessage().text.startsWith(QStringLiteral("Report KAPUTT, Zeile 2:")))
        << prompter().lastMessage().text.toStdString();
    EXPECT_FALSE(m_module->frxReport().isLoaded());
    // A field the data lack is named when the report is prepared.
    addRow(1, QStringLiteral("FELD"), QString(), QStringLiteral(
        "<report><dataset name=\"frxTab\">\n<field name=\"PLZ\"/></dataset>"
        "<band type=\"masterdata\" name=\"M\" dataset=\"frxTab\" height=\"5\"><text>[frxTab.PLZ]</text></band></report>"));
    fillTemp({QStringLiteral("Meier")});
    ASSERT_TRUE(m_module->Load_Report(QStringLiteral("FELD")));
    EXPECT_FALSE(m_module->ShowReport());
    EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Report FELD, Zeile 2: Das Feld \"frxTab.PLZ\" fehlt in den Daten des Drucks."));
    EXPECT_TRUE(m_shown.empty());
}

// A stored definition nested so deep that reading it overflowed the stack of every seat that
// printed it: the print refuses it with the report and the line, in either mode.
TEST_F(ReportModule, ADefinitionNestedTooDeepIsRefusedByThePrint)
{
    const QString deep = QStringLiteral("<report>\n<band type=\"summary\" name=\"S\" height=\"5\">\n<text width=\"20\" "
                                        "height=\"5\">[%1]</text></band></report>")
                             .arg(QStringLiteral("IIF(1, ").repeated(5000) + u'1' + QStringLiteral(", 0)").repeated(5000));
    addRow(1, QStringLiteral("TIEF"), QString(), deep, 1);
    // Both modes go through the same reading of the definition and must refuse it the same way,
    // leaving nothing loaded.
    for (const bool embedded : {false, true}) {
        SCOPED_TRACE(embedded);
        setEmbedded(embedded);
        EXPECT_FALSE(m_module->Load_Report(QStringLiteral("TIEF")));
        EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Report TIEF, Zeile 3: Der Ausdruck ist zu tief verschachtelt."));
        EXPECT_FALSE(m_module->frxReport().isLoaded());
    }
}

TEST_F(ReportModule, PrintFromTheTemporaryTableShowsAndClosesIt)
{
    setEmbedded(false);
    addRow(1, QStringLiteral("LISTE"), QString(), ListDefinition);
    fillTemp({QStringLiteral("Anna"), QStringLiteral("Bert")});
    // Loads, prepares from ATAB, shows the result, and leaves ATAB closed afterwards.
    m_module->Print_Report_from_ATAB(QStringLiteral("LISTE"));
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_TRUE(m_shown[0].pageText(0).endsWith(QStringLiteral("Anna\nBert")));
    EXPECT_FALSE(m_context.tempTables().ATAB().isOpen());

    // A definition that does not load leaves the table and shows nothing.
    m_module->Print_Report_from_ATAB(QStringLiteral("FEHLT"));
    EXPECT_EQ(m_shown.size(), 1u);
}

TEST_F(ReportModule, NewPageSettingReachesTheClubGroup)
{
    setEmbedded(false);
    // The group header changes with each ID, and fillTemp gives the two clubs IDs 1 and 2.
    addRow(1, QStringLiteral("VEREINE"), QString(), QStringLiteral(
        "<report><dataset name=\"frxTab\"><field name=\"ID\"/><field name=\"NAME\"/></dataset>"
        "<band type=\"groupheader\" name=\"VGroup\" condition=\"frxTab.ID\" height=\"5\"><text width=\"40\" height=\"5\">[frxTab.NAME]</text></band>"
        "<band type=\"masterdata\" name=\"M\" dataset=\"frxTab\" height=\"5\"/></report>"));
    fillTemp({QStringLiteral("Verein 1"), QStringLiteral("Verein 2")});
    // Without a new page per group both clubs share one page. Written through the settings under
    // "QEL", the setting puts each club on a page of its own, so the second print has two pages.
    m_context.setSetting(QStringLiteral("NEWPAGEV"), false);
    m_module->Print_Report_from_ATAB_NewPage(QStringLiteral("VEREINE"));
    m_context.settings().WriteItem(QStringLiteral("QEL"), QStringLiteral("NEWPAGEV"), true);
    m_module->Print_Report_from_ATAB_NewPage(QStringLiteral("VEREINE"));
    ASSERT_EQ(m_shown.size(), 2u);
    EXPECT_EQ(m_shown[0].pageCount(), 1);
    EXPECT_EQ(m_shown[1].pageCount(), 2);
}

TEST_F(ReportModule, SelectionRestrictsAndOrdersTemp)
{
    // TEMP holds A, B and C with IDs 1, 2 and 3.
    fillTemp({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    FieldDef id;
    id.name = QStringLiteral("ID");
    id.type = Value::Type::Int;
    FieldDef pos = id;
    pos.name = QStringLiteral("POS_INT");
    m_context.tempTables().createTable(QStringLiteral("TEMP_SEL"), {id, pos});
    // The selection keeps IDs 3 and 1, with positions 1 and 2.
    m_context.tempTables().insertRows(QStringLiteral("TEMP_SEL"), {{qint64(3), qint64(1)}, {qint64(1), qint64(2)}});
    // Afterwards TEMP holds only the selected IDs, ordered by POS_INT: C (ID 3, position 1), then
    // A (ID 1, position 2).
    m_module->Apply_Selection(QStringLiteral("TEMP_SEL"), QStringLiteral("ID"));
    const RecordData rows = m_context.tempTables().readQuery(QStringLiteral("select NAME from TEMP"));
    ASSERT_EQ(rows.rows.size(), 2u);
    EXPECT_EQ(rows.rows[0][0].toString(), QStringLiteral("C"));
    EXPECT_EQ(rows.rows[1][0].toString(), QStringLiteral("A"));
    m_module->Apply_Selection(QString(), QStringLiteral("ID")); // nothing to do
    // A table name carrying an alias and a second table is refused with an Error.
    EXPECT_THROW(m_module->Apply_Selection(QStringLiteral("TEMP_SEL T, TEMP"), QStringLiteral("ID")), Error);
}

TEST_F(ReportModule, PdfCarriesItsTextsAsTextWhateverTheFontSetting)
{
    // The glyphs go into the file once, as a font subset, also with the setting that asked not
    // to embed fonts: drawn as outlines each time they occur, a page of text would weigh
    // hundreds of kilobytes (a collected print of a thousand invoices hundreds of megabytes).
    setEmbedded(false);
    m_context.setSetting(QStringLiteral("EMBEDDEDFONTS"), false);
    addRow(1, QStringLiteral("LISTE"), QString(), ListDefinition, 1);
    // Each call fills TEMP with the given number of names, prepares a single page, and exports it
    // to a file of its own in the home folder. It returns the file's size.
    const auto exportedSize = [&](int rows) {
        QStringList names;
        for (int i = 1; i <= rows; ++i)
            names << QStringLiteral("Müller-Lüdenscheidt, Hans-Jürgen (Parzelle %1)").arg(i);
        fillTemp(names);
        EXPECT_TRUE(m_module->Load_Report(QStringLiteral("LISTE")));
        EXPECT_TRUE(m_module->PrepareReport());
        EXPECT_EQ(m_module->frxReport().preparedPages().pageCount(), 1);
        const QString file = QDir(m_home.path()).filePath(QStringLiteral("liste_%1.pdf").arg(rows));
        m_module->ExportPDF(file);
        return QFileInfo(file).size();
    };
    const qint64 oneLine = exportedSize(1);
    // The names are about 45 characters each, so 39 more of them come to some 1,800 characters.
    // Under 30 KB of growth shows that the text is stored as text.
    const qint64 fortyLines = exportedSize(40); // some 1,800 characters more
    EXPECT_GT(oneLine, 0);
    EXPECT_LT(fortyLines - oneLine, 30 * 1024) << oneLine << " / " << fortyLines << " bytes";
    EXPECT_TRUE(prompter().messages().isEmpty());
}

TEST_F(ReportModule, NamedObjectsLogoAndDuplex)
{
    setEmbedded(false);
    addRow(1, QStringLiteral("BRIEF"), QString(), QStringLiteral(
        "<report><band type=\"reporttitle\" name=\"T\" height=\"30\">"
        "<text name=\"sTitel\" width=\"80\" height=\"6\">alt</text>"
        "<picture name=\"sLogo\" top=\"6\" width=\"20\" height=\"20\"/>"
        "<richtext name=\"sAbsender\" left=\"30\" top=\"6\" width=\"80\" height=\"20\"/></band></report>"));
    ASSERT_TRUE(m_module->Load_Report(QStringLiteral("BRIEF")));
    // "STITEL" reaches the object named sTitel, so object names are matched without regard to
    // case. The unknown name on the next line is passed over without a message.
    m_module->SetMemoText(QStringLiteral("STITEL"), QStringLiteral("Rechnung"));
    m_module->SetMemoText(QStringLiteral("sGibtEsNicht"), QStringLiteral("x"));
    // The rich text's lines appear in the page text one per line, after the title.
    m_module->SetRichText(QStringLiteral("sAbsender"), {QStringLiteral("Gartenfreunde e.V."), QStringLiteral("Weg 1")});
    QImage logo(10, 10, QImage::Format_RGB32);
    logo.fill(Qt::red);
    const QString logoFile = QDir(m_home.path()).filePath(QStringLiteral("logo.bmp"));
    ASSERT_TRUE(logo.save(logoFile));
    m_module->SetLogo(QStringLiteral("sLogo"), logoFile);
    ASSERT_TRUE(m_module->PrepareReport());
    const auto& pages = m_module->frxReport().preparedPages();
    ASSERT_EQ(pages.pageCount(), 1);
    EXPECT_EQ(pages.pageText(0), QStringLiteral("Rechnung\nGartenfreunde e.V.\nWeg 1"));
    bool imageFound = false;
    // Only the last image item decides the result; the page has one picture.
    for (const auto& item : pages.pages[0].items)
        if (item.kind == reports::ItemKind::Image)
            imageFound = !item.image.isNull();
    EXPECT_TRUE(imageFound);
    EXPECT_TRUE(prompter().messages().isEmpty());
    // A single page gains a second page. The test expects a second call to leave the count at 2,
    // not to add more.
    m_module->Prepare_Duplex();
    EXPECT_EQ(m_module->frxReport().preparedPages().pageCount(), 2);
    m_module->Prepare_Duplex();
    EXPECT_EQ(m_module->frxReport().preparedPages().pageCount(), 2);
}

TEST_F(ReportModule, PdfNamesStayInTheirFolder)
{
    struct Case {
        const char* name;
        const char* expected;
    };
    // The expected results show that slashes, backslashes, colons, spaces and wildcards become
    // underscores, that leading dots are not kept, and that an empty name or a bare ".." becomes
    // "Report".
    const Case cases[] = {
        {"R-2024/0001_Müller Hans.pdf", "R-2024_0001_Müller_Hans.pdf"},
        {"../../etc/passwd", "_.._etc_passwd"},
        {"..", "Report"},
        {"", "Report"},
        {"a\\b:c*?", "a_b_c__"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reports::safeFileName(QString::fromUtf8(c.name)), QString::fromUtf8(c.expected)) << c.name;
    m_module->PDF_Path = m_home.path();
    m_module->PDF_Name = QStringLiteral("../../böse/Datei");
    // The suggested path is the sanitised PDF_Name with ".pdf" added, inside PDF_Path, so a name
    // full of parent steps stays in that folder.
    EXPECT_EQ(m_module->suggestedPdfPath(), QDir(m_home.path()).filePath(QStringLiteral("_.._böse_Datei.pdf")));
}

TEST_F(ReportModule, GiroCodeTextSeparatesTheFieldsByLineFeeds)
{
    tGiroCode code;
    code.BIC = QStringLiteral("GENODEF1XXX");
    code.NAMEZE = QStringLiteral("KGV Süd");
    code.IBANZE = QStringLiteral("DE02120300000000202051");
    code.EUR = QStringLiteral("EUR12.5");
    code.HINWEIS = QStringLiteral("Re. 1, Grt. 12, APP");
    // One field per line in a fixed order: marker, version, character set, transfer type, BIC,
    // name, IBAN, amount. The two empty lines are fields left unset here, and the hint comes last.
    EXPECT_EQ(code.TEXT(), QStringLiteral("BCD\n002\n1\nSCT\nGENODEF1XXX\nKGV Süd\nDE02120300000000202051\nEUR12.5\n\n\nRe. 1, Grt. 12, APP"));
}

TEST_F(ReportModule, TemplateRowsCarryTheShippedDefinitions)
{
    for (const char* name : {"STAMMBLATT_PARZELLE", "VERPAECHTER_SCHMAL", "PAECHTER_BODENEIGENT", "STAMM_KOSTENARTEN",
                             "VE_RECHNUNG", "VB_RECHNUNG", "VE_MAHNUNG", "VB_MAHNUNG"}) {
        // Each shipped report has a key greater than 0 and a stored row with LFD 0. The row's
        // definition mentions its own name and loads without throwing.
        const int key = reports::reportKey(db(), QString::fromLatin1(name));
        ASSERT_GT(key, 0) << name;
        const auto row = reports::readStoredReport(db(), key);
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(row->lfd, 0);
        EXPECT_TRUE(row->definition.contains(QString::fromLatin1(name)));
        reports::Report report;
        EXPECT_NO_THROW(report.loadFromText(row->definition, QString::fromLatin1(name)));
    }
}

namespace {

void createTemp(TADBs& temp, const QStringList& columns, const std::vector<VarArray>& rows)
{
    FieldDefs fields;
    for (const QString& column : columns) {
        FieldDef f;
        f.name = column;
        // Each column's type is taken from the value at the same position in the first row, and
        // every column is text when there are no rows. Every row must hold at least as many values
        // as there are columns.
        f.type = rows.empty() ? Value::Type::Text : rows.front()[size_t(fields.size())].type();
        fields.push_back(f);
    }
    temp.createTable(QStringLiteral("TEMP"), fields);
    temp.insertRows(QStringLiteral("TEMP"), rows);
    // The table is rebuilt under the same name, and ATAB is pointed at it again for the next
    // print.
    temp.ATAB().setTableName(QStringLiteral("TEMP"));
}

} // namespace

TEST_F(ReportModule, ShippedDefinitionsPrintOnFixtures)
{
    setEmbedded(false);
    TADBs& temp = m_context.tempTables();
    // The PDFs go to the folder named by QEL_REPORT_SAMPLES when that variable is set, otherwise
    // to the temporary home, which is removed after the test.
    const QString pdfFolder = qEnvironmentVariable("QEL_REPORT_SAMPLES", m_home.path());

    // The plot sheet over the row of one plot with its parcel, lessor and club.
    createTemp(temp, {"GARTEN", "ATT", "BEREICH", "FLAECHE", "KL", "VEREIN", "VNR", "FLURSTUECK", "TEILSTUECK", "GEMARKUNG",
                      "EPACHT", "VPNR", "NAME", "VORNAME"},
               {{QStringLiteral("12"), QStringLiteral("a"), QStringLiteral("Nord"), Money::fromCents(35050), QString(),
                 QStringLiteral("KGV Sonnenschein e.V."), QStringLiteral("00042"), QStringLiteral("117"), QStringLiteral("3"),
                 QStringLiteral("Löbtau"), Money::fromUnits(2150), QStringLiteral("7"), QStringLiteral("Stadt Dresden"),
                 QString()}});
    m_module->Print_Report_from_ATAB(QStringLiteral("STAMMBLATT_PARZELLE"));
    ASSERT_EQ(m_shown.size(), 1u);
    const QString sheet = m_shown[0].pageText(0);
    EXPECT_TRUE(sheet.startsWith(QStringLiteral("Stammblatt Parzelle 12 a\nVerein 00042 KGV Sonnenschein e.V."))) << sheet.toStdString();
    // 35050 cents print as 350,50. The test expects Money::fromUnits(2150) to print with four
    // decimals, as 0,2150.
    EXPECT_TRUE(sheet.contains(QStringLiteral("Fläche (m²):\n350,50")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("Pacht je m²:\n0,2150")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("Gemarkung:\nLöbtau")));
    // The shown pages are put back into the module so that ExportPDF writes exactly what was
    // checked.
    m_module->frxReport().preparedPages() = m_shown[0];
    m_module->ExportPDF(QDir(pdfFolder).filePath(QStringLiteral("STAMMBLATT_PARZELLE.pdf")));

    // The lessor list as the lessor window hands its rows over.
    std::vector<VarArray> lessors;
    for (int i = 1; i <= 70; ++i)
        lessors.push_back({qint64(i), QStringLiteral("Verpächter %1").arg(i), QStringLiteral("Erika"), QStringLiteral("Hauptstraße %1").arg(i),
                           QStringLiteral("01067"), QStringLiteral("Dresden"), QStringLiteral("DE02120300000000202051")});
    createTemp(temp, {"VPNR", "NAME", "VORNAME", "STRASSE", "PLZ", "ORT", "IBAN"}, lessors);
    m_module->Print_Report_from_ATAB(QStringLiteral("VERPAECHTER_SCHMAL"));
    ASSERT_EQ(m_shown.size(), 2u);
    // 70 lessors do not fit on one page. The second page carries the total and "Seite 2 von 2".
    ASSERT_EQ(m_shown[1].pageCount(), 2);
    EXPECT_TRUE(m_shown[1].pageText(0).startsWith(QStringLiteral("Verpächterliste\nReportname: VERPAECHTER_SCHMAL")));
    EXPECT_TRUE(m_shown[1].pageText(0).contains(QStringLiteral("1\nVerpächter 1, Erika\nHauptstraße 1\n01067 Dresden")));
    EXPECT_TRUE(m_shown[1].pageText(1).contains(QStringLiteral("70 Verpächter")));
    EXPECT_TRUE(m_shown[1].pageText(1).contains(QStringLiteral("Seite 2 von 2")));
    m_module->frxReport().preparedPages() = m_shown[1];
    m_module->ExportPDF(QDir(pdfFolder).filePath(QStringLiteral("VERPAECHTER_SCHMAL.pdf")));

    // The lessees of two lessors: each lessor on pages of its own, numbered from 1.
    std::vector<VarArray> lessees;
    // Six lessees have the lessor Ernst Müller and one has Gerda Schmidt. Each lessor gets its own
    // page, with page numbers restarting, so Müller's page reads "Seite 1 von 1".
    for (int i = 1; i <= 6; ++i)
        lessees.push_back({QStringLiteral("KGV Am Wald"), QStringLiteral("00011"), QStringLiteral("Schulz %1").arg(i), QStringLiteral("Jörg"),
                           QStringLiteral("Waldweg 2"), QStringLiteral("01109"), QStringLiteral("Dresden"), QStringLiteral("55"), QStringLiteral("1"),
                           QString::number(i), QString(), QStringLiteral("Müller"), QStringLiteral("Ernst")});
    lessees.push_back({QStringLiteral("KGV Elbe"), QStringLiteral("00012"), QStringLiteral("Kühn"), QStringLiteral("Anna"), QStringLiteral("Ufer 1"),
                       QStringLiteral("01108"), QStringLiteral("Dresden"), QStringLiteral("56"), QString(), QStringLiteral("3"), QStringLiteral("b"),
                       QStringLiteral("Schmidt"), QStringLiteral("Gerda")});
    createTemp(temp, {"VEREIN", "VNR", "NAME", "VORNAME", "STRASSE", "PLZ", "ORT", "FLURSTUECK", "TEILSTUECK", "GARTEN", "ATT", "NAMEV",
                      "VORNAMEV"}, lessees);
    m_module->Print_Report_from_ATAB(QStringLiteral("PAECHTER_BODENEIGENT"));
    ASSERT_EQ(m_shown.size(), 3u);
    ASSERT_EQ(m_shown[2].pageCount(), 2);
    EXPECT_TRUE(m_shown[2].pageText(0).startsWith(QStringLiteral("Pächterliste des Bodeneigentümers Ernst Müller")));
    EXPECT_TRUE(m_shown[2].pageText(0).contains(QStringLiteral("Seite 1 von 1")));
    EXPECT_TRUE(m_shown[2].pageText(0).contains(QStringLiteral("6 Parzelle(n) im Verein")));
    EXPECT_TRUE(m_shown[2].pageText(1).startsWith(QStringLiteral("Pächterliste des Bodeneigentümers Gerda Schmidt")));
    // GARTEN 3 with ATT b forms "3 b", followed by the name, the address and the parcel number.
    EXPECT_TRUE(m_shown[2].pageText(1).contains(QStringLiteral("3 b\nKühn, Anna\nUfer 1, 01108 Dresden\n56")));
    EXPECT_TRUE(m_shown[2].pageText(1).contains(QStringLiteral("1 Parzelle(n) auf den Flurstücken des Bodeneigentümers")));
    m_module->frxReport().preparedPages() = m_shown[2];
    m_module->ExportPDF(QDir(pdfFolder).filePath(QStringLiteral("PAECHTER_BODENEIGENT.pdf")));
    EXPECT_TRUE(prompter().messages().isEmpty());
}

// The protocols printed after a SEPA file: a German IBAN (22 characters) and a BIC (11) stand
// whole on one line of their cells; a longer IBAN continues in a row that grows, none is cut off.
TEST_F(ReportModule, SepaProtocolsShowIbanAndBicWhole)
{
    setEmbedded(false);
    // The German IBAN has 22 characters and the BIC 11; the longest has 33.
    const QString pdfFolder = qEnvironmentVariable("QEL_REPORT_SAMPLES", m_home.path());
    const QString german = QStringLiteral("DE89370400440532013000");
    const QString bic = QStringLiteral("COBADEFFXXX");
    const QString longest = QStringLiteral("RU0204452560040702810412345678901"); // 33 characters
    struct Case {
        const char* report;
        QStringList columns;
        std::vector<VarArray> rows;
        // In the credit protocol IBAN and BIC share one cell, so that cell's text has a line break
        // and must take exactly two lines.
        QStringList oneLine;  // cells that take exactly one line each (IBAN and BIC of a transfer: two)
        QString grows;        // a cell whose row grows to show it whole
    };
    const std::vector<Case> cases = {
        {"SEPA_LASTSCHRIFT", {"ZahlPfl", "BANK_Z", "IBAN_Z", "BIC_Z", "BETRAG"},
         {{QStringLiteral("QEL KGV Gruene Aue, 4712"), QStringLiteral("Commerzbank"), german, bic, Money::fromCents(7400)},
          {QStringLiteral("Ivanov"), QString(), longest, QStringLiteral("SABRRUMMXXX"), Money::fromCents(100)}},
         {german, bic},
         longest},
        {"SEPA_GUTSCHRIFT", {"Empf", "BANK_E", "IBAN_E", "BIC_E", "BETRAG", "VZWECK"},
         {{QStringLiteral("Stadt Leipzig"), QStringLiteral("Commerzbank"), german, bic, Money::fromCents(70000),
           QStringLiteral("Pacht Dezember")},
          {QStringLiteral("Ivanov"), QString(), longest, QStringLiteral("SABRRUMMXXX"), Money::fromCents(100),
           QStringLiteral("Pacht")}},
         {german + u'\n' + bic},
         longest + QStringLiteral("\nSABRRUMMXXX")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        createTemp(m_context.tempTables(), c.columns, c.rows);
        // Comparing with the count before the print shows that exactly one report was shown. On
        // failure, the last prompted message explains why.
        const size_t before = m_shown.size();
        m_module->Print_Report_from_ATAB(QString::fromLatin1(c.report));
        ASSERT_EQ(m_shown.size(), before + 1) << prompter().lastMessage().text.toStdString();
        const reports::PreparedPage& page = m_shown.back().pages.at(0);
        // Finds the first item on page 1 whose text equals the given text; there is none when the
        // text was wrapped or cut.
        const auto cell = [&](const QString& text) -> const reports::PreparedItem* {
            for (const reports::PreparedItem& item : page.items)
                if (item.text == text)
                    return &item;
            return nullptr;
        };
        const auto height = [](const reports::PreparedItem& item, const QString& text) {
            return reports::textHeightMm(text, item.font, item.rect.width(), item.wordWrap);
        };
        for (const QString& text : c.oneLine) {
            const reports::PreparedItem* item = cell(text);
            ASSERT_NE(item, nullptr) << text.toStdString() << "\n" << m_shown.back().pageText(0).toStdString();
            // As high as the same number of lines of a single character: nothing wraps.
            QString lines(QStringLiteral("X"));
            lines += QString(QStringLiteral("\nX")).repeated(text.count(u'\n'));
            // A cell's text is as high as the same number of lines of a single X, within 0.01 mm,
            // only when none of its lines wraps.
            EXPECT_NEAR(height(*item, text), height(*item, lines), 0.01) << text.toStdString();
        }
        const reports::PreparedItem* grown = cell(c.grows);
        ASSERT_NE(grown, nullptr);
        // The height the full text needs must fit inside the grown cell, with 0.01 mm allowed for
        // rounding.
        EXPECT_LE(height(*grown, grown->text), grown->rect.height() + 0.01) << "the long IBAN is not cut off";
        m_module->frxReport().preparedPages() = m_shown.back();
        m_module->ExportPDF(QDir(pdfFolder).filePath(QString::fromLatin1(c.report) + QStringLiteral(".pdf")));
    }
    EXPECT_TRUE(prompter().messages().isEmpty());
}

TEST_F(ReportModule, ShippedListsRepeatTheirHeadingsAndGrowForLongNames)
{
    setEmbedded(false);
    TADBs& temp = m_context.tempTables();
    // Sixty lessees of one club: the continuation page repeats the club heading and the titles.
    std::vector<VarArray> lessees;
    // Sixty lessees of one club and one lessor, enough for a second page.
    for (int i = 1; i <= 60; ++i)
        lessees.push_back({QStringLiteral("KGV Am Wald"), QStringLiteral("00011"), QStringLiteral("Schulz %1").arg(i), QStringLiteral("Jörg"),
                           QStringLiteral("Waldweg 2"), QStringLiteral("01109"), QStringLiteral("Dresden"), QStringLiteral("55"), QStringLiteral("1"),
                           QString::number(i), QString(), QStringLiteral("Müller"), QStringLiteral("Ernst")});
    createTemp(temp, {"VEREIN", "VNR", "NAME", "VORNAME", "STRASSE", "PLZ", "ORT", "FLURSTUECK", "TEILSTUECK", "GARTEN", "ATT", "NAMEV",
                      "VORNAMEV"}, lessees);
    m_module->Print_Report_from_ATAB(QStringLiteral("PAECHTER_BODENEIGENT"));
    ASSERT_EQ(m_shown.size(), 1u);
    ASSERT_EQ(m_shown[0].pageCount(), 2);
    const QString second = m_shown[0].pageText(1);
    // The continuation page repeats the report heading, the report name, the page count, the club
    // heading and the column titles, in that order.
    EXPECT_TRUE(second.startsWith(QStringLiteral("Pächterliste des Bodeneigentümers Ernst Müller\nReportname: PAECHTER_BODENEIGENT\n"
                                                 "Seite 2 von 2\nVerein 00011 KGV Am Wald\nGarten\nPächter\nAnschrift\nFlurstück\n")))
        << second.left(200).toStdString();

    // A lessor whose name is longer than its column: the row grows, the name is whole.
    const QString longName = QStringLiteral("Erbengemeinschaft nach dem verstorbenen Landwirt Friedrich-Wilhelm Großkopf-Oberländer");
    // The long name is far wider than its column. The second row follows, so that its position can
    // be checked.
    createTemp(temp, {"VPNR", "NAME", "VORNAME", "STRASSE", "PLZ", "ORT", "IBAN"},
               {{qint64(1), longName, QString(), QStringLiteral("Hauptstraße 1"), QStringLiteral("01067"), QStringLiteral("Dresden"),
                 QStringLiteral("DE02120300000000202051")},
                {qint64(2), QStringLiteral("Kurz"), QStringLiteral("Anna"), QStringLiteral("Weg 2"), QStringLiteral("01067"),
                 QStringLiteral("Dresden"), QString()}});
    m_module->Print_Report_from_ATAB(QStringLiteral("VERPAECHTER_SCHMAL"));
    ASSERT_EQ(m_shown.size(), 2u);
    const reports::PreparedPage& page = m_shown[1].pages[0];
    const reports::PreparedItem* name = nullptr;
    const reports::PreparedItem* next = nullptr;
    for (const reports::PreparedItem& item : page.items) {
        if (item.text == longName)
            name = &item;
        if (item.text == u"Kurz, Anna")
            next = &item;
    }
    ASSERT_NE(name, nullptr);
    ASSERT_NE(next, nullptr);
    // A grown row is taller than 9 mm, and the next row starts at or below the grown row's bottom,
    // so the rows do not overlap.
    EXPECT_GT(name->rect.height(), 9.0);
    EXPECT_GE(next->rect.top(), name->rect.bottom() - 0.01);
    EXPECT_TRUE(prompter().messages().isEmpty());
}
