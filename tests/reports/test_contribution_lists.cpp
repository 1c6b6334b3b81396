// The contribution, open-item, work-hour and newspaper lists on the seeded database, and the
// work-hour procedure against the member charge computation on one table of cases.

#include "ListTestSupport.h"

#include "billing/charges/ChargeEngine.h"
#include "foundation/core/Error.h"
#include "reports/ContributionLists.h"

using namespace qel;
using namespace qel::test;

namespace {

// Fixture that adds nothing to ListPrintTest; module(), state(), rows(), exec(), member(), shown,
// Year, db() and m_context used below come from that base.
class ContributionLists : public ListPrintTest {};

} // namespace

TEST_F(ContributionLists, ContributionListGroupsTheChargesOfTheYear)
{
    // Records every (position, total) pair the progress callback reports, so the test can check
    // where counting starts and that it reaches the total.
    QList<std::pair<qint64, qint64>> progress;
    ASSERT_TRUE(Print_Beitragsliste(module(), 1, Year, [&](qint64 p, qint64 t) { progress.append({p, t}); }));
    // Active members that are not archived (a NULL mark is not archived); passive, honorary,
    // garden partners and the archived member are left out.
    EXPECT_EQ(rows(QStringLiteral("select NAME, PARZ, FLAECHE, PACHT, PACHTGES from TEMP")),
              QStringList({QStringLiteral("Anders|7 b|12 |550|0,2500|0,2500|137,5"),
                           QStringLiteral("Berger|A1 |5 c|1235,56|1,0000|0,0078|1234,57"),
                           QStringLiteral("Graf||0||0")}));
    // rows() returns TEMP in stored order, so this second select must list the same three members
    // in the same order as the first.
    EXPECT_EQ(rows(QStringLiteral("select VB, VE, UNFALL, LV, STROM, WASSER, ARBEIT, REST, MAHNGEB from TEMP")),
              QStringList({QStringLiteral("10,5|25|0|7|30|0|22,5|0|0"), QStringLiteral("0|25|0|0|0|0|0|12,34|0"),
                           QStringLiteral("0|0|0|0|0|0|15|0|0")}));
    // The first report is (0, 3): counting starts at zero over the three rows of TEMP checked
    // above.
    EXPECT_EQ(progress.front(), std::make_pair(qint64(0), qint64(3)));
    // Completion is looked for anywhere in the list rather than at back(), so further reports
    // after 3 of 3 do not fail the test.
    EXPECT_TRUE(progress.contains(std::make_pair(qint64(3), qint64(3))));
    // Exactly one document is shown; its first page prints Berger's PACHTGES 1234,57 with a
    // thousands separator as 1.234,57.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].pageText(0).contains(QStringLiteral("1.234,57")));
}

TEST_F(ContributionLists, OpenItemsOfTheYearBefore)
{
    // Two open ('O') invoice headers differing in ID_VE, so the list's filter on the club can be
    // seen; SUMME and OSUMME differ on V-1.
    exec(QStringLiteral("insert into T_VB_REKOPF (ID_RE, RENR, ID_VE, NAME, VORNAME, DATUM, SUMME, OSUMME, STATUS) values "
                        "(1, 'V-1', 1, 'KGV Am Wald', '', '2024-02-01', 300, 120.5, 'O')"));
    exec(QStringLiteral("insert into T_VB_REKOPF (ID_RE, RENR, ID_VE, NAME, VORNAME, DATUM, SUMME, OSUMME, STATUS) values "
                        "(2, 'V-2', 2, 'KGV Elbe', '', '2024-02-01', 100, 100, 'O')"));
    // Club argument 1 and Year, with no progress callback, unlike the contribution list.
    ASSERT_TRUE(Print_OP_VE(module(), 1, Year));
    // Only V-1 with ID_VE 1 is listed, V-2 with ID_VE 2 is dropped, and the amount shown is OSUMME
    // (120,5), not SUMME (300).
    EXPECT_EQ(rows(QStringLiteral("select RENR, OSUMME from TEMP")), QStringList{QStringLiteral("V-1|120,5")});
}

