// The order the printed lists give names and plot numbers, read back from their PDF: names
// as German readers and the member window order them, plot numbers by their number first
// and their text after. A date of a list exported to a spreadsheet is a date there.

#include "ListTestSupport.h"

#include "Workbooks.h"

#include "members_plots/ClubPlotPrints.h"
#include "reports/ContributionLists.h"
#include "reports/ListPrint.h"
#include "reports/MemberLists.h"
#include "reports/PlotLists.h"
#include "reports/ReportExport.h"

#include <algorithm>

using namespace qel;
using namespace qel::test;

namespace {

constexpr int OrderClub = 4;

class ListOrder : public ListPrintTest {
protected:
    void SetUp() override
    {
        exec(QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN, NAME, STRASSE, PLZ, ORT, PARZELLEN, LEERSTEHEND, GARTENHEIME, "
                            "FLAECHE_GES, FLAECHE_KG) values (4, '00014', 'KGV Ordnung', 'Kleingärtnerverein Ordnung e.V.', "
                            "'Reihe 4', '04109', 'Leipzig', 4, 0, 0, 1000, 900)"));
        // Entered neither in name order nor in plot order.
        const std::pair<int, const char*> members[] = {{401, "Strauch"}, {402, "Öztürk"}, {403, "Kuhn"},
                                                       {404, "Köhler"},  {405, "Straße"}, {406, "Ostermann"}};
        for (const auto& [id, name] : members)
            member(id, OrderClub, id - 400, name, "Vorname", "A", QStringLiteral("N"), QDate(1947, 6, 19));
        // Plot 1 is Strauch's, 2 Öztürk's, 2a Kuhn's, 10 Köhler's: plot order is not name order.
        const std::pair<const char*, int> plots[] = {{"10", 404}, {"2a", 403}, {"1", 401}, {"2", 402}};
        int id = 4001;
        for (const auto& [garden, tenant] : plots)
            plot(id++, OrderClub, tenant, garden, Value(), "100", "Ost", 0);
        exec(QStringLiteral("update T_PARZ set PROPAN = 'J' where ID_VE = 4"));
        state().pID_VE = OrderClub;
    }

    // Where each text stands in the PDF of the last preview; -1 when missing.
    std::vector<qsizetype> positions(const char* report, const QStringList& texts)
    {
        const QString text = pdfText(writePdf(QString::fromLatin1(report)));
        std::vector<qsizetype> at;
        for (const QString& t : texts)
            at.push_back(text.indexOf(t));
        return at;
    }

    // The texts stand in the PDF of the last preview, in this order.
    void expectPrintedInOrder(const char* report, const QStringList& texts)
    {
        const std::vector<qsizetype> at = positions(report, texts);
        for (size_t i = 0; i < at.size(); ++i) {
            EXPECT_GE(at[i], 0) << texts[qsizetype(i)].toStdString();
            if (i > 0) {
                EXPECT_LT(at[i - 1], at[i]) << texts[qsizetype(i - 1)].toStdString() << " before "
                                            << texts[qsizetype(i)].toStdString();
            }
        }
    }
};

QStringList withFirstName(std::initializer_list<const char*> names)
{
    QStringList out;
    for (const char* name : names)
        out << QString::fromUtf8(name) + QStringLiteral(", Vorname");
    return out;
}

struct OrderCase {
    const char* report;
    std::function<bool(TQELR&)> print;
    QStringList expected; // in this order
};

} // namespace

