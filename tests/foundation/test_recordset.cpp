// The in-memory dataset: states, hooks, change log, order, filter, locate and marks.

#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTime>

#include <algorithm>
#include <cctype>
#include <functional>
#include <ostream>

using namespace qel;
using State = RecordSet::State;
using Event = RecordSet::Event;

namespace {

// ID is required, so posting an appended row without it throws. NAME takes at most 20 characters,
// so 21 are refused. BETRAG is money with scale 2. ANZEIGE is read-only, so setValue on it throws
// even while editing.
FieldDefs testFields()
{
    FieldDef id{.name = QStringLiteral("ID"), .type = Value::Type::Int};
    id.required = true;
    FieldDef name{.name = QStringLiteral("NAME"), .type = Value::Type::Text, .size = 20};
    FieldDef amount{.name = QStringLiteral("BETRAG"), .type = Value::Type::Money};
    amount.scale = 2;
    FieldDef computed{.name = QStringLiteral("ANZEIGE"), .type = Value::Type::Text, .size = 40};
    computed.readOnly = true;
    return {id, name, amount, computed};
}

// Four rows with IDs 1–4 in load order. Row 2 has an empty BETRAG and row 3 a negative one; the
// sort, filter and locate tests rely on both.
RecordData testData()
{
    return {testFields(),
            {{1, QStringLiteral("Zander"), Money::fromCents(1050), QStringLiteral("z")},
             {2, QStringLiteral("Ärger"), Value(), QStringLiteral("ä")},
             {3, QStringLiteral("anton"), Money::fromCents(-5), QStringLiteral("a")},
             {4, QStringLiteral("Bäcker"), Money(), QStringLiteral("b")}}};
}

// Gives each hook event the name used in the expected lists. "?" is returned only for a value
// outside the listed enumerators.
const char* eventName(Event e)
{
    switch (e) {
    case Event::BeforeOpen: return "BeforeOpen";
    case Event::AfterOpen: return "AfterOpen";
    case Event::BeforeClose: return "BeforeClose";
    case Event::AfterClose: return "AfterClose";
    case Event::BeforeInsert: return "BeforeInsert";
    case Event::AfterInsert: return "AfterInsert";
    case Event::BeforeEdit: return "BeforeEdit";
    case Event::BeforePost: return "BeforePost";
    case Event::AfterPost: return "AfterPost";
    case Event::BeforeDelete: return "BeforeDelete";
    case Event::AfterDelete: return "AfterDelete";
    case Event::AfterScroll: return "AfterScroll";
    }
    return "?";
}

// Every event is listed, so EventLog hooks all of them and the expected lists show the complete
// order of hook calls.
constexpr Event AllEvents[] = {Event::BeforeOpen, Event::AfterOpen, Event::BeforeClose, Event::AfterClose,
                               Event::BeforeInsert, Event::AfterInsert, Event::BeforeEdit, Event::BeforePost,
                               Event::AfterPost, Event::BeforeDelete, Event::AfterDelete, Event::AfterScroll};

// Records every hook call by name.
struct EventLog {
    // The lambdas capture this, so the log must stay alive as long as the set can call these
    // hooks. Hooks are added after the test has opened and positioned the set, so those steps are
    // not logged.
    explicit EventLog(RecordSet& set)
    {
        for (Event e : AllEvents)
            set.addHook(e, [this, e](RecordSet&) { names << QString::fromLatin1(eventName(e)); });
    }
    QStringList names;
};

// Which exception a case expects from its action: none, an Abort thrown by a hook, or an Error
// thrown by the set itself.
enum class Throws { Nothing, Abort, Error };

// One row of the state table: the action, the expected exception, and what must hold afterwards.
// That is the state, the logged hook names, the view's row count, the change-log count and the
// current ID, whether or not the action threw.
struct StateCase {
    const char* name;
    std::function<void(RecordSet&)> act;
    Throws throws;
    State state;
    QStringList events;
    int rows;
    int changes;
    int currentId;  // value of ID in the current row afterwards (0: none/empty)
};

// Lets gtest print a case by its name rather than by the bytes of the struct.
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

// The hook throws Abort each time the event fires, so the running operation stops at that point;
// the cases check where the set is left.
void abortOn(RecordSet& set, Event e)
{
    set.addHook(e, [](RecordSet&) { throw Abort(); });
}

class RecordSetStates : public ::testing::TestWithParam<StateCase> {};

TEST_P(RecordSetStates, OperationsGiveStateEventsAndLog)
{
    const StateCase& c = GetParam();
    RecordSet set;
    set.open(testData());
    // Starting on ID 2 shows whether an operation moves the current row or keeps it. For example,
    // a cancelled append returns to ID 2, while deleting moves on to ID 3.
    ASSERT_TRUE(set.setCurrentRow(1));  // ID 2
    EventLog log(set);

    switch (c.throws) {
    case Throws::Nothing: EXPECT_NO_THROW(c.act(set)); break;
    case Throws::Abort: EXPECT_THROW(c.act(set), Abort); break;
    case Throws::Error: EXPECT_THROW(c.act(set), Error); break;
    }
    // These checks run after an expected exception too, so a refused or aborted operation must
    // leave the state, the hook log and the counts exactly as listed.
    EXPECT_EQ(set.state(), c.state);
    EXPECT_EQ(log.names, c.events);
    EXPECT_EQ(set.rowCount(), c.rows);
    EXPECT_EQ(set.changeCount(), c.changes);
    // Where no row is current (after close, or on a new row without an ID), the case expects 0
    // from the empty value.
    EXPECT_EQ(set.value(QStringLiteral("ID")).toInt(), c.currentId);
}

// An append calls BeforeInsert, moves to the new row (AfterScroll), then calls AfterInsert.
const QStringList AppendEvents{"BeforeInsert", "AfterScroll", "AfterInsert"};

// Traces. DeleteLastMovesBack logs last()'s AfterScroll first; deleting ID 4 then makes ID 3
// current. DeletingAnAppendedRowLeavesNoTrace ends with 0 changes and ID 4 current, because a row
// inserted and then deleted leaves the log. AppendRequiredMissing stays in Insert with 5 view rows
// and current ID 0, since the new row has no ID. CloseRunsItsHooksAndPostsFirst shows that close
// posts the pending edit before BeforeClose.
INSTANTIATE_TEST_SUITE_P(Table, RecordSetStates, ::testing::Values(
    StateCase{"AppendPost", [](RecordSet& s) { s.append(); s.setValue(QStringLiteral("ID"), 9); s.post(); },
              Throws::Nothing, State::Browse, AppendEvents + QStringList{"BeforePost", "AfterPost"}, 5, 1, 9},
    StateCase{"AppendCancelReturnsToTheRowBefore", [](RecordSet& s) { s.append(); s.cancel(); },
              Throws::Nothing, State::Browse, AppendEvents + QStringList{"AfterScroll"}, 4, 0, 2},
    StateCase{"AppendRequiredMissing", [](RecordSet& s) { s.append(); s.post(); },
              Throws::Error, State::Insert, AppendEvents + QStringList{"BeforePost"}, 5, 0, 0},
    StateCase{"EditWithoutChangeLogsNothing", [](RecordSet& s) { s.edit(); s.post(); },
              Throws::Nothing, State::Browse, {"BeforeEdit", "BeforePost", "AfterPost"}, 4, 0, 2},
    StateCase{"EditChangeLogsOneRow", [](RecordSet& s) { s.edit(); s.setValue(QStringLiteral("NAME"), "X"); s.post(); },
              Throws::Nothing, State::Browse, {"BeforeEdit", "BeforePost", "AfterPost"}, 4, 1, 2},
    StateCase{"ChangedBackIsUnchanged", [](RecordSet& s) {
                  // Setting NAME back to its loaded value "Ärger" ends with 0 changes, so the log
                  // compares against the originals rather than counting posts.
                  s.edit(); s.setValue(QStringLiteral("NAME"), "X"); s.post();
                  s.edit(); s.setValue(QStringLiteral("NAME"), QStringLiteral("Ärger")); s.post(); },
              Throws::Nothing, State::Browse, {"BeforeEdit", "BeforePost", "AfterPost", "BeforeEdit", "BeforePost", "AfterPost"}, 4, 0, 2},
    StateCase{"EditCancel", [](RecordSet& s) { s.edit(); s.setValue(QStringLiteral("NAME"), "X"); s.cancel(); },
              Throws::Nothing, State::Browse, {"BeforeEdit"}, 4, 0, 2},
    StateCase{"MovingPostsThePendingEdit", [](RecordSet& s) { s.edit(); s.setValue(QStringLiteral("NAME"), "X"); s.next(); },
              Throws::Nothing, State::Browse, {"BeforeEdit", "BeforePost", "AfterPost", "AfterScroll"}, 4, 1, 3},
    StateCase{"DeleteMovesToTheNextRow", [](RecordSet& s) { s.deleteRow(); },
              Throws::Nothing, State::Browse, {"BeforeDelete", "AfterScroll", "AfterDelete"}, 3, 1, 3},
    StateCase{"DeleteLastMovesBack", [](RecordSet& s) { s.last(); s.deleteRow(); },
              Throws::Nothing, State::Browse, {"AfterScroll", "BeforeDelete", "AfterScroll", "AfterDelete"}, 3, 1, 3},
    StateCase{"DeletingAnAppendedRowLeavesNoTrace", [](RecordSet& s) { s.append(); s.setValue(0, 9); s.post(); s.deleteRow(); },
              Throws::Nothing, State::Browse, AppendEvents + QStringList{"BeforePost", "AfterPost", "BeforeDelete", "AfterScroll", "AfterDelete"}, 4, 0, 4},
    StateCase{"DeleteWhileInsertingCancels", [](RecordSet& s) { s.append(); s.deleteRow(); },
              Throws::Nothing, State::Browse, AppendEvents + QStringList{"AfterScroll"}, 4, 0, 2},
    StateCase{"AbortBeforePostKeepsTheEdit", [](RecordSet& s) {
                  // The hook is added before edit(), so BeforeEdit passes and BeforePost aborts.
                  // The set stays in Edit with nothing logged.
                  abortOn(s, Event::BeforePost); s.edit(); s.setValue(QStringLiteral("NAME"), "X"); s.post(); },
              Throws::Abort, State::Edit, {"BeforeEdit", "BeforePost"}, 4, 0, 2},
    StateCase{"AbortBeforeDeleteKeepsTheRow", [](RecordSet& s) { abortOn(s, Event::BeforeDelete); s.deleteRow(); },
              Throws::Abort, State::Browse, {"BeforeDelete"}, 4, 0, 2},
    StateCase{"AbortBeforeInsertAddsNothing", [](RecordSet& s) { abortOn(s, Event::BeforeInsert); s.append(); },
              Throws::Abort, State::Browse, {"BeforeInsert"}, 4, 0, 2},
    StateCase{"AbortBeforeEditStaysBrowsing", [](RecordSet& s) { abortOn(s, Event::BeforeEdit); s.edit(); },
              Throws::Abort, State::Browse, {"BeforeEdit"}, 4, 0, 2},
    StateCase{"AbortedPostStopsTheMove", [](RecordSet& s) {
                  // next() posts first; the aborted post keeps the set in Edit and on ID 2 instead
                  // of moving.
                  abortOn(s, Event::BeforePost); s.edit(); s.setValue(QStringLiteral("NAME"), "X"); s.next(); },
              Throws::Abort, State::Edit, {"BeforeEdit", "BeforePost"}, 4, 0, 2},
    StateCase{"SetValueOutsideAnEdit", [](RecordSet& s) { s.setValue(QStringLiteral("NAME"), "X"); },
              Throws::Error, State::Browse, {}, 4, 0, 2},
    StateCase{"ReadOnlyFieldRefused", [](RecordSet& s) { s.edit(); s.setValue(QStringLiteral("ANZEIGE"), "X"); },
              Throws::Error, State::Edit, {"BeforeEdit"}, 4, 0, 2},
    StateCase{"TooLongTextRefused", [](RecordSet& s) { s.edit(); s.setValue(QStringLiteral("NAME"), QString(21, 'x')); },
              Throws::Error, State::Edit, {"BeforeEdit"}, 4, 0, 2},
    StateCase{"ReadOnlySetRefusesEdits", [](RecordSet& s) { s.setReadOnly(true); s.edit(); },
              Throws::Error, State::Browse, {}, 4, 0, 2},
    StateCase{"CloseRunsItsHooksAndPostsFirst", [](RecordSet& s) { s.edit(); s.setValue(QStringLiteral("NAME"), "X"); s.close(); },
              Throws::Nothing, State::Inactive, {"BeforeEdit", "BeforePost", "AfterPost", "BeforeClose", "AfterClose"}, 0, 0, 0},
    StateCase{"ReopenWithoutProviderIsEmpty", [](RecordSet& s) { s.close(); s.open(); },
              Throws::Nothing, State::Browse, {"BeforeClose", "AfterClose", "BeforeOpen", "AfterOpen"}, 0, 0, 0}
), [](const auto& info) { return std::string(info.param.name); });

TEST(RecordSet, HooksMayWorkOnTheSetAndAbortTheOperation)
{
    // Deleting a current member archives it instead: the hook edits, posts, and stops the delete.
    RecordSet set;
    set.open(testData());
    // The hook runs before the row is removed and may use the set itself. Its edit and post change
    // the row, and its Abort stops the delete, leaving 4 rows and one Modified entry.
    set.addHook(Event::BeforeDelete, [](RecordSet& s) {
        if (s.value(QStringLiteral("NAME")).toString() == QLatin1String("Zander")) {
            s.edit();
            s.setValue(QStringLiteral("NAME"), QStringLiteral("Zander (Archiv)"));
            s.post();
            throw Abort();
        }
    });
    EXPECT_THROW(set.deleteRow(), Abort);
    EXPECT_EQ(set.rowCount(), 4);
    EXPECT_EQ(set.value(QStringLiteral("NAME")).toString(), QStringLiteral("Zander (Archiv)"));
    ASSERT_EQ(set.changes().size(), 1u);
    EXPECT_EQ(set.changes()[0].status, RecordSet::RowStatus::Modified);
}

TEST(RecordSet, ValuesAreConvertedToTheFieldType)
{
    RecordSet set;
    set.open(testData());
    set.edit();
    // German number text is parsed into the money field: dot for thousands, comma for decimals, so
    // "1.234,56" equals 1234.56.
    set.setValue(QStringLiteral("BETRAG"), QStringLiteral("1.234,56"));
    EXPECT_EQ(set.value(QStringLiteral("BETRAG")), Value(*Money::parse(QStringLiteral("1234.56"))));
    // An empty text makes the money field empty, while for a text field (below) it stays an empty
    // text.
    set.setValue(QStringLiteral("BETRAG"), QStringLiteral(""));
    EXPECT_TRUE(set.value(QStringLiteral("BETRAG")).isEmpty());
    set.setValue(QStringLiteral("ID"), QStringLiteral("42"));
    EXPECT_EQ(set.value(QStringLiteral("ID")), Value(42));
    EXPECT_THROW(set.setValue(QStringLiteral("ID"), QStringLiteral("4x")), Error);
    set.setValue(QStringLiteral("NAME"), QStringLiteral(""));
    EXPECT_EQ(set.value(QStringLiteral("NAME")).type(), Value::Type::Text);  // empty text is not NULL
    // While the edit is pending, oldValue still gives the loaded value.
    EXPECT_EQ(set.oldValue(QStringLiteral("NAME")).toString(), QStringLiteral("Zander"));
}

TEST(RecordSet, ChangeLogKeepsOriginalsAndCanBeUndoneOrMerged)
{
    RecordSet set;
    set.open(testData());
    set.edit();
    set.setValue(QStringLiteral("NAME"), QStringLiteral("Zander-Neu"));
    set.post();
    // The posted edit is on ID 1, next() moves to ID 2 and deletes it, and the append adds ID 5.
    // The log lists them in that order.
    set.next();
    set.deleteRow();
    set.append();
    set.setValue(QStringLiteral("ID"), 5);
    set.post();

    const auto changes = set.changes();
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].status, RecordSet::RowStatus::Modified);
    EXPECT_EQ(changes[0].original[1].toString(), QStringLiteral("Zander"));
    EXPECT_EQ(changes[0].values[1].toString(), QStringLiteral("Zander-Neu"));
    EXPECT_EQ(changes[1].status, RecordSet::RowStatus::Deleted);
    EXPECT_EQ(changes[1].original[0].toInt(), 2);
    EXPECT_EQ(changes[2].status, RecordSet::RowStatus::Inserted);
    EXPECT_TRUE(changes[2].original.empty());

    RecordSet copy;
    // data() gives the rows as they are now: the deleted ID 2 is left out and the appended ID 5 is
    // included.
    copy.open(set.data());
    EXPECT_EQ(copy.rowCount(), 4);  // 1, 3, 4 and the new 5

    // cancelUpdates restores the deleted row and the original name and drops the appended row,
    // giving 4 rows with "Zander" first and ID 2 second.
    set.cancelUpdates();
    EXPECT_EQ(set.changeCount(), 0);
    EXPECT_EQ(set.rowCount(), 4);
    EXPECT_EQ(set.value(0, 1).toString(), QStringLiteral("Zander"));
    EXPECT_EQ(set.value(1, 0).toInt(), 2);

    set.first();
    set.deleteRow();
    // After a merge the deletion counts as already applied, so the next cancelUpdates has nothing
    // to bring back.
    set.mergeChangeLog();
    EXPECT_EQ(set.changeCount(), 0);
    set.cancelUpdates();
    EXPECT_EQ(set.rowCount(), 3);  // merged deletions stay deleted
}

