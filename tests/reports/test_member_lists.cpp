// The member lists on the seeded database: the computed columns of the wide list, its six
// orders, archive and selection, the short list, attendance, average age and awards.

#include "ListTestSupport.h"

#include "foundation/core/Error.h"
#include "reports/ListPrint.h"
#include "reports/MemberLists.h"

#include <QDate>

using namespace qel;
using namespace qel::test;

namespace {

// Adds nothing to ListPrintTest, so each test starts from the fixture's seeded database and state
// as they stand.
class MemberLists : public ListPrintTest {};

// Age as the plain difference of years, with no regard to the birthday, matching how the ALT
// column is expected: born 1975 gives "50" in 2025. The expectations therefore move with the
// clock.
QString ageIn(int born)
{
    return QString::number(QDate::currentDate().year() - born);
}

} // namespace

TEST_F(MemberLists, WideListComputesPlotsAreaGroundsAndAge)
{
    // With club 1 as the current club, the list holds its six members. The order test below sets
    // no club and also gets Hahn, Ilse and Jung.
    state().pID_VE = 1;
    QList<std::pair<qint64, qint64>> progress;
    ASSERT_TRUE(Print_Mitglieder_Breit(module(), QString(), QStringLiteral("N"), QString(), QString(), QString(),
                                       [&](qint64 p, qint64 t) { progress.append({p, t}); }));
    // 7b and 12: "7 b,12", plot number 12, no suffix; A1 is no number: 0, the suffix of the last numbered plot.
    EXPECT_EQ(rows(QStringLiteral("select NAME, PARZ, PARZNR, ATT, FLAECHE, BEREICH, ALT from TEMP")),
              QStringList({QStringLiteral("Anders|7 b,12|12||550|Nord,Süd|") + ageIn(1975),
                           QStringLiteral("Berger|A1,5 c|5|c|1235,56|Nord|") + ageIn(1976),
                           QStringLiteral("Conrad||0||0||") + ageIn(1960),
                           QStringLiteral("Dietrich||0||0||") + ageIn(1950),
                           QStringLiteral("Fischer||0||0||"),
                           QStringLiteral("Graf||0||0||") + ageIn(1990)}));
    ASSERT_FALSE(progress.isEmpty());
    // The first progress call reports 0 of 6, six being the number of rows written, and the last
    // one reports 0 of 100.
    EXPECT_EQ(progress.front(), std::make_pair(qint64(0), qint64(6)));
    EXPECT_EQ(progress.back(), std::make_pair(qint64(0), qint64(100)));
}

