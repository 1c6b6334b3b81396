// Crosstabs into the temporary table TEMP, the pivot of a dataset, and tables handed over as
// semicolon-separated files.

#include "TestAppContext.h"
#include "TestDatabase.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/tempdb/TempDatabase.h"
#include "reports/Crosstabs.h"
#include "reports/TableExports.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::test;

namespace {

// DatabaseTest fixture with helpers to run setup SQL and to read TEMP back by field name.
class Crosstabs : public DatabaseTest {
protected:
    // Asserts that the statement ran and prints the SQL when it did not.
    void exec(const char* sql) { ASSERT_TRUE(ExecuteIBSQL(db(), QString::fromUtf8(sql))) << sql; }

    // TEMP as rows of "FIELD=value" texts, ordered as stored.
    RecordData temp(TestAppContext& context) { return context.tempTables().readQuery("select * from TEMP"); }
    // Field names in stored order, for comparing a table's column layout.
    static QStringList names(const RecordData& data)
    {
        QStringList n;
        for (const FieldDef& f : data.fields)
            n << f.name;
        return n;
    }
    // Searches the fields by name on each call; an unknown field returns the text "<kein Feld
    // NAME>" so a comparison fails showing the name, while a bad row index makes at() throw.
    static Value cell(const RecordData& data, size_t row, const QString& field)
    {
        for (size_t i = 0; i < data.fields.size(); ++i)
            if (data.fields[i].name == field)
                return data.rows.at(row)[i];
        // The placeholder value makes a wrong field name visible in the failure output rather than
        // aborting the test.
        return Value(QStringLiteral("<kein Feld %1>").arg(field));
    }
};

// Constant rows from the database's one-row table, so a test needs no tables of its own.
const char* kColumns = "select 3 as ID_KA from RDB$DATABASE union all select 1 from RDB$DATABASE";
// Two members of club 10 with NAME and VORNAME separate, which the crosstab joins into one NAME
// column.
const char* kRows = "select 10 as ID_VE, 'V1' as VNR, 100 as ID_MG, '7' as GARTEN, 12 as MNR, 'Müller' as NAME, "
                    "'Anna' as VORNAME from RDB$DATABASE union all "
                    "select 10, 'V1', 101, '8a', 13, 'Özdemir', 'Can' from RDB$DATABASE";
// Member 100 has two amounts under ID_KA 1 (12.50 and 20.05); member 999 has no row in kRows,
// which makes the build report a problem.
const char* kData = "select * from (select 10 as ID_VE, 100 as ID_MG, 'Müller' as NAME, 'Anna' as VORNAME, 1 as ID_KA, "
                    "cast(12.50 as numeric(14,2)) as BETRAG from RDB$DATABASE union all "
                    "select 10, 100, 'Müller', 'Anna', 1, cast(20.05 as numeric(14,2)) from RDB$DATABASE union all "
                    "select 10, 101, 'Özdemir', 'Can', 3, cast(7.10 as numeric(14,2)) from RDB$DATABASE union all "
                    "select 10, 999, 'Niemand', 'Nie', 3, cast(1 as numeric(14,2)) from RDB$DATABASE) order by 2";

TEST_F(Crosstabs, MembersGetOneColumnPerCostTypeAndTheLastAmountOfAKey)
{
    TestAppContext context(db());
    const QStringList problems = UnitOfWork::read(db(), [&](db::Transaction& t) {
        // Column, row and data selects with ID_KA as key field and an empty last field; the result
        // is the list of problems found, not a status.
        return BuildCrosstab(t, context.tempTables(), false, {kColumns, kRows, kData, "ID_KA", ""});
    });
    // The unmatched data row is reported and skipped; the build still fills TEMP.
    EXPECT_EQ(problems, QStringList{"Fehler bei ID_MG: 999"});
    const RecordData table = temp(context);
    // Key columns follow kColumns' order, 3 before 1, not numeric order; MNR is placed before
    // GARTEN and ID_MG after them.
    EXPECT_EQ(names(table), (QStringList{"ID_VE", "VNR", "MNR", "GARTEN", "ID_MG", "NAME", "KA_3", "KA_1"}));
    ASSERT_EQ(table.rows.size(), 2u);
    // NAME holds "NAME, VORNAME" joined with a comma.
    EXPECT_EQ(cell(table, 0, "NAME").toString(), "Müller, Anna");
    EXPECT_EQ(cell(table, 0, "MNR").toString(), "12");
    // 12.50 and then 20.05 under the same member and key leave 20.05, not 32.55.
    EXPECT_EQ(cell(table, 0, "KA_1").toMoney(), Money::fromCents(2005)) << "assigned, not added";
    // A key without data leaves an empty Money() in its cell.
    EXPECT_EQ(cell(table, 0, "KA_3").toMoney(), Money());
    EXPECT_EQ(cell(table, 1, "GARTEN").toString(), "8a");
    EXPECT_EQ(cell(table, 1, "KA_3").toMoney(), Money::fromCents(710));
}

TEST_F(Crosstabs, ClubsWithAccountsAndInvoiceNumbersAreShownInTheTableWindow)
{
    TestAppContext context(db());
    // With vVerband set, the rows are clubs and their invoice numbers.
    context.state().vVerband = true;
    // Key field KONTO yields columns prefixed "KO_", where ID_KA yields "KA_".
    GetKreuztab(context, "select '4711' as KONTO from RDB$DATABASE",
                "select 5 as ID_VE, 'V5' as VNR, 'KGV Süd' as VEREIN, 'Süd' as NAME, 'R-1' as RENR from RDB$DATABASE "
                "union all select 5, 'V5', 'KGV Süd', 'Süd', 'R-2' from RDB$DATABASE",
                "select 5 as ID_VE, 'Süd' as NAME, 'R-2' as RENR, '4711' as KONTO, cast(99.99 as numeric(14,2)) as BETRAG "
                "from RDB$DATABASE",
                "KONTO", "R");
    // No prompter message means the build and the display went through.
    EXPECT_TRUE(context.scriptedPrompter().messages().isEmpty()) << context.scriptedPrompter().lastMessage();
    EXPECT_EQ(context.shownTempTables, QStringList{"TEMP"});
    const RecordData table = temp(context);
    EXPECT_EQ(names(table), (QStringList{"ID_VE", "VNR", "VEREIN", "NAME", "RENR", "KO_4711"}));
    // R-1 has no data row, so its cell stays empty; only R-2 gets 99.99.
    EXPECT_EQ(cell(table, 0, "KO_4711").toMoney(), Money());
    EXPECT_EQ(cell(table, 1, "KO_4711").toMoney(), Money::fromCents(9999));
    // Some progress must have been reported while building.
    ASSERT_FALSE(context.progress.isEmpty());

    // A select that fails shows its error and no table.
    context.shownTempTables.clear();
    // A column select that fails shows exactly one message, and no table is shown.
    GetKreuztab(context, "select GIBTSNICHT from RDB$DATABASE", kRows, kData, "ID_KA", "");
    EXPECT_EQ(context.scriptedPrompter().messages().size(), 1);
    EXPECT_TRUE(context.shownTempTables.isEmpty());
}

TEST_F(Crosstabs, InvoicesOfAClubSumTheirPositionsPerCostType)
{
    exec("insert into T_VEREINE (ID_VE, VEREIN, VNR) values (7, 'KGV Nord', 'N7')");
    exec("insert into T_MITGL (ID_MG, ID_VE, MNR, ANREDE, NAME, VORNAME, STRASSE, PLZ, ORT) "
         "values (1, 7, 11, 'Frau', 'Adler', 'Ada', 'Weg 1', '04109', 'Leipzig')");
    exec("insert into T_MITGL (ID_MG, ID_VE, MNR, NAME, VORNAME) values (2, 7, 12, 'Bär', 'Bernd')");
    exec("insert into T_PARZ (ID_PZ, ID_VE, ID_MG, GARTEN, ATT, FLAECHE) values (1, 7, 1, '12', 'a', 300)");
    exec("insert into T_PARZ (ID_PZ, ID_VE, ID_MG, GARTEN, FLAECHE) values (2, 7, 1, '14', 250.5)");
    // Two charges of kind 5 for member 1 and one of kind 12 for member 2, linked to the positions
    // below by ID_SOLL.
    exec("insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, ID_KA) values (1, 1, 2024, 5)");
    exec("insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, ID_KA) values (2, 1, 2024, 5)");
    exec("insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, ID_KA) values (3, 2, 2024, 12)");
    exec("insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, ID_ABS, NAME, VORNAME, STATUS, DRUCKDATUM, MAHN1GEB) "
         "values (1, '2024-1', 1, 7, 'Adler', 'Ada', 'O', '2024-03-01', 2.5)");
    exec("insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, ID_ABS, NAME, VORNAME, STATUS, DRUCKDATUM) "
         "values (2, '2024-2', 2, 7, 'Bär', 'Bernd', 'E', '2024-03-02')");
    exec("insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, ID_ABS, NAME, VORNAME, STATUS, DRUCKDATUM) "
         "values (3, '2024-3', 2, 7, 'Bär', 'Bernd', 'B', '2024-03-02')");  // paid: not asked for
    exec("insert into T_VE_REPOS (ID_RE, POS, ID_SOLL, GBETRAG) values (1, 1, 1, 10.10)");
    exec("insert into T_VE_REPOS (ID_RE, POS, ID_SOLL, GBETRAG) values (1, 2, 2, 5.05)");
    exec("insert into T_VE_REPOS (ID_RE, POS, ID_SOLL, GBETRAG) values (1, 3, -1, 1.00)");  // typed by hand
    exec("insert into T_VE_REPOS (ID_RE, POS, ID_SOLL, GBETRAG) values (2, 1, 3, 40)");
    exec("insert into T_VE_REPOS (ID_RE, POS, ID_SOLL, GBETRAG) values (3, 1, 3, 99)");

    TestAppContext context(db());
    // Selects club 7, the ID_ABS of every invoice inserted above.
    context.state().pID_VE = 7;
    // Statuses passed as SQL text, with DRUCKDATUM as the date field over all of 2024.
    GetKreuztab_RE(context, "'E','O'", "DRUCKDATUM", QDate(2024, 1, 1), QDate(2024, 12, 31));
    EXPECT_TRUE(context.scriptedPrompter().messages().isEmpty()) << context.scriptedPrompter().lastMessage();
    EXPECT_EQ(context.shownTempTables, QStringList{"TEMP"});
    const RecordData table = temp(context);
    // After the first 16 columns come the cost types: "KA_" for the hand-typed position with no
    // charge, then 5 and 12.
    EXPECT_EQ(names(table).mid(16), (QStringList{"KA_", "KA_5", "KA_12"}));
    ASSERT_EQ(table.rows.size(), 2u);
    // Plots are joined as GARTEN/ATT, separated by "; "; plot 14 has no ATT and so no slash.
    EXPECT_EQ(cell(table, 0, "GARTEN").toString(), "12/a; 14");
    // 300 + 250.5 = 550.5.
    EXPECT_DOUBLE_EQ(cell(table, 0, "FLAECHE").toDouble(), 550.5);
    // 10.10 + 5.05 = 15.15: positions are added here, unlike the member crosstab, which keeps the
    // last amount.
    EXPECT_EQ(cell(table, 0, "KA_5").toMoney(), Money::fromCents(1515)) << "summed";
    EXPECT_EQ(cell(table, 0, "KA_").toMoney(), Money::fromCents(100));
    EXPECT_EQ(cell(table, 0, "MAHN1GEB").toMoney(), Money::fromCents(250));
    EXPECT_EQ(cell(table, 0, "ORT").toString(), "Leipzig");
    EXPECT_EQ(cell(table, 0, "VNR").toString(), "N7");
    // Bernd has no plots: empty GARTEN and FLAECHE 0.
    EXPECT_EQ(cell(table, 1, "GARTEN").toString(), "");
    EXPECT_DOUBLE_EQ(cell(table, 1, "FLAECHE").toDouble(), 0);
    // 40 comes from invoice 2 alone; the 99 of invoice 3 with status 'B' is not counted.
    EXPECT_EQ(cell(table, 1, "KA_12").toMoney(), Money::fromInt(40));

    // An empty end of the period leaves that end open.
    for (const auto& [from, to, count] : {std::tuple{QDate(), QDate(2024, 3, 1), 1u}, std::tuple{QDate(2024, 3, 2), QDate(), 1u},
                                          std::tuple{QDate(), QDate(), 2u}}) {
        // Takes club 7 and a status list directly, where GetKreuztab_RE reads the club from the
        // state and the statuses as text.
        UnitOfWork::read(db(), [&](db::Transaction& t) {
            return BuildInvoiceCrosstab(t, context.tempTables(), 7, {"E", "O"}, "DRUCKDATUM", from, to);
        });
        EXPECT_EQ(temp(context).rows.size(), count) << from.toString().toStdString() << " - " << to.toString().toStdString();
    }

    // Only status letters and the three date columns reach the select.
    for (const auto& [status, field] : {std::pair{"'E') or (1=1", "DRUCKDATUM"}, std::pair{"'E'", "DATUM or 1=1"},
                                        std::pair{"E", "DATUM"}}) {
        // Cleared so messages from one case do not carry into the next.
        context.scriptedPrompter().clear();
        // Each status or date field that is not allowed must throw Error inside the read, before
        // any select runs.
        EXPECT_THROW(UnitOfWork::read(db(), [&](db::Transaction& t) {
                         return BuildInvoiceCrosstab(t, context.tempTables(), 7, ParseStatusList(status), field,
                                                     QDate(2024, 1, 1), QDate(2024, 12, 31));
                     }),
                     Error)
            << status << " " << field;
    }
}

TEST_F(Crosstabs, PivotKeepsAmountsExactWithAColumnPerKeyAndATotal)
{
    // Builds a FieldDef with just a name and a type.
    auto f = [](const char* name, Value::Type type) {
        FieldDef d;
        d.name = name;
        d.type = type;
        return d;
    };
    RecordSet source;
    // Member 1 has 4711 twice (10.50 and 0.25) and one row with an empty KONTO; member 2 has 4000
    // and a 4711 row whose value is empty.
    source.open({{f("ID_MG", Value::Type::Int), f("KONTO", Value::Type::Text), f("GBETRAG", Value::Type::Money)},
                 {{1, "4711", Money::fromCents(1050)},
                  {2, "4000", Money::fromCents(300)},
                  {1, "4711", Money::fromCents(25)},
                  {1, "", Money::fromCents(100)},
                  {2, "4711", Value()}}});
    RecordSet target;
    // The target already has ZEILE; the pivot adds its columns after it.
    target.setFields({f("ZEILE", Value::Type::Int)});
    // One row per ID_MG, one column per KONTO value, GBETRAG summed into the cells.
    BuildPivot(source, "ID_MG", "KONTO", target, "GBETRAG");
    QStringList fields;
    for (int i = 0; i < target.fieldCount(); ++i)
        fields << target.field(i).name;
    // Value columns are "V" plus the key in the order empty, 4000, 4711, an empty key shown as
    // "V(None)", then Total.
    EXPECT_EQ(fields, (QStringList{"ZEILE", "ID_MG", "V(None)", "V4000", "V4711", "Total"}));
    ASSERT_EQ(target.rowCount(), 2);
    ASSERT_TRUE(target.locate("ID_MG", 1));
    // 1050 + 25 = 1075 cents.
    EXPECT_EQ(target.value("V4711").toMoney(), Money::fromCents(1075));
    EXPECT_EQ(target.value("V(None)").toMoney(), Money::fromCents(100));
    // A key a member never has stays empty, not zero.
    EXPECT_TRUE(target.value("V4000").isEmpty());
    // 1075 + 100 = 1175 cents.
    EXPECT_EQ(target.value("Total").toMoney(), Money::fromCents(1175));
    ASSERT_TRUE(target.locate("ID_MG", 2));
    EXPECT_EQ(target.value("V4711").isEmpty(), true) << "an empty value adds nothing";
    // Total is 300 from 4000 alone; the empty 4711 value leaves the total as it is.
    EXPECT_EQ(target.value("Total").toMoney(), Money::fromCents(300));
}

TEST_F(Crosstabs, SpecialTableExportWarnsAboutTheLayoutAndWritesTheFileOnYes)
{
    TestAppContext context(db());
    ScriptedPrompter& prompter = context.scriptedPrompter();
    // Scripts a Yes for the next question the export asks.
    prompter.expectQuestion(Prompter::Answer::Yes);
    // The NAME value contains a semicolon, the file's separator, to check quoting.
    const QString file = ExcelExport_SpezTab(
        context, "select 1 as ID_ZA, 'Zähler; Nord' as NAME from RDB$DATABASE", "ZAEHLER.CSV");
    ASSERT_FALSE(file.isEmpty()) << prompter.lastMessage();
    // The file lands in the context's export directory.
    EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(context.exportDir()).absolutePath());
    EXPECT_TRUE(prompter.messages().front().text.startsWith("ACHTUNG!\nDie erzeugte Exporttabelle"));
    EXPECT_TRUE(prompter.messages().front().text.contains("nicht mehr in Ableselisten verfügbar!"));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    // Header line, CRLF line ends, and the value with the separator in double quotes, read back as
    // UTF-8.
    EXPECT_TRUE(text.contains("ID_ZA;NAME\r\n1;\"Zähler; Nord\"\r\n")) << qPrintable(text);
    // The written file is handed over for display and TEMP is dropped afterwards.
    EXPECT_EQ(context.shownDocuments, QStringList{file});
    EXPECT_FALSE(context.tempTables().tableExists("TEMP"));

    // Without rows: "Nichts gefunden", the question all the same, and "Ja" writes nothing.
    prompter.clear();
    context.shownDocuments.clear();
    prompter.expectQuestion(Prompter::Answer::Yes);
    // No rows: "Nichts gefunden" comes first, the question is still asked, and the result is an
    // empty file name.
    EXPECT_TRUE(ExcelExport_SpezTab(context, "select 1 as A from RDB$DATABASE where 1 = 0", "LEER.CSV").isEmpty());
    EXPECT_EQ(prompter.messages().front().text, "Nichts gefunden");
    EXPECT_TRUE(context.shownDocuments.isEmpty());

    // "Nein" shows the table instead.
    prompter.clear();
    // Answering No skips the file: an empty name is returned and TEMP is shown instead.
    prompter.expectQuestion(Prompter::Answer::No);
    EXPECT_TRUE(ExcelExport_SpezTab(context, "select 1 as A from RDB$DATABASE", "VEREINE.CSV").isEmpty());
    EXPECT_EQ(context.shownTempTables, QStringList{"TEMP"});
}

} // namespace