TEST(RecordSet, SortIsStableGermanAndCaseInsensitive)
{
    RecordSet set;
    RecordData data = testData();
    // A second "anton" (ID 5), loaded after ID 3, shows stability: equal names keep their load
    // order.
    data.rows.push_back({5, QStringLiteral("anton"), Money::fromCents(7), Value()});
    set.open(data);
    // The current row is held by its id because the sort moves it: anton 3 goes from view row 2 to
    // row 0.
    set.gotoId(set.idAt(2));  // anton with ID 3
    const auto current = set.currentId();

    set.setSort({{QStringLiteral("NAME")}});
    QStringList order;
    for (int r = 0; r < set.rowCount(); ++r)
        order << set.value(r, 1).toString() + QString::number(set.value(r, 0).toInt());
    // Comparison ignores case and ranks Ä among the A names: "anton" before "Ärger" because 'n'
    // comes before 'r', and lower-case "anton" before "Bäcker".
    EXPECT_EQ(order, (QStringList{"anton3", "anton5", "Ärger2", "Bäcker4", "Zander1"}));
    EXPECT_EQ(set.currentId(), current);
    EXPECT_EQ(set.currentRow(), 0);

    // A second key, ID descending, breaks the tie between the two antons, so ID 5 comes first.
    set.setSort({{QStringLiteral("NAME")}, {QStringLiteral("ID"), true}});
    EXPECT_EQ(set.value(0, 0).toInt(), 5);
    // Descending by amount: 10,50 (ID 1) first, 0,07, then ID 4's Money(), then -0,05, and ID 2's
    // empty amount last.
    set.setSort({{QStringLiteral("BETRAG"), true}});  // NULL sorts first ascending, last descending
    EXPECT_EQ(set.value(0, 0).toInt(), 1);
    EXPECT_EQ(set.value(4, 0).toInt(), 2);
    // An empty sort gives back the load order, ID 1 to 5.
    set.setSort({});
    EXPECT_EQ(set.value(0, 0).toInt(), 1);
    EXPECT_EQ(set.value(4, 0).toInt(), 5);
}

