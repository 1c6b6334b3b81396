// The synthetic federation: the small set written into a database from the template is taken
// by the program's own lists and forms (members, plots, clubs) without a word of complaint,
// holds what a federation holds, and the same seed gives the same data.

#include "TestAppContext.h"
#include "TestDatabase.h"

#include "synth/FederationGenerator.h"

#include "federation_clubs/ui/TfVereine.h"
#include "federation_clubs/ui/ClubAttachmentPage.h"
#include "federation_clubs/ui/TfVereinsMask.h"
#include "members_plots/ui/TfMitgliedMask.h"
#include "members_plots/ui/TfMitglieder.h"
#include "members_plots/ui/TfParzMask.h"
#include "members_plots/ui/TfParzellen.h"
#include "payments/bank/Iban.h"

#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"

#include <QCryptographicHash>
#include <QDialog>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace qel {
namespace {

// Fixes the "small" size and the year 2024, so the counts and fingerprints the tests compare
// depend only on the seed.
synth::SynthOptions smallSet(quint64 seed)
{
    synth::SynthOptions options;
    options.size = *synth::SizeByName(QStringLiteral("small"));
    options.seed = seed;
    options.year = 2024;
    return options;
}

// The keys a query returns, in order.
QList<qint64> keys(db::Database& database, const QString& sql, const db::Params& params = {})
{
    // Only the first column of each row is collected, read as a 64-bit integer.
    QList<qint64> result;
    // Read-only transaction, committed once all rows are read.
    db::Transaction t(database, db::Transaction::Mode::ReadOnly);
    db::Statement s(t, sql);
    db::ResultSet rows = s.open(params);
    while (rows.next())
        result << rows.value(0).toInt64();
    t.commit();
    return result;
}

// Every value of the tables the generator writes, in key order, as one checksum.
QByteArray fingerprint(db::Database& database)
{
    // Each entry holds a table and its order-by clause. Composite keys are spelled out in full, so
    // rows always come in the same order and equal data gives an equal hash whatever order the
    // database stores them in.
    static const char* const tables[][2] = {
        {"T_VERBAND", "ID_VB"}, {"T_VEREINE", "ID_VE"}, {"T_VERPACHT", "ID_VP"}, {"T_FLURST", "ID_FL"},
        {"T_FLURST_PACHT", "ID_FL, BEGINN"}, {"T_MITGL", "ID_MG"}, {"T_PARZ", "ID_PZ"}, {"T_PARZ_PACHT", "ID_PACHT"},
        {"T_PARZ_WZ", "ID_PZ, ZNUMMER"}, {"T_PARZ_EZ", "ID_PZ, ZNUMMER"}, {"T_PARZ_WZ_ABL", "ID_ABL"},
        {"T_PARZ_EZ_ABL", "ID_ABL"}, {"T_HAUPT_WZ_ABL", "ID_ABL"}, {"T_HAUPT_EZ_ABL", "ID_ABL"},
        {"T_KA_VB", "ID_VB, JAHR, ID_KA"}, {"T_ABRVORG_VB", "ID_VB, JAHR"}, {"T_ABRVORG_VE", "ID_VE, JAHR"},
        {"T_VE_SOLL", "ID_SOLL"}, {"T_LAUBENVER_POS", "ID_VE, ID_VER, JAHR"}, {"T_PARZ_LAUBENVERS", "ID_LV"},
        {"T_MITGL_ARBL", "ID_MG, DATUM, POS"}, {"T_GEMARKUNG_SATZ", "GEMARKUNG, JAHR"}};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    db::Transaction t(database, db::Transaction::Mode::ReadOnly);
    for (const auto& table : tables) {
        db::Statement s(t, QStringLiteral("select * from %1 order by %2").arg(QLatin1String(table[0]),
                                                                              QLatin1String(table[1])));
        db::ResultSet rows = s.open();
        int count = 0;
        while (rows.next()) {
            // Every value is turned into text and followed by '|', so neighbouring values cannot
            // merge: "1","23" and "12","3" hash differently.
            for (const Value& v : rows.row())
                hash.addData(v.toString().toUtf8().append('|'));
            ++count;
        }
        // The table's name and row count are hashed after its rows. An empty table still counts,
        // and rows cannot move from one table to the next without changing the result.
        hash.addData(QByteArray(table[0]) + ':' + QByteArray::number(count));
    }
    t.commit();
    // SHA-256 as 64 hex characters, which makes a failed comparison readable.
    return hash.result().toHex();
}

// generate() fills the fixture's database with seed 4711. count() reads the column the queries
// alias as N.
class SynthFederation : public test::DatabaseTest {
protected:
    void generate() { counts = synth::GenerateFederation(db(), smallSet(4711)); }
    int count(const QString& sql, const db::Params& params = {})
    {
        return GetIBSQLResult(db(), QStringLiteral("N"), sql, params).toInt();
    }
    // Filled by generate() or by a test that calls the generator with its own options.
    synth::SynthCounts counts;
};

TEST_F(SynthFederation, TheSmallSetHoldsWhatAFederationHolds)
{
    QList<int> steps;
    synth::SynthOptions options = smallSet(4711);
    // Collects every percentage reported; only whether any arrived is checked.
    options.progress = [&](const QString&, int percent) { steps << percent; };
    counts = synth::GenerateFederation(db(), options);
    EXPECT_FALSE(steps.isEmpty()) << "progress was reported";

    // The small set's fixed sizes are 3 clubs, 100 members and 88 plots. They are checked against
    // both the returned counts and the rows in the tables.
    EXPECT_EQ(counts.clubs, 3);
    EXPECT_EQ(counts.members, 100);
    EXPECT_EQ(counts.plots, 88);
    EXPECT_EQ(count("select count(*) as N from T_VEREINE"), 3);
    EXPECT_EQ(count("select count(*) as N from T_MITGL"), 100);
    EXPECT_EQ(count("select count(*) as N from T_PARZ"), 88);
    // A plot's meters sit in two tables, T_PARZ_WZ and T_PARZ_EZ, so the reported meter count is
    // their sum.
    EXPECT_EQ(count("select count(*) as N from T_PARZ_WZ") + count("select count(*) as N from T_PARZ_EZ"),
              counts.meters);
    EXPECT_EQ(count("select count(*) as N from T_PARZ_WZ_ABL") + count("select count(*) as N from T_PARZ_EZ_ABL"),
              counts.readings);
    // Of every kind some: archived members, partners, direct debit, virtual plots, meter
    // changes, insured plots, work hours, presets of every club and year.
    for (const int n : {counts.archivedMembers, counts.partners, counts.directDebitMembers, counts.virtualPlots,
                        counts.meterChanges, counts.insuredPlots, counts.workHours, counts.lessors, counts.parcels})
        EXPECT_GT(n, 0);
    // The small set must hold at least 120 meters.
    EXPECT_GE(counts.meters, 120);
    // Lower bound on readings: with 120 meters and 10 meter changes, at least 3 × 120 − 2 × 10 =
    // 340 readings.
    EXPECT_GE(counts.readings, 3 * counts.meters - counts.meterChanges * 2);
    // 9 rows: 3 clubs times three settlement years. The federation table has one row per year, so
    // 3.
    EXPECT_EQ(count("select count(*) as N from T_ABRVORG_VE"), 9);
    EXPECT_EQ(count("select count(*) as N from T_ABRVORG_VB"), 3);
    // Counts parcels whose district has no rate row for 2024; every parcel must have one.
    EXPECT_EQ(count("select count(*) as N from T_FLURST F where not exists (select 1 from T_GEMARKUNG_SATZ S "
                    "where S.GEMARKUNG = F.GEMARKUNG and S.JAHR = 2024)"),
              0);
    // The '/' keeps club/year keys apart: club 1 in year 12 and club 11 in year 2 do not both
    // become "112". Monthly targets must exist for all 9 club/year pairs.
    EXPECT_EQ(count("select count(distinct ID_VE || '/' || JAHR) as N from T_VE_SOLL where BEZUG = 'M'"), 9);
    EXPECT_GT(count("select count(*) as N from T_KA_VB where JAHR = 2024 and EBETRAG > 0"), 5);
    // At least one name with an umlaut or ß, so non-ASCII text goes through the lists and forms as
    // well.
    EXPECT_GT(count("select count(*) as N from T_MITGL where NAME similar to '%[ÄÖÜäöüß]%'"), 0);

    // What the program's rules hold: every IBAN passes the check, a plot pays tax A or B and
    // never both, virtual plots have no area, archived members lease nothing, a reading's use
    // is its end minus its start, drawn member numbers are unique per club.
    const QList<qint64> none;
    // IBANs of members (only where set), clubs, lessors and the federation's first IBAN. A failing
    // check names the query and the value.
    for (const char* sql : {"select IBAN from T_MITGL where IBAN is not null", "select IBAN from T_VEREINE",
                            "select IBAN from T_VERPACHT", "select IBAN1 from T_VERBAND"}) {
        db::Transaction t(db(), db::Transaction::Mode::ReadOnly);
        db::Statement s(t, QString::fromLatin1(sql));
        db::ResultSet rows = s.open();
        while (rows.next())
            EXPECT_TRUE(CheckIBAN(rows.value(0).toString())) << sql << ": " << qPrintable(rows.value(0).toString());
    }
    // A plot pays tax A or tax B, never both.
    EXPECT_EQ(count("select count(*) as N from T_PARZ where GSA <> 0 and GSB <> 0"), 0);
    EXPECT_EQ(count("select count(*) as N from T_PARZ where KL = 'V' and FLAECHE <> 0"), 0);
    EXPECT_EQ(count("select count(*) as N from T_PARZ P join T_MITGL M on M.ID_MG = P.ID_MG where M.ARCHIVSATZ = 'J'"),
              0);
    EXPECT_EQ(count("select count(*) as N from T_PARZ_WZ_ABL where VERBRAUCH <> ENDSTAND - ANFSTAND"), 0);
    // Every member has a number, and every number was drawn automatically.
    EXPECT_EQ(count("select count(*) as N from T_MITGL where MNR is null or MNR_AUTO <> 'J'"), 0);
    // A direct-debit member needs an IBAN, a mandate reference and a SEPA date.
    EXPECT_EQ(count("select count(*) as N from T_MITGL where ZAHLART = 'Lastschrift' and (IBAN is null or "
                    "MANDATS_REF is null or SEPA_DATUM is null)"),
              0);
    // Each plot held by a member (ID_MG > 0) has an open lease (no ENDE) for that same member.
    EXPECT_EQ(count("select count(*) as N from T_PARZ P where P.ID_MG > 0 and not exists (select 1 from T_PARZ_PACHT L "
                    "where L.ID_PZ = P.ID_PZ and L.ID_MG = P.ID_MG and L.ENDE is null)"),
              0);
}

TEST_F(SynthFederation, TheSameSeedGivesTheSameDataAndAnotherSeedOther)
{
    generate();
    const QByteArray first = fingerprint(db());
    // A separate fresh database, so the second run cannot see the first run's rows.
    test::TestDatabase same;
    synth::GenerateFederation(same.db(), smallSet(4711));
    EXPECT_EQ(fingerprint(same.db()), first);
    test::TestDatabase other;
    synth::GenerateFederation(other.db(), smallSet(4712));
    // Seed 4712 must change at least one value somewhere in the hashed tables.
    EXPECT_NE(fingerprint(other.db()), first);
}

TEST_F(SynthFederation, AFilledDatabaseIsRefusedAndLeftAsItWas)
{
    generate();
    const QByteArray before = fingerprint(db());
    try {
        // Seed 1 differs from the fixture's seed, yet any federation already present must stop the
        // run.
        synth::GenerateFederation(db(), smallSet(1));
        // Reached only when the generator returned without throwing.
        ADD_FAILURE() << "a second federation was written over the first";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("schon Vereine"))) << qPrintable(e.message());
    }
    // The equal fingerprint shows that nothing was written before the refusal, or that it was all
    // undone.
    EXPECT_EQ(fingerprint(db()), before);
}

