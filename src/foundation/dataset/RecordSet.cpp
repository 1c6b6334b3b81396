/*
 * Keeps the rows of one table in memory for browsing and editing, and tracks the changes made to
 * them until the provider stores them. Rows loaded by openWith() lie in one array, and rows
 * appended later each have their own allocation. m_byId finds any row by id, m_rows holds them in
 * load order, and m_view holds those shown, filtered and sorted by rebuildView(). Edits go through
 * m_buffer from edit() or append() until post() stores and logs them or cancel() drops them. Blob
 * values a reader left unread are fetched from the provider in batches when first needed. Hooks
 * run around lifecycle events and Qt signals tell views of each change.
 */
#include "foundation/dataset/RecordSet.h"

#include "foundation/core/Error.h"
#include "foundation/core/NumberInput.h"
#include "foundation/dataset/PackedValues.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <type_traits>
#include <stdexcept>

namespace qel {

// Small, as a list holds many thousand: what only a changed row needs lies beside it.
struct RecordSet::Row {
    // Unique within the set: ids come from m_nextId, which resetContent() leaves as it is.
    RowId id = 0;
    PackedValues values;
    // A logged change: the values as loaded or last merged (none for an inserted row), and when
    // the row was first changed.
    struct Log {
        VarArray original;
        qint64 changeSeq = 0;
    };
    std::unique_ptr<Log> log;  // while Inserted, Modified or Deleted
    RowStatus status = RowStatus::Unchanged;
    bool pending = false;  // appended, not yet posted