TEST_F(ContributionLists, WorkHoursWorkedAndMissing)
{
    // The first call reads the club from the shared state rather than from an argument.
    state().pID_VE = 1;
    // The status argument is a single space, yet the page below prints "Status: A".
    ASSERT_TRUE(Print_Pflichtstunden(module(), QStringLiteral("G"), QStringLiteral("M"), QStringLiteral(" ")));
    // Mode "G": hours worked or carried over; Graf carries 1 hour over from the year before.
    EXPECT_EQ(rows(QStringLiteral("select NAME, GELEISTET, UEBERHANG, FEHLSTUNDEN, MEHRSTUNDEN from TEMP")),
              QStringList({QStringLiteral("Anders|12|0|0|2"), QStringLiteral("Berger|3|0|0|0"), QStringLiteral("Graf|4|1|6|0")}));
    // shown.back() is the document of the latest call, so each page check looks at the list just
    // printed.
    const QString page = shown.back().pageText(0);
    // On failure the whole page text is streamed out to show what was printed.
    EXPECT_TRUE(page.contains(QStringLiteral("Status: A"))) << page.toStdString();
    // Headings of mode "G"; in mode "F" the surplus heading becomes "Berechn.", checked further
    // down.
    EXPECT_TRUE(page.contains(QStringLiteral(" geleistete Pflichtstunden")));
    EXPECT_TRUE(page.contains(QStringLiteral("Überst.")));

    // Mode "F": the exempt member and those without missing hours are left out; the surplus
    // column shows the hours charged.
    ASSERT_TRUE(Print_Pflichtstunden(module(), QStringLiteral("F"), QStringLiteral("P"), QStringLiteral("AP")));
    // Graf's MEHRSTUNDEN is 0 in mode "G" above but 1 here, because the column's meaning changes
    // with the mode.
    EXPECT_EQ(rows(QStringLiteral("select NAME, FEHLSTUNDEN, MEHRSTUNDEN from TEMP")),
              QStringList({QStringLiteral("Conrad|10|0"), QStringLiteral("Graf|6|1")}));
    EXPECT_TRUE(shown.back().pageText(0).contains(QStringLiteral("Berechn.")));
    EXPECT_TRUE(shown.back().pageText(0).contains(QStringLiteral("Status: AP")));
    // An unknown second argument throws Error instead of returning false.
    EXPECT_THROW(Print_Pflichtstunden(module(), QStringLiteral("F"), QStringLiteral("GARTEN"), QString()), Error);
}

TEST_F(ContributionLists, NewspapersOfTheYearAndOfOneMonth)
{
    // Yearly mode "J", ordered by NAME, so the rows below come in name order.
    ASSERT_TRUE(Print_Zeitungsbezug(module(), QStringLiteral("J"), QStringLiteral("NAME")));
    // In the yearly list ANZ is twelve times ABO for Anders (144 = 12 × 12) and Hahn (24 = 12 ×
    // 2), but Berger has ANZ 5 with ABO 1.
    EXPECT_EQ(rows(QStringLiteral("select NAME, ANZ, ABO from TEMP")),
              QStringList({QStringLiteral("Anders|144|12"), QStringLiteral("Berger|5|1"), QStringLiteral("Hahn|24|2")}));
    EXPECT_TRUE(shown.back().pageText(0).contains(QStringLiteral("2025")));
    // Monthly mode "M" with an empty order and a chooser returning month 6; Berger has no row for
    // that month and ANZ equals ABO.
    ASSERT_TRUE(Print_Zeitungsbezug(module(), QStringLiteral("M"), QString(), [] { return 6; }));
    EXPECT_EQ(rows(QStringLiteral("select NAME, ANZ, ABO from TEMP")),
              QStringList({QStringLiteral("Anders|12|12"), QStringLiteral("Hahn|2|2")}));
    // A month not confirmed prints nothing and leaves TEMP as it was.
    EXPECT_FALSE(Print_Zeitungsbezug(module(), QStringLiteral("M"), QStringLiteral("MNR"), [] { return 0; }));
    // TEMP still holds the two rows of the June list from the call before the cancelled one.
    EXPECT_EQ(rows(QStringLiteral("select NAME from TEMP")), QStringList({QStringLiteral("Anders"), QStringLiteral("Hahn")}));
    // Two documents in all: the cancelled call showed none.
    EXPECT_EQ(shown.size(), 2u);
    // An order field the list does not accept throws Error.
    EXPECT_THROW(Print_Zeitungsbezug(module(), QStringLiteral("J"), QStringLiteral("ZBNR3")), Error);
}

namespace {

// One member case: hours booked inside and outside the counting period, the exemption flag, and
// the FEHLSTUNDEN and MEHRSTUNDEN the procedure must give; hours are texts parsed with
// Money::parse so 15.5 stays exact.
struct WorkHourCase {
    int idMg;
    int club;
    const char* hours;         // hours of the period
    const char* outside;       // hours outside the period
    bool exempt;
    const char* missing;       // FEHLSTUNDEN, the quantity of 6300
    const char* surplus;       // MEHRSTUNDEN, minus the quantity of 6400
};

// For club 1 the cases imply a target of 10 hours: 9 leaves 1 missing, 15.5 gives 5.5 surplus, and
// 405 with hours only outside the period misses all 10; club 3's target of 5 comes from the insert
// below, so 406 with 3 inside misses 2, and the exempt 407 still gets 8 − 5 = 3 surplus.
const WorkHourCase WorkHourCases[] = {
    {401, 1, "9", "0", false, "1", "0"},
    {402, 1, "10", "0", false, "0", "0"},
    {403, 1, "15.5", "0", false, "0", "5.5"},
    {404, 1, "4", "0", true, "0", "0"},
    {405, 1, "0", "3", false, "10", "0"},
    {406, 3, "3", "4", false, "2", "0"},  // club 3 counts from October to September
    {407, 3, "8", "0", true, "0", "3"},
};

} // namespace

