// The birthday, wedding anniversary, age structure and jubilee lists on members with known
// dates, in a database copied from the template.

#include "ShownReports.h"
#include "TestAppContext.h"
#include "TestDatabase.h"

#include "foundation/app/WindowRegistry.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/tempdb/TempDatabase.h"
#include "foundation/widgets/controls/DateEdit.h"
#include "members_plots/MemberDateLists.h"
#include "members_plots/ui/MemberDateListDialogs.h"

#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qel {
namespace {

using Period = BirthdayListOptions::Period;
using Selection = BirthdayListOptions::Selection;

QDate day(const char* iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

class MemberDateListTest : public test::DatabaseTest {
protected:
    MemberDateListTest()
    {
        context.state().gjahr = 2024;
        exec("insert into T_VEREINE (ID_VE, VNR, VEREIN, GEGRUENDET) values (5, '0815', 'Süd', '1924-04-01')");
        exec("insert into T_VEREINE (ID_VE, VNR, VEREIN, GEGRUENDET) values (6, '0816', 'Nord', '1974-09-01')");
        exec("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (7, '0817', 'Ohne')");
    }

    void exec(const char* sql, const db::Params& params = {}) { ASSERT_TRUE(ExecuteIBSQL(db(), QString::fromUtf8(sql), params)); }
    // A member of club `idVe`; an empty date is none.
    void member(int id, const char* name, const char* born, int idVe = 5, const char* archived = "N", const char* status = "A")
    {
        exec("insert into T_MITGL (ID_MG, ID_VE, MNR, NAME, VORNAME, GEBDATUM, ARCHIVSATZ, STATUS) "
             "values (?, ?, ?, ?, 'V', ?, ?, ?)",
             {id, idVe, 100 + id, QString::fromUtf8(name), *born ? Value(day(born)) : Value(),
              QString::fromLatin1(archived), QString::fromLatin1(status)});
    }
    // The named column of TEMP's rows, in order ("-" for NULL).
    QStringList column(const char* name, const char* table = "TEMP")
    {
        const RecordData data = context.tempTables().readQuery(QStringLiteral("select %1 from %2")
                                                                   .arg(QString::fromLatin1(name), QString::fromLatin1(table)));
        QStringList values;
        for (const auto& row : data.rows)
            values << (row.at(0).isEmpty() ? QStringLiteral("-") : row.at(0).toString());
        return values;
    }
    QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }
    int birthdays(const BirthdayListOptions& o, const QDate& today, int idVe = 5)
    {
        return BuildBirthdayList(context.tempTables(), db(), o, idVe, 2024, today);
    }

    test::TestAppContext context{db()};
    ScopedPrompter scoped{context.scriptedPrompter()};
};

// --- Birthdays -----------------------------------------------------------------------------------

class BirthdayListTest : public MemberDateListTest {
protected:
    BirthdayListTest()
    {
        member(1, "März", "1964-03-15");
        member(2, "Schalttag", "1960-02-29");
        member(3, "Silvester", "1950-12-31");
        member(4, "Baby", "2024-01-05");
        member(5, "November", "1974-11-20");
        member(6, "Ohne Datum", "");
        member(7, "Archiv", "1964-03-15", 5, "J");
        member(8, "Nachbar", "1964-03-16", 6);
    }
};

struct PeriodCase {
    const char* what;
    Period period;
    const char* from;
    const char* to;
    bool dayExact;
    bool withoutDate;
    const char* today;
    int idVe;
    QStringList names;
};

TEST_F(BirthdayListTest, PeriodsSelectByMonthDayAndRangeAcrossTheYearsEnd)
{
    const PeriodCase cases[] = {
        {"current month", Period::CurrentMonth, "", "", false, false, "2024-03-10", 5, {"März"}},
        {"current month, all clubs", Period::CurrentMonth, "", "", false, false, "2024-03-10", 0, {"März", "Nachbar"}},
        {"today on the leap day", Period::Today, "", "", false, false, "2024-02-29", 5, {"Schalttag"}},
        {"today", Period::Today, "", "", false, false, "2024-12-31", 5, {"Silvester"}},
        {"months across the year's end", Period::Range, "2024-11-01", "2025-02-28", false, false, "2024-03-10", 5,
         {"Baby", "November", "Schalttag", "Silvester"}},
        {"months, second date empty", Period::Range, "2024-03-01", "", false, false, "2024-01-01", 5, {"März"}},
        {"day-exact around the leap day", Period::Range, "2025-02-28", "2025-03-01", true, false, "2024-03-10", 5,
         {"Schalttag"}},
        {"day-exact across the year's end", Period::Range, "2024-12-31", "2025-01-05", true, false, "2024-03-10", 5,
         {"Baby", "Silvester"}},
        {"day-exact, month boundary", Period::Range, "2024-03-01", "2024-03-15", true, false, "2024-03-10", 5, {"März"}},
        {"day-exact, before the day", Period::Range, "2024-03-01", "2024-03-14", true, false, "2024-03-10", 5, {}},
        {"current year", Period::CurrentYear, "", "", false, false, "2024-03-10", 5,
         {"Baby", "März", "November", "Schalttag", "Silvester"}},
        {"current year with empty dates", Period::CurrentYear, "", "", false, true, "2024-03-10", 5,
         {"Baby", "März", "November", "Ohne Datum", "Schalttag", "Silvester"}},
    };
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(c.what);
        BirthdayListOptions o;
        o.period = c.period;
        o.from = day(c.from);
        o.to = day(c.to);
        o.dayExact = c.dayExact;
        o.withoutBirthDate = c.withoutDate;
        EXPECT_EQ(birthdays(o, day(c.today), c.idVe), c.names.size());
        EXPECT_EQ(sorted(column("NAME")), c.names);
    }
}

