#include "bookkeeping/ui/BookkeepingUiSupport.h"

#include "bookkeeping/BookkeepingModule.h"
#include "bookkeeping/TakenKeys.h"
#include "foundation/app/AppContext.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"

#include <QSpinBox>

#include <vector>

namespace qel {

TDMBu& ConnectedBooks(AppContext& context)
{
    TDMBu* module = context.bookkeeping();
    if (!module || !module->FB().isConnected())
        throw Error(QStringLiteral("Keine Verbindung zur Buchhaltung."));
    return *module;
}

QSpinBox* NewYearBox(int year)
{
    auto* box = new QSpinBox;
    box->setObjectName(QStringLiteral("EGJahr"));
    box->setRange(1990, 2200);
    box->setValue(year);
    return box;
}

namespace {

// Key parts compare as the database compares them: trailing blanks do not count.
bool sameKey(const VarArray& a, const VarArray& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].isEmpty() != b[i].isEmpty())
            return false;
        if (a[i].toString().trimmed() != b[i].toString().trimmed())
            return false;
    }
    return true;
}

VarArray keyOf(const VarArray& values, const std::vector<int>& fields)
{
    VarArray key;
    for (int field : fields)
        key.push_back(size_t(field) < values.size() ? values[size_t(field)] : Value());
    return key;
}

void refuseTakenKey(RecordSet& rows, const UniqueKey& key)
{
    std::vector<int> fields;
    for (const QString& name : key.fields) {
        const int field = rows.fieldIndex(name);
        if (field < 0)
            return;
        fields.push_back(field);
    }
    VarArray typed;
    for (int field : fields)
        typed.push_back(rows.value(field));
    for (const Value& part : typed)
        if (part.isEmpty())
            return;  // the table's unique key lets a null part repeat

    const RecordSet::RowId self = rows.currentId();
    bool loaded = false;
    if (rows.state() == RecordSet::State::Edit) {
        const RecordSet::Change change = rows.changeOf(self);
        VarArray stored;
        if (change.status == RecordSet::RowStatus::Modified)
            stored = keyOf(change.original, fields);
        else if (change.status == RecordSet::RowStatus::Unchanged)
            for (const QString& name : key.fields)
                stored.push_back(rows.oldValue(name));
        loaded = !stored.empty() && sameKey(stored, typed);
    }
    if (loaded)
        return;

    // Another row of the list with the key, written or not.
    for (int row = 0; row < rows.rowCount(); ++row) {
        const RecordSet::RowId id = rows.idAt(row);
        if (id == self)
            continue;
        VarArray other;
        for (int field : fields)
            other.push_back(rows.valueOf(id, field));
        if (sameKey(other, typed))
            throw Error(key.message(rows));
    }
    // The table's row with the key, unless a row of the list loaded with it has given it up.
    bool givenUp = false;
    for (const RecordSet::Change& change : rows.changes()) {
        if (change.id == self || change.status == RecordSet::RowStatus::Inserted)
            continue;
        if (sameKey(keyOf(change.original, fields), typed)
            && (change.status == RecordSet::RowStatus::Deleted || !sameKey(keyOf(change.values, fields), typed)))
            givenUp = true;
    }
    if (!givenUp && key.books && KeyTaken(*key.books, key.table, key.fields, typed))
        throw Error(key.message(rows));
}

} // namespace

void RefuseTakenKeys(RecordSet& rows, std::function<std::optional<UniqueKey>()> key)
{
    rows.addHook(RecordSet::Event::BeforePost, [key = std::move(key)](RecordSet& set) {
        if (const std::optional<UniqueKey> rule = key())
            refuseTakenKey(set, *rule);
    });
}

} // namespace qel
