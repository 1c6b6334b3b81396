/*
 * Drives the spreadsheet import window TfXLSImport against a test database. The tests cover which
 * import kinds each mode and edition offers, and how the format choice switches between separator
 * controls and sheet controls. They also cover how opening a file fills the sheet box, the column
 * list and the grid before anything is written to a table. Errors are read back from the scripted
 * prompter's recorded messages, filtered to the error kind by prompterErrors. Other tests check
 * that a failed import writes no rows and names its reason in the memo and protocol, that wide or
 * damaged files are refused within a peak memory bound, and that the member list's own old-format
 * export can be read back.
 */
#include "SheetFixtures.h"

#include "exchange/ui/TfXLSImport.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/grid/ui/TfmyExport2.h"
#include "members_plots/ui/TfMitglieder.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/sql/SqlHelpers.h"

#include "support/ProcessMemory.h"
#include "support/QtPrinters.h"
#include "support/TestAppContext.h"
#include "support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>

namespace qel {
namespace {

// Returns the combo box texts in index order, so a whole box can be compared to an expected list
// in one assertion.
QStringList itemsOf(const QComboBox& box)
{
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

// Keeps only Error messages, in order; tests use last() where earlier errors may exist and [0]
// where exactly one is expected.
QStringList prompterErrors(const ScriptedPrompter& prompter)
{
    QStringList errors;
    for (const ScriptedPrompter::Message& message : prompter.messages()) {
        if (message.kind == ScriptedPrompter::MessageKind::Error)
            errors << message.text;
    }
    return errors;
}

// Each test gets a context on the fixture database and a temporary directory for the files it
// writes.
class XlsImportWindow : public test::DatabaseTest {
protected:
    test::TestAppContext m_context{db()};
    QTemporaryDir m_dir;
};

TEST_F(XlsImportWindow, KindsByModeAndEdition)
{
    // kinds lists the kind box entries expected for one mode and edition, in order.
    struct Case {
        const char* mode;
        bool federation;
        QStringList kinds;
    };
    // In mode VE the club edition offers seven kinds and the federation edition two; VB gives the
    // same two kinds in both editions.
    const Case cases[] = {
        {"VE", false, {QStringLiteral("Mitglieder-Daten"), QStringLiteral("Parzellendaten"), QStringLiteral("Wasserablesungen"),
                       QStringLiteral("Stromablesungen"), QStringLiteral("Wasserzähler"), QStringLiteral("Stromzähler"),
                       QStringLiteral("Pflichtstunden")}},
        {"VE", true, {QStringLiteral("Mitglieder-Daten"), QStringLiteral("Parzellendaten")}},
        {"VB", true, {QStringLiteral("Vereins-Daten"), QStringLiteral("Flurstücke")}},
        {"VB", false, {QStringLiteral("Vereins-Daten"), QStringLiteral("Flurstücke")}},
    };
    for (const Case& c : cases) {
        // vVerband is set before each window is built, since its kind list is checked right after
        // construction.
        m_context.state().vVerband = c.federation;
        TfXLSImport window(m_context, QString::fromLatin1(c.mode));
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Excel-Import von Offline-Daten"));
        EXPECT_EQ(itemsOf(*window.kindBox()), c.kinds) << c.mode << c.federation;
        EXPECT_EQ(window.kindBox()->currentIndex(), 0);
        // Only members can archive those missing from the file.
        EXPECT_EQ(window.archiveBox()->isEnabled(), QString::fromLatin1(c.mode) == QLatin1String("VE"));
        // With the second kind chosen archiving is off in every mode, and import stays off because
        // no file is open.
        window.kindBox()->setCurrentIndex(1);
        EXPECT_FALSE(window.archiveBox()->isEnabled());
        EXPECT_FALSE(window.importButton()->isEnabled());
    }
}

TEST_F(XlsImportWindow, TheFormatShowsSeparatorOrSheetControls)
{
    TfXLSImport window(m_context, QStringLiteral("VE"));
    EXPECT_EQ(itemsOf(*window.formatBox()),
              (QStringList{QStringLiteral("CSV-Datei (Standardformat, Excel nicht erforderlich)"), QStringLiteral("Excel-97 bis 2003"),
                           QStringLiteral("Excel 2007 und später")}));
    // isVisibleTo(&window) asks whether the control would be visible if the window were shown, so
    // it works on a window that is never shown.
    EXPECT_TRUE(window.separatorBox()->isVisibleTo(&window));
    EXPECT_FALSE(window.sheetBox()->isVisibleTo(&window));
    EXPECT_EQ(window.separatorEdit()->text(), QStringLiteral(";"));
    // Choosing tab as the separator disables the separator text field.
    window.tabChoice()->click();
    EXPECT_FALSE(window.separatorEdit()->isEnabled());
    // A file name is set so the loop can check that switching to an Excel format clears it.
    window.fileEdit()->setText(QStringLiteral("/tmp/x.csv"));
    // Indices 1 and 2 are the two Excel formats; both hide the separator box and show the sheet
    // box with its label.
    for (int format : {1, 2}) {
        window.formatBox()->setCurrentIndex(format);
        EXPECT_FALSE(window.separatorBox()->isVisibleTo(&window));
        EXPECT_TRUE(window.sheetBox()->isVisibleTo(&window));
        EXPECT_TRUE(window.sheetLabel()->isVisibleTo(&window));
        EXPECT_TRUE(window.fileEdit()->text().isEmpty());
    }
    window.formatBox()->setCurrentIndex(0);
    EXPECT_TRUE(window.separatorBox()->isVisibleTo(&window));
    // Back to "Trennzeichen", the field enabled again.
    EXPECT_TRUE(window.separatorEdit()->isEnabled());
}

TEST_F(XlsImportWindow, ATwoSheetWorkbookOpensTheSheetNamedLikeTheFileForReview)
{
    // A new club id from P_GETNEXT_ID_VE, stored with VNR 0815 so the sheet's VNR column matches a
    // club.
    const int club = GetIBSQLResult(db(), QStringLiteral("ID"), QStringLiteral("select ID from P_GETNEXT_ID_VE")).toInt();
    ExecuteIBSQL(db(), QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (?, '0815', 'KGV Sonnenschein')"), {club});
    const QStringList header{QStringLiteral("VNR"), QStringLiteral("MNR"), QStringLiteral("NAME"), QStringLiteral("GEBDATUM")};
    // The workbook has a notes sheet first and a second sheet named like the file's base name,
    // Mitglieder.
    const test::FixtureSheet notes{QStringLiteral("Hinweise"), {QStringLiteral("TEXT")}, {{QStringLiteral("bitte ausfüllen")}}};
    const test::FixtureSheet members{QStringLiteral("Mitglieder"), header,
                                     {{QStringLiteral("0815"), 1.0, QStringLiteral("Müßig"), QDate(1961, 4, 15)},
                                      {QStringLiteral("0815"), 2.0, QStringLiteral("Öztürk"), QDate(1970, 1, 2)}}};
    const QString file = m_dir.filePath(QStringLiteral("Mitglieder.xlsx"));
    test::writeXlsx(file, {notes, members});

    TfXLSImport window(m_context, QStringLiteral("VE"));
    // Index 2 is the later Excel format, which matches the .xlsx file.
    window.formatBox()->setCurrentIndex(2);
    window.setFile(file);
    EXPECT_EQ(itemsOf(*window.sheetBox()), (QStringList{QStringLiteral("Hinweise"), QStringLiteral("Mitglieder")}));
    // Of the two sheets, the one named like the file is chosen and opened, not the first one.
    EXPECT_EQ(window.sheetBox()->currentText(), QStringLiteral("Mitglieder"));
    // The rows are there to review before anything is imported.
    ASSERT_TRUE(window.reviewGrid()->CD().isOpen());
    EXPECT_EQ(window.reviewGrid()->CD().rowCount(), 2);
    EXPECT_TRUE(window.importButton()->isEnabled());
    // Each column entry reads "n) NAME: column TYPE: type"; MNR, written as doubles, shows as
    // Float and the birth dates as DateTime.
    ASSERT_EQ(window.columnList()->count(), 4);
    EXPECT_EQ(window.columnList()->item(1)->text(), QStringLiteral("2) NAME: MNR TYPE: Float"));
    EXPECT_EQ(window.columnList()->item(3)->text(), QStringLiteral("4) NAME: GEBDATUM TYPE: DateTime"));
    // Opening the file has written nothing to T_MITGL yet.
    EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("N"), QStringLiteral("select count(*) as N from T_MITGL")).toInt(), 0);

    // This file lacks most member columns: the import names the first one and sends nothing.
    window.importButton()->click();
    const QStringList errors = prompterErrors(m_context.scriptedPrompter());
    ASSERT_FALSE(errors.isEmpty());
    // ID_MG is the first missing column named, and T_MITGL still has no rows afterwards.
    EXPECT_EQ(errors.last(), QStringLiteral("Spalte ID_MG fehlt in der Datei"));
    EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("N"), QStringLiteral("select count(*) as N from T_MITGL")).toInt(), 0);
}