TEST_F(ContributionLists, WorkHourProcedureFollowsTheChargeComputation)
{
    // Gives club 3 its own target of 5 hours and a counting period from October to September,
    // stored under JAHR = Year.
    exec(QStringLiteral("insert into T_ABRVORG_VE (ID_VE, JAHR, SOLL_PFLICHTSTUNDEN, AZ_PFSTUNDEN_VON, AZ_PFSTUNDEN_BIS) "
                        "values (3, ?, 5, '2024-10-01', '2025-09-30')"), {Year});
    // Charge IDs start after 9000; each case takes two consecutive IDs, 6300 then 6400, which the
    // recompute loop derives again.
    int key = 9000;
    for (const WorkHourCase& c : WorkHourCases) {
        // The last argument carries the exemption as "J" or "N".
        member(c.idMg, c.club, c.idMg, "Fall", "Test", "A", QStringLiteral("N"), QDate(1980, 1, 1),
               c.exempt ? QStringLiteral("J") : QStringLiteral("N"));
        // Club 3 books its hours on 1 November of Year − 1 (inside the period) and 15 October of
        // Year (after it); club 1 books on 1 June of Year and of Year − 1, so only the calendar
        // year counts.
        const bool period = c.club == 3;
        exec(QStringLiteral("insert into T_MITGL_ARBL (ID_MG, DATUM, POS, STUNDEN) values (?, ?, 1, ?)"),
             {c.idMg, period ? QDate(Year - 1, 11, 1) : QDate(Year, 6, 1), *Money::parse(QString::fromLatin1(c.hours))});
        exec(QStringLiteral("insert into T_MITGL_ARBL (ID_MG, DATUM, POS, STUNDEN) values (?, ?, 1, ?)"),
             {c.idMg, period ? QDate(Year, 10, 15) : QDate(Year - 1, 6, 1), *Money::parse(QString::fromLatin1(c.outside))});
        // Empty 6300 and 6400 rows (quantity and amounts 0) for Year, left for the charge
        // computation to fill.
        for (int ka : {6300, 6400})
            exec(QStringLiteral("insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, ID_KA, TEXT, BMENGE, EBETRAG, GBETRAG) "
                                "values (?, ?, ?, ?, 'Arbeitsstunden', 0, 0, 0)"), {++key, c.idMg, Year, ka});
    }
    // The charge computation of each member's rows.
    charges::ChargeRunOptions options;
    for (const WorkHourCase& c : WorkHourCases) {
        // Recovers this case's two IDs: with 7 cases the last key is 9014, so case i gets 9014 −
        // 14 + 2i + 1 and + 2, e.g. 401 gets 9001 and 9002, in insertion order.
        const QList<int> keys = {key - 2 * int(std::size(WorkHourCases)) + 2 * int(&c - WorkHourCases) + 1,
                                 key - 2 * int(std::size(WorkHourCases)) + 2 * int(&c - WorkHourCases) + 2};
        // Recomputes only the two given rows of one member in its club; a failed result streams
        // its report.
        const charges::ChargeRunResult result = charges::RecomputeMemberCharges(db(), options, c.club, c.idMg, keys);
        ASSERT_TRUE(result.ok()) << result.report().toStdString();
    }
    // The procedure over the same data.
    ASSERT_TRUE(m_context.tempTables().CreateIBSQLResult(db(), QStringLiteral("HOURS"), QStringLiteral(
        "select A.ID_MG, A.FEHLSTUNDEN, A.MEHRSTUNDEN, A.BERECHNET, "
        "(select sum(S.BMENGE) from T_MG_SOLL S where S.ID_MG = A.ID_MG and S.JAHR = ? and S.ID_KA = 6300) as Q6300, "
        "(select sum(S.BMENGE) from T_MG_SOLL S where S.ID_MG = A.ID_MG and S.JAHR = ? and S.ID_KA = 6400) as Q6400 "
        "from P_GET_TAB_MITGL_SUM_ARBLEIST(?, 'A') A where A.ID_MG between 401 and 407"), {Year, Year, Year}));
    // Ordered by ID_MG so row i matches WorkHourCases[i], whose IDs ascend.
    const RecordData hours = m_context.tempTables().readQuery(QStringLiteral("select * from HOURS order by ID_MG"));
    // All seven members appear, the exempt ones included.
    ASSERT_EQ(hours.rows.size(), std::size(WorkHourCases));
    for (size_t i = 0; i < hours.rows.size(); ++i) {
        const WorkHourCase& c = WorkHourCases[i];
        const VarArray& r = hours.rows[i];
        // Tags every failure in this iteration with the member ID.
        SCOPED_TRACE(c.idMg);
        EXPECT_EQ(r[1].toMoney(), *Money::parse(QString::fromLatin1(c.missing)));
        EXPECT_EQ(r[2].toMoney(), *Money::parse(QString::fromLatin1(c.surplus)));
        EXPECT_EQ(r[1].toMoney(), r[4].toMoney());   // missing hours = what 6300 charges
        EXPECT_EQ(r[2].toMoney(), -r[5].toMoney());  // surplus hours = what 6400 credits
        // BERECHNET must equal the 6300 quantity, i.e. the missing hours.
        EXPECT_EQ(r[3].toMoney(), r[4].toMoney());   // hours charged
    }
}
