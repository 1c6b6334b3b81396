#include "exchange/packages/PackageImport.h"

#include "exchange/packages/PackageDatabases.h"
#include "exchange/packages/PackageKeys.h"
#include "exchange/packages/PackageSelect.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/Resolver.h"
#include "foundation/db/Database.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/db/TwoPhaseCommit.h"
#include "foundation/xml/DataPacket.h"
#include "reports/Report.h"

#include <algorithm>
#include <map>
#include <memory>

namespace qel {

namespace {

const QString NothingChanged = QStringLiteral("Es wurde nichts geändert.");
const QString FailureLine = QStringLiteral("!!!!!!!!!!!!!!!! Fehler beim Import, bitte Daten kontrollieren !!!!!!!!!");

int fieldIndex(const RecordData& data, const QString& name)
{
    for (size_t i = 0; i < data.fields.size(); ++i) {
        if (data.fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// One active position, checked and with its rows, ready to be written.
struct PreparedTable {
    const PackagePosition* position = nullptr;
    PackageDatabase database = PackageDatabase::Main;
    PackageSelect select;       // resolved
    RecordData rows;
    QStringList columns;        // target columns, quoted
    std::vector<int> fileField; // the file's field of each target column
    QStringList keyColumns;     // the table's primary key
    std::vector<int> keyField;  // the file's field of each key column
};

// The plot meters' readings: their tables' trigger refuses a reading dated before or standing
// below the newest one of its meter unless the writing transaction let it pass. The program
// itself stores such readings (a correction booking, an exception confirmed in the reading
// window), always with VERBRAUCH = ENDSTAND - ANFSTAND; the package cannot tell a confirmed
// exception from a wrong value, so a row with these figures passes as it passed where it was
// entered, and a row whose figures disagree meets the check.
class ReadingCheckPass {
public:
    ReadingCheckPass(db::Transaction& transaction, const PreparedTable& table)
        : m_allow(transaction, QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'QEL_ABLESUNG_FREI', ?) "
                                              "from rdb$database"))
    {
        if (table.database != PackageDatabase::Main
            || (table.select.table != QLatin1String("T_PARZ_WZ_ABL") && table.select.table != QLatin1String("T_PARZ_EZ_ABL")))
            return;
        m_start = fieldIndex(table.rows, QStringLiteral("ANFSTAND"));
        m_end = fieldIndex(table.rows, QStringLiteral("ENDSTAND"));
        m_consumption = fieldIndex(table.rows, QStringLiteral("VERBRAUCH"));
    }
    ~ReadingCheckPass()
    {
        try {
            set(false);
        } catch (const Error&) {
            // The transaction is failing anyway; the setting ends with it.
        }
    }
    // Before each row of the table.
    void before(const VarArray& row) { set(storedByTheProgram(row)); }

private:
    bool storedByTheProgram(const VarArray& row) const
    {
        if (m_start < 0 || m_end < 0 || m_consumption < 0)
            return false;
        const Value& start = row[size_t(m_start)];
        const Value& end = row[size_t(m_end)];
        const Value& consumption = row[size_t(m_consumption)];
        if (start.isEmpty() || end.isEmpty() || consumption.isEmpty())
            return false;
        try {
            return end.toMoney() - start.toMoney() == consumption.toMoney();
        } catch (const Error&) {
            return false;  // no amounts, or out of range: the check decides
        }
    }
    void set(bool pass)
    {
        if (pass == m_passing)
            return;
        db::ResultSet result = m_allow.open({pass ? Value(QStringLiteral("J")) : Value()});
        result.next();
        result.close();
        m_passing = pass;
    }

    db::Statement m_allow;
    int m_start = -1;
    int m_end = -1;
    int m_consumption = -1;
    bool m_passing = false;
};

// Every seat that prints reads the report definitions of the main database: a row whose
// definition the report reader refuses is refused like any row the database refuses.
class DefinitionCheck {
public:
    explicit DefinitionCheck(const PreparedTable& table)
    {
        if (table.database != PackageDatabase::Main || table.select.table != QLatin1String("T_FR_REPORTS"))
            return;
        m_definition = fieldIndex(table.rows, QStringLiteral("DEF"));
        m_name = fieldIndex(table.rows, QStringLiteral("REPNAME"));
    }
    // Throws qel::Error with the reader's message.
    void before(const VarArray& row) const
    {
        if (m_definition < 0)
            return;
        const QString text = row[size_t(m_definition)].toString();
        if (text.trimmed().isEmpty())
            return;
        const QString name = m_name >= 0 ? row[size_t(m_name)].toString().trimmed().toUpper() : QString();
        reports::Report::readDefinition(text, name);
    }

private:
    int m_definition = -1;
    int m_name = -1;
};

Error importError(const QString& table, const QString& detail)
{
    return Error(QStringLiteral("Fehler beim Import von %1: %2\n%3").arg(table, detail, NothingChanged));
}

// "ID = 3, POS = 2": a row by its key.
QString keyText(const QStringList& columns, const VarArray& values)
{
    QStringList parts;
    for (qsizetype i = 0; i < columns.size() && size_t(i) < values.size(); ++i)
        parts << QStringLiteral("%1 = %2").arg(columns[i], values[size_t(i)].isEmpty() ? QStringLiteral("NULL")
                                                                                     : values[size_t(i)].toString());
    return parts.join(QStringLiteral(", "));
}

Error rowError(const PreparedTable& table, qint64 rowNumber, const VarArray& row, const Error& refused)
{
    VarArray key;
    for (const int field : table.keyField)
        key.push_back(row[size_t(field)]);
    const QString where = table.keyColumns.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(keyText(table.keyColumns, key));
    return Error(QStringLiteral("Fehler beim Import von %1, Zeile %2 der Paketdatei%3: %4\n%5")
                     .arg(table.position->table).arg(rowNumber).arg(where, refused.message(), NothingChanged));
}

} // namespace

OpenedPackage OpenPackage(const QString& archivePath, qint64 sizeCap)
{
    OpenedPackage package;
    package.files = extractPackageArchive(archivePath, sizeCap);
    const QString listEntry = tableListEntry(package.files.key);
    RecordData list;
    try {
        list = loadDataPacket(package.files.path(listEntry));
    } catch (const Error&) {
        throw Error(QStringLiteral("Paket ungültig: ") + listEntry);
    }
    const int pos = fieldIndex(list, QStringLiteral("POS"));
    const int table = fieldIndex(list, QStringLiteral("TABELLE"));
    const int command = fieldIndex(list, QStringLiteral("SELECT_CMD"));
    const int typ = fieldIndex(list, QStringLiteral("TYP"));
    const int description = fieldIndex(list, QStringLiteral("BESCHREIBUNG"));
    const int off = fieldIndex(list, QStringLiteral("DEAKTIVIERT"));
    if (pos < 0 || table < 0 || command < 0)
        throw Error(QStringLiteral("Paket ungültig: ") + listEntry);
    for (const VarArray& row : list.rows) {
        PackagePosition p;
        p.pos = row[size_t(pos)].toInt();
        p.table = row[size_t(table)].toString().trimmed();
        p.selectCmd = row[size_t(command)].toString();
        p.typ = typ >= 0 ? row[size_t(typ)].toString().trimmed() : QString();
        p.description = description >= 0 ? row[size_t(description)].toString() : QString();
        p.deactivated = off >= 0 && row[size_t(off)].toString().trimmed() == QStringLiteral("J");
        package.positions.push_back(std::move(p));
    }
    std::stable_sort(package.positions.begin(), package.positions.end(),
                     [](const PackagePosition& a, const PackagePosition& b) { return a.pos < b.pos; });
    return package;
}

QStringList packageContentLines(const OpenedPackage& package)
{
    QStringList lines;
    for (const PackagePosition& p : package.positions)
        lines << QStringLiteral("%1\t%2\t%3").arg(p.pos).arg(p.table, p.description);
    return lines;
}

void ImportPackage(PackageDatabases& databases, const OpenedPackage& package, const PackageImportCallbacks& callbacks)
{
    const auto log = [&](const QString& line) {
        if (callbacks.log)
            callbacks.log(line);
    };
    // One writing transaction per database, opened when a position first needs it; nothing is
    // written before every position was checked.
    std::map<PackageDatabase, std::unique_ptr<db::Transaction>> transactions;
    const auto transaction = [&](PackageDatabase which) -> db::Transaction& {
        auto& t = transactions[which];
        if (!t)
            t = std::make_unique<db::Transaction>(databases.get(which));
        return *t;
    };

    try {
        // --- Checks -------------------------------------------------------------------------
        std::vector<PreparedTable> tables;
        qint64 totalRows = 0;
        for (const PackagePosition& position : package.positions) {
            if (position.deactivated) {
                log(QStringLiteral("******** ") + position.table + QStringLiteral(" **********:  deaktiviert"));
                continue;
            }
            PreparedTable prepared;
            prepared.position = &position;
            try {
                prepared.database = databaseOfTyp(position.typ);
                db::Transaction& t = transaction(prepared.database);
                prepared.select = resolvePackageSelect(t, parsePackageSelect(position.selectCmd));
                if (prepared.select.table != position.table.toUpper())
                    throw Error(QStringLiteral("das Select-Kommando liest %1 statt %2.").arg(prepared.select.table, position.table));
                for (const PreparedTable& other : tables) {
                    if (other.database == prepared.database && other.select.table == prepared.select.table)
                        throw Error(QStringLiteral("die Tabelle steht in mehr als einer Position."));
                }
                const QString entry = tableFileEntry(package.files.key, position.table);
                if (!package.files.has(entry))
                    throw Error(QStringLiteral("die Tabellendatei %1 fehlt im Paket.").arg(entry));
                try {
                    prepared.rows = loadDataPacket(package.files.path(entry));
                } catch (const Error& e) {
                    // The message names the temporary folder; the entry is what the user knows.
                    throw Error(entry + QStringLiteral(": ")
                                + e.message().mid(e.message().indexOf(QStringLiteral(".xml: ")) + 6));
                }
                const TableInfo info = readTableInfo(t, prepared.select.table);
                for (const TableInfo::Column& column : info.columns) {
                    if (column.computed)
                        continue;
                    const int index = fieldIndex(prepared.rows, column.name);
                    if (index < 0)
                        throw Error(QStringLiteral("der Paketdatei fehlt die Spalte %1.").arg(column.name));
                    prepared.columns << quotedIdentifier(column.name);
                    prepared.fileField.push_back(index);
                }
                for (const QString& key : info.primaryKey) {
                    prepared.keyColumns << key;
                    prepared.keyField.push_back(fieldIndex(prepared.rows, key));
                }
            } catch (const Error& e) {
                throw importError(position.table, e.message());
            }
            totalRows += qint64(prepared.rows.rows.size());
            tables.push_back(std::move(prepared));
        }

        // --- Writing ----------------------------------------------------------------------------
        qint64 done = 0;
        const auto step = [&] {
            ++done;
            if (callbacks.progress)
                callbacks.progress(done, 2 * totalRows);
        };
        for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
            if (it->rows.rows.empty())
                continue;
            log(QStringLiteral("******** ") + it->position->table + QStringLiteral(" **********"));
            log(QStringLiteral("    .... Lösche vorhanden Daten ....."));
            db::Transaction& t = transaction(it->database);
            const BuiltCondition where = buildPackageWhere(it->select);
            const QString table = quotedIdentifier(it->select.table);
            try {
                db::Statement(t, QStringLiteral("delete from ") + table + where.sql).execute(where.params);
            } catch (const Error& refused) {
                // The statement changed nothing; row by row names the row the database keeps.
                if (it->keyColumns.isEmpty())
                    throw importError(it->position->table, refused.message());
                QStringList keys;
                QStringList match;
                for (const QString& key : it->keyColumns) {
                    keys << quotedIdentifier(key);
                    match << quotedIdentifier(key) + QStringLiteral(" = ?");
                }
                db::Statement select(t, QStringLiteral("select %1 from %2%3").arg(keys.join(QStringLiteral(", ")), table, where.sql));
                std::vector<VarArray> rows;
                {
                    db::ResultSet found = select.open(where.params);
                    while (found.next())
                        rows.push_back(found.row());
                }
                db::Statement remove(t, QStringLiteral("delete from %1 where %2").arg(table, match.join(QStringLiteral(" and "))));
                for (const VarArray& key : rows) {
                    try {
                        remove.execute(db::Params(key.begin(), key.end()));
                    } catch (const Error& row) {
                        throw Error(QStringLiteral("Fehler beim Import von %1, beim Löschen der vorhandenen Zeile (%2): %3\n%4")
                                        .arg(it->position->table, keyText(it->keyColumns, key), row.message(), NothingChanged));
                    }
                }
            }
        }
        for (PreparedTable& table : tables) {
            log(QStringLiteral("******** ") + table.position->table + QStringLiteral(" **********"));
            if (table.rows.rows.empty())
                continue;
            log(QStringLiteral("    .... Importiere Datensätze ....."));
            db::Transaction& t = transaction(table.database);
            QStringList marks;
            for (qsizetype i = 0; i < table.columns.size(); ++i)
                marks << QStringLiteral("?");
            std::unique_ptr<db::Statement> insert;
            try {
                insert = std::make_unique<db::Statement>(t, QStringLiteral("insert into %1 (%2) values (%3)")
                                                                .arg(quotedIdentifier(table.select.table),
                                                                     table.columns.join(QStringLiteral(", ")),
                                                                     marks.join(QStringLiteral(", "))));
            } catch (const Error& e) {
                throw importError(table.position->table, e.message());
            }
            ReadingCheckPass readings(t, table);
            const DefinitionCheck definitions(table);
            db::Params params(table.fileField.size());
            qint64 rowNumber = 0;
            for (const VarArray& row : table.rows.rows) {
                ++rowNumber;
                for (size_t i = 0; i < table.fileField.size(); ++i)
                    params[i] = row[size_t(table.fileField[i])];
                readings.before(row);
                try {
                    definitions.before(row);
                    insert->execute(params);
                } catch (const Error& refused) {
                    throw rowError(table, rowNumber, row, refused);
                }
                step();
            }
            log(QStringLiteral("    .... %1 Datensätze importiert").arg(table.rows.rows.size()));
        }
        // Every row written must lie in its position's selection: a package names what it changes.
        for (const PreparedTable& table : tables) {
            if (table.rows.rows.empty())
                continue;
            const BuiltCondition where = buildPackageWhere(table.select);
            db::Statement count(transaction(table.database),
                                QStringLiteral("select count(*) from ") + quotedIdentifier(table.select.table) + where.sql);
            db::ResultSet result = count.open(where.params);
            const qint64 selected = result.next() ? result.value(0).toInt64() : 0;
            result.close();
            if (selected != qint64(table.rows.rows.size()))
                throw importError(table.position->table, QStringLiteral("das Paket enthält Zeilen außerhalb seines Select-Kommandos."));
            SetKeySequencePastRows(transaction(table.database), table.database, table.select.table);
        }
    } catch (const Error& refused) {
        log(FailureLine);
        log(refused.message().split(u'\n', Qt::SkipEmptyParts).join(u' '));
        throw;
    }

    log(QStringLiteral("    .... Schreibe Datensätze in Datenbank"));
    // Several databases commit together: a run killed between their commits is completed or
    // undone everywhere when the databases are next attached.
    std::vector<db::Transaction*> writing;
    for (auto& [which, t] : transactions)
        writing.push_back(t.get());
    db::CommitTogether(writing, QStringLiteral("Paketimport ") + package.files.key, callbacks.commitStep);
    if (callbacks.progress)
        callbacks.progress(0, 0);
}

} // namespace qel
