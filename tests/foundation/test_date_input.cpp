// Dates as users type them: the reading rules, the date field of every form, and its binding.

#include "FormTestSupport.h"

#include "foundation/core/DateInput.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/widgets/controls/DateEdit.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>

#include <gtest/gtest.h>

using namespace qel;
using qel::test::pressKey;
using qel::test::typeText;

namespace {

// Every parse call gets this fixed day, so two-digit years and dates without a year never depend
// on the clock. For example, "15.4." becomes 15.04.2026, and the past-date rule below treats 9
// March 2026 as today.
const QDate Today(2026, 3, 9);

TEST(DateInput, ReadsTheWaysUsersTypeDates)
{
    // Accepted forms are points, slashes, dashes, ISO order, eight or six bare digits, four digits
    // for day and month, and surrounding blanks. The two-digit window shows in the cases: 21 gives
    // 2021, 45 gives 2045, but 46 and 47 give 1946 and 1947.
    const struct { const char* typed; QDate date; } cases[] = {
        {"15.04.1921", QDate(1921, 4, 15)}, {"15041921", QDate(1921, 4, 15)}, {"15.4.1921", QDate(1921, 4, 15)},
        {"15.4.21", QDate(2021, 4, 15)},    {"150421", QDate(2021, 4, 15)},    {"15.4.47", QDate(1947, 4, 15)},
        {"1.1.45", QDate(2045, 1, 1)},      {"1.1.46", QDate(1946, 1, 1)},     {"03.05.1965", QDate(1965, 5, 3)},
        {"15.4.", QDate(2026, 4, 15)},       {"15.4", QDate(2026, 4, 15)},      {"1504", QDate(2026, 4, 15)},
        {"29.02.2024", QDate(2024, 2, 29)}, {"15/04/1921", QDate(1921, 4, 15)}, {"15-4-1921", QDate(1921, 4, 15)},
        {"1921-04-15", QDate(1921, 4, 15)}, {" 15.04.1921 ", QDate(1921, 4, 15)},
    };
    for (const auto& c : cases) {
        QString error;
        // The typed text is streamed into each failure, so a broken case names its own input.
        EXPECT_EQ(parseDateInput(QString::fromLatin1(c.typed), &error, Today), c.date) << c.typed;
        // A date that is read must leave the error string untouched; only refusals fill it.
        EXPECT_TRUE(error.isEmpty()) << c.typed << ": " << error.toStdString();
    }
    // Impossible days are named zero-padded with a four-digit year, so "32.1.2024" reads as
    // 32.01.2024. A month above 12 gets its own sentence. Digit runs that fit no pattern (five,
    // seven, or a three-digit year) and words get "ist kein Datum". Only a substring is compared.
    const struct { const char* typed; const char* says; } refused[] = {
        {"31.02.2024", "Den 31.02.2024 gibt es nicht."}, {"29.02.2023", "Den 29.02.2023 gibt es nicht."},
        {"32.1.2024", "Den 32.01.2024 gibt es nicht."},  {"15.13.2024", "Einen Monat 13 gibt es nicht."},
        {"00.01.2024", "Den 00.01.2024 gibt es nicht."}, {"15041", "ist kein Datum"},
        {"1504192", "ist kein Datum"},                   {"15.04.192", "ist kein Datum"},
        {"heute", "ist kein Datum"},                     {"15..1921", "ist kein Datum"},
    };
    for (const auto& c : refused) {
        QString error;
        // A refusal yields an empty optional, not an invalid QDate.
        EXPECT_FALSE(parseDateInput(QString::fromLatin1(c.typed), &error, Today).has_value()) << c.typed;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << c.typed << ": " << error.toStdString();
    }
    QString error;
    // Blanks alone are read as an empty field, so they give no value and leave the error empty.
    EXPECT_FALSE(parseDateInput(u"   ", &error, Today).has_value());
    EXPECT_TRUE(error.isEmpty()) << "an empty field is no date, and no error";
}

// A date that never lies ahead (a birth date): a two-digit year takes the century that puts the
// day on or before today; four digits stay as typed, and other dates keep the window above.
TEST(DateInput, ATwoDigitYearOfAPastDateLiesInThePast)
{
    // With today 09.03.2026, "09.03.26" is today and stays in 2026, while "10.03.26" would be
    // tomorrow and so falls to 1926. "02.02.41" gives 1941 where the plain window gives 2041. A
    // typed four-digit 2041 stays, even though it lies ahead.
    const struct { const char* typed; QDate date; } cases[] = {
        {"02.02.41", QDate(1941, 2, 2)},   {"31.12.99", QDate(1999, 12, 31)}, {"020241", QDate(1941, 2, 2)},
        {"09.03.26", QDate(2026, 3, 9)},   {"10.03.26", QDate(1926, 3, 10)},  {"1.1.00", QDate(2000, 1, 1)},
        {"29.02.24", QDate(2024, 2, 29)},  {"02.02.2041", QDate(2041, 2, 2)}, {"15.04.1921", QDate(1921, 4, 15)},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_EQ(parsePastDateInput(QString::fromLatin1(c.typed), &error, Today), c.date) << c.typed;
        EXPECT_TRUE(error.isEmpty()) << c.typed << ": " << error.toStdString();
    }
    // The same text through the plain reader still gives 2041, so the past rule belongs to
    // parsePastDateInput alone. A null error pointer is accepted here.
    EXPECT_EQ(parseDateInput(u"02.02.41", nullptr, Today), QDate(2041, 2, 2));
    QString error;
    // 2023 has no 29 February, so the date is refused, and the message names the four-digit year
    // the two digits became.
    EXPECT_FALSE(parsePastDateInput(u"29.02.23", &error, Today).has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("Den 29.02.2023 gibt es nicht."))) << error.toStdString();
}

