// The member list's rules against a real database, without the window: the list select,
// new members, the single status V, archiving and deletion, and the change journal lines.

#include "MembersTestSupport.h"

#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/ClientDataSet.h"
#include "members_plots/JournaledProvider.h"
#include "members_plots/MemberListData.h"
#include "members_plots/MemberMessages.h"
#include "members_plots/MemberQueries.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

using Answer = Prompter::Answer;
using Kind = ScriptedPrompter::MessageKind;

// openList builds the list dataset the way the member window does, and reopen rebuilds the select
// after the club or the list flags change.
class MemberList : public test::MembersTest {
protected:
    // The list's dataset as the window has it: the list select with its provider and rules.
    void openList()
    {
        // The update callback applies the dataset's cached changes. The data object is attached to
        // the provider before the select is built, then the provider goes to the set, and only
        // then is the set opened.
        data = std::make_unique<MemberListData>(context, set, [this] { return ApplyCDSUpdates(&set); });
        auto provider = std::make_unique<JournaledProvider>(db(), "T_MITGL", "V_TAB_MITGL", "ID_MG");
        data->attachTo(*provider);
        const ListQuery q = data->listQuery();
        provider->setSql(q.sql, q.params);
        set.setProvider(std::move(provider));
        set.open();
    }
    // The select is rebuilt from the current club, alle and archivMode, so each must be set before
    // this call. The cast relies on openList having installed the JournaledProvider.
    void reopen()
    {
        const ListQuery q = data->listQuery();
        static_cast<SqlProvider*>(set.provider())->setSql(q.sql, q.params);
        set.refresh();
    }
    // The names are sorted so that a case does not depend on the order the select returns.
    QStringList names()
    {
        QStringList result;
        for (int row = 0; row < set.rowCount(); ++row)
            result << set.value(row, set.fieldIndex("NAME")).toString();
        result.sort();
        return result;
    }
    // Moves the cursor to the member and returns false when the current select did not load that
    // member.
    bool go(qint64 id) { return set.locate("ID_MG", id); }

    RecordSet set;
    // Tests reset data to null and call openList again, so that a setting changed in between
    // applies to a fresh MemberListData.
    std::unique_ptr<MemberListData> data;
};

TEST_F(MemberList, TheListShowsTheClubAllClubsOrTheArchive)
{
    insertMember({1, "Amsel", "Anna"});
    insertMember({1, "Buchfink", "Bert", 0, {{"ARCHIVSATZ", "J"}}});
    insertMember({2, "Crusoe", "Carla"});
    insertMember({2, "Dohle", "Dora", 0, {{"ARCHIVSATZ", "J"}}});
    // Elster shows that a null flag counts as current: she appears in every case without archiv
    // and in none with it.
    insertMember({1, "Elster", "Emil", 0, {{"ARCHIVSATZ", Value()}}});  // no flag: a current member

    struct Case {
        int club;
        bool alle;
        bool archiv;
        QStringList expected;
    };
    // Clubs 0 and -1 act like alle and list every club. archiv lists only archived members, of the
    // club or, together with alle, of all clubs.
    const Case cases[] = {
        {1, false, false, {"Amsel", "Elster"}},
        {2, false, false, {"Crusoe"}},
        {1, true, false, {"Amsel", "Crusoe", "Elster"}},
        {0, false, false, {"Amsel", "Crusoe", "Elster"}},
        {-1, false, false, {"Amsel", "Crusoe", "Elster"}},
        {1, false, true, {"Buchfink"}},
        {2, true, true, {"Buchfink", "Dohle"}},
    };
    context.setCurrentClub(1);
    openList();
    for (const Case& c : cases) {
        context.setCurrentClub(c.club);
        data->alle = c.alle;
        data->archivMode = c.archiv;
        reopen();
        EXPECT_EQ(names(), c.expected) << c.club << " alle=" << c.alle << " archiv=" << c.archiv;
    }
    data->archivMode = false;
    reopen();
    // Key 1000 is Amsel, the first member inserted. VEREIN comes from the list view and is
    // read-only, like the key.
    ASSERT_TRUE(go(1000));
    EXPECT_EQ(set.value("VEREIN").toString(), "KGV Sonnenschein");
    EXPECT_TRUE(set.field("ID_MG").readOnly);
    EXPECT_TRUE(set.field("VEREIN").readOnly);
    EXPECT_FALSE(set.field("NAME").readOnly);
}

