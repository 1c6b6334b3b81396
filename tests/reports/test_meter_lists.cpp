// The meter lists on the seeded database: active meters, validity years, the reading forms
// with the start reading of a meter never read, and the consumption priced to the cent.

#include "ParcelListTestSupport.h"

#include "reports/MeterLists.h"

using namespace qel;
using namespace qel::test;

namespace {

class MeterLists : public ParcelListTest {
protected:
    // Turns the context's inputPeriod into the chooser that the consumption prints take. The
    // answer comes from m_context.periodAnswer; with that reset, the print gets a cancel, as the
    // last test shows. The lambda holds this, so it must not outlive the test.
    PeriodChooser period()
    {
        return [this](QDate& from, QDate& to) { return m_context.inputPeriod(from, to); };
    }
};

} // namespace

TEST_F(MeterLists, CalibrationListAndValidityYears)
{
    // Type "W" lists the two water meters and "E" the one electricity meter, each with its plot.
    ASSERT_TRUE(Print_Eichamtsliste(module(), QStringLiteral("W")));
    EXPECT_EQ(rows(QStringLiteral("select PARZELLE, ZNUMMER from TEMP")), QStringList({QStringLiteral("7b|W1"), QStringLiteral("A1|W2")}));
    EXPECT_TRUE(shown.back().pageText(0).contains(QStringLiteral("Wasserzähler")));
    ASSERT_TRUE(Print_Eichamtsliste(module(), QStringLiteral("E")));
    EXPECT_EQ(rows(QStringLiteral("select PARZELLE, ZNUMMER from TEMP")), QStringList{QStringLiteral("1|E1")});

    // Describes one expiry print: the meter type, the mode, the range the chooser returns in mode
    // "Z", the expected meter numbers and the heading line.
    struct Case {
        const char* typ;
        const char* mode;
        std::optional<std::pair<int, int>> years;
        QStringList expected;
        const char* selection; // the line "Auswahl:" of the heading
    };
    const std::vector<Case> cases = {
        // Active meters without a validity year (0 or NULL), over all clubs.
        {"W", "", std::nullopt, {"W2"}, "ohne Gültigkeitsjahr"},
        {"E", "", std::nullopt, {"E1"}, "ohne Gültigkeitsjahr"},
        {"W", "Z", std::make_pair(2029, 2031), {"W1"}, "Gültigkeitsjahr 2029 bis 2031"},
        {"W", "Z", std::make_pair(2031, 2035), {}, "Gültigkeitsjahr 2031 bis 2035"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typ) + c.mode);
        const auto years = c.years;
        // The chooser writes the case's range into from and to, and the heading must echo it, as
        // in "Gültigkeitsjahr 2029 bis 2031".
        ASSERT_TRUE(Print_Ablauffrist(module(), QString::fromLatin1(c.typ), QString::fromLatin1(c.mode), [years](int& from, int& to) {
            from = years->first;
            to = years->second;
            return true;
        }));
        EXPECT_EQ(rows(QStringLiteral("select ZNUMMER from TEMP")), c.expected);
        const QString page = shown.back().pageText(0);
        EXPECT_TRUE(page.contains(QString::fromUtf8(c.selection))) << page.toStdString();
    }
    const size_t before = shown.size();
    // A chooser answering false makes the print return false, and no further report is shown.
    EXPECT_FALSE(Print_Ablauffrist(module(), QStringLiteral("W"), QStringLiteral("Z"), [](int&, int&) { return false; }));
    EXPECT_EQ(shown.size(), before);
}

TEST_F(MeterLists, ReadingFormsShowTheLastReadingOrTheStartReading)
{
    state().pID_VE = 1;
    ASSERT_TRUE(Print_VerbrauchsErfassung(module(), QStringLiteral("W")));
    // W2 was never read, so its start reading 77 appears with no date. W1 shows its last reading
    // 150,5 with the reading date.
    EXPECT_EQ(rows(QStringLiteral("select ZNUMMER, NAME, ENDSTAND, DATUM from TEMP")),
              QStringList({QStringLiteral("W2|Bernd Berger|77|"), QStringLiteral("W1|Anna Anders|150,5|01.03.2025")}));
    EXPECT_TRUE(shown.back().pageText(0).contains(QStringLiteral("Vordruck für Zählerablesungen (Wasser):")));
    ASSERT_TRUE(Print_VerbrauchsErfassung_HZ(module(), QStringLiteral("W")));
    EXPECT_EQ(rows(QStringLiteral("select ZNUMMER, ENDSTAND, DATUM from TEMP")), QStringList{QStringLiteral("H1|1000|")});
    // Without a current club the form is empty.
    state().pID_VE = 0;
    ASSERT_TRUE(Print_VerbrauchsErfassung(module(), QStringLiteral("E")));
    EXPECT_TRUE(rows(QStringLiteral("select ZNUMMER from TEMP")).isEmpty());
}

TEST_F(MeterLists, ConsumptionIsPricedToTheCent)
{
    struct Case {
        // Holds the print under test, the current club, the meter type code, the answer to the
        // by-plot question, and the report name that answer yields.
        bool (*print)(TQELR&, const QString&, const PeriodChooser&);
        int club;
        const char* typ;
        Prompter::Answer byPlot;
        const char* report;
        QStringList expected; // meter|consumption|unit price|amount
    };
    // A Yes answer selects the _GA layout and No the _MNR one. The amount is consumption times
    // unit price: 30,5 × 2,5 = 76,25 and 20 × 2,5 = 50.
    const std::vector<Case> cases = {
        {Print_WasserListe, 1, "N", Prompter::Answer::Yes, "VE_WASSERVERBRAUCH_GA", {"W1|30,5|2,5|76,25"}},
        {Print_WasserListe, 1, "V", Prompter::Answer::No, "VE_WASSERVERBRAUCH_MNR", {"W1|20|2,5|50"}},
        // No price of the club for electricity: price and amount stay 0.
        {Print_StromListe, 2, "N", Prompter::Answer::No, "VE_STROMVERBRAUCH_MNR", {"E1|75|0|0"}},
        {Print_StromListe, -1, "N", Prompter::Answer::Yes, "VE_STROMVERBRAUCH_GA", {"E1|75|0|0"}},
    };
    // Every case asks for last year, from 1 January to 31 December.
    m_context.periodAnswer = std::make_pair(QDate(Year - 1, 1, 1), QDate(Year - 1, 12, 31));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        state().pID_VE = c.club;
        prompter().expectQuestion(c.byPlot);
        ASSERT_TRUE(c.print(module(), QString::fromLatin1(c.typ), period()));
        EXPECT_EQ(module().reportname, QString::fromLatin1(c.report));
        EXPECT_EQ(rows(QStringLiteral("select ZNUMMER, VERBRAUCH, EPREIS, PREIS from TEMP")), c.expected);
    }
    EXPECT_TRUE(shown.back().pageText(0).contains(QStringLiteral("Nicht abgerechnete Verbräuche")));
    // Each case's queued answer was taken.
    EXPECT_TRUE(prompter().allAnswersUsed());
}

TEST_F(MeterLists, ACancelledPeriodAsksNothingMoreAndShowsNothing)
{
    m_context.periodAnswer.reset();
    // With no period answer the print stops: no by-plot question is asked, no report is shown and
    // no TEMP table is created.
    EXPECT_FALSE(Print_StromListe(module(), QStringLiteral("V"), period()));
    EXPECT_TRUE(prompter().questions().isEmpty());
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(m_context.tempTables().tableExists(QStringLiteral("TEMP")));
}
