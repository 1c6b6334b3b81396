// Measures the invoice list on a year of member invoices of the synthetic federation
// (FederationData.h; one invoice per current member, written server-side): opening the window,
// and marking all invoices by a marking command. The floor of each is the same work without the
// window: the list's rows read into memory through our Firebird layer, and the marking statement
// alone. Prints each figure with its floor and their ratio.
//
// Usage: invoice_list_bench   (QT_QPA_PLATFORM=offscreen without display; QEL_BENCH_FEDERATION
//                              names a file made by qel_synth_federation to skip the generation)

#include "FederationData.h"
#include "TestAppContext.h"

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

// One invoice of the year per current member of the federation, written server-side.
void writeInvoices(db::Database& database, int year)
{
    ExecuteIBSQL(database,
                 QStringLiteral("insert into T_VE_REKOPF (ID_RE, RENR, ID_ABS, ID_MG, NAME, VORNAME, STRASSE, PLZ, ORT, "
                                "DATUM, STATUS, SUMME, OSUMME, ZA, ZM, ZAHLZIEL) "
                                "select next value for G_ID_RE_VE, ? || lpad(M.MNR, 6, '0'), M.ID_VE, M.ID_MG, M.NAME, "
                                "M.VORNAME, M.STRASSE, M.PLZ, M.ORT, ?, iif(mod(M.ID_MG, 4) = 0, 'O', 'E'), 123.45, "
                                "123.45, iif(M.ZAHLART = 'Lastschrift', 'L', 'Ü'), 'J', ? "
                                "from T_MITGL M where M.ARCHIVSATZ = 'N'"),
                 {QString::number(year), QDate(year, 3, 15), QDate(year, 4, 30)});
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::unique_ptr<bench::FederationDatabase> federation;
    try {
        federation = std::make_unique<bench::FederationDatabase>();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "invoice_list_bench: %s\n", e.what());
        return 2;
    }
    db::Database& db = federation->db();
    const int year = federation->year();
    writeInvoices(db, year);
    std::printf("%d member invoices of %d written\n",
                GetIBSQLResult(db, QStringLiteral("N"), QStringLiteral("select count(*) as N from T_VE_REKOPF")).toInt(),
                year);

    test::TestAppContext context(db);
    context.state().CurrentUser = QStringLiteral("BENCH");
    context.state().gjahr = year;
    context.state().pID_VE = 0; // the federation office's view: every club

    // Warm up the page cache and the statement paths as a running program has them.
    { TfRechnungen warm(context); }

    InvoiceListFilter filter;
    filter.level = InvoiceLevel::Member;
    filter.year = year;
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
