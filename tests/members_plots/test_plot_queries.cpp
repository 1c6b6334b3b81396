// The selects and statements of the plot windows on a real database.

#include "PlotsTestSupport.h"

#include "members_plots/PlotQueries.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/dataset/ClientDataSet.h"

using namespace qel;
using namespace qel::test;

namespace {

// Adds to the shared plot fixture a way to run list queries and pick out one column of their
// result.
class PlotQueries : public PlotsTest {
protected:
    // Reads in a read-only transaction that is committed right after the rows are fetched.
    RecordData read(const ListQuery& q)
    {
        db::Transaction t(db(), db::Transaction::Mode::ReadOnly);
        RecordData data = readQuery(t, q.sql, q.params);
        t.commit();
        return data;
    }
    // Finds the field by name (the last match wins) and returns its values trimmed, so blanks
    // stored around text do not affect the comparisons.
    QStringList column(const RecordData& data, const QString& name)
    {
        int index = -1;
        for (size_t i = 0; i < data.fields.size(); ++i)
            if (data.fields[i].name == name)
                index = int(i);
        QStringList values;
        for (const VarArray& row : data.rows)
            values << row.at(size_t(index)).toString().trimmed();
        return values;
    }
};

TEST_F(PlotQueries, TheListShowsTheClubOrEveryClubWithTenantClubParcelAndLessor)
{
    // Lessor 3 and parcel 7 of club 1; only plot 1 is linked to them, so its list row shows both
    // names.
    ExecuteIBSQL(db(), "insert into T_VERPACHT (ID_VP, NAME) values (3, 'Stadt Dresden')");
    ExecuteIBSQL(db(), "insert into T_FLURST (ID_FL, ID_VE, ID_VP, FLURSTUECK) values (7, 1, 3, '112/4')");
    plot(1, 1, "1", {}, {}, erika);
    plot(2, 1, "2");
    plot(3, 2, "1", {}, {}, anna);
    ExecuteIBSQL(db(), "update T_PARZ set ID_FL=7, ID_VP=3 where ID_PZ=1");

    // Club 1 without "Alle" lists its own plots 1 and 2 and leaves out club 2's plot 3.
    const RecordData club = read(PlotListQuery(1, false));
    EXPECT_EQ(club.rows.size(), 2u);
    EXPECT_TRUE(PlotListQuery(1, false).sql.contains("where P.ID_VE=?"));
    // Narrows the club query to plot 1 by adding a condition; the single parameter still fills the
    // club placeholder.
    const RecordData first = read({PlotListQuery(1, false).sql + " and P.ID_PZ=1", {1}});
    EXPECT_EQ(column(first, "VPNAME"), QStringList{"Stadt Dresden"});
    EXPECT_EQ(column(first, "NAME"), QStringList{"Muster"});
    EXPECT_EQ(column(first, "VEREIN"), QStringList{"KGV Sonnenschein"});
    EXPECT_EQ(column(first, "FLURSTUECK"), QStringList{"112/4"});

    // With "Alle" set, no club (0) or a negative club, all three plots of both clubs are listed.
    EXPECT_EQ(read(PlotListQuery(1, true)).rows.size(), 3u);   // "Alle" down
    EXPECT_EQ(read(PlotListQuery(0, false)).rows.size(), 3u);  // no current club
    EXPECT_EQ(read(PlotListQuery(-1, false)).rows.size(), 3u);
    // Only club 2's plot 3 is listed.
    EXPECT_EQ(read(ClubPlotsQuery(2)).rows.size(), 1u);
}

TEST_F(PlotQueries, TheParcelGoesToThePlotsOfTheClubWithoutOne)
{
    ExecuteIBSQL(db(), "insert into T_VERPACHT (ID_VP, NAME) values (3, 'Stadt Dresden')");
    ExecuteIBSQL(db(), "insert into T_FLURST (ID_FL, ID_VE, ID_VP, FLURSTUECK) values (7, 1, 3, '112/4')");
    ExecuteIBSQL(db(), "insert into T_FLURST (ID_FL, ID_VE, FLURSTUECK) values (8, 1, '113')");
    plot(1, 1, "1");  // the form's own plot
    plot(2, 1, "2");  // without parcel
    plot(3, 1, "3");  // parcel 0 counts as none
    plot(4, 1, "4");  // has a parcel of its own
    plot(5, 2, "1");  // another club
    ExecuteIBSQL(db(), "update T_PARZ set ID_FL=0 where ID_PZ=3");
    ExecuteIBSQL(db(), "update T_PARZ set ID_FL=8 where ID_PZ=4");

    // Parcel 7 with lessor 3 goes to club 1's plots that have no parcel, leaving out plot 1 given
    // as the last argument. That makes two changes: plot 2 (null parcel) and plot 3 (parcel 0).
    // Plot 4 keeps parcel 8 and plot 5 is in another club.
    int changed = 0;
    UnitOfWork::run(db(), [&](db::Transaction& t) { changed = SetParcelOnPlotsWithout(t, 1, 7, Value(3), 1); });
    EXPECT_EQ(changed, 2);
    struct Expected {
        qint64 idPz;
        Value idFl;
        Value idVp;
    };
    // An empty Value stands for a null column, and both sides are compared through toInt64.
    for (const Expected& e : {Expected{1, {}, {}}, Expected{2, 7, 3}, Expected{3, 7, 3}, Expected{4, 8, {}}, Expected{5, {}, {}}}) {
        EXPECT_EQ(PlotsTest::column(e.idPz, "ID_FL").toInt64(), e.idFl.toInt64()) << e.idPz;
        EXPECT_EQ(PlotsTest::column(e.idPz, "ID_VP").toInt64(), e.idVp.toInt64()) << e.idPz;
    }
}

// Plot 9 does not exist, so it stands for a new row compared with the stored ones. Matching is per
// club, ignores blanks around values and compares the garden as text.
TEST_F(PlotQueries, TheDuplicateWarningCountsOtherPlotsOfTheClubWithTheSameValues)
{
    plot(1, 1, "12", "a", "Nord");
    plot(2, 1, "12", {}, "Nord");
    plot(3, 2, "12", "a", "Nord");  // another club
    struct Case {
        const char* name;
        qint64 idPz;
        Value garten, att, bereich;
        int others;
    };
    // Plot 3 has the same values in club 2, so every count here comes only from club 1's plots 1
    // and 2.
    const Case cases[] = {
        {"the plot itself does not count", 1, "12", "a", "Nord", 0},
        {"a second plot with the same values", 9, "12", "a", "Nord", 1},
        {"blanks around the values", 9, " 12 ", "a ", "Nord", 1},
        {"another attribute", 9, "12", "b", "Nord", 0},
        {"an empty attribute matches an empty one only", 9, "12", Value(), "Nord", 1},
        {"another area", 9, "12", "a", "Süd", 0},
        {"the number compared as text", 9, "012", "a", "Nord", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DuplicatePlotCount(db(), 1, c.idPz, c.garten, c.att, c.bereich), c.others) << c.name;
}

TEST_F(PlotQueries, PlotsMadeInBulkGetKeysTheClubAndTheDefaults)
{
    QList<qint64> keys;
    // Three plots for club 1 with water 'J' and electricity 'N'; on this database the keys come
    // back as 900 to 902.
    UnitOfWork::run(db(), [&](db::Transaction& t) { keys = CreatePlots(t, {1, "J", "N"}, 3); });
    ASSERT_EQ(keys, (QList<qint64>{900, 901, 902}));
    // Bulk plots get class 'P' and no garden number or tenant.
    EXPECT_EQ(count("select count(*) as ANZ from T_PARZ where ID_VE=1 and WASSER='J' and ELT='N' and KL='P' "
                    "and GARTEN is null and ID_MG is null"),
              3);
    // Club 0 is refused, and the failed unit of work leaves only the three plots made before.
    EXPECT_ANY_THROW(UnitOfWork::run(db(), [&](db::Transaction& t) { CreatePlots(t, {0, "J", "N"}, 1); }));
    EXPECT_EQ(count("select count(*) as ANZ from T_PARZ"), 3);
}

// Every plot starts at 99/98, so any value that stays unchanged shows the plot was skipped.
TEST_F(PlotQueries, ReadingOrderTakesTheFirstDigitsAndNamesPlotsWithout)
{
    plot(1, 1, "12");
    plot(2, 1, "A7", "b");
    plot(3, 1, "Haus", "1");
    plot(4, 2, "5");
    ExecuteIBSQL(db(), "update T_PARZ set POS_ZABL_W=99, POS_ZABL_E=98");
    QStringList without;
    // "12" gives 12 and "A7" gives 7. "Haus" has no digits, so it keeps 99/98 and is reported as
    // garden plus attribute. Plot 4 is in club 2 and stays untouched.
    UnitOfWork::run(db(), [&](db::Transaction& t) { without = SetReadingOrderFromGarden(t, 1); });
    EXPECT_EQ(without, QStringList{"Haus 1"});
    const std::vector<std::tuple<int, int, int>> expected{{1, 12, 12}, {2, 7, 7}, {3, 99, 98}, {4, 99, 98}};
    for (const auto& [id, w, e] : expected) {
        EXPECT_EQ(PlotsTest::column(id, "POS_ZABL_W").toInt(), w) << id;
        EXPECT_EQ(PlotsTest::column(id, "POS_ZABL_E").toInt(), e) << id;
    }
}

// Only plot 1 has water. Its active meter gives one row and its 'N' meter none, and the plot adds
// one empty row. Plot 2 ('N') and plot 3 (not asked for) add nothing.
TEST_F(PlotQueries, TheMeterSheetHasTheMetersInUseAndOneEmptyRowPerPlotWithTheConnection)
{
    plot(1, 1, "2", {}, {}, erika);
    plot(2, 1, "1");
    plot(3, 1, "3");
    ExecuteIBSQL(db(), "update T_PARZ set WASSER='J', POS_ZABL_W=4 where ID_PZ=1");
    ExecuteIBSQL(db(), "update T_PARZ set WASSER='N' where ID_PZ=2");
    ExecuteIBSQL(db(), "insert into T_PARZ_WZ (ID_PZ, ZNUMMER, AKTIV, ASTAND, ANGELEGT, EICHJAHR) values (1, '4711', 'J', 12.5, '2024-03-01', 2023)");
    ExecuteIBSQL(db(), "insert into T_PARZ_WZ (ID_PZ, ZNUMMER, AKTIV) values (1, 'ALT', 'N')");

    const RecordData sheet = NewMeterSheet(db(), u'W', {1, 2});
    QStringList names;
    for (const FieldDef& f : sheet.fields)
        names << f.name;
    EXPECT_EQ(names, (QStringList{"POS_ZABL_W", "GARTEN", "ATT", "BEREICH", "VORNAME", "NAME", "ZNUMMER", "AKTIV", "DATUM",
                                  "ANFSTAND", "INFO", "GUTHABEN", "EICHJAHR", "HERSTELLER", "TYPENBEZ", "GUELTIG_BIS",
                                  "ID_PZ"}));
    // Meter numbers come out with a "z_" prefix, so the empty row shows just the prefix.
    EXPECT_EQ(column(sheet, "ZNUMMER"), (QStringList{"z_4711", "z_"}));
    // The date the meter was set up, formatted as day.month.year; empty on the empty row.
    EXPECT_EQ(column(sheet, "DATUM"), (QStringList{"01.03.2024", ""}));
    EXPECT_EQ(column(sheet, "EICHJAHR"), (QStringList{"2023", ""}));
    EXPECT_EQ(column(sheet, "NAME"), (QStringList{"Muster", "Muster"}));
    EXPECT_EQ(column(sheet, "POS_ZABL_W"), (QStringList{"4", "4"}));
    // Electricity: no plot has the connection.
    EXPECT_TRUE(NewMeterSheet(db(), u'E', {1, 2, 3}).rows.empty());
}

// 900 plots are made in descending key order. Their gardens are zero-padded to four digits, so
// text order equals number order.
TEST_F(PlotQueries, TheMeterSheetReadsManyMarkedPlotsInPortions)
{
    QList<qint64> keys;
    {
        db::Transaction t(db());
        db::Statement insert(t, "insert into T_PARZ (ID_PZ, ID_VE, GARTEN, WASSER) values (?, 1, ?, 'J')");
        for (int i = 900; i >= 1; --i) {
            insert.execute({i, QString::number(i).rightJustified(4, u'0')});
            keys << i;
        }
        t.commit();
    }
    // All 900 marked keys are read, and the rows come back sorted by garden from 0001 to 0900, not
    // in the order the keys were given.
    const RecordData sheet = NewMeterSheet(db(), u'W', keys);
    ASSERT_EQ(sheet.rows.size(), 900u);
    EXPECT_EQ(sheet.rows.front().at(1).toString(), "0001");
    EXPECT_EQ(sheet.rows.back().at(1).toString(), "0900");
}

// Both flags come from the club's settings row for the year; a year or club without a row reads as
// false.
TEST_F(PlotQueries, PropertyTaxModeAndOpenReadings)
{
    ExecuteIBSQL(db(), "insert into T_ABRVORG_VE (ID_VE, JAHR, CALC_GSA, CALC_GSB) values (1, 2024, 'J', 'N')");
    EXPECT_TRUE(ClubPropertyTaxMode(db(), 1, 2024).calcA);
    EXPECT_FALSE(ClubPropertyTaxMode(db(), 1, 2024).calcB);
    EXPECT_FALSE(ClubPropertyTaxMode(db(), 1, 2023).calcA);  // no settings for the year
    EXPECT_FALSE(ClubPropertyTaxMode(db(), 2, 2024).calcB);

    plot(1, 1, "1");
    // Adds one meter reading for plot 1 in the given table, with its consumption and invoice
    // number (RENR).
    auto reading = [&](const char* table, int id, const Value& consumption, const Value& renr) {
        ExecuteIBSQL(db(), QString("insert into %1 (ID_ABL, ID_PZ, ZNUMMER, VERBRAUCH, RENR) values (?, 1, 'Z', ?, ?)").arg(table),
                     {id, consumption, renr});
    };
    // With an invoice number it is charged. With no consumption and no number it has nothing to
    // charge. Neither counts as open.
    reading("T_PARZ_WZ_ABL", 1, Money::fromInt(5), "2401001");  // charged
    reading("T_PARZ_WZ_ABL", 2, Money(), Value());              // nothing to charge
    EXPECT_EQ(OpenReadingCount(db(), 1, u'W'), 0);
    // Consumption of 120 with an invoice number of blanks only counts as open, and only on the
    // electricity side.
    reading("T_PARZ_EZ_ABL", 3, Money::fromInt(120), "  ");     // open
    EXPECT_EQ(OpenReadingCount(db(), 1, u'E'), 1);
    EXPECT_EQ(OpenReadingCount(db(), 1, u'W'), 0);
}

} // namespace
