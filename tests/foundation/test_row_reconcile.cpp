// Writing a list's changes row by row: a row the database refuses is decided alone (corrected
// and written again, skipped, dropped, or the whole write cancelled) while the others are
// written; a conflict with a second seat through the server.

#include "TestDatabase.h"
#include "TestInstallation.h"

#include "foundation/dataset/ClientDataSet.h"
#include "foundation/dataset/RowReconcile.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"

using namespace qel;

namespace {

// Fixture whose table T_RC holds three rows, with a check that rejects negative amounts; any
// message shown during a test goes to the scripted prompter instead of a dialog.
class RowReconcile : public qel::test::DatabaseTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ExecuteIBSQL(db(), "create table T_RC (ID integer not null primary key, NAME varchar(20), "
                                       "BETRAG numeric(18,4) check (BETRAG >= 0))"));
        // Rows 1 to 3 start as 'Zeile n' with amount n.
        for (int id = 1; id <= 3; ++id)
            ASSERT_TRUE(ExecuteIBSQL(db(), "insert into T_RC values (?, ?, ?)",
                                     {id, QStringLiteral("Zeile %1").arg(id), Money::fromInt(id)}));
    }

    std::unique_ptr<RecordSet> open(db::Database& database)
    {
        // Ordered by ID so the set's rows follow the table order the expectations use.
        return CreateIBClientDataSet(database, QStringLiteral("select ID, NAME, BETRAG from T_RC order by ID"));
    }

    // Three changed rows; the second one's amount breaks the check.
    void changeThree(RecordSet& set)
    {
        for (int id = 1; id <= 3; ++id) {
            ASSERT_TRUE(set.locate(QStringLiteral("ID"), id));
            set.edit();
            set.setValue(QStringLiteral("NAME"), QStringLiteral("Neu %1").arg(id));
            // Row 2 gets -5, which the check refuses; rows 1 and 3 get 10 and 30.
            set.setValue(QStringLiteral("BETRAG"), id == 2 ? Money::fromInt(-5) : Money::fromInt(10 * id));
            set.post();
        }
    }

    // Reads the committed table in its own read-only transaction, one 'ID|NAME|BETRAG' string per
    // row, so tests see the database and not the set.
    QStringList rows()
    {
        QStringList result;
        db::Transaction t(db(), db::Transaction::Mode::ReadOnly);
        db::Statement s(t, QStringLiteral("select ID, NAME, BETRAG from T_RC order by ID"));
        db::ResultSet r = s.open();
        while (r.next())
            result << r.value(0).toString() + u'|' + r.value(1).toString() + u'|' + r.value(2).toString();
        t.commit();
        return result;
    }

    ScriptedPrompter m_prompter;
    // Declared after m_prompter, so the prompter exists when the scope takes it and is still alive
    // when the scope ends.
    ScopedPrompter m_scope{m_prompter};
};

