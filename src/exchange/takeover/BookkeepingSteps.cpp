// The tax codes, the accounts and bookings of the business year and the fixed assets.

#include "exchange/takeover/BookkeepingStep.h"
#include "exchange/takeover/TakeoverRows.h"
#include "exchange/takeover/TakeoverRun.h"
#include "exchange/takeover/TakeoverSteps.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/db/Database.h"
#include "foundation/db/ResultSet.h"

namespace qel::exchange {

namespace {

// The rows of the predecessor belong to the business year of the folder; a row of another
// year would go past the year's checks.
Value businessYearOf(const SourceRow& row, int businessYear)
{
    // A JAHR of 0 is accepted and replaced by the business year, and any other value must equal
    // it. In a 2023 folder, JAHR 2023 or 0 yields 2023, while JAHR 2022 throws ConversionError for
    // that row.
    const qint64 year = row.whole(QStringLiteral("JAHR")).toInt64();
    if (year != 0 && year != businessYear)
        throw ConversionError(QStringLiteral("JAHR %1 ist nicht das Geschäftsjahr %2").arg(year).arg(businessYear));
    return businessYear;
}

// The balances of the year from its opening balances and bookings, in a transaction of their own.
void recalculateBalances(db::Database& books, int year)
{
    // Called by InBookkeeping only after its own transaction has committed, so the procedure runs
    // in a separate transaction and sees the rows the step has just written.
    UnitOfWork::run(books, [&](db::Transaction& transaction) {
        db::Statement(transaction, QStringLiteral("execute procedure P_F_RECALC_SALDI(?)")).execute({qint64(year)});
    });
}

} // namespace

BookkeepingConnection OpenBookkeeping(TakeoverContext& context)
{
    const TakeoverSettings& settings = context.settings();
    // settings.bookkeeping is an optional callback. When it is unset, an empty connection is used,
    // and the check below refuses it.
    const BookkeepingConnection connection = settings.bookkeeping ? settings.bookkeeping() : BookkeepingConnection();
    // This refusal carries an empty message, unlike the two that follow.
    if (!connection.database)
        throw StepRefusal(QString());
    // A folder made only of whitespace counts as missing.
    if (settings.bookkeepingFolder.trimmed().isEmpty())
        throw StepRefusal(QStringLiteral("Verzeichnis für Buchhaltungsdaten fehlt!"));
    QString message;
    // SameBusinessYear fills message when it fails, and that message is passed on unchanged.
    if (!SameBusinessYear(settings.bookkeepingFolder, settings.businessYear, &message))
        throw StepRefusal(message);
    return connection;
}

BookkeepingConnection InBookkeeping(TakeoverContext& context, YearAccess access,
                                    const std::function<void(TakeoverContext&)>& work)
{
    // All preconditions are checked before any transaction is opened on the bookkeeping database.
    const BookkeepingConnection connection = OpenBookkeeping(context);
    const int year = context.settings().businessYear;
    {
        // The block ends with the commit, so the balance recalculation below runs only after this
        // transaction is finished.
        db::Transaction transaction(*connection.database);
        if (access != YearAccess::Reads) {
            // The year counts as locked when the highest closed year is at or past it. With
            // closings up to 2023, years 2022 and 2023 are refused and 2024 is not. An empty
            // maximum, meaning no closings, locks nothing.
            db::Statement locked(transaction, QStringLiteral("select max(JAHR) from T_JAHRABSCHLUSS"));
            db::ResultSet found = locked.open();
            if (found.next() && !found.value(0).isEmpty() && found.value(0).toInt64() >= year)
                throw StepRefusal(QStringLiteral("Geschäftsjahr abgeschlossen, Änderungen nicht mehr möglich"));
        }
        TakeoverSource folder(context.settings().bookkeepingFolder);
        // The nested context shares the step, settings and view of the outer one, but it reads
        // from the bookkeeping folder and writes through the bookkeeping transaction. Its select
        // and execute calls therefore never touch the step's own database.
        TakeoverContext books(context.step(), transaction, folder, context.settings(), context.view());
        work(books);
        // Reached only when work returns normally; if work throws, commit is skipped.
        transaction.commit();
    }
    // Only WritesBookings triggers the recalculation, so TakeOverAssets, which uses WritesYear,
    // does not.
    if (access == YearAccess::WritesBookings)
        recalculateBalances(*connection.database, year);
    // Returned so that callers can read the client, as TakeOverAssets does for the asset counter.
    return connection;
}

void TakeOverTaxCodes(TakeoverContext& context)
{
    // Unlike the other steps in this file, this one runs on the context's own transaction and
    // source, with no bookkeeping precondition and no check for a locked year.
    const RecordData rows = context.select({QStringLiteral("STCODE")}, QStringLiteral("select * from STCODE"));
    RowSending sending;
    sending.arguments = [](const SourceRow& row) {
        return db::Params{row.text(QStringLiteral("STCODE")), row.number(QStringLiteral("PROZENT")),
                          row.date(QStringLiteral("DATUM")), row.text(QStringLiteral("TEXT"))};
    };
    SendRows(context, rows, ProcedureCall(QStringLiteral("P_WRITE_STCODE"), 4), sending);
}

// The chart of the business year replaces the year's accounts, whose bookings go with them.
void TakeOverAccounts(TakeoverContext& context)
{
    InBookkeeping(context, YearAccess::WritesBookings, [](TakeoverContext& books) {
        const RecordData rows = books.select({QStringLiteral("KPLAN")}, QStringLiteral("select * from kplan"));
        const int year = books.settings().businessYear;
        // Bookings of the year are deleted before the accounts of the year. Both deletions run in
        // the bookkeeping transaction together with the writes.
        books.execute(QStringLiteral("delete from T_BUCHUNG where JAHR = ?"), {qint64(year)});
        books.execute(QStringLiteral("delete from T_KONTEN where JAHR = ?"), {qint64(year)});
        RowSending sending;
        sending.arguments = [year](const SourceRow& row) {
            const QString account = row.display(QStringLiteral("KONTO")).trimmed();
            // The group is the first character of the trimmed account number. "4711" gives "4",
            // while "A12" or an empty number gives "0".
            const QChar group = account.isEmpty() ? QLatin1Char('0') : account.front();
            const Money anfstand = row.number(QStringLiteral("ANFSTAND")).toMoney();
            // ANFSTAND fills two parameter positions, and the two "N" values are fixed. The order
            // of the values must match the 11 parameters of P_F_WRITE_KONTO.
            return db::Params{row.text(QStringLiteral("KONTO")), businessYearOf(row, year),
                              group.isDigit() ? QString(group) : QStringLiteral("0"), row.text(QStringLiteral("TEXT")),
                              row.text(QStringLiteral("STCODE")), QStringLiteral("N"), QStringLiteral("N"), anfstand, anfstand,
                              row.text(QStringLiteral("ART")), row.yesNo(QStringLiteral("NEG"))};
        };
        SendRows(books, rows, ProcedureCall(QStringLiteral("P_F_WRITE_KONTO"), 11), sending);
    });
}

// The predecessor's bookings of the year as they are; a booking whose account or money
// account the year lacks is listed, not written half.
void TakeOverBookings(TakeoverContext& context)
{
    InBookkeeping(context, YearAccess::WritesBookings, [](TakeoverContext& books) {
        const RecordData rows = books.select({QStringLiteral("BUCHUNG")}, QStringLiteral("select * from buchung"));
        const int year = books.settings().businessYear;
        // Only the bookings of the year are emptied; the accounts written by TakeOverAccounts stay
        // in place.
        books.execute(QStringLiteral("delete from T_BUCHUNG where JAHR = ?"), {qint64(year)});
        RowSending sending;
        sending.counting = true;
        sending.arguments = [year](const SourceRow& row) {
            const auto text = [&](const char* column) { return row.text(QString::fromLatin1(column)); };
            // The last two of the 13 parameters are always null.
            return db::Params{row.whole(QStringLiteral("LFD")), text("BELEG"), row.date(QStringLiteral("DATUM")), text("KONTO"),
                              businessYearOf(row, year), text("TYP"), row.number(QStringLiteral("BETRAG")), text("TEXT"),
                              text("STCODE"), text("GELDKONTO"), text("BEM"), Value(), Value()};
        };
        SendRows(books, rows, ProcedureCall(QStringLiteral("P_F_WRITE_BUCHUNG"), 13), sending);
    });
}

// The assets of the register year; the asset counter of the current client then goes on after
// the highest asset number (it is never lowered).
void TakeOverAssets(TakeoverContext& context)
{
    // Remains 0 when T_ANLAGEN is empty, because of the coalesce below. In that case the counter
    // update cannot change anything.
    qint64 highest = 0;
    const BookkeepingConnection connection = InBookkeeping(context, YearAccess::WritesYear, [&](TakeoverContext& books) {
        const RecordData rows = books.select({QStringLiteral("ANLAGEN")}, QStringLiteral("select * from anlagen"));
        // The register year is bookkeepingYear when it is positive and the business year
        // otherwise. With bookkeepingYear 0 and business year 2023, the result is 2023. The JAHR
        // of the rows is not checked here.
        const int year = books.settings().bookkeepingYear > 0 ? books.settings().bookkeepingYear : books.settings().businessYear;
        RowSending sending;
        sending.arguments = [year](const SourceRow& row) {
            const auto text = [&](const char* column) { return row.text(QString::fromLatin1(column)); };
            const auto number = [&](const char* column) { return row.number(QString::fromLatin1(column)); };
            const auto whole = [&](const char* column) { return row.whole(QString::fromLatin1(column)); };
            const auto date = [&](const char* column) { return row.date(QString::fromLatin1(column)); };
            return db::Params{whole("ANLNR"), qint64(year), text("BELEG"), date("DATUM"), text("TYP"), text("INVENTARNR"),
                              number("BETRAG"), text("TEXT"), text("STCODE"), text("GELDKONTO"), text("KONTO"), number("SALDO"),
                              number("AWERT"), date("ADATUM"), text("ABSCHREIBART"), whole("NUTZDAUER"), number("EWERT"),
                              number("PROZENT"), Value(), text("AART"), row.yesNo(QStringLiteral("HJREGEL")),
                              row.yesNo(QStringLiteral("DNACHZ")), whole("RESTDAUER"), whole("ANJAHR")};
        };
        SendRows(books, rows, ProcedureCall(QStringLiteral("P_F_WRITE_ANLAGE"), 24), sending);
        // Read after all rows are sent, inside the bookkeeping transaction. It covers every asset
        // in T_ANLAGEN, not only those of the register year.
        highest = books.readValue(QStringLiteral("select coalesce(max(ANLNR), 0) from T_ANLAGEN")).toInt64();
    });
    const int client = connection.client;
    // Client 0 updates the federation row and a positive client updates that club's row; a
    // negative client updates nothing. These updates run in the step's own transaction. The "<"
    // condition keeps a counter of 50 when highest is 40, and sets a null counter to 12 when
    // highest is 12.
    if (client == 0)
        context.execute(QStringLiteral("update T_VERBAND set ANLNR = ? where coalesce(ANLNR, 0) < ?"), {highest, highest});
    else if (client > 0)
        context.execute(QStringLiteral("update T_VEREINE set ANLNR = ? where ID_VE = ? and coalesce(ANLNR, 0) < ?"),
                        {highest, qint64(client), highest});
}

} // namespace qel::exchange