// Garden numbers and streets are texts: their runs of digits order by value ("2" before "10",
// "2a" between them, "Weg 2" before "Weg 10"), both ways; texts that differ only by leading
// zeros are equal and keep the order they had.
TEST(RecordSet, DigitsInTextsOrderByTheirValue)
{
    FieldDefs fields{{.name = QStringLiteral("ID"), .type = Value::Type::Int},
                     {.name = QStringLiteral("GARTEN"), .type = Value::Type::Text, .size = 10},
                     {.name = QStringLiteral("STRASSE"), .type = Value::Type::Text, .size = 30}};
    // ID 6's GARTEN "01" equals ID 3's "1" by value. "Weg 2" and "weg 2" differ only in case. ID 6
    // has no street.
    RecordData data{fields,
                    {{1, QStringLiteral("10"), QStringLiteral("Weg 10")},
                     {2, QStringLiteral("2a"), QStringLiteral("Weg 2")},
                     {3, QStringLiteral("1"), QStringLiteral("Weg 1a")},
                     {4, QStringLiteral("11"), QStringLiteral("weg 2")},
                     {5, QStringLiteral("2"), QStringLiteral("Weg 100")},
                     {6, QStringLiteral("01"), Value()}}};
    RecordSet set;
    set.open(data);
    // Sorts by one field and lists "value/ID" per view row; an empty value shows nothing before
    // the slash.
    auto order = [&](const char* field, bool descending) {
        set.setSort({{QString::fromLatin1(field), descending}});
        QStringList shown;
        for (int r = 0; r < set.rowCount(); ++r)
            shown << set.value(r, set.fieldIndex(QString::fromLatin1(field))).toString() + u'/'
                         + QString::number(set.value(r, 0).toInt());
        return shown;
    };
    const struct {
        const char* field;
        bool descending;
        QStringList shown;  // value/ID
    } cases[] = {
        {"GARTEN", false, {"1/3", "01/6", "2/5", "2a/2", "10/1", "11/4"}},
        {"GARTEN", true, {"11/4", "10/1", "2a/2", "2/5", "1/3", "01/6"}},
        {"STRASSE", false, {"/6", "Weg 1a/3", "Weg 2/2", "weg 2/4", "Weg 10/1", "Weg 100/5"}},
        {"STRASSE", true, {"Weg 100/5", "Weg 10/1", "Weg 2/2", "weg 2/4", "Weg 1a/3", "/6"}},
    };
    // Trace for GARTEN ascending: "1" and "01" tie at value 1 and keep load order (3 before 6),
    // then 2, 2a, 10, 11. Descending reverses the values but keeps that tie, and the "Weg 2"/"weg
    // 2" tie, in load order.
    for (const auto& c : cases)
        EXPECT_EQ(order(c.field, c.descending), c.shown) << c.field << (c.descending ? " descending" : "");

    // "01" and "1" keep the order the rows came in, whichever that is.
    set.setSort({});
    // Row 5 in load order is ID 6. Changing its GARTEN to "001" keeps it equal to "1", so ID 3,
    // loaded earlier, stays first.
    set.gotoId(set.idAt(5));
    set.edit();
    set.setValue(QStringLiteral("GARTEN"), QStringLiteral("001"));
    set.post();
    EXPECT_EQ(order("GARTEN", false).mid(0, 2), (QStringList{"1/3", "001/6"}));
    RecordData reversed = data;
    std::reverse(reversed.rows.begin(), reversed.rows.end());
    // With the rows loaded reversed, ID 6 comes before ID 3. The tie is decided by row order, not
    // by the number of zeros.
    set.open(reversed);
    EXPECT_EQ(order("GARTEN", false).mid(0, 2), (QStringList{"01/6", "1/3"}));
}

