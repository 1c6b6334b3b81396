// Measures the invoice list's booking of payments received on the synthetic federation
// (FederationData.h): the largest club gets its bookkeeping database (the club chart of the
// year) and 2,000 printed, open member invoices of two positions each; the list's command "ZE
// verbuchen (ohne Berücksicht. der Zahlungsart)" books the full amount of 1,000 marked invoices,
// from the question to the reloaded list, in two runs of 500. Against it, on the other 1,000
// invoices, taking turns with it (floor, program, program, floor):
//   floor    the same rows written in the same number of transactions, each statement prepared
//            once per transaction: per group of payments one main-database transaction (journal
//            rows and their lines, the positions' paid amounts, the headers, the totals
//            procedure), one bookkeeping transaction (marks, voucher numbers drawn, bookings
//            through the booking procedure) and one main-database transaction (journal rows
//            "G").
// Prints both with their ratio (target: within 2 times the floor and at most 5 s), the load
// average at the start, and whether both wrote the same number of rows.
//
// Usage: payment_bench [payments]   (default 1000, an even number; QT_QPA_PLATFORM=offscreen
//                                   without display; QEL_BENCH_FEDERATION names a file made by
//                                   qel_synth_federation to skip the generation)

#include "BenchSupport.h"
#include "FederationData.h"
#include "StatementProfile.h"
#include "ModalDialogs.h"
#include "TestAppContext.h"
#include "TestInstallation.h"

#include "billing/payments/PaymentPosting.h"
#include "billing/ui/TfLS_RE_Buchen.h"
#include "billing/ui/TfRechnungen.h"
#include "bookkeeping/BookkeepingModule.h"
#include "bookkeeping/ChartOfAccounts.h"
#include "bookkeeping/FibuSettings.h"
#include "bookkeeping/VoucherNumbers.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/data/CurrentClub.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/widgets/controls/DateEdit.h"

#include <QApplication>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

using namespace qel;