// One date column, GEBDATUM, shared by the fixture below.
FieldDefs dateFields()
{
    FieldDef geb;
    geb.name = QStringLiteral("GEBDATUM");
    geb.type = Value::Type::Date;
    return {geb};
}

// The fixture holds a record set of two rows, the first with a null date and the second with 3 May
// 1965, bound to a DateEdit. The scripted prompter collects every message, so tests can count
// them.
class DateField : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Row order matters: tests reach the filled row with next() and the empty row with
        // first().
        set.open({dateFields(), {{Value()}, {Value(QDate(1965, 5, 3))}}});
        binding.bind(&edit, QStringLiteral("GEBDATUM"));
    }
    // Sends a synthetic focus-out instead of moving real focus, so the field's leaving code runs
    // without a shown window; the reason defaults to Tab.
    static void leave(QWidget* w, Qt::FocusReason reason = Qt::TabFocusReason)
    {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(w, &out);
    }

    // Members are built in declaration order: scoped needs prompter, and binding needs set to
    // exist first.
    ScriptedPrompter prompter;
    ScopedPrompter scoped{prompter};
    RecordSet set;
    FormBinding binding{set};
    DateEdit edit;
};

TEST_F(DateField, TypingIntoAnEmptyFieldKeepsThePoints)
{
    EXPECT_EQ(edit.text(), "");
    // Both the pointed and the bare-digit spelling are tried. selectAll makes the second round
    // replace the first round's text.
    for (const char* typed : {"15.04.1921", "15041921"}) {
        edit.selectAll();
        for (QChar c : QString::fromLatin1(typed))
            pressKey(&edit, 0, QString(c));  // one key at a time, as typed
        EXPECT_EQ(edit.text(), QString::fromLatin1(typed)) << "nothing of the input is swallowed";
        // The record already holds the date while typing, before the field is left.
        EXPECT_EQ(set.value("GEBDATUM"), Value(QDate(1921, 4, 15))) << typed;
        leave(&edit);
        // Leaving the field rewrites the text to the dd.MM.yyyy form.
        EXPECT_EQ(edit.text(), "15.04.1921");
        EXPECT_EQ(set.value("GEBDATUM"), Value(QDate(1921, 4, 15))) << "kept when the field is left";
    }
    // Posting must succeed without a single message to the user.
    ASSERT_TRUE(binding.post());
    EXPECT_EQ(set.value("GEBDATUM"), Value(QDate(1921, 4, 15)));
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(DateField, TypingOverAFilledFieldGivesTheTypedDay)
{
    // Moves to the second row, which is the filled one.
    set.next();
    EXPECT_EQ(edit.text(), "03.05.1965");
    typeText(&edit, "13.05.1965");
    // Typing over the old day updates the record at once.
    EXPECT_EQ(set.value("GEBDATUM"), Value(QDate(1965, 5, 13)));
    // Six digits with year 65 expand to 1965 through the window.
    typeText(&edit, "030565");
    leave(&edit);
    EXPECT_EQ(edit.text(), "03.05.1965");
    ASSERT_TRUE(binding.post());
    EXPECT_EQ(set.value("GEBDATUM"), Value(QDate(1965, 5, 3)));
}

TEST_F(DateField, AnEmptyFieldIsNull)
{
    set.next();
    // Clearing the text and leaving the field must store null.
    typeText(&edit, "");
    leave(&edit);
    ASSERT_TRUE(binding.post());
    EXPECT_TRUE(set.value("GEBDATUM").isEmpty());
    // An empty field reports an invalid date rather than some default day.
    EXPECT_FALSE(edit.date().isValid());
    EXPECT_EQ(edit.text(), "");
    // The first row has no date: the field shows nothing, not a stand-in date.
    set.first();
    EXPECT_EQ(edit.text(), "");
    EXPECT_FALSE(edit.date().isValid());
}

TEST_F(DateField, AnImpossibleDateIsRefusedWithAMessage)
{
    set.next();
    typeText(&edit, "31.02.2024");
    leave(&edit);
    // Leaving with 31 February raises exactly one message.
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.lastMessage().text, "Den 31.02.2024 gibt es nicht.");
    // The wrong text stays in the field so it can be corrected, and the field reports its input as
    // not valid.
    EXPECT_EQ(edit.text(), "31.02.2024") << "kept for correcting";
    EXPECT_FALSE(edit.hasValidInput());
    // Posting is refused while the text is wrong, and the record stays in Edit state.
    EXPECT_FALSE(binding.post());
    EXPECT_EQ(set.state(), RecordSet::State::Edit);
    // After the refused post, the last message still names the typed date.
    EXPECT_TRUE(prompter.lastMessage().text.contains("31.02.2024")) << prompter.lastMessage();

    // Once corrected, the same record posts normally.
    typeText(&edit, "28.02.2024");
    ASSERT_TRUE(binding.post());
    EXPECT_EQ(set.value("GEBDATUM"), Value(QDate(2024, 2, 28)));
}