struct TypedOrderCase {
    const char* field;
    bool descending;
    std::vector<int> ids;  // the view's ID column after the sort
};

class RecordSetTypedOrder : public ::testing::TestWithParam<TypedOrderCase> {};

// Numbers, amounts, dates, times and flags order by value, an empty value first (last when
// descending), rows of equal value in the order they had.
TEST_P(RecordSetTypedOrder, SortsByValueWithEmptyFirstAndStable)
{
    const TypedOrderCase& c = GetParam();
    FieldDefs fields{{.name = QStringLiteral("ID"), .type = Value::Type::Int},
                     {.name = QStringLiteral("NUM"), .type = Value::Type::Int},
                     {.name = QStringLiteral("BETRAG"), .type = Value::Type::Money},
                     {.name = QStringLiteral("DATUM"), .type = Value::Type::Date},
                     {.name = QStringLiteral("ZEIT"), .type = Value::Type::Time},
                     {.name = QStringLiteral("FLAG"), .type = Value::Type::Bool}};
    RecordData data{fields,
                    {{1, 5, Money::fromCents(200), QDate(2024, 3, 1), QTime(10, 0), true},
                     {2, Value(), Money::fromCents(-100), Value(), QTime(8, 0), false},
                     {3, -7, Value(), QDate(2023, 12, 31), Value(), true},
                     {4, 5, Money::fromCents(200), QDate(2024, 3, 1), QTime(10, 0), Value()},
                     {5, qint64(100000000000), Money::fromCents(1), QDate(1999, 1, 1), QTime(23, 59), false}}};
    RecordSet set;
    set.open(data);
    std::vector<RecordSortKey> keys{{QString::fromLatin1(c.field), c.descending}};
    // IDs 1 and 4 both have NUM 5. With ID descending as the second key, 4 comes before 1 in the
    // ascending NUM case.
    if (QLatin1String(c.field) == QLatin1String("NUM") && !c.descending)
        keys.push_back({QStringLiteral("ID"), true});  // ties broken by a second key
    set.setSort(keys);
    std::vector<int> ids;
    for (int r = 0; r < set.rowCount(); ++r)
        ids.push_back(set.value(r, 0).toInt());
    EXPECT_EQ(ids, c.ids);
}

// Traces. NUM ascending: empty (2), -7 (3), 5 (4 and 1 by the extra key), 100000000000 (5), so
// 64-bit values order correctly. BETRAG ascending: empty (3), -1,00 (2), 0,01 (5), 2,00 (1, 4 in
// load order). FLAG ascending: empty (4), false (2, 5), true (1, 3). Descending puts the empty
// value last.
INSTANTIATE_TEST_SUITE_P(Fields, RecordSetTypedOrder,
                         ::testing::Values(TypedOrderCase{"ID", false, {1, 2, 3, 4, 5}},  // already in order
                                           TypedOrderCase{"ID", true, {5, 4, 3, 2, 1}},
                                           TypedOrderCase{"NUM", false, {2, 3, 4, 1, 5}},
                                           TypedOrderCase{"NUM", true, {5, 1, 4, 3, 2}},
                                           TypedOrderCase{"BETRAG", false, {3, 2, 5, 1, 4}},
                                           TypedOrderCase{"BETRAG", true, {1, 4, 5, 2, 3}},
                                           TypedOrderCase{"DATUM", false, {2, 5, 3, 1, 4}},
                                           TypedOrderCase{"DATUM", true, {1, 4, 3, 5, 2}},
                                           TypedOrderCase{"ZEIT", false, {3, 2, 1, 4, 5}},
                                           TypedOrderCase{"ZEIT", true, {5, 1, 4, 2, 3}},
                                           TypedOrderCase{"FLAG", false, {4, 2, 5, 1, 3}},
                                           TypedOrderCase{"FLAG", true, {1, 3, 2, 5, 4}}));