TEST_F(XlsImportWindow, AnUnreadableWorkbookIsReported)
{
    const QString file = m_dir.filePath(QStringLiteral("kaputt.xls"));
    // Bytes that are no Excel file make setFile report exactly one error and leave import off.
    test::writeBytes(file, "kein Excel");
    TfXLSImport window(m_context, QStringLiteral("VE"));
    window.formatBox()->setCurrentIndex(1);
    window.setFile(file);
    const QStringList errors = prompterErrors(m_context.scriptedPrompter());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Kann Excel-Tabelle nicht öffnen.\n"))) << errors[0];
    EXPECT_FALSE(window.importButton()->isEnabled());
}

// Files the review cannot show are named when they are opened, and nothing can be imported: a
// text file whose header names 16,384 columns (read, but more columns than the review shows,
// the peak memory of the step measured), and a damaged .xls that lists no sheet. A file of
// 256 named columns is shown.
TEST_F(XlsImportWindow, FilesTheReviewCannotShowAreNamedWhenOpened)
{
    // Builds a header S1..Sn joined by ';' and rows of one field each, every line ending in CRLF;
    // for example wideText(2, 1) gives "S1;S2\r\nWert 2\r\n", rows being numbered from 2 like
    // sheet lines.
    const auto wideText = [](int names, int rows) {
        QByteArrayList header;
        for (int c = 1; c <= names; ++c)
            header << "S" + QByteArray::number(c);
        QByteArray text = header.join(';') + "\r\n";
        for (int r = 2; r < 2 + rows; ++r)
            text += "Wert " + QByteArray::number(r) + "\r\n";
        return text;
    };
    // The damaged .xls is written once, before the loop, and only the third case uses it.
    const QString damaged = m_dir.filePath(QStringLiteral("Mitglieder.xls"));
    test::writeXls(damaged, {{QStringLiteral("Mitglieder"), {QStringLiteral("NAME")}, {{QStringLiteral("Müller")}}}});
    test::damageXlsSheetList(damaged, 0);
    struct Case {
        const char* name;
        exchange::ImportFormat format;
        QByteArray text;  // a text file; else the damaged .xls
        QString error;    // shown; none: the rows are there to review
        int rows;
    };
    // 16384 names must be refused with the 256-column limit and no rows; exactly 256 names open
    // all 50 rows; the damaged .xls must be refused without a readable sheet.
    const Case cases[] = {
        {"16.384 Spalten", exchange::ImportFormat::Delimited, wideText(16384, 5000),
         QStringLiteral("Die Datei kann nicht gelesen werden.\nDie Datei hat 16384 benannte Spalten; zur Prüfung werden "
                        "höchstens 256 angezeigt. Bitte die nicht benötigten Spalten aus der Datei entfernen."),
         0},
        {"256 Spalten", exchange::ImportFormat::Delimited, wideText(256, 50), {}, 50},
        {"beschädigte .xls", exchange::ImportFormat::Xls, {},
         QStringLiteral("Kann Excel-Tabelle nicht öffnen.\nDie Datei %1 enthält kein lesbares Tabellenblatt; sie ist wohl "
                        "beschädigt.").arg(damaged),
         0},
    };
    for (const Case& c : cases) {
        // Messages of the previous case are cleared so each case counts only its own errors.
        m_context.scriptedPrompter().clear();
        TfXLSImport window(m_context, QStringLiteral("VE"));
        // The format enum's value doubles as the format box index.
        window.formatBox()->setCurrentIndex(int(c.format));
        QString file = damaged;
        if (c.format == exchange::ImportFormat::Delimited) {
            file = m_dir.filePath(QStringLiteral("mitglieder.csv"));
            test::writeBytes(file, c.text);
        }
        // The peak is reset after the file is written, so the bound below covers opening it only.
        ASSERT_TRUE(test::resetPeakMemory());
        if (c.format == exchange::ImportFormat::Delimited) {
            window.setFile(file);
            window.openButton()->click();
        } else {
            // Typed into the field; the field loses its focus to the message, which names the
            // file once.
            bool focusLost = false;
            // On the first message the hook emits editingFinished once more, as a lost focus
            // would; std::exchange returns false only on the first call, so later messages add no
            // emit and the file is named once.
            m_context.scriptedPrompter().setOnMessage([&](const ScriptedPrompter::Message&) {
                if (!std::exchange(focusLost, true))
                    emit window.fileEdit()->editingFinished();
            });
            window.fileEdit()->setText(file);
            emit window.fileEdit()->editingFinished();
            // The hook is removed so later cases see no extra emits.
            m_context.scriptedPrompter().setOnMessage({});
        }
        // Opening each file must stay under a 300 MB peak.
        EXPECT_LT(test::peakMegabytes(), 300) << c.name;
        const QStringList errors = prompterErrors(m_context.scriptedPrompter());
        if (c.error.isEmpty()) {
            EXPECT_TRUE(errors.isEmpty()) << c.name << ": " << errors.join(u'|').toStdString();
            ASSERT_TRUE(window.reviewGrid()->CD().isOpen()) << c.name;
            EXPECT_EQ(window.reviewGrid()->CD().rowCount(), c.rows) << c.name;
            EXPECT_EQ(window.columnList()->count(), 256) << c.name;
            EXPECT_TRUE(window.importButton()->isEnabled()) << c.name;
            // A readable case skips the refusal checks that follow.
            continue;
        }
        ASSERT_EQ(errors.size(), 1) << c.name;
        EXPECT_TRUE(errors[0].startsWith(c.error)) << c.name << ": " << errors[0].toStdString();
        // A refused file leaves the sheet box and the column list empty.
        EXPECT_EQ(window.sheetBox()->count(), 0) << c.name;
        EXPECT_EQ(window.columnList()->count(), 0) << c.name;
        EXPECT_FALSE(window.importButton()->isEnabled()) << c.name;
    }
}

