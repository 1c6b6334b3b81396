/*
 * Tests the grid helpers: comma text, the stored layout string built on it, matching a stored
 * layout against a table's current fields, title-click sort state, value display, the edit
 * column's number format, cell colours and wildcard row filtering. Each test builds its inputs
 * directly and compares results with literal expected values, so the expected strings pin the
 * stored formats down exactly. The layout text and its decoding are checked together, and
 * resolveColumns is checked both with a stored layout and with an empty one.
 */
#include "foundation/grid/CommaText.h"
#include "foundation/grid/DisplayFormat.h"
#include "foundation/grid/EditColumns.h"
#include "foundation/grid/GridColors.h"
#include "foundation/grid/GridLayout.h"
#include "foundation/grid/RowFilter.h"
#include "foundation/grid/SortState.h"

#include "foundation/core/Error.h"

#include <gtest/gtest.h>

using namespace qel;

namespace {

// Builds a FieldDef with only name, type and size set; every other member keeps its default.
FieldDef field(const QString& name, Value::Type type, int size = 0)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    return f;
}

TEST(GridCommaText, QuotesWhatWouldSplitAndReadsItBack)
{
    struct Case {
        QStringList items;
        QString text;
    };
    // Each case must survive both directions. An item holding a comma, blank or quote is quoted,
    // with inner quotes doubled ("a\"b" becomes "a""b"). A lone empty item becomes "" so that it
    // is not read back as no item. Letters outside ASCII pass unquoted.
    const Case cases[] = {
        {{"3", "12", "0"}, "3,12,0"},
        {{"NAME", "", "Name"}, "NAME,,Name"},
        {{",0.00"}, "\",0.00\""},
        {{"Vor Name", "a\"b"}, "\"Vor Name\",\"a\"\"b\""},
        {{"Straße", "Größe"}, "Straße,Größe"},
        {{""}, "\"\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(joinCommaText(c.items), c.text);
        // The streamed text names the failing case in the test output.
        EXPECT_EQ(splitCommaText(c.text), c.items) << c.text.toStdString();
    }
    // Unquoted blanks separate items on reading; a trailing comma gives an empty last item.
    EXPECT_EQ(splitCommaText("a b, c,"), (QStringList{"a", "b", "c", ""}));
}

TEST(GridLayoutText, WritesTheStoredFormat)
{
    GridLayout layout;
    layout.rowCount = 12;
    layout.columns = {
        {"NAME", WinColorWindow, 120, "", "Name", 0, true},
        {"BETRAG", WinColorWindow, 80, ",0.00", "Betrag", 1, true},
        {"", 0, 10, "", "ohne Feld", 0, true},
    };
    // The text starts with three numbers, then gives seven values per column: field name, colour,
    // width, format, title, alignment and the visible flag as 1 or 0. A format with a comma is
    // quoted by the comma text rules.
    const QString text = encodeGridLayout(layout);
    EXPECT_EQ(text, "3,12,0,NAME,-2147483643,120,,Name,0,1,BETRAG,-2147483643,80,\",0.00\",Betrag,1,1");
    GridLayout back = decodeGridLayout(text);
    // The column without a field name does not appear in the text, so the decoded layout is
    // compared without it.
    layout.columns.pop_back();
    EXPECT_EQ(back, layout);
}

TEST(GridLayoutText, UnreadableTextIsAnError)
{
    // Empty text, a non-numeric first value, a column cut short after its width and a non-numeric
    // colour must each throw Error rather than give a partial layout.
    for (const char* text : {"", "x,1,0", "2,12,0,NAME,0,120", "2,12,0,NAME,rot,120,,Name,0,1"})
        EXPECT_THROW(decodeGridLayout(QString::fromUtf8(text)), Error) << text;
}

TEST(GridLayoutResolve, DroppedFieldIsSkippedAndNewFieldAppended)
{
    GridLayout layout;
    layout.columns = {
        {"ORT", 0x00FFFF, 90, "", "Wohnort", 0, true},
        {"ALT", WinColorWindow, 50, "", "Weg", 0, true},
        {"BETRAG", WinColorWindow, 70, ",0.000", "Summe", 1, false},
        {"NAME", WinColorWindow, 150, ",0.00", "Nachname", 2, true},
    };
    FieldDefs fields{field("NAME", Value::Type::Text, 40), field("BETRAG", Value::Type::Money),
                     field("ORT", Value::Type::Text, 30), field("NEU", Value::Type::Int)};
    // Expected: stored columns whose field still exists, in stored order (ORT, BETRAG, NAME). ALT
    // is dropped because no field has that name, and NEU, which the layout lacks, comes last.
    const auto columns = resolveColumns(layout, fields);
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_EQ(columns[0], layout.columns[0]);
    // BETRAG comes back unchanged, including its hidden flag and its three-place format.
    EXPECT_EQ(columns[1], layout.columns[2]);
    EXPECT_EQ(columns[2].fieldName, "NAME");
    EXPECT_EQ(columns[2].displayFormat, "");  // text fields carry no number format
    // The stored width survives even though the format is replaced.
    EXPECT_EQ(columns[2].width, 150);
    EXPECT_EQ(columns[3].fieldName, "NEU");
    EXPECT_EQ(columns[3].displayFormat, "0");  // an integer is a year, a number or a key: no separator
    // The new integer column gets alignment 1, the value the stored money column BETRAG carries.
    EXPECT_EQ(columns[3].alignment, 1);
}

// A layout stored while a field had no words of its own titled it with the field's name; the
// words it has now stand there. A title the user gave stays.
TEST(GridLayoutResolve, AStoredFieldNameGivesWayToTheFieldsWords)
{
    GridLayout layout;
    layout.columns = {{"BANREDE", WinColorWindow, 90, "", "BANREDE", 0, true},
                      {"ANREDE", WinColorWindow, 90, "", "Anrede (kurz)", 0, true},
                      {"ORT", WinColorWindow, 90, "", "ORT", 0, true}};
    FieldDef letter = field("BANREDE", Value::Type::Text, 80);
    letter.displayLabel = QStringLiteral("Briefanrede");
    FieldDef salutation = field("ANREDE", Value::Type::Text, 30);
    salutation.displayLabel = QStringLiteral("Anrede");
    // BANREDE's title equals its field name, so the field's displayLabel replaces it. ANREDE's
    // title differs from its name and stays. ORT has no displayLabel, so its name stays.
    const auto columns = resolveColumns(layout, FieldDefs{letter, salutation, field("ORT", Value::Type::Text, 30)});
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].title, "Briefanrede");
    EXPECT_EQ(columns[1].title, "Anrede (kurz)");
    EXPECT_EQ(columns[2].title, "ORT") << "a field without words keeps its name";
}