TEST_F(MemberLists, WideListOrdersTypesArchiveAndSelection)
{
    // Describes one print of the wide list: the type and archive codes filter, the order code
    // sorts, and names is the expected order of the NAME column.
    struct Case {
        const char* type;
        const char* order;
        const char* archive;
        QStringList names;
    };
    const Case cases[] = {
        // By the first plot (Berger's 5 before his A1), members without a plot last.
        {"", "G", "", {"Berger", "Anders", "Conrad", "Dietrich", "Fischer", "Graf", "Hahn", "Ilse", "Jung"}},
        {"", "M", "", {"Graf", "Anders", "Berger", "Conrad", "Dietrich", "Fischer", "Hahn", "Ilse", "Jung"}},
        {"", "BN", "", {"Conrad", "Dietrich", "Fischer", "Graf", "Berger", "Anders", "Ilse", "Hahn", "Jung"}},
        {"", "BG", "", {"Conrad", "Dietrich", "Fischer", "Graf", "Berger", "Anders", "Ilse", "Hahn", "Jung"}},
        {"", "BM", "", {"Graf", "Conrad", "Dietrich", "Fischer", "Berger", "Anders", "Ilse", "Hahn", "Jung"}},
        {"A", "N", "", {"Anders", "Berger", "Graf", "Hahn", "Ilse", "Jung"}},
        {"", "N", "A", {"Ebert"}},
        {"", "", "", {"Anders", "Berger", "Conrad", "Dietrich", "Fischer", "Graf", "Hahn", "Ilse", "Jung"}},
    };
    // Each case overwrites TEMP, so only the latest print is read, and the failure message names
    // the case's order, type and archive. An empty order code still gives the names
    // alphabetically.
    for (const Case& c : cases) {
        ASSERT_TRUE(Print_Mitglieder_Breit(module(), QString::fromLatin1(c.type), QString::fromLatin1(c.order), QString(),
                                           QString(), QString::fromLatin1(c.archive)));
        EXPECT_EQ(rows(QStringLiteral("select NAME from TEMP")), c.names) << c.order << c.type << c.archive;
    }
    // The member window's grid as selection: its rows in its order.
    m_context.tempTables().createTable(QStringLiteral("TEMP_MG"), {ListField(QStringLiteral("ID_MG"), Value::Type::Int),
                                                                   ListField(QStringLiteral("POS_INT"), Value::Type::Int)});
    m_context.tempTables().insertRows(QStringLiteral("TEMP_MG"), {{qint64(201), qint64(1)}, {qint64(101), qint64(2)}});
    // The order code is "N", yet the rows follow POS_INT of the selection: Hahn (201, position 1)
    // comes before Anders (101, position 2). The "P" argument goes with the layout
    // MITGLIEDER_BREIT_MIT_PARTNER.
    ASSERT_TRUE(Print_Mitglieder_Breit(module(), QString(), QStringLiteral("N"), QStringLiteral("P"), QStringLiteral("TEMP_MG"), QString()));
    EXPECT_EQ(rows(QStringLiteral("select NAME from TEMP")), QStringList({QStringLiteral("Hahn"), QStringLiteral("Anders")}));
    EXPECT_EQ(module().reportname, QStringLiteral("MITGLIEDER_BREIT_MIT_PARTNER"));
}