    // A row without a log gives one shared empty array, so callers need no check for the log.
    const VarArray& original() const
    {
        static const VarArray none;
        return log ? log->original : none;
    }
    qint64 changeSeq() const { return log ? log->changeSeq : 0; }
    // Replaces any earlier log.
    void logChange(VarArray loaded, qint64 seq) { log.reset(new Log{std::move(loaded), seq}); }
    // Hands the original values out and drops the log; a row without a log gives an empty array.
    VarArray takeOriginal()
    {
        VarArray loaded = log ? std::move(log->original) : VarArray();
        log.reset();
        return loaded;
    }
};

namespace {

// Three-way comparison using only operator<: -1, 1, or 0 when neither is smaller.
template <typename T>
int cmp(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Empty values sort before all others: an Empty a against a number b gives cmp(false, true) = -1.
// Values of different types compare by their texts through the collator.
int compareValues(const Value& a, const Value& b, const QCollator& collator)
{
    if (a.isEmpty() || b.isEmpty())
        return cmp(!a.isEmpty(), !b.isEmpty());
    if (a.type() != b.type())
        return collator.compare(a.toString(), b.toString());
    switch (a.type()) {
    case Value::Type::Bool: return cmp(a.toBool(), b.toBool());
    case Value::Type::Int: return cmp(a.toInt64(), b.toInt64());
    case Value::Type::Money: return cmp(a.toMoney(), b.toMoney());
    case Value::Type::Double: return cmp(a.toDouble(), b.toDouble());
    case Value::Type::Date: return cmp(a.toDate(), b.toDate());
    case Value::Type::Time: return cmp(a.toTime(), b.toTime());
    case Value::Type::DateTime: return cmp(a.toDateTime(), b.toDateTime());
    case Value::Type::Bytes: return cmp(a.toBytes(), b.toBytes());
    case Value::Type::Text: return collator.compare(a.toString(), b.toString());
    case Value::Type::Empty: return 0;
    }
    return 0;
}

} // namespace

// Providers that cannot read single rows keep this default, which throws; reloadRowByKey() passes
// the error on to its caller.
std::optional<VarArray> RecordProvider::fetchRow(const FieldDefs&, const QString&, const Value&)
{
    throw Error(QStringLiteral("Diese Daten können nicht zeilenweise neu gelesen werden."));
}

// Providers that cannot read values later keep this default, which throws. readUnread() lets the
// error through, and shownValue() turns it into an empty value for now.
std::vector<Value> RecordProvider::fetchUnread(const FieldDefs&, const QString&, int, const VarArray&)
{
    throw Error(QStringLiteral("Diese Daten können nicht nachgelesen werden."));
}

RecordSet::RecordSet(QObject* parent) : QObject(parent) {}

RecordSet::~RecordSet() = default;

// --- Structure -------------------------------------------------------------------------------

void RecordSet::setFields(FieldDefs fields)
{
    if (isOpen())
        throw Error(QStringLiteral("Die Felder können nur bei geschlossener Tabelle festgelegt werden."));
    m_fields = std::move(fields);
}

// Linear and case-insensitive: "NAME" finds "Name". The first field of that name wins, and -1
// means none.
int RecordSet::fieldIndex(const QString& name) const
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

const FieldDef& RecordSet::field(const QString& name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw Error(QStringLiteral("Das Feld %1 ist nicht vorhanden.").arg(name));
    return m_fields[size_t(index)];
}

// While the set is open, only a field's other properties may change. at() throws std::out_of_range
// for a bad index.
void RecordSet::setField(int index, const FieldDef& def)
{
    FieldDef& f = m_fields.at(size_t(index));
    if (isOpen() && (f.name != def.name || f.type != def.type || f.size != def.size))
        throw Error(QStringLiteral("Name, Typ und Länge des Feldes %1 sind bei geöffneter Tabelle fest.").arg(f.name));
    f = def;
    emit fieldChanged(index);
}

// --- Source and lifecycle --------------------------------------------------------------------

void RecordSet::setProvider(std::unique_ptr<RecordProvider> provider)
{
    m_provider = std::move(provider);
}

// Does nothing when already open. Without a provider, it opens empty with the set's fields.
void RecordSet::open()
{
    if (isOpen())
        return;
    runHooks(Event::BeforeOpen);
    openWith(m_provider ? m_provider->fetch() : RecordData{m_fields, {}});
}

// An open set is closed first, which posts a pending edit.
void RecordSet::open(RecordData data)
{
    if (isOpen())
        close();
    runHooks(Event::BeforeOpen);
    openWith(std::move(data));
}

void RecordSet::openWith(RecordData data)
{
    // Every row is checked before anything changes, so a row of the wrong size throws while the
    // set still holds its old content and state.
    for (const VarArray& values : data.rows)
        if (values.size() != data.fields.size())
            throw Error(QStringLiteral("Eine Zeile hat %1 Werte, die Tabelle %2 Felder.")
                            .arg(values.size()).arg(data.fields.size()));
    for (const PackedValues& values : data.packedRows)
        if (values.size() != data.fields.size())
            throw Error(QStringLiteral("Eine Zeile hat %1 Werte, die Tabelle %2 Felder.")
                            .arg(values.size()).arg(data.fields.size()));
    emit aboutToReset();
    resetContent();
    m_fields = std::move(data.fields);
    // The arena is kept with the rows whose blocks lie in it.
    if (data.arena)
        m_arenas.push_back(std::move(data.arena));
    m_unreadKey = data.unreadKey;
    // Blob fields are expected to hold unread values only when the data names a key to read them
    // by.
    if (!m_unreadKey.isEmpty())
        for (size_t i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].isBlob())
                m_unreadFields.push_back(int(i));
    const size_t count = data.rows.size() + data.packedRows.size();
    m_rows.reserve(count);
    m_byId.reserve(count);
    m_view.reserve(count);
    // Loaded rows share one array, a single allocation for all of them. unlinkRow() only empties
    // such a row, and the rows go when the array is reset.
    m_loadedRows.reset(count > 0 ? new Row[count] : nullptr);
    size_t loaded = 0;
    auto add = [&](PackedValues values) {
        Row* row = &m_loadedRows[loaded++];
        // Ids are consecutive here, so m_byId grows by one slot per row.
        row->id = m_nextId++;
        row->values = std::move(values);
        indexRow(row);
        m_rows.push_back(row);
    };
    for (VarArray& values : data.rows) {
        add(PackedValues(values));
        VarArray().swap(values);  // the loaded form goes as soon as the row holds its values
    }
    for (PackedValues& values : data.packedRows)
        add(std::move(values));
    m_state = State::Browse;
    // Filters and sorts with the current order and filter; the current row is set just after, to
    // the first row shown.
    rebuildView(false);
    m_current = m_view.empty() ? 0 : m_view.front()->id;
    emit reset();
    emit stateChanged(m_state);
    runHooks(Event::AfterOpen);
    // The AfterOpen hook may have closed the set again, so the current row is announced only while
    // it is still open.
    if (m_current != 0 && isOpen()) {
        emit currentChanged(currentRow());
        runHooks(Event::AfterScroll);
    }
}

void RecordSet::resetContent()
{
    // Cached collation keys are indexed by row ordinal and would otherwise be taken for rows of
    // the next content.
    m_keyCache.clear();
    m_rows.clear();
    m_loadedRows.reset();
    m_appendedRows.clear();
    m_changeCount = 0;
    m_deletedCount = 0;
    m_unreadKey.clear();
    m_unreadFields.clear();
    m_byId.clear();
    m_view.clear();
    m_viewInOrder = false;
    m_arenas.clear();  // after the rows whose blocks they hold
    m_current = 0;
    m_buffer.clear();
    m_beforeInsert = 0;
    m_marks.clear();
    m_marked.clear();
}

void RecordSet::close()
{
    if (!isOpen())
        return;
    // A pending edit is posted first; if the post throws, the set stays open.
    postIfEditing();
    runHooks(Event::BeforeClose);
    emit aboutToReset();
    resetContent();
    m_state = State::Inactive;
    emit reset();
    emit stateChanged(m_state);
    emit marksChanged();
    runHooks(Event::AfterClose);
}

// Reopens from the provider; a set opened with given data and no provider comes back empty.
void RecordSet::refresh()
{
    close();
    open();
}

// --- View and navigation ---------------------------------------------------------------------

int RecordSet::currentRow() const
{
    // -1 when there is no current row.
    if (m_current == 0)
        return -1;
    // The hint, a position remembered from the last lookup or move, is trusted only if the row
    // there has the current id. After the view changes, a linear search finds the row again.
    if (m_currentHint >= 0 && m_currentHint < rowCount() && m_view[size_t(m_currentHint)]->id == m_current)
        return m_currentHint;
    m_currentHint = rowOf(m_current);
    return m_currentHint;
}

RecordSet::RowId RecordSet::idAt(int row) const
{
    // 0 for a position outside the view.
    return row >= 0 && row < rowCount() ? m_view[size_t(row)]->id : 0;
}

// Linear in the shown rows. Id 0 and ids not shown give -1.
int RecordSet::rowOf(RowId id) const
{
    if (id == 0)
        return -1;
    for (size_t i = 0; i < m_view.size(); ++i)
        if (m_view[i]->id == id)
            return int(i);
    return -1;
}

bool RecordSet::setCurrentRow(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    const RowId id = m_view[size_t(row)]->id;
    // Leaving an edited row posts it; if the post throws, the current row stays.
    if (id != m_current)
        postIfEditing();
    // A post leaves every row in its place, so the position still holds.
    m_currentHint = row;
    setCurrentId(id);
    return true;
}

bool RecordSet::first() { return setCurrentRow(0); }
bool RecordSet::last() { return setCurrentRow(rowCount() - 1); }

// False at the last row or with no current row.
bool RecordSet::next()
{
    const int row = currentRow();
    return row >= 0 && row + 1 < rowCount() && setCurrentRow(row + 1);
}

bool RecordSet::prior()
{
    const int row = currentRow();
    return row > 0 && setCurrentRow(row - 1);
}

bool RecordSet::gotoId(RowId id)
{
    const int row = rowOf(id);
    return row >= 0 && setCurrentRow(row);
}

// An unchanged id does nothing at all. With notify false the move is silent: no currentChanged and
// no AfterScroll.
void RecordSet::setCurrentId(RowId id, bool notify)
{
    if (id == m_current)
        return;
    m_current = id;
    if (!notify)
        return;
    emit currentChanged(currentRow());
    runHooks(Event::AfterScroll);
}

// --- Values ----------------------------------------------------------------------------------

RecordSet::Row* RecordSet::rowById(RowId id) const
{
    // Ids are offsets from m_firstId: with m_firstId 101, id 103 sits in slot 2. Ids below the
    // base, past the end, or of removed rows give null.
    return id >= m_firstId && id - m_firstId < RowId(m_byId.size()) ? m_byId[size_t(id - m_firstId)] : nullptr;
}

size_t RecordSet::ordinalOf(const Row& row) const
{
    // The row's slot in m_byId, which is also its slot in each collation-key cache.
    return size_t(row.id - m_firstId);
}

void RecordSet::indexRow(Row* row)
{
    // The first row indexed sets the base from which all later ids are counted.
    if (m_byId.empty())
        m_firstId = row->id;
    // Ids come in rising order, so the new row takes the last slot of the grown vector.
    m_byId.resize(size_t(row->id - m_firstId) + 1, nullptr);
    m_byId.back() = row;
}

void RecordSet::unlinkRow(Row* row)
{
    // The slot is cleared only while it still points at this row.
    if (rowById(row->id) == row)
        m_byId[size_t(row->id - m_firstId)] = nullptr;
    const auto appended = std::find_if(m_appendedRows.begin(), m_appendedRows.end(),
                                       [&](const auto& r) { return r.get() == row; });
    // An appended row is owned by m_appendedRows and is destroyed here; its pointer must not be
    // used afterwards.
    if (appended != m_appendedRows.end()) {
        m_appendedRows.erase(appended);
        return;
    }
    // A loaded row stays in its block until the set closes; what it holds goes now.
    row->values = PackedValues();
    row->log.reset();
}

RecordSet::Row* RecordSet::currentRowPtr() const
{
    return rowById(m_current);
}

Value RecordSet::shownValue(const Row& row, int field, int viewRow) const
{
    // The row being edited shows its buffer, not its stored values.
    if (isEditing() && row.id == m_current)
        return m_buffer.at(size_t(field));
    // A field past the row's values throws std::out_of_range.
    if (size_t(field) >= row.values.size())
        throw std::out_of_range("field index");
    // An unread value is fetched before it is read. When viewRow gives the row's place in the
    // view, rows around it are fetched with it.
    if (!m_unreadFields.empty() && row.values.isUnread(size_t(field))) {
        try {
            readUnreadNear(row, field, viewRow);
        } catch (const Error&) {
            // Shown empty for now and read again when next asked for; whatever changes or copies
            // the row reads it first and reports the failure.
            return {};
        }
    }
    return row.values.at(size_t(field));
}

// Fetches every unread value of the row, one query per field, before unpacking.
VarArray RecordSet::shownValues(const Row& row) const
{
    if (isEditing() && row.id == m_current)
        return m_buffer;
    readUnreadOfRow(row);
    return row.values.unpack();
}

// --- Values read when shown ------------------------------------------------------------------

void RecordSet::readUnreadNear(const Row& row, int field, int viewRow) const
{
    // The rows below it are the ones shown with it, and a few above come next when the list is
    // scrolled up: read together, a screenful costs one query, and so do the next lines up.
    constexpr size_t Below = 48;
    // So one query holds at most 1 + 48 + 16 = 65 rows.
    constexpr size_t Above = 16;
    std::vector<Row*> rows{const_cast<Row*>(&row)};
    // Neighbours are gathered only when viewRow is this row's place in the view; otherwise only
    // the row itself is read.
    if (viewRow >= 0 && viewRow < rowCount() && m_view[size_t(viewRow)] == &row) {
        const auto take = [&](size_t i) {
            if (m_view[i]->values.isUnread(size_t(field)))
                rows.push_back(m_view[i]);
        };
        // Takes up to 48 unread rows below. Rows already read are passed over and do not count.
        for (size_t i = size_t(viewRow) + 1; i < m_view.size() && rows.size() < 1 + Below; ++i)
            take(i);
        // The rows above may add 16 to what was found below: with 10 found below, rows.size() is
        // 11 and the limit is 27.
        const size_t limit = rows.size() + Above;
        // Counts down from the row just above viewRow to the top.
        for (size_t i = size_t(viewRow); i-- > 0 && rows.size() < limit;)
            take(i);
    }
    readUnread(field, rows);
}

void RecordSet::readUnreadOfRow(const Row& row) const
{
    // One provider query per unread field of the row.
    for (int field : m_unreadFields)
        if (row.values.isUnread(size_t(field)))
            readUnread(field, {const_cast<Row*>(&row)});
}

void RecordSet::readAllUnread() const
{
    // One query per unread field over all held rows, deleted ones included. If a query throws,
    // m_unreadFields stays, and a later call tries again.
    if (m_unreadFields.empty())
        return;
    for (int field : m_unreadFields) {
        std::vector<Row*> rows;
        for (Row* r : m_rows)
            if (r->values.isUnread(size_t(field)))
                rows.push_back(r);
        readUnread(field, rows);
    }
    // Nothing is left unread: rows added or read again later are read whole.
    m_unreadFields.clear();
}

void RecordSet::readUnread(int field, const std::vector<Row*>& rows) const
{
    if (rows.empty())
        return;
    // Rows are named to the provider by the value of the key field; without that field, or without
    // a provider, nothing can be read.
    const int key = fieldIndex(m_unreadKey);
    if (key < 0 || !m_provider)
        throw Error(QStringLiteral("Die Werte des Feldes %1 können nicht nachgelesen werden.").arg(m_fields[size_t(field)].label()));
    VarArray keys;
    keys.reserve(rows.size());
    for (const Row* r : rows)
        keys.push_back(r->values.at(size_t(key)));
    // The provider answers in the order of the keys.
    const std::vector<Value> values = m_provider->fetchUnread(m_fields, m_fields[size_t(key)].name, field, keys);
    // Only the one value changes: the row's other values, unread ones included, and its
    // collation keys stay.
    PackedRowBuilder builder;
    for (size_t i = 0; i < rows.size(); ++i) {
        const PackedValues& old = rows[i]->values;
        builder.begin(old.size());
        for (size_t f = 0; f < old.size(); ++f) {
            // A row the provider gave no value for (i past the end of its answer) stores Empty and
            // is no longer unread.
            if (f == size_t(field))
                builder.add(i < values.size() ? values[i] : Value());
            else if (old.isUnread(f))
                builder.addUnread();
            else
                builder.add(old.at(f));
        }
        // The rebuilt block comes from the heap. An old block in an arena stays in its piece until
        // the arena goes.
        rows[i]->values = builder.take();
    }
}

Value RecordSet::value(const QString& field) const
{
    const int index = fieldIndex(field);
    if (index < 0)
        throw Error(QStringLiteral("Das Feld %1 ist nicht vorhanden.").arg(field));
    return value(index);
}

Value RecordSet::value(int field) const
{
    const Row* row = currentRowPtr();
    // No current row gives Empty.
    return row ? shownValue(*row, field) : Value();
}

Value RecordSet::value(int row, int field) const
{
    if (row < 0 || row >= rowCount())
        return {};
    // Passes the view position, so an unread value is fetched together with its neighbours.
    return shownValue(*m_view[size_t(row)], field, row);
}

Value RecordSet::valueOf(RowId id, int field) const
{
    const Row* row = rowById(id);
    // A deleted row gives Empty even though its values are kept.
    if (!row || row->status == RowStatus::Deleted)
        return {};
    return shownValue(*row, field);
}

RecordData RecordSet::data() const
{
    // Every unread value is fetched first, so the copies are whole. Rows come in load and append
    // order, not as sorted or filtered. An appended row not yet posted and deleted rows are left
    // out, while posted changes are included.
    readAllUnread();
    RecordData result{m_fields, {}};
    result.rows.reserve(m_rows.size());
    for (const auto& r : m_rows)
        if (!r->pending && r->status != RowStatus::Deleted)
            result.rows.push_back(r->values.unpack());
    return result;
}

VarArray RecordSet::currentValues() const
{
    const Row* row = currentRowPtr();
    // With no current row, one Empty per field.
    return row ? shownValues(*row) : VarArray(m_fields.size());
}

Value RecordSet::oldValue(const QString& field) const
{
    const Row* row = currentRowPtr();
    if (!row)
        return {};
    this->field(field);  // throws for an unknown name
    // A row being inserted has no stored values yet.
    if (m_state == State::Insert)
        return {};
    const int index = fieldIndex(field);
    readUnreadOfRow(*row);
    // The stored values, which post() has not yet replaced from the buffer.
    return row->values.at(size_t(index));
}

void RecordSet::setValue(const QString& field, const Value& value)
{
    const int index = fieldIndex(field);
    if (index < 0)
        throw Error(QStringLiteral("Das Feld %1 ist nicht vorhanden.").arg(field));
    setValue(index, value);
}

namespace {

// An amount with more digits before the decimal separator than its NUMERIC column
// holds is refused here, with the field's name, rather than by the database at the post.
void checkNumericRange(const FieldDef& def, const Value& v)
{
    // Only Money values of fields with a precision are checked.
    if (def.precision <= 0 || v.type() != Value::Type::Money)
        return;
    const int wholeDigits = wholeDigitsOf(def.precision, def.scale);
    if (wholeDigits >= 14)
        return;  // Money holds no more than that anyway
    // limit is 10 to the power wholeDigits: with 3 whole digits, 999.99 passes while 1000 and
    // -1000 are refused.
    qint64 limit = 1;
    for (int i = 0; i < wholeDigits; ++i)
        limit *= 10;
    if (v.toMoney() >= Money::fromInt(limit) || v.toMoney() <= Money::fromInt(-limit))
        throw Error(QStringLiteral("Der Wert für das Feld %1 ist zu groß (höchstens %2 Stellen vor dem Komma).")
                        .arg(def.label())
                        .arg(wholeDigits));
}

} // namespace

void RecordSet::setValue(int field, const Value& value)
{
    const FieldDef& def = m_fields.at(size_t(field));
    // Values can be set only while a row is being edited or inserted.
    if (!isEditing())
        throw Error(QStringLiteral("Der Datensatz ist nicht in Bearbeitung (Feld %1).").arg(def.label()));
    if (def.readOnly)
        throw Error(QStringLiteral("Das Feld %1 kann nicht geändert werden.").arg(def.label()));
    Value v;
    try {
        // A coercion error is thrown again, prefixed with the field's label.
        v = coerceValue(value, def.type);
    } catch (const Error& e) {
        throw Error(QStringLiteral("Feld %1: %2").arg(def.label(), e.message()));
    }
    checkNumericRange(def, v);
    // A size counts characters for a text and bytes for a blob; values of other types are not held
    // to it.
    if (def.size > 0) {
        const qsizetype length = v.type() == Value::Type::Bytes ? v.toBytes().size() : v.toString().size();
        if ((v.type() == Value::Type::Text || v.type() == Value::Type::Bytes) && length > def.size)
            throw Error(QStringLiteral("Der Wert für das Feld %1 ist zu lang (höchstens %2 Zeichen).")
                            .arg(def.label()).arg(def.size));
    }
    // A value equal to the buffered one emits nothing.
    if (m_buffer[size_t(field)] == v)
        return;
    m_buffer[size_t(field)] = v;
    emit valueChanged(field);
    emit rowChanged(currentRow());
}

// --- Editing ---------------------------------------------------------------------------------

void RecordSet::checkWritable() const
{
    if (!isOpen())
        throw Error(QStringLiteral("Die Tabelle ist nicht geöffnet."));
    if (m_readOnly)
        throw Error(QStringLiteral("Die Daten können hier nicht geändert werden."));
}

void RecordSet::postIfEditing()
{
    if (isEditing())
        post();
}

void RecordSet::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void RecordSet::append()
{
    checkWritable();
    // A pending edit is posted first; if the post throws, nothing is appended.
    postIfEditing();
    runHooks(Event::BeforeInsert);
    auto row = std::make_unique<Row>();
    row->id = m_nextId++;
    // The row is stored as all Empty until post() stores the buffer.
    row->values = PackedValues(VarArray(m_fields.size()));
    // A pending row is neither logged nor counted as a change, and filters do not hide it, until
    // it is posted.
    row->pending = true;
    m_viewInOrder = false;  // a new row stands at the end
    Row* raw = row.get();
    const int position = rowCount();
    // The row goes at the end of the view whatever the sort, and views are told its position
    // before and after.
    emit rowAboutToBeInserted(position);
    m_appendedRows.push_back(std::move(row));
    indexRow(raw);
    m_rows.push_back(raw);
    m_view.push_back(raw);
    emit rowInserted(position);
    // Remembered so that cancel() can return to it.
    m_beforeInsert = m_current;
    m_buffer = VarArray(m_fields.size());
    setState(State::Insert);
    setCurrentId(raw->id);
    runHooks(Event::AfterInsert);
}

void RecordSet::edit()
{
    // Already editing: nothing to do.
    if (isEditing())
        return;
    checkWritable();
    Row* row = currentRowPtr();
    if (!row)
        throw Error(QStringLiteral("Kein Datensatz zum Bearbeiten vorhanden."));
    // The buffer holds every value: one left unread would be written back empty.
    readUnreadOfRow(*row);
    runHooks(Event::BeforeEdit);
    if (isEditing() || currentRowPtr() != row)
        return;  // the hook took over
    // Reads again after the hook; with nothing left unread, this sends no query.
    readUnreadOfRow(*row);
    m_buffer = row->values.unpack();
    setState(State::Edit);
}

void RecordSet::post()
{
    if (!isEditing())
        return;
    runHooks(Event::BeforePost);
    if (!isEditing())
        return;  // the hook posted or cancelled itself
    // A required field left empty throws, and the set stays in its editing state with the buffer
    // kept.
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].required && m_buffer[i].isEmpty())
            throw Error(QStringLiteral("Das Feld %1 muss einen Wert haben.").arg(m_fields[i].label()));

    Row* row = currentRowPtr();
    if (m_state == State::Insert) {
        // pending is cleared before setRowStatus(), so the row counts as a change.
        row->pending = false;
        storeValues(*row, std::move(m_buffer));
        setRowStatus(*row, RowStatus::Inserted);
        // An inserted row logs no original, and its sequence puts it after earlier changes.
        row->logChange({}, ++m_changeSeq);
    } else if (!row->values.equals(m_buffer)) {
        // Only the first change logs the original and the sequence; later edits of a Modified or
        // Inserted row keep both.
        if (row->status == RowStatus::Unchanged) {
            row->logChange(row->values.unpack(), ++m_changeSeq);
            setRowStatus(*row, RowStatus::Modified);
        }
        storeValues(*row, std::move(m_buffer));
        // A row edited back to its logged original is no longer a change, as with a name changed
        // from A to B and back to A.
        if (row->status == RowStatus::Modified && row->values.equals(row->original())) {
            setRowStatus(*row, RowStatus::Unchanged);
            row->log.reset();
        }
    }
    m_buffer.clear();
    m_beforeInsert = 0;
    setState(State::Browse);
    emit rowChanged(currentRow());
    runHooks(Event::AfterPost);
}

