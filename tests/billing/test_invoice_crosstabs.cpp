// The invoice overviews as crosstabs on a small year: amounts per account and recipient, by
// period, date column and status, per invoice or as sums per recipient.

#include "BillingTestSupport.h"
#include "TestAppContext.h"

#include "billing/InvoiceCrosstabs.h"
#include "billing/InvoiceWriter.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/tempdb/TempDatabase.h"

#include <QMap>

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::money;

// The date passed to every invoiceCharges call. The headers are rewritten afterwards, so invoice
// dates come from header().
const QDate Today(2024, 3, 15);

// Clubs 7 and 8; members 123 and 124 in club 7, member 200 in club 8. Five member invoices
// labelled A, B, C, D and X, each with its status and dates set explicitly.
class SmallYear : public test::DatabaseTest {
protected:
    SmallYear()
    {
        data.club(7);
        data.club(8);
        data.member(123, 7, 17);
        data.member(124, 7, 18);
        data.member(200, 8, 1);
        InvoiceWriter writer(db(), test::keyNumbering());
        // A: printed and open, two accounts.
        add("A", writer.invoiceCharges(InvoiceLevel::Member, 123,
                                       {data.memberCharge(123, 2024, 1010, "1", "45.50"), data.memberCharge(123, 2024, 2000, "1", "3.25")},
                                       Today));
        // Position 2 of A goes to account 4020, so A spreads over two KO_ columns while every
        // other invoice stays in one.
        account("A", 2, "4020");
        header("A", "O", QDate(2024, 3, 15), QDate(2024, 3, 20), QDate(2024, 4, 30));
        // B: a draft of the same member, addressed under another name.
        add("B", writer.invoiceCharges(InvoiceLevel::Member, 123, {data.memberCharge(123, 2024, 1010, "1", "10.00")}, Today));
        // B is a draft with no print date; an invalid QDate becomes NULL in header().
        header("B", "E", QDate(2024, 6, 1), {}, QDate(2024, 7, 15));
        // Only B's header name changes, so per-invoice rows show "Schmidt" for B while the sums
        // still group it with A under one member.
        ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set NAME = 'Schmidt' where ID_RE = ?"), {ids["B"]});
        // C: cancelled.
        add("C", writer.invoiceCharges(InvoiceLevel::Member, 124, {data.memberCharge(124, 2024, 1010, "1", "45.50")}, Today));
        header("C", "S", QDate(2024, 3, 15), QDate(2024, 3, 20), QDate(2024, 4, 30));
        // D: paid, of the year before.
        add("D", writer.invoiceCharges(InvoiceLevel::Member, 124, {data.memberCharge(124, 2023, 1010, "1", "7.77")}, Today));
        // D is dated 31 December 2023 and due 31 January 2024, so it drops out of any 2024
        // invoice-date period.
        header("D", "B", QDate(2023, 12, 31), QDate(2023, 12, 31), QDate(2024, 1, 31));
        // Another club's invoice never shows.
        add("X", writer.invoiceCharges(InvoiceLevel::Member, 200, {data.memberCharge(200, 2024, 1010, "1", "99")}, Today));
        // X belongs to club 8's member, so queries for sender 7 never return it.
        header("X", "O", QDate(2024, 3, 15), QDate(2024, 3, 20), QDate(2024, 4, 30));
    }

