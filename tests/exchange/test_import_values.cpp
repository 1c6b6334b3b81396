/*
 * Checks the conversions that turn one imported text cell into a typed value, by calling each
 * directly with chosen cells and comparing the value or the reason it is refused. A conversion
 * returns an optional Value: no value means the cell is refused and the reason is written through
 * the QString pointer, while a present but empty Value is NULL. Conversions that depend on the
 * current day take it as an argument, so the tests fix it. Number conversion also takes a
 * NumberColumn built from all cells of a column by groupedNumberColumn, so each cell is read in
 * light of its neighbours.
 */
#include "exchange/sheetimport/ImportValues.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

using namespace exchange;

TEST(ImportValues, RulesAsATable)
{
    // Fixed so that the "seit" rule's result for an empty cell, today itself, is the same on every
    // run.
    const QDate today(2026, 12, 14);
    struct Case {
        const char* rule;
        QString cell;
        Value expected; // Empty: NULL
    };
    // Several rows show normalisation rather than plain parsing: "|" becomes CRLF, a postal code
    // is padded to five digits and "00000" becomes NULL, a group list gains a trailing comma, a
    // decimal comma becomes a point and an empty number becomes "0".
    const Case cases[] = {
        {"key", QStringLiteral("0815"), Value(qint64(815))},
        {"key", QStringLiteral(" 12 "), Value(qint64(12))},
        {"key", QString(), Value()},
        {"text", QStringLiteral("0815"), Value(QStringLiteral("0815"))},
        {"text", QStringLiteral("a|b"), Value(QStringLiteral("a\r\nb"))},
        {"text", QStringLiteral("x'); delete from T_MITGL; --"), Value(QStringLiteral("x'); delete from T_MITGL; --"))},
        {"plz", QStringLiteral("1067"), Value(QStringLiteral("01067"))},
        {"plz", QStringLiteral("01067  "), Value(QStringLiteral("01067"))},
        {"plz", QString(), Value()},
        {"plz", QStringLiteral("00000"), Value()},
        {"seit", QStringLiteral("-"), Value()},
        {"seit", QString(), Value(today)},
        {"seit", QStringLiteral("01.04.2020"), Value(QDate(2020, 4, 1))},
        {"status", QString(), Value(QStringLiteral("A"))},
        {"status", QStringLiteral("P"), Value(QStringLiteral("P"))},
        {"archiv", QString(), Value(QStringLiteral("N"))},
        {"zaehler", QStringLiteral("z_4711"), Value(QStringLiteral("4711"))},
        {"zaehler", QStringLiteral("4711  "), Value(QStringLiteral("4711"))},
        {"gruppen", QStringLiteral("GARTEN,WASSER"), Value(QStringLiteral("GARTEN,WASSER,"))},
        {"gruppen", QStringLiteral("GARTEN, "), Value(QStringLiteral("GARTEN,"))},
        {"zahl", QStringLiteral("12,5"), Value(QStringLiteral("12.5"))},
        {"zahl", QStringLiteral("12.34"), Value(QStringLiteral("12.34"))},
        {"zahl", QStringLiteral("-0,01 "), Value(QStringLiteral("-0.01"))},
        {"zahl", QString(), Value(QStringLiteral("0"))},
        {"datum", QStringLiteral("29.02.2024"), Value(QDate(2024, 2, 29))},
        {"datum", QStringLiteral("29.02.2024 00:00:00"), Value(QDate(2024, 2, 29))},
        {"datum", QString(), Value()},
        {"jahr", QStringLiteral("2031"), Value(2031)},
        {"jahr", QStringLiteral("0"), Value()},
        {"jahr", QStringLiteral("bald"), Value()},
    };
    // Dispatches on the rule name; "status" and "archiv" differ only in the text given for an
    // empty cell, "A" or "N".
    for (const Case& c : cases) {
        const std::string rule = c.rule;
        QString why;
        std::optional<Value> value;
        // Only the key, seit, zahl and datum rules take a reason pointer; the others are called
        // without one.
        if (rule == "key") value = importKey(c.cell, &why);
        else if (rule == "text") value = importText(c.cell);
        else if (rule == "plz") value = importPostalCode(c.cell);
        else if (rule == "seit") value = importSinceDate(c.cell, &why, today);
        else if (rule == "status") value = importText(c.cell, false, QStringLiteral("A"));
        else if (rule == "archiv") value = importText(c.cell, false, QStringLiteral("N"));
        else if (rule == "zaehler") value = Value(importMeterNumber(c.cell));
        else if (rule == "gruppen") value = importGroupList(c.cell);
        else if (rule == "zahl") value = importNumber(c.cell, &why);
        else if (rule == "datum") value = importDate(c.cell, &why);
        else if (rule == "jahr") value = importYear(c.cell);
        // A misspelled rule name matches no branch and leaves value empty, so it fails here
        // instead of passing; a refused cell fails with its reason printed.
        ASSERT_TRUE(value.has_value()) << c.rule << " " << c.cell.toStdString() << ": " << why.toStdString();
        EXPECT_EQ(*value, c.expected) << c.rule << " " << c.cell.toStdString();
    }
}