namespace {

// The payments booked by each side: 1,000, or the bench's argument.
int g_payments = 1000;

int count(db::Database& database, const QString& sql, const db::Params& params = {})
{
    return GetIBSQLResult(database, QStringLiteral("N"), sql, params).toInt();
}

// `n` printed, open member invoices of the club's members in turn (40.00 contribution, 62.50
// lease), with their totals; returns their keys.
std::vector<qint64> writeInvoices(db::Database& database, int club, int year, int n, const QString& prefix)
{
    return UnitOfWork::run(database, [&](db::Transaction& t) {
        std::vector<qint64> members;
        {
            db::Statement select(t, QStringLiteral("select ID_MG from T_MITGL where ID_VE = ? order by ID_MG"));
            db::ResultSet rows = select.open({club});
            while (rows.next())
                members.push_back(rows.value(0).toInt64());
        }
        db::Statement key(t, QStringLiteral("select next value for G_ID_RE_VE from RDB$DATABASE"));
        db::Statement header(t, QStringLiteral("insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, ID_ABS, NAME, VORNAME, STATUS, "
                                               "DATUM, DRUCKDATUM, ZA, ZM) select cast(? as bigint), cast(? as varchar(30)), ID_MG, "
                                               "ID_VE, NAME, VORNAME, 'O', cast(? as date), cast(? as date), "
                                               "'Ü', 'J' from T_MITGL where ID_MG = ?"));
        db::Statement position(t, QStringLiteral("insert into T_VE_REPOS (ID_RE, POS, TEXT, KONTO, BMENGE, EBETRAG, GBETRAG, "
                                                 "BEZAHLT) values (?, ?, ?, ?, 1, ?, ?, 0)"));
        db::Statement totals(t, QStringLiteral("execute procedure P_CALC_RESUMME_VE(?)"));
        std::vector<qint64> ids;
        for (int i = 0; i < n; ++i) {
            db::ResultSet next = key.open();
            next.next();
            const qint64 id = next.value(0).toInt64();
            next.close();
            header.execute({id, prefix + QString::number(i + 1), QDate(year, 1, 10), QDate(year, 1, 12),
                            members[size_t(i) % members.size()]});
            position.execute({id, 1, QStringLiteral("Mitgliedsbeitrag"), QStringLiteral("2000"), Money::fromCents(4000),
                              Money::fromCents(4000)});
            position.execute({id, 2, QStringLiteral("Pacht"), QStringLiteral("2030"), Money::fromCents(6250),
                              Money::fromCents(6250)});
            totals.execute({id});
            ids.push_back(id);
        }
        return ids;
    });
}

// The floor: the rows the booking writes, in its transactions, without the program's code.
void floorBooking(db::Database& main, db::Database& books, const std::vector<qint64>& ids, int club, int year,
                  const QString& voucherPrefix)
{
    const QDate date(year, 4, 2);
    for (size_t first = 0; first < ids.size(); first += PaymentGroupSize) {
        const size_t last = std::min(ids.size(), first + PaymentGroupSize);
        struct Written {
            qint64 idZe;
            QString uid;
            qint64 idRe;
            QString renr;
        };
        std::vector<Written> group;
        UnitOfWork::run(main, [&](db::Transaction& t) {
            db::Statement lock(t, QStringLiteral("select RENR, OSUMME from T_VE_REKOPF where ID_RE = ? with lock"));
            db::Statement key(t, QStringLiteral("select gen_id(G_ID_ZAHLEING, 1) from RDB$DATABASE"));
            db::Statement journal(t, QStringLiteral("insert into T_VB_ZAHLEING (ID_ZE, EBENE, ID_RE, ZE_UID, ID_MANDANT, DATUM, "
                                                    "JAHR, BETRAG, GELDKONTO, MODUS, ZUSTAND) "
                                                    "values (?, 'M', ?, ?, ?, ?, ?, ?, '1200', 'J', 'O')"));
            db::Statement line(t, QStringLiteral("insert into T_VB_ZAHLEING_BU (ID_ZE, NR, KONTO, TEXT, BETRAG, NETTO) "
                                                 "select cast(? as bigint), POS, KONTO, TEXT, GBETRAG, 'J' from T_VE_REPOS "
                                                 "where ID_RE = ?"));
            db::Statement paid(t, QStringLiteral("update T_VE_REPOS set BEZAHLT = GBETRAG where ID_RE = ?"));
            db::Statement header(t, QStringLiteral("update T_VE_REKOPF set ZAHLTAG = ?, LS_STATUS = 'B' where ID_RE = ?"));
            db::Statement totals(t, QStringLiteral("execute procedure P_CALC_RESUMME_VE(?)"));
            for (size_t i = first; i < last; ++i) {
                db::ResultSet row = lock.open({ids[i]});
                row.next();
                const QString renr = row.value(0).toString();
                const Money open = row.value(1).toMoney();
                row.close();
                db::ResultSet next = key.open();
                next.next();
                const qint64 idZe = next.value(0).toInt64();
                next.close();
                const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
                journal.execute({idZe, ids[i], uid, club, date, year, open});
                line.execute({idZe, ids[i]});
                paid.execute({ids[i]});
                header.execute({date, ids[i]});
                totals.execute({ids[i]});
                group.push_back({idZe, uid, ids[i], renr});
            }
        });
        std::vector<QString> vouchers;
        UnitOfWork::run(books, [&](db::Transaction& t) {
            db::Statement mark(t, QStringLiteral("insert into T_ZE_GEBUCHT (ZE_UID, DATUM) values (?, ?)"));
            db::Statement draw(t, QStringLiteral("select NR from P_F_GETNEXT_BELEGNR(?, ?)"));
            db::Statement book(t, QStringLiteral("execute procedure P_F_WRITE_BUCHUNG(0, ?, ?, ?, ?, 'H', ?, ?, null, '1200', "
                                                 "null, 0, ?)"));
            db::Statement numbered(t, QStringLiteral("update T_ZE_GEBUCHT set BELEG = ? where ZE_UID = ?"));
            for (const Written& w : group) {
                mark.execute({w.uid, date});
                db::ResultSet nr = draw.open({voucherPrefix.trimmed(), year});
                nr.next();
                const QString voucher = voucherPrefix.trimmed() + nr.value(0).toString().rightJustified(4, u'0');
                nr.close();
                // Every invoice has the same two positions: the floor knows them.
                book.execute({voucher, date, QStringLiteral("2000"), year, Money::fromCents(4000),
                              QStringLiteral("Mitgliedsbeitrag ") + w.renr, w.idRe});
                book.execute({voucher, date, QStringLiteral("2030"), year, Money::fromCents(6250),
                              QStringLiteral("Pacht ") + w.renr, w.idRe});
                numbered.execute({voucher, w.uid});
                vouchers.push_back(voucher);
            }
        });
        UnitOfWork::run(main, [&](db::Transaction& t) {
            db::Statement confirm(t, QStringLiteral("update T_VB_ZAHLEING set ZUSTAND = 'G', BELEG = ?, FEHLER = null "
                                                    "where ID_ZE = ? and ZUSTAND = 'O'"));
            for (size_t i = 0; i < group.size(); ++i)
                confirm.execute({vouchers[i], group[i].idZe});
        });
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc > 1)
        g_payments = std::max(2, std::atoi(argv[1]) / 2 * 2);
    std::unique_ptr<bench::FederationDatabase> federation;
    try {
        federation = std::make_unique<bench::FederationDatabase>();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "payment_bench: %s\n", e.what());
        return 2;
    }
    const int year = federation->year();
    const QString file = federation->path();
    const int club = GetIBSQLResult(federation->db(), QStringLiteral("ID_VE"),
                                    QStringLiteral("select first 1 ID_VE from T_MITGL group by ID_VE order by count(*) desc, ID_VE"))
                         .toInt();
    federation->db().detach();