// A new member gets key 1003, the next after the three inserted. Its member number is drawn at
// post as the highest in club 1 plus one, archived members included: max(7, 41) + 1 = 42, while
// club 2's 90 is ignored.
TEST_F(MemberList, ANewMemberGetsKeyClubDefaultsAndTheNextNumberOfItsClub)
{
    insertMember({1, "Amsel", "Anna", 7});
    insertMember({1, "Buchfink", "Bert", 41, {{"ARCHIVSATZ", "J"}}});  // archived numbers count
    insertMember({2, "Crusoe", "Carla", 90});
    openList();

    ASSERT_TRUE(data->newMember());
    EXPECT_EQ(set.state(), RecordSet::State::Insert);
    const qint64 id = set.value("ID_MG").toInt64();
    EXPECT_EQ(id, 1003);
    EXPECT_EQ(set.value("ID_VE").toInt(), 1);
    EXPECT_TRUE(set.value("MNR").isEmpty()) << "drawn when the member is saved";
    for (auto [field, value] : {std::pair{"STATUS", "A"}, {"ARCHIVSATZ", "N"}, {"BBEFREIT", "N"},
                                {"ZAHLART", "Überweisung"}, {"ZAHLUNGSMODUS", "J"}, {"UNFALLV", "J"},
                                {"HAFTPFLICHTV", "N"}, {"RECHTSSCHUTZV", "N"}})
        EXPECT_EQ(set.value(field).toString(), value) << field;

    set.setValue("NAME", "Zeisig");
    set.setValue("VORNAME", "Zora");
    // post writes the row at once, so changeCount is 0 without applyUpdates, and the journal line
    // already shows the drawn number.
    set.post();
    EXPECT_EQ(column(id, "NAME").toString(), "Zeisig") << "written at once";
    EXPECT_EQ(column(id, "MNR").toInt(), 42);
    EXPECT_EQ(set.value("MNR").toInt(), 42);
    EXPECT_EQ(set.changeCount(), 0);
    EXPECT_EQ(journal(), QStringList{"I|1003|Zeisig, Zora, MNR=42"});
    EXPECT_EQ(data->lastSavedMember(), id);
}

TEST_F(MemberList, WithoutCurrentClubNoMemberIsMadeAndNumbersCanBeSwitchedOff)
{
    // With club 0 newMember refuses, shows ChooseClubFirst and appends nothing.
    openList();
    context.setCurrentClub(0);
    EXPECT_FALSE(data->newMember());
    EXPECT_EQ(prompter.lastMessage().text, MemberMessages::ChooseClubFirst);
    EXPECT_EQ(set.rowCount(), 0);

    context.setCurrentClub(2);
    // With AUTOMNR off no number is drawn, neither in the dataset nor in the table.
    setSetting("AUTOMNR", false);
    data = nullptr;
    openList();
    ASSERT_TRUE(data->newMember());
    EXPECT_EQ(set.value("ID_VE").toInt(), 2);
    set.setValue("NAME", "Zeisig");
    set.post();
    EXPECT_TRUE(set.value("MNR").isEmpty());
    EXPECT_TRUE(column(set.value("ID_MG").toInt64(), "MNR").isEmpty());

    // A number typed in is kept as typed, also one the club has already.
    setSetting("AUTOMNR", true);
    // Amsel already holds 7 in club 2, so a typed 7 proves that duplicates are not checked.
    insertMember({2, "Amsel", "Anna", 7});
    data = nullptr;
    openList();
    ASSERT_TRUE(data->newMember());
    set.setValue("NAME", "Buchfink");
    set.setValue("MNR", 7);
    set.post();
    EXPECT_EQ(column(set.value("ID_MG").toInt64(), "MNR").toInt(), 7);
}

TEST_F(MemberList, AFailingKeyQueryIsAnError)
{
    db::Database closed;
    // A default-constructed Database stands for a closed connection here; the key query must throw
    // Error and not return a value.
    EXPECT_THROW(NextMemberId(closed), Error);
}

