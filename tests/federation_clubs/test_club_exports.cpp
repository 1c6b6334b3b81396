// The club's exports in the exchange layout and the repairs of readings and charges, on a
// small club in a database copied from the template.

#include "ClubTestSupport.h"

#include "federation_clubs/ClubExports.h"
#include "federation_clubs/ReadingRepairs.h"
#include "federation_clubs/ui/ClubDataMenu.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

#include <gtest/gtest.h>

namespace qel {
namespace {

using Answer = Prompter::Answer;

// A parsed export: the title row split into column names and each data row split into cells;
// cell() finds the column by its title, so the column must be in the header and the row must
// exist.
struct CsvFile {
    QStringList header;
    QList<QStringList> rows;
    QString cell(int row, const QString& column) const { return rows.at(row).at(header.indexOf(column)); }
};

// Reads an export as UTF-8 with CRLF line ends and semicolon-separated cells. Every semicolon
// splits a cell, since quoted cells are not handled, and the first line becomes the header.
CsvFile readCsv(const QString& path)
{
    QFile file(path);
    // EXPECT rather than ASSERT because gtest's fatal assertions work only in functions returning
    // void, and this one returns the parsed file.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
    QByteArray bytes = file.readAll();
    // Drops the UTF-8 byte order mark so the first column name compares equal to the expected
    // title.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Only CRLF ends a row, so a bare line feed inside a cell would stay in that cell.
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    // The export's final CRLF leaves one empty string: "A;B\r\n1;2\r\n" splits to ["A;B", "1;2",
    // ""], and without this the empty string would count as a row.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    CsvFile csv;
    // takeFirst removes the header, so the loop below sees data rows only.
    csv.header = lines.takeFirst().split(u';');
    for (const QString& line : lines)
        csv.rows << line.split(u';');
    return csv;
}

// Builds clubs 5 and 6 with four members and three plots; the tests export and repair club 5, and
// whatever belongs to club 6 must stay out of the results.
class ClubExportTest : public test::DatabaseTest {
protected:
    ClubExportTest()
    {
        exec("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (5, '0815', 'Gartenfreunde Süd')");
        exec("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (6, '0816', 'Nachbarn')");
        // Member 1 with two plots and bank data, 2 without a plot, archive mark or sensible name,
        // 3 archived, 4 of another club.
        member(1, 5, 101, QStringLiteral("Müller"), QStringLiteral("Jörg"), "N");
        // Member 1's bank data appear in the IBAN column and make the members export show its
        // bank-data note.
        exec("update T_MITGL set IBAN = 'DE02120300000000202051', BANK = 'Testbank', KTO = '202051' where ID_MG = 1");
        member(2, 5, 102, QStringLiteral("=1+2"), QStringLiteral("Eva"), "N");
        exec("update T_MITGL set ARCHIVSATZ = null where ID_MG = 2"); // no mark: not archived
        member(3, 5, 103, QStringLiteral("Archiv"), QStringLiteral("Alt"), "J");
        member(4, 6, 104, QStringLiteral("Fremd"), QStringLiteral("Fritz"), "N");
        // Plot 10 (garden 12, att "a", order 3) and plot 11 (garden 13, order 1) both belong to
        // member 1; their order values decide the reading export's row order.
        plot(10, 5, 1, 12, "a", 3);
        plot(11, 5, 1, 13, "", 1);
        plot(12, 6, 4, 1, "", 1);
    }