// A spreadsheet's CSV export with empty fields up to its widest row opens with its three named
// columns; its umlauts and minus signs (UTF-8) are read as written.
TEST_F(XlsImportWindow, ACsvWithTrailingSeparatorsOpensWithItsNamedColumns)
{
    const QString file = m_dir.filePath(QStringLiteral("mitglieder.csv"));
    // Every line has at most three values before its run of empty fields, and the header names
    // only three, so exactly three columns are expected despite up to 301 fields per line.
    test::writeBytes(file, "NAME;ORT;PLZ" + QByteArray(300, ';') + "\r\n"
                           "M\xC3\xBC\xC3\x9F" "ig;G\xC3\xB6rlitz;02826;\r\n"
                           "Meyer;\xE2\x88\x92" "5;10115" + QByteArray(300, ';') + "\r\n");
    TfXLSImport window(m_context, QStringLiteral("VE"));
    window.setFile(file);
    window.openButton()->click();
    EXPECT_TRUE(prompterErrors(m_context.scriptedPrompter()).isEmpty());
    ASSERT_EQ(window.columnList()->count(), 3);
    // PLZ comes out as WideString text, not as a number.
    EXPECT_EQ(window.columnList()->item(2)->text(), QStringLiteral("3) NAME: PLZ TYPE: WideString"));
    RecordSet& rows = window.reviewGrid()->CD();
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.value(0, 0).toString(), QStringLiteral("Müßig"));
    EXPECT_EQ(rows.value(1, 1).toString(), QStringLiteral("\u2212" "5"));
    // A clean open writes nothing to the memo.
    EXPECT_TRUE(window.memo()->toPlainText().isEmpty()) << window.memo()->toPlainText().toStdString();
}