    // Keeps the id by label for the update helpers, and the label by invoice number (renr) so
    // build can print A, B, … instead of generated numbers.
    void add(const QString& label, const InvoiceResult& r)
    {
        ASSERT_EQ(r.outcome, InvoiceResult::Outcome::Written) << qPrintable(label);
        ids[label] = r.idRe;
        labels[r.renr] = label;
    }
    void account(const QString& label, int pos, const char* konto)
    {
        ExecuteIBSQL(db(), QStringLiteral("update T_VE_REPOS set KONTO = ? where ID_RE = ? and POS = ?"),
                     {QString::fromLatin1(konto), ids[label], pos});
    }
    // Sets status and the three date columns in one update. An invalid printed date is stored as
    // NULL through an empty Value.
    void header(const QString& label, const char* status, const QDate& date, const QDate& printed, const QDate& due)
    {
        ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set STATUS = ?, DATUM = ?, DRUCKDATUM = ?, ZAHLZIEL = ? where ID_RE = ?"),
                     {QString::fromLatin1(status), date, printed.isValid() ? Value(printed) : Value(), due, ids[label]});
    }

    // TEMP as "NAME|invoice|KO_...|KO_..." rows in the stored order, the invoice by its label.
    QStringList build(InvoiceLevel level, int sender, const InvoiceCrosstabChoice& choice, QStringList* columns)
    {
        // The queries are built from level, sender and choice before any transaction; invalid
        // choices throw here, as the last test shows.
        const CrosstabQueries queries = InvoiceCrosstabQueries(level, sender, choice);
        const QStringList problems = UnitOfWork::read(db(), [&](db::Transaction& t) {
            // The club flag is true only for InvoiceLevel::Club. The returned problem lines must
            // be empty for the result to be trusted.
            return BuildCrosstab(t, context.tempTables(), level == InvoiceLevel::Club, queries);
        });
        EXPECT_TRUE(problems.isEmpty()) << qPrintable(problems.join(u'\n'));
        const RecordData table = context.tempTables().readQuery(QStringLiteral("select * from TEMP"));
        QStringList rows;
        // Per TEMP row: NAME is prepended wherever its column stands, RENR becomes its label or
        // "?", KO_ columns become money text, and other columns are dropped. Sums rows have no
        // RENR, giving e.g. "Schmidt, Jörg|55.50|3.25".
        for (const VarArray& row : table.rows) {
            QStringList cells;
            for (size_t i = 0; i < table.fields.size(); ++i) {
                const QString name = table.fields[i].name;
                if (name == QLatin1String("NAME"))
                    cells.prepend(row[i].toString());
                else if (name == QLatin1String("RENR"))
                    cells << labels.value(row[i].toString(), QStringLiteral("?"));
                else if (name.startsWith(QLatin1String("KO_")))
                    cells << row[i].toMoney().toString();
            }
            rows << cells.join(u'|');
        }
        // The KO_ column names in the order TEMP stores them; only accounts that occur in the
        // result get a column.
        columns->clear();
        for (const FieldDef& f : table.fields)
            if (f.name.startsWith(QLatin1String("KO_")))
                *columns << f.name;
        return rows;
    }

    test::BillingData data{db()};
    test::TestAppContext context{db()};
    QMap<QString, qint64> ids;
    QMap<QString, QString> labels;
};

// Empty QDates leave that end of the period open; an empty status list means every status.
InvoiceCrosstabChoice choose(const char* dateField, QDate from, QDate to, QStringList statuses, bool sums)
{
    InvoiceCrosstabChoice c;
    c.dateField = QString::fromLatin1(dateField);
    c.from = from;
    c.to = to;
    c.statuses = statuses;
    c.sumsOnly = sums;
    return c;
}