    // Parameters bind to the question marks in order; a failed statement stops only this helper,
    // not the calling test.
    void exec(const char* sql, const db::Params& params = {}) { ASSERT_TRUE(ExecuteIBSQL(db(), QString::fromUtf8(sql), params)); }
    // Every member gets STATUS 'A'; the archived flag is passed as text into ARCHIVSATZ.
    void member(int id, int idVe, int mnr, const QString& name, const QString& first, const char* archived)
    {
        exec("insert into T_MITGL (ID_MG, ID_VE, MNR, NAME, VORNAME, STATUS, ARCHIVSATZ) values (?, ?, ?, ?, ?, 'A', ?)",
             {id, idVe, mnr, name, first, QString::fromLatin1(archived)});
    }
    // The same order value goes into both the water and the electricity position, so both meter
    // exports sort the plots alike.
    void plot(int id, int idVe, int idMg, int garden, const char* att, int order)
    {
        exec("insert into T_PARZ (ID_PZ, ID_VE, ID_MG, GARTEN, ATT, POS_ZABL_W, POS_ZABL_E) values (?, ?, ?, ?, ?, ?, ?)",
             {id, idVe, idMg, garden, QString::fromLatin1(att), order, order});
    }
    // The table name is spliced in with arg() because it cannot be bound as a parameter; the start
    // reading must parse as Money, since the result is dereferenced.
    void meter(const char* table, int idPz, const char* number, const char* active, const char* start)
    {
        exec(QStringLiteral("insert into %1 (ID_PZ, ZNUMMER, AKTIV, ASTAND, INFO) values (?, ?, ?, ?, 'Schacht')")
                 .arg(QString::fromLatin1(table)).toUtf8().constData(),
             {idPz, QString::fromLatin1(number), QString::fromLatin1(active), *Money::parse(QString::fromLatin1(start))});
    }
    // The date must be ISO ("2024-10-01") and end and consumption must parse as Money; the invoice
    // number and remark stay default when not given.
    void reading(const char* table, int id, int idPz, const char* number, const char* date, const char* end,
                 const char* consumption, const Value& renr = {}, const Value& remark = {})
    {
        exec(QStringLiteral("insert into %1 (ID_ABL, ID_PZ, ZNUMMER, DATUM, ENDSTAND, VERBRAUCH, RENR, BEM) "
                            "values (?, ?, ?, ?, ?, ?, ?, ?)")
                 .arg(QString::fromLatin1(table)).toUtf8().constData(),
             {id, idPz, QString::fromLatin1(number), QDate::fromString(QString::fromLatin1(date), Qt::ISODate),
              *Money::parse(QString::fromLatin1(end)), *Money::parse(QString::fromLatin1(consumption)), renr, remark});
    }
    // Reads a reading's invoice number by ID_ABL; the tests compare an unset number with an empty
    // QString.
    QString renr(const char* table, int id)
    {
        return GetIBSQLResult(db(), "RENR", QStringLiteral("select RENR from %1 where ID_ABL = ?").arg(QString::fromLatin1(table)), {id})
            .toString();
    }

    // Runs the export and answers "Direkt an Excel übergeben ?" with Yes; returns the file.
    QString exportFile(ClubExport which)
    {
        // The answer is queued before the run so the export's question finds it.
        context.scriptedPrompter().expectQuestion(Answer::Yes);
        RunClubExport(context, which, 5);
        // value(0) yields an empty path when no document was shown, so the checks that follow fail
        // instead of indexing past the end.
        EXPECT_EQ(context.shownDocuments.size(), 1);
        return context.shownDocuments.value(0);
    }

    QString exportFileOfReadings()
    {
        context.scriptedPrompter().expectQuestion(Answer::Yes);
        RunReadingExport(context, ClubMeter::Water, 5);
        EXPECT_EQ(context.shownDocuments.size(), 1);
        return context.shownDocuments.value(0);
    }

