// The evaluations of the invoice list on a seeded database: the open invoices of a year and
// the year overviews leave out cancelled and reset invoices and group by the year of the payment target.

#include "InvoiceRunFixture.h"
#include "PdfReadBack.h"

#include "billing/InvoiceEvaluations.h"
#include "billing/PartialPayments.h"
#include "foundation/core/Error.h"
#include "foundation/tempdb/TempDatabase.h"

#include <QDir>
#include <QSpinBox>

#include <algorithm>

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::money;

// Fixture that seeds four member invoices and a books database holding account 4010 for 2024 and
// 2025. Each target year then has exactly one invoice that should count, and 2024 also has one
// cancelled (S) and one reset (Z) invoice that every evaluation must skip.
class InvoiceEvaluations : public test::InvoiceRunFixture {
protected:
    // Each invoice is first written as an ordinary open invoice, and only then is its header
    // status overwritten. This way the cancelled and reset invoices carry the same positions as
    // counted ones and differ only in STATUS.
    InvoiceEvaluations()
    {
        // Invoice date 2024 for all; the payment target decides the year.
        kept = openMemberInvoice(123, "45.50", QDate(2024, 12, 20));
        // Member 124's invoice is due 2025-01-10, so it belongs to the 2025 evaluations and must
        // stay out of 2024.
        next = openMemberInvoice(124, "20.00", QDate(2025, 1, 10));
        // This one is due in 2024. Without the status update on the next line, the 2024 open list
        // would return 2 instead of 1.
        cancelled = openMemberInvoice(124, "99.00", QDate(2024, 6, 1));
        ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set STATUS = 'S' where ID_RE = ?"), {cancelled});
        // A reset invoice keeps its positions while its charges are billed again (by `kept`).
        reset = openMemberInvoice(123, "45.50", QDate(2024, 12, 20));
        // The reset invoice duplicates kept's amount and date. If Z invoices were not filtered,
        // the 2024 total would be 91.00 instead of 45.50.
        ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set STATUS = 'Z' where ID_RE = ?"), {reset});
        // The year overview takes each account's text from the books database. BuildYearOverview
        // throws for a year without accounts, which is why 2023 is left out here.
        ExecuteIBSQL(books.db(), QStringLiteral("insert into T_KONTEN (KONTO, JAHR, TEXT, ART) values ('4010', 2024, 'Beiträge', 'E')"));
        ExecuteIBSQL(books.db(), QStringLiteral("insert into T_KONTEN (KONTO, JAHR, TEXT, ART) values ('4010', 2025, 'Beiträge', 'E')"));
    }

    // Reads the whole TEMP table. Every Build call refills it, so the tests read it again after
    // each call.
    RecordData temp() { return context.tempTables().readQuery(QStringLiteral("select * from TEMP")); }