// Members born on one day are listed by name as German readers order them, by age or not.
TEST_F(MemberDateListTest, NamesOfOneDayAreInGermanOrder)
{
    int id = 20;
    for (const char* name : {"Strauch", "Öztürk", "Kuhn", "Köhler", "Straße", "Ostermann"})
        member(id++, name, "1964-03-15");
    BirthdayListOptions o;
    o.period = Period::CurrentMonth;
    const QStringList german{"Köhler", "Kuhn", "Ostermann", "Öztürk", "Straße", "Strauch"};
    for (const bool byAge : {false, true}) {
        o.byAge = byAge;
        ASSERT_EQ(birthdays(o, day("2024-03-10")), 6);
        EXPECT_EQ(column("NAME"), german) << (byAge ? "by age" : "by day");
    }
}

TEST_F(BirthdayListTest, TheListIsOrderedByMonthAndDayAndCarriesTheAgeOfTheBusinessYear)
{
    BirthdayListOptions o;
    o.period = Period::CurrentYear;
    birthdays(o, day("2024-03-10"));
    EXPECT_EQ(column("NAME"), (QStringList{"Baby", "Schalttag", "März", "November", "Silvester"}));
    EXPECT_EQ(column("ALT"), (QStringList{"0", "64", "60", "50", "74"}));
    o.byAge = true;
    birthdays(o, day("2024-03-10"));
    EXPECT_EQ(column("ALT"), (QStringList{"0", "50", "60", "64", "74"}));
}