    // Declared before scoped, so the context exists when scoped takes its scripted prompter.
    test::TestAppContext context{db()};
    // Keeps the scripted prompter installed for the fixture's lifetime, so the exports' questions
    // and messages go to it.
    ScopedPrompter scoped{context.scriptedPrompter()};
};

// One export under test: its expected file name and its exact title row, joined with semicolons.
struct ExportCase {
    ClubExport which;
    const char* fileName;
    const char* header;
};

// One entry per club export that RunClubExport writes; the title rows are compared character for
// character.
const ExportCase kExports[] = {
    {ClubExport::Members, "Mitglieder.csv",
     "VNR;MNR;ANREDE;NAME;VORNAME;GARTEN_NEU;ATT_NEU;SEIT;STRASSE;PLZ;ORT;GEBDATUM;EINTRITT;TEL_P;TEL_D;TEL_FUNK;FAX;"
     "EMAIL;BERUF;BANK;BLZ;KTO;ZAHLART;STATUS;ARCHIVSATZ;VERHEIRATET;P_ANREDE;P_NAME;P_VORNAME;P_GEBDATUM;H_DATUM;"
     "P_HANDY;HAFTPFLICHTV;UNFALLV;RECHTSSCHUTZV;ZBNR3;ZBEFREIT;ZEITUNG;KREISVORSTND;SOZIALLAGE;AUFNANTRAG;"
     "PACHTVERTRAG;ID_PZ;ID_MG;ID_VE;UGRUPPE;BIC;IBAN;AUSTRITT;AUSTRITTSGRUND;MANDATS_REF;BBEFREIT;P_MITPACHT;"
     "P_EMAIL;KTO_INHABER;PID_MG;F1;F2;F3;F4;ARBBEFREIT;ARBBEFR_TEXT"},
    {ClubExport::Plots, "Parzellen.csv",
     "VNR;ID_VE;ID_PZ;GARTEN;ATT;ID_FL;ID_MG;MNR;ID_VP;KL;BEREICH;POS_ZABL_W;POS_ZABL_E;FLAECHE;LAGE;BEMERKUNG;ELT;"
     "WASSER;LFLAECHE;GSA;GSB;F1;F2;F3;F4"},
    {ClubExport::WaterMeters, "WASSERZAEHLERDATEN.csv",
     "POS_ZABL_W;GARTEN;ATT;BEREICH;VORNAME;NAME;ZNUMMER;AKTIV;DATUM;ANFSTAND;INFO;GUTHABEN;EICHJAHR;HERSTELLER;"
     "TYPENBEZ;GUELTIG_BIS;ID_PZ"},
    {ClubExport::ElectricityMeters, "STROMZAEHLERDATEN.csv",
     "POS_ZABL_E;GARTEN;ATT;BEREICH;VORNAME;NAME;ZNUMMER;AKTIV;DATUM;ANFSTAND;INFO;GUTHABEN;EICHJAHR;HERSTELLER;"
     "TYPENBEZ;GUELTIG_BIS;ID_PZ"},
    {ClubExport::WorkHours, "Pflichtstunden.csv",
     "MNR;NAME;VORNAME;STATUS;GARTEN;ATT;DATUM;STUNDEN;BEMERKUNG;ID_MG;ID_VE"},
};

TEST_F(ClubExportTest, EachExportWritesItsFileWithTheExactTitleRow)
{
    // The meters give the two meter exports rows; the electricity meter is inactive ('N') and its
    // export must still have a row.
    meter("T_PARZ_WZ", 10, "W-1", "J", "12.5");
    meter("T_PARZ_EZ", 10, "E-1", "N", "100");
    for (const ExportCase& c : kExports) {
        SCOPED_TRACE(c.fileName);
        // Cleared on each pass because exportFile expects exactly one shown document.
        context.shownDocuments.clear();
        const QString path = exportFile(c.which);
        EXPECT_EQ(QFileInfo(path).fileName(), QString::fromLatin1(c.fileName));
        const CsvFile csv = readCsv(path);
        EXPECT_EQ(csv.header.join(u';'), QString::fromLatin1(c.header));
        ASSERT_FALSE(csv.rows.isEmpty());
        // Each row as wide as the title row: a stray semicolon inside a cell would widen its row
        // and fail here.
        for (const QStringList& row : csv.rows)
            EXPECT_EQ(row.size(), csv.header.size());
        // The layout warning came first, meters with the note on deactivation.
        EXPECT_TRUE(context.scriptedPrompter().messages().first().text.startsWith(QStringLiteral("ACHTUNG!")));
        // The deactivation note is expected exactly for the two meter files, the ones whose names
        // contain "ZAEHLER".
        EXPECT_EQ(context.scriptedPrompter().messages().first().text.contains(QStringLiteral("deaktivieren")),
                  QString::fromLatin1(c.fileName).contains(QStringLiteral("ZAEHLER")));
        // Cleared so the next pass's first message is that export's own warning.
        context.scriptedPrompter().clear();
    }
}

TEST_F(ClubExportTest, MembersGiveOneRowPerPlotLeaveOutArchivedOnesAndKeepFormulasAsText)
{
    const CsvFile csv = readCsv(exportFile(ClubExport::Members));
    ASSERT_EQ(csv.rows.size(), 3);  // member 1 twice (two plots), member 2 once
    QStringList seen;
    // Keys are "MNR/GARTEN_NEU" and get sorted, so the export's row order does not matter; member
    // 2 has no plot and an empty garden cell.
    for (int i = 0; i < csv.rows.size(); ++i)
        seen << csv.cell(i, QStringLiteral("MNR")) + u'/' + csv.cell(i, QStringLiteral("GARTEN_NEU"));
    seen.sort();
    // Texts of digits only in single quotes: the spreadsheet keeps them as text, leading zeros too.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("101/'12'"), QStringLiteral("101/'13'"), QStringLiteral("102/")}));
    for (int i = 0; i < csv.rows.size(); ++i) {
        // The club number 0815 keeps its leading zero only because it is quoted.
        EXPECT_EQ(csv.cell(i, QStringLiteral("VNR")), QStringLiteral("'0815'"));
        // "-" (no since-date) goes out as it is: the import reads only that as NULL, an empty
        // cell as today. No entry date is an empty cell, as every empty date.
        EXPECT_EQ(csv.cell(i, QStringLiteral("SEIT")), QStringLiteral("-"));
        EXPECT_EQ(csv.cell(i, QStringLiteral("EINTRITT")), QString());
        // Member 2's name "=1+2" gets a leading quote so the spreadsheet reads it as text, not as
        // a formula; only member 1 has an IBAN.
        if (csv.cell(i, QStringLiteral("MNR")) == QStringLiteral("102"))
            EXPECT_EQ(csv.cell(i, QStringLiteral("NAME")), QStringLiteral("'=1+2"));
        else
            EXPECT_EQ(csv.cell(i, QStringLiteral("IBAN")), QStringLiteral("DE02120300000000202051"));
    }
}

TEST_F(ClubExportTest, ExportFilesAreTheOwnersAloneAndBankDataIsPointedOut)
{
    const QString members = exportFile(ClubExport::Members);
    // Masking with the group and other bits must leave nothing, while the owner can still read.
    EXPECT_EQ(QFileInfo(members).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFileDevice::Permissions());
    EXPECT_TRUE(QFileInfo(members).permissions().testFlag(QFile::ReadOwner));
    const auto& messages = context.scriptedPrompter().messages();
    // The bank-data note must name the exported file's path.
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const ScriptedPrompter::Message& m) {
        return m.text.contains(QStringLiteral("Bankdaten")) && m.text.contains(members);
    }));

    // The plot list names each plot's member: personal data, the owner's alone too, without
    // the bank-data note.
    context.scriptedPrompter().clear();
    // Both are cleared because exportFile expects a single document, and the check below must see
    // only the plot export's messages.
    context.shownDocuments.clear();
    const QString plots = exportFile(ClubExport::Plots);
    EXPECT_EQ(QFileInfo(plots).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFileDevice::Permissions());
    const auto& after = context.scriptedPrompter().messages();
    EXPECT_TRUE(std::none_of(after.begin(), after.end(),
                             [](const ScriptedPrompter::Message& m) { return m.text.contains(QStringLiteral("Bankdaten")); }));
}

