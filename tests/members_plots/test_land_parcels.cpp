// The data rules of land parcels and lessors on a real database: deleting lessors, payment
// dates per club, the district catalogue, the lists, and the monthly lease list the report
// and the lease transfers read.

#include "ParcelsTestSupport.h"

#include "members_plots/LandParcels.h"
#include "members_plots/LeaseLists.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/db/Statement.h"
#include "foundation/tempdb/TempDatabase.h"

namespace qel {
namespace {

using test::LessorSeed;
using test::ParcelSeed;

class LandParcels : public test::ParcelsTest {};

TEST_F(LandParcels, ALessorWithParcelsIsNotDeleted)
{
    // Lessor seed fields here are surname and first name; the returned id is the ID_VP the parcels
    // below point to.
    const qint64 with = insertLessor({"Ähre", "Eva"});
    const qint64 without = insertLessor({"Birke", "Ben"});
    // Parcel seed fields are club, lessor, parcel number, then optionally area, price per m² and
    // the two payment dates.
    insertParcel({1, with, "12/1"});
    insertParcel({2, with, "7"});
    // DeleteLessor must throw for a lessor with two parcels; reaching FAIL means the rule let the
    // delete through.
    try {
        UnitOfWork::run(db(), [&](db::Transaction& t) { DeleteLessor(t, with); });
        FAIL() << "refused";
    } catch (const Error& e) {
        // The refusal names the parcel count, here 2, in the plural wording; the singular form for
        // 1 is checked at the end of this test.
        EXPECT_EQ(e.message(), QStringLiteral("Dem Verpächter sind noch 2 Flurstücke zugeordnet; er kann nicht "
                                              "gelöscht werden.\nWeisen Sie die Flurstücke erst einem anderen "
                                              "Verpächter zu."));
    }
    // After the refused run both the lessor row and its two parcels are still in the database.
    EXPECT_EQ(count("select count(*) as N from T_VERPACHT where ID_VP = ?", {with}), 1);
    EXPECT_EQ(count("select count(*) as N from T_FLURST where ID_VP = ?", {with}), 2) << "the parcels stay";

    // The same call on a lessor without parcels goes through and removes the row.
    UnitOfWork::run(db(), [&](db::Transaction& t) { DeleteLessor(t, without); });
    EXPECT_EQ(count("select count(*) as N from T_VERPACHT where ID_VP = ?", {without}), 0);
    EXPECT_EQ(LessorParcelCount(db(), with), 2);
    // LessorHasParcelsMessage builds the same text for a given count, switching to "ist … 1
    // Flurstück" for one parcel.
    EXPECT_TRUE(LessorHasParcelsMessage(1).startsWith(QStringLiteral("Dem Verpächter ist noch 1 Flurstück zugeordnet;")));
}

TEST_F(LandParcels, TheDatabaseRefusesToOrphanParcelsOnEveryPath)
{
    const qint64 with = insertLessor({"Ähre", "Eva"});
    const qint64 parcel = insertParcel({1, with, "12/1"});
    // A delete that bypasses the program's rule (a table tool, a grid's own delete).
    try {
        UnitOfWork::run(db(), [&](db::Transaction& t) {
            // A raw delete bypasses DeleteLessor, yet it is refused with an Error whose text
            // starts like the program's rule but carries no count.
            db::Statement(t, "delete from T_VERPACHT where ID_VP = ?").execute({with});
        });
        FAIL() << "refused";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Dem Verpächter sind noch Flurstücke zugeordnet; er kann "
                                                          "nicht gelöscht werden.")))
            << e.message().toStdString();
    }
    // The refused raw delete left the lessor in place.
    EXPECT_EQ(count("select count(*) as N from T_VERPACHT where ID_VP = ?", {with}), 1);

    // Replacing lessors and parcels together in one transaction (as an import does) passes.
    UnitOfWork::run(db(), [&](db::Transaction& t) {
        // Parcels are deleted before their lessor and re-inserted after it with the same ID_VP and
        // ID_FL, so no step leaves a parcel pointing at a missing lessor.
        db::Statement(t, "delete from T_FLURST where ID_VP = ?").execute({with});
        db::Statement(t, "delete from T_VERPACHT where ID_VP = ?").execute({with});
        db::Statement(t, "insert into T_VERPACHT (ID_VP, NAME) values (?, 'Ähre')").execute({with});
        db::Statement(t, "insert into T_FLURST (ID_FL, ID_VE, ID_VP, FLURSTUECK) values (?, 1, ?, '12/1')")
            .execute({parcel, with});
    });
    EXPECT_EQ(count("select count(*) as N from T_FLURST where ID_VP = ?", {with}), 1);
}