// Rows are found by their ids whatever came and went: appended, cancelled, deleted, forgotten,
// rows given back by cancelUpdates and rows merged.
TEST(RecordSet, RowsAreFoundByIdAfterAppendsRemovalsAndMerges)
{
    RecordSet set;
    set.open(testData());
    // Ids are taken before any change; each must still name its row, or name none, after rows
    // move, vanish or come back.
    const RecordSet::RowId zander = set.idAt(0), aerger = set.idAt(1), anton = set.idAt(2), baecker = set.idAt(3);

    ASSERT_TRUE(set.gotoId(aerger));
    set.edit();
    set.setValue(QStringLiteral("NAME"), QStringLiteral("Berger"));
    set.post();
    set.append();
    set.setValue(QStringLiteral("ID"), 9);
    set.setValue(QStringLiteral("NAME"), QStringLiteral("Neu"));
    set.post();
    const RecordSet::RowId added = set.currentId();
    set.append();
    // An appended row has an id before it is posted; after cancel, that id names no row.
    const RecordSet::RowId cancelled = set.currentId();
    set.cancel();
    ASSERT_TRUE(set.gotoId(anton));
    set.deleteRow();
    // forgetRow takes Bäcker out of the set without logging a deletion, so the log below has only
    // three entries.
    set.forgetRow(baecker);

    EXPECT_FALSE(set.gotoId(cancelled));
    // valueOf on an id that names no row returns an empty value instead of throwing.
    EXPECT_TRUE(set.valueOf(cancelled, 0).isEmpty());
    EXPECT_TRUE(set.valueOf(baecker, 0).isEmpty());
    // A deleted row cannot be reached with gotoId, but its id stays in the log as the Deleted
    // entry.
    EXPECT_FALSE(set.gotoId(anton));
    EXPECT_EQ(set.valueOf(zander, 1).toString(), QStringLiteral("Zander"));
    EXPECT_EQ(set.valueOf(aerger, 1).toString(), QStringLiteral("Berger"));
    EXPECT_EQ(set.valueOf(added, 1).toString(), QStringLiteral("Neu"));
    const auto changes = set.changes();
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].id, aerger);
    EXPECT_EQ(changes[0].status, RecordSet::RowStatus::Modified);
    EXPECT_EQ(changes[0].original[1].toString(), QStringLiteral("Ärger"));
    EXPECT_EQ(changes[1].id, added);
    EXPECT_EQ(changes[1].status, RecordSet::RowStatus::Inserted);
    EXPECT_TRUE(changes[1].original.empty());
    EXPECT_EQ(changes[2].id, anton);
    EXPECT_EQ(changes[2].status, RecordSet::RowStatus::Deleted);

    // cancelUpdates drops the added row, restores "Ärger" and brings anton back. Forgotten rows
    // are not restored, so 3 rows are held: Zander, Ärger and anton.
    set.cancelUpdates();
    EXPECT_EQ(set.heldRowCount(), 3);
    EXPECT_TRUE(set.valueOf(added, 0).isEmpty());
    EXPECT_EQ(set.valueOf(aerger, 1).toString(), QStringLiteral("Ärger"));
    EXPECT_TRUE(set.gotoId(anton));
    EXPECT_EQ(set.rowStatus(aerger), RecordSet::RowStatus::Unchanged);

    set.append();
    set.setValue(QStringLiteral("ID"), 10);
    set.post();
    const RecordSet::RowId later = set.currentId();
    // After a merge the appended row counts as Unchanged but keeps its id and values, giving 4
    // rows.
    set.mergeChangeLog();
    EXPECT_EQ(set.rowStatus(later), RecordSet::RowStatus::Unchanged);
    EXPECT_EQ(set.changeCount(), 0);
    EXPECT_TRUE(set.gotoId(later));
    EXPECT_EQ(set.valueOf(later, 0).toInt(), 10);
    EXPECT_EQ(set.rowCount(), 4);
}

TEST(RecordSet, FilterHidesRowsButKeepsThemAndTheirMarks)
{
    RecordSet set;
    set.open(testData());
    // ID 4 is marked before ID 1; marks() returns them in this marking order, which is checked
    // again after sorting by name.
    set.setMarked(set.idAt(3), true);
    set.setMarked(set.idAt(0), true);
    set.last();  // Bäcker

    // The column is named in lower case and the text differs in case, yet only "Ärger" passes, so
    // both comparisons ignore case.
    set.setColumnFilter(QStringLiteral("name"), QStringLiteral("äR"));
    EXPECT_EQ(set.rowCount(), 1);
    // The current row, Bäcker, did not pass, so the one visible row becomes current.
    EXPECT_EQ(set.value(QStringLiteral("NAME")).toString(), QStringLiteral("Ärger"));  // current did not pass
    EXPECT_EQ(set.marks().size(), 2u);
    EXPECT_EQ(set.data().rows.size(), 4u);
    // Hidden rows keep their marks and stay in data(), but gotoId cannot reach them.
    EXPECT_FALSE(set.gotoId(set.marks()[0]));  // hidden

    // Keeps rows with an empty or non-negative BETRAG, which removes only ID 3 (-0,05). An empty
    // text clears the NAME filter, leaving 3 rows.
    set.setFilter([](const VarArray& v) { return v[2].isEmpty() || v[2].toMoney() >= Money(); });
    set.setColumnFilter(QStringLiteral("NAME"), {});
    EXPECT_EQ(set.rowCount(), 3);
    EXPECT_TRUE(set.isFiltered());
    set.clearFilters();
    EXPECT_EQ(set.rowCount(), 4);

    // Marks are walked in marking order, whatever the view's order.
    set.setSort({{QStringLiteral("NAME")}});
    const auto marks = set.marks();
    ASSERT_EQ(marks.size(), 2u);
    ASSERT_TRUE(set.gotoId(marks[0]));
    EXPECT_EQ(set.value(QStringLiteral("ID")).toInt(), 4);
    ASSERT_TRUE(set.gotoId(marks[1]));
    EXPECT_EQ(set.value(QStringLiteral("ID")).toInt(), 1);
    // Deleting a marked row also removes its mark.
    set.deleteRow();
    EXPECT_EQ(set.marks().size(), 1u);
}

