// The order the printed lists give names and plot numbers, read back from their PDF: names
// as German readers and the member window order them, plot numbers by their number first
// and their text after. A date of a list exported to a spreadsheet is a date there.

#include "ListTestSupport.h"

#include "Workbooks.h"

#include "members_plots/ClubPlotPrints.h"
#include "reports/ListPrint.h"
#include "reports/MemberLists.h"
#include "reports/PlotLists.h"
#include "reports/ReportExport.h"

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
        const std::vector<qsizetype> at = positions(c.report, c.expected);
        for (size_t i = 0; i < at.size(); ++i) {
            EXPECT_GE(at[i], 0) << c.expected[qsizetype(i)].toStdString();
            if (i > 0) {
                EXPECT_LT(at[i - 1], at[i]) << c.expected[qsizetype(i - 1)].toStdString() << " before "
                                            << c.expected[qsizetype(i)].toStdString();
            }
        }
        EXPECT_TRUE(prompter().messages().isEmpty()) << prompter().lastMessage().text.toStdString();
    }
}

// The plot-number order as a table, against the main database: leading number, then the text;
// numbers without leading digits last.
TEST_F(ListOrder, PlotNumbersOrderByTheirNumberThenTheirText)
{
    exec(QStringLiteral("delete from T_PARZ where ID_VE = 4"));
    int id = 4101;
    for (const char* garden : {"10", "2a", "B", "A1", "1", "2", " 3", "2b", "100", "9"})
        plot(id++, OrderClub, Value(), garden, Value(), "1", "", 0);
    const RecordData data = ReadRows(module(), QStringLiteral("select GARTEN from T_PARZ where ID_VE = 4 order by ")
                                                   + PlotNumberOrder(QStringLiteral("GARTEN")));
    QStringList order;
    for (const VarArray& row : data.rows)
        order << row[0].toString();
    EXPECT_EQ(order, QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2a"), QStringLiteral("2b"),
                                  QStringLiteral(" 3"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("100"),
                                  QStringLiteral("A1"), QStringLiteral("B")}));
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