TEST_F(LandParcels, PaymentDatesReachOnlyTheParcelsOfOneClub)
{
    const qint64 lessorId = insertLessor({"Ähre", "Eva"});
    const qint64 other = insertLessor({"Birke", "Ben"});
    const qint64 own1 = insertParcel({1, lessorId, "1", "", "", "01.01.", "01.07."});
    const qint64 own2 = insertParcel({1, lessorId, "2"});
    const qint64 foreign = insertParcel({2, lessorId, "3", "", "", "01.02."});
    const qint64 otherLessor = insertParcel({1, other, "4", "", "", "01.04."});
    // The date holds a single quote; reading it back unchanged shows it was bound as a parameter,
    // not pasted into the SQL.
    const QString date = QStringLiteral("15.03.'x'");
    int changed = 0;
    // Arguments are lessor, club 1 and date slot 1, which writes ZAHLTERMIN1.
    UnitOfWork::run(db(), [&](db::Transaction& t) { changed = SetLessorPaymentDate(t, lessorId, 1, 1, date); });
    // Two rows changed: own1 and own2 of club 1; the club 2 parcel and the other lessor's parcel
    // are left out.
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(parcel(own1, "ZAHLTERMIN1").toString(), date) << "bound as a value";
    EXPECT_EQ(parcel(own2, "ZAHLTERMIN1").toString(), date);
    // Writing slot 1 leaves ZAHLTERMIN2 of own1 at its seeded value.
    EXPECT_EQ(parcel(own1, "ZAHLTERMIN2").toString(), QStringLiteral("01.07."));
    EXPECT_EQ(parcel(foreign, "ZAHLTERMIN1").toString(), QStringLiteral("01.02.")) << "another club's parcel";
    EXPECT_EQ(parcel(otherLessor, "ZAHLTERMIN1").toString(), QStringLiteral("01.04.")) << "another lessor's parcel";

    // Slot 2 with an empty string clears ZAHLTERMIN2 on the same two parcels; the count is 2 even
    // though own2 never had a second date.
    UnitOfWork::run(db(), [&](db::Transaction& t) { changed = SetLessorPaymentDate(t, lessorId, 1, 2, ""); });
    EXPECT_EQ(changed, 2);
    EXPECT_TRUE(parcel(own1, "ZAHLTERMIN2").isEmpty());
    EXPECT_EQ(parcel(foreign, "ZAHLTERMIN2").toString(), QString());
}

TEST_F(LandParcels, DistrictsAreBoundAndNeverEmpty)
{
    struct Case {
        const char* typed;
        bool added;
    };
    // Names with a single quote and with double quotes must be stored as typed; an empty and a
    // whitespace-only name must be refused.
    const Case cases[] = {
        {"O'Brien-Flur", true}, {"Neustadt \"Nord\"", true}, {"", false}, {"   ", false}, {"Altstadt", true},
    };
    for (const Case& c : cases) {
        bool added = false;
        UnitOfWork::run(db(), [&](db::Transaction& t) { added = AddDistrict(t, QString::fromUtf8(c.typed)); });
        EXPECT_EQ(added, c.added) << c.typed;
        if (c.added) {
            // DistrictKnown finds the quoted names again only if they were stored exactly as
            // typed.
            EXPECT_TRUE(DistrictKnown(db(), QString::fromUtf8(c.typed))) << c.typed;
        }
    }
    // Three rows, one for each accepted name.
    EXPECT_EQ(count("select count(*) as N from T_GEMARKUNG"), 3) << "Altstadt kept once, nothing empty";
    // No row consists of blanks only, so "   " was refused rather than stored.
    EXPECT_EQ(count("select count(*) as N from T_GEMARKUNG where trim(GEMARKUNG) = ''"), 0);
}

