// The combo boxes filled from a select: entries, Find, FieldByName, and the data-aware box
// that shows the entry of its field's key and stores the key of the chosen entry.

#include "FormTestSupport.h"
#include "TestDatabase.h"

#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/widgets/controls/TNSQLComboBox.h"
#include "foundation/widgets/controls/TSQLComboBox.h"

#include <QLineEdit>

#include <gtest/gtest.h>

using namespace qel;
using qel::test::pickEntry;
using qel::test::typeText;

namespace {

// Builds a field definition with only a name and a type set.
FieldDef field(const char* name, Value::Type type)
{
    FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    return f;
}

// Accounts as a select would give them: unordered, with blanks around the texts.
RecordData accounts()
{
    // Four rows of KONTO, TEXT, ART and ID. ID is the key the lookup boxes link to: Kasse 10, Bank
    // 12, Beiträge 40, Spenden 41.
    return {{field("KONTO", Value::Type::Text), field("TEXT", Value::Type::Text), field("ART", Value::Type::Text),
             field("ID", Value::Type::Int)},
            {{"4000", "Beiträge ", "E", 40},
             {"1000", "Kasse  ", " A", 10},
             {"1200", "Bank", "A", 12},
             {"4010", "Spenden", "E", 41}}};
}

// Reads the shown texts of a box in display order.
QStringList entries(const QComboBox& box)
{
    QStringList list;
    for (int i = 0; i < box.count(); ++i)
        list << box.itemText(i);
    return list;
}

TEST(SqlComboBox, EntriesShowTheDisplayedFieldsTrimmedInTheirOrder)
{
    TSQLComboBox box;
    box.setDisplayedFields("KONTO;TEXT;ART");
    EXPECT_FALSE(box.Active());
    box.Open(accounts());
    EXPECT_TRUE(box.Active());
    // An entry is the displayed fields joined by ", " and trimmed, so " A" becomes "A". Entries
    // are ordered by those fields, so KONTO 1000 comes first.
    EXPECT_EQ(entries(box), (QStringList{"1000, Kasse, A", "1200, Bank, A", "4000, Beiträge, E", "4010, Spenden, E"}));
    EXPECT_EQ(box.FieldList(), (QStringList{"KONTO", "TEXT", "ART"}));

    // Close empties the box and makes it inactive again.
    box.Close();
    EXPECT_FALSE(box.Active());
    EXPECT_EQ(box.count(), 0);
}

// The entries of garden numbers and streets order by their numbers ("2" before "10").
TEST(SqlComboBox, EntriesOrderTheNumbersInTextsByValue)
{
    TSQLComboBox box;
    box.setDisplayedFields("GARTEN;STRASSE");
    box.Open({{field("GARTEN", Value::Type::Text), field("STRASSE", Value::Type::Text)},
              {{"10", "Weg 10"}, {"2", "Weg 10"}, {"2a", "Weg 2"}, {"1", "Weg 1"}, {"2", "Weg 2"}, {"11", "Weg 1"}}});
    // Numbers inside texts order by value: "2" before "2a" before "10". Rows with the same first
    // field order by the second, "Weg 2" before "Weg 10".
    EXPECT_EQ(entries(box), (QStringList{"1, Weg 1", "2, Weg 2", "2, Weg 10", "2a, Weg 2", "10, Weg 10", "11, Weg 1"}));
}

TEST(SqlComboBox, FindSelectsTheFirstRowBeginningWithTheKey)
{
    TSQLComboBox box;
    box.setDisplayedFields("KONTO;TEXT");
    // Before Open there are no rows, so Find throws an Error whose text is "No array !".
    EXPECT_THROW(
        {
            try {
                box.Find("KONTO", Value("1"));
            } catch (const Error& e) {
                EXPECT_EQ(e.message(), "No array !");
                throw;
            }
        },
        Error);
    box.Open(accounts());

    // Find matches the start of the field, so "40" picks 4000, the first of 4000 and 4010 in entry
    // order.
    EXPECT_TRUE(box.Find("KONTO", Value("40")));
    EXPECT_EQ(box.currentText(), "4000, Beiträge");
    EXPECT_EQ(box.FieldByName("ID"), Value(qint64(40)));

    // With caseInsensitive, "spen" matches "Spenden".
    EXPECT_TRUE(box.Find("TEXT", Value("spen"), {.caseInsensitive = true}));
    EXPECT_EQ(box.FieldByName("KONTO"), Value("4010"));

    // No match: says so in the box, the selection stays.
    EXPECT_FALSE(box.Find("KONTO", Value("9")));
    EXPECT_EQ(box.currentText(), "nicht gefunden");
    // Index 3 is still Spenden, the last of the four sorted entries, so FieldByName goes on
    // reading its row.
    EXPECT_EQ(box.currentIndex(), 3);
    EXPECT_EQ(box.FieldByName("KONTO"), Value("4010"));
}

TEST(SqlComboBox, FieldByNameWithoutSelectionGivesTheFirstRow)
{
    TSQLComboBox box;
    // A closed box gives an empty Value, not an error.
    EXPECT_TRUE(box.FieldByName("KONTO").isEmpty()) << "closed";
    box.setDisplayedFields("TEXT");
    box.Open(accounts());
    ASSERT_EQ(box.currentIndex(), -1);
    // Sorted by TEXT the first entry is Bank, so with nothing selected FieldByName reads the Bank
    // row.
    EXPECT_EQ(box.FieldByName("TEXT"), Value("Bank")) << "ordered by the displayed field";
    EXPECT_THROW(box.FieldByName("NICHTDA"), Error);
}

TEST(SqlComboBox, LookupBoxShowsTheEntryOfItsFieldAndStoresTheChosenKey)
{
    ScriptedPrompter prompter;
    ScopedPrompter scoped(prompter);
    RecordSet set;
    set.open({{field("NAME", Value::Type::Text), field("ID_KTO", Value::Type::Int)},
              {{"a", 12}, {"b", 99}, {"c", Value()}}});
    TNSQLComboBox box;
    box.setDisplayedFields("KONTO;TEXT");
    // The box's ID column is matched against the bound field ID_KTO.
    box.setLinkField("ID");
    FormBinding binding(set);
    binding.bind(&box, "ID_KTO");
    box.Open(accounts());  // opened after binding, as forms do when shown

    // The first record has ID_KTO 12, the ID of the Bank row.
    EXPECT_EQ(box.currentText(), "1200, Bank");
    EXPECT_EQ(box.currentKey(), Value(qint64(12)));
    EXPECT_EQ(box.FieldByName("KONTO"), Value("1200"));

    set.next();  // a key no row has: empty text, the field keeps its value
    EXPECT_EQ(box.currentText(), "");
    EXPECT_TRUE(box.FieldByName("KONTO").isEmpty());
    EXPECT_EQ(set.value("ID_KTO"), Value(qint64(99)));

    // In sorted order entry 2 has ID 40. Picking it puts the record into Edit and writes 40 into
    // the field.
    pickEntry(&box, 2);  // "4000, Beiträge"
    EXPECT_EQ(set.state(), RecordSet::State::Edit);
    EXPECT_EQ(set.value("ID_KTO"), Value(qint64(40)));
    ASSERT_TRUE(binding.post());

    set.next();
    EXPECT_EQ(box.currentText(), "") << "an empty field shows no entry";

    EXPECT_TRUE(box.Find("KONTO", Value("4010")));
    EXPECT_EQ(box.currentText(), "4010, Spenden");
    // On the lookup box "40" finds nothing, although 4000 and 4010 both begin with it. A miss
    // shows an empty text, not "nicht gefunden".
    EXPECT_FALSE(box.Find("KONTO", Value("40")));
    EXPECT_EQ(box.currentText(), "");

    box.Close();
    // Once closed, the lookup box's Find reports "Dataset not open" rather than the plain box's
    // message.
    EXPECT_THROW(
        {
            try {
                box.Find("KONTO", Value("1000"));
            } catch (const Error& e) {
                EXPECT_EQ(e.message(), "Dataset not open");
                throw;
            }
        },
        Error);
}

TEST(SqlComboBox, ReadOnlyLookupBoxKeepsTheValue)
{
    RecordSet set;
    set.open({{field("ID_KTO", Value::Type::Int)}, {{12}}});
    TNSQLComboBox box;
    box.setDisplayedFields("KONTO");
    box.setLinkField("ID");
    box.Open(accounts());
    FormBinding binding(set);
    // Binding after Open works as well, and the box then follows the field's read-only flag.
    binding.bind(&box, "ID_KTO");
    binding.setFieldReadOnly("ID_KTO", true);
    EXPECT_TRUE(box.ReadOnly());

    // Picking Kasse changes neither the record's state nor its value. The box keeps showing 1200,
    // the entry for ID 12.
    pickEntry(&box, 0);
    EXPECT_EQ(set.state(), RecordSet::State::Browse);
    EXPECT_EQ(set.value("ID_KTO"), Value(qint64(12)));
    EXPECT_EQ(box.currentText(), "1200");
}

TEST(SqlComboBox, EditableLookupBoxTakesAnEntryTextAndClearing)
{
    RecordSet set;
    set.open({{field("PID_MG", Value::Type::Int)}, {{10}}});
    TNSQLComboBox box;
    box.setEditable(true);
    box.setDisplayedFields("TEXT");
    box.setLinkField("ID");
    FormBinding binding(set);
    binding.bind(&box, "PID_MG");
    box.Open(accounts());
    EXPECT_EQ(box.currentText(), "Kasse");

    // Typing a whole entry text stores its row's ID, 41 for Spenden. Clearing the text stores an
    // empty value.
    typeText(&box, "Spenden");
    EXPECT_EQ(set.value("PID_MG"), Value(qint64(41)));
    typeText(&box, "");
    EXPECT_TRUE(set.value("PID_MG").isEmpty());
}

class SqlComboBoxDb : public qel::test::DatabaseTest {};

TEST_F(SqlComboBoxDb, OpensItsSelectWithBoundValues)
{
    // The shipped places are removed so that the select sees only the three rows inserted here.
    ASSERT_TRUE(ExecuteIBSQL(db(), "delete from T_ORTE")); // a few places of our own instead of the shipped list
    for (const VarArray& row : {VarArray{"10115", "Berlin", "BE"}, VarArray{"10117", "Berlin", "BE"},
                                VarArray{"50667", "Köln", "NW"}})
        ASSERT_TRUE(ExecuteIBSQL(db(), "insert into T_ORTE (PLZ, ORT, LAND) values (?, ?, ?)", row));
    TSQLComboBox box;
    box.setSQLDataBase(&db());
    // The ? is bound to BE, so Köln in NW is left out.
    box.setSQL("select PLZ, ORT from T_ORTE where LAND = ?", {Value("BE")});
    box.setDisplayedFields("PLZ;ORT");
    box.Open();
    EXPECT_EQ(entries(box), (QStringList{"10115, Berlin", "10117, Berlin"}));

    ASSERT_TRUE(ExecuteIBSQL(db(), "update T_ORTE set ORT = ? where PLZ = ?", {Value("Mitte"), Value("10117")}));
    // Refresh runs the select again and picks up the changed ORT.
    box.Refresh();
    EXPECT_EQ(entries(box), (QStringList{"10115, Berlin", "10117, Mitte"}));

    box.setSQL("select NICHTDA from T_ORTE");
    // A select that fails throws from Open and leaves the box inactive.
    EXPECT_THROW(box.Open(), Error) << "errors of the select reach the form";
    EXPECT_FALSE(box.Active());
}

} // namespace
