// The steps of the takeover of federation, clubs and catalogs, run on a real main database
// from tables written in the predecessor's format.

#include "TakeoverTest.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace qel::exchange {
namespace {

// A fixture that adds nothing to TakeoverTest; the tests below use its run, one, rows and contents
// helpers and read the errors, memo and counters it fills.
class TakeoverSteps_ : public TakeoverTest {};

TEST_F(TakeoverSteps_, EveryStepCarriesItsRowsOver)
{
    addClubWithMember();
    // The outcome is Finished even though one row is refused below: a row that cannot be taken
    // becomes a line in errors and does not end the run.
    ASSERT_EQ(run(federationAndClubSteps()), TakeoverOutcome::Finished) << errors.join(QLatin1Char('\n')).toStdString();

    // The only row that cannot be taken: the board member 8 does not exist.
    ASSERT_EQ(errors.size(), 1) << errors.join(QLatin1Char('\n')).toStdString();
    // The error line holds the database's reason and also the statement with its arguments filled
    // in, formatted as shownStatement does in the test at the end of this file.
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Kein Mitglied 8 im Verein 42"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral(" :  execute procedure P_WRITE_VE_VORSTAND('42', 8, 'Beisitzer')")))
        << errors[0].toStdString();

    // Catalogs, umlauts from code page 850 too; the texts there already are not doubled.
    EXPECT_EQ(one(QStringLiteral("select BANREDE from T_ANREDEN where ANREDE = 'Fräulein'")), Value(QStringLiteral("Fräulein")));
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_WFUNKTIONEN where FUNKTION = 'Schriftführer'")).toInt(), 1);
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_WFUNKTIONEN where FUNKTION = 'Jugendwart'")).toInt(), 1);
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_AUSZEICHNUNG where AUSZEICHNUNG = 'Nadel für 25 Jahre'")).toInt(), 1);
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_SOFUNKTIONEN where FUNKTION = 'Gewässerwart'")).toInt(), 1);
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_KLASS_FLURST where KLASSE in ('A', 'Ö1')")).toInt(), 2);
    // The indices below follow the select list: 0 JAHR, 1 BODENWERT, 3 HEBESATZ_B, 4
    // KORREKTURFAKTOR_A. Money::fromCents(150) is 1.50 and fromCents(42550) is 425.50.
    const std::vector<VarArray> location =
        rows(QStringLiteral("select JAHR, BODENWERT, HEBESATZ_A, HEBESATZ_B, KORREKTURFAKTOR_A from T_GEMARKUNG_SATZ where GEMARKUNG = 'Süd-Flur'"));
    ASSERT_EQ(location.size(), 1u);
    EXPECT_EQ(location[0][0].toInt(), 2012);
    EXPECT_EQ(location[0][1].toMoney(), Money::fromCents(150));
    EXPECT_EQ(location[0][3].toMoney(), Money::fromCents(42550));
    EXPECT_EQ(location[0][4].toMoney(), Money::fromInt(1));

    // The federation: key 1, code page 850, bank codes without blanks, both banks with titles.
    const std::vector<VarArray> federation =
        rows(QStringLiteral("select ID_VB, VERBAND, STRASSE, ORT, STPFLICHT, BANKTITEL1, BLZ1, BANK2, BLZ2, BANKTITEL2, ANLNR from T_VERBAND"));
    // Exactly one row, so the step keeps a single federation row under key 1. Here index 6 is BLZ1
    // and index 8 is BLZ2, both compared without blanks, and index 10 is ANLNR.
    ASSERT_EQ(federation.size(), 1u);
    EXPECT_EQ(federation[0][0].toInt(), 1);
    EXPECT_EQ(federation[0][1], Value(QStringLiteral("SV Gärtner")));
    EXPECT_EQ(federation[0][2], Value(QStringLiteral("Hauptstraße 1")));
    EXPECT_EQ(federation[0][4], Value(QStringLiteral("J")));
    EXPECT_EQ(federation[0][5], Value(QStringLiteral("Girokonto")));
    EXPECT_EQ(federation[0][6], Value(QStringLiteral("37050198")));
    EXPECT_EQ(federation[0][7], Value(QStringLiteral("Volksbank")));
    EXPECT_EQ(federation[0][8], Value(QStringLiteral("37060403")));
    EXPECT_EQ(federation[0][10].toInt(), 0);

    // Clubs: 42 is written over the club "0042" with its key and member; the apostrophe stays;
    // 43 without garden home passes 0 and its rich text arrives plain; 99 is left out.
    const std::vector<VarArray> clubs =
        rows(QStringLiteral("select ID_VE, VNR, NAME, GARTENHEIME, PLAETZE, FLAECHE_GES, GEGRUENDET, STPFLICHT, BLZ, TEXT, ID_MG1, PARZELLEN from T_VEREINE order by ID_VE"));
    ASSERT_EQ(clubs.size(), 3u);
    // The rows are ordered by ID_VE, so the club that was already there comes first with its old
    // key 5. Its VNR stays "0042" even though the source names it 42.
    EXPECT_EQ(clubs[0][0].toInt(), 5);
    EXPECT_EQ(clubs[0][1], Value(QStringLiteral("0042")));
    EXPECT_EQ(clubs[0][2], Value(QStringLiteral("Kleingärtner 'Am Fluß' e.V.")));
    EXPECT_EQ(clubs[0][3].toInt(), 1);
    EXPECT_EQ(clubs[0][4].toInt(), 12);
    // FLAECHE_GES is compared as money: fromCents(1234567) is 12,345.67.
    EXPECT_EQ(clubs[0][5].toMoney(), Money::fromCents(1234567));
    EXPECT_EQ(clubs[0][6], Value(QDate(1921, 5, 1)));
    EXPECT_EQ(clubs[0][7], Value(QStringLiteral("J")));
    EXPECT_EQ(clubs[0][8], Value(QStringLiteral("37050198")));
    EXPECT_EQ(clubs[0][9], Value(QStringLiteral("Kurz")));
    EXPECT_EQ(clubs[0][10].toInt(), 7);
    EXPECT_EQ(clubs[0][11].toInt(), 72);
    EXPECT_EQ(clubs[1][1], Value(QStringLiteral("43")));
    EXPECT_EQ(clubs[1][3].toInt(), 0);
    EXPECT_EQ(clubs[1][9], Value(QStringLiteral("Vereinsheim mit Küche")));
    EXPECT_EQ(clubs[2][1], Value(QStringLiteral("44")));
    EXPECT_EQ(clubs[2][9], Value(QStringLiteral("Eine Bemerkung, die länger ist als der Teil im Satz selbst.")));
    // The memo line counts 4 source rows, 3 taken and 0 errors. The club 99 that is left out is
    // counted neither as taken nor as an error.
    EXPECT_TRUE(memo.contains(QStringLiteral("WUP-Sätze: 4  Übernommen: 3   Fehler: 0")));

    // Federation settings: the newspaper per month, the prices of the year, the conditions.
    EXPECT_EQ(one(QStringLiteral("select EBETRAG from T_KA_VB where ID_VB = 1 and JAHR = 2012 and ID_KA = 6100")).toMoney(),
              Money::fromUnits(20833));
    EXPECT_EQ(one(QStringLiteral("select EBETRAG from T_KA_VB where ID_VB = 1 and JAHR = 2012 and ID_KA = 1000")).toMoney(),
              Money::fromCents(1850));
    // DELP100 is compared as a money value of exactly 13; BEITRAG_GLAS_LV on the next line is
    // exactly 9.
    EXPECT_EQ(one(QStringLiteral("select DELP100 from T_ABRVORG_VB where ID_VB = 1 and JAHR = 2012")).toMoney(), Money::fromInt(13));
    EXPECT_EQ(one(QStringLiteral("select BEITRAG_GLAS_LV from T_LAUBENVER_POS_VB where ID_VER = 1 and JAHR = 2012")).toMoney(),
              Money::fromInt(9));

    // Club settings of club 42 only (77 is no club and is left out without a line).
    EXPECT_EQ(one(QStringLiteral("select count(distinct ID_VE) from T_VE_SOLL where BEZUG = 'M'")).toInt(), 1);
    // ID_VE 5 is the key of club 42 from the clubs above; fromCents(125) is 1.25.
    EXPECT_EQ(one(QStringLiteral("select EBETRAG from T_VE_SOLL where ID_VE = 5 and JAHR = 2012 and BEZUG = 'M' and ID_KA = 9200")).toMoney(),
              Money::fromCents(125));
    EXPECT_EQ(one(QStringLiteral("select MODUS_PACHTZINS from T_ABRVORG_VE where ID_VE = 5 and JAHR = 2012")), Value(QStringLiteral("F")));
    // SOLL_PFLICHTSTUNDEN is stored as money: fromCents(1125) is 11.25.
    EXPECT_EQ(one(QStringLiteral("select SOLL_PFLICHTSTUNDEN from T_ABRVORG_VE where ID_VE = 5 and JAHR = 2012")).toMoney(),
              Money::fromCents(1125));

    // Lessors with the apostrophe; parcels with club, lessor, lease and the lease period.
    EXPECT_EQ(one(QStringLiteral("select NAME from T_VERPACHT where VPNR = '2'")), Value(QStringLiteral("O'Neill")));
    EXPECT_EQ(one(QStringLiteral("select TEXT from T_VERPACHT where VPNR = '1'")),
              Value(QStringLiteral("Pacht jährlich im Voraus, Überweisung mit Mieternummer angeben.")));
    EXPECT_EQ(one(QStringLiteral("select BLZ from T_VERPACHT where VPNR = '1'")), Value(QStringLiteral("37050198")));
    // BGEBUEHR is read as a double: 2.5 for lessor 1 and exactly 0.0 for lessor 2.
    EXPECT_DOUBLE_EQ(one(QStringLiteral("select BGEBUEHR from T_VERPACHT where VPNR = '1'")).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(one(QStringLiteral("select BGEBUEHR from T_VERPACHT where VPNR = '2'")).toDouble(), 0.0);
    const std::vector<VarArray> parcels = rows(QStringLiteral(
        "select F.ID_VE, V.VPNR, F.FLURSTUECK, F.GEMARKUNG, F.FLAECHE, F.EPACHT, F.GSBPFLICHTIG, F.KLASSE, F.VZWECK "
        "from T_FLURST F left join T_VERPACHT V on V.ID_VP = F.ID_VP order by F.ID_FL"));
    // Two parcels ordered by ID_FL. The lessor is reached through ID_VP with a left join, so a
    // parcel without a lessor still gives a row, with an empty VPNR.
    ASSERT_EQ(parcels.size(), 2u);
    EXPECT_EQ(parcels[0][0].toInt(), 5);
    EXPECT_EQ(parcels[0][1], Value(QStringLiteral("1")));
    EXPECT_EQ(parcels[0][3], Value(QStringLiteral("Süd-Flur")));
    EXPECT_EQ(parcels[0][4].toMoney(), Money::fromUnits(50005000));
    EXPECT_EQ(parcels[0][5].toMoney(), Money::fromUnits(1234));
    EXPECT_EQ(parcels[0][6], Value(QStringLiteral("J")));
    // The second parcel has no lessor, so the left join yields an empty VPNR. Its GSBPFLICHTIG
    // comes out as "N", the value Bool2Text(false) yields.
    EXPECT_TRUE(parcels[1][1].isEmpty());
    EXPECT_EQ(parcels[1][6], Value(QStringLiteral("N")));
    EXPECT_EQ(one(QStringLiteral("select BEGINN from T_FLURST_PACHT")), Value(QDate(2001, 1, 1)));

    // Boards: member 7 of club 42 in both.
    EXPECT_EQ(one(QStringLiteral("select NAME from T_VB_VORSTAND where ID_MG = 70 and FUNKTION = 'Schatzmeister'")),
              Value(QStringLiteral("Müller")));
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_VE_VORSTAND where ID_VE = 5 and ID_MG = 70 and FUNKTION = 'Kassierer'")).toInt(), 1);
}

// Running every step twice must leave the same contents() snapshot: the second run updates rows in
// place and adds none.
TEST_F(TakeoverSteps_, ARunRepeatedGivesTheSameContents)
{
    addClubWithMember();
    ASSERT_EQ(run(federationAndClubSteps()), TakeoverOutcome::Finished);
    const QString first = contents();
    // The second run is also asserted to be Finished, with its error lines printed, so that a
    // failure on repeat shows in the message.
    ASSERT_EQ(run(federationAndClubSteps()), TakeoverOutcome::Finished) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(contents(), first);
    // Still one federation row, and still under key 1, after the second run.
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_VERBAND")).toInt(), 1);
    EXPECT_EQ(one(QStringLiteral("select ID_VB from T_VERBAND")).toInt(), 1);
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_ANREDEN where ANREDE = 'Herr'")).toInt(), 1);
}

// Steps are chosen by index; the order in which they are passed must not change the order in which
// they run.
TEST_F(TakeoverSteps_, StepsRunInTheListsOrderWhateverTheOrderTicked)
{
    QList<int> done;
    // The hook is called once for each step run, with that step's index; here it records the
    // order.
    ASSERT_EQ(run({stepIndex(QStringLiteral("Vereine")), stepIndex(QStringLiteral("Anreden"))}, [&](int step) { done << step; }),
              TakeoverOutcome::Finished);
    // "Anreden" is the first entry of TakeoverSteps(), so it comes before "Vereine" even though it
    // was passed second.
    EXPECT_EQ(done, (QList<int>{stepIndex(QStringLiteral("Anreden")), stepIndex(QStringLiteral("Vereine"))}));
}

// Only the clubs step and the club settings step run; the settings source holds a row for 77,
// which is no club.
TEST_F(TakeoverSteps_, AClubsSettingsRowOfNoClubIsLeftOutWithoutALine)
{
    ASSERT_EQ(run(QStringList{QStringLiteral("Vereine"), QStringLiteral("Abrechnungseinstellungen Verein")}), TakeoverOutcome::Finished);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // These are the club settings step's figures: 2 rows read and 1 taken. The row of 77 is
    // dropped without an error line, so errors stays empty.
    EXPECT_EQ(std::get<0>(counters), 2);
    EXPECT_EQ(std::get<1>(counters), 1);
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_ABRVORG_VE")).toInt(), 1);
}

// Both catalog steps run twice; the second run must find every entry already present.
TEST_F(TakeoverSteps_, ACatalogStepRepeatedAddsNothing)
{
    ASSERT_EQ(run(QStringList{QStringLiteral("Anreden"), QStringLiteral("Wahlfunktionen")}), TakeoverOutcome::Finished);
    const qint64 salutations = one(QStringLiteral("select count(*) from T_ANREDEN")).toInt64();
    const qint64 functions = one(QStringLiteral("select count(*) from T_WFUNKTIONEN")).toInt64();
    // The counts are taken after the first run so that the second run is compared against them and
    // not against fixed numbers.
    ASSERT_EQ(run(QStringList{QStringLiteral("Anreden"), QStringLiteral("Wahlfunktionen")}), TakeoverOutcome::Finished);
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_ANREDEN")).toInt64(), salutations);
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_WFUNKTIONEN")).toInt64(), functions);
    EXPECT_TRUE(errors.isEmpty());
}

// "Abbruch " after the second club: the clubs are as before the run, later steps untouched.
TEST_F(TakeoverSteps_, CancelRollsTheRunningStepBackAndEndsTheRun)
{
    // addClubWithMember leaves one club "Alt" under key 5; contents() is taken as a snapshot
    // before the run.
    addClubWithMember();
    const QString clubsBefore = contents();
    // The hook sets the cancel flag after row 2 of "Vereine", so the run notices the cancel during
    // that step.
    m_view.afterRow = [this](const QString& step, int row) {
        if (step == QStringLiteral("Vereine") && row == 2)
            m_cancel = true;
    };
    EXPECT_EQ(run(QStringList{QStringLiteral("Anreden"), QStringLiteral("Vereine"), QStringLiteral("Verpächter")}),
              TakeoverOutcome::Cancelled);
    // The cancelled step is rolled back to the single club "Alt". "Verpächter", which comes later
    // in the list, never starts.
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_VEREINE")).toInt(), 1);
    EXPECT_EQ(one(QStringLiteral("select VEREIN from T_VEREINE")), Value(QStringLiteral("Alt")));
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_VERPACHT")).toInt(), 0);
    // Anreden ran before and stays.
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_ANREDEN where ANREDE = 'Fräulein'")).toInt(), 1);
    // A new club after the cancelled run gets a key above those there are.
    m_cancel = false;
    m_view.afterRow = {};
    ASSERT_EQ(run(QStringList{QStringLiteral("Vereine")}), TakeoverOutcome::Finished);
    // The new club gets key 6, one above the existing 5; the keys used by the rolled-back inserts
    // do not push it higher.
    EXPECT_EQ(one(QStringLiteral("select min(ID_VE) from T_VEREINE where VNR = '43'")).toInt(), 6);
}

// A failure of the database outside a single row rolls the whole step back and ends the run.
TEST_F(TakeoverSteps_, AFailureOfTheStepRollsItBackWhole)
{
    // Club 8 is added, and a trigger makes any delete from T_VEREINE raise E_TEST_NO_DELETE. When
    // the "Vereine" step tries to delete, the step itself fails, not just a single row.
    addClubWithMember();
    exec(QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (8, '123', 'Gone')"));
    exec(QStringLiteral("create exception E_TEST_NO_DELETE 'Löschen verboten'"));
    exec(QStringLiteral("create trigger T_TEST_VEREINE_BD for T_VEREINE before delete as begin exception E_TEST_NO_DELETE; end"));
    EXPECT_EQ(run(QStringList{QStringLiteral("Vereine"), QStringLiteral("Verpächter")}), TakeoverOutcome::Failed);
    // Both clubs, 5 and 8, are still there and club 5 is unchanged, so the whole step was undone;
    // "Verpächter" did not run after the failure.
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_VEREINE")).toInt(), 2);
    EXPECT_EQ(one(QStringLiteral("select VEREIN from T_VEREINE where ID_VE = 5")), Value(QStringLiteral("Alt")));
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_VERPACHT")).toInt(), 0);
    ASSERT_FALSE(errors.isEmpty());
    // The last error line starts with the step's caption and carries the database's message text.
    EXPECT_TRUE(errors.last().startsWith(QStringLiteral("Vereine: "))) << errors.last().toStdString();
    EXPECT_TRUE(errors.last().contains(QStringLiteral("Löschen verboten"))) << errors.last().toStdString();
}

// Only VPACHT.DB is removed; the run still ends Finished, with a single error line that names the
// table and the source folder.
TEST_F(TakeoverSteps_, AMissingTableIsNamedAndItsStepChangesNothing)
{
    QFile::remove(QDir(m_folder.path()).filePath(QStringLiteral("VPACHT.DB")));
    ASSERT_EQ(run(QStringList{QStringLiteral("Verpächter"), QStringLiteral("Anreden")}), TakeoverOutcome::Finished);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("VPACHT"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(m_folder.path())) << errors[0].toStdString();
    // "Anreden" comes first in the list order, so its rows arrive even though a later step lacks
    // its table.
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_ANREDEN where ANREDE = 'Fräulein'")).toInt(), 1);
}

// The clubs come from VEREINE.DB, and their long texts come from VEREINE.MB.
TEST_F(TakeoverSteps_, ARowThatCannotBeReadIsNamedAndTheOthersArrive)
{
    // The clubs' memo file is gone: the two clubs whose texts lie there cannot be read.
    QFile::remove(QDir(m_folder.path()).filePath(QStringLiteral("VEREINE.MB")));
    ASSERT_EQ(run(QStringList{QStringLiteral("Vereine")}), TakeoverOutcome::Finished);
    // Each unreadable club gives one "Konvertierungsfehler" line that names the field TEXT; the
    // other rows are still taken.
    ASSERT_EQ(errors.size(), 2) << errors.join(QLatin1Char('\n')).toStdString();
    for (const QString& line : errors) {
        EXPECT_TRUE(line.startsWith(QStringLiteral("Konvertierungsfehler :"))) << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral("Feld TEXT"))) << line.toStdString();
    }
    EXPECT_EQ(one(QStringLiteral("select VEREIN from T_VEREINE")), Value(QStringLiteral("KGV Süd")));
    // The counters are read, taken and errors: 4 rows read, 1 taken (KGV Süd) and 2 errors. The
    // remaining row is the club 99, which is left out.
    EXPECT_EQ(counters, std::make_tuple(4, 1, 2));
}

// One folder path with the year BookkeepingYear should derive from it (0 when none) and whether
// SameBusinessYear accepts it for 2012 and for 2013.
struct YearCase {
    const char* folder;
    int year;
    bool sameAs2012;
    bool sameAs2013;
};

// A value-parameterised suite; each YearCase is one instance.
class BookkeepingFolder : public ::testing::TestWithParam<YearCase> {};

TEST_P(BookkeepingFolder, YieldsTheYearOfItsLastFolderName)
{
    const YearCase c = GetParam();
    QString message;
    EXPECT_EQ(BookkeepingYear(QString::fromUtf8(c.folder), &message), c.year);
    // The message stays empty exactly when a year was found. With no year it holds "Geschäftsjahr
    // ungültig! ()", with nothing between the brackets.
    EXPECT_EQ(message.isEmpty(), c.year != 0) << message.toStdString();
    if (c.year == 0) {
        EXPECT_EQ(message, QStringLiteral("Geschäftsjahr ungültig! ()"));
    }
    // The refusal pointer is optional: it is left out for 2012, and for 2013 it receives the
    // reason whenever the folder is refused.
    EXPECT_EQ(SameBusinessYear(QString::fromUtf8(c.folder), 2012), c.sameAs2012);
    QString refusal;
    EXPECT_EQ(SameBusinessYear(QString::fromUtf8(c.folder), 2013, &refusal), c.sameAs2013);
    if (!c.sameAs2013) {
        EXPECT_TRUE(refusal.startsWith(QStringLiteral("Geschäftsjahr passt nicht zu Buchhaltungsdaten!")));
    }
}

// The year comes from the last folder name: a trailing slash and backslashes are accepted, and
// "/daten/2012/FIBU" gives 0 because its last name is "FIBU". A folder with no year matches
// neither 2012 nor 2013.
INSTANTIATE_TEST_SUITE_P(Folders, BookkeepingFolder,
                         ::testing::Values(YearCase{"/daten/WUP/FIBU/2012", 2012, true, false},
                                           YearCase{"/daten/WUP/FIBU/2012/", 2012, true, false},
                                           YearCase{"C:\\WUP\\FIBU\\2013", 2013, false, true},
                                           YearCase{"/daten/2012/FIBU", 0, false, false}));

TEST(TakeoverText, ErrorLinesAndFlags)
{
    // Both the CR and the LF become spaces, so the two lines join with two blanks between them.
    EXPECT_EQ(errorLine(QStringLiteral("Zeile eins\r\nzwei")), QStringLiteral("Zeile eins  zwei"));
    // The leading "password required " is cut off, leaving ": x".
    EXPECT_EQ(errorLine(QStringLiteral("password required : x")), QStringLiteral(": x"));
    EXPECT_EQ(Bool2Text(true), QStringLiteral("J"));
    EXPECT_EQ(Bool2Text(false), QStringLiteral("N"));
    // Each ? is filled in order. The string is quoted with its apostrophe doubled, fromCents(150)
    // becomes 1.5, an empty Value becomes NULL, and the date is quoted as dd.MM.yyyy.
    EXPECT_EQ(shownStatement(QStringLiteral("execute procedure P(?, ?, ?, ?)"),
                             {QStringLiteral("O'Neill"), Money::fromCents(150), Value(), QDate(2012, 3, 4)}),
              QStringLiteral("execute procedure P('O''Neill', 1.5, NULL, '04.03.2012')"));
}

TEST(TakeoverList, HoldsTheTwentyFiveStepsEachWithItsWork)
{
    const std::vector<TakeoverStep>& steps = TakeoverSteps();
    // The list holds 25 steps: "Anreden" first, "EAL-Definitionen" at index 21 and "Buchungen"
    // last.
    ASSERT_EQ(steps.size(), 25u);
    EXPECT_EQ(steps.front().caption, QStringLiteral("Anreden"));
    EXPECT_EQ(steps[21].caption, QStringLiteral("EAL-Definitionen"));
    EXPECT_EQ(steps.back().caption, QStringLiteral("Buchungen"));
    // Each step must have a callable run; an empty std::function converts to false here.
    for (const TakeoverStep& step : steps)
        EXPECT_TRUE(bool(step.run)) << step.caption.toStdString();
}

} // namespace
} // namespace qel::exchange