void RecordSet::cancel()
{
    // Cancelling an edit only drops the buffer.
    if (m_state == State::Edit) {
        m_buffer.clear();
        setState(State::Browse);
        emit rowChanged(currentRow());
        return;
    }
    if (m_state != State::Insert)
        return;
    Row* row = currentRowPtr();
    const int position = rowOf(row->id);
    const RowId back = m_beforeInsert;
    m_buffer.clear();
    m_beforeInsert = 0;
    // Browse before the row leaves: a view that moves its cursor while the row is removed
    // must not post the row being cancelled.
    setState(State::Browse);
    emit rowAboutToBeRemoved(position);
    m_view.erase(m_view.begin() + position);
    m_rows.erase(std::find(m_rows.begin(), m_rows.end(), row));
    unlinkRow(row);
    emit rowRemoved(position);
    // Goes back to the row that was current before the append if it is still shown. Otherwise it
    // takes the row now at the removed position, or the last one: removing position 9 of 10 leaves
    // 9 rows and lands on position 8.
    RowId target = rowOf(back) >= 0 ? back : 0;
    if (target == 0 && !m_view.empty())
        target = m_view[size_t(std::min(position, rowCount() - 1))]->id;
    setCurrentId(target);  // differs from the removed row's id, so AfterScroll runs
}