TEST(RecordSet, LocateFindsTheFirstMatchInViewOrder)
{
    RecordSet set;
    set.open(testData());
    struct Case {
        QStringList fields;
        VarArray values;
        RecordSet::LocateOptions options;
        int id;  // 0: not found
    };
    // Traces. The text "4" matches the Int ID, and "10,50" matches 1050 cents after conversion.
    // Upper-case "ANTON" matches only with the first option on. "bä" finds Bäcker with both
    // options on, but not with the second alone, because of case. An empty value matches ID 2's
    // empty amount. An empty text matches no name, since none is stored as empty text.
    const Case cases[] = {
        {{"ID"}, {3}, {}, 3},
        {{"ID"}, {QStringLiteral("4")}, {}, 4},
        {{"NAME"}, {QStringLiteral("ANTON")}, {}, 0},
        {{"NAME"}, {QStringLiteral("ANTON")}, {true, false}, 3},
        {{"NAME"}, {QStringLiteral("bä")}, {true, true}, 4},
        {{"NAME"}, {QStringLiteral("bä")}, {false, true}, 0},
        {{"NAME", "BETRAG"}, {QStringLiteral("Ärger"), Value()}, {}, 2},
        {{"BETRAG"}, {QStringLiteral("10,50")}, {}, 1},
        {{"ID"}, {QStringLiteral("3")}, {false, true}, 3},
        {{"BETRAG"}, {Value()}, {}, 2},
        {{"NAME", "ANZEIGE"}, {QStringLiteral("B"), QStringLiteral("")}, {true, true}, 4},
        {{"NAME"}, {QStringLiteral("")}, {}, 0},
    };
    for (const Case& c : cases) {
        set.first();
        const bool found = set.locate(c.fields, c.values, c.options);
        EXPECT_EQ(found, c.id != 0) << c.fields.join(',').toStdString();
        // After a failed locate the current row stays on ID 1, where first() put it.
        EXPECT_EQ(set.value(QStringLiteral("ID")).toInt(), c.id ? c.id : 1) << c.fields.join(',').toStdString();
    }
    // A field name the set does not have throws Error instead of returning false.
    EXPECT_THROW(set.locate(QStringLiteral("NOPE"), 1), Error);
}

TEST(RecordSet, FindSeesTheRowBeingEditedAsEdited)
{
    RecordSet set;
    set.open(testData());
    ASSERT_TRUE(set.locate(QStringLiteral("ID"), 4));
    set.edit();
    set.setValue(QStringLiteral("NAME"), QStringLiteral("Köhler"));
    RecordSet::LocateOptions partial;
    partial.partialKey = true;
    // While editing, find compares against the edit buffer: "Kö" finds the current row and the
    // loaded "Bäcker" is not found. After cancel, "Bäcker" is found again. find returns a view
    // row, or -1.
    EXPECT_EQ(set.find({QStringLiteral("NAME")}, {QStringLiteral("Kö")}, partial), set.rowOf(set.currentId()));
    EXPECT_EQ(set.find({QStringLiteral("NAME")}, {QStringLiteral("Bäcker")}), -1);
    set.cancel();
    EXPECT_EQ(set.find({QStringLiteral("NAME")}, {QStringLiteral("Bäcker")}), set.rowOf(set.currentId()));
}

TEST(RecordSet, SignalsLetAModelFollowTheView)
{
    RecordSet set;
    set.open(testData());
    QStringList seen;
    QObject::connect(&set, &RecordSet::rowAboutToBeInserted, [&](int row) { seen << QStringLiteral("+%1/%2").arg(row).arg(set.rowCount()); });
    QObject::connect(&set, &RecordSet::rowInserted, [&](int row) { seen << QStringLiteral("+%1=%2").arg(row).arg(set.rowCount()); });
    QObject::connect(&set, &RecordSet::rowAboutToBeRemoved, [&](int row) { seen << QStringLiteral("-%1/%2").arg(row).arg(set.rowCount()); });
    QObject::connect(&set, &RecordSet::rowRemoved, [&](int row) { seen << QStringLiteral("-%1=%2").arg(row).arg(set.rowCount()); });
    QObject::connect(&set, &RecordSet::stateChanged, [&](RecordSet::State s) { seen << QStringLiteral("state%1").arg(int(s)); });
    QObject::connect(&set, &RecordSet::rowChanged, [&](int row) { seen << QStringLiteral("~%1").arg(row); });

    set.append();
    set.setValue(QStringLiteral("NAME"), QStringLiteral("Neu"));
    set.cancel();
    set.first();
    set.deleteRow();
    // Trace: the append inserts at row 4 while 4 rows exist ("+4/4", then "+4=5"). The state
    // changes, then setValue changes row 4 ("~4"). Cancel changes the state again, then removes
    // row 4. first() gives no signal, and deleting row 0 of 4 leaves 3.
    EXPECT_EQ(seen, (QStringList{"+4/4", "+4=5", "state3", "~4", "state1", "-4/5", "-4=4", "-0/4", "-0=3"}));
}

TEST(RecordSet, CancelledAppendIsNotPostedByAViewMovingItsCursor)
{
    // A table view moves its current index while a row is removed; the set must not post the
    // row it is dropping.
    RecordSet set;
    set.open(testData());
    // Like a table view, the handler moves the current row while the cancelled row is being
    // removed. The set must still drop that row rather than post it.
    QObject::connect(&set, &RecordSet::rowAboutToBeRemoved, [&](int row) { set.setCurrentRow(row > 0 ? row - 1 : 0); });
    const int rows = set.rowCount();
    set.append();
    set.setValue(QStringLiteral("NAME"), QStringLiteral("Neu"));
    set.cancel();
    EXPECT_EQ(set.rowCount(), rows);
    EXPECT_EQ(set.changeCount(), 0);
    EXPECT_EQ(set.state(), RecordSet::State::Browse);
}

TEST(RecordSet, OpensFromAProviderAndRefreshKeepsOrderAndFilter)
{
    struct Counting : RecordProvider {
        int fetches = 0;
        RecordData fetch() override { ++fetches; return testData(); }
        void applyUpdates(RecordSet& set) override { set.mergeChangeLog(); }
    };
    RecordSet set;
    auto provider = std::make_unique<Counting>();
    Counting* counting = provider.get();
    set.setProvider(std::move(provider));
    // The sort and filter are set before open and apply to the fetched rows: descending by ID, and
    // ANZEIGE containing "Ä" leaves only ID 2.
    set.setSort({{QStringLiteral("ID"), true}});
    set.setColumnFilter(QStringLiteral("ANZEIGE"), QStringLiteral("Ä"));
    set.open();
    EXPECT_EQ(set.rowCount(), 1);
    set.clearFilters();
    EXPECT_EQ(set.value(QStringLiteral("ID")).toInt(), 2);  // still current
    set.first();
    EXPECT_EQ(set.value(QStringLiteral("ID")).toInt(), 4);
    set.edit();
    set.setValue(QStringLiteral("NAME"), QStringLiteral("B"));
    // applyUpdates posts the pending edit, then passes the set to the provider, whose
    // mergeChangeLog empties the log.
    set.applyUpdates();  // posts first
    EXPECT_EQ(set.changeCount(), 0);
    // refresh fetches a second time and stays on ID 4. This provider always returns testData(), so
    // the name is "Bäcker" again.
    set.refresh();
    EXPECT_EQ(counting->fetches, 2);
    EXPECT_EQ(set.value(QStringLiteral("ID")).toInt(), 4);
    EXPECT_EQ(set.value(QStringLiteral("NAME")).toString(), QStringLiteral("Bäcker"));
    // A row with two values for four fields throws Error.
    EXPECT_THROW(set.open(RecordData{testFields(), {{1, 2}}}), Error);
}