TEST_F(LandParcels, TheListsFollowTheClub)
{
    const qint64 a = insertLessor({"Ähre", "Eva"});
    const qint64 b = insertLessor({"Birke", "Ben"});
    insertLessor({"Canna", "Cora"});
    insertParcel({1, a, "1"});
    insertParcel({2, b, "2"});
    // Opens each query's SQL with its bound parameters as a client data set and counts the rows.
    auto rows = [&](const ListQuery& q) { return CreateIBClientDataSet(db(), q.sql, q.params)->rowCount(); };
    // Lessor a has a parcel in club 1 and b one in club 2, so club 1 alone gives 1 parcel; with
    // the flag set both parcels are listed.
    EXPECT_EQ(rows(ParcelListQuery(1, false)), 1);
    EXPECT_EQ(rows(ParcelListQuery(1, true)), 2);
    // Club 0 lists the parcels of every club.
    EXPECT_EQ(rows(ParcelListQuery(0, false)), 2) << "no club chosen: all";
    // Only a has a parcel in club 1; the flag widens the lessor list to all three, and club -1
    // lists all three as well.
    EXPECT_EQ(rows(LessorListQuery(db(), 1, false)), 1);
    EXPECT_EQ(rows(LessorListQuery(db(), 1, true)), 3);
    EXPECT_EQ(rows(LessorListQuery(db(), -1, false)), 3);
    ExecuteIBSQL(db(), "insert into T_VEREINE (ID_VE, VEREIN) values (3, 'Ohne Land')");
    // Club 3 has no parcels, yet its list shows every lessor, the same as when no club is chosen.
    EXPECT_EQ(rows(LessorListQuery(db(), 3, false)), 3) << "a club without parcels shows every lessor";
    // a's parcel has no area yet, so the sum is an empty Money.
    EXPECT_EQ(LessorParcelArea(db(), a), Money());
    ExecuteIBSQL(db(), "update T_FLURST set FLAECHE = 250.5 where ID_VP = ?", {a});
    insertParcel({2, a, "9", "100.25"});
    // 250.5 + 100.25 = 350.75; parcel 9 lies in club 2, so the area adds up a lessor's parcels
    // across clubs.
    EXPECT_EQ(LessorParcelArea(db(), a), *Money::parse(QStringLiteral("350.75")));
}

// --- The monthly lease list -------------------------------------------------------------------------

class MonthlyLeaseList : public test::ParcelsTest {
protected:
    RecordData temp(const char* sql = "select * from TEMP")
    {
        // Reads from the context's temporary tables; the default query returns the whole TEMP
        // table.
        return context.tempTables().readQuery(QString::fromLatin1(sql));
    }
    // Returns the named field's value of every row as text, or "?" for each row if no field has
    // that name.
    QStringList column(const RecordData& data, const char* name)
    {
        int at = -1;
        for (size_t i = 0; i < data.fields.size(); ++i)
            if (data.fields[i].name == QLatin1String(name))
                at = int(i);
        QStringList values;
        for (const VarArray& row : data.rows)
            values << (at >= 0 ? row[size_t(at)].toString() : QStringLiteral("?"));
        return values;
    }
};

TEST_F(MonthlyLeaseList, OneRowPerParcelDueInTheMonth)
{
    // The fifth lessor seed field is the VPNR listed below: a gets 2, b gets 1.
    const qint64 a = insertLessor({"Ähre", "Eva", "", "", "2"});
    const qint64 b = insertLessor({"Birke", "Ben", "", "", "1"});
    insertLessor({"Canna", "Cora", "", "", "3"});  // no parcels: never listed
    insertParcel({1, a, "A1", "123", "0.3333", "15.03.", "15.09."});
    insertParcel({2, a, "A2", "100", "0.5", "31.12."});
    // 13 is no month, so B1 is due only through its second date in March.
    insertParcel({1, b, "B1", "10", "1", "01.13.", "01.03."});  // the first date is no month
    insertParcel({1, b, "B2", "10", "1"});                       // no date
    insertParcel({2, b, "B3", "10", "1", "", ""});               // empty dates

    // Month 3, club 0: A1 by its first date and B1 by its second; B2 and B3 have no dates and A2
    // is due in December, giving 2 rows.
    EXPECT_EQ(FillMonthlyLeaseList(context.tempTables(), db(), 3, 0), 2);
    RecordData march = temp();
    // B1 comes first because its unusable first date gives M1 = 0, below A1's 3.
    EXPECT_EQ(column(march, "FLURSTUECK"), (QStringList{"B1", "A1"})) << "ordered by M1, then VPNR";
    EXPECT_EQ(column(march, "VPNR"), (QStringList{"1", "2"}));
    // M1 and M2 hold the month of each payment date, 0 where the text is no month.
    EXPECT_EQ(column(march, "M1"), (QStringList{"0", "3"}));
    EXPECT_EQ(column(march, "M2"), (QStringList{"3", "9"}));
    // BETRAG is area times price per m² rounded: 123 × 0.3333 = 40.9959 gives 41; B1 gives 10 × 1
    // = 10.
    EXPECT_EQ(column(march, "BETRAG"), (QStringList{"10", "41"})) << "123 m² at 0.3333: 41.00";
    EXPECT_EQ(column(march, "VEREIN"), (QStringList{"KGV Sonnenschein", "KGV Sonnenschein"}));
    EXPECT_EQ(column(march, "NAME"), (QStringList{"Birke", "Ähre"}));
    // Each of these fields must exist in TEMP, since column returns "?" only for a field it cannot
    // find.
    for (const char* field : {"VORNAME", "ZUSATZ", "ZUSATZ_1", "IBAN", "BIC", "BGEBUEHR", "ID_VE", "ZAHLTERMIN1",
                              "ZAHLTERMIN2", "VNR", "KTO", "BLZ", "BANK", "MIETERNR", "VERWENDUNG", "TEL"})
        EXPECT_NE(column(march, field).value(0), QStringLiteral("?")) << field;

    // September lists A1 through its second date; December lists A2 of club 2, since club 0 covers
    // every club.
    EXPECT_EQ(FillMonthlyLeaseList(context.tempTables(), db(), 9, 0), 1);
    EXPECT_EQ(column(temp(), "FLURSTUECK"), QStringList{"A1"});
    EXPECT_EQ(FillMonthlyLeaseList(context.tempTables(), db(), 12, 0), 1);
    EXPECT_EQ(column(temp(), "FLURSTUECK"), QStringList{"A2"});
    // May matches nothing and TEMP ends up empty, so each fill replaces the rows of the fill
    // before.
    EXPECT_EQ(FillMonthlyLeaseList(context.tempTables(), db(), 5, 0), 0);
    EXPECT_TRUE(temp().rows.empty());
}