// A run that fails lists the failing row with its reason, and ends the memo with the reason too.
TEST_F(XlsImportWindow, AFailedRunNamesItsReasonInTheMemo)
{
    const int club = GetIBSQLResult(db(), QStringLiteral("ID"), QStringLiteral("select ID from P_GETNEXT_ID_VE")).toInt();
    ExecuteIBSQL(db(), QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (?, '0815', 'KGV Sonnenschein')"), {club});
    const int member = GetIBSQLResult(db(), QStringLiteral("ID"), QStringLiteral("select ID from P_GETNEXT_ID_MG")).toInt();
    ExecuteIBSQL(db(), QStringLiteral("insert into T_MITGL (ID_MG, ID_VE, NAME, MNR) values (?, ?, 'Müßig', 1)"), {member, club});
    const QString file = m_dir.filePath(QStringLiteral("stunden.csv"));
    // Row 2 names the member by ID_MG; row 3 has an empty ID_MG and a 200000-character BEMERKUNG,
    // far over the 200 allowed.
    test::writeBytes(file, QStringLiteral("ID_MG;MNR;DATUM;STUNDEN;BEMERKUNG\r\n%1;1;06.04.2024;2,5;Hecke\r\n;1;07.04.2024;1;%2\r\n")
                               .arg(member)
                               .arg(QString(200000, QLatin1Char('x')))
                               .toUtf8());
    TfXLSImport window(m_context, QStringLiteral("VE"));
    // The kind is chosen by its text, since its index depends on mode and edition.
    window.kindBox()->setCurrentIndex(int(itemsOf(*window.kindBox()).indexOf(QStringLiteral("Pflichtstunden"))));
    window.setFile(file);
    window.openButton()->click();
    window.importButton()->click();
    // The reason writes the length with a dot as thousands separator, 200.000.
    const QString reason = QStringLiteral("Der Wert für das Feld BEMERKUNG ist zu lang (200.000 Zeichen, höchstens 200 Zeichen).");
    const QStringList errors = prompterErrors(m_context.scriptedPrompter());
    ASSERT_EQ(errors.size(), 1);
    // The prompter shows the reason once, with the prefix "Zeile 3: ".
    EXPECT_EQ(errors[0], QStringLiteral("Zeile 3: ") + reason);
    const QStringList memo = window.memo()->toPlainText().split(QLatin1Char('\n'));
    EXPECT_TRUE(memo.contains(QStringLiteral("Ausführungsfehler bei ID_MG %1 (Zeile 3): ").arg(member) + reason))
        << memo.join(QLatin1Char('\n')).toStdString();
    // The memo's last line reports the abort; T_MITGL_ARBL stays empty below, so row 2 was not
    // kept either.
    EXPECT_EQ(memo.last(), QStringLiteral("Import abgebrochen, nichts übernommen: Zeile 3: ") + reason);
    // The protocol holds the same lines.
    EXPECT_TRUE(m_context.protocol.contains(QStringLiteral("Ausführungsfehler bei ID_MG %1 (Zeile 3): ").arg(member) + reason));
    EXPECT_EQ(m_context.protocol.last(), memo.last());
    EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("N"), QStringLiteral("select count(*) as N from T_MITGL_ARBL")).toInt(), 0);
}

