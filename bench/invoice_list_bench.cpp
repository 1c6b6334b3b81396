// Measures the invoice list on a year of member invoices of the synthetic federation
// (FederationData.h; one invoice per current member, written server-side): opening the window,
// and marking all invoices by a marking command. The floor of each is the same work without the
// window: the list's rows read through our Firebird layer and kept in a compact buffer, as the
// list keeps them; the marking statements and the reading of the marked keys, from the same
// empty marks the command starts from. Floor and window take turns (floor first, then window
// first) and the better of the two runs of each counts. Prints each figure with its floor and
// their ratio. Targets: the list open in 1 s; marking all within 1.3 times its floor. Returns 1
// when a target was missed.
//
// Usage: invoice_list_bench   (QT_QPA_PLATFORM=offscreen without display; QEL_BENCH_FEDERATION
//                              names a file made by qel_synth_federation to skip the generation)

#include "BenchSupport.h"
#include "FederationData.h"
#include "ListFloor.h"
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

#include <cstdio>
#include <limits>
#include <memory>

using namespace qel;

namespace {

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
    double readFloor = std::numeric_limits<double>::max();
    double open = std::numeric_limits<double>::max();
    std::unique_ptr<TfRechnungen> list;
    const auto floorOpen = [&] {
        readFloor = std::min(readFloor, bench::timeMs([&] { rows = bench::keepListRows(db, query.sql, query.params); }));
    };
    const auto listOpen = [&] {
        list.reset();
        open = std::min(open, bench::timeMs([&] { list = std::make_unique<TfRechnungen>(context); }));
    };
    floorOpen();
    listOpen();
    listOpen();
    floorOpen();
    std::printf("rows: %lld read, %d shown\n", rows, list->frTab()->CD().rowCount());
    bench::report("open the invoice list", open, readFloor, 0, 1000);

    // Both start from no marks, as the command in a fresh list does.
    const InvoiceMarks marks(InvoiceLevel::Member, QStringLiteral("BENCH"));
    // The deleted marks are read past once before each run, which collects them: otherwise the
    // first run found a table without garbage and every later one paid for the marks deleted
    // before it, and the better of two runs compared the floor's clean start with the window's.
    const auto unmark = [&] {
        UnitOfWork::run(db, [&](db::Transaction& t) { marks.clear(t); });
        GetIBSQLResult(db, QStringLiteral("N"), QStringLiteral("select count(*) as N from T_RE_MARK"));
    };
    double markFloor = std::numeric_limits<double>::max();
    double markAll = std::numeric_limits<double>::max();
    qint64 keys = 0;
    const auto floorMark = [&] {
        unmark();
        markFloor = std::min(markFloor, bench::timeMs([&] {
            UnitOfWork::run(db, [&](db::Transaction& t) { marks.mark(t, InvoiceMarking::NotPrinted); });
            keys = UnitOfWork::run(db, [&](db::Transaction& t) { return qint64(marks.marked(t).size()); });
        }));
    };
    const auto listMark = [&] {
        unmark();
        list->frTab()->CD().clearMarks();
        markAll = std::min(markAll, bench::timeMs([&] { list->markInvoices(InvoiceMarking::NotPrinted); }));
    };
    floorMark();
    listMark();
    listMark();
    floorMark();
    std::printf("marked: %d (floor: %lld keys)\n", int(list->frTab()->CD().markCount()), keys);
    bench::report("mark all (not printed) in the list", markAll, markFloor, 1.3, 0);
    return bench::g_failed == 0 ? 0 : 1;
}