TEST_F(ClubExportTest, WorkHoursListTheClubsMembersWithTheirFirstPlot)
{
    const CsvFile csv = readCsv(exportFile(ClubExport::WorkHours));
    // Members 1 and 2: member 3 is archived and member 4 belongs to club 6; member 1 appears once
    // although he has two plots.
    ASSERT_EQ(csv.rows.size(), 2);
    QStringList members;
    for (int i = 0; i < csv.rows.size(); ++i)
        members << csv.cell(i, QStringLiteral("MNR"));
    members.sort();
    EXPECT_EQ(members, (QStringList{QStringLiteral("101"), QStringLiteral("102")}));
}

TEST_F(ClubExportTest, AnEmptyExportSaysNothingFoundAndWritesNoFile)
{
    context.scriptedPrompter().expectQuestion(Answer::Yes);
    // The fixture has no water meters, so the export finds nothing, shows no file and says so.
    RunClubExport(context, ClubExport::WaterMeters, 5);
    EXPECT_TRUE(context.shownDocuments.isEmpty());
    EXPECT_EQ(context.scriptedPrompter().messages().first().text, QStringLiteral("Nichts gefunden"));
}

TEST_F(ClubExportTest, TheReadingExportListsActiveMetersWithTheirLastReadingOrStartReading)
{
    meter("T_PARZ_WZ", 10, "W-1", "J", "12.5");
    meter("T_PARZ_WZ", 11, "W-2", "J", "7");      // no reading: starts from 7
    meter("T_PARZ_WZ", 11, "W-3", "N", "0");      // deactivated: left out
    meter("T_PARZ_WZ", 12, "W-9", "J", "0");      // another club
    // Two readings of W-1: the export takes the later one (2024, end 31.25) as the old reading;
    // the 2023 one must not appear.
    reading("T_PARZ_WZ_ABL", 1, 10, "W-1", "2023-10-01", "20", "7.5", {}, QStringLiteral("alt"));
    reading("T_PARZ_WZ_ABL", 2, 10, "W-1", "2024-10-01", "31.25", "11.25", {}, QStringLiteral("Zähler\r\ngetauscht"));
    // The same meter number on plot 12 of club 6 with end 99 must not be taken for plot 10's
    // meter, so readings are matched by plot and number together.
    reading("T_PARZ_WZ_ABL", 3, 12, "W-1", "2024-10-01", "99", "1", {}, QStringLiteral("fremd"));

    const QString path = exportFileOfReadings();
    const CsvFile csv = readCsv(path);
    EXPECT_EQ(csv.header.join(u';'), QStringLiteral("POS_ZABL_W;GARTEN;ATT;BEREICH;VORNAME;NAME;ZNUMMER;INFO;ALT_DATUM;"
                                                   "ALT_STAND;NEU_STAND;NEU_DATUM;ID_PZ;BEM"));
    // Only W-1 and W-2 are listed: W-3 is inactive and W-9 sits on club 6's plot.
    ASSERT_EQ(csv.rows.size(), 2);
    // Ordered by the reading order of the plot: plot 11 (order 1) before plot 10 (order 3).
    // A remark's line break as "|": the row stays one line, the import turns it back.
    EXPECT_EQ(csv.rows[0].join(u';'), QStringLiteral("1;'13';;;Jörg;Müller;z_W-2;Schacht;;7,00;0;          ;11;"));
    EXPECT_EQ(csv.rows[1].join(u';'),
              QStringLiteral("3;'12';a;;Jörg;Müller;z_W-1;Schacht;01.10.2024;31,25;0;          ;10;Zähler|getauscht"));
    // The reading export writes its own file name, apart from the meter data export's.
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("WASSERABLESUNGEN.csv"));
    // The temporary table TEMP that held the rows is gone once the file is written.
    EXPECT_FALSE(context.tempTables().tableExists(QStringLiteral("TEMP")));
}