TEST_F(DateField, TheCalendarOpensAtTheFieldsDateOrToday)
{
    edit.showCalendar();
    ASSERT_NE(edit.calendar(), nullptr);
    // This uses the real current date, not Today, because the calendar knows nothing of the fixed
    // reference day.
    EXPECT_EQ(edit.calendar()->selectedDate(), QDate::currentDate()) << "an empty field opens at today";
    EXPECT_EQ(edit.calendar()->yearShown(), QDate::currentDate().year());
    edit.calendar()->hide();

    set.next();
    edit.showCalendar();
    EXPECT_EQ(edit.calendar()->selectedDate(), QDate(1965, 5, 3));
    EXPECT_EQ(edit.calendar()->monthShown(), 5);
    // Emitting clicked acts like a mouse pick: the text, the record and the popup's visibility
    // must all follow.
    emit edit.calendar()->clicked(QDate(1965, 5, 17));
    EXPECT_EQ(edit.text(), "17.05.1965");
    EXPECT_EQ(set.value("GEBDATUM"), Value(QDate(1965, 5, 17)));
    EXPECT_FALSE(edit.calendar()->isVisible());

    // F4 opens it too; its button has a hint.
    edit.calendar()->hide();
    // F4 on the field opens the calendar without the button.
    pressKey(&edit, Qt::Key_F4);
    EXPECT_TRUE(edit.calendar()->isVisible());
    // The button is an action found by its object name, calendarButton.
    auto* button = edit.findChild<QAction*>("calendarButton");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->toolTip().isEmpty());
}

TEST_F(DateField, GridCellsReadTypedDatesAlike)
{
    set.edit();
    // A string written straight into the date field goes through the same reading rules as the
    // edit.
    set.setValue(QStringLiteral("GEBDATUM"), QStringLiteral("150421"));
    EXPECT_EQ(set.value("GEBDATUM").toDate().day(), 15);
    EXPECT_EQ(set.value("GEBDATUM").toDate().month(), 4);
    try {
        // At the record-set level a refusal is an exception of type Error carrying the same text;
        // reaching FAIL means nothing was thrown.
        set.setValue(QStringLiteral("GEBDATUM"), QStringLiteral("31.02.2024"));
        FAIL() << "an impossible date was taken";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("Den 31.02.2024 gibt es nicht.")) << e.message().toStdString();
    }
}

} // namespace