// A value in the memo and in messages: whole up to the limit, else its first 100 characters and
// its length in characters as a user counts them.
TEST(ImportValues, AValueBeyondItsLimitIsShownByItsBeginningAndLength)
{
    // U+1F33B lies beyond the basic plane and takes two UTF-16 units, so a limit counted in units
    // would differ from one counted in characters.
    const QString sunflower = QString::fromUcs4(U"\U0001F33B");
    const struct {
        QString text;
        qsizetype limit;
        QString shown;
    } cases[] = {
        {QStringLiteral("Meier"), 60, QStringLiteral("Meier")},
        {QString(100, QLatin1Char('a')), 100, QString(100, QLatin1Char('a'))},
        {QString(101, QLatin1Char('a')), 100, QString(100, QLatin1Char('a')) + QStringLiteral("… (101 Zeichen)")},
        {QStringLiteral("JA"), 1, QStringLiteral("JA (2 Zeichen)")},
        {QString(3000, QChar(u'ß')), 2048, QString(100, QChar(u'ß')) + QStringLiteral("… (3.000 Zeichen)")},
        // A pair of UTF-16 units is one character: within the limit, and never split.
        {sunflower.repeated(60), 60, sunflower.repeated(60)},
        {QStringLiteral("x") + sunflower.repeated(100), 100, QStringLiteral("x") + sunflower.repeated(99) + QStringLiteral("… (101 Zeichen)")},
    };
    // Traces: 101 'a' with limit 100 exceed it, so the first 100 are shown with "…" and the
    // length; "JA" with limit 1 is still short enough to show whole, so only the length is added,
    // without "…"; 3000 'ß' give the length with a German thousands point, "3.000"; x plus 100
    // sunflowers is 101 characters, so the first 100 are x and 99 sunflowers, never half a pair.
    for (const auto& c : cases)
        EXPECT_EQ(memoValue(c.text, c.limit), c.shown) << c.text.left(20).toStdString();
    // A cell that is no value is named by its beginning as well.
    QString why;
    // 131,073 digits are refused as a key, and the reason quotes the cell by its first 100
    // characters and its length, as memoValue shows it.
    EXPECT_FALSE(importKey(QString(131073, QLatin1Char('9')), &why));
    EXPECT_EQ(why, QStringLiteral("„%1… (131.073 Zeichen)“ ist keine ganze Zahl").arg(QString(100, QLatin1Char('9'))));
}

