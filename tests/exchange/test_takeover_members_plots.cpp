// The takeover of members, plots, meters and insurances on a real main database.

#include "MemberPlotFixtures.h"
#include "TakeoverTest.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace qel::exchange {
namespace {

// Fixture for the member and plot steps: each test gets the base takeover setup plus the member
// and plot source tables in its folder, and the helpers read single values back from the main
// database and count error lines.
class TakeoverMembersPlots : public TakeoverTest {
protected:
    void SetUp() override
    {
        TakeoverTest::SetUp();
        // Written after the base setup; tests that need other source contents overwrite single
        // tables after this, as the insurance, parcel and long-text tests do.
        test::WriteMemberPlotTables(m_folder.path());
    }

    // Runs eight steps in this order, from clubs and lessors through parcels and members to plots,
    // meters and garden-house insurances. The plot protocol line names member and parcel (MNR=7,
    // FLST=12/3), so members and parcels come before plots here.
    TakeoverOutcome runAll()
    {
        return run(QStringList{QStringLiteral("Vereine"), QStringLiteral("Verpächter"), QStringLiteral("Flurstücke"),
                               QStringLiteral("Mitglieder"), QStringLiteral("Parzellen"), QStringLiteral("Stromdaten"),
                               QStringLiteral("Wasserdaten"), QStringLiteral("Laubenversicherungen")});
    }
    // Key of the member with the given name. one() takes only the first row, so the name must be
    // unique in T_MITGL for the result to mean that member.
    qint64 member(const char* name) { return one(QStringLiteral("select ID_MG from T_MITGL where NAME = ?"), QString::fromUtf8(name)).toInt64(); }
    // Runs the query in a read unit of work and returns the first column of the first row, or an
    // empty Value when no row comes. An empty param opens the statement with no parameters, so a
    // query with a placeholder needs a non-empty param.
    Value one(const QString& sql, const Value& param = {})
    {
        return UnitOfWork::read(db(), [&](db::Transaction& t) {
            db::Statement statement(t, sql);
            db::ResultSet set = statement.open(param.isEmpty() ? db::Params{} : db::Params{param});
            return set.next() ? set.value(0) : Value();
        });
    }
    // Counts lines, not occurrences: a line naming the text twice counts once. The tests use this
    // to demand exactly one line per problem.
    int errorsContaining(const QString& text) const
    {
        int found = 0;
        for (const QString& line : errors)
            found += line.contains(text) ? 1 : 0;
        return found;
    }
};

// Runs only the clubs and members steps, after addClubWithMember has put a member into the
// database, then checks the overwritten member, the archive, details, insurances, charges and
// newspaper.
TEST_F(TakeoverMembersPlots, MembersArriveWithTheirDetailsInsurancesAndTheArchive)
{
    addClubWithMember();
    ASSERT_EQ(run(QStringList{QStringLiteral("Vereine"), QStringLiteral("Mitglieder")}), TakeoverOutcome::Finished);

    // Member 7 is written over the member there was: its key stays.
    const std::vector<VarArray> current = rows(QStringLiteral(
        "select ID_MG, ID_VE, MNR, VORNAME, VERHEIRATET, ZBEFREIT, BLZ, BEMERKUNG, STATUS, ARCHIVSATZ, HOBBY, GEBDATUM "
        "from T_MITGL where NAME = 'Müller'"));
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(current[0][0].toInt(), 70);
    // Club key 5 is the same ID_VE the charge query below looks up, so members and charges land in
    // one club.
    EXPECT_EQ(current[0][1].toInt(), 5);
    EXPECT_EQ(current[0][3], Value(QStringLiteral("Änne")));
    EXPECT_EQ(current[0][4], Value(QStringLiteral("N")));
    EXPECT_EQ(current[0][5], Value(QStringLiteral("J")));
    EXPECT_EQ(current[0][6], Value(QStringLiteral("37050198")));
    EXPECT_EQ(current[0][7], Value(QStringLiteral("Zahlt stets pünktlich")));
    EXPECT_EQ(current[0][8], Value(QStringLiteral("A")));
    EXPECT_EQ(current[0][9], Value(QStringLiteral("N")));
    EXPECT_EQ(current[0][10], Value(QStringLiteral("Rosen")));
    EXPECT_EQ(current[0][11], Value(QDate(1950, 2, 3)));
    // Concatenating VERHEIRATET, STATUS and P_VORNAME checks three columns in one value: J, P and
    // Gisela.
    EXPECT_EQ(one(QStringLiteral("select VERHEIRATET || STATUS || P_VORNAME from T_MITGL where NAME = ?"), QStringLiteral("O'Brien")),
              Value(QStringLiteral("JPGisela")));
    // The protocol names each member by club number, member number, name and first name.
    EXPECT_TRUE(memo.contains(QStringLiteral("VNR:42,MNR:7,Name:Müller,Vorname:Änne")));

    // The archived member 7 arrives after the current ones, with 'J' and a key of its own.
    const std::vector<VarArray> archived = rows(QStringLiteral("select ID_MG, ID_VE, MNR, ARCHIVSATZ from T_MITGL where NAME = 'Alt'"));
    ASSERT_EQ(archived.size(), 1u);
    EXPECT_EQ(archived[0][1].toInt(), 5);
    EXPECT_EQ(archived[0][2].toInt(), 7);
    EXPECT_EQ(archived[0][3], Value(QStringLiteral("J")));
    // The archived key is greater than the keys of both current members, so archived rows are
    // inserted after all current ones.
    EXPECT_GT(archived[0][0].toInt64(), member("O'Brien"));
    EXPECT_GT(archived[0][0].toInt64(), member("Schmidt"));
    // The archive header lies after the line of the last current member and before the archived
    // member's line, so the protocol follows the insert order.
    const qsizetype archiveLine = memo.indexOf(QStringLiteral("Archiv-Mitglieder"));
    ASSERT_GE(archiveLine, 0);
    EXPECT_GT(memo.indexOf(QStringLiteral("42,7,Alt,Otto")), archiveLine);
    EXPECT_GT(archiveLine, memo.indexOf(QStringLiteral("VNR:43,MNR:1,Name:Schmidt,Vorname:Eva")));

    // Details: the award of member 9 has no member.
    EXPECT_EQ(one(QStringLiteral("select AUSZEICHNUNG from T_MITGL_AUSZEICHN where ID_MG = 70 and LFD = 1")),
              Value(QStringLiteral("Goldene Ehrennadel")));
    EXPECT_EQ(one(QStringLiteral("select NAME from T_MITGL_KINDER where ID_MG = 70")), Value(QStringLiteral("Jörg")));
    EXPECT_EQ(one(QStringLiteral("select FUNKTION from T_MITGL_FUNKTION where ID_MG = ?"), member("O'Brien")),
              Value(QStringLiteral("Gewässerwart")));
    // The award of the unknown member 9 gives one error line and is counted as the one error among
    // the two award rows.
    EXPECT_EQ(errorsContaining(QStringLiteral("Kein Mitglied 9 im Verein 42")), 1);
    EXPECT_TRUE(memo.contains(QStringLiteral("WUP-Sätze: (Auszeichnungen) 2  Übernommen: 1   Fehler: 1")));
    EXPECT_TRUE(memo.contains(QStringLiteral("WUP-Sätze (Kinder): 1  Übernommen: 1   Fehler: 0")));

    // Insurances: three groups; the two rows of unknown members give a line each.
    EXPECT_EQ(one(QStringLiteral("select UNFALLV || HAFTPFLICHTV || RECHTSSCHUTZV from T_MITGL where ID_MG = 70")),
              Value(QStringLiteral("JJN")));
    EXPECT_EQ(one(QStringLiteral("select UNFALLV || HAFTPFLICHTV from T_MITGL where ID_MG = ?"), member("O'Brien")),
              Value(QStringLiteral("JN")));
    // Each of the two rows for unknown members gives one line naming the lookup through
    // P_GET_ID_MG. The summary shows 3 rows and 3 taken over beside 2 errors, so errors are
    // counted apart from the rows taken over.
    EXPECT_EQ(errorsContaining(QStringLiteral("Mitglied unbekannt (Name,Vorname,VNR):select ID_MG from P_GET_ID_MG(")), 2);
    EXPECT_TRUE(memo.contains(QStringLiteral("WUP-Sätze: (Versicherungen) 3  Übernommen: 3   Fehler: 2")));
    // 1250 cents is 12.50, the charge of club 5 for 2012 with BEZUG 'M' on account 2000.
    EXPECT_EQ(one(QStringLiteral("select EBETRAG from T_VE_SOLL where ID_VE = 5 and JAHR = 2012 and BEZUG = 'M' and ID_KA = 2000")).toMoney(),
              Money::fromCents(1250));
    // The newspaper of the business year, one copy a month.
    EXPECT_EQ(one(QStringLiteral("select M1 + M12 from T_MITGL_ZEITUNG where ID_MG = 70 and JAHR = 2012")).toInt(), 2);
}

// A member keeps the mandate reference it had; one a bank file would refuse is named in the
// error list and the protocol.
TEST_F(TakeoverMembersPlots, AStoredMandateReferenceIsKeptAndNamedWhenABankFileRefusesIt)
{
    addClubWithMember();
    // Set before the run, so the members step meets a stored reference on the member it writes
    // over and must leave it as it is.
    exec(QStringLiteral("update T_MITGL set MANDATS_REF = 'MÜLLER-7' where ID_MG = 70"));
    ASSERT_EQ(run(QStringList{QStringLiteral("Vereine"), QStringLiteral("Mitglieder")}), TakeoverOutcome::Finished);
    EXPECT_EQ(one(QStringLiteral("select MANDATS_REF from T_MITGL where ID_MG = 70")), Value(QStringLiteral("MÜLLER-7")));
    // The line names member 7 by number, name and first name, then the reference and the character
    // in it that is refused.
    EXPECT_EQ(errorsContaining(QStringLiteral("Mandatsreferenz: Mitglied 7 Müller, Änne: Die Mandatsreferenz „MÜLLER-7“ "
                                              "enthält das Zeichen „Ü“")),
              1)
        << errors.join(u'\n').toStdString();
}

// The insurances are read in groups, which an unreadable row (all empty) would slip through.
TEST_F(TakeoverMembersPlots, AnInsuranceRowThatCannotBeReadIsNamed)
{
    // The STAND value of the second row; the test expects it reported as an invalid date in field
    // STAND of row 2.
    const qint64 noCalendarsDay = -2000000000;
    // Replaces MGVERS.DB with two rows for members 7 and 8; only the second carries the bad date.
    test::WriteParadoxTable(test::PxTablePath(m_folder.path(), "MGVERS.DB"),
                            {test::pxField("VNR", test::PxType::Long), test::pxField("MNR", test::PxType::Long),
                             test::pxField("JAHR", test::PxType::Short), test::pxAlpha("VERSICHERUNG"),
                             test::pxField("BEITRAG", test::PxType::Currency), test::pxField("STAND", test::PxType::Date)},
                            {{qint64(42), qint64(7), 2012, QStringLiteral("Unfallversicherung"), Money::fromCents(1250), QDate(2012, 1, 2)},
                             {qint64(42), qint64(8), 2012, QStringLiteral("Unfallversicherung"), Money::fromCents(1250), noCalendarsDay}});
    ASSERT_EQ(run(QStringList{QStringLiteral("Vereine"), QStringLiteral("Mitglieder")}), TakeoverOutcome::Finished);

    // The bad row gives two lines: the conversion error of the insurance procedure and the invalid
    // date of row 2, field STAND. The summary counts only the readable row among its rows, yet one
    // error.
    EXPECT_EQ(errorsContaining(QStringLiteral("Konvertierungsfehler :execute procedure P_WRITE_MITGL_VERSICHERUNG")), 1)
        << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(errorsContaining(QStringLiteral("Satz 2, Feld STAND: ungültiges Datum")), 1);
    EXPECT_TRUE(memo.contains(QStringLiteral("WUP-Sätze: (Versicherungen) 1  Übernommen: 1   Fehler: 1")));
    // Member 7 still gets its accident insurance flag, so the bad row does not stop the good one.
    EXPECT_EQ(one(QStringLiteral("select UNFALLV from T_MITGL where ID_MG = ?"), member("Müller")), Value(QStringLiteral("J")));
}

TEST_F(TakeoverMembersPlots, PlotsMetersReadingsAndInsurancesAreBoundToTheirPlots)
{
    ASSERT_EQ(runAll(), TakeoverOutcome::Finished) << errors.join(QLatin1Char('\n')).toStdString();
    const qint64 mueller = member("Müller");

    const std::vector<VarArray> plots = rows(QStringLiteral(
        "select P.ID_PZ, P.GARTEN, P.ATT, P.ID_MG, F.FLURSTUECK, V.VPNR, P.FLAECHE, P.WERT, P.BJAHR, P.LPACHTWECHSEL, "
        "P.WASSER, P.ESSE, P.GEWFLAECHE, P.BEREICH from T_PARZ P left join T_FLURST F on F.ID_FL = P.ID_FL "
        "left join T_VERPACHT V on V.ID_VP = P.ID_VP order by P.ID_PZ"));
    // Three plots by key: plot 12 of Müller, a plot with ATT 'a' of O'Brien, and a plot without a
    // member.
    ASSERT_EQ(plots.size(), 3u);
    EXPECT_EQ(plots[0][1], Value(QStringLiteral("12")));
    // ATT of plot 12 is empty, matching "ATT=" in the protocol line checked below.
    EXPECT_TRUE(plots[0][2].isEmpty());
    EXPECT_EQ(plots[0][3].toInt64(), mueller);
    EXPECT_EQ(plots[0][4], Value(QStringLiteral("12/3")));
    EXPECT_EQ(plots[0][5], Value(QStringLiteral("1")));
    // Numeric columns are read as money: 30050 cents is 300.50, WERT 1234.56, GEWFLAECHE 4.50.
    EXPECT_EQ(plots[0][6].toMoney(), Money::fromCents(30050));
    EXPECT_EQ(plots[0][7].toMoney(), Money::fromCents(123456));
    // BJAHR is stored as text, not as a number.
    EXPECT_EQ(plots[0][8], Value(QStringLiteral("1985")));
    EXPECT_EQ(plots[0][9], Value(QDate(2005, 4, 1)));
    EXPECT_EQ(plots[0][10], Value(QStringLiteral("J")));
    EXPECT_EQ(plots[0][11], Value(QStringLiteral("J")));
    EXPECT_EQ(plots[0][12].toMoney(), Money::fromCents(450));
    EXPECT_EQ(plots[0][13], Value(QStringLiteral("Süd")));
    EXPECT_EQ(plots[1][2], Value(QStringLiteral("a")));
    EXPECT_EQ(plots[1][3].toInt64(), member("O'Brien"));
    // The third plot has no member; hence the leases below are two, one for each plot with a
    // tenant.
    EXPECT_TRUE(plots[2][3].isEmpty());
    EXPECT_TRUE(memo.contains(QStringLiteral("VNR=42,G=12,ATT=,MNR=7,FLST=12/3,VPNR=1")));

    // The lease periods of the tenants.
    const std::vector<VarArray> leases = rows(QStringLiteral("select ID_PZ, ID_MG, BEGINN from T_PARZ_PACHT order by ID_PZ"));
    ASSERT_EQ(leases.size(), 2u);
    EXPECT_EQ(leases[0][1].toInt64(), mueller);
    EXPECT_EQ(leases[0][2], Value(QDate(2005, 4, 1)));

    // Electricity: the meter of the unknown plot is one line and no row; the readings as the
    // predecessor kept them, the one billed without number marked so.
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_PARZ_EZ")).toInt(), 1);
    EXPECT_EQ(one(QStringLiteral("select GUTHABEN from T_PARZ_EZ where ZNUMMER = 'E-100'")).toMoney(), Money::fromCents(550));
    // The line quotes the lookup with club '44', plot '99' and NULL.
    EXPECT_EQ(errorsContaining(QStringLiteral("Parzelle unbekannt :  select ID_PZ from P_GET_ID_PARZ('44', '99', NULL)")), 1);
    const std::vector<VarArray> readings =
        rows(QStringLiteral("select ID_PZ, DATUM, ANFSTAND, ENDSTAND, VERBRAUCH, RENR from T_PARZ_EZ_ABL order by DATUM"));
    // Ordered by date: the first reading, marked 'WUP' in RENR, starts at 1000; the second runs
    // from 1200 to 1250, and its consumption 50 is 1250 − 1200.
    ASSERT_EQ(readings.size(), 2u);
    EXPECT_EQ(readings[0][0], plots[0][0]);
    EXPECT_EQ(readings[0][2].toMoney(), Money::fromInt(1000));
    EXPECT_EQ(readings[0][5], Value(QStringLiteral("WUP")));
    EXPECT_EQ(readings[1][2].toMoney(), Money::fromInt(1200));
    EXPECT_EQ(readings[1][3].toMoney(), Money::fromInt(1250));
    EXPECT_EQ(readings[1][4].toMoney(), Money::fromInt(50));
    EXPECT_EQ(readings[1][5], Value(QStringLiteral("2012-0001")));
    EXPECT_TRUE(memo.contains(QStringLiteral("WUP-Ablesungs-Sätze: 2  Übernommen: 2   Fehler: 0")));

    // Water: W-1 is on two plots, its reading cannot tell which; W-2 is open.
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_PARZ_WZ")).toInt(), 3);
    EXPECT_EQ(errorsContaining(QStringLiteral("Zähler W-1 mehrdeutig")), 1);
    // The reading of W-1 is dropped with the ambiguity line, so only the open reading of W-2
    // remains, with no RENR and bound to the third plot.
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_PARZ_WZ_ABL")).toInt(), 1);
    EXPECT_EQ(one(QStringLiteral("select ID_PZ from T_PARZ_WZ_ABL where ZNUMMER = 'W-2' and RENR is null")), plots[2][0]);

    // Garden-house insurance of plot 12; the unknown plot is one line.
    const std::vector<VarArray> insurance =
        rows(QStringLiteral("select ID_PZ, JAHR, LV, HVLAUBE, HVINVENTAR, GLASBRUCH, HJBEITRAG, AKTIVIERT, ID_VER from T_PARZ_LAUBENVERS"));
    // Only plot 12 has an insurance row; the row for plot '1' in club 44 gives the error line
    // checked at the end.
    ASSERT_EQ(insurance.size(), 1u);
    EXPECT_EQ(insurance[0][0], plots[0][0]);
    EXPECT_EQ(insurance[0][1].toInt(), 2012);
    // HVLAUBE and HVINVENTAR are whole units, 5000 and 1000.
    EXPECT_EQ(insurance[0][3].toMoney(), Money::fromInt(5000));
    EXPECT_EQ(insurance[0][4].toMoney(), Money::fromInt(1000));
    EXPECT_EQ(insurance[0][5], Value(QStringLiteral("J")));
    EXPECT_EQ(insurance[0][6], Value(QStringLiteral("N")));
    EXPECT_EQ(insurance[0][7], Value(QStringLiteral("J")));
    EXPECT_EQ(errorsContaining(QStringLiteral("Parzelle unbekannt :  select ID_PZ from P_GET_ID_PARZ('44', '1', NULL)")), 1);
}

// Plots with meters, readings and leases cannot be deleted: the steps write over them, and a
// second run gives what the first gave.
TEST_F(TakeoverMembersPlots, ParcelsAndPlotsRunAgainKeepThePlotsAndRebuildTheLeases)
{
    // The first full run sets up the plots, leases, meters and readings that the rerun of parcels
    // and plots meets.
    ASSERT_EQ(runAll(), TakeoverOutcome::Finished);
    const QString first = contents({"select * from T_PARZ order by ID_PZ", "select * from T_PARZ_PACHT order by ID_PACHT"});
    // Closes every lease and adds an open one without member on the first plot, so the rerun meets
    // leases it did not write.
    exec(QStringLiteral("update T_PARZ_PACHT set ENDE = '2011-12-31'"));
    exec(QStringLiteral("insert into T_PARZ_PACHT (ID_PZ, ID_VE, ID_MG, BEGINN) select first 1 ID_PZ, ID_VE, null, '2012-01-01' from T_PARZ"));
    errors.clear();
    ASSERT_EQ(run(QStringList{QStringLiteral("Flurstücke"), QStringLiteral("Parzellen")}), TakeoverOutcome::Finished)
        << errors.join(QLatin1Char('\n')).toStdString();
    // Plots that carry meters, readings and leases give no error on the rerun, since it writes
    // over them instead of deleting them.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // Both tables equal the first run's, so the rerun removed the closing dates and the added
    // lease and rebuilt the leases as before.
    EXPECT_EQ(contents({"select * from T_PARZ order by ID_PZ", "select * from T_PARZ_PACHT order by ID_PACHT"}), first);
    // Two open leases, one for each tenant, as after the first run.
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_PARZ_PACHT where ENDE is null")).toInt(), 2);
}

// Once lease charges name the parcels, the parcels step runs again: each parcel is found by its
// club, district, number and part and written over (its key stays), a parcel the source does
// not name goes where nothing hangs on it and stays, named, where something does; so do the
// plots; a second run ends where the first ended.
TEST_F(TakeoverMembersPlots, TheParcelsStepRunsAgainOnceLeaseChargesNameTheParcels)
{
    ASSERT_EQ(runAll(), TakeoverOutcome::Finished) << errors.join(QLatin1Char('\n')).toStdString();
    QStringList notices;
    // Set after the first run, so only the notices of the reruns below are collected.
    m_view.notice = [&notices](const QString& line) { notices << line; };
    // Club and parcel keys are read back so the inserts below can hang charges on them.
    const qint64 club = one(QStringLiteral("select ID_VE from T_VEREINE where VNR = '42'")).toInt64();
    const qint64 parcel = one(QStringLiteral("select ID_FL from T_FLURST where FLURSTUECK = '12/3'")).toInt64();
    ASSERT_GT(parcel, 0);
    // A lease charge of the parcel, a parcel the source does not name with a charge of its own,
    // one without anything on it, and a free plot with nothing on it.
    exec(QStringLiteral("insert into T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_KA, ID_FL) values (9001, ?, 2012, 'V', 5000, ?)"),
         {club, parcel});
    exec(QStringLiteral("insert into T_FLURST (ID_FL, ID_VE, GEMARKUNG, FLURSTUECK, TEILSTUECK) values (901, ?, 'Süd-Flur', '99', 'b')"),
         {club});
    exec(QStringLiteral("insert into T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_KA, ID_FL) values (9002, ?, 2012, 'V', 5000, 901)"),
         {club});
    exec(QStringLiteral("insert into T_FLURST (ID_FL, ID_VE, GEMARKUNG, FLURSTUECK) values (902, ?, 'Nordfeld', '100')"), {club});
    exec(QStringLiteral("insert into T_PARZ (ID_PZ, ID_VE, GARTEN) values (903, ?, '77')"), {club});

    // The source's area of the parcel changed meanwhile.
    QFile::remove(QDir(m_folder.path()).filePath(QStringLiteral("FLURSTCK.DB")));
    test::WriteParadoxTable(test::PxTablePath(m_folder.path(), "FLURSTCK.DB"),
                            {test::pxAlpha("GEMARKUNG"), test::pxAlpha("FLURSTNR", 30), test::pxField("VNR", test::PxType::Long),
                             test::pxAlpha("GBUCHNR", 20), test::pxField("FLAECHE", test::PxType::Number),
                             test::pxField("PACHTDATUM", test::PxType::Date), test::pxField("PACHTZINS", test::PxType::Currency),
                             test::pxAlpha("KLASSE", 10), test::pxField("VPNR", test::PxType::Long),
                             test::pxField("TEXT", test::PxType::Memo, 20), test::pxAlpha("VZWECK", 60),
                             test::pxField("GSBPFLICHTIG", test::PxType::Logical), test::pxAlpha("PKN", 20)},
                            {{QStringLiteral("Süd-Flur"), QStringLiteral("12/3"), qint64(42), Value(), 6000.0, QDate(2001, 1, 1),
                              Money::fromUnits(1234), QStringLiteral("A"), qint64(1), Value(), QStringLiteral("Kleingärten"), true,
                              QStringLiteral("P-1")},
                             {QStringLiteral("Nordfeld"), QStringLiteral("7"), qint64(43), Value(), 800.0, Value(), Value(),
                              QStringLiteral("Ö1"), qint64(0), Value(), Value(), false, Value()}});
    const QString parcels = QStringLiteral("select ID_FL, ID_VE, GEMARKUNG, FLURSTUECK, TEILSTUECK, FLAECHE from T_FLURST order by ID_FL");
    errors.clear();
    // Only the parcels step runs; with no errors expected, keeping 901 and the plot 12 a are
    // notices, not errors.
    ASSERT_EQ(run(QStringList{QStringLiteral("Flurstücke")}), TakeoverOutcome::Finished) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // The charged parcel kept its key and took the new area; the parcel with a charge stays, the
    // empty one and the empty plot are gone.
    EXPECT_EQ(one(QStringLiteral("select ID_FL from T_FLURST where FLURSTUECK = '12/3'")).toInt64(), parcel);
    // FLAECHE is read as money, 6000 whole units.
    EXPECT_EQ(one(QStringLiteral("select FLAECHE from T_FLURST where ID_FL = ?"), parcel).toMoney(), Money::fromInt(6000));
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_FLURST where ID_FL = 901")).toInt(), 1);
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_FLURST where ID_FL = 902")).toInt(), 0);
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_PARZ where ID_PZ = 903")).toInt(), 0);
    // Charge 9001 still points at the same key, since the parcel was written over rather than
    // replaced.
    EXPECT_EQ(one(QStringLiteral("select ID_FL from T_VE_SOLL where ID_SOLL = 9001")).toInt64(), parcel);
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_PARZ where ID_FL = ?"), parcel).toInt(), 1) << "the plot on it stays on it";
    // The notice names club, district, number and part, what still hangs on the parcel, and that
    // it stays.
    EXPECT_TRUE(notices.contains(QStringLiteral("Verein 42, Flurstück Süd-Flur 99 b: Das Flurstück 99 b kann nicht gelöscht werden; "
                                                "an ihm hängen noch: Sollstellungen. Bleibt erhalten.")))
        << notices.join(QLatin1Char('\n')).toStdString();
    // Counts notices that start with a prefix, so the test can demand one notice for plot 12 a and
    // none for plot 77.
    const auto named = [&notices](const QString& start) {
        return std::count_if(notices.begin(), notices.end(), [&](const QString& line) { return line.startsWith(start); });
    };
    // Plot 12 a is held by its leases and named once; plot 77 has nothing on it and goes without a
    // notice.
    EXPECT_EQ(named(QStringLiteral("Verein 42, Parzelle 12 a: Die Parzelle 12 a kann nicht gelöscht werden; an ihr hängen noch: "
                                   "Pachtverhältnisse")), 1)
        << notices.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(named(QStringLiteral("Verein 42, Parzelle 77")), 0);

    // A second rerun of the parcels step must give the same plots, charges and notices as the
    // first rerun.
    const QString first = contents({"select * from T_PARZ order by ID_PZ", "select * from T_VE_SOLL order by ID_SOLL"});
    const QStringList firstNotices = notices;
    notices.clear();
    ASSERT_EQ(run(QStringList{QStringLiteral("Flurstücke")}), TakeoverOutcome::Finished) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(contents({"select * from T_PARZ order by ID_PZ", "select * from T_VE_SOLL order by ID_SOLL"}), first);
    EXPECT_EQ(notices, firstNotices);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// No text is cut without a word: a value longer than its column is cut to it, named with the
// row, the field and both lengths, and counted in the summary and for the run.
TEST_F(TakeoverMembersPlots, LongTextsAreCutNamedAndCounted)
{
    // Source lengths: hobby 150, crafts 8 + 292 = 300, social 120, interested 1 + 100 = 101, name
    // 6 + 64 = 70, position 8 + 172 = 180; the cuts below go to 60 for NAME and 100 for the
    // others.
    const QString hobby = QString(150, QLatin1Char('h'));
    const QString crafts = QStringLiteral("Maurer, ") + QString(292, QLatin1Char('m'));
    const QString social = QString(120, QLatin1Char('s'));
    const QString interested = QStringLiteral("Ä") + QString(100, QLatin1Char('i'));
    const QString name = QStringLiteral("Müller") + QString(64, QLatin1Char('n'));
    const QString position = QStringLiteral("Am Hang ") + QString(172, QLatin1Char('l'));
    // The same tables as ever, with wider text fields.
    const auto widened = [](std::vector<test::PxColumn> columns, std::initializer_list<const char*> names) {
        for (test::PxColumn& column : columns) {
            for (const char* name : names) {
                if (column.name == QLatin1String(name))
                    column = test::pxAlpha(name, 255);
            }
        }
        return columns;
    };
    // MITGLIED.DB gets member 7 with the long texts and member 8 with short ones.
    test::WriteNamedRows(m_folder.path(), "MITGLIED.DB", widened(test::TakeoverMemberColumns(), {"NAME", "SOZIALLAGE", "INTERESSENT"}),
                         {{{"VNR", qint64(42)}, {"MNR", qint64(7)}, {"NAME", name}, {"VORNAME", QStringLiteral("Änne")},
                           {"HOBBY", hobby}, {"SOZIALLAGE", social}, {"HANDWERKE", crafts}, {"INTERESSENT", interested}},
                          {{"VNR", qint64(42)}, {"MNR", qint64(8)}, {"NAME", QStringLiteral("O'Brien")}, {"VORNAME", QStringLiteral("Hans")}}});
    test::WriteNamedRows(m_folder.path(), "GARTEN.DB", widened(test::TakeoverPlotColumns(), {"LAGE"}),
                         {{{"VNR", qint64(42)}, {"GARTEN", qint64(12)}, {"MNR", qint64(7)}, {"LAGE", position}}});
    QStringList notices;
    m_view.notice = [&notices](const QString& line) { notices << line; };

    ASSERT_EQ(run(QStringList{QStringLiteral("Vereine"), QStringLiteral("Mitglieder"), QStringLiteral("Parzellen")}),
              TakeoverOutcome::Finished)
        << errors.join(QLatin1Char('\n')).toStdString();
    // No row is refused for its length (the award of the unknown member 9 is the fixture's).
    EXPECT_EQ(errorsContaining(QStringLiteral("truncation")), 0) << errors.join(QLatin1Char('\n')).toStdString();
    // The member with the long name keeps its insurances: it is found under its name as stored.
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_MITGL M where M.MNR = 7 and M.ARCHIVSATZ = 'N' and M.UNFALLV = 'J'")).toInt(), 1);
    const std::vector<VarArray> stored = rows(QStringLiteral("select NAME, HOBBY, SOZIALLAGE, HANDWERKE, INTERESSENT from T_MITGL "
                                                             "where MNR = 7 and ARCHIVSATZ = 'N'"));
    ASSERT_EQ(stored.size(), 1u);
    // The 70-character name is stored as its first 60 characters.
    EXPECT_EQ(stored[0][0].toString(), name.left(60));
    EXPECT_EQ(stored[0][1].toString(), hobby.left(100));
    EXPECT_EQ(stored[0][2].toString(), social.left(100));
    EXPECT_EQ(stored[0][3].toString(), crafts.left(100));
    EXPECT_EQ(stored[0][4].toString(), interested.left(100));
    EXPECT_EQ(one(QStringLiteral("select LAGE from T_PARZ where GARTEN = '12'")).toString(), position.left(100));

    // Each member notice starts with the full, uncut 70-character name as the source has it.
    const QString member = QStringLiteral("VNR:42,MNR:7,Name:%1,Vorname:Änne: Feld ").arg(name);
    const QStringList expected = {
        member + QStringLiteral("NAME auf 60 Zeichen gekürzt (der Text hatte 70 Zeichen)."),
        member + QStringLiteral("HOBBY auf 100 Zeichen gekürzt (der Text hatte 150 Zeichen)."),
        member + QStringLiteral("SOZIALLAGE auf 100 Zeichen gekürzt (der Text hatte 120 Zeichen)."),
        member + QStringLiteral("HANDWERKE auf 100 Zeichen gekürzt (der Text hatte 300 Zeichen)."),
        member + QStringLiteral("INTERESSENT auf 100 Zeichen gekürzt (der Text hatte 101 Zeichen)."),
        QStringLiteral("VNR=42,G=12,ATT=,MNR=7,FLST=,VPNR=: Feld LAGE auf 100 Zeichen gekürzt (der Text hatte 180 Zeichen)."),
        QStringLiteral("In diesem Lauf wurden 6 Texte auf die Länge ihres Feldes gekürzt; jeder steht oben mit Satz, Feld und Länge.")};
    // Notices in order: the five member fields, the plot's LAGE, then the run total 6 = 5 + 1.
    EXPECT_EQ(notices, expected);
    // The summaries of the members and of the plots count their cuts, as do their steps.
    EXPECT_TRUE(memo.contains(QStringLiteral("WUP-Sätze: 2  Übernommen: 2   Fehler: 0   Gekürzt: 5"))) << memo.join(u'\n').toStdString();
    EXPECT_TRUE(memo.contains(QStringLiteral("WUP-Sätze: 1  Übernommen: 1   Fehler: 0   Gekürzt: 1"))) << memo.join(u'\n').toStdString();
    EXPECT_TRUE(memo.contains(QStringLiteral("Gekürzte Texte: 5"))) << memo.join(u'\n').toStdString();
}

TEST_F(TakeoverMembersPlots, AWholeRunRepeatedGivesTheSameContents)
{
    // A club with a member is put into the database first, so the repeated run also writes over
    // existing rows.
    addClubWithMember();
    // Every query is ordered by key, so the contents compare independent of the order rows are
    // read in.
    const std::vector<const char*> more = {
        "select * from T_MITGL order by ID_MG", "select * from T_MITGL_AUSZEICHN order by ID_MG, LFD",
        "select * from T_MITGL_KINDER order by ID_MG, LFD", "select * from T_MITGL_FUNKTION order by ID_MG, LFD",
        "select * from T_MITGL_ZEITUNG order by ID_MG, JAHR", "select * from T_PARZ order by ID_PZ",
        "select * from T_PARZ_PACHT order by ID_PACHT", "select * from T_PARZ_EZ order by ID_PZ, ZNUMMER",
        "select * from T_PARZ_WZ order by ID_PZ, ZNUMMER", "select * from T_PARZ_EZ_ABL order by ID_ABL",
        "select * from T_PARZ_WZ_ABL order by ID_ABL", "select * from T_PARZ_LAUBENVERS order by ID_LV"};
    ASSERT_EQ(run(allSteps()), TakeoverOutcome::Finished) << errors.join(QLatin1Char('\n')).toStdString();
    const QString first = contents(more);
    // Only the number of error lines must match between the runs, not their text.
    const qsizetype firstErrors = errors.size();
    errors.clear();
    ASSERT_EQ(run(allSteps()), TakeoverOutcome::Finished) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(contents(more), first);
    EXPECT_EQ(errors.size(), firstErrors) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(TakeoverMembersPlots, CancelDuringMembersStopsAtTheNextRowAndKeepsTheMembersThereWere)
{
    addClubWithMember();
    // Sets the cancel flag after row 1 of the members step; the run stops at the next row and
    // reports Cancelled.
    m_view.afterRow = [this](const QString& step, int row) {
        if (step == QStringLiteral("Mitglieder") && row == 1)
            m_cancel = true;
    };
    EXPECT_EQ(run(QStringList{QStringLiteral("Vereine"), QStringLiteral("Mitglieder"), QStringLiteral("Parzellen")}),
              TakeoverOutcome::Cancelled);
    // One member row remains, and the plots step never runs, so T_PARZ stays empty.
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_MITGL")).toInt(), 1);
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_PARZ")).toInt(), 0);
}

} // namespace
} // namespace qel::exchange