TEST_F(ClubExportTest, TheReadingExportShownAsTableAndWithoutMetersNothingFound)
{
    // No turns down the direct hand-over, so the result is shown as a table instead of a file.
    context.scriptedPrompter().expectQuestion(Answer::No);
    RunReadingExport(context, ClubMeter::Electricity, 5);
    EXPECT_EQ(context.scriptedPrompter().messages().first().text, QStringLiteral("Nichts gefunden"));
    EXPECT_TRUE(context.shownTempTables.isEmpty());

    // With one active electricity meter the same run now shows the table TEMP and still writes no
    // document.
    meter("T_PARZ_EZ", 10, "E-1", "J", "100");
    context.scriptedPrompter().clear();
    context.scriptedPrompter().expectQuestion(Answer::No);
    RunReadingExport(context, ClubMeter::Electricity, 5);
    EXPECT_EQ(context.shownTempTables, QStringList{QStringLiteral("TEMP")});
    EXPECT_TRUE(context.shownDocuments.isEmpty());
}

TEST_F(ClubExportTest, TheMenuOffersEveryExportAndTheImport)
{
    // The club provider returns 5; the menu is owned here and freed at the end of the test.
    std::unique_ptr<QMenu> menu(BuildClubDataMenu(context, [] { return 5; }, nullptr));
    QStringList enabled;
    QStringList disabled;
    // Separators are skipped; each other action's text, mnemonic ampersands included, goes to the
    // enabled or the disabled list.
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        (a->isEnabled() ? enabled : disabled) << a->text();
    }
    // The texts must match exactly, including the trailing space in the water meter entry.
    EXPECT_EQ(enabled, (QStringList{QStringLiteral("&Mitgliederdaten"), QStringLiteral("&Parzellendaten"),
                                    QStringLiteral("W&asserzähler "), QStringLiteral("Str&omzähler"),
                                    QStringLiteral("P&flichtstunden"), QStringLiteral("&Wasserablesungen"),
                                    QStringLiteral("&Stromablesungen"), QStringLiteral("&Import")}));
    EXPECT_TRUE(disabled.isEmpty());
}