TEST(GridLayoutResolve, InternalKeysComeLastInADefaultLayout)
{
    FieldDefs fields{field("ID_MG", Value::Type::Int), field("ID_VE", Value::Type::Int), field("NAME", Value::Type::Text, 40),
                     field("ID", Value::Type::Int), field("RID_MG", Value::Type::Int), field("ORT", Value::Type::Text, 30),
                     field("ID_LISTE", Value::Type::Text, 1000)};
    // ID_LISTE holds a list of cost types a user reads: data, not a key.
    const QStringList expected{"NAME", "ID", "RID_MG", "ORT", "ID_LISTE", "ID_MG", "ID_VE"};
    // A default layout and resolving an empty layout must agree. The integer fields ID_MG and
    // ID_VE move to the end in field order, while the plain ID, RID_MG and the text field ID_LISTE
    // keep their places.
    for (const auto& columns : {defaultColumns(fields), resolveColumns(GridLayout{}, fields)}) {
        QStringList names;
        for (const GridColumnDef& c : columns)
            names << c.fieldName;
        EXPECT_EQ(names, expected);
    }
    // A stored layout keeps the user's order, keys first or not.
    GridLayout stored;
    // The stored layout puts ID_MG before NAME. Resolving keeps that order, and fields the layout
    // lacks follow, so ID_VE ends up last.
    stored.columns = {defaultColumn(fields[0]), defaultColumn(fields[2])};
    const auto kept = resolveColumns(stored, fields);
    EXPECT_EQ(kept[0].fieldName, "ID_MG");
    EXPECT_EQ(kept.back().fieldName, "ID_VE");
}