TEST_F(SmallYear, TheCrosstabOfAClubsInvoicesByPeriodDateAndStatus)
{
    const QDate jan1(2024, 1, 1), dec31(2024, 12, 31);
    struct Case {
        const char* what;
        InvoiceCrosstabChoice choice;
        QStringList columns;
        QStringList rows;
    };
    // Sums for member 123 add A and B on account 4010: 45.50 + 10.00 = 55.50, plus A's 3.25 on
    // 4020. March printing leaves out B, which has no print date. Due by 31 January leaves only D
    // and its single account column. An empty period gives neither columns nor rows.
    const Case cases[] = {
        {"every status of the year by invoice date, per invoice", choose("DATUM", jan1, dec31, {}, false),
         {"KO_4010", "KO_4020"},
         {"Müller, Jörg|A|45.50|3.25", "Schmidt, Jörg|B|10.00|0.00", "Müller, Jörg|C|45.50|0.00"}},
        {"the same as sums: one row per member, whatever name its invoices carry", choose("DATUM", jan1, dec31, {}, true),
         {"KO_4010", "KO_4020"},
         {"Schmidt, Jörg|55.50|3.25", "Müller, Jörg|45.50|0.00"}},
        {"open and paid ones, no period", choose("DATUM", {}, {}, {"B", "O"}, false),
         {"KO_4010", "KO_4020"},
         {"Müller, Jörg|A|45.50|3.25", "Müller, Jörg|D|7.77|0.00"}},
        {"printed in March", choose("DRUCKDATUM", QDate(2024, 3, 1), QDate(2024, 3, 31), {}, false),
         {"KO_4010", "KO_4020"},
         {"Müller, Jörg|A|45.50|3.25", "Müller, Jörg|C|45.50|0.00"}},
        {"due by the end of January, no lower end", choose("ZAHLZIEL", {}, QDate(2024, 1, 31), {}, true),
         {"KO_4010"},
         {"Müller, Jörg|7.77"}},
        {"drafts due from July", choose("ZAHLZIEL", QDate(2024, 7, 1), {}, {"E"}, false),
         {"KO_4010"},
         {"Schmidt, Jörg|B|10.00"}},
        {"nothing in the period", choose("DATUM", QDate(2025, 1, 1), QDate(2025, 12, 31), {}, false), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList columns;
        const QStringList rows = build(InvoiceLevel::Member, 7, c.choice, &columns);
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(SmallYear, TheFederationsInvoicesToItsClubs)
{
    InvoiceWriter writer(db(), test::keyNumbering());
    // V7 has 120.00 and 2 × 5.00 = 10.00; the second position is moved to account 4100 below.
    add("V7", writer.invoiceCharges(InvoiceLevel::Club, 7, {data.clubCharge(7, 2024, 1, "1", "120.00"), data.clubCharge(7, 2024, 2, "2", "5.00")},
                                    Today));
    ExecuteIBSQL(db(), QStringLiteral("update T_VB_REPOS set KONTO = '4100' where ID_RE = ? and POS = 2"), {ids["V7"]});
    add("V8", writer.invoiceCharges(InvoiceLevel::Club, 8, {data.clubCharge(8, 2024, 1, "1", "80.00")}, Today));
    // Every federation invoice is dated Today, so the 2024 period holds both.
    ExecuteIBSQL(db(), QStringLiteral("update T_VB_REKOPF set DATUM = ?"), {Today});
    // V8 is cancelled: it shows with every status and drops out when only O and E are chosen.
    ExecuteIBSQL(db(), QStringLiteral("update T_VB_REKOPF set STATUS = 'S' where ID_RE = ?"), {ids["V8"]});

    QStringList columns;
    EXPECT_EQ(build(InvoiceLevel::Club, 1, choose("DATUM", QDate(2024, 1, 1), QDate(2024, 12, 31), {}, false), &columns),
              (QStringList{"Kleingärtnerverein 7 e.V.|V7|120.00|10.00", "Kleingärtnerverein 8 e.V.|V8|80.00|0.00"}));
    EXPECT_EQ(columns, (QStringList{"KO_4000", "KO_4100"}));
    EXPECT_EQ(build(InvoiceLevel::Club, 1, choose("DATUM", QDate(2024, 1, 1), QDate(2024, 12, 31), {"O", "E"}, true), &columns),
              (QStringList{"Kleingärtnerverein 7 e.V.|120.00|10.00"}));
}

TEST(InvoiceCrosstabChoices, UnknownDateColumnsStatusesAndReversedPeriodsAreRefused)
{
    InvoiceCrosstabChoice c;
    // A date field that is not one of the known columns is refused before any SQL is built.
    c.dateField = QStringLiteral("DATUM; delete from T_VE_REKOPF");
    EXPECT_THROW(InvoiceCrosstabQueries(InvoiceLevel::Member, 7, c), Error);
    c = {};
    // An unknown status code is refused.
    c.statuses = {QStringLiteral("X")};
    EXPECT_THROW(InvoiceCrosstabQueries(InvoiceLevel::Member, 7, c), Error);
    c = {};
    // A period ending before it starts is refused.
    c.from = QDate(2024, 2, 1);
    c.to = QDate(2024, 1, 1);
    EXPECT_THROW(InvoiceCrosstabQueries(InvoiceLevel::Member, 7, c), Error);

    // No statuses gives all four in the fixed order E, O, B, S, and a subset keeps that order
    // whatever order it was given in: {S, E} gives 'E','S'.
    EXPECT_EQ(InvoiceStatusList({}), QStringLiteral("'E','O','B','S'"));
    EXPECT_EQ(InvoiceStatusList({QStringLiteral("S"), QStringLiteral("E")}), QStringLiteral("'E','S'"));
}

} // namespace
} // namespace qel