// --- Repairs ---------------------------------------------------------------------------------

class ReadingRepairTest : public ClubExportTest {
protected:
    void charge(int id, int idPz, const char* number, const char* quantity, const char* date, const Value& renr,
                const char* total = "10", int year = 2024)
    {
        // Every charge belongs to member 1; JAHR is set separately from the date (2024 unless
        // given), and the total defaults to 10.
        exec("insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, ID_PZ, ZNUMMER, BMENGE, GBETRAG, DATUM, RENR) "
             "values (?, 1, ?, ?, ?, ?, ?, ?, ?)",
             {id, year, idPz, QString::fromLatin1(number), *Money::parse(QString::fromLatin1(quantity)),
              *Money::parse(QString::fromLatin1(total)), QDate::fromString(QString::fromLatin1(date), Qt::ISODate), renr});
    }
};

struct ReconcileCase {
    const char* what;
    const char* consumption;
    const char* renrBefore;  // nullptr: none
    std::vector<const char*> fittingInvoices;
    const char* expected;    // "" for none
    bool listed;
};

TEST_F(ReadingRepairTest, ReconcilingTakesTheOneFittingInvoiceNumberAndListsAmbiguousReadings)
{
    // Each case gets its own reading on plot 10 with meter number W-<n>, so a case's charges fit
    // only its own reading: "ambiguous" has two invoice numbers and stays empty, "matching twice
    // the same number" counts as one.
    const ReconcileCase cases[] = {
        {"matching", "12", nullptr, {"RE100"}, "RE100", false},
        {"matching twice the same number", "13", nullptr, {"RE104", "RE104"}, "RE104", false},
        {"ambiguous", "5", nullptr, {"RE101", "RE102"}, "", true},
        {"already set", "7", "RE9", {"RE103"}, "RE9", false},
        {"no charge", "8", nullptr, {}, "", false},
        {"consumption 0", "0", nullptr, {"RE105"}, "", false},
    };
    // id numbers the readings and their meters; soll numbers the charges across all cases.
    int id = 0;
    int soll = 0;
    for (const ReconcileCase& c : cases) {
        ++id;
        const QByteArray number = QByteArray("W-") + QByteArray::number(id);
        reading("T_PARZ_WZ_ABL", id, 10, number.constData(), "2024-10-01", "50", c.consumption,
                c.renrBefore ? Value(QString::fromLatin1(c.renrBefore)) : Value());
        // A charge fits when its meter number and quantity equal the reading's; the date lies in
        // 2024, after the reading.
        for (const char* invoice : c.fittingInvoices)
            charge(++soll, 10, number.constData(), c.consumption, "2024-12-01", QString::fromLatin1(invoice));
    }
    // A charge of another year or another quantity does not fit.
    charge(++soll, 10, "W-5", "8", "2023-12-01", QStringLiteral("RE200"));
    charge(++soll, 10, "W-5", "9", "2024-12-01", QStringLiteral("RE201"));
    // The same reading in another club stays as it is.
    reading("T_PARZ_WZ_ABL", 99, 12, "W-1", "2024-10-01", "50", "12");
    charge(++soll, 12, "W-1", "12", "2024-12-01", QStringLiteral("RE300"));

    // Water readings of club 5 against charges of 2024.
    ASSERT_TRUE(RunReadingRepair(context, ReadingRepair::ReconcileWater, 5, 2024));

    id = 0;
    for (const ReconcileCase& c : cases) {
        ++id;
        SCOPED_TRACE(c.what);
        EXPECT_EQ(renr("T_PARZ_WZ_ABL", id), QString::fromLatin1(c.expected));
    }
    EXPECT_EQ(renr("T_PARZ_WZ_ABL", 99), QString());
    const auto& messages = context.scriptedPrompter().messages();
    // One message only: the list of the readings left unchanged.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().text.startsWith(QStringLiteral("1 Ablesungen blieben unverändert")));
    // The ambiguous case is meter W-3, listed by its plot's garden 12 and att "a" with the reading
    // date.
    EXPECT_TRUE(messages.first().text.contains(QStringLiteral("Garten 12a, Zähler W-3 vom 01.10.2024")));
}