TEST(GridSortState, TitleClicksCycleAndShiftAddsFields)
{
    SortState s;
    s.init({"NAME", "ORT", "BETRAG"});
    // Clicks without Shift cycle one field: ascending ("A"), then descending ("D"), then unsorted.
    s.click("NAME", false);
    EXPECT_EQ(s.indexFields(), "NAME");
    EXPECT_EQ(s.direction("NAME"), "A");
    s.click("NAME", false);
    EXPECT_EQ(s.direction("NAME"), "D");
    EXPECT_EQ(s.descFields(), "NAME");
    s.click("NAME", false);
    EXPECT_TRUE(s.keys().empty());
    // Position 0 means the field takes no part in sorting.
    EXPECT_EQ(s.position("NAME"), 0);

    s.click("ORT", false);
    // Shift adds BETRAG as the second key. A second Shift click turns it descending, and positions
    // count from 1.
    s.click("BETRAG", true);
    s.click("BETRAG", true);
    EXPECT_EQ(s.indexFields(), "ORT;BETRAG");
    EXPECT_EQ(s.descFields(), "BETRAG");
    EXPECT_EQ(s.position("BETRAG"), 2);
    // The leading field leaves with Shift: the other moves up.
    s.click("ORT", true);
    s.click("ORT", true);
    EXPECT_EQ(s.indexFields(), "BETRAG");
    EXPECT_EQ(s.position("BETRAG"), 1);
    // Without Shift the clicked column is the only sort field.
    s.click("BETRAG", true);
    s.click("ORT", true);
    s.click("NAME", false);
    EXPECT_EQ(s.indexFields(), "NAME");
}

