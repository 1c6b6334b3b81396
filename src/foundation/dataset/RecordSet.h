#pragma once

#include "foundation/dataset/FieldDef.h"

#include <QCollator>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qel {

class RecordSet;

// One field of a RecordSet's order.
struct RecordSortKey {
    QString field;
    bool descending = false;
};

struct RecordLocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;  // the row's text begins with the searched text
};

// Where a RecordSet's rows come from when it opens, and where its changes go.
// ClientDataSet.h has the one for a select on a Firebird connection (SqlProvider).
class RecordProvider {
public:
    virtual ~RecordProvider() = default;
    // The fields and rows for open(); errors propagate to the caller of open().
    virtual RecordData fetch() = 0;
    // Writes the change log of `set` back, all or nothing, and merges the log on success.
    // Throws qel::Error (a ResolveError for a row that cannot be written) and keeps the log.
    virtual void applyUpdates(RecordSet& set) = 0;
    // Whether fetchRow() works for this source.
    virtual bool canFetchRow() const { return false; }
    // The one row of the source whose key field holds `key`, as fetch() would deliver it now,
    // with its values in the order of `fields` (those of the last fetch); nullopt when the
    // source no longer delivers that row. Throws qel::Error when single rows cannot be read.
    virtual std::optional<VarArray> fetchRow(const FieldDefs& fields, const QString& keyField, const Value& key);
    // The values of `field` that fetch() left unread (RecordData::unreadKey), for the rows whose
    // key field holds `keys`, as the source holds them now; one per key, Empty for a row the
    // source no longer delivers. Throws qel::Error when the values cannot be read.
    virtual std::vector<Value> fetchUnread(const FieldDefs& fields, const QString& keyField, int field,
                                           const VarArray& keys);
};

