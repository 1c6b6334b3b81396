// Measures the invoice list on a federation year of member invoices (a copy of the main
// template in a temporary folder, embedded): opening the window, and marking all invoices by a
// marking command. The floor of each is the same work without the window: the list's rows read
// into memory through our Firebird layer, and the marking statement alone. Prints each figure
// with its floor and their ratio.
//
// Usage: invoice_list_bench [invoices]   (default 25000; QT_QPA_PLATFORM=offscreen without display)

#include "TestAppContext.h"
#include "TestDatabase.h"

#include "billing/InvoiceListQuery.h"
#include "billing/InvoiceMarks.h"
#include "billing/ui/TfRechnungen.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/sql/SqlHelpers.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>
#include <memory>

using namespace qel;

namespace {

double timed(const std::function<void()>& run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return double(timer.nsecsElapsed()) / 1e6;
}

void report(const char* step, double ms, double floorMs, double targetMs)
{
    std::printf("%-40s %9.1f ms   floor %9.1f ms   ratio %5.2f   (target < %4.0f ms) %s\n", step, ms, floorMs,
                floorMs > 0 ? ms / floorMs : 0.0, targetMs, ms <= targetMs ? "ok" : "TOO SLOW");
    std::fflush(stdout);
}

// Clubs, members and one invoice of the year per member, written server-side.
void generate(db::Database& database, int invoices)
{
    ExecuteIBSQL(database, QStringLiteral(
        "execute block (N integer = ?) as declare i integer = 1; declare ve integer; begin "
        "  while (i <= 250) do begin "
        "    insert into T_VEREINE (ID_VE, VEREIN, NAME, VNR) values (:i, 'KGV ' || :i, 'Kleingärtnerverein ' || :i, :i); "
        "    i = i + 1; end "
        "  i = 1; "
        "  while (i <= N) do begin "
        "    ve = mod(i, 250) + 1; "
        "    insert into T_MITGL (ID_MG, ID_VE, MNR, NAME, VORNAME, ZAHLART, ZAHLUNGSMODUS, ARCHIVSATZ, EMAIL) "
        "      values (:i, :ve, :i, 'Müller' || :i, 'Jörg', iif(mod(:i, 3) = 0, 'Überweisung', 'Lastschrift'), 'J', 'N', "
        "              iif(mod(:i, 2) = 0, 'm' || :i || '@example.org', null)); "
        "    insert into T_VE_REKOPF (ID_RE, RENR, ID_ABS, ID_MG, NAME, VORNAME, STRASSE, PLZ, ORT, DATUM, STATUS, "
        "                             SUMME, OSUMME, ZA, ZM, ZAHLZIEL) "
        "      values (:i, '24' || lpad(:i, 8, '0'), :ve, :i, 'Müller' || :i, 'Jörg', 'Gartenweg ' || :i, '04109', "
        "              'Leipzig', '2024-03-15', iif(mod(:i, 4) = 0, 'O', 'E'), 123.45, 123.45, "
        "              iif(mod(:i, 3) = 0, 'Ü', 'L'), 'J', '2024-04-30'); "
        "    i = i + 1; end "
        "end"),
                 {qint64(invoices)});
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int invoices = argc > 1 ? std::atoi(argv[1]) : 25000;
    test::TestDatabase database(test::Template::Main);
    db::Database& db = database.db();
    std::printf("Generating %d member invoices of 250 clubs...\n", invoices);
    generate(db, invoices);

    test::TestAppContext context(db);
    context.state().CurrentUser = QStringLiteral("BENCH");
    context.state().gjahr = 2024;
    context.state().pID_VE = 0; // the federation office's view: every club

    // Warm up the page cache and the statement paths as a running program has them.
    { TfRechnungen warm(context); }

    InvoiceListFilter filter;
    filter.level = InvoiceLevel::Member;
    filter.year = 2024;
    const InvoiceListQuery query = invoiceListQuery(filter);
    qint64 rows = 0;
    const double readFloor = timed([&] {
        db::Transaction t(db, db::Transaction::Mode::ReadOnly);
        db::Statement select(t, query.sql);
        db::ResultSet set = select.open(query.params);
        std::vector<VarArray> kept;
        while (set.next())
            kept.push_back(set.row());
        rows = qint64(kept.size());
    });
    std::unique_ptr<TfRechnungen> list;
    const double open = timed([&] { list = std::make_unique<TfRechnungen>(context); });
    std::printf("rows: %lld read, %d shown\n", rows, list->frTab()->CD().rowCount());
    report("open the invoice list", open, readFloor, 1000);

    const InvoiceMarks marks(InvoiceLevel::Member, QStringLiteral("BENCH"));
    const double markFloor = timed([&] {
        UnitOfWork::run(db, [&](db::Transaction& t) { marks.mark(t, InvoiceMarking::NotPrinted); });
    });
    const double markAll = timed([&] { list->markInvoices(InvoiceMarking::NotPrinted); });
    std::printf("marked: %d\n", int(list->frTab()->CD().markCount()));
    report("mark all (not printed) in the list", markAll, markFloor, 300);
    return 0;
}
