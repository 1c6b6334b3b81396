/*
 * Gives the temporary SQLite database the German text order and the plot-number order, builds the
 * matching plot order for the main database's selects, and collects the steps the list prints
 * share. ListPrint records each temporary table it fills, whether through fill, refill,
 * refillAmounts or write. show stores whether the preview was prepared, and the destructor closes
 * ATAB and ATAB2, then drops the recorded tables unless the print was shown or kept. The club
 * helpers append the club to the caller's parameters as they return the condition, so a caller
 * must add conditions in the order of their placeholders.
 */
#include "reports/ListPrint.h"

#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/db/Transaction.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/tempdb/TempDatabase.h"
#include "reports/TQELR.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <optional>

#include <sqlite3.h>

namespace qel {

namespace {

// The windows' order of texts (RecordSet's collator): German, case aside.
int compareGermanText(void*, int leftBytes, const void* left, int rightBytes, const void* right)
{
    // Built once, on the first comparison, and reused by every later call.
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::German, QLocale::Germany)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    // SQLITE_UTF16_ALIGNED hands over native UTF-16, and lengths come in bytes, so 10 bytes are 5
    // characters.
    const QStringView a(static_cast<const char16_t*>(left), leftBytes / 2);
    const QStringView b(static_cast<const char16_t*>(right), rightBytes / 2);
    const int order = collator.compare(a, b);
    // Texts equal but for case keep one order, so that a list prints the same each time.
    return order != 0 ? order : a.compare(b);
}

// The number a plot number begins with (blanks before it aside), as the main database's order
// reads it: up to nine digits; none when it begins with no digit.
std::optional<qint64> leadingPlotNumber(QStringView plot)
{
    // Only spaces are skipped; a tab or another blank stops the scan and gives no number.
    qsizetype from = 0;
    while (from < plot.size() && plot[from] == u' ')
        ++from;
    qsizetype to = from;
    // At most nine digits are read, so the value always fits a qint64: " 12a" gives from 1, to 3
    // and the value 12, and "1234567890" reads as 123456789.
    while (to < plot.size() && to - from < 9 && plot[to] >= u'0' && plot[to] <= u'9')
        ++to;
    if (to == from)
        return std::nullopt;
    return plot.sliced(from, to - from).toLongLong();
}

// Texts as the main database compares plot numbers: character by character, the shorter
// filled with blanks.
int comparePaddedText(QStringView a, QStringView b)
{
    // Padding with blanks makes "2" and "2 " equal. In "2" against "2a", the blank (0x20) sorts
    // below 'a', so "2" comes first.
    const qsizetype n = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = i < a.size() ? a[i].unicode() : u' ';
        const char16_t y = i < b.size() ? b[i].unicode() : u' ';
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// "2a" against "10" is decided by 2 < 10 and gives -1. "2" against "2a" has equal numbers and
// falls through to the padded text.
int comparePlotText(QStringView a, QStringView b)
{
    const std::optional<qint64> x = leadingPlotNumber(a), y = leadingPlotNumber(b);
    if (x && y && *x != *y)
        return *x < *y ? -1 : 1;
    // Exactly one side has a number, and that side comes first, so "A1" follows "999".
    if (x.has_value() != y.has_value())
        return x ? -1 : 1;
    return comparePaddedText(a, b);
}

// The SQLite collation callback, which turns byte lengths into character counts as
// compareGermanText does.
int collatePlotNumbers(void*, int leftBytes, const void* left, int rightBytes, const void* right)
{
    return comparePlotText(QStringView(static_cast<const char16_t*>(left), leftBytes / 2),
                           QStringView(static_cast<const char16_t*>(right), rightBytes / 2));
}

const char* const PlotNumberCollation = "PLOTNUMBER";

// SQLite calls this when a statement names a collation the connection lacks. Only the two known
// names are registered; any other name stays unknown and that statement fails.
void registerListCollations(void*, sqlite3* db, int, const char* name)
{
    if (qstricmp(name, "UNICODE") == 0)
        sqlite3_create_collation_v2(db, "UNICODE", SQLITE_UTF16_ALIGNED, nullptr, compareGermanText, nullptr);
    else if (qstricmp(name, PlotNumberCollation) == 0)
        sqlite3_create_collation_v2(db, PlotNumberCollation, SQLITE_UTF16_ALIGNED, nullptr, collatePlotNumbers, nullptr);
}

} // namespace

void UseListOrders(TADBs& temp)
{
    // Made when a statement first asks for it, so nothing prepared before is disturbed.
    if (temp.isOpen())
        sqlite3_collation_needed(temp.connection().handle(), nullptr, registerListCollations);
}

// Firebird's trim removes blanks at both ends, while leadingPlotNumber skips only the leading
// ones. The digits found are the same in both.
QString PlotNumberOrder(const QString& column)
{
    // Firebird 3 takes no pattern in substring(): the number is the text before the first
    // character that is no digit (up to nine digits), found character by character.
    const QString text = QStringLiteral("trim(%1)").arg(column);
    // Example "12a": the first character is a digit. At digits 1 the second character '2' is a
    // digit, and at digits 2 the third character 'a' is not, so the key is cast(left(text, 2)) =
    // 12. "A1" gets NULL, which "nulls last" places after all numbered plots.
    QString number = QStringLiteral("case when substring(%1 from 1 for 1) not between '0' and '9' then null").arg(text);
    for (int digits = 1; digits < 9; ++digits)
        number += QStringLiteral(" when substring(%1 from %2 for 1) not between '0' and '9' then cast(left(%1, %3) as bigint)")
                      .arg(text)
                      .arg(digits + 1)
                      .arg(digits);
    return number + QStringLiteral(" else cast(left(%1, 9) as bigint) end nulls last, %2 nulls last").arg(text, column);
}

QString TempPlotNumberOrder(const QString& column)
{
    // Relies on UseListOrders having registered PLOTNUMBER on the connection.
    return QStringLiteral("%1 collate %2 nulls last").arg(column, QLatin1String(PlotNumberCollation));
}

QString FirstPlotColumn(const QString& memberKey, const QString& column)
{
    // "first 1" is Firebird's row limit; ATT breaks ties between plots with the same number.
    return QStringLiteral("(select first 1 FP.%1 from T_PARZ FP where FP.ID_MG = %2 order by %3, FP.ATT)")
        .arg(column, memberKey, PlotNumberOrder(QStringLiteral("FP.GARTEN")));
}

int ComparePlotNumbers(const Value& left, const Value& right)
{
    // An empty value sorts after a filled one: left empty against right filled gives 1 - 0 = 1.
    // Two empty values give 0.
    if (left.isEmpty() || right.isEmpty())
        return int(left.isEmpty()) - int(right.isEmpty());
    return comparePlotText(left.toString(), right.toString());
}

ListPrint::ListPrint(TQELR& reports) : m_reports(reports)
{
}

ListPrint::~ListPrint()
{
    TADBs& temp = m_reports.tempTables();
    temp.ATAB().close();
    temp.ATAB2().close();
    // A shown print, or one the caller kept, leaves its tables for the preview or the caller.
    if (m_shown || m_keep)
        return;
    for (const QString& table : std::as_const(m_tables)) {
        // Each table is dropped in its own try, so one failure does not keep the rest.
        try {
            temp.dropTable(table);
        } catch (...) {
            // Nothing to drop is as good as dropped; a destructor throws nothing.
        }
    }
}

void ListPrint::fill(const QString& sql, const db::Params& params, const QString& table)
{
    // The table is recorded before it is created, so the destructor also drops one that a failing
    // select left half made.
    if (!m_tables.contains(table))
        m_tables << table;
    m_reports.tempTables().CreateIBSQLResult(m_reports.database(), table, sql, params);
}

void ListPrint::refill(const QString& sql, const VarArray& params, const QString& table)
{
    if (!m_tables.contains(table))
        m_tables << table;
    // Registered first so that "collate UNICODE" and PLOTNUMBER in `sql` resolve on this
    // connection.
    UseListOrders(m_reports.tempTables());
    m_reports.tempTables().CreateAbsSQLResult(table, sql, params);
}

void ListPrint::refillAmounts(const QString& sql, const QStringList& amountColumns, const VarArray& params,
                              const QString& table)
{
    UseListOrders(m_reports.tempTables());
    RecordData data = m_reports.tempTables().readQuery(sql, params);
    for (size_t i = 0; i < data.fields.size(); ++i) {
        // Column names match the amount list without regard to case; the other columns keep the
        // types the query gave.
        if (!amountColumns.contains(data.fields[i].name, Qt::CaseInsensitive))
            continue;
        data.fields[i] = ListField(data.fields[i].name, Value::Type::Money);
        for (VarArray& row : data.rows)
            if (!row[i].isEmpty())
                row[i] = row[i].toMoney();
    }
    write(table, data.fields, data.rows);
}

void ListPrint::execute(const QString& sql, const VarArray& params)
{
    m_reports.tempTables().ExecuteAbsSQL(sql, params);
}

void ListPrint::write(const QString& table, const FieldDefs& fields, const std::vector<VarArray>& rows)
{
    if (!m_tables.contains(table))
        m_tables << table;
    TADBs& temp = m_reports.tempTables();
    temp.createTable(table, fields);
    temp.insertRows(table, rows);
}

void ListPrint::select(const QString& selectionTable, const QString& key)
{
    m_reports.Apply_Selection(selectionTable, key);
}

bool ListPrint::show(const QString& report, const std::function<void()>& memos, bool newPageByClub, const QString& second)
{
    TADBs& temp = m_reports.tempTables();
    temp.ATAB().setTableName(QStringLiteral("TEMP"));
    temp.ATAB2().setTableName(second);
    // m_shown takes the result, so tables stay in place exactly when the preview was prepared.
    m_shown = newPageByClub ? m_reports.Print_Report_from_ATAB_NewPage(report, memos)
                            : m_reports.Print_Report_from_ATAB(report, memos);
    return m_shown;
}

bool PrintRowsWithReport(TQELR& reports, RecordSet& rows, const QString& report, Prompter& prompter)
{
    bool shown = false;
    runGuarded([&] {
        // A failed copy ends the print without a preview, and shown stays false.
        if (!reports.tempTables().CopyCDSToAbs(rows, QStringLiteral("TEMP")))
            return;
        reports.tempTables().ATAB().setTableName(QStringLiteral("TEMP"));
        shown = reports.Print_Report_from_ATAB(report);
    }, prompter);
    // Closed after runGuarded, so ATAB is released also when the copy or the print failed.
    reports.tempTables().ATAB().close();
    return shown;
}

QString SortClause(const QString& code, std::initializer_list<std::pair<const char*, const char*>> clauses)
{
    // Exact, case-sensitive match against each known code in turn.
    for (const auto& [known, clause] : clauses)
        if (code == QLatin1String(known))
            return QString::fromLatin1(clause);
    throw Error(QStringLiteral("Unbekannte Sortierung"));
}

int CurrentClub(const TQELR& reports)
{
    // Zero or a negative club both mean all clubs.
    return reports.state().pID_VE > 0 ? reports.state().pID_VE : 0;
}

QString ClubCondition(int idVe, db::Params& params, const char* column)
{
    if (idVe <= 0)
        return {};
    // The parameter is pushed only when a condition is returned, so placeholders and parameters
    // stay aligned.
    params.push_back(idVe);
    return QStringLiteral(" (%1 = ?) ").arg(QLatin1String(column));
}

QString AndClubCondition(int idVe, db::Params& params, const char* column)
{
    const QString condition = ClubCondition(idVe, params, column);
    return condition.isEmpty() ? condition : QStringLiteral(" and") + condition;
}

QString ClubCaption(TQELR& reports, int idVe)
{
    if (idVe <= 0)
        return QStringLiteral("alle Vereine");
    VarArray row;
    // An unknown club, with no row found, falls back to the caption of all clubs.
    if (!GetIBSQLResults(reports.database(), QStringLiteral("VNR,VEREIN"),
                         QStringLiteral("select VNR, VEREIN from T_VEREINE where ID_VE = ?"), row, {idVe}))
        return QStringLiteral("alle Vereine");
    // VNR "12 " and VEREIN "Am See" give "12 Am See". An empty VNR leaves a leading blank that the
    // outer trim removes.
    return (row[0].toString().trimmed() + u' ' + row[1].toString().trimmed()).trimmed();
}

void SetListHeader(TQELR& reports, int idVe, int year)
{
    reports.SetMemoText(QStringLiteral("mVerein"), ClubCaption(reports, idVe));
    if (year > 0)
        reports.SetMemoText(QStringLiteral("mJahr"), QString::number(year));
}

RecordData ReadRows(TQELR& reports, const QString& sql, const db::Params& params)
{
    // Each call has its own read-only transaction, committed after reading.
    db::Transaction transaction(reports.database(), db::Transaction::Mode::ReadOnly);
    RecordData rows = readQuery(transaction, sql, params);
    transaction.commit();
    return rows;
}

FieldDef ListField(const QString& name, Value::Type type, int size)
{
    FieldDef field;
    field.name = name;
    field.type = type;
    field.size = size;
    // Amounts get the main database's NUMERIC(18,4); other types keep precision and scale unset.
    if (type == Value::Type::Money) {
        field.precision = 18;
        field.scale = 4;
    }
    return field;
}

QString AskAttendanceTitle()
{
    const QString fallback = QStringLiteral("Anwesenheitsliste zur Versammlung vom ........");
    const std::optional<QString> title =
        prompter().askText(QStringLiteral("Titel"), fallback, QStringLiteral("Titelzeile Anwesenheitsliste"));
    // A cancelled box returns no value, and the default title is used.
    return title ? *title : fallback;
}

} // namespace qel