TEST_F(ReadingRepairTest, ElectricityReconcilingActsOnElectricityReadingsOnly)
{
    // The same id, meter number and consumption in both tables, with one fitting charge RE7, show
    // which table the electricity run touches.
    reading("T_PARZ_EZ_ABL", 1, 10, "E-1", "2024-10-01", "50", "12");
    reading("T_PARZ_WZ_ABL", 1, 10, "E-1", "2024-10-01", "50", "12");
    charge(1, 10, "E-1", "12", "2024-11-01", QStringLiteral("RE7"));
    ASSERT_TRUE(RunReadingRepair(context, ReadingRepair::ReconcileElectricity, 5, 2024));
    EXPECT_EQ(renr("T_PARZ_EZ_ABL", 1), QStringLiteral("RE7"));
    EXPECT_EQ(renr("T_PARZ_WZ_ABL", 1), QString());
    // Nothing is ambiguous, so no message is shown.
    EXPECT_TRUE(context.scriptedPrompter().messages().isEmpty());
}

TEST_F(ReadingRepairTest, ZeroReadingsBecomeSettledOnceAndOnlyInTheClub)
{
    // Rows 1 and 6 are the ones marked: row 2 already has RE5, row 3 has consumption 10, row 4 is
    // club 6's and row 5 is an electricity reading.
    reading("T_PARZ_WZ_ABL", 1, 10, "W-1", "2024-10-01", "50", "0");
    reading("T_PARZ_WZ_ABL", 2, 10, "W-1", "2024-11-01", "50", "0", QStringLiteral("RE5"));
    reading("T_PARZ_WZ_ABL", 3, 10, "W-1", "2024-12-01", "60", "10");
    reading("T_PARZ_WZ_ABL", 4, 12, "W-1", "2024-10-01", "50", "0");
    reading("T_PARZ_EZ_ABL", 5, 10, "E-1", "2024-10-01", "50", "0");
    // Row 6 has no consumption and an empty-text invoice number; it is expected to be marked as
    // well.
    exec("insert into T_PARZ_WZ_ABL (ID_ABL, ID_PZ, ZNUMMER, DATUM, RENR) values (6, 11, 'W-2', '2024-10-01', '')");

    const auto settle = [&] {
        // The count of changed rows comes back out of the unit of work; each call runs in its own
        // transaction.
        return UnitOfWork::run(db(), [&](db::Transaction& t) { return MarkZeroReadingsSettled(t, ClubMeter::Water, 5); });
    };
    // Two rows marked, 1 and 6.
    EXPECT_EQ(settle(), 2);
    EXPECT_EQ(renr("T_PARZ_WZ_ABL", 1), QStringLiteral("ABGERECHNET"));
    EXPECT_EQ(renr("T_PARZ_WZ_ABL", 2), QStringLiteral("RE5"));
    EXPECT_EQ(renr("T_PARZ_WZ_ABL", 3), QString());
    EXPECT_EQ(renr("T_PARZ_WZ_ABL", 4), QString());
    EXPECT_EQ(renr("T_PARZ_EZ_ABL", 5), QString());
    EXPECT_EQ(renr("T_PARZ_WZ_ABL", 6), QStringLiteral("ABGERECHNET"));
    // A second run finds nothing left, since marked rows now carry a number.
    EXPECT_EQ(settle(), 0);
}