TEST_F(ListOrder, NamesAndPlotNumbersPrintInTheOrderOfTheWindows)
{
    const QStringList byName = withFirstName({"Köhler", "Kuhn", "Ostermann", "Öztürk", "Straße", "Strauch"});
    // The tenants of plots 1, 2, 2a and 10.
    const QStringList byPlot = withFirstName({"Strauch", "Öztürk", "Kuhn", "Köhler"});
    const std::vector<OrderCase> cases = {
        {"MITGLIEDER_SCHMAL", [](TQELR& r) { return Print_Mitglieder_Schmal(r); }, byName},
        // Ordered again in the temporary database.
        {"MITGLIEDER_BREIT", [](TQELR& r) { return Print_Mitglieder_Breit(r, "", "N", "", "", "N", {}); }, byName},
        {"PARZELLENBELEGUNG", [](TQELR& r) { return Print_Parzellenbelegung(r, ""); }, byPlot},
        {"PARZELLENBELEGUNG", [](TQELR& r) { return Print_Parzellenbelegung(r, "B"); }, byPlot},
        {"MITGLIEDER_SCHMAL_ONE_PAGE", [](TQELR& r) { return Print_Mitglieder_Kurzform(r, ""); }, byPlot},
        {"PARZELLEN_LISTE_VE", [](TQELR& r) { return Print_ParzellenListe(r, "", ""); }, byPlot},
        {"PARZELLEN_GASANSCHLUSS", [](TQELR& r) { return Print_Propanliste(r); }, byPlot},
        {"PARZELLEN_LISTE_P_FL", [](TQELR& r) { return Print_Parzellen_nach_Flurstueck(r, OrderClub); }, byPlot},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.report);
        ASSERT_TRUE(c.print(module()));
        expectPrintedInOrder(c.report, c.expected);
        EXPECT_TRUE(prompter().messages().isEmpty()) << prompter().lastMessage().text.toStdString();
    }
}

// The plot-number order as a table: leading number, then the text; numbers without leading
// digits after them, no plot (NULL) last. The main database's, the temporary database's and
// the program's forms of the order agree.
TEST_F(ListOrder, PlotNumbersOrderByTheirNumberThenTheirText)
{
    exec(QStringLiteral("delete from T_PARZ where ID_VE = 4"));
    int id = 4101;
    for (const char* garden : {"10", "2a", "B", "A1", "1", "2", " 3", "2b", "100", "9", "007", "1234567891"})
        plot(id++, OrderClub, Value(), garden, Value(), "1", "", 0);
    exec(QStringLiteral("insert into T_PARZ (ID_PZ, ID_VE, GARTEN) values (4199, 4, null)"));
    const QStringList expected = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2a"), QStringLiteral("2b"),
                                  QStringLiteral(" 3"), QStringLiteral("007"), QStringLiteral("9"), QStringLiteral("10"),
                                  QStringLiteral("100"), QStringLiteral("1234567891"), QStringLiteral("A1"), QStringLiteral("B"),
                                  QStringLiteral("<null>")};
    auto texts = [](const std::vector<VarArray>& rows) {
        QStringList out;
        for (const VarArray& row : rows)
            out << (row[0].isEmpty() ? QStringLiteral("<null>") : row[0].toString());
        return out;
    };
    const RecordData main = ReadRows(module(), QStringLiteral("select GARTEN from T_PARZ where ID_VE = 4 order by ")
                                                   + PlotNumberOrder(QStringLiteral("GARTEN")));
    EXPECT_EQ(texts(main.rows), expected);

    TADBs& temp = m_context.tempTables();
    temp.CreateIBSQLResult(db(), QStringLiteral("TEMP_PLOTS"), QStringLiteral("select GARTEN from T_PARZ where ID_VE = 4 order by ID_PZ"));
    UseListOrders(temp);
    const RecordData local = temp.readQuery(QStringLiteral("select GARTEN from TEMP_PLOTS order by ")
                                            + TempPlotNumberOrder(QStringLiteral("GARTEN")));
    EXPECT_EQ(texts(local.rows), expected);

    std::vector<VarArray> sorted = main.rows;
    std::reverse(sorted.begin(), sorted.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const VarArray& a, const VarArray& b) { return ComparePlotNumbers(a[0], b[0]) < 0; });
    EXPECT_EQ(texts(sorted), expected);
}