TEST_F(BirthdayListTest, SelectionsKeepTheirAges)
{
    member(9, "Fünfundsechzig", "1959-06-01");
    member(10, "Siebzig", "1954-07-01");
    member(11, "Fünfundfünfzig", "1969-08-01");
    struct Case {
        const char* what;
        Selection selection;
        int a;
        int b;
        QStringList ages;
    } cases[] = {
        {"round 60 to 70", Selection::Round5, 60, 70, {"60", "65", "70"}},
        {"round tens", Selection::Round10, 0, 0, {"50", "60", "70"}},
        {"from 70", Selection::FromAge, 70, 0, {"70", "74"}},
        {"up to 10", Selection::UpToAge, 10, 0, {"0"}},
        {"all", Selection::All, 0, 0, {"0", "50", "55", "60", "64", "65", "70", "74"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BirthdayListOptions o;
        o.period = Period::CurrentYear;
        o.selection = c.selection;
        o.roundFrom = c.a;
        o.roundTo = c.b;
        o.age = c.a;
        o.byAge = true;
        birthdays(o, day("2024-03-10"));
        EXPECT_EQ(column("ALT"), c.ages);
    }
}

TEST_F(BirthdayListTest, SpousesAndChildrenAreListedBesideTheirMemberWithTheSameNumber)
{
    exec("update T_MITGL set VERHEIRATET = 'J', P_NAME = 'März', P_VORNAME = 'Partnerin', P_GEBDATUM = '1966-03-02' "
         "where ID_MG = 1");
    exec("insert into T_MITGL_KINDER (ID_MG, LFD, NAME, GDATUM) values (1, 1, 'Kind', '2024-03-20')");
    BirthdayListOptions o;
    o.period = Period::CurrentMonth;
    o.spouses = true;
    o.children = true;
    EXPECT_EQ(birthdays(o, day("2024-03-10")), 3);
    EXPECT_EQ(column("VORNAME"), (QStringList{"Partnerin", "V", "Kind"}));
    EXPECT_EQ(column("MNR"), (QStringList{"101", "101", "101"}));
    EXPECT_EQ(column("ALT"), (QStringList{"58", "60", "0"}));
}

// --- Wedding anniversaries and jubilees -----------------------------------------------------------

TEST_F(MemberDateListTest, WeddingAnniversariesByChoice)
{
    const char* weddings[] = {"2024-05-01", "2014-05-01", "1999-05-01", "1997-05-01", "1994-05-01", "1974-05-01"};
    int id = 0;
    for (const char* wedding : weddings) {
        member(++id, "Paar", "1950-01-01");
        exec("update T_MITGL set H_DATUM = ? where ID_MG = ?", {day(wedding), id});
    }
    member(++id, "Archiv", "1950-01-01", 5, "J");
    exec("update T_MITGL set H_DATUM = '1974-05-01' where ID_MG = ?", {id});
    const QDate today = day("2024-08-01");
    struct Case {
        JubileeChoice choice;
        QStringList years;
    } cases[] = {
        {JubileeChoice::From25Or50In5s, {"25", "30", "50"}},
        {JubileeChoice::Every5, {"10", "25", "30", "50"}},
        {JubileeChoice::All, {"10", "25", "27", "30", "50"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuildWeddingList(context.tempTables(), db(), c.choice, 5, today), c.years.size());
        EXPECT_EQ(column("JAHRE"), c.years);
    }
}

TEST_F(MemberDateListTest, MemberJubileesCountTheYearsSinceJoining)
{
    const char* joined[] = {"1999-02-01", "1974-02-01", "1979-02-01", "1969-02-01", "2000-02-01"};
    int id = 0;
    for (const char* date : joined) {
        member(++id, "Mitglied", "1950-01-01");
        exec("update T_MITGL set EINTRITT = ? where ID_MG = ?", {day(date), id});
    }
    const QDate today = day("2024-08-01");
    struct Case {
        JubileeChoice choice;
        int years;
        QStringList result;
    } cases[] = {
        {JubileeChoice::Exactly, 25, {"25"}},
        {JubileeChoice::From25Or50In5s, 0, {"50", "55"}},
        {JubileeChoice::Every5, 0, {"25", "45", "50", "55"}},
        {JubileeChoice::All, 0, {"24", "25", "45", "50", "55"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuildJubileeList(context.tempTables(), db(), false, c.choice, c.years, 5, today), c.result.size());
        EXPECT_EQ(column("JAHRE"), c.result);
    }
}

TEST_F(MemberDateListTest, ClubJubileesCountTheYearsSinceFounding)
{
    EXPECT_EQ(BuildJubileeList(context.tempTables(), db(), true, JubileeChoice::Exactly, 100, 0, day("2024-01-01")), 1);
    EXPECT_EQ(column("VEREIN"), QStringList{"Süd"});
    EXPECT_EQ(BuildJubileeList(context.tempTables(), db(), true, JubileeChoice::From25Or50In5s, 0, 0, day("2024-01-01")), 2);
    EXPECT_EQ(column("JAHRE"), (QStringList{"50", "100"}));
}

// --- Age structure --------------------------------------------------------------------------------

TEST_F(MemberDateListTest, AgeBandsFollowTheLimits)
{
    struct Case {
        int limits[4];
        QStringList bands;
    } cases[] = {
        {{50, 60, 70, 80}, {"0-49", "50-59", "60-69", "70-79", "80- "}},
        {{50, 60, 70, 0}, {"0-49", "50-59", "60-69", "70- "}},
        {{50, 60, 0, 0}, {"0-49", "50-59", "60- "}},
        {{0, 60, 70, 80}, {"0-59", "60-69", "70-79", "80- "}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AgeBands(c.limits), c.bands);
    const int descending[4] = {50, 40, 0, 0};
    EXPECT_THROW(AgeBands(descending), Error);
}

TEST_F(MemberDateListTest, TheAgeStructureCountsMembersPerBandAndAMemberBornOnNewYearsEveIsYoungerUntilThatDay)
{
    member(1, "Silvester", "1974-12-31");   // 50 on 31 December 2024, 49 before
    member(2, "Jung", "2000-01-01");
    member(3, "Sechzig", "1964-01-01", 5, "N", "P");
    member(4, "Alt", "1930-06-01");
    member(5, "Archiv", "1930-06-01", 5, "J");
    member(6, "Nord", "1930-06-01", 6);
    const int limits[4] = {50, 60, 70, 80};

    BuildAgeStructure(context.tempTables(), db(), limits, MemberStatusFilter::All, 5, 2024, day("2024-12-30"));
    EXPECT_EQ(column("BEREICH", "TEMPS"), (QStringList{"0-49", "60-69", "80- "}));
    EXPECT_EQ(column("ANZAHL", "TEMPS"), (QStringList{"2", "1", "1"}));
    EXPECT_EQ(column("PROZENT", "TEMPS"), (QStringList{"50", "25", "25"}));

    BuildAgeStructure(context.tempTables(), db(), limits, MemberStatusFilter::All, 5, 2024, day("2024-12-31"));
    EXPECT_EQ(column("BEREICH", "TEMPS"), (QStringList{"0-49", "50-59", "60-69", "80- "}));

    BuildAgeStructure(context.tempTables(), db(), limits, MemberStatusFilter::Passive, 0, 2024, day("2024-12-31"));
    EXPECT_EQ(column("BEREICH", "TEMP1"), QStringList{"60-69"});
    BuildAgeStructure(context.tempTables(), db(), limits, MemberStatusFilter::Active, 0, 2024, day("2024-12-31"));
    EXPECT_EQ(column("VNR", "TEMP1"), (QStringList{"0815", "0815", "0815", "0816"}));
}

// --- Dialogs --------------------------------------------------------------------------------------

TEST_F(MemberDateListTest, TheDialogsShowTheirListsAndRefuseWrongInput)
{
    member(1, "März", "1964-03-15");
    exec("update T_MITGL set EINTRITT = '1999-01-01' where ID_MG = 1");
    context.state().pID_VE = 5;
    ScriptedPrompter& prompter = context.scriptedPrompter();

    TfGebListe birthdays(context);
    birthdays.today = day("2024-03-10");
    birthdays.search();
    EXPECT_EQ(context.shownTempTables, QStringList{"TEMP"});
    birthdays.periodButton(Period::Range)->setChecked(true);
    birthdays.fromDate()->setDate(day("2024-05-01"));
    birthdays.search();
    EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("Nichts gefunden"));
    // A period field whose text is no date keeps its earlier date: the list would cover
    // another period than the one shown.
    struct BadDate {
        DateEdit* field;
        const char* text;
    };
    birthdays.toDate()->setDate(day("2024-03-31"));
    for (const BadDate& c : {BadDate{birthdays.fromDate(), "31.04.2024"}, BadDate{birthdays.toDate(), "31.06.2024"}}) {
        SCOPED_TRACE(c.text);
        context.shownTempTables.clear();
        const QDate before = c.field->date();
        c.field->setText(QString::fromLatin1(c.text));
        birthdays.search();
        EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("Den %1 gibt es nicht.").arg(QLatin1String(c.text)));
        EXPECT_TRUE(context.shownTempTables.isEmpty());
        c.field->setDate(before);
    }

    context.shownTempTables.clear();
    TfAltStrukt ages(context);
    ages.limit(1)->setValue(40);
    ages.search();
    EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("Die Grenzwerte müssen aufsteigend angeordnet sein!"));
    EXPECT_TRUE(context.shownTempTables.isEmpty());
    ages.limit(1)->setValue(60);
    ages.search();
    EXPECT_EQ(context.shownTempTables, (QStringList{"TEMP1", "TEMPS"}));

    context.shownTempTables.clear();
    TfVJubDlg jubilees(context, QStringLiteral("M"));
    EXPECT_EQ(jubilees.windowTitle(), QStringLiteral("Mitgliedsjahrestage"));
    jubilees.today = day("2024-03-10");
    jubilees.choiceButton(JubileeChoice::Exactly)->setChecked(true);
    jubilees.ok();
    EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("Bitte geben Sie die Anzahl Jahre ein!"));
    jubilees.years()->setValue(25);
    jubilees.ok();
    EXPECT_EQ(context.shownTempTables, QStringList{"TEMP"});
    EXPECT_EQ(TfVJubDlg(context, QStringLiteral("V")).windowTitle(), QStringLiteral("Vereinsjahrestage"));

    WindowRegistry registry;
    registerMemberListDialogs(registry, context);
    for (const char* key : {"TfGebListe", "TfHochzListe", "TfAltStrukt", "TfVJubDlg"})
        EXPECT_TRUE(registry.hasCommand(QString::fromLatin1(key))) << key;
}

// "Drucken" prints each list with its report over the tables the list leaves, the business
// year in "mJahr"; an empty list says "Nichts gefunden" and prints nothing.
TEST_F(MemberDateListTest, PrintShowsEachListWithItsReport)
{
    QTemporaryDir reportDir, installDir, homeDir;
    AppState& state = context.state();
    state.paths.F_ReportPath = reportDir.path() + u'/';
    state.paths.InstallDir = installDir.path() + u'/';
    state.paths.HomeDir = homeDir.path() + u'/';
    state.conn.embedmode = false;
    TQELR module(db(), context.tempTables(), context.settings(), state);
    test::ShownReports previews;
    previews.attach(module);
    auto& shown = previews.shown;
    context.reportsOverride = &module;
    member(1, "März", "1964-03-15");
    exec("update T_MITGL set EINTRITT = '1999-01-01', H_DATUM = '1994-06-01', P_NAME = 'März', P_VORNAME = 'Petra' "
         "where ID_MG = 1");
    state.pID_VE = 5;
    ScriptedPrompter& prompter = context.scriptedPrompter();

    TfGebListe birthdays(context);
    birthdays.today = day("2024-03-10");
    birthdays.print();
    TfHochzListe weddings(context);
    weddings.today = day("2024-03-10");
    weddings.print();
    TfAltStrukt ages(context);
    ages.today = day("2024-03-10");
    ages.print();
    TfVJubDlg members(context, QStringLiteral("M"));
    members.today = day("2024-03-10");
    members.choiceButton(JubileeChoice::Exactly)->setChecked(true);
    members.years()->setValue(25);
    members.print();
    TfVJubDlg clubs(context, QStringLiteral("V"));
    clubs.today = day("2024-03-10");
    clubs.choiceButton(JubileeChoice::Exactly)->setChecked(true);
    clubs.years()->setValue(50);
    clubs.print();
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().first().text.toStdString();

    const std::pair<const char*, const char*> expected[] = {
        {"GEBURTSTAGSLISTE", "März, V"}, {"HOCHZEITSLISTE", "März, Petra"}, {"ALTERSSTRUKTUR", "50-59"},
        {"MITGLIEDER_JUBILAEUM", "März, V"}, {"VEREINE_JUBILAEUM", "Nord"}};
    ASSERT_EQ(shown.size(), qsizetype(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(shown[qsizetype(i)].first, QString::fromLatin1(expected[i].first));
        EXPECT_TRUE(shown[qsizetype(i)].second.contains(QString::fromUtf8(expected[i].second))) << shown[qsizetype(i)].second.toStdString();
        EXPECT_TRUE(shown[qsizetype(i)].second.contains("2024")) << "the business year";
    }
    EXPECT_FALSE(context.tempTables().ATAB().isOpen());
    EXPECT_FALSE(context.tempTables().ATAB2().isOpen());

    birthdays.periodButton(Period::Range)->setChecked(true);
    birthdays.fromDate()->setDate(day("2024-05-01"));
    birthdays.print();
    EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("Nichts gefunden"));
    EXPECT_EQ(shown.size(), qsizetype(std::size(expected)));
}

} // namespace
} // namespace qel
