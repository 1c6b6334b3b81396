// The member list's bulk operations on a small club: which members each criterion marks,
// what each write changes (and what it leaves alone), on a real database.

#include "MemberPagesTestSupport.h"

#include "members_plots/MemberBulk.h"
#include "members_plots/MemberDetails.h"
#include "members_plots/MemberQueries.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/dataset/ClientDataSet.h"

#include <QSet>

namespace qel {
namespace {

using test::MemberPagesTest;

// Club 1: Amsel (10), Buchfink (11), Crusoe (12, archived), Drossel (13); club 2: Elster (20).
class MemberBulkTest : public MemberPagesTest {
protected:
    void SetUp() override
    {
        // The fourth argument is the member number the mandate test copies; Drossel has none.
        // Group tokens end with a comma, so "AB," and "BA," contain the letter A but not the token
        // A.
        member(10, 1, QStringLiteral("Amsel"), 1,
               {{"UGRUPPE", "A,GARTEN,"}, {"EMAIL", "amsel@example.org"}, {"GEBDATUM", QDate(1960, 3, 5)},
                {"BIC", "COBADEFFXXX"}, {"MANDATS_REF", "ALT-1"}});
        member(11, 1, QStringLiteral("Buchfink"), 2,
               {{"UGRUPPE", "AB,"}, {"EMAIL", ""}, {"GEBDATUM", QDate(1971, 11, 30)}, {"BIC", "COBADEFF"}});
        member(12, 1, QStringLiteral("Crusoe"), 3,
               {{"ARCHIVSATZ", "J"}, {"UGRUPPE", "A,"}, {"BIC", ""}, {"MANDATS_REF", "ARCHIV-3"}});
        member(13, 1, QStringLiteral("Drossel"), {},
               {{"UGRUPPE", "BA,"}, {"EMAIL", "drossel@example.org"}, {"MANDATS_REF", "OHNE-NR"}});
        member(20, 2, QStringLiteral("Elster"), 1, {{"UGRUPPE", "A,"}, {"BIC", "  "}, {"MANDATS_REF", "E-1"}});
    }

    // The club's current members as the club form's members page lists them.
    std::unique_ptr<RecordSet> clubGrid()
    {
        // Archived rows are left out, and a null ARCHIVSATZ counts as current, so the grid holds
        // members 10, 11 and 13.
        return CreateIBClientDataSet(db(), QStringLiteral("select M.* from T_MITGL M where M.ID_VE = 1 "
                                                          "and coalesce(M.ARCHIVSATZ,'N') <> 'J' order by M.ID_MG"),
                                     {}, QStringLiteral("T_MITGL"));
    }