TEST_F(MonthlyLeaseList, TheClubScopeKeepsAllParcelsOfItsLessors)
{
    const qint64 a = insertLessor({"Ähre", "Eva"});
    const qint64 b = insertLessor({"Birke", "Ben"});
    insertParcel({1, a, "A1", "10", "1", "01.03."});
    insertParcel({2, a, "A2", "10", "1", "01.03."});
    insertParcel({2, b, "B1", "10", "1", "01.03."});
    // Club 1 scope: a has a parcel in club 1, so both of a's parcels are listed, A2 of club 2
    // included; b has parcels only in club 2 and is left out.
    EXPECT_EQ(FillMonthlyLeaseList(context.tempTables(), db(), 3, 1), 2);
    QStringList parcels = column(temp(), "FLURSTUECK");
    // A1 and A2 share M1 and VPNR, so their order is not checked.
    parcels.sort();
    EXPECT_EQ(parcels, (QStringList{"A1", "A2"}));
    EXPECT_EQ(FillMonthlyLeaseList(context.tempTables(), db(), 3, 0), 3);
}

TEST_F(MonthlyLeaseList, TheLesseeListNamesEveryPlotOnTheLessorsParcels)
{
    const qint64 a = insertLessor({"Ähre", "Eva"});
    const qint64 fl = insertParcel({1, a, "12", "", "", "", ""});
    ExecuteIBSQL(db(), "update T_FLURST set TEILSTUECK = 'b' where ID_FL = ?", {fl});
    ExecuteIBSQL(db(), "insert into T_MITGL (ID_MG, ID_VE, NAME, VORNAME, STRASSE, PLZ, ORT) values "
                       "(5, 1, 'Gärtner', 'Gisela', 'Laubenweg 1', '01234', 'Grünau')");
    ExecuteIBSQL(db(), "insert into T_PARZ (ID_PZ, ID_VE, ID_FL, ID_MG, GARTEN, ATT) values (1, 1, ?, 5, '17', 'a')",
                 {fl});
    ExecuteIBSQL(db(), "insert into T_PARZ (ID_PZ, ID_VE, ID_FL, GARTEN) values (2, 1, ?, '18')", {fl});
    // One row for each of the two plots on the lessor's parcel; BuildLesseeTable writes the joined
    // text columns into TEMP1.
    EXPECT_EQ(FillLesseeList(context.tempTables(), db(), a), 2);
    EXPECT_EQ(BuildLesseeTable(context.tempTables()), 2);
    const RecordData table = temp("select * from TEMP1 order by GARTEN");
    EXPECT_EQ(column(table, "VERPAECHTER"), (QStringList{"Eva Ähre", "Eva Ähre"}));
    EXPECT_EQ(column(table, "VEREIN"), (QStringList{"KGV Sonnenschein 101", "KGV Sonnenschein 101"}));
    // GARTEN is the garden number, a space and ATT; plot 18 has no ATT and keeps the trailing
    // space.
    EXPECT_EQ(column(table, "GARTEN"), (QStringList{"17 a", "18 "}));
    // Plot 18 has no member: the name pair becomes a lone space and the three address parts two
    // spaces.
    EXPECT_EQ(column(table, "PAECHTER"), (QStringList{"Gärtner Gisela", " "}));
    EXPECT_EQ(column(table, "ANSCHRIFT"), (QStringList{"Laubenweg 1 01234 Grünau", "  "}));
    // FLURSTUECK joins the parcel number and its TEILSTUECK with a space.
    EXPECT_EQ(column(table, "FLURSTUECK"), (QStringList{"12 b", "12 b"}));
}

} // namespace
} // namespace qel