void RecordSet::deleteRow()
{
    checkWritable();
    // Deleting the row being appended only cancels it.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    // Unposted edits are dropped, not saved, before the delete.
    if (m_state == State::Edit)
        cancel();
    Row* row = currentRowPtr();
    if (!row)
        throw Error(QStringLiteral("Kein Datensatz zum Löschen vorhanden."));
    readUnreadOfRow(*row);  // the logged deletion keeps the row's values
    runHooks(Event::BeforeDelete);
    // Looked up again, since the hook may have moved or removed the current row.
    row = currentRowPtr();
    if (!row || isEditing())
        return;  // the hook took over
    const int position = rowOf(row->id);
    emit rowAboutToBeRemoved(position);
    m_view.erase(m_view.begin() + position);
    const RowId id = row->id;
    // An inserted row never reached the source, so it leaves entirely instead of being logged as
    // deleted.
    if (row->status == RowStatus::Inserted) {
        setRowStatus(*row, RowStatus::Unchanged);
        m_rows.erase(std::find(m_rows.begin(), m_rows.end(), row));
        unlinkRow(row);
    } else {
        // A Modified row keeps the original it logged at its first change.
        if (row->status == RowStatus::Unchanged)
            row->logChange(row->values.unpack(), ++m_changeSeq);
        // A deleted row stays in m_rows with its values for changes(), but leaves the view.
        setRowStatus(*row, RowStatus::Deleted);
    }
    emit rowRemoved(position);
    if (m_marked.erase(id) > 0) {
        std::erase(m_marks, id);
        emit marksChanged();
    }
    // The row now at the deleted position becomes current, or the last row when it was at the end.
    const RowId next = m_view.empty() ? 0 : m_view[size_t(std::min(position, rowCount() - 1))]->id;
    setCurrentId(next);  // differs from the deleted row's id, so AfterScroll runs
    runHooks(Event::AfterDelete);
}

