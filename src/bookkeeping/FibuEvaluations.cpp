/*
 * Writes the rows of each bookkeeping evaluation into the temporary table TEMP. Most evaluations
 * copy one query or stored-procedure result over with CreateIBSQLResult, binding dates, accounts
 * and years as parameters. The voucher-sum forms, the compressed journal and a statement with
 * voucherSums, then replace the constant text "Belegsumme" per voucher. For that they use
 * voucherBookings (the year's bookings per voucher), invoiceName (the invoice head in the main
 * database) and setVoucherText. FillComparison instead reads a list definition, sums each
 * position's account movements up to the cut-off, and builds TEMP row by row, placing income and
 * expense positions of the same area and number side by side.
 */
#include "bookkeeping/FibuEvaluations.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/tempdb/TempDatabase.h"
#include "reports/ListPrint.h"

#include <QHash>
#include <QSet>

#include <map>
#include <set>
#include <tuple>

namespace qel {

namespace {

// Passed to CreateIBSQLResult and createTable. vouchersOfTemp, setVoucherText and FillSurplus
// write "TEMP" into their SQL directly, so this value must match that name.
const QString EvalTable = QStringLiteral("TEMP");

// The columns of BUCHUNGSLISTE_K2 a journal may be ordered by.
const QStringList JournalColumns = {QStringLiteral("ID_BUCH"),   QStringLiteral("DATUM"),     QStringLiteral("BELEG"),
                                    QStringLiteral("KONTO"),     QStringLiteral("KONTOTEXT"), QStringLiteral("ART"),
                                    QStringLiteral("GELDKONTO"), QStringLiteral("TEXT"),      QStringLiteral("STCODE"),
                                    QStringLiteral("TYP"),       QStringLiteral("BETRAG"),    QStringLiteral("BETRAGNEU"),
                                    QStringLiteral("EINNAHME"),  QStringLiteral("AUSGABE"),   QStringLiteral("ID_RE"),
                                    QStringLiteral("NEUTRAL")};

// The texts voucher-sum rows show instead of "Belegsumme", read from the year's bookings.
struct VoucherBookings {
    // The number of the voucher's bookings in the whole year, counted over every row read.
    int count = 0;
    QString firstText;  // of the voucher's first booking
    // 0 when the first booking has no invoice, because the query reads ID_RE through coalesce.
    int firstInvoice = 0;
};

// Ordering by BELEG and then ID_BUCH makes the booking with the lowest ID_BUCH the first of each
// voucher.
QHash<QString, VoucherBookings> voucherBookings(db::Database& fibu, int year, const QString& prefix = {})
{
    QHash<QString, VoucherBookings> vouchers;
    UnitOfWork::read(fibu, [&](db::Transaction& t) {
        db::Statement read(t, QStringLiteral("select BELEG, TEXT, coalesce(ID_RE, 0) from T_BUCHUNG where JAHR = ? "
                                             "and BELEG starting with ? order by BELEG, ID_BUCH"));
        db::ResultSet rows = read.open({year, prefix});
        while (rows.next()) {
            VoucherBookings& voucher = vouchers[rows.value(0).toString()];
            // The post-increment compares the old count, so only the voucher's first row sets the
            // text and invoice. Every row still raises the count.
            if (voucher.count++ == 0) {
                voucher.firstText = rows.value(1).toString();
                voucher.firstInvoice = rows.value(2).toInt();
            }
        }
    });
    return vouchers;
}

// "Name Vorname,    Re: number" of an invoice; empty when there is none.
QString invoiceName(const InvoiceSource& invoices, int idRe)
{
    // `federation` picks which invoice-head table the name is read from; the table name goes into
    // the SQL text, and ID_RE is bound.
    const QString table = invoices.federation ? QStringLiteral("T_VB_REKOPF") : QStringLiteral("T_VE_REKOPF");
    return GetIBSQLResult(invoices.main, QStringLiteral("NAME"),
                          QStringLiteral("select trim(coalesce(NAME, '')) || ' ' || trim(coalesce(VORNAME, '')) || ', ' || "
                                         "'   Re: ' || trim(coalesce(RENR, '')) as NAME from %1 where ID_RE = ?").arg(table),
                          {idRe})
        .toString()
        .trimmed();
}

QStringList vouchersOfTemp(TADBs& temp)
{
    QStringList vouchers;
    // Each voucher appears once, even when several TEMP rows belong to it.
    for (const VarArray& row : temp.readQuery(QStringLiteral("select distinct BELEG from TEMP")).rows)
        vouchers << row[0].toString();
    return vouchers;
}

void setVoucherText(TADBs& temp, const QString& voucher, const QString& text)
{
    // Updates every TEMP row of the voucher. In the grouped results, a voucher spread over several
    // dates or money accounts has several rows.
    temp.ExecuteAbsSQL(QStringLiteral("update TEMP set TEXT = ? where BELEG = ?"), {text, voucher});
}

} // namespace

void FillJournal(TADBs& temp, db::Database& fibu, const Period& period, const QString& neutralAccount,
                 const QStringList& order)
{
    // The column names are pasted into the SQL text rather than bound, so only names from
    // JournalColumns get through. For example, " datum", "Betrag", "DATUM" and "x" become
    // DATUM,BETRAG: names are trimmed and uppercased, duplicates are dropped, and unknown names
    // are skipped.
    QStringList columns;
    for (const QString& name : order) {
        const QString column = name.trimmed().toUpper();
        if (JournalColumns.contains(column) && !columns.contains(column))
            columns << column;
    }
    // With no usable column left, the journal falls back to date, voucher and booking order.
    if (columns.isEmpty())
        columns = {QStringLiteral("DATUM"), QStringLiteral("BELEG"), QStringLiteral("ID_BUCH")};
    temp.CreateIBSQLResult(fibu, EvalTable,
                           QStringLiteral("select * from BUCHUNGSLISTE_K2(?, ?, ?) order by %1").arg(columns.join(u',')),
                           {period.from, period.to, neutralAccount});
}

void FillCompressedJournal(TADBs& temp, db::Database& fibu, const InvoiceSource& invoices, const Period& period,
                           const QString& neutralAccount)
{
    // Groups the journal per date, voucher and money account. TEXT starts as the constant
    // "Belegsumme" and is replaced per voucher below.
    temp.CreateIBSQLResult(fibu, EvalTable,
                           QStringLiteral("select DATUM, BELEG, GELDKONTO, SUMMEANFSTAND, cast('Belegsumme' as varchar(100)) as TEXT, "
                                          "sum(BETRAGNEU) as BETRAGNEU, sum(EINNAHME) as EINNAHME, sum(AUSGABE) as AUSGABE, "
                                          "sum(NEUTRAL) as NEUTRAL "
                                          "from BUCHUNGSLISTE_K2(?, ?, ?) group by DATUM, BELEG, GELDKONTO, SUMMEANFSTAND "
                                          "order by DATUM, BELEG, GELDKONTO"),
                           {period.from, period.to, neutralAccount});
    // Vouchers are looked up only in the year the period starts in.
    const QHash<QString, VoucherBookings> bookings = voucherBookings(fibu, period.from.year());
    for (const QString& voucher : vouchersOfTemp(temp)) {
        const VoucherBookings found = bookings.value(voucher);
        // The invoice name comes first. If there is none, the booking text is used only when the
        // voucher has exactly one booking in the year. A voucher with three bookings and no
        // invoice keeps "Belegsumme".
        QString text = found.firstInvoice > 0 ? invoiceName(invoices, found.firstInvoice) : QString();
        if (text.isEmpty() && found.count == 1)
            text = found.firstText;
        if (!text.isEmpty())
            setVoucherText(temp, voucher, text);
    }
}

// Every used account yields three rows. For example, ANFSTAND 100 and SALDO 250 give WERT 100 (TYP
// 0), 150 (TYP 1, SALDO minus ANFSTAND) and 250 (TYP 2). Sorting by TYP first lists all opening
// balances, then all movements, then all closing balances.
void FillShortAnnualReport(TADBs& temp, db::Database& fibu, int year)
{
    temp.CreateIBSQLResult(
        fibu, EvalTable,
        QStringLiteral(
            "with USED as (select K.* from T_KONTEN K where K.JAHR = ? and (coalesce(K.ANFSTAND, 0) <> 0 "
            "  or exists (select 1 from T_BUCHUNG B where B.JAHR = K.JAHR and B.KONTO = K.KONTO) "
            "  or exists (select 1 from T_BUCHUNG B where B.JAHR = K.JAHR and B.GELDKONTO = K.KONTO))) "
            "select ART, KONTO, TEXT, WERT, TYP, GTXT from ( "
            "  select ART, KONTO, TEXT, coalesce(ANFSTAND, 0) as WERT, 0 as TYP, cast('Anfangsbestände' as varchar(29)) as GTXT from USED "
            "  union all select ART, KONTO, TEXT, coalesce(SALDO, 0) - coalesce(ANFSTAND, 0), 1, cast('Umsätze' as varchar(29)) from USED "
            "  union all select ART, KONTO, TEXT, coalesce(SALDO, 0), 2, cast('Endbestände' as varchar(29)) from USED) "
            "order by TYP, KONTO"),
        {year});
}

// The bound values follow the placeholders in order: year, from and to for the procedure, year for
// the opening-balance test, then year and end of period for each of the two booking tests.
void FillTrialBalance(TADBs& temp, db::Database& fibu, const Period& period)
{
    const int year = period.from.year();
    temp.CreateIBSQLResult(
        fibu, EvalTable,
        QStringLiteral("select U.KONTO, U.TEXT, U.ANFSTAND, U.UMSATZ, U.SALDO, U.ART from P_F_GET_UMSATZ_VON_BIS(?, ?, ?) U "
                       "where exists (select 1 from T_KONTEN K where K.KONTO = U.KONTO and K.JAHR = ? and coalesce(K.ANFSTAND, 0) <> 0) "
                       "or exists (select 1 from T_BUCHUNG B where B.JAHR = ? and B.KONTO = U.KONTO and B.DATUM <= ?) "
                       "or exists (select 1 from T_BUCHUNG B where B.JAHR = ? and B.GELDKONTO = U.KONTO and B.DATUM <= ?) "
                       "order by U.KONTO"),
        {year, period.from, period.to, year, year, period.to, year, period.to});
}

QStringList FillComparison(TADBs& temp, db::Database& fibu, EalList list, bool paired, const QDate& cutoff)
{
    // The definition and account table names of `list` go into the SQL text.
    const EalTables tables = EalTablesOf(list);
    struct Entry {
        int area = 0;
        QString kind;
        int pos = 0;
        QString level;
        QString text;
    };
    std::vector<Entry> entries;
    // A multimap, because one position (area, kind, number) can have several accounts.
    std::multimap<std::tuple<int, QString, int>, QString> accounts;
    UnitOfWork::read(fibu, [&](db::Transaction& t) {
        db::Statement read(t, QStringLiteral("select BEREICH, ART, POS, EBENE, TEXT from %1 order by BEREICH, ART, POS")
                                  .arg(tables.entries));
        db::ResultSet rows = read.open();
        // Kind and level are trimmed, so the comparisons with "0", "E" and "A" below do not depend
        // on surrounding blanks.
        while (rows.next())
            entries.push_back({rows.value(0).toInt(), rows.value(1).toString().trimmed(), rows.value(2).toInt(),
                               rows.value(3).toString().trimmed(), rows.value(4).toString()});
        db::Statement readAccounts(t, QStringLiteral("select BEREICH, ART, POS, KONTO from %1 where KONTO is not null "
                                                     "order by BEREICH, ART, POS, KONTO").arg(tables.accounts));
        db::ResultSet accountRows = readAccounts.open();
        while (accountRows.next())
            accounts.emplace(std::make_tuple(accountRows.value(0).toInt(), accountRows.value(1).toString().trimmed(),
                                             accountRows.value(2).toInt()),
                             accountRows.value(3).toString().trimmed());
    });

    // Entries of level "0" are the area headings. When an area has several, the last one read is
    // kept.
    QHash<int, QString> headings;
    for (const Entry& e : entries)
        if (e.level == QLatin1String("0"))
            headings.insert(e.area, e.text);
    // A definition without any heading is reported as a definition error, not as a data failure.
    if (headings.isEmpty())
        throw EalDefinitionError(paired ? QStringLiteral("Listendefinition fehlerhaft oder leer")
                           : QStringLiteral("EAÜ-Listendefinition fehlerhaft oder leer"));
    // At least one entry must have an account; otherwise every sum would be empty.
    bool anyAccount = false;
    for (const Entry& e : entries)
        anyAccount = anyAccount || accounts.count(std::make_tuple(e.area, e.kind, e.pos)) > 0;
    if (!anyAccount)
        throw EalDefinitionError(paired ? QStringLiteral("Listendefinition fehlerhaft")
                                        : QStringLiteral("EAÜ-Listendefinition fehlerhaft"));

    // The positions of each side by area and number, each with the sum of its accounts'
    // movements up to the cut-off, in cents.
    struct Position {
        QString text;
        Money sum;
    };
    // Keyed by (area, number), so both sides iterate in area and position order.
    std::map<std::pair<int, int>, Position> income, expense;
    QStringList failures;
    UnitOfWork::read(fibu, [&](db::Transaction& t) {
        // One statement is prepared once and reopened for each account.
        db::Statement movement(t, QStringLiteral("select UMSATZ from P_F_GET_UMSATZ_BIS(?, ?)"));
        for (const Entry& e : entries) {
            // Headings and kinds other than E and A carry no amounts.
            if (e.level == QLatin1String("0") || (e.kind != QLatin1String("E") && e.kind != QLatin1String("A")))
                continue;
            const auto range = accounts.equal_range(std::make_tuple(e.area, e.kind, e.pos));
            // In the paired form, positions without accounts drop out. Otherwise they appear with
            // their text and a zero sum.
            if (paired && range.first == range.second)
                continue;
            // The subscript creates the position on first use, so a position appears even when all
            // of its accounts fail.
            Position& position = (e.kind == QLatin1String("E") ? income : expense)[{e.area, e.pos}];
            position.text = e.text;
            for (auto it = range.first; it != range.second; ++it) {
                try {
                    db::ResultSet rows = movement.open({it->second, cutoff});
                    if (rows.next())
                        position.sum += rows.value(0).toMoney().roundedToCents();
                    // Closing the result set lets the same statement be opened for the next
                    // account.
                    rows.close();
                } catch (const Error& err) {
                    failures << (paired ? QStringLiteral("Fehler bei Konto ") : QStringLiteral("Fehler by Konto:")) + it->second
                                    + QLatin1Char('\n') + err.message();
                }
            }
        }
    });

    // In the paired form, only income positions create rows, so an expense position without an
    // income position of the same number drops out.
    std::set<std::pair<int, int>> keys;
    for (const auto& [key, position] : income)
        keys.insert(key);
    if (!paired)
        for (const auto& [key, position] : expense)
            keys.insert(key);
    temp.createTable(EvalTable, {ListField("BEREICH", Value::Type::Int), ListField("ART", Value::Type::Text, 1),
                                 ListField("POS", Value::Type::Int), ListField("TEXT", Value::Type::Text, 100),
                                 ListField("SUMME", Value::Type::Money), ListField("ART_1", Value::Type::Text, 1),
                                 ListField("POS_1", Value::Type::Int), ListField("TEXT_1", Value::Type::Text, 100),
                                 ListField("SUMME_1", Value::Type::Money), ListField("BTEXT", Value::Type::Text, 100)});
    std::vector<VarArray> rows;
    for (const auto& key : keys) {
        // Positions in an area without a heading are left out.
        if (!headings.contains(key.first))
            continue;
        const auto in = income.find(key);
        const auto out = expense.find(key);
        // The values follow the columns created above, in order: BEREICH, ART "E", POS, TEXT,
        // SUMME, ART_1 "A", POS_1, TEXT_1, SUMME_1, BTEXT. A side that is missing keeps empty text
        // and sum.
        VarArray row{key.first, QStringLiteral("E"), key.second, Value(), Value(), QStringLiteral("A"), key.second, Value(), Value(),
                     headings.value(key.first)};
        if (in != income.end()) {
            row[3] = in->second.text;
            row[4] = in->second.sum;
        }
        if (out != expense.end()) {
            row[7] = out->second.text;
            row[8] = out->second.sum;
        } else if (paired) {
            row[5] = Value();
            row[6] = Value();
        }
        rows.push_back(std::move(row));
    }
    temp.insertRows(EvalTable, rows);
    return failures;
}

void FillAssetValues(TADBs& temp, db::Database& fibu, int year, const Period& period)
{
    // %1 is the group number, %2 the group text, and %3 to %4 the account range. KONTO is compared
    // with quoted texts, so the ranges work as strings: '0850' falls in group 2.
    const QString part = QStringLiteral(
        "select K.*, %1 as GRUPPE, cast('%2' as varchar(60)) as GTEXT from P_F_GET_UMSATZ_VON_BIS(?, ?, ?) K "
        "where (K.KONTO between '%3' and '%4') and ((K.SALDO <> 0) or (K.ANFSTAND <> 0))");
    const QString sql = part.arg(QStringLiteral("1"), QStringLiteral("Anlagevermögen"), QStringLiteral("0010"), QStringLiteral("0799"))
                        + QStringLiteral(" union all ")
                        + part.arg(QStringLiteral("2"), QStringLiteral("Konten 0800 bis 0899"), QStringLiteral("0800"),
                                   QStringLiteral("0899"))
                        + QStringLiteral(" union all ")
                        + part.arg(QStringLiteral("3"), QStringLiteral("Finanz- und Verrechnungskonten"), QStringLiteral("1000"),
                                   QStringLiteral("1999"))
                        + QStringLiteral(" order by 8, 1");
    // Each of the three parts binds its own year, from and to, hence nine values.
    temp.CreateIBSQLResult(fibu, EvalTable, sql,
                           {year, period.from, period.to, year, period.from, period.to, year, period.from, period.to});
}

SurplusSums FillSurplus(TADBs& temp, db::Database& fibu, const Period& period)
{
    // Accounts are joined in the booking's year. Ordering by ART descending lists income (E)
    // before expense (A).
    temp.CreateIBSQLResult(fibu, EvalTable,
                           QStringLiteral("select B.KONTO, K.ART, sum(B.BETRAG) as BETRAG, K.TEXT from T_BUCHUNG B "
                                          "join T_KONTEN K on K.KONTO = B.KONTO and K.JAHR = B.JAHR "
                                          "where B.JAHR = ? and K.ART in ('E', 'A') and B.DATUM between ? and ? "
                                          "group by B.KONTO, K.ART, K.TEXT order by K.ART desc, B.KONTO"),
                           {period.from.year(), period.from, period.to});
    SurplusSums sums;
    // The sums are read back from TEMP and each row is rounded to cents first, so SumE and SumA
    // equal the totals of the printed amounts. Any ART other than E counts as expense.
    for (const VarArray& row : temp.readQuery(QStringLiteral("select ART, BETRAG from TEMP")).rows) {
        const Money shown = row[1].toMoney().roundedToCents();
        if (row[0].toString() == QLatin1String("E"))
            sums.income += shown;
        else
            sums.expense += shown;
    }
    return sums;
}

void FillSurplus2(TADBs& temp, db::Database& fibu, int year, const Period& period)
{
    temp.CreateIBSQLResult(fibu, EvalTable,
                           QStringLiteral("select K.*, 1 as GRUPPE from P_F_GET_UMSATZ_VON_BIS(?, ?, ?) K "
                                          "where (K.KONTO between '2000' and '9999') and ((K.SALDO <> 0) or (K.ANFSTAND <> 0)) "
                                          "order by K.ART desc, K.KONTO"),
                           {year, period.from, period.to});
}

void FillStatement(TADBs& temp, db::Database& fibu, const InvoiceSource& invoices, const QString& account,
                   const Period& period, const StatementChoice& choice)
{
    // The same account and period bind to the printed query and to the text query below.
    const db::Params params{account, period.from, period.to};
    // Without voucher sums, the rows come in the procedure's own order unless `byDate` asks for
    // date order.
    if (!choice.voucherSums) {
        temp.CreateIBSQLResult(fibu, EvalTable,
                               QStringLiteral("select * from P_F_KONTOAUSZUG(?, ?, ?)")
                                   + (choice.byDate ? QStringLiteral(" order by DATUM, BELEG, ID_BUCH") : QString()),
                               params);
        return;
    }
    // Grouped per voucher, date, ANFSTAND and ID_RE. A voucher with two dates or invoices gives
    // several rows, and the text update below sets all of them.
    temp.CreateIBSQLResult(fibu, EvalTable,
                           QStringLiteral("select BELEG, DATUM, ANFSTAND, cast('' as varchar(10)) as GEGENKONTO, "
                                          "cast('Belegsumme' as varchar(100)) as TEXT, ID_RE, sum(BETRAG) as BETRAG "
                                          "from P_F_KONTOAUSZUG(?, ?, ?) group by BELEG, DATUM, ANFSTAND, ID_RE order by %1")
                               .arg(choice.byDate ? QStringLiteral("DATUM, BELEG") : QStringLiteral("BELEG, DATUM")),
                           params);
    // A voucher with one booking on this account in the period keeps its text.
    QHash<QString, QString> texts;
    // Counts the voucher's bookings on this account within the period. The count from
    // voucherBookings covers the whole year on every account.
    QHash<QString, int> counts;
    UnitOfWork::read(fibu, [&](db::Transaction& t) {
        db::Statement read(t, QStringLiteral("select BELEG, TEXT from P_F_KONTOAUSZUG(?, ?, ?)"));
        db::ResultSet rows = read.open(params);
        while (rows.next()) {
            const QString voucher = rows.value(0).toString();
            if (counts[voucher]++ == 0)
                texts.insert(voucher, rows.value(1).toString());
        }
    });
    const QHash<QString, VoucherBookings> bookings = voucherBookings(fibu, choice.voucherYear);
    const QString prefix = choice.incomingPrefix.trimmed();
    for (const QString& voucher : vouchersOfTemp(temp)) {
        // Later rules override earlier ones: a single booking in the period gives its text, an
        // invoice with a name replaces it, and an incoming voucher of the prefix with one booking
        // in the year takes that booking's text. With none of these, "Belegsumme" stays.
        QString text = counts.value(voucher) == 1 ? texts.value(voucher) : QString();
        const VoucherBookings found = bookings.value(voucher);
        if (found.firstInvoice > 0) {
            const QString name = invoiceName(invoices, found.firstInvoice);
            if (!name.isEmpty())
                text = name;
        }
        // When the trimmed prefix is empty, this rule is skipped entirely.
        if (!prefix.isEmpty() && voucher.startsWith(prefix) && found.count == 1 && !found.firstText.isEmpty())
            text = found.firstText;
        if (!text.isEmpty())
            setVoucherText(temp, voucher, text);
    }
}

void FillCashBook(TADBs& temp, db::Database& fibu, const QString& account, const Period& period)
{
    temp.CreateIBSQLResult(fibu, EvalTable, QStringLiteral("select * from P_F_KASSENBUCH(?, ?, ?)"),
                           {account, period.from, period.to});
}

Money CashBookOpening(db::Database& fibu, const QString& account, const QDate& from)
{
    // A period starting on 1 January reads the year's opening balance. Any other start reads the
    // balance at the end of the previous day; a period from 1 March, for example, reads the
    // balance of the last day of February.
    if (from.month() == 1 && from.day() == 1)
        return GetIBSQLResult(fibu, QStringLiteral("ANFSTAND"), QStringLiteral("select ANFSTAND from P_F_GET_ANFSTAND(?, ?)"),
                              {account, from.year()})
            .toMoney();
    return GetIBSQLResult(fibu, QStringLiteral("SALDO"), QStringLiteral("select SALDO from P_F_GETSALDO_VOM(?, ?)"),
                          {account, from.addDays(-1)})
        .toMoney();
}

} // namespace qel
