/*
 * Builds a database test fixture for the invoice list. The constructor points the report, install
 * and home paths at temporary directories and sets the session user, year 2024 and club 7. It then
 * creates the report module and makes the context use it. Its show and print handlers only record
 * the prepared pages, so no windows or printers are used. Next it seeds clubs 7 and 8, members 123
 * and 124 of club 7, and invoice and reminder forms for both clubs and the federation. The helpers
 * write one invoice through InvoiceWriter and then patch its header to be printed and open with a
 * due date. markRows selects grid rows, and header reads a header column.
 */
#pragma once

// The invoice list with a report module whose windows are recorded: a club (7) sending
// invoices to its members 123 and 124 with forms for invoices ("Standard") and reminders
// ("Mahnung"), and the federation sending to clubs 7 and 8.

#include "BillingTestSupport.h"
#include "TestAppContext.h"

#include "billing/InvoiceWriter.h"
#include "billing/ui/TfRechnungen.h"
#include "foundation/config/AppState.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "reports/TQELR.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace qel::test {

class InvoiceRunFixture : public DatabaseTest {
protected:
    // context is declared above m_runPrompter, so it already exists when the prompter is taken
    // from it here.
    InvoiceRunFixture() : m_runPrompter(context.scriptedPrompter())
    {
        // The temporary directories are members, so these paths stay valid until the fixture is
        // destroyed and the directories are removed.
        context.state().paths.F_ReportPath = m_reportDir.path() + u'/';
        context.state().paths.InstallDir = m_installDir.path() + u'/';
        context.state().paths.HomeDir = m_homeDir.path() + u'/';
        context.state().conn.embedmode = false; // definitions from the template's rows
        context.state().CurrentUser = QStringLiteral("ANNA");
        context.state().gjahr = 2024;
        context.state().pID_VE = 7;
        module = std::make_unique<TQELR>(db(), context.tempTables(), context.settings(), context.state());
        // Records the pages and the report's name, then runs onShow if a test has set one. This
        // lets a test act while the window counts as open.
        module->setShowHandler([this](const reports::PreparedReport& pages, TQELR& r) {
            shown.push_back(pages);
            shownNames << r.frxReport().name();
            if (onShow)
                onShow();
        });
        // Records the pages and whether a print dialog was requested. It always returns true, so
        // every print is treated as successful.
        module->setPrintHandler([this](const reports::PreparedReport& pages, bool dialog) {
            printed.push_back(pages);
            printDialogs.push_back(dialog);
            if (onPrint)
                onPrint();
            return true;
        });
        // The context gets a raw pointer. The module stays owned by `module` for the fixture's
        // lifetime.
        context.reportsOverride = module.get();

        data.club(7);
        data.club(8);
        data.member(123, 7, 17);
        data.member(124, 7, 18);
        // This update has no where clause, so both clubs get the same form names.
        ExecuteIBSQL(db(), QStringLiteral("update T_VEREINE set REFORMULAR = 'Standard', MAHNFORMULAR = 'Mahnung'"));
        ExecuteIBSQL(db(), QStringLiteral("update T_MITGL set NAME = 'Schulz', VORNAME = 'Änne', ANREDE = 'Herr' "
                                          "where ID_MG = 124"));
        // Each club gets the same two form rows, so both clubs find the forms named in their club
        // rows.
        for (int club : {7, 8}) {
            ExecuteIBSQL(db(), QStringLiteral("insert into T_VE_REFORM (ID_VE, FORMULAR, TYP, ZZTAGE) values (?, 'Standard', 'R', 14)"),
                         {club});
            ExecuteIBSQL(db(), QStringLiteral("insert into T_VE_REFORM (ID_VE, FORMULAR, TYP, ZZTAGE) values (?, 'Mahnung', 'M1', 10)"),
                         {club});
        }
        ExecuteIBSQL(db(), QStringLiteral("insert into T_VERBAND (ID_VB, VERBAND, REFORMULAR, MAHNFORMULAR) values "
                                          "(1, 'Stadtverband', 'Verband', 'VMahnung')"));
        ExecuteIBSQL(db(), QStringLiteral("insert into T_VB_REFORM (ID_VB, FORMULAR, TYP, ZZTAGE) values (1, 'Verband', 'R', 30)"));
        ExecuteIBSQL(db(), QStringLiteral("insert into T_VB_REFORM (ID_VB, FORMULAR, TYP, ZZTAGE) values (1, 'VMahnung', 'M2', 7)"));
    }