TEST_F(ReadingRepairTest, MissingChargeInvoiceNumbersComeFromTheInvoiceOfTheirPosition)
{
    // Two invoices of member 1, whose positions point at the charges below.
    exec("insert into T_VE_REKOPF (ID_RE, RENR, ID_MG) values (1, 'RE-1', 1)");
    exec("insert into T_VE_REKOPF (ID_RE, RENR, ID_MG) values (2, 'RE-2', 1)");
    charge(1, 10, "", "1", "2024-01-01", {});                         // one invoice: takes RE-1
    charge(2, 10, "", "1", "2024-01-01", {});                         // two invoices: listed
    charge(3, 10, "", "1", "2024-01-01", QStringLiteral("ALT"));      // already set
    charge(4, 10, "", "1", "2024-01-01", {}, "0");                    // no total
    charge(5, 10, "", "1", "2023-01-01", {}, "10", 2023);              // other year
    charge(6, 10, "", "1", "2024-01-01", {});                         // no position
    // Charge 1 is on invoice 1 only, so it takes RE-1; charge 2 is on invoices 1 and 2 and lands
    // in the ambiguous list; charges 3, 4 and 5 have positions but are skipped (set, zero total,
    // year 2023); charge 6 has none.
    exec("insert into T_VE_REPOS (ID_RE, POS, ID_SOLL) values (1, 1, 1)");
    exec("insert into T_VE_REPOS (ID_RE, POS, ID_SOLL) values (1, 2, 2)");
    exec("insert into T_VE_REPOS (ID_RE, POS, ID_SOLL) values (2, 1, 2)");
    exec("insert into T_VE_REPOS (ID_RE, POS, ID_SOLL) values (1, 3, 3)");
    exec("insert into T_VE_REPOS (ID_RE, POS, ID_SOLL) values (1, 4, 4)");
    exec("insert into T_VE_REPOS (ID_RE, POS, ID_SOLL) values (1, 5, 5)");

    // Only charges of 2024 are looked at; the result reports the changed count and the ambiguous
    // charges.
    const RepairResult result =
        UnitOfWork::run(db(), [&](db::Transaction& t) { return FillMissingChargeInvoiceNumbers(t, 2024); });
    EXPECT_EQ(result.changed, 1);
    EXPECT_EQ(result.ambiguous.size(), 1);
    const auto chargeRenr = [&](int id) {
        return GetIBSQLResult(db(), "RENR", "select RENR from T_MG_SOLL where ID_SOLL = ?", {id}).toString();
    };
    EXPECT_EQ(chargeRenr(1), QStringLiteral("RE-1"));
    EXPECT_EQ(chargeRenr(2), QString());
    EXPECT_EQ(chargeRenr(3), QStringLiteral("ALT"));
    EXPECT_EQ(chargeRenr(4), QString());
    EXPECT_EQ(chargeRenr(5), QString());
    EXPECT_EQ(chargeRenr(6), QString());
}

TEST_F(ReadingRepairTest, TheToolsMenuRunsEachRepair)
{
    reading("T_PARZ_EZ_ABL", 1, 10, "E-1", "2024-10-01", "50", "0");
    QMenu menu;
    int reread = 0;
    // Club provider 5, year provider 2024; the last callback counts how often the presets are read
    // again.
    AddClubRepairActions(menu, context, [] { return 5; }, [] { return 2024; }, [&] { ++reread; });
    // Five repair actions; the charges repair is the last one.
    ASSERT_EQ(menu.actions().size(), 5);
    for (QAction* a : menu.actions())
        if (a->text().startsWith(QStringLiteral("Stromablesungen mit Verbrauch=0")))
            a->trigger();
    EXPECT_EQ(renr("T_PARZ_EZ_ABL", 1), QStringLiteral("ABGERECHNET"));
    // The zero-reading repair does not ask for the presets to be read again.
    EXPECT_EQ(reread, 0);
    // The repair of every club's charges is an admin function: offered only while those are on.
    QAction* charges = menu.actions().last();
    // Emitting aboutToShow by name runs the menu's visibility update without opening the menu.
    const auto showMenu = [&] { QMetaObject::invokeMethod(&menu, "aboutToShow"); };
    showMenu();
    // Admin functions are off by default, so the charges repair is hidden.
    EXPECT_FALSE(charges->isVisible());
    context.state().adminFunctions = true;
    showMenu();
    EXPECT_TRUE(charges->isVisible());
    // With nothing to fill in, the repair shows no message, yet the presets are reread once.
    charges->trigger();  // the charges: the presets are read again
    EXPECT_EQ(reread, 1);
    EXPECT_TRUE(context.scriptedPrompter().messages().isEmpty());
}

} // namespace
} // namespace qel