// The member list's own export in the old Excel format, empty texts and all, is read back by
// the import: every member with the values the list shows.
TEST_F(XlsImportWindow, TheMemberListsOwnOldExcelExportIsReadBack)
{
    const int club = GetIBSQLResult(db(), QStringLiteral("ID"), QStringLiteral("select ID from P_GETNEXT_ID_VE")).toInt();
    ExecuteIBSQL(db(), QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (?, '0815', 'KGV Sonnenschein')"), {club});
    const QStringList names{QStringLiteral("Müßig"), QStringLiteral("Öztürk"), QStringLiteral("Łukasz")};
    for (int i = 0; i < names.size(); ++i) {
        const int member = GetIBSQLResult(db(), QStringLiteral("ID"), QStringLiteral("select ID from P_GETNEXT_ID_MG")).toInt();
        // The sheet import stores an empty cell as an empty text.
        ExecuteIBSQL(db(), QStringLiteral("insert into T_MITGL (ID_MG, ID_VE, MNR, NAME, VORNAME, ORT, STATUS, ARCHIVSATZ) "
                                          "values (?, ?, ?, ?, ?, '', 'A', 'N')"),
                     {member, club, i + 1, names[i], i == 1 ? QString() : QStringLiteral("Jörg")});
    }
    // The member list opens on the current club, so the club must be set before the list is built.
    m_context.setCurrentClub(club);
    const QString file = m_dir.filePath(QStringLiteral("MITGL.XLS"));
    {
        TfMitglieder list(m_context);
        ASSERT_EQ(list.frTab()->CD().rowCount(), 3);
        TfmyExport2 dialog(*list.frTab());
        dialog.setFilename(QStringLiteral("T_MITGL"));  // as the list's frame sets it
        dialog.setOpenAfterExport(false);
        // Format 0 is the one that writes the .XLS file read below with ImportFormat::Xls.
        dialog.chooseFormat(0);
        dialog.setExportFile(file);
        ASSERT_TRUE(dialog.exportClick());
    }
    TfXLSImport window(m_context, QStringLiteral("VE"));
    window.formatBox()->setCurrentIndex(int(exchange::ImportFormat::Xls));
    window.setFile(file);
    // The file holds a single sheet, named T_MITGL after setFilename.
    EXPECT_EQ(itemsOf(*window.sheetBox()), QStringList{QStringLiteral("T_MITGL")});
    window.sheetBox()->setCurrentIndex(0);
    window.openButton()->click();
    EXPECT_TRUE(prompterErrors(m_context.scriptedPrompter()).isEmpty())
        << prompterErrors(m_context.scriptedPrompter()).join(u'|').toStdString();
    ASSERT_TRUE(window.reviewGrid()->CD().isOpen());
    EXPECT_EQ(window.reviewGrid()->CD().rowCount(), 3);
    // The file is read a second time with readImportFile, outside the window, to compare cell
    // texts directly.
    const exchange::SheetData data =
        exchange::readImportFile(exchange::ImportFormat::Xls, file, window.sheetBox()->currentText(), QLatin1Char(';'));
    // Columns are found by header name, so their order in the export does not matter.
    const qsizetype name = data.header.indexOf(QStringLiteral("NAME"));
    const qsizetype first = data.header.indexOf(QStringLiteral("VORNAME"));
    const qsizetype place = data.header.indexOf(QStringLiteral("ORT"));
    ASSERT_GE(name, 0);
    ASSERT_GE(first, 0);
    ASSERT_GE(place, 0);
    QStringList read;
    for (const exchange::SheetRow& row : data.rows) {
        read << exchange::cellText(row.cell(int(name))) + QLatin1Char('|') + exchange::cellText(row.cell(int(first))) + QLatin1Char('|')
                    + exchange::cellText(row.cell(int(place)));
    }
    // Sorted so the export's row order does not matter; Öztürk's null first name and every ''
    // place read back as empty text.
    read.sort();
    EXPECT_EQ(read, (QStringList{QStringLiteral("Müßig|Jörg|"), QStringLiteral("Öztürk||"), QStringLiteral("Łukasz|Jörg|")}));
}

} // namespace
} // namespace qel