// --- Change log ------------------------------------------------------------------------------

void RecordSet::setLoggedValue(RowId id, int field, const Value& value)
{
    // Changes one stored value without touching status, log or original. It is refused for an
    // unknown or deleted row, a bad field, or the row being edited.
    Row* row = rowById(id);
    if (!row || row->status == RowStatus::Deleted || field < 0 || field >= fieldCount())
        throw Error(QStringLiteral("Der Datensatz ist nicht (mehr) in der Tabelle."));
    if (isEditing() && id == m_current)
        throw Error(QStringLiteral("Der Datensatz wird gerade bearbeitet."));
    readUnreadOfRow(*row);
    VarArray values = row->values.unpack();
    values[size_t(field)] = value;
    storeValues(*row, std::move(values));
    const int position = rowOf(id);
    if (position >= 0)
        emit rowChanged(position);
    if (id == m_current)
        emit valueChanged(field);
}

int RecordSet::heldRowCount() const
{
    // m_rows still holds deleted rows until they are merged, hence the subtraction.
    return int(m_rows.size()) - m_deletedCount;
}

int RecordSet::changeCount() const
{
    return m_changeCount;
}

void RecordSet::setRowStatus(Row& row, RowStatus status)
{
    // The counts follow every change of status, so that asking for them costs nothing (a list
    // asks at every close, form and refresh).
    auto logged = [](const Row& r) { return !r.pending && r.status != RowStatus::Unchanged; };
    // The row is subtracted as it counted before and added as it counts now. A pending row never
    // counts as a change.
    m_changeCount -= logged(row) ? 1 : 0;
    m_deletedCount -= row.status == RowStatus::Deleted ? 1 : 0;
    row.status = status;
    m_changeCount += logged(row) ? 1 : 0;
    m_deletedCount += row.status == RowStatus::Deleted ? 1 : 0;
}

std::vector<RecordSet::Change> RecordSet::changes() const
{
    std::vector<const Row*> logged;
    for (const Row* r : m_rows)
        if (!r->pending && r->status != RowStatus::Unchanged) {
            // Unread values are fetched, since a logged change carries the whole row.
            readUnreadOfRow(*r);
            logged.push_back(r);
        }
    // Ordered by first change; the stable sort keeps load order for equal sequences.
    std::stable_sort(logged.begin(), logged.end(),
                     [](const Row* a, const Row* b) { return a->changeSeq() < b->changeSeq(); });
    std::vector<Change> result;
    result.reserve(logged.size());
    for (const Row* r : logged)
        result.push_back(Change{r->id, r->status, r->values.unpack(), r->original()});
    return result;
}

RecordSet::RowStatus RecordSet::rowStatus(RowId id) const
{
    const Row* row = rowById(id);
    return row && !row->pending ? row->status : RowStatus::Unchanged;
}

void RecordSet::cancelUpdates()
{
    if (!isOpen())
        return;
    // An edit or an unposted append is cancelled first, which removes the appended row.
    if (isEditing())
        cancel();
    emit aboutToReset();
    std::vector<Row*> kept;
    kept.reserve(m_rows.size());
    for (Row* r : m_rows) {
        // Inserted rows are dropped entirely.
        if (r->status == RowStatus::Inserted) {
            setRowStatus(*r, RowStatus::Unchanged);
            unlinkRow(r);
            continue;
        }
        if (r->status != RowStatus::Unchanged) {
            // Modified and deleted rows get their logged original back.
            storeValues(*r, r->takeOriginal());
            setRowStatus(*r, RowStatus::Unchanged);
        }
        kept.push_back(r);
    }
    m_rows = std::move(kept);
    // Marks of dropped rows go, and the lookup set is rebuilt from what remains.
    std::erase_if(m_marks, [&](RowId id) { return !rowById(id); });
    m_marked = {m_marks.begin(), m_marks.end()};
    const RowId before = m_current;
    // Rows that were deleted return to the view, and the current row stays if it is still shown.
    rebuildView(true);
    emit reset();
    emit marksChanged();
    // rebuildView() changed m_current silently; setting it back first makes setCurrentId() see the
    // move and announce it.
    if (m_current != before) {
        const RowId now = m_current;
        m_current = before;
        setCurrentId(now);
    }
}

// Declares every logged change stored.
void RecordSet::mergeChangeLog()
{
    mergeWhere([](const Row&) { return true; });
}

void RecordSet::mergeRows(const std::vector<RowId>& ids)
{
    const std::unordered_set<RowId> merged(ids.begin(), ids.end());
    mergeWhere([&](const Row& r) { return merged.contains(r.id); });
}

void RecordSet::mergeWhere(const std::function<bool(const Row&)>& merged)
{
    std::vector<Row*> kept;
    kept.reserve(m_rows.size());
    for (Row* r : m_rows) {
        if (!merged(*r)) {
            kept.push_back(r);
            continue;
        }
        // A merged deletion removes the row for good; it was already out of the view, so no signal
        // is needed.
        if (r->status == RowStatus::Deleted) {
            setRowStatus(*r, RowStatus::Unchanged);
            unlinkRow(r);
            continue;
        }
        // A pending row keeps its state.
        if (!r->pending) {
            setRowStatus(*r, RowStatus::Unchanged);
            r->log.reset();
        }
        kept.push_back(r);
    }
    m_rows = std::move(kept);
    // Marks of rows removed here go too.
    std::erase_if(m_marks, [&](RowId id) { return !rowById(id); });
    m_marked = {m_marks.begin(), m_marks.end()};
}

RecordSet::Change RecordSet::changeOf(RowId id) const
{
    const Row* row = rowById(id);
    if (!row || row->pending || row->status == RowStatus::Unchanged)
        return Change{id, RowStatus::Unchanged, {}, {}};
    readUnreadOfRow(*row);
    return Change{row->id, row->status, row->values.unpack(), row->original()};
}

void RecordSet::revertRow(RowId id)
{
    Row* row = rowById(id);
    if (!row || row->pending || row->status == RowStatus::Unchanged)
        return;
    // An edit of this row is cancelled first.
    if (isEditing() && id == m_current)
        cancel();
    switch (row->status) {
    case RowStatus::Inserted:
        // An inserted row is removed as if it had never been there.
        forgetRow(id);
        return;
    case RowStatus::Modified: {
        // A modified row gets its logged original back and stays in its place in the view.
        storeValues(*row, row->takeOriginal());
        setRowStatus(*row, RowStatus::Unchanged);
        const int position = rowOf(id);
        if (position >= 0)
            emit rowChanged(position);
        return;
    }
    case RowStatus::Deleted: {
        // Back into the view at its place in the order.
        emit aboutToReset();
        storeValues(*row, row->takeOriginal());
        setRowStatus(*row, RowStatus::Unchanged);
        const RowId before = m_current;
        rebuildView(true);
        emit reset();
        if (m_current != before) {
            const RowId now = m_current;
            m_current = before;
            setCurrentId(now);
        }
        return;
    }
    case RowStatus::Unchanged:
        return;
    }
}