TEST_F(RowReconcile, EachChoiceForTheRefusedRowOfThree)
{
    // Same key and name as the refused row; the amount arrives as the text 7,50 and the table then
    // shows 7,5.
    const VarArray corrected{2, QStringLiteral("Neu 2"), QStringLiteral("7,50")};
    // Retry writes the correction; skip leaves row 2 unwritten and still logged, so the write is
    // incomplete; drop discards row 2's change and restores its loaded values; cancel writes
    // nothing and keeps all three changes.
    const struct {
        const char* name;
        RowDecision decision;
        QStringList table;
        int logged;          // rows still changed in the set afterwards
        QString secondName;  // the set's row 2 afterwards
        bool complete;
    } cases[] = {
        {"retry", {RowAction::Retry, corrected}, {"1|Neu 1|10", "2|Neu 2|7,5", "3|Neu 3|30"}, 0, "Neu 2", true},
        {"skip", {RowAction::Skip, {}}, {"1|Neu 1|10", "2|Zeile 2|2", "3|Neu 3|30"}, 1, "Neu 2", false},
        {"drop", {RowAction::Drop, {}}, {"1|Neu 1|10", "2|Zeile 2|2", "3|Neu 3|30"}, 0, "Zeile 2", true},
        {"cancel", {RowAction::Cancel, {}}, {"1|Zeile 1|1", "2|Zeile 2|2", "3|Zeile 3|3"}, 3, "Neu 2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case restores the table first, since the previous case committed changes.
        ASSERT_TRUE(ExecuteIBSQL(db(), "update T_RC set NAME = 'Zeile ' || ID, BETRAG = ID"));
        auto set = open(db());
        changeThree(*set);
        int asked = 0;
        // The expectations inside the decider check what it is shown: the changed row, its
        // original values and the message heading.
        const RowByRowResult result = applyUpdatesRowByRow(db(), QStringLiteral("T_RC"), *set, [&](const RefusedRow& row) {
            ++asked;
            EXPECT_EQ(row.kind, ResolveError::Kind::Failed);
            EXPECT_EQ(row.change.status, RecordSet::RowStatus::Modified);
            EXPECT_EQ(row.change.values[0].toInt(), 2);
            EXPECT_EQ(row.change.values[2].toMoney(), Money::fromInt(-5));
            EXPECT_EQ(row.change.original[1].toString(), "Zeile 2");
            EXPECT_TRUE(row.message.startsWith("Der Datensatz konnte nicht gespeichert werden:\n")) << row.message.toStdString();
            return c.decision;
        });
        // Rows 1 and 3 are written without asking, so the decider runs exactly once.
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(result.complete(), c.complete);
        EXPECT_EQ(result.cancelled, c.decision.action == RowAction::Cancel);
        EXPECT_EQ(rows(), c.table);
        EXPECT_EQ(set->changeCount(), c.logged);
        ASSERT_TRUE(set->locate(QStringLiteral("ID"), 2));
        EXPECT_EQ(set->value(QStringLiteral("NAME")).toString(), c.secondName);
        // What the set holds as loaded is what the table holds now (a later write finds its rows).
        if (c.decision.action != RowAction::Cancel && c.decision.action != RowAction::Skip) {
            EXPECT_NO_THROW(set->applyUpdates());
        }
    }
    // The row-by-row path reports refusals through the decider only, never through the prompter.
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

TEST_F(RowReconcile, ASkippedRowIsWrittenLaterAndACorrectionTheDatabaseRefusesIsAskedAgain)
{
    auto set = open(db());
    changeThree(*set);
    // Skipping row 2 writes rows 1 and 3 and leaves only row 2 logged.
    applyUpdatesRowByRow(db(), "T_RC", *set, [](const RefusedRow&) { return RowDecision{RowAction::Skip, {}}; });
    ASSERT_EQ(set->changeCount(), 1);

    // A correction that still breaks the check, then one that cannot be read, then a good one.
    QStringList reasons;
    const QString tries[] = {"-1", "abc", "3"};
    int turn = 0;
    const RowByRowResult result = applyUpdatesRowByRow(db(), "T_RC", *set, [&](const RefusedRow& row) {
        reasons << row.message;
        return RowDecision{RowAction::Retry, {row.change.values[0], row.change.values[1], tries[turn++]}};
    });
    EXPECT_TRUE(result.complete());
    // The first call answers the skipped -5, the second the refused -1, the third the unreadable
    // abc; then 3 is accepted.
    EXPECT_EQ(turn, 3);
    ASSERT_EQ(reasons.size(), 3);
    EXPECT_TRUE(reasons[2].contains("BETRAG")) << reasons[2].toStdString();  // "abc" is no amount
    EXPECT_EQ(rows(), (QStringList{"1|Neu 1|10", "2|Neu 2|3", "3|Neu 3|30"}));
    EXPECT_EQ(set->changeCount(), 0);
}

TEST_F(RowReconcile, RefusedInsertionsAndDeletions)
{
    // A child row referring to row 1 makes deleting row 1 fail on the foreign key.
    ASSERT_TRUE(ExecuteIBSQL(db(), "create table T_RC_KIND (ID integer not null primary key, "
                                   "RC integer references T_RC (ID))"));
    ASSERT_TRUE(ExecuteIBSQL(db(), "insert into T_RC_KIND values (1, 1)"));
    auto set = open(db());
    ASSERT_TRUE(set->locate(QStringLiteral("ID"), 1));
    set->deleteRow();  // refused: a row of T_RC_KIND refers to it
    set->append();
    set->setValue(QStringLiteral("ID"), 3);  // refused: the key is taken
    set->setValue(QStringLiteral("NAME"), QStringLiteral("Neu"));
    set->post();
    std::vector<RecordSet::RowStatus> asked;
    // The deletion is dropped; the insertion is retried under the free key 4 with its name and
    // unset amount.
    const RowByRowResult result = applyUpdatesRowByRow(db(), "T_RC", *set, [&](const RefusedRow& row) {
        asked.push_back(row.change.status);
        if (row.change.status == RecordSet::RowStatus::Deleted)
            return RowDecision{RowAction::Drop, {}};
        return RowDecision{RowAction::Retry, {4, row.change.values[1], row.change.values[2]}};
    });
    // The refused deletion is decided before the refused insertion.
    EXPECT_EQ(asked, (std::vector<RecordSet::RowStatus>{RecordSet::RowStatus::Deleted, RecordSet::RowStatus::Inserted}));
    EXPECT_TRUE(result.complete());
    // Row 1 stays, and row 4 has an empty amount because BETRAG was never set.
    EXPECT_EQ(rows(), (QStringList{"1|Zeile 1|1", "2|Zeile 2|2", "3|Zeile 3|3", "4|Neu|"}));
    EXPECT_EQ(set->changeCount(), 0);
    EXPECT_EQ(set->rowCount(), 4);  // the dropped deletion brought row 1 back
    EXPECT_GE(set->find({QStringLiteral("ID")}, {1}), 0);
}

TEST_F(RowReconcile, ApplyCDSUpdatesGoesRowByRowOnlyWithADecider)
{
    // Without one: all or nothing, the refusal shown as an error.
    auto set = open(db());
    changeThree(*set);
    // With no decider the write is all or nothing: row 1 stays unchanged, all three changes stay
    // logged, and one message is shown.
    EXPECT_FALSE(ApplyCDSUpdates(set.get()));
    EXPECT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(rows()[0], "1|Zeile 1|1");
    EXPECT_EQ(set->changeCount(), 3);

    // With one: skipped rows make the write fail (a closing list keeps them) and are told.
    ScopedRowDecider decider([](const RefusedRow&) { return RowDecision{RowAction::Skip, {}}; });
    // Cleared so the count below covers only the second write; the decider installed above stays
    // active until the end of the test.
    m_prompter.clear();
    EXPECT_FALSE(ApplyCDSUpdates(set.get()));
    ASSERT_EQ(m_prompter.messages().size(), 1);
    // Skipped rows are reported once, as information rather than as an error.
    EXPECT_EQ(m_prompter.lastMessage().kind, ScriptedPrompter::MessageKind::Information);
    EXPECT_TRUE(m_prompter.lastMessage().text.contains("übersprungene Zeile")) << m_prompter.lastMessage();
    EXPECT_EQ(rows()[0], "1|Neu 1|10");
    EXPECT_EQ(set->changeCount(), 1);
}

TEST_F(RowReconcile, ARowAnotherSeatChangedIsAConflictOfItsOwn)
{
    // Runs only when a server address is configured, because two separate attachments are needed.
    if (test::serverAddress().isEmpty())
        GTEST_SKIP() << "Kein Firebird-Server (QEL_TEST_SERVER leer): der Mehrplatz-Fall wird übersprungen.";
    // The fixture's own attachment is released so that both seats attach through the server.
    db().detach();
    db::Database first, second;
    for (db::Database* seat : {&first, &second}) {
        test::attachThroughServer(*seat, m_database.path());
    }
    auto set = open(first);
    for (int id : {1, 3}) {
        ASSERT_TRUE(set->locate(QStringLiteral("ID"), id));
        set->edit();
        set->setValue(QStringLiteral("NAME"), QStringLiteral("Platz 1"));
        set->post();
    }
    // The second seat commits a change to row 3 after the first seat loaded it, which makes row 3
    // stale for the first seat while row 1 is not.
    ASSERT_TRUE(ExecuteIBSQL(second, "update T_RC set NAME = 'Platz 2' where ID = 3"));

    std::vector<ResolveError::Kind> kinds;
    const RowByRowResult result = applyUpdatesRowByRow(first, "T_RC", *set, [&](const RefusedRow& row) {
        kinds.push_back(row.kind);
        return RowDecision{RowAction::Skip, {}};
    });
    // Only row 3 is refused, and as Stale rather than Failed; row 1 is written.
    EXPECT_EQ(kinds, (std::vector<ResolveError::Kind>{ResolveError::Kind::Stale}));
    EXPECT_FALSE(result.complete());
    const auto name = [&](int id) {
        return GetIBSQLResult(second, "NAME", "select NAME from T_RC where ID = ?", {id}).toString();
    };
    EXPECT_EQ(name(1), "Platz 1");
    EXPECT_EQ(name(3), "Platz 2");  // the other seat's change stays
    // The skipped row 3 remains logged in the set.
    EXPECT_EQ(set->changeCount(), 1);
}

} // namespace