// The check for V runs over the whole database, including archived members, which the list has not
// loaded.
TEST_F(MemberList, StatusVIsHeldByOneMemberOfTheClubInTheWholeDatabase)
{
    const qint64 chair = insertMember({1, "Amsel", "Anna", 1, {{"STATUS", "V"}, {"ARCHIVSATZ", "J"}}});
    const qint64 other = insertMember({1, "Buchfink", "Bert", 2});
    const qint64 elsewhere = insertMember({2, "Crusoe", "Carla", 3});
    openList();  // current members of club 1: the chair is archived and not loaded

    ASSERT_TRUE(go(other));
    set.edit();
    set.setValue("STATUS", "v");
    // post throws Abort, shows StatusVOnce and restores STATUS to A, the status insertMember
    // gives, leaving the row in edit state for cancel.
    EXPECT_THROW(set.post(), Abort);
    EXPECT_EQ(prompter.lastMessage(), (ScriptedPrompter::Message{Kind::Error, MemberMessages::StatusVOnce}));
    EXPECT_EQ(set.value("STATUS").toString(), "A") << "the old status is back";
    set.cancel();

    // Another club may have its own; a lower-case v is stored upper-case.
    context.setCurrentClub(2);
    reopen();
    ASSERT_TRUE(go(elsewhere));
    set.edit();
    set.setValue("STATUS", "v");
    set.post();
    EXPECT_EQ(column(elsewhere, "STATUS").toString(), "V");

    // The holder itself saves without a change of status.
    ExecuteIBSQL(db(), "update T_MITGL set ARCHIVSATZ='N' where ID_MG=?", {chair});
    context.setCurrentClub(1);
    reopen();
    // The chair is un-archived directly in the table and saves another field while keeping V; her
    // own V does not block her.
    ASSERT_TRUE(go(chair));
    set.edit();
    set.setValue("BERUF", "Gärtnerin");
    set.post();
    EXPECT_EQ(column(chair, "BERUF").toString(), "Gärtnerin");
}

TEST_F(MemberList, TheFirstDeleteArchivesTheSecondDeletesAndPlotsBlockBoth)
{
    const qint64 holder = insertMember({1, "Amsel", "Anna", 1});
    const qint64 plain = insertMember({1, "Buchfink", "Bert", 2});
    insertPlot(1, 1, holder, "12", "a");
    openList();

    // A member holding a plot can be neither archived nor deleted: deleteCurrent returns false
    // with PlotHeld and ARCHIVSATZ stays N.
    ASSERT_TRUE(go(holder));
    EXPECT_FALSE(data->deleteCurrent());
    EXPECT_EQ(prompter.lastMessage(), (ScriptedPrompter::Message{Kind::Error, MemberMessages::PlotHeld}));
    EXPECT_EQ(column(holder, "ARCHIVSATZ").toString(), "N");

    ASSERT_TRUE(go(plain));
    // Outside the archive, delete only sets ARCHIVSATZ to J and returns false, because the row
    // still exists.
    EXPECT_FALSE(data->deleteCurrent()) << "archived, not deleted";
    EXPECT_EQ(column(plain, "ARCHIVSATZ").toString(), "J");

    data->archivMode = true;
    reopen();
    ASSERT_TRUE(go(plain));
    // In the archive each delete asks CompleteDeletion; No keeps the row and Yes removes it.
    prompter.expectQuestion(Answer::No);
    EXPECT_FALSE(data->deleteCurrent());
    EXPECT_EQ(count("select count(*) as ANZ from T_MITGL where ID_MG=?", {plain}), 1);
    prompter.expectQuestion(Answer::Yes);
    EXPECT_TRUE(data->deleteCurrent());
    EXPECT_EQ(prompter.questions(), (QStringList{MemberMessages::CompleteDeletion, MemberMessages::CompleteDeletion}));
    EXPECT_EQ(count("select count(*) as ANZ from T_MITGL where ID_MG=?", {plain}), 0);

    // Archiving appears as a change line for ARCHIVSATZ, and the deletion as a D line with the
    // same header.
    EXPECT_EQ(journal(), (QStringList{"C|1001|Buchfink, Bert, MNR=2 ARCHIVSATZ:N>J", "D|1001|Buchfink, Bert, MNR=2"}));
}

