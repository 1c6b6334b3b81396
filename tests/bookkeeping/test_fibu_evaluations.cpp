// The bookkeeping evaluations on a booked year: every figure agrees with the account balances
// to the cent, the comparison follows its definition, and each print carries its header,
// period and sums.

#include "FibuEvaluationTestSupport.h"

#include "ModalDialogs.h"

#include "bookkeeping/AssetReports.h"
#include "bookkeeping/FibuEvaluations.h"
#include "bookkeeping/ui/FibuEvaluationCommands.h"
#include "bookkeeping/ui/TfBuchungen.h"
#include "bookkeeping/ui/TfKToZeitDlg.h"
#include "bookkeeping/ui/TfKonten.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "reports/ReportRenderer.h"

#include <QCheckBox>
#include <QRadioButton>
#include "foundation/core/Error.h"
#include "foundation/sql/SqlHelpers.h"

#include <algorithm>
#include <functional>
#include <tuple>

#include <gtest/gtest.h>

namespace qel {
namespace {

// Runs against the booked year that the fixture sets up. Each test fills TEMP through a Fill
// function and checks its rows against the account balances. It then prints through printContext()
// and reads either the preview in shown or the PDF text, skipping the PDF part when no text comes
// back.
class FibuEvaluations : public test::FibuEvaluationTest {
protected:
    // The comparison's definition: area 1 with income 1 (contributions) and expense 1
    // (postage), area 2 with income 1 (donations), expense 1 (repairs) and expense 3
    // (depreciation) that has no income partner.
    void defineComparison()
    {
        // Headings have no kind, position 0 and level '0'. Positions have kind E or A and level
        // '1', and each T_EALSTKTO row links one account to an area, a kind and a position. An
        // ASSERT that fails here ends only this helper, not the calling test.
        for (const char* sql : {"insert into T_EALSTDEF (BEREICH, ART, POS, EBENE, TEXT) values (1, null, 0, '0', 'Ideeller Bereich')",
                                "insert into T_EALSTDEF (BEREICH, ART, POS, EBENE, TEXT) values (1, 'E', 1, '1', 'Beiträge')",
                                "insert into T_EALSTDEF (BEREICH, ART, POS, EBENE, TEXT) values (1, 'A', 1, '1', 'Verwaltung')",
                                "insert into T_EALSTDEF (BEREICH, ART, POS, EBENE, TEXT) values (2, null, 0, '0', 'Vereinsleben')",
                                "insert into T_EALSTDEF (BEREICH, ART, POS, EBENE, TEXT) values (2, 'E', 1, '1', 'Spenden')",
                                "insert into T_EALSTDEF (BEREICH, ART, POS, EBENE, TEXT) values (2, 'A', 1, '1', 'Reparaturen')",
                                "insert into T_EALSTDEF (BEREICH, ART, POS, EBENE, TEXT) values (2, 'A', 3, '1', 'Abschreibungen')",
                                "insert into T_EALSTKTO (BEREICH, ART, POS, KONTO) values (1, 'E', 1, '2000')",
                                "insert into T_EALSTKTO (BEREICH, ART, POS, KONTO) values (1, 'A', 1, '2300')",
                                "insert into T_EALSTKTO (BEREICH, ART, POS, KONTO) values (2, 'E', 1, '2100')",
                                "insert into T_EALSTKTO (BEREICH, ART, POS, KONTO) values (2, 'A', 1, '2400')",
                                "insert into T_EALSTKTO (BEREICH, ART, POS, KONTO) values (2, 'A', 3, '2500')"})
            ASSERT_TRUE(ExecuteIBSQL(fb(), QString::fromUtf8(sql)));
    }
};

TEST_F(FibuEvaluations, TrialBalanceOpensFromTheYearOrTheDayBeforeAndClosesAtTheBalance)
{
    struct Case {
        QDate from;
        QDate openingDay; // invalid: the year's opening balance
    };
    // From 1 March, the opening balance is the balance at the end of 29 February. In a non-leap
    // year QDate(Year, 2, 29) would be invalid, and this case would expect the year's opening
    // balance instead.
    for (const Case& c : {Case{QDate(Year, 1, 1), QDate()}, Case{QDate(Year, 3, 1), QDate(Year, 2, 29)}}) {
        const Period period{c.from, yearEnd()};
        // The same TEMP is refilled for each case, so each case's rows come only from its own
        // period.
        FillTrialBalance(temp(), fb(), period);
        const RecordData rows = tempRows();
        // Columns are found by name, so the order of TEMP's columns does not matter to the test.
        const int konto = column(rows, "KONTO"), anf = column(rows, "ANFSTAND"), saldo = column(rows, "SALDO");
        QStringList accounts;
        for (const VarArray& row : rows.rows) {
            const QString account = row[size_t(konto)].toString();
            accounts << account;
            // The closing balance is the year-end balance, whatever the period's start.
            EXPECT_EQ(row[size_t(saldo)].toMoney(), saldoVom(account, yearEnd())) << account.toStdString();
            const Money expected = c.openingDay.isValid() ? saldoVom(account, c.openingDay) : m_bu->GetAnfStand(account, Year);
            EXPECT_EQ(row[size_t(anf)].toMoney(), expected) << account.toStdString();
        }
        // An account is listed when it has an opening balance as well as when it has bookings. One
        // with neither is left out.
        EXPECT_TRUE(accounts.contains(QStringLiteral("1210"))) << "opening balance without booking";
        EXPECT_FALSE(accounts.contains(QStringLiteral("2010"))) << "never booked, no opening balance";
    }
    // From 1 March the bank opens with what it held at the end of 29 February.
    FillTrialBalance(temp(), fb(), {QDate(Year, 3, 1), yearEnd()});
    // Bank 1200 opens at 9882.00 and closes at 8382.00. The print line below shows 9.882,00, then
    // -1.500,00, which is the difference, then 8.382,00.
    EXPECT_EQ(temp().GetAbsSQLResult(QStringLiteral("ANFSTAND"), QStringLiteral("select ANFSTAND from TEMP where KONTO = '1200'")).toMoney(),
              money("9882.00"));
    EXPECT_EQ(temp().GetAbsSQLResult(QStringLiteral("SALDO"), QStringLiteral("select SALDO from TEMP where KONTO = '1200'")).toMoney(),
              money("8382.00"));

    FibuPrintContext c = printContext();
    ASSERT_TRUE(SummenSaldenListe(c, {QDate(Year, 3, 1), yearEnd()}));
    const QString text = pdfText(QStringLiteral("SUMMENSALDENLISTE"));
    // An empty text means no text could be taken from the PDF. The test is then skipped rather
    // than failed, after the table checks above have already run.
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext fehlt";
    EXPECT_TRUE(text.contains(QStringLiteral("Zeitraum: 01.03.2024 bis 31.12.2024"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Sonnenschein e.V."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Bank G 9.882,00 -1.500,00 8.382,00"))) << text.toStdString();
}

TEST_F(FibuEvaluations, ShortAnnualReportListsTheAccountWithOnlyAnOpeningBalance)
{
    FillShortAnnualReport(temp(), fb(), Year);
    // Each account has three rows, ordered by TYP. For 1210, which has only an opening balance,
    // they read opening 2500.00, no movement, and closing 2500.00.
    const RecordData rows = tempRows(QStringLiteral("select TYP, WERT, GTXT from TEMP where KONTO = '1210' order by TYP"));
    ASSERT_EQ(rows.rows.size(), 3u);
    EXPECT_EQ(rows.rows[0][1].toMoney(), money("2500.00"));
    EXPECT_EQ(rows.rows[1][1].toMoney(), Money());
    EXPECT_EQ(rows.rows[2][1].toMoney(), money("2500.00"));
    EXPECT_EQ(rows.rows[2][2].toString(), QStringLiteral("Endbestände"));
    // The closing row of cash account 1000 must equal that account's balance for the year.
    EXPECT_EQ(temp().GetAbsSQLResult(QStringLiteral("WERT"), QStringLiteral("select WERT from TEMP where KONTO = '1000' and TYP = 2")).toMoney(),
              m_bu->GetSaldo(QStringLiteral("1000"), Year));

    FibuPrintContext c = printContext();
    ASSERT_TRUE(Jahresbericht_Kurz(c));
    const QString text = pdfText(QStringLiteral("JAHRESBERICHT_KURZ"));
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext fehlt";
    for (const char* expected : {"Jahresbericht (kurz)", "Anfangsbestände", "Umsätze", "Endbestände", "1210 Sparkonto G 2.500,00",
                                 "Geldkonten: 11.684,16"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

TEST_F(FibuEvaluations, CashBookRunsToTheCashBalanceFromTheDayBeforeItsStart)
{
    const QString cash = QStringLiteral("1000");
    // On the first day of the year there is no earlier day within the year, so the opening is the
    // year's opening balance, 500.00. From 15 January it is the balance after 14 January.
    EXPECT_EQ(CashBookOpening(fb(), cash, QDate(Year, 1, 1)), money("500.00"));
    const Money opening = CashBookOpening(fb(), cash, QDate(Year, 1, 15));
    EXPECT_EQ(opening, saldoVom(cash, QDate(Year, 1, 14)));
    EXPECT_EQ(opening, money("514.50"));

    // BETRAG is signed, so adding each row to the opening must land on the cash balance for the
    // year.
    FillCashBook(temp(), fb(), cash, {QDate(Year, 1, 15), yearEnd()});
    Money running = opening;
    for (const VarArray& row : tempRows(QStringLiteral("select BETRAG from TEMP")).rows)
        running += row[0].toMoney();
    EXPECT_EQ(running, m_bu->GetSaldo(cash, Year));

    FibuPrintContext c = printContext();
    ASSERT_TRUE(Kassenbuch(c, cash, QStringLiteral("Kasse"), {QDate(Year, 1, 15), yearEnd()}, opening));
    // The preview is checked before the PDF, so the opening is verified even when the PDF part is
    // skipped.
    const QString page = shown.back().pageText(0);
    EXPECT_TRUE(page.contains(QStringLiteral("514,50"))) << page.toStdString();
    const QString text = pdfText(QStringLiteral("KASSENBUCH"));
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext fehlt";
    EXPECT_TRUE(text.contains(QStringLiteral("15.01.2024 bis 31.12.2024"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Anfangsbestand 514,50"))) << text.toStdString();
    // The last booking's running balance equals the end balance, 802,16.
    EXPECT_TRUE(text.contains(QStringLiteral("Bargeld abgehoben 300,00 802,16"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Endbestand 802,16"))) << text.toStdString();
}

TEST_F(FibuEvaluations, EvaluationsGiveTheirLongestTextsTheRoomTheyNeed)
{
    // As long as the database lets them be: the club's texts, a money and an expense account of
    // ten digits with names of 80 characters, tax code and group of 10, a voucher of 20 with a
    // text of 100, an area and positions of the income and expense list, an asset.
    const QString cash = QStringLiteral("1000000001"), expense = QStringLiteral("2000000001");
    const QString cashText = QStringLiteral("Barkasse des Vereinsheims für Veranstaltungen, Vereinsfeste und Arbeitseinsätze.");
    const QString expenseText = QStringLiteral("Instandhaltung der Wasserleitungen, Wege, Zäune und Tore der Kleingartenanlagen");
    const QString voucher = QStringLiteral("KA-2024-000000012345");
    const QString bookingText = QStringLiteral("Erstattung der Auslagen für Porto, Briefumschläge und Kopien zur "
                                               "Jahreshauptversammlung im März 2024");
    const QString taxCode = QStringLiteral("VSt19-2024"), group = QStringLiteral("Verwaltung");
    const QString area = QStringLiteral("Wirtschaftlicher Geschäftsbetrieb: Vereinsgaststätte, Vereinsfeste, Verkauf von "
                                        "Pflanzen und Saatgut");
    const QString inventory = QStringLiteral("INV-2024-VEREINSHEIM-000012345");
    const QString assetText = QStringLiteral("Aufsitzrasenmäher mit Mulchfunktion und Grasfangkorb zur Pflege der Wege und "
                                             "Gemeinschaftsflächen");
    // Both accounts are created with a tax code, a group and an opening balance of 500, so every
    // column of the account prints meets a long text.
    for (const auto& [account, text, kind] : {std::tuple{cash, cashText, "G"}, std::tuple{expense, expenseText, "A"}})
        ASSERT_TRUE(ExecuteIBSQL(fb(), QStringLiteral("insert into T_KONTEN (KONTO, JAHR, TEXT, ART, STCODE, KOGRUPPE, ANFSTAND) "
                                                      "values (?, ?, ?, ?, ?, ?, 500)"),
                                 {account, Year, text, QString::fromLatin1(kind), taxCode, group}));
    // One booking of 20 between the new expense account and the new cash account, carrying the
    // long voucher, booking text and tax code.
    ASSERT_TRUE(ExecuteIBSQL(fb(), QStringLiteral("execute procedure P_F_WRITE_BUCHUNG(0, ?, '2024-02-01', ?, ?, 'H', 20, ?, ?, "
                                                  "?, null, 0, 0)"),
                             {voucher, expense, Year, bookingText, taxCode, cash}));
    // Groups are created for the year and group 1's description is lengthened, so the group column
    // also meets a long text.
    UnitOfWork::run(fb(), [](db::Transaction& t) { CreateGroupsForYear(t, QStringLiteral("VE"), Year); });
    ASSERT_TRUE(ExecuteIBSQL(fb(), QStringLiteral("update T_KONTENGR set ART = 'Finanz- und Verrechnungskonten des Vereins "
                                                  "und der Sparten' where GRUPPE = '1' and JAHR = ?"),
                             {Year}));
    // Area 9 gets a heading plus one income and one expense position, all with long texts. The
    // income position takes account 2100, and the expense position takes the new expense account.
    const QString eal = QStringLiteral("insert into T_EALSTDEF (BEREICH, ART, POS, EBENE, TEXT) values (9, ?, ?, ?, ?)");
    ASSERT_TRUE(ExecuteIBSQL(fb(), eal, {Value(), 0, QStringLiteral("0"), area}));
    ASSERT_TRUE(ExecuteIBSQL(fb(), eal, {QStringLiteral("E"), 1, QStringLiteral("1"),
                                         QStringLiteral("Einnahmen aus der Vermietung des Vereinsheims an Mitglieder und "
                                                        "Dritte für Feiern und Versammlungen")}));
    ASSERT_TRUE(ExecuteIBSQL(fb(), eal, {QStringLiteral("A"), 1, QStringLiteral("1"), expenseText + QStringLiteral(", Material")}));
    ASSERT_TRUE(ExecuteIBSQL(fb(), QStringLiteral("insert into T_EALSTKTO (BEREICH, ART, POS, KONTO) values (9, 'E', 1, '2100')")));
    ASSERT_TRUE(ExecuteIBSQL(fb(), QStringLiteral("insert into T_EALSTKTO (BEREICH, ART, POS, KONTO) values (9, 'A', 1, ?)"),
                             {expense}));
    // Asset 1 carries the long inventory number and text and is depreciated linearly over 5 years
    // at 20 %. It is read back below for the depreciation plan.
    ASSERT_TRUE(ExecuteIBSQL(fb(), QStringLiteral("insert into T_ANLAGEN (ID_ANL, JAHR, ANLNR, INVENTARNR, TEXT, KONTO, "
                                                  "GELDKONTO, AWERT, SALDO, ADATUM, ABSCHREIBART, NUTZDAUER, PROZENT, EWERT) "
                                                  "values (1, ?, 1, ?, ?, '0400', '1200', 1200, 960, '2024-04-01', 'L', 5, 20, 1)"),
                             {Year, inventory, assetText}));
    const Asset asset = UnitOfWork::read(fb(), [](db::Transaction& t) { return ReadAsset(t, 1); });
    // The client record is changed in place, so every print made later in this test carries the
    // long name, address, tax number and office.
    TMandant& client = m_bu->aMandant;
    client.Name = QStringLiteral("Kleingärtnerverein \"Sonnenschein an der Weißen Elster\" "
                                 "Leipzig-Großzschocher-Knautkleeberg e.V.");
    client.Strasse = QStringLiteral("Wilhelm-Wundt-Weg, Kleingartenanlage Sonnenschein, Haus 12 B");
    client.PLZ = QStringLiteral("04249");
    client.Ort = QStringLiteral("Leipzig-Großzschocher, Ortsteil Windorf an der Weißen Elster");
    client.STNR = QStringLiteral("231/140/123456 (Vereinssteuer)");
    client.Finanzamt = QStringLiteral("Finanzamt Leipzig III, Außenstelle für gemeinnützige Vereine");

    FibuPrintContext c = printContext();
    const Period year{QDate(Year, 1, 1), yearEnd()};
    const QString neutral = QStringLiteral("1400");
    // Name and tax office are the header texts expected on every print except the two asset
    // prints.
    const QStringList header{client.Name, client.Finanzamt};
    struct Case {
        const char* report;
        std::function<bool()> print;
        QStringList texts; // printed whole, each as one text
    };
    // Each case names the title its preview must carry, the call that prints it, and the texts
    // that must appear whole on it.
    const std::vector<Case> cases{
        {"KASSENBUCH", [&] { return Kassenbuch(c, cash, cashText, year, money("500.00")); },
         header + QStringList{cashText, voucher, expense}},
        {"KONTOAUSZUG", [&] { return Kontoauszug(c, cash, cashText, year, {}); }, header + QStringList{cashText, voucher, expense}},
        {"BUCHUNGSLISTE", [&] { return Buchungsliste(c, year, neutral, {}, true); },
         header + QStringList{voucher, expense, cash, taxCode, bookingText}},
        {"BUCHUNGSLISTE_NEU", [&] { return Buchungsliste(c, year, neutral, {}, false); }, header + QStringList{voucher, cash}},
        {"BUCHUNGSLISTE_KOMP", [&] { return Buchungsliste_komp(c, year, neutral, true); }, header + QStringList{voucher, cash}},
        {"BUCHUNGSLISTE_NEU_KOMP", [&] { return Buchungsliste_komp(c, year, neutral, false); },
         header + QStringList{voucher, cash}},
        {"BUCHUNGSLISTE_MONATSSUMMEN", [&] { TfBuchungen(*m_context).printMonthlySums(); return true; },
         header + QStringList{voucher, expense, cash, bookingText}},
        {"JAHRESBERICHT_KURZ", [&] { return Jahresbericht_Kurz(c); }, header + QStringList{cash, expenseText}},
        {"SUMMENSALDENLISTE", [&] { return SummenSaldenListe(c, year); }, header + QStringList{cash, expenseText}},
        {"EA_VERGLEICH", [&] { return EAGegenueberstellung(c, EalList::Standard, false, yearEnd(), {}); },
         header + QStringList{QStringLiteral("9 ") + area}},
        {"VERMOEGENSWERTE", [&] { return VermoegensListe(c, year); }, header + QStringList{cash, cashText}},
        {"UEBERSCHUSSRECHNUNG", [&] { return EAUEListe(c, year); }, header + QStringList{expense, expenseText}},
        {"UEBERSCHUSSRECHNUNG2", [&] { return EAUEListe2(c, year); }, header + QStringList{expense, expenseText}},
        {"KONTEN_KONTENLISTE", [&] { TfKonten(*m_context).printAccountList(); return true; },
         header + QStringList{cash, expenseText, taxCode, group}},
        {"KONTEN_KONTENPLAN", [&] { TfKonten(*m_context).printChart(); return true; },
         header + QStringList{cash, expenseText, taxCode}},
        {"ANLAGEN_LISTE", [&] { return PrintAssetList(*m_reports, fb(), Year, AssetSettings{}, yearEnd()); },
         {inventory, assetText}},
        {"ABSCHREIBUNGSPLAN", [&] { return PrintDepreciationPlan(*m_reports, asset); }, {inventory, assetText}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.report);
        // Each print must add exactly one preview. On failure, the last message explains why none
        // came.
        const size_t before = shown.size();
        ASSERT_TRUE(k.print());
        ASSERT_EQ(shown.size(), before + 1)
            << (prompter().messages().isEmpty() ? std::string() : prompter().lastMessage().text.toStdString());
        // The most recent preview is the one this case just produced.
        const reports::PreparedReport& printed = shown.back();
        EXPECT_EQ(printed.title, QString::fromLatin1(k.report));
        // A text counts as found only when a single item on some page holds all of it, so a text
        // that is cut or split across items fails.
        for (const QString& expected : k.texts) {
            bool found = false;
            for (const reports::PreparedPage& page : printed.pages)
                found = found || std::any_of(page.items.begin(), page.items.end(),
                                             [&](const reports::PreparedItem& i) { return i.text == expected; });
            EXPECT_TRUE(found) << expected.toStdString();
        }
        // Every text is whole within its box, and no box lies over another.
        for (const reports::PreparedPage& page : printed.pages) {
            const std::vector<reports::PreparedItem>& items = page.items;
            for (size_t i = 0; i < items.size(); ++i) {
                const reports::PreparedItem& item = items[i];
                if (item.kind != reports::ItemKind::Text || item.text.isEmpty())
                    continue;
                // The height the text needs at its box's width, with its font and wrapping, must
                // fit the box's height. The 0.01 absorbs rounding.
                EXPECT_LE(reports::textHeightMm(item.text, item.font, item.rect.width(), item.wordWrap), item.rect.height() + 0.01)
                    << item.text.toStdString();
                // Each pair of text items on a page is compared once. An intersection less than
                // 0.01 wide or high counts only as touching.
                for (size_t j = i + 1; j < items.size(); ++j) {
                    const reports::PreparedItem& other = items[j];
                    if (other.kind != reports::ItemKind::Text || other.text.isEmpty())
                        continue;
                    const QRectF both = item.rect.intersected(other.rect);
                    EXPECT_TRUE(both.width() < 0.01 || both.height() < 0.01)
                        << item.text.toStdString() << " / " << other.text.toStdString();
                }
            }
        }
        // To look at them: QEL_REPORT_SAMPLES names a folder for the prints as PDF.
        if (!qEnvironmentVariableIsEmpty("QEL_REPORT_SAMPLES"))
            pdfText(QString::fromLatin1(k.report));
    }
}

TEST_F(FibuEvaluations, ComparisonListsAnUnpairedExpenseOnlyInTheUnpairedForm)
{
    defineComparison();
    FillComparison(temp(), fb(), EalList::Standard, false, yearEnd());
    RecordData rows = tempRows(QStringLiteral("select BEREICH, POS, TEXT, SUMME, TEXT_1, SUMME_1, BTEXT from TEMP order by BEREICH, POS"));
    // The unpaired form gives three rows: area 1 position 1, area 2 position 1, and area 2
    // position 3, which has only an expense side.
    ASSERT_EQ(rows.rows.size(), 3u);
    const VarArray& unpaired = rows.rows[2];
    EXPECT_EQ(unpaired[0].toInt(), 2);
    EXPECT_EQ(unpaired[1].toInt(), 3);
    // TEXT and SUMME hold the income side, TEXT_1 and SUMME_1 hold the expense side, and BTEXT
    // holds the area heading.
    EXPECT_TRUE(unpaired[2].isEmpty()) << "no income side";
    EXPECT_EQ(unpaired[4].toString(), QStringLiteral("Abschreibungen"));
    EXPECT_EQ(unpaired[5].toMoney(), money("240.00"));
    EXPECT_EQ(unpaired[6].toString(), QStringLiteral("Vereinsleben"));
    // Area 1 sets contributions of 120.00 against postage of 47.84.
    EXPECT_EQ(rows.rows[0][3].toMoney(), money("120.00"));
    EXPECT_EQ(rows.rows[0][5].toMoney(), money("47.84"));

    FibuPrintContext c = printContext();
    ASSERT_TRUE(EAGegenueberstellung(c, EalList::Standard, false, yearEnd(), {}))
        << (prompter().messages().isEmpty() ? std::string() : prompter().lastMessage().text.toStdString());
    const QString text = pdfText(QStringLiteral("EA_VERGLEICH"));
    // Here the PDF part is checked conditionally instead of skipping the test, so the paired form
    // below still runs without PDF text.
    if (!text.isEmpty()) {
        EXPECT_TRUE(text.contains(QStringLiteral("2 Vereinsleben"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("3 Abschreibungen 240,00"))) << text.toStdString();
        // -317,84 is the year's income of 170,00 less expenses of 487,84, the totals that the
        // second surplus list prints.
        EXPECT_TRUE(text.contains(QStringLiteral("Überschuss / Fehlbetrag: -317,84"))) << text.toStdString();
    }

    // With the flag set to true, only paired positions are listed: two rows, with the depreciation
    // position left out.
    FillComparison(temp(), fb(), EalList::Standard, true, yearEnd());
    rows = tempRows(QStringLiteral("select BEREICH, POS, TEXT_1 from TEMP order by BEREICH, POS"));
    ASSERT_EQ(rows.rows.size(), 2u);
    for (const VarArray& row : rows.rows)
        EXPECT_NE(row[2].toString(), QStringLiteral("Abschreibungen"));
}

TEST_F(FibuEvaluations, BrokenDefinitionsGiveTheirMessagesAndPrintNothing)
{
    struct Case {
        bool withHeading;
        bool paired;
        const char* message;
    };
    // The message depends on two things. The unpaired form adds the EAÜ- prefix, and an empty
    // definition adds "oder leer", which a definition whose only position lacks accounts does not
    // get.
    const Case cases[] = {{false, false, "EAÜ-Listendefinition fehlerhaft oder leer"},
                          {false, true, "Listendefinition fehlerhaft oder leer"},
                          {true, false, "EAÜ-Listendefinition fehlerhaft"},
                          {true, true, "Listendefinition fehlerhaft"}};
    for (const Case& c : cases) {
        // The definition table emptied here is the one that the Variant1 call below reads.
        ASSERT_TRUE(ExecuteIBSQL(fb(), QStringLiteral("delete from T_EALSTDEF1")));
        if (c.withHeading) {
            ASSERT_TRUE(ExecuteIBSQL(fb(), QStringLiteral("insert into T_EALSTDEF1 (BEREICH, POS, EBENE, TEXT) values (1, 0, '0', 'Bereich')")));
            ASSERT_TRUE(ExecuteIBSQL(fb(), QStringLiteral("insert into T_EALSTDEF1 (BEREICH, ART, POS, EBENE, TEXT) "
                                                          "values (1, 'E', 1, '1', 'ohne Konten')")));
        }
        FibuPrintContext context = printContext();
        // The call must throw EalDefinitionError. Returning normally is recorded as a failure, and
        // the loop goes on to the next case.
        try {
            EAGegenueberstellung(context, EalList::Variant1, c.paired, yearEnd(), {});
            ADD_FAILURE() << "no message for " << c.message;
        } catch (const EalDefinitionError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
    // None of the four cases opened a preview.
    EXPECT_TRUE(shown.empty());
}

TEST_F(FibuEvaluations, SurplusSumsStayExactWhereBinarySumsWouldNot)
{
    // Three fees of 0.10, one levy of 1,000,000.00 and one expense of 0.01, all in June. Adding
    // 0.10 three times is not exact in binary floating point, and next to a million the last cent
    // is where such an error would show.
    for (const char* voucher : {"X0001", "X0002", "X0003"})
        book(voucher, "2024-06-01", "2010", "1200", "0.10", "Aufnahmegebühr");
    book("X0004", "2024-06-02", "2020", "1200", "1000000.00", "Umlage");
    book("X0005", "2024-06-03", "2310", "1200", "0.01", "Gebühr");
    const Period june{QDate(Year, 6, 1), QDate(Year, 6, 30)};
    const SurplusSums sums = FillSurplus(temp(), fb(), june);
    // 1,000,000.00 + 3 × 0.10 = 1,000,000.30; less 0.01, that leaves 1,000,000.29.
    EXPECT_EQ(sums.income, money("1000000.30"));
    EXPECT_EQ(sums.expense, money("0.01"));
    EXPECT_EQ(sums.income - sums.expense, money("1000000.29"));

    FibuPrintContext c = printContext();
    // The surplus print is checked first in its report variable and preview, and only then in the
    // PDF.
    ASSERT_TRUE(EAUEListe(c, june));
    // The report variable SumE carries the same income total into the print.
    EXPECT_EQ(m_reports->frxReport().variable(QStringLiteral("SumE")).toMoney(), money("1000000.30"));
    const QString page = shown.back().pageText(0);
    EXPECT_TRUE(page.contains(QStringLiteral("1.000.000,29"))) << page.toStdString();
    const QString text = pdfText(QStringLiteral("UEBERSCHUSSRECHNUNG"));
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext fehlt";
    EXPECT_TRUE(text.contains(QStringLiteral("01.06.2024 bis 30.06.2024"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Überschuss / Fehlbetrag: 1.000.000,29"))) << text.toStdString();
}

TEST_F(FibuEvaluations, CompressedJournalKeepsSingleTextsAndNamesTheInvoicePaid)
{
    // The compressed journal takes the invoice source and 1400, the same account that the journal
    // prints are given.
    FillCompressedJournal(temp(), fb(), InvoiceSource{m_dm->IB(), false}, {QDate(Year, 1, 1), yearEnd()},
                          QStringLiteral("1400"));
    auto textOf = [&](const char* voucher) {
        return temp().GetAbsSQLResult(QStringLiteral("TEXT"), QStringLiteral("select TEXT from TEMP where BELEG = ?"),
                                      {QString::fromLatin1(voucher)}).toString();
    };
    // A voucher with one booking keeps its own text. B0001 shows the name and number of the
    // invoice it paid. B0002 appears as one row with the text Belegsumme and the sum 238.00.
    EXPECT_EQ(textOf("K0001"), QStringLiteral("Porto"));
    EXPECT_EQ(textOf("B0001"), QStringLiteral("Müller Jörg,    Re: R-2024-0007"));
    EXPECT_EQ(textOf("B0002"), QStringLiteral("Belegsumme"));
    EXPECT_EQ(temp().GetAbsSQLResult(QStringLiteral("AUSGABE"), QStringLiteral("select AUSGABE from TEMP where BELEG = 'B0002'")).toMoney(),
              money("238.00"));
    // Depreciation against the clearing account moves no money.
    EXPECT_EQ(temp().GetAbsSQLResult(QStringLiteral("N"), QStringLiteral("select sum(EINNAHME) + sum(AUSGABE) as N from TEMP "
                                                                         "where DATUM = '2024-12-31'")).toMoney(),
              Money());

    FibuPrintContext c = printContext();
    ASSERT_TRUE(Buchungsliste_komp(c, {QDate(Year, 1, 1), yearEnd()}, QStringLiteral("1400"), false));
    const QString text = pdfText(QStringLiteral("BUCHUNGSLISTE_NEU_KOMP"));
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext fehlt";
    EXPECT_TRUE(text.contains(QStringLiteral("01.01.2024 bis 31.12.2024"))) << text.toStdString();
    // The print shows the paid invoice's text together with the amount, 120,00.
    EXPECT_TRUE(text.contains(QStringLiteral("Müller Jörg, Re: R-2024-0007 120,00"))) << text.toStdString();
    // A transfer from the bank to the cash box moves no money: the journal ends at the money
    // accounts' balances (Kasse 802,16 + Bank 8.382,00 + Sparkonto 2.500,00).
    EXPECT_TRUE(text.contains(QStringLiteral("Endbestand der Geldkonten: 11.684,16"))) << text.toStdString();
}

TEST_F(FibuEvaluations, JournalEndsAtTheMoneyAccountsBalances)
{
    // The journal starting 15 January opens with the money accounts' balances after 14 January and
    // is titled Buchungsjournal. The raw forms follow.
    FibuPrintContext c = printContext();
    ASSERT_TRUE(Buchungsliste(c, {QDate(Year, 1, 15), yearEnd()}, QStringLiteral("1400"), {QStringLiteral("BELEG; drop table")},
                              false));
    const QString text = pdfText(QStringLiteral("BUCHUNGSLISTE_NEU"));
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext fehlt";
    // Kasse 514,50 + Bank 10.120,00 + Sparkonto 2.500,00 on 15 January.
    EXPECT_TRUE(text.contains(QStringLiteral("Anfangsbestand der Geldkonten: 13.134,50"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Buchungsjournal"))) << text.toStdString();
    // With the flag set to true, the same function prints the raw booking table, titled
    // BUCHUNGSLISTE, with the single booking texts.
    ASSERT_TRUE(Buchungsliste(c, {QDate(Year, 1, 1), yearEnd()}, QStringLiteral("1400"), {}, true));
    const QString raw = pdfText(QStringLiteral("BUCHUNGSLISTE"));
    EXPECT_TRUE(raw.contains(QStringLiteral("Buchungstabelle (Rohdaten)"))) << raw.toStdString();
    EXPECT_TRUE(raw.contains(QStringLiteral("Reparatur Tor"))) << raw.toStdString();
    // The compressed raw form carries the period, the club header and the voucher sums.
    ASSERT_TRUE(Buchungsliste_komp(c, {QDate(Year, 1, 1), yearEnd()}, QStringLiteral("1400"), true));
    const QString rawSums = pdfText(QStringLiteral("BUCHUNGSLISTE_KOMP"));
    EXPECT_TRUE(rawSums.contains(QStringLiteral("01.01.2024 bis 31.12.2024"))) << rawSums.toStdString();
    EXPECT_TRUE(rawSums.contains(QStringLiteral("Sonnenschein e.V."))) << rawSums.toStdString();
    EXPECT_TRUE(rawSums.contains(QStringLiteral("Belegsumme"))) << rawSums.toStdString();
}

TEST_F(FibuEvaluations, StatementSumsVouchersInDateOrderAndNamesPayments)
{
    // Bank 1200 over the whole year, with voucher sums and in date order.
    StatementChoice choice;
    choice.voucherSums = true;
    choice.byDate = true;
    choice.incomingPrefix = QStringLiteral("ER");
    choice.voucherYear = Year;
    FillStatement(temp(), fb(), InvoiceSource{m_dm->IB(), false}, QStringLiteral("1200"), {QDate(Year, 1, 1), yearEnd()}, choice);
    const RecordData rows = tempRows(QStringLiteral("select BELEG, DATUM, TEXT, BETRAG from TEMP"));
    ASSERT_EQ(rows.rows.size(), 4u);
    QStringList vouchers;
    for (const VarArray& row : rows.rows)
        vouchers << row[0].toString();
    // Date order puts U0001 between B0002 and B0003.
    EXPECT_EQ(vouchers, (QStringList{"B0001", "B0002", "U0001", "B0003"}));
    EXPECT_EQ(rows.rows[0][2].toString(), QStringLiteral("Müller Jörg,    Re: R-2024-0007"));
    EXPECT_EQ(rows.rows[1][2].toString(), QStringLiteral("Belegsumme"));
    // The summed voucher is one row of -238.00 on the bank: the same 238.00 that the compressed
    // journal shows as an expense, here with a negative sign.
    EXPECT_EQ(rows.rows[1][3].toMoney(), money("-238.00"));

    FibuPrintContext c = printContext();
    // Three accounts in one call give one preview whose pages follow the order passed: 2300, cash,
    // then bank.
    ASSERT_TRUE(Kontoauszuege(c, {{QStringLiteral("2300"), QStringLiteral("Porto")}, {QStringLiteral("1000"), QStringLiteral("Kasse")},
                                  {QStringLiteral("1200"), QStringLiteral("Bank")}},
                              {QDate(Year, 1, 1), yearEnd()}));
    ASSERT_EQ(shown.size(), 1u) << "one preview";
    QStringList order;
    for (int page = 0; page < shown[0].pageCount(); ++page)
        order << shown[0].pageText(page).section(QLatin1Char('\n'), 0, 12).simplified();
    const QString all = order.join(QLatin1Char('|'));
    const qsizetype first = all.indexOf(QStringLiteral("2300")), second = all.indexOf(QStringLiteral("Kasse")),
                    third = all.indexOf(QStringLiteral("Bank"));
    EXPECT_TRUE(first >= 0 && first < second && second < third) << all.toStdString();
    const QString text = pdfText(QStringLiteral("KONTOAUSZUG"));
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext fehlt";
    // Cash ends at 802,16 and bank at 8.382,00, the same figures that the other evaluations reach.
    EXPECT_TRUE(text.contains(QStringLiteral("Endstand 802,16"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Endstand 8.382,00"))) << text.toStdString();
}

TEST_F(FibuEvaluations, AssetValuesAndSecondSurplusListCarryTheirPeriodDates)
{
    FibuPrintContext c = printContext();
    ASSERT_TRUE(VermoegensListe(c, {QDate(Year, 1, 1), yearEnd()}));
    QString text = pdfText(QStringLiteral("VERMOEGENSWERTE"));
    if (!text.isEmpty()) {
        // The asset list prints both ends of the period.
        EXPECT_TRUE(text.contains(QStringLiteral("per 01.01.2024"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("per 31.12.2024"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("0500 Betriebs- und Geschäftsausstattung 0,00 960,00 960,00"))) << text.toStdString();
    }
    ASSERT_TRUE(EAUEListe2(c, {QDate(Year, 1, 1), yearEnd()}));
    text = pdfText(QStringLiteral("UEBERSCHUSSRECHNUNG2"));
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext fehlt";
    EXPECT_TRUE(text.contains(QStringLiteral("Einnahmen im Zeitraum: 170,00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Ausgaben im Zeitraum: 487,84"))) << text.toStdString();
}

TEST_F(FibuEvaluations, StatementOffersVoucherSumsOnlyForAMoneyAccount)
{
    struct Case {
        const char* account;
        bool offered;
    };
    // An expense account and the bank: only the money account shows the voucher sums box.
    for (const Case& c : {Case{"2300", false}, Case{"1200", true}}) {
        bool asked = false, offered = false;
        // The handler runs when the statement's date dialog opens modally. Where the box is
        // offered, it turns on voucher sums and date order, and a true OKBtnClick closes the
        // dialog as accepted.
        test::answerModal<TfKToZeitDlg>([&](TfKToZeitDlg& dialog) {
            asked = true;
            offered = dialog.cbBelegsummen()->isVisible();
            if (offered) {
                dialog.cbBelegsummen()->setChecked(true);
                dialog.rbDatum()->setChecked(true);
            }
            if (dialog.OKBtnClick())
                dialog.accept();
        });
        PrintAccountStatement(*m_context, QString::fromLatin1(c.account), Year);
        EXPECT_TRUE(asked) << c.account;
        EXPECT_EQ(offered, c.offered) << c.account;
    }
    // One preview per statement, with the bank's last.
    ASSERT_EQ(shown.size(), 2u) << (prompter().messages().isEmpty() ? std::string() : prompter().lastMessage().text.toStdString());
    const QString page = shown.back().pageText(0);
    EXPECT_TRUE(page.contains(QStringLiteral("Belegsumme"))) << page.toStdString();
    // Date order puts the booking of 29 February before the one of 5 March.
    EXPECT_LT(page.indexOf(QStringLiteral("29.02.2024")), page.indexOf(QStringLiteral("05.03.2024"))) << page.toStdString();
}

TEST_F(FibuEvaluations, MarkedAccountsPrintInOnePreviewInTheGridsOrder)
{
    UnitOfWork::run(fb(), [](db::Transaction& t) { CreateGroupsForYear(t, QStringLiteral("VE"), Year); });
    TfKonten overview(*m_context);
    TfrTabG& grid = *overview.frTabKonten();
    // Marked in the order 2300, 1000, 1200. The pages below come in the grid's order instead:
    // cash, bank, then the expense account.
    for (const char* account : {"2300", "1000", "1200"}) {
        ASSERT_TRUE(locate(grid, QString::fromLatin1(account)));
        grid.toggleMark(grid.CD().currentRow());
    }
    // With several accounts marked, the voucher sums box is not offered.
    test::answerModal<TfKToZeitDlg>([](TfKToZeitDlg& dialog) {
        EXPECT_FALSE(dialog.cbBelegsummen()->isVisible());
        if (dialog.OKBtnClick())
            dialog.accept();
    });
    overview.printMarkedStatements();
    ASSERT_EQ(shown.size(), 1u) << (prompter().messages().isEmpty() ? std::string() : prompter().lastMessage().text.toStdString());
    // Three marked accounts give three pages in the one preview.
    ASSERT_EQ(shown[0].pageCount(), 3);
    const QStringList heads{shown[0].pageText(0), shown[0].pageText(1), shown[0].pageText(2)};
    EXPECT_TRUE(heads[0].contains(QStringLiteral("Kasse"))) << heads[0].toStdString();
    EXPECT_TRUE(heads[1].contains(QStringLiteral("8.382,00"))) << heads[1].toStdString();
    EXPECT_TRUE(heads[2].contains(QStringLiteral("Verwaltungskosten"))) << heads[2].toStdString();
    EXPECT_EQ(grid.CD().currentRow(), 0) << "the grid returns to its first row";

    // Nothing marked: nothing printed.
    grid.btClearAllClick();
    overview.printMarkedStatements();
    // With nothing marked, a message is shown and no preview is added.
    EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Nichts ausgewählt!"));
    EXPECT_EQ(shown.size(), 1u);
}

} // namespace
} // namespace qel