// The in-memory table that the grids, forms and dialogs work on.
//
// Rows: a RecordSet holds rows of values, one per field. Every row has a stable id (RowId,
// never reused while the set lives; 0 means none) that serves as bookmark: marks and the
// current row refer to ids, so they survive sorting and filtering. The *view* is the live
// rows that pass the filter, in the current order; every index-based call ("row") means a
// position in the view. Deleted rows leave the view at once.
//
// States: Inactive (closed) → open() → Browse. edit() turns the current row into Edit,
// append() adds a new row at the end of the view in Insert. Values are set only in Edit or
// Insert (into an edit buffer); post() stores the buffer, cancel() drops it (an appended row
// leaves again). Moving to another row, append(), applyUpdates() and close() post a pending
// edit first. A row keeps its place in the view when edited or appended; the order and the
// filter are applied when they are set and at open.
//
// Hooks: functions registered per Event run in registration order. A before-hook stops the
// operation by throwing (qel::Abort for a silent stop after its own message, any exception
// otherwise): the RecordSet then leaves its state as it was (except what the hook itself
// did) and rethrows. An exception from an after-hook propagates once the operation is done.
// Hooks may call the RecordSet again (a before-delete hook may edit and post the row and
// then abort the delete).
//
// Change log: every posted change is logged per row with the values the row had when it was
// loaded (or last merged): Inserted, Modified or Deleted. A post that changes no value logs
// nothing; an inserted row that is deleted again leaves the log. applyUpdates() hands the log
// to the provider; cancelUpdates() restores the loaded state; mergeChangeLog() accepts the
// current state as the loaded one (after a successful write).
//
// Values read when used: a provider may leave a long list's blobs unread (RecordData::unreadKey).
// They are read, by the rows' keys, when shown (a row with the rows below it, a screenful in one
// query), and before anything changes, copies, filters, sorts or searches by them; to every
// caller they look as if read with the rows.
//
// Signals follow the view for a Qt model: reset (open, close, sort, filter, cancelUpdates),
// a row inserted or removed (append, cancel of an append, delete), a row changed (post,
// cancel, every value set into the buffer), current row and state changes.
class RecordSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)
    enum class RowStatus { Unchanged, Inserted, Modified, Deleted };
    enum class Event {
        BeforeOpen, AfterOpen, BeforeClose, AfterClose,
        BeforeInsert, AfterInsert, BeforeEdit, BeforePost, AfterPost,
        BeforeDelete, AfterDelete, AfterScroll,
    };
    using RowId = qint64;
    using Hook = std::function<void(RecordSet&)>;
    using HookId = int;
    // A row filter: gets the row's values in field order; true keeps the row in the view.
    using Filter = std::function<bool(const VarArray& values)>;

    using SortKey = RecordSortKey;
    using LocateOptions = RecordLocateOptions;
    // One row of the change log.
    struct Change {
        RowId id = 0;
        RowStatus status = RowStatus::Unchanged;
        VarArray values;    // current values (for Deleted: the values when it was deleted)
        VarArray original;  // values when loaded or last merged; empty for Inserted
    };

    explicit RecordSet(QObject* parent = nullptr);
    ~RecordSet() override;

    // --- Structure -------------------------------------------------------------------------
    // The fields of a closed set (open() without a provider opens an empty table with them).
    void setFields(FieldDefs fields);
    const FieldDefs& fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    // Case-insensitive; -1 when there is no such field.
    int fieldIndex(const QString& name) const;
    const FieldDef& field(int index) const { return m_fields.at(size_t(index)); }
    // Throws qel::Error naming the field when there is none.
    const FieldDef& field(const QString& name) const;
    // Changes a field's properties (label, visibility, format, readOnly, required, ...) also
    // while open. Name, type and size of an open set's field must stay; else qel::Error.
    void setField(int index, const FieldDef& def);

    // --- Source and lifecycle --------------------------------------------------------------
    void setProvider(std::unique_ptr<RecordProvider> provider);
    RecordProvider* provider() const { return m_provider.get(); }

    // BeforeOpen hooks, then the provider's fetch() (or the fields set, no rows), AfterOpen.
    // Does nothing when already open.
    void open();
    // Opens with the given fields and rows (BeforeOpen, AfterOpen hooks run), replacing any
    // fields set before. Throws qel::Error when a row has the wrong number of values.
    void open(RecordData data);
    // Posts a pending edit, runs BeforeClose, then drops rows, change log and marks and runs
    // AfterClose. Unapplied changes are lost. Fields, order and filters stay for the next
    // open (sort keys and column filters naming a field the next open lacks are ignored).
    void close();
    // close() then open(): reruns the provider; order and filters stay, the current row does not.
    void refresh();
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }

    // A read-only set refuses append, edit and delete (qel::Error).
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    // --- View and navigation ---------------------------------------------------------------
    int rowCount() const { return int(m_view.size()); }
    // Rows the set holds, shown or hidden by a filter, without the deleted ones.
    int heldRowCount() const;
    bool isEmpty() const { return m_view.empty(); }
    // Position of the current row in the view, -1 when there is none.
    int currentRow() const;
    RowId currentId() const { return m_current; }
    // Moving posts a pending edit first. AfterScroll runs whenever the current row of an open
    // set becomes another row (or none), also at open (after AfterOpen) when there is a row.
    // False (and nothing moves) for an index outside the view.
    bool setCurrentRow(int row);
    bool first();
    bool last();
    bool next();   // false at the last row
    bool prior();  // false at the first row
    // Moves to a row by its id; false when the row is gone or filtered out.
    bool gotoId(RowId id);

    RowId idAt(int row) const;   // 0 outside the view
    int rowOf(RowId id) const;   // -1 when not in the view

    // --- Values ----------------------------------------------------------------------------
    // The current row's value (its edit buffer while editing); Empty without a current row.
    // Throws qel::Error for an unknown field name.
    Value value(const QString& field) const;
    Value value(int field) const;
    // A row of the view (the edit buffer for the row being edited).
    Value value(int row, int field) const;
    // Any live row by id, filtered out or not; Empty for an unknown id.
    Value valueOf(RowId id, int field) const;
    // Fields and every live row in load/append order (not the view: no filter, no order),
    // with their stored values (not an edit buffer): what a copy or a file gets.
    RecordData data() const;
    // All values of the current row, in field order.
    VarArray currentValues() const;
    // The current row's value as it was before the current edit began (= value() in Browse).
    Value oldValue(const QString& field) const;

    // Only in Edit or Insert (else qel::Error). The value is converted to the field's type
    // (coerceValue); a read-only field or a text longer than the field's size is refused.
    void setValue(const QString& field, const Value& value);
    void setValue(int field, const Value& value);

    // --- Editing ---------------------------------------------------------------------------
    // New row at the end of the view, state Insert: BeforeInsert, then AfterInsert (the
    // place for defaults and new keys).
    void append();
    // State Edit on the current row (BeforeEdit). No-op while editing; qel::Error without a row.
    void edit();
    // BeforePost, the check of required fields, then the buffer becomes the row's values and
    // the change is logged; AfterPost. No-op in Browse.
    void post();
    // Drops the edit buffer; an appended row leaves the view. No-op in Browse.
    void cancel();
    // A value the database decides while a logged row is written (a number drawn in the saving
    // transaction): set into the row as it stands in the log, without a new log entry and
    // without hooks; the row keeps its status. Not for the row being edited (qel::Error).
    void setLoggedValue(RowId id, int field, const Value& value);
    // Deletes the current row (a pending edit is cancelled first, an append just cancelled):
    // BeforeDelete, the row leaves the view and is logged Deleted, AfterDelete.
    void deleteRow();

    // --- Change log ------------------------------------------------------------------------
    // Rows with a logged change (inserted, modified or deleted).
    int changeCount() const;
    bool hasChanges() const { return changeCount() > 0; }
    // The logged rows in the order of their first change (the resolver writes deletions,
    // then changes, then insertions, each group in this order).
    std::vector<Change> changes() const;
    RowStatus rowStatus(RowId id) const;
    // Restores every row as loaded or last merged: inserted rows go, deleted ones return.
    void cancelUpdates();
    // The current state becomes the loaded state; deleted rows are forgotten.
    void mergeChangeLog();
    // The same for these rows only (those written when others were refused).
    void mergeRows(const std::vector<RowId>& ids);
    // A logged row as it stands in the log; status Unchanged when it has no logged change.
    Change changeOf(RowId id) const;
    // Drops one row's logged change: a changed row takes its loaded values again, an inserted
    // one leaves, a deleted one comes back. Nothing for a row without a logged change.
    void revertRow(RowId id);
    // Posts a pending edit and, when there are changes, gives the log to the provider
    // (qel::Error without one).
    void applyUpdates();
    // Takes new values for a row without changes of its own, as if it had been loaded so (a
    // row read again from the database by its key, after a joined value changed). False, and
    // nothing changes, when the row is gone, is being edited, has logged changes, or the
    // number of values differs from the fields'.
    bool reloadRow(RowId id, VarArray values);

    // --- Single rows read again ------------------------------------------------------------
    // A list need not read all its rows again after a form changed one of them: it applies the
    // changes and reads that row alone (values joined from other tables may have changed).
    //
    // (reloadRow above takes the values so: nothing logged, place and mark kept.)
    // The row leaves the set without a logged deletion (its source no longer has it): view,
    // marks and the current row move on as after a deletion; no hooks run.
    void forgetRow(RowId id);
    // Reads the row again from the provider by the value of its key field and refreshes it,
    // or forgets it when the source no longer delivers it. True when the row stays. Errors
    // (no provider, one that cannot read single rows, the database) propagate.
    bool reloadRowByKey(RowId id, const QString& keyField);

    // --- Order, filter, locate -------------------------------------------------------------
    // Stable sort by the given fields; empty: the order rows were loaded or appended in.
    // Texts compare in German collation ignoring case, runs of digits by their value (garden
    // "2" before "10", "2a" between "2" and "10"; "01" and "1" are equal and keep their order);
    // Empty sorts first.
    void setSort(std::vector<SortKey> keys);
    const std::vector<SortKey>& sort() const { return m_sort; }
    // A program filter; nullptr removes it.
    void setFilter(Filter filter);
    // The grid's filter bar: a row passes when the field's text (Value::toString), upper-cased,
    // contains the given text upper-cased. An empty text removes the field's filter.
    void setColumnFilter(const QString& field, const QString& text);
    QString columnFilter(const QString& field) const;
    bool isFiltered() const;
    // Removes the program filter and all column filters.
    void clearFilters();
    // Setting order or filters posts a pending edit and rebuilds the view; the current row
    // stays current when it still passes, otherwise the first row becomes current.

    // The first row of the view (in its order) whose fields equal the values (converted to
    // the fields' types; texts as options say). Returns its position or -1; moves nothing.
    int find(const QStringList& fields, const VarArray& values, LocateOptions options = {}) const;
    // find() and move there; false (and nothing moves) when no row matches.
    bool locate(const QStringList& fields, const VarArray& values, LocateOptions options = {});
    bool locate(const QString& field, const Value& value, LocateOptions options = {})
    {
        return locate(QStringList{field}, VarArray{value}, options);
    }

    // The German collation key (case ignored, digits by value) of a view row's text value.
    // Sorting and the search box compare these keys instead of the texts; a row keeps its keys
    // until its stored values change, so they are built once per open and field.
    QCollatorSortKey collationKey(int row, int field) const;
    const QCollator& collator() const;

    // --- Marks (bookmarks) -----------------------------------------------------------------
    void setMarked(RowId id, bool marked);
    bool isMarked(RowId id) const;
    // Marked live rows in marking order (also those the filter hides).
    std::vector<RowId> marks() const;
    int markCount() const { return int(marks().size()); }
    void markAll();   // every row of the view, in view order
    // Marks these rows in this order (added to the marks there are), with one notification.
    void markRows(const std::vector<RowId>& ids);
    void clearMarks();

    // --- Hooks -----------------------------------------------------------------------------
    HookId addHook(Event event, Hook hook);
    void removeHook(HookId id);