TEST_F(MemberList, TheBulkDeleteSkipsMembersWithOpenInvoicesOrPlotsAndStopsWhenDeclined)
{
    const qint64 invoiced = insertMember({1, "Amsel", "Anna", 1});
    const qint64 leaseholder = insertMember({1, "Buchfink", "Bert", 2});
    const qint64 current = insertMember({1, "Crusoe", "Carla", 3});
    ExecuteIBSQL(db(), "insert into T_VE_REKOPF (ID_RE, ID_MG, STATUS) values (1, ?, 'O')", {invoiced});
    insertPlot(1, 1, leaseholder, "7");
    openList();
    for (qint64 id : {invoiced, leaseholder, current}) {
        ASSERT_TRUE(go(id));
        set.setMarked(set.currentId(), true);
    }
    // The first Yes confirms deleting the marked rows, and the No declines the open-invoice
    // question, so the invoiced member is skipped.
    prompter.expectQuestion(Answer::Yes);  // delete the marked members
    prompter.expectQuestion(Answer::No);   // despite open invoices? no
    EXPECT_EQ(data->deleteMarked(), MemberListData::BulkResult::Reload);
    EXPECT_EQ(prompter.questions(), (QStringList{MemberMessages::DeleteMarked, MemberMessages::OpenInvoices}));
    // The leaseholder is skipped with a message built around its key. Only Crusoe is archived, and
    // all marks are cleared so the caller reloads.
    EXPECT_EQ(prompter.lastMessage().text, MemberMessages::PlotLeaseholder1 + QString::number(leaseholder)
                                                + MemberMessages::PlotLeaseholder2);
    EXPECT_EQ(column(invoiced, "ARCHIVSATZ").toString(), "N");
    EXPECT_EQ(column(leaseholder, "ARCHIVSATZ").toString(), "N");
    EXPECT_EQ(column(current, "ARCHIVSATZ").toString(), "J");
    EXPECT_EQ(set.markCount(), 0);

    // In the archive: the first declined question ends the run there.
    const qint64 second = insertMember({1, "Dohle", "Dora", 4, {{"ARCHIVSATZ", "J"}}});
    data->archivMode = true;
    reopen();
    for (qint64 id : {current, second}) {
        ASSERT_TRUE(go(id));
        set.setMarked(set.currentId(), true);
    }
    prompter.clear();
    prompter.expectQuestion(Answer::Yes);
    prompter.expectQuestion(Answer::No);
    // Stopped is returned, neither archived member is deleted, and every scripted answer was used,
    // so no further question came after the No.
    EXPECT_EQ(data->deleteMarked(), MemberListData::BulkResult::Stopped);
    EXPECT_EQ(count("select count(*) as ANZ from T_MITGL where ID_MG in (?, ?)", {current, second}), 2);
    EXPECT_TRUE(prompter.allAnswersUsed());
}

// One line per post lists all changed fields. A null old value is written as n, a null new value
// as nothing, apostrophes in values become double quotes, and dates use dd.MM.yyyy.
TEST_F(MemberList, AChangeWritesOneLineListingEveryChangedField)
{
    const qint64 id = insertMember({1, "Muster", "Erika", 17, {{"STRASSE", "Alte Gasse 1"}}});
    openList();
    ASSERT_TRUE(go(id));

    set.edit();
    set.post();
    EXPECT_TRUE(journal().isEmpty()) << "saving without a change writes nothing";

    set.edit();
    set.setValue("STRASSE", "Neue Gasse 2");
    set.setValue("TEL_P", "0351 123456");
    set.post();
    set.edit();
    set.setValue("TEL_P", Value());
    set.setValue("STRASSE", "Am Hang'l 3");
    set.post();
    set.edit();
    set.setValue("NAME", "O'Brien");
    set.setValue("GEBDATUM", QDate(1961, 4, 9));
    set.post();
    EXPECT_EQ(journal(), (QStringList{
                             "C|1000|Muster, Erika, MNR=17 STRASSE:Alte Gasse 1>Neue Gasse 2, TEL_P:n>0351 123456",
                             "C|1000|Muster, Erika, MNR=17 STRASSE:Neue Gasse 2>Am Hang\"l 3, TEL_P:0351 123456>",
                             "C|1000|O'Brien, Erika, MNR=17 NAME:Muster>O\"Brien, GEBDATUM:n>09.04.1961",
                         }));
}