// Gardens 1, 2, 2a, 10, 11 and a member without a plot, through the lists that order by plot:
// each member by the first plot in the order of plot numbers (Kuhn's 2a before her 10b,
// Strauch's 1 before his A1), members without a plot last.
TEST_F(ListOrder, ListsByPlotOrderMembersByTheirFirstPlotNumber)
{
    plot(4005, OrderClub, 405, "11", Value(), "100", "", 0);
    plot(4006, OrderClub, 401, "A1", Value(), "100", "", 0);
    plot(4007, OrderClub, 403, "10b", Value(), "100", "", 0);
    // Two areas of the grounds: 10 and 11 lie in "Nord", the rest (and a member without a plot) in none.
    exec(QStringLiteral("update T_PARZ set BEREICH = '' where ID_VE = 4"));
    exec(QStringLiteral("update T_PARZ set BEREICH = 'Nord' where ID_VE = 4 and GARTEN in ('10', '11')"));
    const QStringList byPlot = withFirstName({"Strauch", "Öztürk", "Kuhn", "Köhler", "Straße", "Ostermann"});
    const QStringList byAreaAndPlot = withFirstName({"Strauch", "Öztürk", "Kuhn", "Ostermann", "Köhler", "Straße"});

    // "Mitglieder (A4 quer)" by "VNR, PARZELLE" and by "VNR, BEREICH, PARZELLE".
    ASSERT_TRUE(Print_Mitglieder_Breit(module(), "", "G", "", "", "N", {}));
    expectPrintedInOrder("MITGLIEDER_BREIT_G", byPlot);
    ASSERT_TRUE(Print_Mitglieder_Breit(module(), "", "BG", "", "", "N", {}));
    expectPrintedInOrder("MITGLIEDER_BREIT_BG", byAreaAndPlot);

    // The work hours by plot: each missing ten hours, listed under the first plot.
    exec(QStringLiteral("insert into T_ABRVORG_VE (ID_VE, JAHR, SOLL_PFLICHTSTUNDEN) values (4, ?, 10)"), {Year});
    ASSERT_TRUE(Print_Pflichtstunden(module(), QStringLiteral("F"), QStringLiteral("P"), QStringLiteral("A")));
    expectPrintedInOrder("VE_PFLICHTSTUNDEN", byPlot);
    EXPECT_EQ(rows(QStringLiteral("select NAME, GARTEN from TEMP")),
              QStringList({QStringLiteral("Strauch|1"), QStringLiteral("Öztürk|2"), QStringLiteral("Kuhn|2a"),
                           QStringLiteral("Köhler|10"), QStringLiteral("Straße|11"), QStringLiteral("Ostermann|")}));
    EXPECT_TRUE(prompter().messages().isEmpty()) << prompter().lastMessage().text.toStdString();
}

// "Mitglieder (A4 quer)" exported from its preview: the birth date is a date cell shown as
// dd.mm.yyyy, as the member window's own export writes it.
TEST_F(ListOrder, TheExportedBirthDateIsADateCell)
{
    ASSERT_TRUE(Print_Mitglieder_Breit(module(), "", "N", "", "", "N", {}));
    const QString file = QDir(m_home.path()).filePath(QStringLiteral("mitglieder.xlsx"));
    reports::exportReport(shown.back(), reports::ReportExportFormat::Xlsx, file);
    const auto cells = sheetCellsAsWritten(file);
    const QString serial = QString::number(QDate(1899, 12, 30).daysTo(QDate(1947, 6, 19)));
    int dates = 0;
    for (const auto& [ref, cell] : cells) {
        if (cell.value != serial || !cell.type.isEmpty())
            continue;
        ++dates;
        EXPECT_EQ(cell.format, QStringLiteral("dd.mm.yyyy")) << ref.toStdString();
    }
    EXPECT_EQ(dates, 6);
    // No birth date stayed a text.
    for (const auto& [ref, text] : sheetCells(file))
        EXPECT_NE(text, QStringLiteral("19.06.1947")) << ref.toStdString();
}