signals:
    void aboutToReset();
    void reset();
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    // A value of the current row's buffer was set.
    void valueChanged(int field);
    void currentChanged(int row);
    void stateChanged(qel::RecordSet::State state);
    void fieldChanged(int field);
    void marksChanged();

private:
    struct Row;
    struct HookEntry {
        HookId id;
        Event event;
        Hook hook;
    };

    Row* rowById(RowId id) const;
    // Adds a new row (ids ascending) to the lookup by id; and takes a row that left out of it,
    // freeing what it holds. Neither touches m_rows.
    void indexRow(Row* row);
    void unlinkRow(Row* row);
    // A row's place among the rows of this open (its collation keys are kept by it).
    size_t ordinalOf(const Row& row) const;
    Row* currentRowPtr() const;
    // A row's values as shown: its edit buffer while it is being edited.
    Value shownValue(const Row& row, int field, int viewRow = -1) const;
    VarArray shownValues(const Row& row) const;
    void runHooks(Event event);
    void setState(State state);
    void setCurrentId(RowId id, bool notify = true);
    void rebuildView(bool keepCurrent);
    // Merges the logged changes of the rows `merged` picks.
    void mergeWhere(const std::function<bool(const Row&)>& merged);
    bool passesFilter(const Row& row) const;
    void postIfEditing();
    void checkWritable() const;
    void resetContent();
    void openWith(RecordData data);
    const QCollatorSortKey& cachedKey(const Row& row, int field) const;
    // Stores a row's values; its collation keys go with the old ones.
    void storeValues(Row& row, VarArray values);
    // Sets a row's status and keeps the counts of logged and deleted rows in step.
    void setRowStatus(Row& row, RowStatus status);
    // Values left unread by the provider: of a field for the row and the view rows after it
    // (display), of every field of one row, of every row; and the one reading them.
    void readUnreadNear(const Row& row, int field, int viewRow) const;
    void readUnreadOfRow(const Row& row) const;
    void readAllUnread() const;
    void readUnread(int field, const std::vector<Row*>& rows) const;
    // The first view row that may begin with `text` in `field` (find's start for a beginning).
    int firstRowNotBefore(int field, const QString& text) const;

    FieldDefs m_fields;
    std::unique_ptr<RecordProvider> m_provider;
    State m_state = State::Inactive;
    bool m_readOnly = false;

    std::vector<std::shared_ptr<PackedArena>> m_arenas;  // hold the loaded rows' blocks: before the rows
    // The rows an open loads sit in one block (a list of many thousand rows is one allocation,
    // not one per row); appended rows each in their own. A row that leaves is never reused.
    std::unique_ptr<Row[]> m_loadedRows;
    std::vector<std::unique_ptr<Row>> m_appendedRows;
    std::vector<Row*> m_rows;  // every row, in load/append order
    // Ids run on from the open's first row without gaps, so a row is found by its id's distance
    // from that one; null for a row that left.
    std::vector<Row*> m_byId;
    RowId m_firstId = 1;
    std::vector<Row*> m_view;
    // The view stands in its order (set by rebuildView; an edit or an append may leave a row
    // out of it until the next one).
    bool m_viewInOrder = false;
    RowId m_current = 0;
    RowId m_nextId = 1;
    qint64 m_changeSeq = 0;
    int m_changeCount = 0;   // rows with a logged change
    int m_deletedCount = 0;  // rows logged Deleted, still held
    QString m_unreadKey;                      // names a row when unread values are read
    mutable std::vector<int> m_unreadFields;  // fields that may hold unread values

    VarArray m_buffer;            // the edit buffer in Edit/Insert
    RowId m_beforeInsert = 0;     // the current row before append()

    std::vector<SortKey> m_sort;
    Filter m_filter;
    std::vector<std::pair<QString, QString>> m_columnFilters;  // field name, upper-cased text

    std::vector<RowId> m_marks;          // in marking order
    std::unordered_set<RowId> m_marked;  // the same, for lookups
    mutable int m_currentHint = -1;      // last known view position of the current row

    std::vector<HookEntry> m_hooks;
    HookId m_nextHook = 1;
    mutable std::optional<QCollator> m_collator;
    // Collation keys per field of texts that were sorted or searched, by row ordinal; an
    // entry is dropped when the row's values change.
    mutable std::vector<std::pair<int, std::vector<std::optional<QCollatorSortKey>>>> m_keyCache;
};

} // namespace qel