// Works only for a held row that has no logged change, is not pending and is not being edited,
// given one value per field. Otherwise it returns false and nothing changes.
bool RecordSet::reloadRow(RowId id, VarArray values)
{
    Row* row = rowById(id);
    if (!row || row->pending || row->status != RowStatus::Unchanged || values.size() != m_fields.size())
        return false;
    if (isEditing() && id == m_current)
        return false;
    storeValues(*row, std::move(values));
    const int position = rowOf(id);
    if (position >= 0)
        emit rowChanged(position);
    return true;
}

void RecordSet::applyUpdates()
{
    postIfEditing();
    // Without changes, no provider is needed.
    if (!hasChanges())
        return;
    if (!m_provider)
        throw Error(QStringLiteral("Für diese Daten ist keine Tabelle zum Speichern festgelegt."));
    m_provider->applyUpdates(*this);
}

// --- Order, filter, locate -------------------------------------------------------------------

bool RecordSet::passesFilter(const Row& row) const
{
    // The program filter sees whole unpacked rows.
    if (m_filter && !m_filter(row.values.unpack()))
        return false;
    for (const auto& [name, text] : m_columnFilters) {
        const int index = fieldIndex(name);
        // Column filters match a substring, ignoring case by upper-casing the value as the filter
        // text was. A filter on an unknown field passes every row.
        if (index >= 0 && !row.values.at(size_t(index)).toString().toUpper().contains(text))
            return false;
    }
    return true;
}

void RecordSet::rebuildView(bool keepCurrent)
{
    if (!m_unreadFields.empty()) {
        // A program filter sees whole rows; a column filter or an order on a field left unread
        // needs its values.
        bool needed = bool(m_filter);
        for (int field : m_unreadFields) {
            const QString& name = m_fields[size_t(field)].name;
            for (const auto& f : m_columnFilters)
                needed = needed || f.first.compare(name, Qt::CaseInsensitive) == 0;
            for (const SortKey& k : m_sort)
                needed = needed || k.field.compare(name, Qt::CaseInsensitive) == 0;
        }
        if (needed)
            readAllUnread();
    }
    m_view.clear();
    // Rows appended but not posted pass every filter, so they stay on screen while being filled;
    // deleted rows are never shown.
    for (Row* r : m_rows)
        if (r->status != RowStatus::Deleted && (r->pending || passesFilter(*r)))
            m_view.push_back(r);

    std::vector<std::pair<int, bool>> keys;  // field index, descending
    for (const SortKey& key : m_sort) {
        // Sort keys naming unknown fields are ignored.
        const int index = fieldIndex(key.field);
        if (index >= 0)
            keys.emplace_back(index, key.descending);
    }
    if (!keys.empty()) {
        const QCollator& collator = this->collator();
        // Texts compare by their collation keys, built once per row and field: all are made
        // before sorting (so none moves while the sort holds it).
        for (const auto& [index, descending] : keys) {
            // A field without texts (a key, a date) gets no keys at all.
            std::vector<std::optional<QCollatorSortKey>>* stored = nullptr;
            // Names repeat (a federation has many Müllers): rows of one text share its key, made once.
            QHash<QString, QCollatorSortKey> made;
            for (const Row* r : m_view) {
                // Only text values get collation keys.
                if (r->values.type(size_t(index)) != Value::Type::Text)
                    continue;
                // The field's cache is found or made at its first text value, and sized to cover
                // every ordinal.
                if (!stored) {
                    auto cache = std::find_if(m_keyCache.begin(), m_keyCache.end(), [&](const auto& c) { return c.first == index; });
                    if (cache == m_keyCache.end()) {
                        m_keyCache.emplace_back(index, std::vector<std::optional<QCollatorSortKey>>());
                        cache = m_keyCache.end() - 1;
                    }
                    stored = &cache->second;
                    if (stored->size() < m_byId.size())
                        stored->resize(m_byId.size());
                }
                // Keys already made, by an earlier sort or by cachedKey(), are kept.
                auto& cached = (*stored)[ordinalOf(*r)];
                if (cached)
                    continue;
                const QString text = r->values.at(size_t(index)).toString();
                auto known = made.constFind(text);
                if (known == made.constEnd())
                    known = made.insert(text, collator.sortKey(text));
                cached.emplace(known.value());
            }
        }
        // The leading field's key sits beside each row: a text's collation key, or a number that
        // orders as the value does (keys, amounts, dates), so most comparisons read no value.
        struct Entry {
            const QCollatorSortKey* key;  // of a text
            qint64 number;
            enum Kind : quint8 { Empty, Number, Other } kind;
            Value::Type type;
            Row* row;
        };
        const int lead = keys.front().first;
        auto entryOf = [&](Row* r) {
            // Kind Other covers texts (which carry a key), date-times, doubles and blobs; all but
            // texts go through compareValues().
            Entry e{nullptr, 0, Entry::Other, r->values.type(size_t(lead)), r};
            switch (e.type) {
            case Value::Type::Empty: e.kind = Entry::Empty; break;
            case Value::Type::Text: e.key = &cachedKey(*r, lead); break;
            case Value::Type::Int: e.kind = Entry::Number; e.number = r->values.at(size_t(lead)).toInt64(); break;
            case Value::Type::Money: e.kind = Entry::Number; e.number = r->values.at(size_t(lead)).toMoney().units(); break;
            // Money as units, a date as its Julian day, a time as milliseconds and a bool as 0 or
            // 1: each orders as its value does.
            case Value::Type::Date: e.kind = Entry::Number; e.number = r->values.at(size_t(lead)).toDate().toJulianDay(); break;
            case Value::Type::Time:
                e.kind = Entry::Number;
                e.number = r->values.at(size_t(lead)).toTime().msecsSinceStartOfDay();
                break;
            case Value::Type::Bool: e.kind = Entry::Number; e.number = r->values.at(size_t(lead)).toBool() ? 1 : 0; break;
            default: break;
            }
            return e;
        };
        // Two texts compare by their cached keys; any other pair goes through compareValues(),
        // which reads both values.
        auto compareField = [&](const Row* a, const Row* b, int index) {
            return a->values.type(size_t(index)) == Value::Type::Text && b->values.type(size_t(index)) == Value::Type::Text
                ? cachedKey(*a, index).compare(cachedKey(*b, index))
                : compareValues(a->values.at(size_t(index)), b->values.at(size_t(index)), collator);
        };
        auto compareLead = [&](const Entry& a, const Entry& b) {
            if (a.key && b.key)
                return a.key->compare(*b.key);
            if (a.kind == Entry::Empty || b.kind == Entry::Empty)  // Empty first, as compareValues has it
                return cmp(a.kind != Entry::Empty, b.kind != Entry::Empty);
            // Numbers are compared directly only when both have the same type. An Int against a
            // Money, or a text against a number, falls back to compareField() and compares as
            // texts.
            if (a.kind == Entry::Number && b.kind == Entry::Number && a.type == b.type)
                return cmp(a.number, b.number);
            return compareField(a.row, b.row, lead);
        };
        // A later key decides only ties of the earlier ones, and a descending key flips the sign.
        // All keys equal gives false, which keeps the rows' order in a stable sort.
        auto before = [&](const Entry& a, const Entry& b) {
            for (size_t k = 0; k < keys.size(); ++k) {
                const auto& [index, descending] = keys[k];
                const int c = k == 0 ? compareLead(a, b) : compareField(a.row, b.row, index);
                if (c != 0)
                    return descending ? c > 0 : c < 0;
            }
            return false;
        };
        // Rows that come in the order asked for (a select ordered so, a list sorted again by
        // what it is sorted by) stay as they are, as a stable sort would leave them.
        bool inOrder = true;
        // One pass checks that no row should stand before its predecessor.
        if (!m_view.empty()) {
            Entry previous = entryOf(m_view.front());
            for (size_t i = 1; i < m_view.size() && inOrder; ++i) {
                Entry next = entryOf(m_view[i]);
                inOrder = !before(next, previous);
                previous = next;
            }
        }
        if (!inOrder) {
            std::vector<Entry> entries;
            entries.reserve(m_view.size());
            for (Row* r : m_view)
                entries.push_back(entryOf(r));
            std::stable_sort(entries.begin(), entries.end(), before);
            for (size_t i = 0; i < entries.size(); ++i)
                m_view[i] = entries[i].row;
        }
    }
    // Marks the view as sorted for firstRowNotBefore(); storeValues() and append() clear this
    // again.
    m_viewInOrder = true;
    if (!keepCurrent)
        return;
    // A current row that is no longer shown moves silently to the first shown row; callers
    // announce it.
    if (rowOf(m_current) < 0)
        m_current = m_view.empty() ? 0 : m_view.front()->id;
}