    try {
        test::TestInstallation install;
        install.state.conn.DBDataDir = QFileInfo(file).absolutePath() + QLatin1Char('/');
        install.state.conn.DBFileName = QFileInfo(file).fileName();
        TVEREIN clubs(install.state);
        TDM dm(install.state, &clubs);
        if (!dm.ConnectIB())
            throw std::runtime_error("the federation's database could not be opened");
        db::Database& main = dm.IB();
        test::TestAppContext context(main);
        ScopedPrompter scoped(context.scriptedPrompter());
        context.state().CurrentUser = QStringLiteral("BENCH");
        context.state().gjahr = year;
        install.state.pID_VE = club;
        context.state().pID_VE = club;
        TDMBu books(install.state, dm, context, &clubs);
        if (!books.ConnectToFiBu())
            throw std::runtime_error("the club's bookkeeping database could not be made");
        context.bookkeepingOverride = &books;
        context.connectBookkeepingFn = [] { return true; };
        UnitOfWork::run(books.FB(), [&](db::Transaction& t) {
            CreateChartForYear(t, QStringLiteral("VE"), year);
            CheckBelegNrKreise(t, books.fibuSettings(), year);
        });
        // Each side books its invoices in two halves and they take turns (floor, program, program,
        // floor): drawing a voucher number reads the year's bookings, so whoever books later pays
        // more, and the turns give both sides the same.
        const int half = g_payments / 2;
        const std::vector<qint64> floorFirst = writeInvoices(main, club, year, half, QStringLiteral("FA-"));
        const std::vector<qint64> floorSecond = writeInvoices(main, club, year, half, QStringLiteral("FB-"));
        writeInvoices(main, club, year, half, QStringLiteral("PA-"));
        writeInvoices(main, club, year, half, QStringLiteral("PB-"));
        std::printf("payment_bench: club %d, year %d, %d invoices of two positions for each side\n", club, year, g_payments);

        TfRechnungen list(context);
        std::printf("load average at the start: %s\n", bench::loadAverage().constData());
        double floorMs = 0, floorCpuMs = 0, programMs = 0, programCpuMs = 0;
        const auto floorRun = [&](const std::vector<qint64>& ids) {
            const double cpuBefore = bench::processCpuMs();
            floorMs += bench::timeMs(
                [&] { floorBooking(main, books.FB(), ids, club, year, AutomaticVoucherPrefix(books.fibuSettings())); });
            floorCpuMs += bench::processCpuMs() - cpuBefore;
        };
        // With QEL_BENCH_PROFILE: the CPU time per statement of the program (the other database's
        // work between two statements counts to the one before).
        std::optional<bench::StatementProfile> mainProfile, booksProfile;
        int marked = 0;
        const auto programRun = [&](const QString& prefix) {
            RecordSet& set = list.frTab()->CD();
            const int renrField = set.fieldIndex(QStringLiteral("RENR"));
            std::vector<RecordSet::RowId> rows;
            for (int row = 0; row < set.rowCount(); ++row)
                if (set.value(row, renrField).toString().startsWith(prefix))
                    rows.push_back(set.idAt(row));
            set.clearMarks();
            set.markRows(rows);
            marked += int(rows.size());
            context.scriptedPrompter().expectQuestion(Prompter::Answer::Yes); // "Jetzt buchen?"
            if (!mainProfile) {
                mainProfile.emplace(main);
                booksProfile.emplace(books.FB());
            }
            const double cpuBefore = bench::processCpuMs();
            programMs += bench::timeMs([&] {
                test::answerModal<TfLS_RE_Buchen>([year](TfLS_RE_Buchen& d) {
                    d.chooseMoneyAccount(QStringLiteral("1200"));
                    d.EDatum()->setDate(QDate(year, 4, 2));
                    d.OKClick();
                });
                list.bookMarkedPayments(false);
            });
            programCpuMs += bench::processCpuMs() - cpuBefore;
        };
        floorRun(floorFirst);
        programRun(QStringLiteral("PA-"));
        programRun(QStringLiteral("PB-"));
        // The program's statements only: printing ends the profiles before the floor's second half.
        mainProfile->print();
        booksProfile->print();
        floorRun(floorSecond);
        std::printf("marked in the list: %d\n", marked);

        const auto booked = [&](const char* prefix) {
            return count(main, QStringLiteral("select count(*) as N from T_VB_ZAHLEING Z join T_VE_REKOPF K on K.ID_RE = Z.ID_RE "
                                              "where Z.ZUSTAND = 'G' and K.STATUS = 'B' and K.RENR starting with ?"),
                         {QString::fromLatin1(prefix)});
        };
        const auto bookedRows = [&](const char* first, const char* second) {
            const QString sql = QStringLiteral("select count(*) as N from T_BUCHUNG where TEXT containing ?");
            return count(books.FB(), sql, {QString::fromLatin1(first)}) + count(books.FB(), sql, {QString::fromLatin1(second)});
        };
        const auto& messages = context.scriptedPrompter().messages();
        const int programInvoices = booked("P");
        const int floorInvoices = booked("F");
        const int programBookings = bookedRows(", PA-", ", PB-");
        const int floorBookings = bookedRows(" FA-", " FB-");
        std::printf("booked: program %d invoices, %d bookings; floor %d invoices, %d bookings; %s\n", programInvoices,
                    programBookings, floorInvoices, floorBookings,
                    messages.empty() ? "no message" : qPrintable(QStringLiteral("message: ") + messages.back().text.left(200)));
        // A booking that stopped early would look fast: the figures count only when both booked all.
        if (programInvoices != g_payments || floorInvoices != g_payments || programBookings != floorBookings || !messages.empty()) {
            std::printf("FAILED: the program and the floor did not book the same %d payments\n", g_payments);
            ++bench::g_failed;
        }
        bench::report(qPrintable(QStringLiteral("book %1 full payments from the list").arg(g_payments)), programMs, floorMs,
                      2.0, 5000);
        std::printf("%-50s %9.1f ms  floor %9.1f ms  ratio %6.2f\n", "CPU time of the booking", programCpuMs, floorCpuMs,
                    floorCpuMs > 0 ? programCpuMs / floorCpuMs : 0);
        std::printf("load average at the end: %s\n", bench::loadAverage().constData());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "payment_bench: %s\n", e.what());
        return 2;
    }
    return bench::g_failed == 0 ? 0 : 1;
}