TEST_F(MemberLists, NarrowShortAttendanceAgeAndAwards)
{
    state().pID_VE = 1;
    ASSERT_TRUE(Print_Mitglieder_Schmal(module()));
    // Six rows, one per member of club 1, the same six as in the wide list.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from TEMP")), QStringList{QStringLiteral("6")});

    // One row per plot, the free plot with empty member columns.
    ASSERT_TRUE(Print_Mitglieder_Kurzform(module(), QStringLiteral("B")));
    // Order "B" sorts by area, with the plot without an area (A1) first and then the plots inside
    // each area. A plot number without a suffix keeps a trailing space, as in "20 ".
    EXPECT_EQ(rows(QStringLiteral("select PARZNR, BEREICH, NAME from TEMP")),
              QStringList({QStringLiteral("A1 ||Berger"), QStringLiteral("5 c|Nord|Berger"), QStringLiteral("7 b|Nord|Anders"),
                           QStringLiteral("20 |Ost|"), QStringLiteral("12 |Süd|Anders")}));

    // Status letters "AE": the members of status A and E that are not archived, one row per plot.
    prompter().expectText(QStringLiteral("Hauptversammlung"));
    // The queued text answers the title box. Dietrich and Graf have no plot and still get one row
    // each with an empty GARTEN, while Conrad and Fischer are left out. The query sorts on its
    // own, so only the set of rows is checked here.
    ASSERT_TRUE(Print_Anwesenheit_MG(module(), 1, QStringLiteral("AE"), QStringLiteral("G"), QStringLiteral("NAME,VORNAME")));
    EXPECT_EQ(rows(QStringLiteral("select NAME, GARTEN from TEMP order by NAME, GARTEN")),
              QStringList({QStringLiteral("Anders|12"), QStringLiteral("Anders|7"), QStringLiteral("Berger|5"),
                           QStringLiteral("Berger|A1"), QStringLiteral("Dietrich|"), QStringLiteral("Graf|")}));
    EXPECT_EQ(module().reportname, QStringLiteral("VE_ANWESENHEITSLISTE_G"));
    EXPECT_TRUE(shown.back().pageText(0).contains(QStringLiteral("Status: AE")));
    prompter().expectText(QStringLiteral("Hauptversammlung"));
    // Order code "B" chooses the layout VE_ANWESENHEITSLISTE_B, where "NAME,VORNAME" above kept
    // the _G one.
    ASSERT_TRUE(Print_Anwesenheit_MG(module(), 1, QString(), QStringLiteral("G"), QStringLiteral("B")));
    EXPECT_EQ(module().reportname, QStringLiteral("VE_ANWESENHEITSLISTE_B"));
    EXPECT_EQ(rows(QStringLiteral("select BEREICH, GARTEN from TEMP where GARTEN is not null")),
              QStringList({QStringLiteral("|A1"), QStringLiteral("Nord|5"), QStringLiteral("Nord|7"), QStringLiteral("Süd|12")}));
    EXPECT_FALSE(Print_Anwesenheit_MG(module(), 1, QString(), QStringLiteral("X"), QString())); // no such layout

    ASSERT_TRUE(Print_Durchschnittsalter(module()));
    const int now = QDate::currentDate().year();
    // ALT is the sum of the ages and DALT their mean. In 2025 the ages 50, 49, 65, 75 and 35 sum
    // to 274 and average 54.8.
    const RecordData ages = m_context.tempTables().readQuery(QStringLiteral("select VNR, ANZ, ALT, DALT from TEMP"));
    ASSERT_EQ(ages.rows.size(), 3u);
    // Club 1: five members with a birth date (Fischer has none, Ebert is archived).
    EXPECT_EQ(ages.rows[0][1].toInt(), 5);
    EXPECT_EQ(ages.rows[0][2].toInt(), 5 * now - (1975 + 1976 + 1960 + 1950 + 1990));
    EXPECT_NEAR(ages.rows[0][3].toDouble(), (5 * now - (1975 + 1976 + 1960 + 1950 + 1990)) / 5.0, 1e-9);

    ASSERT_TRUE(Print_Auszeichnungen(module(), QStringLiteral("MNR")));
    // Order "MNR" with club 1 current gives only Anders' two awards. With club 0 below, the awards
    // of clubs 00011 and 00012 all appear, each with LFD 0.
    EXPECT_EQ(rows(QStringLiteral("select NAME, AUSZEICHNUNG from TEMP")),
              QStringList({QStringLiteral("Anders|Ehrennadel Bronze"), QStringLiteral("Anders|Ehrennadel Silber")}));
    state().pID_VE = 0;
    ASSERT_TRUE(Print_Auszeichnungen(module(), QString()));
    EXPECT_EQ(rows(QStringLiteral("select VNR, AUSZEICHNUNG, LFD from TEMP")),
              QStringList({QStringLiteral("00011|Ehrennadel Bronze|0"), QStringLiteral("00011|Ehrennadel Silber|0"),
                           QStringLiteral("00012|Ehrennadel Gold|0")}));
}

TEST_F(MemberLists, UnknownSortCodesAreRefusedBeforeAnyStatement)
{
    int statements = 0;
    // Every statement sent to the database passes the trace hook. A count of zero therefore shows
    // that each of the four prints rejects its sort code with Error before touching the database.
    db().setTraceHook([&](const db::TraceEvent&) { ++statements; });
    // Each call passes a sort code outside its print's codes: either a bare column name or a raw
    // expression such as "G.GARTEN desc".
    const std::vector<std::function<void()>> prints = {
        [&] { Print_Mitglieder_Breit(module(), QString(), QStringLiteral("NAME"), QString(), QString(), QString()); },
        [&] { Print_Mitglieder_Kurzform(module(), QStringLiteral("G.GARTEN desc")); },
        [&] { Print_Anwesenheit_MG(module(), 1, QString(), QString(), QStringLiteral("MNR desc")); },
        [&] { Print_Auszeichnungen(module(), QStringLiteral("DATUM")); },
    };
    for (const auto& print : prints)
        EXPECT_THROW(print(), Error);
    // The hook captures the local counter by reference, so it is removed before the test ends and
    // no later statement calls into it.
    db().setTraceHook({});
    EXPECT_EQ(statements, 0);
    EXPECT_TRUE(prompter().messages().isEmpty()); // the title box was not asked either
}