TEST(RecordSet, SortKeysFollowEditsAndRowsReadAgain)
{
    RecordSet set;
    set.open(testData());
    set.setSort({{QStringLiteral("NAME")}});
    set.locate(QStringLiteral("ID"), 1);  // Zander
    set.edit();
    set.setValue(QStringLiteral("NAME"), QStringLiteral("Ähre"));
    set.post();
    // The edited row keeps its place until the sort is set again, which moves "Ähre" to the front.
    set.setSort({{QStringLiteral("NAME")}});
    QStringList order;
    for (int r = 0; r < set.rowCount(); ++r)
        order << set.value(r, 1).toString();
    EXPECT_EQ(order, (QStringList{"Ähre", "anton", "Ärger", "Bäcker"}));
    set.mergeChangeLog();
    // In the current order idAt(1) is anton, which is unchanged, so reloadRow takes the new name
    // and the descending sort puts "Zeisig" first.
    ASSERT_TRUE(set.reloadRow(set.idAt(1), {3, QStringLiteral("Zeisig"), Money(), QStringLiteral("a")}));  // anton
    set.setSort({{QStringLiteral("NAME"), true}});
    EXPECT_EQ(set.value(0, 1).toString(), QStringLiteral("Zeisig"));
}

TEST(RecordSet, ARowReadAgainKeepsItsPlaceAndMarkOrLeavesWithoutALoggedDeletion)
{
    // The source as it is now: row 2 has a new name, row 3 is gone.
    struct Source : RecordProvider {
        int fetches = 0;
        RecordData fetch() override { ++fetches; return testData(); }
        void applyUpdates(RecordSet& set) override { set.mergeChangeLog(); }
        bool canFetchRow() const override { return true; }
        // Only key 2 is still in the source, with new values; any other key gets nullopt, meaning
        // a row that has gone from the source.
        std::optional<VarArray> fetchRow(const FieldDefs& fields, const QString& keyField, const Value& key) override
        {
            EXPECT_EQ(fields.size(), 4u);
            EXPECT_EQ(keyField, QStringLiteral("ID"));
            if (key.toInt() == 2)
                return VarArray{2, QStringLiteral("Ärmel"), Money::fromCents(300), QStringLiteral("neu")};
            return std::nullopt;
        }
    };
    RecordSet set;
    auto source = std::make_unique<Source>();
    Source* counting = source.get();
    set.setProvider(std::move(source));
    set.open();
    const RecordSet::RowId second = set.idAt(1);
    const RecordSet::RowId third = set.idAt(2);
    set.setMarked(third, true);
    set.setMarked(second, true);
    set.gotoId(second);
    int changed = -1;
    QObject::connect(&set, &RecordSet::rowChanged, [&](int row) { changed = row; });

    // The row is read again in place: rowChanged for view row 1, still current, nothing logged,
    // mark kept.
    EXPECT_TRUE(set.reloadRowByKey(second, QStringLiteral("ID")));
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(set.currentId(), second);
    EXPECT_EQ(set.value(QStringLiteral("NAME")).toString(), QStringLiteral("Ärmel"));
    EXPECT_EQ(set.value(QStringLiteral("BETRAG")).toMoney(), Money::fromCents(300));
    EXPECT_EQ(set.changeCount(), 0);
    EXPECT_TRUE(set.isMarked(second));

    set.gotoId(third);
    // A key the source no longer has returns false. The row leaves the view without a logged
    // deletion, its mark goes, and ID 4 becomes current. Rows are read singly, so the whole set
    // was fetched only once.
    EXPECT_FALSE(set.reloadRowByKey(third, QStringLiteral("ID")));
    EXPECT_EQ(set.rowCount(), 3);
    EXPECT_EQ(set.changeCount(), 0);  // nothing to write: the source has no such row any more
    EXPECT_EQ(set.marks(), std::vector<RecordSet::RowId>{second});
    EXPECT_EQ(set.value(QStringLiteral("ID")).toInt(), 4);  // the next row is current
    EXPECT_EQ(counting->fetches, 1);

    // A row with unwritten changes is not overwritten.
    set.gotoId(second);
    set.edit();
    set.setValue(QStringLiteral("NAME"), QStringLiteral("X"));
    set.post();
    // A row with a logged change is refused with Error instead of being overwritten.
    EXPECT_THROW(set.reloadRowByKey(second, QStringLiteral("ID")), Error);
}

} // namespace

namespace {

TEST(RecordSetReload, AnUnchangedRowTakesNewValuesWithoutAChange)
{
    RecordSet set;
    set.open(testData());
    ASSERT_TRUE(set.locate(QStringLiteral("ID"), 2));
    const RecordSet::RowId id = set.currentId();
    int changed = -1;
    QObject::connect(&set, &RecordSet::rowChanged, [&](int row) { changed = row; });
    // The unchanged row takes the new values, emits rowChanged for its view row and logs nothing.
    EXPECT_TRUE(set.reloadRow(id, {2, QStringLiteral("Ärger GmbH"), Money::fromCents(7), QStringLiteral("ä")}));
    EXPECT_EQ(set.value(QStringLiteral("NAME")).toString(), QStringLiteral("Ärger GmbH"));
    EXPECT_EQ(changed, set.currentRow());
    EXPECT_FALSE(set.hasChanges()) << "read, not edited";

    // A row with changes of its own, one being edited, a wrong width or an unknown row keep theirs.
    set.edit();
    set.setValue(QStringLiteral("NAME"), QStringLiteral("getippt"));
    // While the row is being edited, reloadRow returns false; once posted, its logged change makes
    // it return false as well.
    EXPECT_FALSE(set.reloadRow(id, {2, QStringLiteral("x"), Value(), QStringLiteral("x")}));
    set.post();
    EXPECT_FALSE(set.reloadRow(id, {2, QStringLiteral("x"), Value(), QStringLiteral("x")}));
    EXPECT_EQ(set.value(QStringLiteral("NAME")).toString(), QStringLiteral("getippt"));
    ASSERT_TRUE(set.locate(QStringLiteral("ID"), 3));
    // A value list narrower than the four fields, or an id the set does not hold, also returns
    // false.
    EXPECT_FALSE(set.reloadRow(set.currentId(), {3}));
    EXPECT_FALSE(set.reloadRow(9999, {3, QStringLiteral("x"), Value(), QStringLiteral("x")}));
}

} // namespace

