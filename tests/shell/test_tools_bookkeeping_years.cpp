// The bookkeeping year commands on a real bookkeeping database: locking a year, the locked
// year's message, and deleting a year with all later ones in one transaction.

#include "TestDatabase.h"

#include "shell/tools/MaintenanceCommands.h"

#include "foundation/core/Error.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <gtest/gtest.h>

using namespace qel;
using Answer = Prompter::Answer;

namespace {

class BookkeepingYears : public ::testing::Test {
protected:
    db::Database& fibu() { return m_fibu.db(); }
    int count(const QString& sql) { return GetIBSQLResult(fibu(), QStringLiteral("N"), sql).toInt(); }

    test::TestDatabase m_fibu{test::Template::Fibu};
    ScriptedPrompter prompter;
    ScopedPrompter scope{prompter};
};

TEST_F(BookkeepingYears, OnlyAPositiveWholeYearIsLockedAndOnlyOnce)
{
    const struct { const char* input; bool locked; } cases[] = {{"abc", false}, {"", false}, {"-3", false}, {"2023", true}, {" 2023 ", true}};
    for (const auto& c : cases) {
        prompter.expectQuestion(Answer::Yes);
        prompter.expectText(QString::fromUtf8(c.input));
        EXPECT_EQ(LockBookkeepingYear(fibu(), 42), c.locked) << c.input;
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_JAHRABSCHLUSS")), 1);
    EXPECT_EQ(LockedBookkeepingYear(fibu(), 42), 2023);
    EXPECT_EQ(LockedBookkeepingYear(fibu(), 7), 0);

    prompter.expectQuestion(Answer::No);
    EXPECT_FALSE(LockBookkeepingYear(fibu(), 42));
    EXPECT_TRUE(prompter.allAnswersUsed());
}

TEST_F(BookkeepingYears, LockedYearMessages)
{
    const struct { int client; int year; ScriptedPrompter::MessageKind kind; const char* text; } cases[] = {
        {-1, 0, ScriptedPrompter::MessageKind::Error, "Bitte vorher Mandant (Verein/Verband) auswählen"},
        {0, 0, ScriptedPrompter::MessageKind::Information, "Bisher keine Sperre"},
        {42, 2022, ScriptedPrompter::MessageKind::Information, "Geschäftsjahre bis einschließlich 2022 sind gesperrt"},
    };
    for (const auto& c : cases) {
        ShowLockedYear(c.client, c.year);
        EXPECT_EQ(prompter.lastMessage(), (ScriptedPrompter::Message{c.kind, QString::fromUtf8(c.text)}));
    }
}

// Every year-bound table holds a row of each year, and each year is locked: the deletion takes
// the locked years with their locks all the same.
TEST_F(BookkeepingYears, DeletingAYearKeepsEveryEarlierRow)
{
    for (int year : {2023, 2024, 2025}) {
        ASSERT_TRUE(ExecuteIBSQL(fibu(), QStringLiteral("insert into T_KONTEN (KONTO, JAHR, ART) values ('1000', ?, 'G')"), {year}));
        ASSERT_TRUE(ExecuteIBSQL(fibu(), QStringLiteral("insert into T_KONTEN (KONTO, JAHR, ART) values ('1200', ?, 'G')"), {year}));
        ASSERT_TRUE(ExecuteIBSQL(fibu(), QStringLiteral("insert into T_BUCHUNG (ID_BUCH, DATUM, JAHR, KONTO, GELDKONTO, BETRAG) "
                                                        "values (?, ?, ?, '1000', '1200', 10)"),
                                 {year, QDate(year, 12, 31), year}));
        ASSERT_TRUE(ExecuteIBSQL(fibu(), QStringLiteral("insert into T_KONTENGR (GRUPPE, JAHR, ART) values ('1', ?, 'Geld')"), {year}));
        ASSERT_TRUE(ExecuteIBSQL(fibu(), QStringLiteral("insert into T_BUCHSTAPEL (JAHR, DATUM, KONTO, GELDKONTO, BETRAG) "
                                                        "values (?, ?, '1000', '1200', 1)"),
                                 {year, QDate(year, 12, 30)}));
        ASSERT_TRUE(ExecuteIBSQL(fibu(), QStringLiteral("insert into T_BELEGNR (BELEG, JAHR, NR) values ('K', ?, 1)"), {year}));
        ASSERT_TRUE(ExecuteIBSQL(fibu(), QStringLiteral("insert into T_ANLAGEN (ID_ANL, JAHR, ANLNR) values (?, ?, 1)"), {year, year}));
        ASSERT_TRUE(ExecuteIBSQL(fibu(), QStringLiteral("insert into T_JAHRABSCHLUSS (ID_MANDANT, JAHR) values (42, ?)"), {year}));
    }

    prompter.expectQuestion(Answer::No);
    EXPECT_EQ(DeleteBookkeepingData(fibu(), QStringLiteral("2024"), QStringLiteral("Vereins Sonnenschein")), -1);
    EXPECT_EQ(prompter.questions().last(), QStringLiteral("Es werden alle Buchhaltungsdaten des Vereins Sonnenschein für das \n"
                                                          "Geschäftsjahr 2024 und aller Folgejahre(!!) gelöscht!\nWeiter?"));
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG")), 3);

    prompter.expectQuestion(Answer::Yes);
    EXPECT_EQ(DeleteBookkeepingData(fibu(), QStringLiteral("2024"), QStringLiteral("Verbandes")), 16);
    for (const char* table : {"T_BUCHUNG", "T_KONTEN", "T_KONTENGR", "T_BUCHSTAPEL", "T_BELEGNR", "T_ANLAGEN", "T_JAHRABSCHLUSS"}) {
        EXPECT_EQ(count(QStringLiteral("select count(distinct JAHR) as N from %1").arg(QLatin1String(table))), 1) << table;
        EXPECT_EQ(count(QStringLiteral("select max(JAHR) as N from %1").arg(QLatin1String(table))), 2023) << table;
    }
    // The year left stays locked, its lock row with it.
    EXPECT_THROW(ExecuteIBSQL(fibu(), QStringLiteral("delete from T_BUCHUNG")), Error);
    EXPECT_THROW(ExecuteIBSQL(fibu(), QStringLiteral("delete from T_JAHRABSCHLUSS")), Error);
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_JAHRABSCHLUSS where JAHR = 2023")), 1);

    EXPECT_EQ(DeleteBookkeepingData(fibu(), QStringLiteral("20x4"), QStringLiteral("Verbandes")), -1);
    EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("Geschäftsjahr?"));
}

} // namespace