TEST_F(MemberList, WithTheSettingOffNoLineIsWritten)
{
    // The line written beforehand must survive: switching the setting off stops new lines and
    // removes none.
    ExecuteIBSQL(db(), "execute procedure P_WRITE_MITGL_JOUR(?, ?, ?)", {5, "C", "früher geschrieben"});
    setSetting("MPJOURNALE", false);
    const qint64 id = insertMember({1, "Muster", "Erika", 17});
    openList();
    ASSERT_TRUE(go(id));
    set.edit();
    set.setValue("ORT", "Dresden");
    set.post();
    ASSERT_TRUE(data->newMember());
    set.setValue("NAME", "Neu");
    set.post();
    EXPECT_EQ(journal(), QStringList{"C|5|früher geschrieben"});
    // With the setting off, the change itself is still stored.
    EXPECT_EQ(column(id, "ORT").toString(), "Dresden");
}

TEST_F(MemberList, ALineIsWrittenOnlyWithTheChangeItTellsOf)
{
    const qint64 id = insertMember({1, "Muster", "Erika", 17});
    openList();
    ASSERT_TRUE(go(id));
    // Another seat deletes the member meanwhile: the change cannot be stored, nor its line.
    ExecuteIBSQL(db(), "delete from T_MITGL where ID_MG=?", {id});
    set.edit();
    set.setValue("ORT", "Dresden");
    EXPECT_THROW(set.post(), Abort);
    EXPECT_EQ(prompter.messages().size(), 1) << "the failure was shown";
    EXPECT_TRUE(journal().isEmpty());
    // Exactly one message is shown, no line is written and the change stays pending, so the line
    // and the update succeed or fail together.
    EXPECT_TRUE(set.hasChanges()) << "the change is kept";
}

TEST_F(MemberList, MarkedRowsGetFlagsAndIbansComputedFromTheirBankData)
{
    ExecuteIBSQL(db(), "insert into T_BANKEN (BLZ, BANK, KURZBEZ, BIC) values ('37040044', 'Commerzbank', 'Coba', "
                       "'COBADEFFXXX')");
    const qint64 a = insertMember({1, "Amsel", "Anna", 1, {{"BLZ", "37040044"}, {"KTO", "532013000"}}});
    const qint64 b = insertMember({1, "Buchfink", "Bert", 2, {{"IBAN", "DE02120300000000202051"}}});
    openList();
    // With nothing marked, the method shows NothingSelected and returns false.
    EXPECT_FALSE(data->setFieldOnMarked("UNFALLV", "J"));
    EXPECT_EQ(prompter.lastMessage().text, MemberMessages::NothingSelected);
    for (qint64 id : {a, b}) {
        ASSERT_TRUE(go(id));
        set.setMarked(set.currentId(), true);
    }
    // The field is written to the table for every marked row, as the count shows.
    EXPECT_TRUE(data->setFieldOnMarked("UNFALLV", "J"));
    EXPECT_EQ(count("select count(*) as ANZ from T_MITGL where UNFALLV='J'"), 2);

    prompter.expectQuestion(Answer::Yes);
    // After Yes, the IBAN is built from BLZ and KTO and the BIC is taken from T_BANKEN. Bert has
    // no BLZ or KTO, so his IBAN stays as it is.
    EXPECT_TRUE(data->computeIbanForMarked());
    EXPECT_EQ(column(a, "IBAN").toString(), "DE89370400440532013000");
    EXPECT_EQ(column(a, "BIC").toString(), "COBADEFFXXX");
    EXPECT_EQ(column(b, "IBAN").toString(), "DE02120300000000202051") << "no bank data: unchanged";
}

TEST_F(MemberList, TheSepaDateGoesToEveryOtherCurrentMemberOfTheClub)
{
    const qint64 self = insertMember({1, "Amsel", "Anna", 1});
    const qint64 other = insertMember({1, "Buchfink", "Bert", 2});
    const qint64 archived = insertMember({1, "Crusoe", "Carla", 3, {{"ARCHIVSATZ", "J"}}});
    const qint64 otherClub = insertMember({2, "Drossel", "Dora", 4});
    // Only Buchfink qualifies: the caller, archived members and other clubs are excluded, so the
    // returned count is 1.
    EXPECT_EQ(SetSepaDateForOthers(db(), QDate(2024, 3, 1), self), 1);
    EXPECT_EQ(column(other, "SEPA_DATUM").toDate(), QDate(2024, 3, 1));
    EXPECT_TRUE(column(self, "SEPA_DATUM").isEmpty());
    EXPECT_TRUE(column(archived, "SEPA_DATUM").isEmpty());
    EXPECT_TRUE(column(otherClub, "SEPA_DATUM").isEmpty());
}

} // namespace
} // namespace qel
