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
    qint64 inserted = 0;        // rows the database took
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
// definition the report reader refuses is not taken over.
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

std::vector<RefusedPackageRow> ImportPackage(PackageDatabases& databases, const OpenedPackage& package,
                                             const PackageImportCallbacks& callbacks)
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

    // --- Checks -----------------------------------------------------------------------------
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
        } catch (const Error& e) {
            log(QStringLiteral("!!!!!!!!!!!!!!!! Fehler beim Import, bitte Daten kontrollieren !!!!!!!!!"));
            throw importError(position.table, e.message());
        }
        totalRows += qint64(prepared.rows.rows.size());
        tables.push_back(std::move(prepared));
    }

    // --- Writing --------------------------------------------------------------------------------
    qint64 done = 0;
    const auto step = [&] {
        ++done;
        if (callbacks.progress)
            callbacks.progress(done, 2 * totalRows);
    };
    const auto refuse = [&](const PreparedTable& table, const QString& detail) -> Error {
        log(QStringLiteral("!!!!!!!!!!!!!!!! Fehler beim Import, bitte Daten kontrollieren !!!!!!!!!"));
        return importError(table.position->table, detail);
    };
    for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
        if (it->rows.rows.empty())
            continue;
        log(QStringLiteral("******** ") + it->position->table + QStringLiteral(" **********"));
        log(QStringLiteral("    .... Lösche vorhanden Daten ....."));
        const BuiltCondition where = buildPackageWhere(it->select);
        try {
            db::Statement(transaction(it->database), QStringLiteral("delete from ") + quotedIdentifier(it->select.table)
                                                          + where.sql).execute(where.params);
        } catch (const Error& e) {
            throw refuse(*it, e.message());
        }
    }
    std::vector<RefusedPackageRow> refused;
    for (PreparedTable& table : tables) {
        if (table.rows.rows.empty()) {
            log(QStringLiteral("******** ") + table.position->table + QStringLiteral(" **********"));
            continue;
        }
        log(QStringLiteral("******** ") + table.position->table + QStringLiteral(" **********"));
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
            throw refuse(table, e.message());
        }
        // A refused row is undone alone; the rows before it stay in the run's transaction.
        db::Statement setSavepoint(t, QStringLiteral("savepoint QEL_PAKET_ZEILE"));
        db::Statement undoRow(t, QStringLiteral("rollback to savepoint QEL_PAKET_ZEILE"));
        ReadingCheckPass readings(t, table);
        const DefinitionCheck definitions(table);
        db::Params params(table.fileField.size());
        qint64 rowNumber = 0;
        qint64 refusedHere = 0;
        for (const VarArray& row : table.rows.rows) {
            ++rowNumber;
            for (size_t i = 0; i < table.fileField.size(); ++i)
                params[i] = row[size_t(table.fileField[i])];
            readings.before(row);
            setSavepoint.execute();
            try {
                definitions.before(row);
                insert->execute(params);
            } catch (const Error& e) {
                undoRow.execute();
                log(QStringLiteral("!!!!!!!!!!!!!!!! Fehler beim Import, bitte Daten kontrollieren !!!!!!!!!"));
                log(QStringLiteral("    Zeile %1 nicht übernommen: %2")
                        .arg(rowNumber)
                        .arg(e.message().split(u'\n', Qt::SkipEmptyParts).join(u' ')));
                refused.push_back({table.position->table, rowNumber, e.message()});
                ++refusedHere;
            }
            step();
        }
        table.inserted = qint64(table.rows.rows.size()) - refusedHere;
        log(QStringLiteral("    .... %1 Datensätze importiert").arg(table.rows.rows.size()));
        if (refusedHere > 0)
            log(QStringLiteral("    .... davon %1 nicht übernommen").arg(refusedHere));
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
        if (selected != table.inserted)
            throw refuse(table, QStringLiteral("das Paket enthält Zeilen außerhalb seines Select-Kommandos."));
        SetKeySequencePastRows(transaction(table.database), table.database, table.select.table);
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
    return refused;
}

} // namespace qel