    // A member invoice over `price`, printed and open, due at `due`.
    qint64 openMemberInvoice(int member, const char* price, const QDate& due = QDate(2024, 2, 15))
    {
        // Empty settings, so the invoice number is made from the key.
        InvoiceWriter writer(db(), keyNumbering());
        // Writes one charge of quantity 1, cost type 1010, year 2024, at `price`, invoiced on
        // 2024-02-01, and checks that an invoice was written.
        const InvoiceResult result =
            writer.invoiceCharges(InvoiceLevel::Member, member, {data.memberCharge(member, 2024, 1010, "1", price)}, QDate(2024, 2, 1));
        EXPECT_TRUE(result.written());
        // The writer's header is then changed to status 'O' with print date 2024-02-01 and due
        // date `due`.
        ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set STATUS = 'O', DRUCKDATUM = '2024-02-01', ZAHLZIEL = ? "
                                          "where ID_RE = ?"),
                     {due, result.idRe});
        return result.idRe;
    }

    // A federation invoice to a club, printed and open.
    qint64 openClubInvoice(int club, const char* price, const QDate& due = QDate(2024, 2, 15))
    {
        InvoiceWriter writer(db(), keyNumbering());
        const InvoiceResult result =
            writer.invoiceCharges(InvoiceLevel::Club, club, {data.clubCharge(club, 2024, 1000, "1", price)}, QDate(2024, 2, 1));
        EXPECT_TRUE(result.written());
        ExecuteIBSQL(db(), QStringLiteral("update T_VB_REKOPF set STATUS = 'O', DRUCKDATUM = '2024-02-01', ZAHLZIEL = ? "
                                          "where ID_RE = ?"),
                     {due, result.idRe});
        return result.idRe;
    }

    // Marks these invoices in the list's grid as the user would.
    static void markRows(TfRechnungen& list, const QList<qint64>& ids)
    {
        // Scans every row of the grid's record set and keeps the row IDs whose ID_RE is in `ids`.
        // All matches are passed to markRows in one call.
        RecordSet& set = list.frTab()->CD();
        std::vector<RecordSet::RowId> rows;
        for (int row = 0; row < set.rowCount(); ++row)
            if (ids.contains(set.value(row, set.fieldIndex("ID_RE")).toInt64()))
                rows.push_back(set.idAt(row));
        set.markRows(rows);
    }

    // The column name goes into the SQL text and also names the result column. `federation`
    // switches the query from member invoice headers to federation invoice headers.
    Value header(const char* column, qint64 idRe, bool federation = false)
    {
        return data.value(QString::fromLatin1(column),
                          QStringLiteral("select %1 from %2 where ID_RE = ?")
                              .arg(QString::fromLatin1(column), federation ? QStringLiteral("T_VB_REKOPF")
                                                                           : QStringLiteral("T_VE_REKOPF")),
                          {idRe});
    }

    // Uses the default start key, so charges written through `data` get keys from 1001 up.
    BillingData data{db()};
    TestAppContext context{db()};
    // Must stay declared after `context`, because the constructor initialises it from
    // context.scriptedPrompter().
    ScopedPrompter m_runPrompter;
    QTemporaryDir m_reportDir, m_installDir, m_homeDir, m_outDir;
    std::unique_ptr<TQELR> module;
    std::vector<reports::PreparedReport> shown, printed;
    QStringList shownNames;
    std::vector<bool> printDialogs;
    // Optional callbacks run from inside the show and print handlers after the pages are recorded.
    std::function<void()> onShow, onPrint;
};

} // namespace qel::test