    // Matches the field name case-insensitively and returns an empty Value when no field matches.
    // The row index is not checked, so callers assert the row count first.
    static Value column(const RecordData& data, size_t row, const char* name)
    {
        for (size_t i = 0; i < data.fields.size(); ++i)
            if (data.fields[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return data.rows[row][i];
        return {};
    }

    // Separate accounting database built from the Fibu template. It is passed next to db() to the
    // overview builders, and it receives the accounts and bookings.
    test::TestDatabase books{test::Template::Fibu};
    // Keys of the seeded invoices, set in the constructor and read by the tests.
    qint64 kept = 0, next = 0, cancelled = 0, reset = 0;
};

TEST_F(InvoiceEvaluations, OpenInvoicesOfTheTargetYear)
{
    // Year 2024, club 7: only kept is counted, because next falls into 2025 and cancelled and
    // reset are dropped. The return value is the number of rows written to TEMP.
    ASSERT_EQ(BuildOpenInvoiceList(db(), context.tempTables(), InvoiceLevel::Member, 2024, 7), 1);
    const RecordData rows = temp();
    // Both invoice numbers are trimmed before comparing, so padding in either column does not
    // matter.
    EXPECT_EQ(column(rows, 0, "RENR").toString().trimmed(), header("RENR", kept).toString().trimmed());
    EXPECT_EQ(column(rows, 0, "OSUMME").toMoney(), money("45.50"));
    // The 2025 list finds only next. Club 8 has none of the seeded invoices, so its list is empty.
    EXPECT_EQ(BuildOpenInvoiceList(db(), context.tempTables(), InvoiceLevel::Member, 2025, 7), 1);
    EXPECT_EQ(BuildOpenInvoiceList(db(), context.tempTables(), InvoiceLevel::Member, 2024, 8), 0);

    // The window: the report with the year, or "Nichts gefunden".
    TfRechnungen list(context);
    // With the window's default year the report is shown. shownNames collects the names of shown
    // reports.
    list.printOpenInvoices();
    EXPECT_EQ(shownNames, QStringList{QStringLiteral("OFFENE_RECHNUNGEN_VE")});
    // No invoice is open in 2023, so printing shows the prompter message instead of a report.
    list.EGJahr()->setValue(2023);
    list.printOpenInvoices();
    EXPECT_EQ(context.scriptedPrompter().lastMessage().text, QStringLiteral("Nichts gefunden"));
}

TEST_F(InvoiceEvaluations, YearOverviewsLeaveOutCancelledAndResetInvoices)
{
    // Only kept's 45.50 remains. Counting the reset (45.50) and the cancelled (99.00) invoices
    // would give 190.00. A single row means the single account 4010.
    BuildYearOverview(db(), books.db(), context.tempTables(), InvoiceLevel::Member, 2024);
    RecordData rows = temp();
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(column(rows, 0, "BETRAG").toMoney(), money("45.50"));
    // TEXT comes from account 4010 in the books database, and VEREIN from club 7's record.
    EXPECT_EQ(column(rows, 0, "TEXT").toString(), QStringLiteral("Beiträge"));
    EXPECT_EQ(column(rows, 0, "VEREIN").toString(), QStringLiteral("KGV 7"));

    // A member with two plots is counted once.
    ExecuteIBSQL(db(), QStringLiteral("insert into T_PARZ (ID_PZ, ID_VE, GARTEN, ATT, ID_MG) values (1, 7, '12', 'a', 123)"));
    // Member 123 now has the plots 12 and 13. The per-recipient overview must still show one row
    // with 45.50, not 91.00, and name plot 12.
    ExecuteIBSQL(db(), QStringLiteral("insert into T_PARZ (ID_PZ, ID_VE, GARTEN, ATT, ID_MG) values (2, 7, '13', '', 123)"));
    // Both orders, by member (M) and by garden (G), must give the same single row here.
    for (char order : {'M', 'G'}) {
        // In 2025 only member 124 has an invoice in club 7.
        BuildYearOverviewPerRecipient(db(), books.db(), context.tempTables(), InvoiceLevel::Member, 2025, 7, order);
        rows = temp();
        ASSERT_EQ(rows.rows.size(), 1u);
        EXPECT_EQ(column(rows, 0, "ID_MG").toInt(), 124);
        BuildYearOverviewPerRecipient(db(), books.db(), context.tempTables(), InvoiceLevel::Member, 2024, 7, order);
        rows = temp();
        ASSERT_EQ(rows.rows.size(), 1u);
        EXPECT_EQ(column(rows, 0, "BETRAG").toMoney(), money("45.50"));
        EXPECT_EQ(column(rows, 0, "GARTEN").toString(), QStringLiteral("12"));
    }
    // FAIL() is reached only if no Error is thrown for a year with no accounts in the books
    // database.
    try {
        BuildYearOverview(db(), books.db(), context.tempTables(), InvoiceLevel::Member, 2023);
        FAIL() << "no accounts for 2023";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Keine Konten für das Jahr 2023 definiert!"));
    }
}

// "sortiert nach Garten": gardens 1, 2, 2a, 10, 11 and a member without a plot; a member with
// the plots 12 and 9 is listed under 9, the first in the order of plot numbers. Read back
// from the printed overview.
TEST_F(InvoiceEvaluations, YearOverviewByGardenOrdersByTheFirstPlotNumber)
{
    // One recipient: member key, surname, and the plot numbers to insert, possibly none.
    struct Recipient {
        int idMg;
        const char* name;
        std::vector<const char*> gardens;
    };
    // The names sort differently from the gardens, so alphabetical order would fail the check.
    // Plain string order would put "10" and "11" before "2", so the expected list also shows
    // numeric order, with "2a" between 2 and 9.
    const Recipient recipients[] = {{124, "Dorn", {"10"}}, {125, "Fuchs", {}},    {126, "Gans", {"12", "9"}},
                                    {127, "Berg", {"2"}},  {128, "Eck", {"11"}}, {129, "Clas", {"2a"}}};
    // The fixture's member 123 becomes Adler with plot 1, so it heads the garden order.
    ExecuteIBSQL(db(), QStringLiteral("update T_MITGL set NAME = 'Adler' where ID_MG = 123"));
    ExecuteIBSQL(db(), QStringLiteral("insert into T_PARZ (ID_PZ, ID_VE, GARTEN, ID_MG) values (100, 7, '1', 123)"));
    int plot = 100;
    for (const Recipient& r : recipients) {
        // Member 124 already exists from the fixture. Every other recipient is created in club 7
        // before being renamed.
        if (r.idMg != 124)
            data.member(r.idMg, 7, r.idMg - 100);
        ExecuteIBSQL(db(), QStringLiteral("update T_MITGL set NAME = ?, VORNAME = 'Jörg' where ID_MG = ?"),
                     {QString::fromLatin1(r.name), r.idMg});
        // Plot keys continue from 101 upward. Fuchs gets no plot at all.
        for (const char* garden : r.gardens)
            ExecuteIBSQL(db(), QStringLiteral("insert into T_PARZ (ID_PZ, ID_VE, GARTEN, ID_MG) values (?, 7, ?, ?)"),
                         {++plot, QString::fromLatin1(garden), r.idMg});
        // Each recipient gets one open 10.00 invoice due in mid-2024, so all seven appear in the
        // 2024 overview.
        openMemberInvoice(r.idMg, "10.00", QDate(2024, 6, 30));
    }
    BuildYearOverviewPerRecipient(db(), books.db(), context.tempTables(), InvoiceLevel::Member, 2024, 7, 'G');
    const RecordData rows = temp();
    QStringList listed;
    for (size_t row = 0; row < rows.rows.size(); ++row)
        listed << column(rows, row, "NAME").toString() + u' ' + column(rows, row, "GARTEN").toString();
    // Gans, with plots 12 and 9, is listed once under 9, between 2a and 10.
    EXPECT_EQ(listed, QStringList({QStringLiteral("Adler 1"), QStringLiteral("Berg 2"), QStringLiteral("Clas 2a"),
                                   QStringLiteral("Gans 9"), QStringLiteral("Dorn 10"), QStringLiteral("Eck 11"),
                                   QStringLiteral("Fuchs ")}));

    // Printed as the window prints it, and read back.
    context.tempTables().ATAB().setTableName(QStringLiteral("TEMP"));
    // The print reads from ATAB, so ATAB must be pointed at TEMP before this call.
    module->Print_Report_from_ATAB(QStringLiteral("JAHRESUEBERSICHT_MG"));
    ASSERT_EQ(shownNames, QStringList{QStringLiteral("JAHRESUEBERSICHT_MG")});
    const QString pdf = QDir(m_outDir.path()).filePath(QStringLiteral("jahresuebersicht.pdf"));
    // Copies the pages that were shown into the report, so that ExportPDF writes what the window
    // displayed.
    module->frxReport().preparedPages() = shown.back();
    module->ExportPDF(pdf);
    const QString text = test::pdfText(pdf).simplified();
    // Every heading must appear after the previous one. A missing heading gives indexOf −1, which
    // fails EXPECT_GT, and std::max keeps last from moving backwards.
    qsizetype last = -1;
    for (const char* heading : {"Adler, Jörg (Garten 1", "Berg, Jörg (Garten 2", "Clas, Jörg (Garten 2a", "Gans, Jörg (Garten 9",
                                "Dorn, Jörg (Garten 10", "Eck, Jörg (Garten 11", "Fuchs, Jörg (Garten"}) {
        const qsizetype at = text.indexOf(QString::fromUtf8(heading));
        EXPECT_GT(at, last) << heading << "\n" << text.toStdString();
        last = std::max(last, at);
    }
    // No prompter message means the report printed without any error dialog.
    EXPECT_TRUE(context.scriptedPrompter().messages().isEmpty());
}

TEST_F(InvoiceEvaluations, FederationYearOverviewByClub)
{
    // Club-level (federation) invoices for clubs 7 and 8, all dated 2024-03-01.
    const qint64 seven = openClubInvoice(7, "100.00", QDate(2024, 3, 1));
    const qint64 eight = openClubInvoice(8, "50.00", QDate(2024, 3, 1));
    const qint64 gone = openClubInvoice(8, "70.00", QDate(2024, 3, 1));
    // gone is cancelled and reset is set to Z, so the total is 100 + 50 = 150.00 rather than
    // 320.00.
    ExecuteIBSQL(db(), QStringLiteral("update T_VB_REKOPF set STATUS = 'S' where ID_RE = ?"), {gone});
    const qint64 reset = openClubInvoice(7, "100.00", QDate(2024, 3, 1));
    ExecuteIBSQL(db(), QStringLiteral("update T_VB_REKOPF set STATUS = 'Z' where ID_RE = ?"), {reset});
    ExecuteIBSQL(books.db(), QStringLiteral("insert into T_KONTEN (KONTO, JAHR, TEXT, ART) values ('4000', 2024, 'Verbandsbeitrag', 'E')"));
    BuildYearOverview(db(), books.db(), context.tempTables(), InvoiceLevel::Club, 2024);
    RecordData rows = temp();
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(column(rows, 0, "BETRAG").toMoney(), money("150.00"));
    // With −1 as the club, both clubs are listed. In order M, club 7 comes first and club 8's
    // 50.00 comes second.
    BuildYearOverviewPerRecipient(db(), books.db(), context.tempTables(), InvoiceLevel::Club, 2024, -1, 'M');
    rows = temp();
    ASSERT_EQ(rows.rows.size(), 2u);
    EXPECT_EQ(column(rows, 0, "ID_VE").toInt(), 7);
    EXPECT_EQ(column(rows, 1, "BETRAG").toMoney(), money("50.00"));
    // The club-level open list with 0 finds seven and eight.
    EXPECT_EQ(BuildOpenInvoiceList(db(), context.tempTables(), InvoiceLevel::Club, 2024, 0), 2);
    (void)seven;
    (void)eight;
}

TEST_F(InvoiceEvaluations, PartialPaymentListPrints)
{
    // kept becomes paid with 5 still open. Its booking of 40.50 plus the 5 open make up the 45.50
    // total.
    ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set STATUS = 'B', OSUMME = 5 where ID_RE = ?"), {kept});
    ExecuteIBSQL(books.db(), QStringLiteral("insert into T_BUCHUNG (ID_BUCH, DATUM, JAHR, KONTO, GELDKONTO, BETRAG, ID_RE, TEXT) "
                                            "values (1, '2024-03-01', 2024, '1200', '2000', 40.50, ?, 'Zahlung')"),
                 {kept});
    // Fills TEMP with the partial-payment data that Print_RE_TZ_1 then prints as
    // VE_RE_TEILZAHLUNG_1.
    BuildPartialPaymentList(db(), books.db(), context.tempTables(), InvoiceLevel::Member, 7);
    module->Print_RE_TZ_1();
    ASSERT_EQ(shownNames, QStringList{QStringLiteral("VE_RE_TEILZAHLUNG_1")});
    // At least one prepared page shows the report actually rendered.
    EXPECT_GE(shown.front().pageCount(), 1);
    EXPECT_TRUE(context.scriptedPrompter().messages().isEmpty());
}

// Every definition of these runs loads as shipped.
TEST_F(InvoiceEvaluations, DefinitionsLoad)
{
    // Load_Report returns true for each report definition that loads. The name is streamed so that
    // a failure shows which one did not load.
    for (const char* name : {"MAIL_EMPFAENGER_RE", "VE_RE_TEILZAHLUNG_1", "QUITTUNG", "OFFENE_RECHNUNGEN_VB",
                             "OFFENE_RECHNUNGEN_VE", "JAHRESBERICHT_GESAMT_VB", "JAHRESBERICHT_GESAMT_VE",
                             "JAHRESUEBERSICHT_VE", "JAHRESUEBERSICHT_MG"})
        EXPECT_TRUE(module->Load_Report(QString::fromLatin1(name))) << name;
    // Loading must also raise no prompter message.
    EXPECT_TRUE(context.scriptedPrompter().messages().isEmpty());
}

} // namespace
} // namespace qel