TEST(ImportValues, CellsThatAreNoValueNameWhy)
{
    struct Case {
        const char* rule;
        QString cell;
        QString why;
    };
    const Case cases[] = {
        {"key", QStringLiteral("1 or 1=1"), QStringLiteral("„1 or 1=1“ ist keine ganze Zahl")},
        {"key", QStringLiteral("12,5"), QStringLiteral("„12,5“ ist keine ganze Zahl")},
        {"key", QStringLiteral("99999999999"), QStringLiteral("„99999999999“ ist keine ganze Zahl")},
        {"zahl", QStringLiteral("12 Euro"), QStringLiteral("„12 Euro“ ist keine Zahl")},
        {"zahl", QStringLiteral("1,2,3"), QStringLiteral("„1,2,3“ ist keine Zahl")},
        {"datum", QStringLiteral("31.02.2024"), QStringLiteral("„31.02.2024“ ist kein gültiges Datum")},
        {"seit", QStringLiteral("gestern"), QStringLiteral("„gestern“ ist kein gültiges Datum")},
    };
    // Each row is a refused cell; the reason is compared whole, including the „“ quotes around the
    // cell text.
    for (const Case& c : cases) {
        const std::string rule = c.rule;
        QString why;
        std::optional<Value> value;
        // Every rule other than key, zahl and datum falls to importSinceDate without a day, so its
        // default day is used; "gestern" is refused on any day.
        if (rule == "key") value = importKey(c.cell, &why);
        else if (rule == "zahl") value = importNumber(c.cell, &why);
        else if (rule == "datum") value = importDate(c.cell, &why);
        else value = importSinceDate(c.cell, &why);
        EXPECT_FALSE(value.has_value()) << c.rule << " " << c.cell.toStdString();
        EXPECT_EQ(why, c.why);
    }
}