void RecordSet::setSort(std::vector<SortKey> keys)
{
    postIfEditing();
    m_sort = std::move(keys);
    // A closed set keeps the keys for its next open.
    if (!isOpen())
        return;
    const RowId before = m_current;
    emit aboutToReset();
    rebuildView(true);
    emit reset();
    if (m_current != before) {
        const RowId now = m_current;
        m_current = before;
        setCurrentId(now);
    } else {
        // The same row is still current, but its position may have changed.
        emit currentChanged(currentRow());
    }
}

void RecordSet::setFilter(Filter filter)
{
    postIfEditing();
    m_filter = std::move(filter);
    // Rebuilds through setSort(), which announces the reset and the current row.
    setSort(m_sort);
}

void RecordSet::setColumnFilter(const QString& field, const QString& text)
{
    postIfEditing();
    std::erase_if(m_columnFilters,
                  [&](const auto& f) { return f.first.compare(field, Qt::CaseInsensitive) == 0; });
    // An empty text only removes the field's filter. A new text replaces the old one, upper-cased
    // once for passesFilter().
    if (!text.isEmpty())
        m_columnFilters.emplace_back(field, text.toUpper());
    setSort(m_sort);
}

QString RecordSet::columnFilter(const QString& field) const
{
    for (const auto& [name, text] : m_columnFilters)
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return text;
    return {};
}

bool RecordSet::isFiltered() const
{
    return m_filter || !m_columnFilters.empty();
}

void RecordSet::clearFilters()
{
    postIfEditing();
    m_filter = nullptr;
    m_columnFilters.clear();
    setSort(m_sort);
}

int RecordSet::find(const QStringList& fields, const VarArray& values, LocateOptions options) const
{
    if (fields.size() != qsizetype(values.size()))
        throw Error(QStringLiteral("Suche: %1 Felder, aber %2 Werte.").arg(fields.size()).arg(values.size()));
    std::vector<int> indexes;
    VarArray wanted;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const int index = fieldIndex(fields[i]);
        if (index < 0)
            throw Error(QStringLiteral("Das Feld %1 ist nicht vorhanden.").arg(fields[i]));
        indexes.push_back(index);
        // A field with unread values has them all fetched, since every row is compared.
        if (std::find(m_unreadFields.begin(), m_unreadFields.end(), index) != m_unreadFields.end())
            readAllUnread();
        const Value::Type type = m_fields[size_t(index)].type;
        // A partial-key search, or a search on a text field, compares texts; other fields compare
        // values coerced to the field's type.
        const bool asText = options.partialKey || type == Value::Type::Text;
        wanted.push_back(asText ? values[size_t(i)] : coerceValue(values[size_t(i)], type));
    }
    const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    std::vector<bool> asText;
    std::vector<QString> wantedTexts;
    for (size_t i = 0; i < indexes.size(); ++i) {
        asText.push_back(options.partialKey || m_fields[size_t(indexes[i])].type == Value::Type::Text);
        wantedTexts.push_back(asText.back() ? wanted[i].toString() : QString());
    }
    // Whether the text `have` (empty for an Empty value) matches the searched one.
    auto textMatches = [&](auto have, bool haveEmpty, size_t i) {
        if (options.partialKey)
            return have.startsWith(wantedTexts[i], cs);
        // Searching for Empty finds only empty values.
        if (wanted[i].isEmpty())
            return haveEmpty;
        return !haveEmpty && have.compare(wantedTexts[i], cs) == 0;
    };
    const Row* editing = isEditing() ? rowById(m_current) : nullptr;
    // A case-sensitive prefix search on the leading sort field may start lower in the view; all
    // other searches start at the top.
    const int from = options.partialKey && !options.caseInsensitive && !indexes.empty()
                   ? firstRowNotBefore(indexes.front(), wantedTexts.front())
                   : 0;
    for (int row = from; row < rowCount(); ++row) {
        const Row& candidate = *m_view[size_t(row)];
        bool match = true;
        for (size_t i = 0; i < indexes.size() && match; ++i) {
            const size_t index = size_t(indexes[i]);
            // Stored texts are compared where they lie: a search runs through every row at
            // each keystroke or jump and must not copy them.
            if (&candidate != editing && asText[i] && candidate.values.type(index) == Value::Type::Text) {
                // visit() instantiates the lambda for each encoding QAnyStringView can hold. A
                // UTF-8 view would be converted to a QString, while the Latin-1 and UTF-16 views
                // that text() returns are matched in place.
                match = candidate.values.text(index).visit([&](auto have) {
                    if constexpr (std::is_same_v<decltype(have), QUtf8StringView>)
                        return textMatches(QString::fromUtf8(have.data(), have.size()), false, i);
                    else
                        return textMatches(have, false, i);
                });
                continue;
            }
            // The edited row, non-text fields and fields holding a non-text value go through
            // shownValue(), which shows the buffer and fetches unread values.
            const Value have = shownValue(candidate, int(index));
            if (!asText[i])
                match = have == wanted[i];
            else
                match = textMatches(have.toString(), have.isEmpty(), i);
        }
        // The first match in view order wins.
        if (match)
            return row;
    }
    return -1;
}

int RecordSet::firstRowNotBefore(int field, const QString& text) const
{
    // A text that begins with `text` never sorts before it (collation compares the common
    // beginning first), so in a view ordered by the field no row above the place `text` would
    // take begins with it: the search box starts there, found by halving, instead of at the top.
    // Only while the view stands in ascending order of that field and no row is being edited;
    // otherwise, and for an empty text, from the top.
    if (text.isEmpty() || !m_viewInOrder || isEditing() || m_sort.empty() || m_sort.front().descending
        || fieldIndex(m_sort.front().field) != field || m_fields[size_t(field)].type != Value::Type::Text)
        return 0;
    const QCollatorSortKey wanted = collator().sortKey(text);
    // Rows without a value stand first; the texts follow by their collation keys.
    const auto at = std::partition_point(m_view.begin(), m_view.end(), [&](const Row* row) {
        if (row->values.type(size_t(field)) != Value::Type::Text)
            return true;
        return cachedKey(*row, field).compare(wanted) < 0;
    });
    return int(at - m_view.begin());
}

