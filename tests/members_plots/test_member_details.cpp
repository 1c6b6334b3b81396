// Running numbers of a member's children, awards, functions and work hours, the newspaper
// input and subscription, the work-hour balances and the plot assignment, on real databases.

#include "MemberPagesTestSupport.h"
#include "TestInstallation.h"

#include "members_plots/MemberDetails.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/ClientDataSet.h"

#include <QSet>

#include <atomic>
#include <thread>

namespace qel {
namespace {

using test::MemberPagesTest;

// A member's rows of a detail table, as the form's grid reads them, numbered when written.
std::unique_ptr<RecordSet> openDetail(db::Database& database, MemberDetail detail, qint64 idMg)
{
    auto set = CreateIBClientDataSet(database,
                                     QStringLiteral("select K.* from %1 K where K.ID_MG = ?").arg(memberDetailTable(detail)),
                                     {idMg}, memberDetailTable(detail));
    useNumbering(*set, lfdNumbering(detail));
    return set;
}

std::unique_ptr<RecordSet> openWorkHours(db::Database& database, qint64 idMg)
{
    auto set = CreateIBClientDataSet(database, QStringLiteral("select J.* from T_MITGL_ARBL J where J.ID_MG = ?"), {idMg},
                                     QStringLiteral("T_MITGL_ARBL"));
    useNumbering(*set, workHourNumbering());
    return set;
}

void addChild(RecordSet& set, qint64 idMg, const QString& name)
{
    set.append();
    set.setValue(QStringLiteral("ID_MG"), idMg);
    set.setValue(QStringLiteral("NAME"), name);
    set.post();
}

void addHours(RecordSet& set, qint64 idMg, const QDate& date, const char* hours)
{
    set.append();
    set.setValue(QStringLiteral("ID_MG"), idMg);
    set.setValue(QStringLiteral("DATUM"), date);
    set.setValue(QStringLiteral("STUNDEN"), *Money::parse(QString::fromLatin1(hours)));
    set.post();
}

class MemberDetailsTest : public MemberPagesTest {
protected:
    void SetUp() override
    {
        member(10, 1, QStringLiteral("Gärtner"), 1);
        member(11, 1, QStringLiteral("Müller"), 2);
    }
    QStringList lfds(const char* table, qint64 idMg)
    {
        return column(QStringLiteral("select LFD from %1 where ID_MG = ? order by LFD").arg(QLatin1String(table)), {idMg});
    }
};

TEST_F(MemberDetailsTest, TheFirstRowOfEachDetailTableGetsOneAndTheNextTheHighestPlusOne)
{
    for (MemberDetail detail : {MemberDetail::Kinder, MemberDetail::Auszeichnungen, MemberDetail::Funktionen}) {
        SCOPED_TRACE(memberDetailTable(detail).toStdString());
        auto set = openDetail(db(), detail, 10);
        set->append();
        set->setValue(QStringLiteral("ID_MG"), 10);
        set->post();
        set->append();
        set->setValue(QStringLiteral("ID_MG"), 10);
        set->post();
        set->applyUpdates();
        EXPECT_EQ(column(QStringLiteral("select LFD from %1 where ID_MG = 10 order by LFD").arg(memberDetailTable(detail))),
                  (QStringList{"1", "2"}));
        // The set holds the numbers written.
        EXPECT_EQ(set->value(0, set->fieldIndex("LFD")).toInt() + set->value(1, set->fieldIndex("LFD")).toInt(), 3);
        EXPECT_FALSE(set->hasChanges());
    }
}

TEST_F(MemberDetailsTest, LfdAfterADeleteIsTheHighestPlusOne)
{
    auto set = openDetail(db(), MemberDetail::Kinder, 10);
    for (const char* name : {"Anna", "Ben", "Cleo"})
        addChild(*set, 10, QString::fromUtf8(name));
    addChild(*set, 11, QStringLiteral("Jörg"));  // another member counts on his own
    set->applyUpdates();
    ASSERT_EQ(lfds("T_MITGL_KINDER", 10), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(lfds("T_MITGL_KINDER", 11), (QStringList{"1"}));

    // Deleting the first: a count + 1 would give 3 again.
    ASSERT_TRUE(set->locate(QStringList{"ID_MG", "LFD"}, VarArray{10, 1}));
    set->deleteRow();
    addChild(*set, 10, QStringLiteral("Dörte"));
    set->applyUpdates();
    EXPECT_EQ(lfds("T_MITGL_KINDER", 10), (QStringList{"2", "3", "4"}));

    // Deleting the last one and adding a new one reuses its number.
    ASSERT_TRUE(set->locate(QStringList{"ID_MG", "LFD"}, VarArray{10, 4}));
    set->deleteRow();
    set->applyUpdates();
    addChild(*set, 10, QStringLiteral("Emil"));
    set->applyUpdates();
    EXPECT_EQ(lfds("T_MITGL_KINDER", 10), (QStringList{"2", "3", "4"}));
    EXPECT_EQ(value("select NAME from T_MITGL_KINDER where ID_MG = 10 and LFD = 4").toString(), QStringLiteral("Emil"));
}

TEST_F(MemberDetailsTest, WorkHourPositionsCountPerDateAndAfterADeleteFollowTheHighest)
{
    const QDate may(2024, 5, 4), june(2024, 6, 1);
    auto set = openWorkHours(db(), 10);
    addHours(*set, 10, may, "2.5");
    addHours(*set, 10, may, "1");
    addHours(*set, 10, june, "3");
    set->applyUpdates();
    EXPECT_EQ(column("select DATUM || '/' || POS from T_MITGL_ARBL where ID_MG = 10 order by DATUM, POS"),
              (QStringList{"2024-05-04/1", "2024-05-04/2", "2024-06-01/1"}));

    // Deleting POS 1 of May: a count + 1 would give 2, which is taken.
    ASSERT_TRUE(set->locate(QStringList{"DATUM", "POS"}, VarArray{may, 1}));
    set->deleteRow();
    addHours(*set, 10, may, "4");
    set->applyUpdates();
    EXPECT_EQ(column("select POS from T_MITGL_ARBL where ID_MG = 10 and DATUM = ? order by POS", {may}),
              (QStringList{"2", "3"}));

    // A new date keeps the entry's POS where it is free ...
    ASSERT_TRUE(set->locate(QStringList{"DATUM", "POS"}, VarArray{june, 1}));
    set->edit();
    set->setValue(QStringLiteral("DATUM"), QDate(2024, 7, 1));
    set->post();
    set->applyUpdates();
    EXPECT_EQ(value("select POS from T_MITGL_ARBL where ID_MG = 10 and DATUM = ?", {QDate(2024, 7, 1)}).toInt(), 1);
    // ... and takes the next one where it is not.
    ASSERT_TRUE(set->locate(QStringList{"DATUM", "POS"}, VarArray{may, 2}));
    set->edit();
    set->setValue(QStringLiteral("DATUM"), QDate(2024, 7, 1));
    set->post();
    set->applyUpdates();
    EXPECT_EQ(column("select POS from T_MITGL_ARBL where ID_MG = 10 and DATUM = ? order by POS", {QDate(2024, 7, 1)}),
              (QStringList{"1", "2"}));
    EXPECT_EQ(value("select sum(STUNDEN) from T_MITGL_ARBL where ID_MG = 10").toMoney(), *Money::parse(u"8"));
}

TEST_F(MemberDetailsTest, AktivIsStoredAsJOrN)
{
    const struct { const char* typed; const char* stored; } cases[] = {
        {"J", "J"}, {"j", "J"}, {"N", "N"}, {"n", "N"}, {"x", "J"}, {"", "J"}, {" n ", "N"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalizedAktiv(QString::fromUtf8(c.typed)), QString::fromUtf8(c.stored)) << c.typed;
}

TEST_F(MemberDetailsTest, NewspaperInputIsACountUpToTwelveOrATwelveDigitPattern)
{
    const struct {
        const char* input;
        bool accepted;
        int count;
        const char* pattern;
        const char* message;  // part of the refusal
    } cases[] = {
        {"0", true, 0, "", ""},
        {"12", true, 12, "", ""},
        {" 3 ", true, 3, "", ""},
        {"13", false, 0, "", "Es sind max. 12 Zeitungen möglich!"},
        {"99", false, 0, "", "Es sind max. 12 Zeitungen möglich!"},
        {"010101010101", true, 0, "010101010101", ""},
        {"01010101010", false, 0, "", "genau 12 Ziffern"},
        {"0101010101010", false, 0, "", "genau 12 Ziffern"},
        {"123", false, 0, "", "genau 12 Ziffern"},
        {"x", false, 0, "", "weder eine Anzahl"},
        {"", false, 0, "", "weder eine Anzahl"},
        {"-1", false, 0, "", "weder eine Anzahl"},
        {"0101 0101 0101", false, 0, "", "weder eine Anzahl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        QString error;
        const auto parsed = ParseNewspaperInput(QString::fromUtf8(c.input), &error);
        ASSERT_EQ(parsed.has_value(), c.accepted) << error.toStdString();
        if (c.accepted) {
            EXPECT_EQ(parsed->count, c.count);
            EXPECT_EQ(parsed->pattern, QString::fromUtf8(c.pattern));
        } else {
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << error.toStdString();
        }
    }
}

TEST_F(MemberDetailsTest, TheSubscriptionProcedureSetsTheMonths)
{
    const struct { int count; const char* pattern; const char* months; } cases[] = {
        {12, "", "111111111111"},
        {3, "", "111000000000"},
        {0, "", "000000000000"},
        {0, "001001001001", "001001001001"},
        {0, "010101010101", "010101010101"},
        {0, "200000000002", "200000000002"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.months);
        UnitOfWork::run(db(), [&](db::Transaction& t) {
            SetMemberNewspaper(t, 10, NewspaperInput{c.count, QString::fromUtf8(c.pattern)}, 2024);
        });
        EXPECT_EQ(value("select M1||M2||M3||M4||M5||M6||M7||M8||M9||M10||M11||M12 from T_MITGL_ZEITUNG "
                        "where ID_MG = 10 and JAHR = 2024")
                      .toString(),
                  QString::fromUtf8(c.months));
    }
    EXPECT_EQ(value("select count(*) from T_MITGL_ZEITUNG").toInt(), 1) << "one row per member and year";
    // The procedure refuses what the input check refuses.
    const auto set = [&](const NewspaperInput& input) {
        UnitOfWork::run(db(), [&](db::Transaction& t) { SetMemberNewspaper(t, 10, input, 2024); });
    };
    EXPECT_THROW(set(NewspaperInput{13, QString()}), Error);
    EXPECT_THROW(set(NewspaperInput{0, QStringLiteral("0101")}), Error);
}

TEST_F(MemberDetailsTest, BalancesCountThePeriodAndTheSecondLeavesChargedHoursOut)
{
    exec("insert into T_MITGL_ARBL (ID_MG, DATUM, POS, STUNDEN, RENR) values (10, '2024-03-01', 1, 2.5, null)");
    exec("insert into T_MITGL_ARBL (ID_MG, DATUM, POS, STUNDEN, RENR) values (10, '2024-03-01', 2, 1.25, '')");
    exec("insert into T_MITGL_ARBL (ID_MG, DATUM, POS, STUNDEN, RENR) values (10, '2024-04-01', 1, 4, 'Umbuchung')");
    exec("insert into T_MITGL_ARBL (ID_MG, DATUM, POS, STUNDEN, RENR) values (10, '2024-05-01', 1, 3, 'R-2400010')");
    exec("insert into T_MITGL_ARBL (ID_MG, DATUM, POS, STUNDEN, RENR) values (10, '2023-12-31', 1, 8, null)");
    exec("insert into T_MITGL_ARBL (ID_MG, DATUM, POS, STUNDEN, RENR) values (11, '2024-03-01', 1, 8, null)");
    const QDate from(2024, 1, 1), to(2024, 12, 31);
    EXPECT_EQ(WorkHourSum(db(), 10, from, to, false), *Money::parse(u"10.75"));
    EXPECT_EQ(WorkHourSum(db(), 10, from, to, true), *Money::parse(u"3.75"));
    EXPECT_EQ(WorkHourSum(db(), 12, from, to, false), Money());

    // The period of the club's billing settings, or the business year without a row.
    EXPECT_EQ(WorkHourPeriod(db(), 1, 2024), std::make_pair(from, to));
    exec("insert into T_ABRVORG_VE (ID_VE, JAHR, AZ_PFSTUNDEN_VON, AZ_PFSTUNDEN_BIS) values (1, 2024, '2023-10-01', '2024-09-30')");
    EXPECT_EQ(WorkHourPeriod(db(), 1, 2024), std::make_pair(QDate(2023, 10, 1), QDate(2024, 9, 30)));
    exec("insert into T_ABRVORG_VE (ID_VE, JAHR) values (2, 2024)");
    EXPECT_EQ(WorkHourPeriod(db(), 2, 2024), std::make_pair(from, to));
}

// --- Two seats through the server -----------------------------------------------------------------

class MemberDetailsTwoSeats : public MemberDetailsTest {
protected:
    void SetUp() override
    {
        QEL_SKIP_WITHOUT_TEST_SERVER();
        MemberDetailsTest::SetUp();
        // Every connection, the test's own included, reaches the file through the server.
        db().detach();
        for (db::Database* seat : {&db(), &seatA, &seatB})
            test::attachThroughServer(*seat, m_database.path());
    }
    void TearDown() override
    {
        seatA.detach();
        seatB.detach();
    }
    db::Database seatA, seatB;
};

TEST_F(MemberDetailsTwoSeats, TwoSeatsAddingAChildEachGetDifferentNumbers)
{
    // Both open the member's children before either writes: both sets think of LFD 1.
    auto a = openDetail(seatA, MemberDetail::Kinder, 10);
    auto b = openDetail(seatB, MemberDetail::Kinder, 10);
    addChild(*a, 10, QStringLiteral("Anna"));
    addChild(*b, 10, QStringLiteral("Bärbel"));
    a->applyUpdates();
    b->applyUpdates();
    EXPECT_EQ(column("select NAME || '/' || LFD from T_MITGL_KINDER order by LFD"),
              (QStringList{QStringLiteral("Anna/1"), QStringLiteral("Bärbel/2")}));
    EXPECT_EQ(b->value(QStringLiteral("LFD")).toInt(), 2);
}

TEST_F(MemberDetailsTwoSeats, SeatsWritingAtTheSameTimeDrawEveryNumberOnce)
{
    constexpr int PerSeat = 25;
    std::atomic<bool> go{false};
    std::atomic<int> failures{0};
    const auto seat = [&](db::Database& database, const QString& who) {
        try {
            auto children = openDetail(database, MemberDetail::Kinder, 10);
            auto hours = openWorkHours(database, 10);
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < PerSeat; ++i) {
                addChild(*children, 10, who + QString::number(i));
                children->applyUpdates();
                addHours(*hours, 10, QDate(2024, 5, 4), "1");
                hours->applyUpdates();
            }
        } catch (const std::exception&) {
            ++failures;
        }
    };
    std::thread ta(seat, std::ref(seatA), QStringLiteral("A"));
    std::thread tb(seat, std::ref(seatB), QStringLiteral("B"));
    go = true;
    ta.join();
    tb.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(value("select count(distinct LFD) from T_MITGL_KINDER where ID_MG = 10").toInt(), 2 * PerSeat);
    EXPECT_EQ(value("select max(LFD) from T_MITGL_KINDER where ID_MG = 10").toInt(), 2 * PerSeat);
    EXPECT_EQ(value("select count(distinct POS) from T_MITGL_ARBL where ID_MG = 10").toInt(), 2 * PerSeat);
}

} // namespace
} // namespace qel