    static QList<qint64> sorted(const QSet<qint64>& keys)
    {
        // Copies the set into an ascending list so comparisons do not depend on the order of the
        // hash set.
        QList<qint64> list(keys.begin(), keys.end());
        std::sort(list.begin(), list.end());
        return list;
    }
};

TEST_F(MemberBulkTest, GroupsMatchWholeTokensOnly)
{
    // Matching is by whole comma-separated token and case-sensitive; the last token matches
    // without its trailing comma, and an empty group never matches.
    const struct { const char* groups; const char* group; bool has; } cases[] = {
        {"A,GARTEN,", "A", true},  {"AB,", "A", false},      {"BA,", "A", false},  {"A,", "A", true},
        {"GARTEN,WASSER,", "WASSER", true}, {"GARTEN,WASSER", "WASSER", true}, {"", "A", false},
        {"A,", "", false},         {"a,", "A", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasGroup(QString::fromUtf8(c.groups), QString::fromUtf8(c.group)), c.has) << c.groups << " / " << c.group;

    // An already present token leaves the string as it is, removal takes only the whole token, and
    // removing the only token leaves an empty string.
    const struct { const char* before; const char* group; const char* added; const char* removed; } edits[] = {
        {"B,D,", "A", "A,B,D,", "B,D,"},
        {"A,B,C,", "B", "A,B,C,", "A,C,"},
        {"BA,", "A", "A,BA,", "BA,"},
        {"", "A", "A,", ""},
        {"A,", "A", "A,", ""},
    };
    for (const auto& e : edits) {
        EXPECT_EQ(WithGroup(QString::fromUtf8(e.before), QString::fromUtf8(e.group)), QString::fromUtf8(e.added)) << e.before;
        EXPECT_EQ(WithoutGroup(QString::fromUtf8(e.before), QString::fromUtf8(e.group)), QString::fromUtf8(e.removed))
            << e.before;
    }
}

TEST_F(MemberBulkTest, EachCriterionMarksExactlyTheMembersMeant)
{
    // Functions: a member function of Amsel, a board post of Drossel, a board post in club 2.
    exec("insert into T_MITGL_FUNKTION (ID_MG, LFD, FUNKTION, AKTIV) values (10, 1, 'Fachberater', 'J')");
    // Board posts: Drossel in club 1, Elster in club 2; the criteria below reach both clubs.
    exec("insert into T_VE_VORSTAND (ID_VE, ID_MG, FUNKTION, VPOS) values (1, 13, 'Kassierer', '3')");
    exec("insert into T_VE_VORSTAND (ID_VE, ID_MG, FUNKTION, VPOS) values (2, 20, 'Fachberater', ' ')");
    // Areas.
    exec("insert into T_PARZ (ID_PZ, ID_VE, ID_MG, GARTEN, BEREICH) values (1, 1, 10, '1', 'Nord')");
    exec("insert into T_PARZ (ID_PZ, ID_VE, ID_MG, GARTEN, BEREICH) values (2, 1, 11, '2', 'Süd')");
    // Plot 3 in Nord has no member, and only Amsel is expected for Nord.
    exec("insert into T_PARZ (ID_PZ, ID_VE, ID_MG, GARTEN, BEREICH) values (3, 1, null, '3', 'Nord')");
    // Newspapers: Buchfink in 2024, Drossel only in 2023, Amsel with a row of zeros.
    exec("insert into T_MITGL_ZEITUNG (ID_MG, JAHR, M5) values (11, 2024, 1)");
    exec("insert into T_MITGL_ZEITUNG (ID_MG, JAHR, M1) values (13, 2023, 1)");
    // Amsel's 2024 row sets no month, so Amsel does not count for 2024.
    exec("insert into T_MITGL_ZEITUNG (ID_MG, JAHR) values (10, 2024)");
    // Invoices: Amsel owes on an open one; Buchfink's is cancelled; Drossel has a credit and a
    // reset one; Elster (club 2) owes on a draft.
    const auto invoice = [&](int id, qint64 idMg, const char* status, const char* open) {
        // SUMME and OSUMME both get the given amount; of the six, only invoice 1 (O, 12.50) and
        // invoice 5 (E, 9) make their member count, not the credit under O, statuses S or Z, or
        // the zero under B.
        exec(QStringLiteral("insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, ID_ABS, STATUS, SUMME, OSUMME) "
                            "values (?, ?, ?, 1, ?, ?, ?)"),
             {id, QString::number(id), idMg, status, *Money::parse(QString::fromLatin1(open)),
              *Money::parse(QString::fromLatin1(open))});
    };
    invoice(1, 10, "O", "12.50");
    invoice(2, 11, "S", "30");
    invoice(3, 13, "O", "-5");
    invoice(4, 13, "Z", "7");
    invoice(5, 20, "E", "9");
    invoice(6, 10, "B", "0");

    const struct {
        const char* criterion;
        QSet<qint64> members;
        QList<qint64> expected;
    } cases[] = {
        {"Vorstand", MembersOnBoard(db()), {13, 20}},
        {"Funktion Fachberater", MembersWithFunction(db(), QStringLiteral("fachberater")), {10, 20}},
        {"Funktion Kassierer", MembersWithFunction(db(), QStringLiteral("KASSIERER")), {13}},
        {"Funktion leer", MembersWithFunction(db(), QString()), {}},
        {"Bereich Nord", MembersInArea(db(), QStringLiteral("nord")), {10}},
        {"Bereich Süd", MembersInArea(db(), QStringLiteral("SÜD")), {11}},
        {"Bereich leer", MembersInArea(db(), QString()), {}},
        {"Zeitung 2024", MembersWithNewspaper(db(), 2024), {11}},
        {"Zeitung 2023", MembersWithNewspaper(db(), 2023), {13}},
        {"offene Rechnung", MembersWithOpenInvoice(db()), {10, 20}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sorted(c.members), c.expected) << c.criterion;

    // Marking keeps to the rows shown: the club's current members.
    auto grid = clubGrid();
    const int key = grid->fieldIndex(QStringLiteral("ID_MG"));
    const auto mark = [&](const QSet<qint64>& members) {
        // MarkRows marks each grid row the predicate accepts; Elster's open invoice marks nothing
        // because club 2 rows are not in the grid.
        MarkRows(*grid, [&](RecordSet::RowId id) { return members.contains(grid->valueOf(id, key).toInt64()); });
        QList<qint64> marked = MarkedMembers(*grid);
        std::sort(marked.begin(), marked.end());
        return marked;
    };
    EXPECT_EQ(mark(MembersWithOpenInvoice(db())), (QList<qint64>{10}));
    // Marking again clears the earlier marks: only Drossel is left.
    EXPECT_EQ(mark(MembersOnBoard(db())), (QList<qint64>{13})) << "the marks of before are gone";
    const int groups = grid->fieldIndex(QStringLiteral("UGRUPPE"));
    // Among current rows only Amsel holds the whole token A; Crusoe is archived and not in the
    // grid.
    MarkRows(*grid, [&](RecordSet::RowId id) { return HasGroup(grid->valueOf(id, groups).toString(), "A"); });
    EXPECT_EQ(MarkedMembers(*grid), (QList<qint64>{10}));
    EXPECT_EQ(grid->currentRow(), 0);
}

TEST_F(MemberBulkTest, BirthdaysInTheMonth)
{
    const struct { Value birthday; int month; bool matches; } cases[] = {
        {QDate(1960, 3, 5), 3, true}, {QDate(1960, 3, 5), 4, false}, {QDate(1971, 12, 1), 12, true},
        {Value(), 12, false},         {Value(), 1, false},           {Value(QStringLiteral("kein Datum")), 12, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BornInMonth(c.birthday, c.month), c.matches) << c.birthday.toString().toStdString() << " " << c.month;
}

TEST_F(MemberBulkTest, EmailsOfTheMarkedMembersInMarkingOrder)
{
    auto grid = clubGrid();
    // Marked in the order 13, 11, 10; Buchfink has an empty address and is skipped in the joined
    // text, which is separated by semicolons.
    for (qint64 idMg : {13, 11, 10}) {
        ASSERT_TRUE(grid->locate(QStringLiteral("ID_MG"), idMg));
        grid->setMarked(grid->currentId(), true);
    }
    EXPECT_EQ(MarkedEmails(*grid), QStringLiteral("drossel@example.org;amsel@example.org"));
    grid->clearMarks();
    EXPECT_EQ(MarkedEmails(*grid), QString());
}

TEST_F(MemberBulkTest, BicSearchesFindCurrentMembersOfAllClubs)
{
    exec("update T_MITGL set BIC = null where ID_MG = 13");
    // A null BIC (13, set just above) and a blank one (20, club 2) are found; archived Crusoe's
    // empty BIC is not.
    EXPECT_EQ(column(SqlBicEmpty() + " order by ID_MG"), (QStringList{"13", "20"})) << "blank or empty, not archived";
    // Buchfink's eight-character BIC is selected, Amsel's eleven-character one is not.
    EXPECT_EQ(column(SqlBicLength() + " order by ID_MG"), (QStringList{"11"}));
}

TEST_F(MemberBulkTest, MandateReferencesOnlyForCurrentMembersOfTheClubWithANumber)
{
    QHash<qint64, QString> changed;
    // Amsel's "ALT-1" becomes "1" and Buchfink gets "2"; archived Crusoe, numberless Drossel and
    // club 2's Elster keep theirs.
    const int count = UnitOfWork::run(db(), [&](db::Transaction& t) { return SetMandateReferencesFromNumbers(t, 1, &changed); });
    EXPECT_EQ(count, 2);
    EXPECT_EQ(changed.value(10), QStringLiteral("1"));
    EXPECT_EQ(column("select coalesce(MANDATS_REF, '-') from T_MITGL order by ID_MG"),
              (QStringList{"1", "2", "ARCHIV-3", "OHNE-NR", "E-1"}));
    // Once more: nothing left to change.
    EXPECT_EQ(UnitOfWork::run(db(), [&](db::Transaction& t) { return SetMandateReferencesFromNumbers(t, 1); }), 0);
}

TEST_F(MemberBulkTest, GroupsAreAddedAndRemovedOnTheGivenMembersOnly)
{
    QHash<qint64, QString> changed;
    // Amsel already has A, so 2 members change: Buchfink becomes "A,AB," and Drossel "A,BA,".
    EXPECT_EQ(UnitOfWork::run(db(), [&](db::Transaction& t) { return AddGroupToMembers(t, {10, 11, 13}, "A", &changed); }),
              2);
    EXPECT_EQ(changed.value(11), QStringLiteral("A,AB,"));
    EXPECT_EQ(column("select UGRUPPE from T_MITGL order by ID_MG"),
              (QStringList{"A,GARTEN,", "A,AB,", "A,", "A,BA,", "A,"}));
    // All three now hold A and lose it; Crusoe and Elster outside the given set keep "A,".
    EXPECT_EQ(UnitOfWork::run(db(), [&](db::Transaction& t) { return RemoveGroupFromMembers(t, {10, 11, 13}, "A"); }), 3);
    EXPECT_EQ(column("select coalesce(UGRUPPE, '-') from T_MITGL order by ID_MG"),
              (QStringList{"GARTEN,", "AB,", "A,", "BA,", "A,"}));
}

TEST_F(MemberBulkTest, NewspapersAreSetForTheGivenMembers)
{
    const int count = UnitOfWork::run(db(), [&](db::Transaction& t) {
        // The input "2" ends up as M1 = 1, M2 = 1 and M3 = 0 for both members in 2024.
        return SetNewspaperOfMembers(t, {10, 13}, *ParseNewspaperInput("2"), 2024);
    });
    EXPECT_EQ(count, 2);
    EXPECT_EQ(column("select ID_MG || ':' || M1 || M2 || M3 from T_MITGL_ZEITUNG where JAHR = 2024 order by ID_MG"),
              (QStringList{"10:110", "13:110"}));
    // Empty input zeroes all twelve months of Drossel's 2024 row.
    UnitOfWork::run(db(), [&](db::Transaction& t) { SetNewspaperOfMembers(t, {13}, {0, {}}, 2024); });
    EXPECT_EQ(value("select M1+M2+M3+M4+M5+M6+M7+M8+M9+M10+M11+M12 from T_MITGL_ZEITUNG where ID_MG = 13").toInt(), 0);
}

TEST_F(MemberBulkTest, AWrittenValueIsTakenIntoTheGridWithoutAChange)
{
    auto grid = clubGrid();
    // The value lands in member 11's grid row without the grid recording a change.
    TakeWrittenValue(*grid, 11, QStringLiteral("UGRUPPE"), QStringLiteral("A,AB,"));
    ASSERT_TRUE(grid->locate(QStringLiteral("ID_MG"), 11));
    EXPECT_EQ(grid->value(QStringLiteral("UGRUPPE")).toString(), QStringLiteral("A,AB,"));
    EXPECT_FALSE(grid->hasChanges());
}

} // namespace
} // namespace qel