// Numbers as a German reader reads them, each column by its field's decimals and by all its
// values: "1.234,56" is German notation; points before groups of three digits group them in a
// column of a field that cannot hold three decimals; elsewhere a point is a decimal point. What
// reads either way, or has more decimals than its field, is refused by its value, never rounded.
TEST(ImportValues, NumbersAreReadAsAGermanReaderReadsThemColumnByColumn)
{
    struct Column {
        const char* name;
        int decimals;             // of the field; -1 none fixed
        QStringList cells;
        // The refused cells' reasons are collected and compared as one list after the column, so a
        // missing or extra refusal also fails.
        QStringList read;         // each cell's value; empty: refused
        QStringList why = {};     // the refusals, in order
    };
    // Shared by the column that holds both 12.5 and 1.235: once a point in the column is a decimal
    // point, a point before three digits may be either, so 1.235 is refused instead of guessed.
    const QString unclear = QStringLiteral("„1.235“ ist nicht eindeutig: der Punkt kann Dezimalpunkt oder Tausenderpunkt sein "
                                           "(bitte mit Dezimalkomma schreiben, z. B. 1,235 oder 1235)");
    const Column columns[] = {
        {"deutsche Schreibweise", 2, {QStringLiteral("1.234,56"), QStringLiteral("-12.000,5")},
         {QStringLiteral("1234.56"), QStringLiteral("-12000.5")}},
        {"Fläche mit Tausenderpunkten", 2,
         {QStringLiteral("1.235"), QStringLiteral("1.000"), QStringLiteral("2.750"), QStringLiteral("950")},
         {QStringLiteral("1235"), QStringLiteral("1000"), QStringLiteral("2750"), QStringLiteral("950")}},
        {"Zählerstand", 4, {QStringLiteral("123.456"), QStringLiteral("98.500")}, {QStringLiteral("123.456"), QStringLiteral("98.5")}},
        {"Dezimalkomma", 2, {QStringLiteral("12,5")}, {QStringLiteral("12.5")}},
        {"Dezimalpunkt", 2, {QStringLiteral("12.5")}, {QStringLiteral("12.5")}},
        {"Nullen hinter dem Komma", 2, {QStringLiteral("0.3500")}, {QStringLiteral("0.35")}},
        {"vier Nachkommastellen, zwei im Feld", 2, {QStringLiteral("1.2345")}, {QString()},
         {QStringLiteral("„1.2345“ hat mehr Nachkommastellen, als das Feld aufnimmt (höchstens 2); gerundet wird nicht")}},
        {"Dezimal- und Tausenderpunkt in einer Spalte", 2, {QStringLiteral("12.5"), QStringLiteral("1.235")},
         {QStringLiteral("12.5"), QString()}, {unclear}},
        {"englische Schreibweise", 2, {QStringLiteral("1,234.56")}, {QString()}, {QStringLiteral("„1,234.56“ ist keine Zahl")}},
        {"ganze Zahl", 0, {QStringLiteral("12,5"), QStringLiteral("1.000")}, {QString(), QStringLiteral("1000")},
         {QStringLiteral("„12,5“ hat mehr Nachkommastellen, als das Feld aufnimmt (höchstens 0); gerundet wird nicht")}},
        {"Feld ohne feste Stellen", -1, {QStringLiteral("1.235")}, {QStringLiteral("1.235")}},
        {"zu groß", 2, {QStringLiteral("12345678901234567")}, {QString()}, {QStringLiteral("„12345678901234567“ ist zu groß für das Feld")}},
    };
    for (const Column& c : columns) {
        // groupedNumberColumn sees every cell before any is read, so the choice between decimal
        // and grouping point is one per column; with 2 decimals and cells 1.235, 1.000, 2.750 and
        // 950 the points group and 1.235 reads as 1235, while with 4 decimals 123.456 keeps its
        // point.
        const NumberColumn column{c.decimals, groupedNumberColumn(c.cells, c.decimals)};
        QStringList refusals;
        for (qsizetype i = 0; i < c.cells.size(); ++i) {
            QString why;
            const std::optional<Value> value = importNumber(c.cells[i], &why, column);
            // An empty expected text marks a cell that must be refused.
            if (c.read[i].isEmpty()) {
                EXPECT_FALSE(value.has_value()) << c.name << ": " << c.cells[i].toStdString();
                refusals << why;
            } else {
                ASSERT_TRUE(value.has_value()) << c.name << ": " << c.cells[i].toStdString() << ": " << why.toStdString();
                // Compared as text, so trailing zeros are gone from the result: 0.3500 reads as
                // "0.35" and 98.500 as "98.5".
                EXPECT_EQ(value->toString(), c.read[i]) << c.name;
            }
        }
        EXPECT_EQ(refusals, c.why) << c.name;
    }
}

// A birth date with a two-digit year lies in the past; other dates keep the input's window.
TEST(ImportValues, ABirthDateWithATwoDigitYearIsNeverAfterToday)
{
    const QDate today(2026, 12, 14);
    QString why;
    // With today fixed in 2026, "41" becomes 1941, since 2041 would lie after today; "99" likewise
    // gives 1999.
    EXPECT_EQ(importBirthDate(QStringLiteral("02.02.41"), &why, today), Value(QDate(1941, 2, 2)));
    EXPECT_EQ(importBirthDate(QStringLiteral("31.12.99"), &why, today), Value(QDate(1999, 12, 31)));
    // A midnight time after the date is accepted and dropped, as with importDate.
    EXPECT_EQ(importBirthDate(QStringLiteral("02.02.41 00:00:00"), &why, today), Value(QDate(1941, 2, 2)));
    // An empty cell is NULL, not a refusal.
    EXPECT_EQ(importBirthDate(QString(), &why, today), Value());
    // The 31st of February is no date, so the cell is refused and why is overwritten with this
    // cell's reason.
    EXPECT_FALSE(importBirthDate(QStringLiteral("31.02.41"), &why, today).has_value());
    EXPECT_EQ(why, QStringLiteral("„31.02.41“ ist kein gültiges Datum"));
}

} // namespace
} // namespace qel