bool RecordSet::locate(const QStringList& fields, const VarArray& values, LocateOptions options)
{
    const int row = find(fields, values, options);
    return row >= 0 && setCurrentRow(row);
}

const QCollator& RecordSet::collator() const
{
    // Made once, at first use.
    if (!m_collator) {
        m_collator.emplace(QLocale(QLocale::German, QLocale::Germany));
        // Case-insensitive, so "müller" and "Müller" sort together.
        m_collator->setCaseSensitivity(Qt::CaseInsensitive);
        // Garden and house numbers are texts ("2a", "Weg 10"): their digits order as numbers.
        // The keys carry it, so sorting costs what it did.
        m_collator->setNumericMode(true);
    }
    return *m_collator;
}

const QCollatorSortKey& RecordSet::cachedKey(const Row& row, int field) const
{
    auto cache = std::find_if(m_keyCache.begin(), m_keyCache.end(), [&](const auto& c) { return c.first == field; });
    if (cache == m_keyCache.end()) {
        m_keyCache.emplace_back(field, std::vector<std::optional<QCollatorSortKey>>());
        cache = m_keyCache.end() - 1;
    }
    auto& keys = cache->second;
    // Cache slots are by ordinal, and rows appended later have ordinals past the end, so the cache
    // grows to m_byId's size.
    if (ordinalOf(row) >= keys.size())
        keys.resize(m_byId.size());
    auto& key = keys[ordinalOf(row)];
    if (!key) {
        // An unread value is fetched first; otherwise its key would be made from Empty.
        if (!m_unreadFields.empty() && row.values.isUnread(size_t(field)))
            readUnreadOfRow(row);
        key.emplace(collator().sortKey(row.values.at(size_t(field)).toString()));
    }
    return *key;
}

void RecordSet::storeValues(Row& row, VarArray values)
{
    // Packed anew on the heap, whatever block held the row before.
    row.values = PackedValues(values);
    m_viewInOrder = false;  // the row keeps its place, whatever its new values
    // The row's cached collation keys are stale and are made again when next needed.
    for (auto& [field, keys] : m_keyCache)
        if (ordinalOf(row) < keys.size())
            keys[ordinalOf(row)].reset();
}

QCollatorSortKey RecordSet::collationKey(int row, int field) const
{
    const Row* r = m_view.at(size_t(row));
    // For the edited row the key comes from the buffer and is not cached, since the buffer changes
    // with each setValue().
    if (isEditing() && r->id == m_current)
        return collator().sortKey(m_buffer.at(size_t(field)).toString());
    return cachedKey(*r, field);
}

// --- Single rows read again ------------------------------------------------------------------

void RecordSet::forgetRow(RowId id)
{
    Row* row = rowById(id);
    if (!row)
        return;
    if (isEditing() && id == m_current)
        cancel();
    row = rowById(id);  // cancelling an append removes the row itself
    if (!row)
        return;
    const int position = rowOf(id);
    if (position >= 0) {
        emit rowAboutToBeRemoved(position);
        m_view.erase(m_view.begin() + position);
        emit rowRemoved(position);
    }
    // Set to Unchanged before the row leaves, so the change and deleted counts drop it.
    setRowStatus(*row, RowStatus::Unchanged);
    m_rows.erase(std::find(m_rows.begin(), m_rows.end(), row));
    unlinkRow(row);
    if (m_marked.erase(id) > 0) {
        std::erase(m_marks, id);
        emit marksChanged();
    }
    // The current row moves to the row now at its position, or to the last one, or to the first
    // when the forgotten row was not shown.
    if (m_current == id) {
        RowId next = 0;
        if (!m_view.empty())
            next = m_view[size_t(std::clamp(position, 0, rowCount() - 1))]->id;
        setCurrentId(next);
    }
}

bool RecordSet::reloadRowByKey(RowId id, const QString& keyField)
{
    if (!m_provider)
        throw Error(QStringLiteral("Für diese Daten ist keine Quelle festgelegt."));
    const int key = fieldIndex(keyField);
    if (key < 0)
        throw Error(QStringLiteral("Das Feld %1 ist nicht vorhanden.").arg(keyField));
    const Row* row = rowById(id);
    if (!row || row->status == RowStatus::Deleted)
        return false;
    std::optional<VarArray> values = m_provider->fetchRow(m_fields, m_fields[size_t(key)].name, row->values.at(size_t(key)));
    // The source has no row for the key, so the row is dropped here as well, and false tells the
    // caller.
    if (!values) {
        forgetRow(id);
        return false;
    }
    // reloadRow() refuses a row with logged changes or one being edited, and that refusal is
    // reported as an error.
    if (!reloadRow(id, std::move(*values)))
        throw Error(QStringLiteral("Eine Zeile mit ungespeicherten Änderungen kann nicht neu gelesen werden."));
    return true;
}

// --- Marks -----------------------------------------------------------------------------------

void RecordSet::setMarked(RowId id, bool marked)
{
    // Marks keep the order in which they were set in m_marks, with m_marked for lookups.
    if (marked == isMarked(id))
        return;
    if (marked) {
        const Row* row = rowById(id);
        // Unknown and deleted rows are not marked.
        if (!row || row->status == RowStatus::Deleted)
            return;
        m_marks.push_back(id);
        m_marked.insert(id);
    } else {
        std::erase(m_marks, id);
        m_marked.erase(id);
    }
    emit marksChanged();
}

bool RecordSet::isMarked(RowId id) const
{
    return m_marked.count(id) > 0;
}

std::vector<RecordSet::RowId> RecordSet::marks() const
{
    std::vector<RowId> result;
    // Marked rows that are deleted are left out.
    for (RowId id : m_marks) {
        const Row* row = rowById(id);
        if (row && row->status != RowStatus::Deleted)
            result.push_back(id);
    }
    return result;
}

void RecordSet::markAll()
{
    bool changed = false;
    // Only shown rows, in view order.
    for (const Row* row : m_view) {
        if (m_marked.insert(row->id).second) {
            m_marks.push_back(row->id);
            changed = true;
        }
    }
    if (changed)
        emit marksChanged();
}

void RecordSet::markRows(const std::vector<RowId>& ids)
{
    bool changed = false;
    for (RowId id : ids) {
        const Row* row = rowById(id);
        if (!row || row->status == RowStatus::Deleted)
            continue;
        if (m_marked.insert(id).second) {
            m_marks.push_back(id);
            changed = true;
        }
    }
    if (changed)
        emit marksChanged();
}

void RecordSet::clearMarks()
{
    if (m_marks.empty())
        return;
    m_marks.clear();
    m_marked.clear();
    emit marksChanged();
}

// --- Hooks -----------------------------------------------------------------------------------

RecordSet::HookId RecordSet::addHook(Event event, Hook hook)
{
    // Ids only grow, so a removed hook's id is never used again.
    const HookId id = m_nextHook++;
    m_hooks.push_back(HookEntry{id, event, std::move(hook)});
    return id;
}

void RecordSet::removeHook(HookId id)
{
    // An unknown id removes nothing.
    std::erase_if(m_hooks, [&](const HookEntry& h) { return h.id == id; });
}

void RecordSet::runHooks(Event event)
{
    // A copy: a hook may add or remove hooks while they run.
    std::vector<Hook> hooks;
    for (const HookEntry& h : m_hooks)
        if (h.event == event)
            hooks.push_back(h.hook);
    // Hooks run in the order they were added. A hook removed by an earlier one still runs this
    // time.
    for (const Hook& hook : hooks)
        hook(*this);
}

} // namespace qel