namespace {

// The count of logged rows, as the change log itself gives it.
void expectCounts(const RecordSet& set)
{
    // changeCount and hasChanges must agree with the entries that changes() lists.
    EXPECT_EQ(set.changeCount(), int(set.changes().size()));
    EXPECT_EQ(set.hasChanges(), !set.changes().empty());
}

struct CountCase {
    const char* name;
    std::function<void(RecordSet&)> act;
    int changes;
    // heldRowCount expected afterwards, including an unposted appended row and excluding deleted
    // or forgotten ones.
    int held;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class RecordSetCounts : public ::testing::TestWithParam<CountCase> {};

} // namespace

// The counts a list asks for at every close, form and refresh follow every kind of change.
TEST_P(RecordSetCounts, FollowEveryChange)
{
    RecordSet set;
    set.open(testData());
    expectCounts(set);
    GetParam().act(set);
    EXPECT_EQ(set.changeCount(), GetParam().changes);
    EXPECT_EQ(set.heldRowCount(), GetParam().held);
    expectCounts(set);
}

namespace {

void editName(RecordSet& set, const QString& name)
{
    set.edit();
    set.setValue(QStringLiteral("NAME"), name);
    set.post();
}

void appendRow(RecordSet& set, int id)
{
    set.append();
    set.setValue(QStringLiteral("ID"), id);
    set.post();
}

} // namespace

// Traces. "appended, not posted" holds 5 rows but logs 0. "edited, then deleted" logs 1, because
// the deletion replaces the modification. "appended, then deleted" leaves no trace. Forgetting a
// changed row removes its entry. After a merge, appending ID 7 logs exactly 1. Opening new data
// discards the log.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordSetCounts,
    ::testing::Values(
        CountCase{"edited", [](RecordSet& s) { editName(s, QStringLiteral("Neu")); }, 1, 4},
        CountCase{"edited back", [](RecordSet& s) { editName(s, QStringLiteral("Neu")); editName(s, QStringLiteral("Zander")); }, 0, 4},
        CountCase{"edited twice", [](RecordSet& s) { editName(s, QStringLiteral("A")); editName(s, QStringLiteral("B")); }, 1, 4},
        CountCase{"appended", [](RecordSet& s) { appendRow(s, 5); }, 1, 5},
        CountCase{"appended, not posted", [](RecordSet& s) { s.append(); }, 0, 5},
        CountCase{"append cancelled", [](RecordSet& s) { s.append(); s.cancel(); }, 0, 4},
        CountCase{"deleted", [](RecordSet& s) { s.deleteRow(); }, 1, 3},
        CountCase{"edited, then deleted", [](RecordSet& s) { editName(s, QStringLiteral("Neu")); s.deleteRow(); }, 1, 3},
        CountCase{"appended, then deleted", [](RecordSet& s) { appendRow(s, 5); s.deleteRow(); }, 0, 4},
        CountCase{"all kinds, cancelled",
                  [](RecordSet& s) { editName(s, QStringLiteral("Neu")); s.next(); s.deleteRow(); appendRow(s, 5); s.cancelUpdates(); },
                  0, 4},
        CountCase{"all kinds, merged",
                  [](RecordSet& s) { editName(s, QStringLiteral("Neu")); s.next(); s.deleteRow(); appendRow(s, 5); s.mergeChangeLog(); },
                  0, 4},
        CountCase{"a changed row forgotten",
                  [](RecordSet& s) { editName(s, QStringLiteral("Neu")); s.forgetRow(s.currentId()); }, 0, 3},
        CountCase{"a deleted row's key forgotten after a merge",
                  [](RecordSet& s) { s.deleteRow(); s.mergeChangeLog(); appendRow(s, 7); }, 1, 4},
        CountCase{"closed and opened", [](RecordSet& s) { editName(s, QStringLiteral("Neu")); s.deleteRow(); s.open(testData()); }, 0, 4}),
    [](const ::testing::TestParamInfo<CountCase>& info) {
        // Parameter names may contain only letters, digits and underscores, so every other
        // character becomes '_': "edited, then deleted" becomes "edited__then_deleted".
        std::string name;
        for (const char* c = info.param.name; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

namespace {

// The first view row whose NAME begins with `text` (case as typed), found row by row.
int firstBeginningWith(const RecordSet& set, const QString& text)
{
    // The reference answer: a plain scan from the top of the current view, case-sensitive,
    // skipping empty names.
    const int name = set.fieldIndex(QStringLiteral("NAME"));
    for (int row = 0; row < set.rowCount(); ++row)
        if (!set.value(row, name).isEmpty() && set.value(row, name).toString().startsWith(text))
            return row;
    return -1;
}

} // namespace

// The search box's beginning of a name, in a list ordered by names, finds the row a search from
// the top finds: with look-alikes before and after it, names without value, umlauts, and after
// edits and appends that leave rows out of the order.
TEST(RecordSet, ABeginningIsFoundInAnOrderedViewAsFromTheTop)
{
    // Duplicates, case variants, ß and ss, accents, Ö and Oe, an empty name and texts with digits,
    // so an ordered search meets look-alikes on both sides of its match.
    const QStringList names{"Muster", "Mustermann", "muster", "MUSTER", "Müller", "Mus", "Muster-Berg", "Muß",
                            "Muss", "Ärger", "Aal", "Zander", "", "Muster", "Öhler", "Oehler", "müller", "Mustér",
                            "10", "2a", "1", "11", "2", "01", "Weg 10", "Weg 2", "Weg 1a", "100"};
    RecordData data{testFields(), {}};
    int id = 0;
    for (const QString& n : names)
        data.rows.push_back({++id, n.isEmpty() ? Value() : Value(n), Value(), Value()});
    // Some texts match nothing ("X", "Neu", "3"), so both searches must give -1 for them.
    const QStringList searched{"Muster", "Mus", "Mü", "mu", "Muß", "Muss", "Mustér", "Ä", "Oe", "Ö", "Z", "X", "Mustermann",
                               "Muster-", "Aal", "Neu", "1", "10", "2", "0", "01", "Weg 1", "Weg ", "3"};
    RecordSet set;
    set.open(data);
    auto check = [&](const char* when) {
        for (const QString& text : searched) {
            RecordSet::LocateOptions beginning;
            beginning.partialKey = true;
            // find with a partial key must return the same view row as the top-down scan: the
            // first row beginning with the text in the case typed.
            EXPECT_EQ(set.find({QStringLiteral("NAME")}, {text}, beginning), firstBeginningWith(set, text))
                << when << ": " << text.toStdString();
        }
    };
    set.setSort({RecordSortKey{QStringLiteral("NAME"), false}});
    check("ordered");
    set.setSort({RecordSortKey{QStringLiteral("NAME"), false}, RecordSortKey{QStringLiteral("ID"), true}});
    check("ordered by two fields");
    set.setSort({RecordSortKey{QStringLiteral("NAME"), true}});
    check("descending");
    set.setSort({RecordSortKey{QStringLiteral("NAME"), false}});
    ASSERT_TRUE(set.locate(QStringLiteral("NAME"), QStringLiteral("Zander")));
    set.edit();
    set.setValue(QStringLiteral("NAME"), QStringLiteral("Aaa"));  // stays at the end of the view
    check("while edited");
    set.post();
    check("edited");
    set.append();
    set.setValue(QStringLiteral("ID"), 99);
    set.setValue(QStringLiteral("NAME"), QStringLiteral("Mus"));
    set.post();
    check("appended");
    // The column filter hides the rows without "MU" and the view is ordered again; both searches
    // must still agree on the remaining rows.
    set.setColumnFilter(QStringLiteral("NAME"), QStringLiteral("MU"));
    check("filtered and ordered again");
}