TEST(GridDisplayFormat, NumbersShowTheGermanWay)
{
    struct Case {
        Value value;
        const char* format;
        const char* text;
    };
    // Money::fromUnits counts ten-thousandths, as 12345 shown as 1,2345 with an empty format bears
    // out. Halves round away from zero: 12355 units (1.2355) show as 1,24, and -50 units (-0.005)
    // show as -0,01. A leading comma turns on thousand dots, '#' drops a trailing zero, and text
    // after the pattern is copied. A text value ignores the format, and a date shows as
    // day.month.year.
    const Case cases[] = {
        {Value(qint64(1234)), ",0", "1.234"},
        {Value(qint64(-1234567)), ",0", "-1.234.567"},
        {Value(qint64(1234)), "0", "1234"},
        {Value(Money::fromCents(123456)), ",0.00", "1.234,56"},
        {Value(Money::fromUnits(12345)), ",0.00", "1,23"},
        {Value(Money::fromUnits(12355)), "0.00", "1,24"},
        {Value(Money::fromUnits(-50)), ",0.00", "-0,01"},
        {Value(Money::fromUnits(12345678)), ",0.000", "1.234,568"},
        {Value(Money::fromCents(5)), "0.00 €", "0,05 €"},
        {Value(Money::fromUnits(15000)), "0.0#", "1,5"},
        {Value(2.5), ",0.00", "2,50"},
        {Value(Money::fromUnits(12345)), "", "1,2345"},
        {Value(QStringLiteral("Müller")), ",0.00", "Müller"},
        {Value(QDate(2024, 2, 29)), "", "29.02.2024"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatValue(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.text)) << c.format;
}

TEST(GridEditColumn, NumberFormatFromDecimalsAndSeparator)
{
    const GridColumnDef column{"BETRAG", WinColorWindow, 80, ",0.000", "Betrag", 1, true};
    // The ",0.000" format on a money field reads back as separator on with 3 decimals. maxDecimals
    // is 5 here and 4 for the integer field below.
    T_EditColumn e = T_EditColumn::fromColumn(column, field("BETRAG", Value::Type::Money));
    EXPECT_TRUE(e.IsNumeric);
    EXPECT_TRUE(e.IsFloat);
    EXPECT_TRUE(e.thousands());
    EXPECT_EQ(e.decimals(), 3);
    EXPECT_EQ(e.maxDecimals(), 5);
    // setNumberFormat rebuilds DisplayFormat from the flag and the count: (false, 0) gives "0" and
    // (true, 2) gives ",0.00".
    e.setNumberFormat(false, 0);
    EXPECT_EQ(e.DisplayFormat, "0");
    e.setNumberFormat(true, 2);
    EXPECT_EQ(e.DisplayFormat, ",0.00");

    GridColumnDef anz;
    anz.fieldName = "ANZ";
    // An integer field whose column has no format gets "0".
    T_EditColumn count = T_EditColumn::fromColumn(anz, field("ANZ", Value::Type::Int));
    EXPECT_EQ(count.DisplayFormat, "0");
    EXPECT_EQ(count.maxDecimals(), 4);
    GridColumnDef name;
    name.fieldName = "NAME";
    name.displayFormat = ",0";
    T_EditColumn text = T_EditColumn::fromColumn(name, field("NAME", Value::Type::Text));
    EXPECT_FALSE(text.IsNumeric);
    // A number format on a text field is not carried back into the column.
    EXPECT_TRUE(text.toColumn().displayFormat.isEmpty());
}

TEST(GridCellColors, MarkOddEvenAndHostColours)
{
    // completed() fills zero entries with the defaults, so an all-zero set equals a default-built
    // one.
    const GridColors colors = GridColors{0, 0, 0, 0}.completed();
    EXPECT_EQ(colors, GridColors{});
    // Stored colours put red in the low byte: 0xE0EBE4 is red E4, green EB, blue E0, and the
    // reverse conversion gives the same number.
    EXPECT_EQ(toQColor(0xE0EBE4), QColor(0xE4, 0xEB, 0xE0));
    EXPECT_EQ(toWinColor(QColor(0xE4, 0xEB, 0xE0)), 0xE0EBE4);
    EXPECT_FALSE(toQColor(WinColorWindow).isValid());

    const CellColors plain{};
    // With no background from the host, rows alternate between the odd and even colours by row
    // number.
    EXPECT_EQ(applyCellRule(plain, colors, false, 1).background, toQColor(GridColors::DefaultOdd));
    EXPECT_EQ(applyCellRule(plain, colors, false, 2).background, toQColor(GridColors::DefaultEven));
    // A white host background is treated like none, so row 3 still gets the odd colour.
    EXPECT_EQ(applyCellRule(CellColors{Qt::white, {}}, colors, false, 3).background, toQColor(GridColors::DefaultOdd));
    const CellColors host{QColor(Qt::red), {}};
    // Any other host background wins over the odd and even colours.
    EXPECT_EQ(applyCellRule(host, colors, false, 1).background, QColor(Qt::red));
    // A marked row takes the mark colour and white text over the host's colour.
    const CellColors marked = applyCellRule(host, colors, true, 1);
    EXPECT_EQ(marked.background, toQColor(GridColors::DefaultMark));
    EXPECT_EQ(marked.font, QColor(Qt::white));

    // The settings' light green mark colour (MARKCOL 7AFED0) would hide white text: black then.
    GridColors light = colors;
    light.markColor = 0x7AFED0;
    EXPECT_EQ(applyCellRule(host, light, true, 1).font, QColor(Qt::black));
    // White text goes on the dark blue, and black text on light yellow and on white.
    for (const auto& [background, text] : {std::pair{QColor(0, 0, 128), QColor(Qt::white)},
                                           std::pair{QColor(255, 255, 160), QColor(Qt::black)},
                                           std::pair{QColor(Qt::white), QColor(Qt::black)}})
        EXPECT_EQ(highlightedTextOn(background), text) << qPrintable(background.name());
}

TEST(GridRowFilter, WildcardsMatchIgnoringCase)
{
    // '%' matches any run and '_' exactly one character, ignoring case. The pattern must cover the
    // whole text, so "Mü" fails on "Müller", and '.' and parentheses match only themselves.
    EXPECT_TRUE(matchesWildcard("Müller", "m%"));
    EXPECT_TRUE(matchesWildcard("Müller", "%LL%"));
    EXPECT_TRUE(matchesWildcard("Meier", "M_ier"));
    EXPECT_FALSE(matchesWildcard("Meier", "M_er"));
    EXPECT_FALSE(matchesWildcard("Müller", "Mü"));
    EXPECT_TRUE(matchesWildcard("a.b(c)", "a.b(c)"));
}

} // namespace
