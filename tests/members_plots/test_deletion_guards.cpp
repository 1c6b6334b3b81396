// Deleting plots and land parcels: refused, with the reason, while anything still depends on
// them, on every path (the lists, a statement of a table tool); nothing is left pointing at a
// row that is gone.

#include "ParcelsTestSupport.h"
#include "PlotsTestSupport.h"

#include "members_plots/DeletionGuards.h"
#include "members_plots/ui/TfFlurstuecke.h"
#include "members_plots/ui/TfParzellen.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/grid/ui/TfrTabG.h"

#include <QAction>

namespace qel {
namespace {

using Answer = Prompter::Answer;
using Kind = ScriptedPrompter::MessageKind;

// Runs one statement in its own unit of work, which skips the program's own check. It returns the
// user message of any exception, or an empty string when the statement succeeds.
QString refusal(db::Database& database, const QString& sql, const db::Params& params)
{
    try {
        UnitOfWork::run(database, [&](db::Transaction& t) { db::Statement(t, sql).execute(params); });
    } catch (const std::exception& e) {
        return userMessage(e);
    }
    return {};
}

class PlotDeletion : public test::PlotsTest {
protected:
    // Plot 1 has garden "12" and att "a", which gives the "12 a" in every refusal text.
    PlotDeletion() { plot(1, 1, "12", "a"); }
    int plots() { return count("select count(*) as ANZ from T_PARZ where ID_PZ = 1"); }
};

TEST_F(PlotDeletion, APlotIsDeletedOnlyWhenNothingDependsOnIt)
{
    const QString head = QStringLiteral("Die Parzelle 12 a kann nicht gelöscht werden; an ihr hängen noch: ");
    struct Case {
        const char* what;
        const char* setUp;
        const char* tearDown;
    };
    // Each case adds one dependant, checks, then removes it, so every case starts with a plot that
    // has no dependants. The member rows come from the base fixture.
    const Case cases[] = {
        {"Pachtverhältnisse (Pächterjournal)",
         "insert into T_PARZ_PACHT (ID_PZ, ID_MG, ID_VE, BEGINN, ENDE) values (1, (select min(ID_MG) from T_MITGL), 1, '2020-01-01', '2023-12-31')",
         "delete from T_PARZ_PACHT"},
        {"Wasserzähler", "insert into T_PARZ_WZ (ID_PZ, ZNUMMER) values (1, 'W-1')", "delete from T_PARZ_WZ"},
        {"Stromzähler", "insert into T_PARZ_EZ (ID_PZ, ZNUMMER) values (1, 'E-1')", "delete from T_PARZ_EZ"},
        {"Wasser-Ablesungen", "insert into T_PARZ_WZ_ABL (ID_ABL, ID_PZ, ZNUMMER, DATUM) values (1, 1, 'W-0', '2024-01-01')",
         "delete from T_PARZ_WZ_ABL"},
        {"Strom-Ablesungen", "insert into T_PARZ_EZ_ABL (ID_ABL, ID_PZ, ZNUMMER, DATUM) values (1, 1, 'E-0', '2024-01-01')",
         "delete from T_PARZ_EZ_ABL"},
        {"Laubenversicherungen", "insert into T_PARZ_LAUBENVERS (ID_LV, ID_PZ, JAHR) values (1, 1, 2024)",
         "delete from T_PARZ_LAUBENVERS"},
        {"Sollstellungen", "insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, ID_PZ) values (1, (select min(ID_MG) from T_MITGL), 2024, 1)",
         "delete from T_MG_SOLL"},
    };
    for (const Case& c : cases) {
        ExecuteIBSQL(db(), QString::fromLatin1(c.setUp));
        // For example: head + "Wasserzähler" + ".".
        const QString expected = head + QString::fromUtf8(c.what) + u'.';
        EXPECT_EQ(PlotDeletionBlocker(db(), 1), expected);
        // Past the program's own check: the database refuses with the same words.
        const QString refused = refusal(db(), "delete from T_PARZ where ID_PZ = 1", {});
        // Checked with contains, so the expected words only have to appear somewhere in the
        // database's message.
        EXPECT_TRUE(refused.contains(expected)) << c.what << "\n" << refused.toStdString();
        EXPECT_EQ(plots(), 1) << c.what;
        ExecuteIBSQL(db(), QString::fromLatin1(c.tearDown));
    }
    // Several at once are named together; the journal is no dependant.
    ExecuteIBSQL(db(), "insert into T_PARZ_WZ (ID_PZ, ZNUMMER) values (1, 'W-1')");
    ExecuteIBSQL(db(), "insert into T_PARZ_LAUBENVERS (ID_LV, ID_PZ, JAHR) values (1, 1, 2024)");
    // Both dependants are joined with ", " in one sentence ending in a full stop.
    EXPECT_EQ(PlotDeletionBlocker(db(), 1), head + "Wasserzähler, Laubenversicherungen.");
    ExecuteIBSQL(db(), "delete from T_PARZ_WZ");
    ExecuteIBSQL(db(), "delete from T_PARZ_LAUBENVERS");
    // A journal row is written for the plot, yet neither the check nor the database blocks the
    // delete.
    ExecuteIBSQL(db(), "execute procedure P_WRITE_PARZ_JOUR(1, 'C', 'G=12')");
    EXPECT_EQ(PlotDeletionBlocker(db(), 1), QString());
    EXPECT_EQ(refusal(db(), "delete from T_PARZ where ID_PZ = 1", {}), QString());
    EXPECT_EQ(plots(), 0);
}

TEST_F(PlotDeletion, ThePlotListKeepsARefusedPlotAndDeletesAFreeOne)
{
    // A second plot, without an att, with nothing depending on it.
    plot(2, 1, "13");
    ExecuteIBSQL(db(), "insert into T_PARZ_WZ (ID_PZ, ZNUMMER) values (1, 'W-1')");
    TfParzellen list(context);
    RecordSet& rows = list.frTab()->CD();
    QAction* remove = list.frTab()->navigatorAction("delete");
    const int shown = rows.rowCount();

    ASSERT_TRUE(rows.locate("ID_PZ", 1));
    // The confirmation question is answered Yes, so the refusal comes after the user confirms.
    prompter.expectQuestion(Answer::Yes);
    remove->trigger();
    EXPECT_EQ(prompter.lastMessage(),
              (ScriptedPrompter::Message{Kind::Error, "Die Parzelle 12 a kann nicht gelöscht werden; an ihr hängen noch: "
                                                      "Wasserzähler."}));
    EXPECT_EQ(plots(), 1);
    // A refused delete leaves the row shown, no pending change and no deletion ('D') journal
    // entry.
    EXPECT_EQ(rows.rowCount(), shown) << "the row stays in the list";
    EXPECT_FALSE(rows.hasChanges());
    EXPECT_EQ(count("select count(*) as ANZ from T_PARZ_JOUR where ID_PZ = 1 and ART = 'D'"), 0);

    ASSERT_TRUE(rows.locate("ID_PZ", 2));
    prompter.expectQuestion(Answer::Yes);
    remove->trigger();
    // The free plot is gone from the table and the list at once, and one 'D' journal line is
    // written for it.
    EXPECT_EQ(count("select count(*) as ANZ from T_PARZ where ID_PZ = 2"), 0);
    EXPECT_EQ(rows.rowCount(), shown - 1);
    EXPECT_EQ(count("select count(*) as ANZ from T_PARZ_JOUR where ID_PZ = 2 and ART = 'D'"), 1);
    // Both scripted Yes answers were used, one per delete attempt.
    EXPECT_TRUE(prompter.allAnswersUsed());
}

class ParcelDeletion : public test::ParcelsTest {};

TEST_F(ParcelDeletion, AParcelIsDeletedOnlyWhenNothingDependsOnIt)
{
    // TEILSTUECK '3' makes the head read "12 3".
    const qint64 parcel = insertParcel({1, 0, "12", "500"});
    ExecuteIBSQL(db(), "update T_FLURST set TEILSTUECK = '3' where ID_FL = ?", {parcel});
    const QString head = QStringLiteral("Das Flurstück 12 3 kann nicht gelöscht werden; an ihm hängen noch: ");
    struct Case {
        const char* what;
        const char* setUp;
        const char* tearDown;
    };
    const Case cases[] = {
        {"Parzellen", "insert into T_PARZ (ID_PZ, ID_VE, GARTEN, ID_FL) values (1, 1, '1', ?)", "delete from T_PARZ"},
        {"Pachtzinsverlauf", "insert into T_FLURST_PACHT (ID_FL, BEGINN, EPACHT) values (?, '2020-01-01', 0.3)",
         "delete from T_FLURST_PACHT"},
        {"Sollstellungen", "insert into T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_FL) values (1, 1, 2024, 'V', ?)",
         "delete from T_VE_SOLL"},
    };
    for (const Case& c : cases) {
        // Every set-up statement binds the parcel key at its one placeholder.
        ExecuteIBSQL(db(), QString::fromLatin1(c.setUp), {parcel});
        const QString expected = head + QString::fromUtf8(c.what) + u'.';
        EXPECT_EQ(ParcelDeletionBlocker(db(), parcel), expected);
        EXPECT_TRUE(refusal(db(), "delete from T_FLURST where ID_FL = ?", {parcel}).contains(expected)) << c.what;
        EXPECT_EQ(count("select count(*) as N from T_FLURST where ID_FL = ?", {parcel}), 1) << c.what;
        ExecuteIBSQL(db(), QString::fromLatin1(c.tearDown));
    }
    EXPECT_EQ(ParcelDeletionBlocker(db(), parcel), QString());
    EXPECT_EQ(refusal(db(), "delete from T_FLURST where ID_FL = ?", {parcel}), QString());
}

TEST_F(ParcelDeletion, TheParcelListKeepsAParcelWithPlots)
{
    const qint64 parcel = insertParcel({1, 0, "12", "500"});
    const qint64 bare = insertParcel({1, 0, "13", "80"});
    ExecuteIBSQL(db(), "insert into T_PARZ (ID_PZ, ID_VE, GARTEN, ID_FL) values (1, 1, '1', ?)", {parcel});
    TfFlurstuecke list(context);
    RecordSet& rows = list.frTab()->CD();
    QAction* remove = list.frTab()->navigatorAction("delete");
    ASSERT_TRUE(rows.locate("ID_FL", parcel));
    prompter.expectQuestion(Answer::Yes);
    remove->trigger();
    // The list's message reads "12" alone because this parcel has no TEILSTUECK.
    EXPECT_EQ(prompter.lastMessage(),
              (ScriptedPrompter::Message{Kind::Error, "Das Flurstück 12 kann nicht gelöscht werden; an ihm hängen noch: "
                                                      "Parzellen."}));
    EXPECT_TRUE(rows.locate("ID_FL", parcel)) << "the row stays in the list";
    EXPECT_FALSE(rows.hasChanges());

    ASSERT_TRUE(rows.locate("ID_FL", bare));
    prompter.expectQuestion(Answer::Yes);
    remove->trigger();
    // The deletion of the bare parcel is applied through ApplyPendingUpdates before the rows are
    // counted.
    EXPECT_TRUE(list.frTab()->ApplyPendingUpdates());
    EXPECT_EQ(count("select count(*) as N from T_FLURST where ID_FL = ?", {bare}), 0);
    EXPECT_EQ(count("select count(*) as N from T_FLURST where ID_FL = ?", {parcel}), 1);
    EXPECT_TRUE(prompter.allAnswersUsed());
}

} // namespace
} // namespace qel