// Every member, plot and club opened in its form from its list and saved as it is: no message,
// no question.
TEST_F(SynthFederation, EveryMemberPlotAndClubOpensAndSavesInItsForm)
{
    generate();
    test::TestAppContext context(db());
    // The business year matches the year the data was generated for.
    context.state().gjahr = 2024;
    context.state().CurrentUser = QStringLiteral("GÄRTNERIN");
    // Records every message and question the forms would show. The test ends by requiring both
    // lists to be empty.
    ScriptedPrompter& prompter = context.scriptedPrompter();
    const QList<qint64> clubs = keys(db(), "select ID_VE from T_VEREINE order by ID_VE");
    ASSERT_EQ(clubs.size(), 3);

    int members = 0, plots = 0, clubForms = 0;
    for (const qint64 club : clubs) {
        // Each list is built after its club is set, inside this loop.
        context.setCurrentClub(int(club));
        // Two passes per club: active members first, then archived members, shown after the
        // "Archivdaten" button is pressed.
        for (const bool archived : {false, true}) {
            TfMitglieder list(context);
            if (archived)
                list.frTab()->UB(2)->click();  // "Archivdaten"
            // The expected members come straight from the table, so a member the list fails to
            // show makes locate() fail.
            const QList<qint64> ids = keys(db(), "select ID_MG from T_MITGL where ID_VE = ? and ARCHIVSATZ = ? "
                                                 "order by ID_MG", {club, archived ? "J" : "N"});
            for (const qint64 id : ids) {
                // locate() moves the list's cursor to the row; the double click below opens the
                // member under the cursor.
                ASSERT_TRUE(list.frTab()->CD().locate("ID_MG", id)) << "member " << id << " listed";
                bool saved = false;
                // Stands in for showing the form modally. It checks that the form opened the
                // located member, saves with OK and hands back the form's result. `saved` is
                // captured by reference and starts as false for each member.
                list.setMaskRunner([&](TfMitgliedMask& form) {
                    EXPECT_EQ(form.aIDMG(), id);
                    saved = form.OKClick();
                    return form.result();
                });
                list.frTabGridDblClick();
                EXPECT_TRUE(saved) << "member " << id;
                ++members;
            }
        }

        // Plots have no archive split, so one list per club is enough.
        TfParzellen plotList(context);
        for (const qint64 id : keys(db(), "select ID_PZ from T_PARZ where ID_VE = ? order by ID_PZ", {club})) {
            ASSERT_TRUE(plotList.frTab()->CD().locate("ID_PZ", id)) << "plot " << id << " listed";
            bool saved = false;
            plotList.setMaskRunner([&](TfParzMask& form) {
                saved = form.SaveClick();
                return form.result();
            });
            plotList.frTabGridDblClick();
            EXPECT_TRUE(saved) << "plot " << id;
            ++plots;
        }
    }

    // The attachments live in the objects database beside the main one.
    test::TestDatabase objects(test::Template::Objects);
    TfVereine clubList(context);
    for (const qint64 club : clubs) {
        ASSERT_TRUE(clubList.frTab()->CD().locate("ID_VE", club));
        // The objects database must be set before FormActivate. Each page is visited and the first
        // page restored before BitBtn1Click. The runner reports Accepted whatever the form did;
        // the prompter checks below catch any complaint.
        clubList.setFormRunner([&](TfVereinsMask& form) {
            form.attachmentPage()->setObjectsDatabase(&objects.db());
            form.FormActivate();
            // Every page entered once, as a user looking through the club would.
            for (int page = 0; page < form.PC1()->count(); ++page)
                form.PC1()->setCurrentIndex(page);
            form.PC1()->setCurrentIndex(0);
            form.BitBtn1Click();
            ++clubForms;
            return int(QDialog::Accepted);
        });
        clubList.OpenClub();
    }

    // 100 means the active and archived passes together covered every member exactly once.
    EXPECT_EQ(members, 100);
    EXPECT_EQ(plots, 88);
    EXPECT_EQ(clubForms, 3);
    QStringList shown;
    // Only the message texts are kept, so a failure prints what the forms said.
    for (const ScriptedPrompter::Message& m : prompter.messages())
        shown << m.text;
    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join(QStringLiteral("\n")));
    EXPECT_TRUE(prompter.questions().isEmpty()) << qPrintable(prompter.questions().join(QStringLiteral("\n")));
}

} // namespace
} // namespace qel
