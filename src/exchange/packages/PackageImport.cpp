/*
 * Reads a package archive and writes its tables into the program's databases, in three stages that
 * share the OpenedPackage built by OpenPackage. OpenPackage unpacks the archive, reads the table
 * list into positions sorted by POS and reads the origin entry if there is one. ReviewPackage then
 * checks the package in a read-only transaction of the main database, refusing a foreign
 * bookkeeping client or club and counting the rows per club it would replace, and the three
 * question functions turn that review into texts, an empty text meaning nothing to ask.
 * ImportPackage checks every active position, deletes the selected rows from the last position to
 * the first, inserts the file rows from the first to the last, verifies the result against the
 * selections, the locked years and the named clubs, and finally commits all its writing
 * transactions together.
 */
#include "exchange/packages/PackageImport.h"

#include "bookkeeping/LockedYearRows.h"
#include "bookkeeping/YearDeletion.h"
#include "exchange/packages/PackageDatabases.h"
#include "exchange/packages/PackageKeys.h"
#include "exchange/packages/PackageSelect.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/Resolver.h"
#include "foundation/db/Database.h"
#include "foundation/db/DbError.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/db/TwoPhaseCommit.h"
#include "foundation/grid/ColumnTitles.h"
#include "foundation/xml/DataPacket.h"
#include "payments/transfers/SepaCheck.h"
#include "reports/Report.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <algorithm>
#include <map>
#include <memory>

namespace qel {

namespace {

// Ends every refusal message; ImportPackage commits only after all checks and writes passed, so a
// refusal always comes before any commit.
const QString NothingChanged = QStringLiteral("Es wurde nichts geändert.");
// Logged ahead of the refusal's message, which ImportPackage then logs on one line.
const QString FailureLine = QStringLiteral("!!!!!!!!!!!!!!!! Fehler beim Import, bitte Daten kontrollieren !!!!!!!!!");

// Linear, case-insensitive search by field name; the first match wins when a name occurs twice,
// and -1 means the file has no such field.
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
    // Points into the OpenedPackage's positions, so the package must outlive the prepared tables.
    const PackagePosition* position = nullptr;
    PackageDatabase database = PackageDatabase::Main;
    PackageSelect select;       // resolved
    RecordData rows;
    QStringList columns;        // target columns, quoted
    // Parallel to columns: the i-th target column takes the value of field fileField[i] of each
    // file row.
    std::vector<int> fileField; // the file's field of each target column
    QStringList keyColumns;     // the table's primary key
    // Parallel to keyColumns; used to name a refused row by its key.
    std::vector<int> keyField;  // the file's field of each key column
    bool clubRows = false;      // rows of the main database that belong to clubs
    // Set only when a package replaces the whole books and this bookkeeping position's command has
    // no conditions; such a table is emptied even when its file brings no rows.
    bool replacedWhenEmpty = false; // part of a client's whole books: emptied when the file has no rows
};

// The plot meters' readings: their tables' trigger refuses a reading dated before or standing
// below the newest one of its meter unless the writing transaction let it pass. The program
// itself stores such readings (a correction booking, an exception confirmed in the reading
// window), always with VERBRAUCH = ENDSTAND - ANFSTAND; the package cannot tell a confirmed
// exception from a wrong value, so a row with these figures passes as it passed where it was
// entered, and a row whose figures disagree meets the check.
class ReadingCheckPass {
public:
    // The statement is prepared for every table; for a table other than the two readings tables
    // the indexes stay -1, so before() always asks for no pass and, as m_passing starts false,
    // never runs it.
    ReadingCheckPass(db::Transaction& transaction, const PreparedTable& table)
        : m_allow(transaction, QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'QEL_ABLESUNG_FREI', ?) "
                                              "from rdb$database"))
    {
        // Only the main database's water and electricity reading tables get the pass; table names
        // here are the resolved, upper-case ones.
        if (table.database != PackageDatabase::Main
            || (table.select.table != QLatin1String("T_PARZ_WZ_ABL") && table.select.table != QLatin1String("T_PARZ_EZ_ABL")))
            return;
        m_start = fieldIndex(table.rows, QStringLiteral("ANFSTAND"));
        m_end = fieldIndex(table.rows, QStringLiteral("ENDSTAND"));
        m_consumption = fieldIndex(table.rows, QStringLiteral("VERBRAUCH"));
    }
    // Resets the pass when the table is done, so it cannot let a later table's rows through in the
    // same transaction; a failure here is swallowed because a destructor must not throw.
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
    // Example: ANFSTAND 100, ENDSTAND 130, VERBRAUCH 30 gives 130 - 100 == 30, so the row passes;
    // with VERBRAUCH 25 the trigger checks it as usual.
    bool storedByTheProgram(const VarArray& row) const
    {
        // A file without any of the three fields never gets the pass.
        if (m_start < 0 || m_end < 0 || m_consumption < 0)
            return false;
        const Value& start = row[size_t(m_start)];
        const Value& end = row[size_t(m_end)];
        const Value& consumption = row[size_t(m_consumption)];
        // An empty figure cannot show the program's own arithmetic, so the trigger decides.
        if (start.isEmpty() || end.isEmpty() || consumption.isEmpty())
            return false;
        try {
            return end.toMoney() - start.toMoney() == consumption.toMoney();
        } catch (const Error&) {
            return false;  // no amounts, or out of range: the check decides
        }
    }
    // Runs the statement only when the wanted state differs from the current one, so a run of rows
    // that all pass, or all don't, costs one call.
    void set(bool pass)
    {
        if (pass == m_passing)
            return;
        // "J" lets the readings pass, a null value withdraws the pass.
        db::ResultSet result = m_allow.open({pass ? Value(QStringLiteral("J")) : Value()});
        // Fetching the single row of rdb$database is what evaluates rdb$set_context.
        result.next();
        result.close();
        // Updated only after the statement succeeded, so a failed call leaves the recorded state
        // unchanged.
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
    // Active only for T_FR_REPORTS of the main database; otherwise m_definition stays -1 and
    // before() does nothing.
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
        // A file without a DEF field, or a row whose definition is blank, is not checked.
        if (m_definition < 0)
            return;
        const QString text = row[size_t(m_definition)].toString();
        if (text.trimmed().isEmpty())
            return;
        // The report name goes trimmed and upper-case to the reader, or empty when the file has no
        // REPNAME field.
        const QString name = m_name >= 0 ? row[size_t(m_name)].toString().trimmed().toUpper() : QString();
        // A refusal here is an Error; ImportPackage catches it around the insert and reports it as
        // a refused row with its row number.
        reports::Report::readDefinition(text, name);
    }

private:
    int m_definition = -1;
    int m_name = -1;
};

// Gives "Fehler beim Import von „<title>“: <detail>" followed by NothingChanged on a new line; the
// title comes from TableTitleOf, not the raw name.
Error importError(const QString& table, const QString& detail)
{
    return Error(QStringLiteral("Fehler beim Import von „%1“: %2\n%3").arg(TableTitleOf(table), detail, NothingChanged));
}

// "ID = 3, POS = 2": a row by its key.
QString keyText(const QStringList& columns, const VarArray& values)
{
    // Pairs columns with values only up to the shorter list; an empty value is written as NULL.
    QStringList parts;
    for (qsizetype i = 0; i < columns.size() && size_t(i) < values.size(); ++i)
        parts << QStringLiteral("%1 = %2").arg(columns[i], values[size_t(i)].isEmpty() ? QStringLiteral("NULL")
                                                                                     : values[size_t(i)].toString());
    return parts.join(QStringLiteral(", "));
}

// Collects the row's key values through keyField; rowNumber counts the file rows from 1, so the
// user can find the row in the package file.
Error rowError(const PreparedTable& table, qint64 rowNumber, const VarArray& row, const Error& refused)
{
    VarArray key;
    for (const int field : table.keyField)
        key.push_back(row[size_t(field)]);
    // A table without primary key gets no key part in the message.
    const QString where = table.keyColumns.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(keyText(table.keyColumns, key));
    return Error(QStringLiteral("Fehler beim Import von „%1“, Zeile %2 der Paketdatei%3: %4\n%5")
                     .arg(TableTitleOf(table.position->table)).arg(rowNumber).arg(where, refused.message(), NothingChanged));
}

// Whether a table file holds a row, without reading it whole.
bool tableFileHasRows(const QString& path)
{
    // An unreadable file counts as having no rows.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&file);
    // Stops at the first ROW start element, so a large file is not parsed further; malformed XML
    // ends the loop and counts as no rows.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("ROW"))
            return true;
    }
    return false;
}

// How the questions and refusals name a position's table: by its description, which the user
// knows, else by its name.
QString tableLabel(const PackagePosition& position)
{
    // A blank description falls back to the table name.
    const QString description = position.description.trimmed();
    return description.isEmpty() ? position.table : description;
}

// A deactivated position is never a bookkeeping position; an unknown TYP makes databaseOfTyp throw
// and counts as not bookkeeping here.
bool isBookkeepingPosition(const PackagePosition& position)
{
    try {
        return !position.deactivated && databaseOfTyp(position.typ) == PackageDatabase::Bookkeeping;
    } catch (const Error&) {
        return false; // the import refuses it, naming why
    }
}

// Whether the package replaces a client's whole books: each table of the bookkeeping database
// whose rows belong to a year stands in an active position whose command takes all its rows.
bool replacesWholeBooks(const std::vector<PackagePosition>& positions)
{
    // A table counts as taken only when some active bookkeeping position's command parses to it
    // (names compared case-insensitively) and has no conditions; an unparseable command takes
    // nothing.
    const auto takesAll = [&positions](const QString& table) {
        return std::any_of(positions.begin(), positions.end(), [&table](const PackagePosition& position) {
            if (!isBookkeepingPosition(position))
                return false;
            try {
                const PackageSelect select = parsePackageSelect(position.selectCmd);
                return select.table.compare(table, Qt::CaseInsensitive) == 0 && select.conditions.empty();
            } catch (const Error&) {
                return false;
            }
        });
    };
    // Every year-bound table must be taken; one table read with a condition, or missing, means the
    // package does not replace the whole books.
    const QStringList tables = YearBoundTables();
    return std::all_of(tables.begin(), tables.end(), takesAll);
}

// Bookkeeping rows go only into the books of the client the package names for them. A package
// that names none was written before it did; the window asks before it is imported.
void checkBooksClient(const PackageOrigin& origin, const std::optional<PackageClub>& current)
{
    // A package that names no bookkeeping client is not refused here; booksClientQuestion asks
    // instead.
    if (!origin.books)
        return;
    // When the current client cannot be determined, the package is refused rather than written
    // into unknown books.
    if (!current)
        throw Error(QStringLiteral("Die Buchhaltungsdaten des Pakets gehören zum %1, der aktuelle Mandant der Buchhaltung "
                                   "ist nicht bekannt.\nDas Paket wird nicht importiert.\n%2")
                        .arg(booksClientTitle(*origin.books), NothingChanged));
    // Whether two clients are the same is decided by sameBooksClient; the message names both.
    if (!sameBooksClient(*origin.books, *current))
        throw Error(QStringLiteral("Die Buchhaltungsdaten des Pakets gehören zum %1, der aktuelle Mandant ist der %2.\n"
                                   "Das Paket wird nicht importiert.\n%3")
                        .arg(booksClientTitle(*origin.books), booksClientTitle(*current), NothingChanged));
}

// The clubs a package's own club rows (T_VEREINE) name.
void addClubsOfRows(const RecordData& rows, std::vector<PackageClub>& clubs)
{
    // Without ID_VE no club can be named; VNR and VEREIN are optional and become empty strings
    // when missing.
    const int key = fieldIndex(rows, QStringLiteral("ID_VE"));
    const int number = fieldIndex(rows, QStringLiteral("VNR"));
    const int name = fieldIndex(rows, QStringLiteral("VEREIN"));
    if (key < 0)
        return;
    for (const VarArray& row : rows.rows) {
        // Rows without a key are skipped; the same club may be appended more than once, and
        // packageCommitTitle drops the repeats.
        if (row[size_t(key)].isEmpty())
            continue;
        clubs.push_back({row[size_t(key)].toInt64(), number >= 0 ? row[size_t(number)].toString().trimmed() : QString(),
                         name >= 0 ? row[size_t(name)].toString().trimmed() : QString()});
    }
}

// A package club whose key names a club of another number here belongs to another club.
void checkClubNumbers(db::Transaction& main, const std::vector<PackageClub>& clubs)
{
    // One lookup for all package keys; a package club whose key is absent here is not in `here`
    // and so passes.
    const std::vector<PackageClub> here = [&] {
        QSet<qint64> keys;
        for (const PackageClub& c : clubs)
            keys.insert(c.key);
        return clubsOf(main, keys);
    }();
    for (const PackageClub& theirs : clubs) {
        for (const PackageClub& ours : here) {
            // Only pairs with equal keys and numbers that sameClubNumber calls different refuse
            // the package.
            if (ours.key != theirs.key || sameClubNumber(ours.number, theirs.number))
                continue;
            const auto named = [](const PackageClub& c) {
                // Example: number "123" with name "Gartenfreunde" gives "123 (Gartenfreunde)";
                // with an empty name only "123".
                return c.name.isEmpty() ? c.number : QStringLiteral("%1 (%2)").arg(c.number, c.name);
            };
            // The first mismatch found refuses the whole package.
            throw Error(QStringLiteral("Der Verein mit dem Schlüssel %1 hat im Paket die Vereinsnummer %2, in dieser "
                                       "Datenbank die Vereinsnummer %3.\nDas Paket gehört zu einem anderen Verein und wird "
                                       "nicht importiert.\n%4")
                            .arg(theirs.key).arg(named(theirs), named(ours), NothingChanged));
        }
    }
}

using RowsPerClub = std::map<qint64, std::vector<std::pair<QString, qint64>>>;

// Example: {("A", 12), ("B", 3)} gives "A: 12, B: 3".
QString rowsText(const std::vector<std::pair<QString, qint64>>& rows)
{
    QStringList parts;
    for (const auto& [table, count] : rows)
        parts << QStringLiteral("%1: %2").arg(table).arg(count);
    return parts.join(QStringLiteral(", "));
}

// A package that names its clubs deletes rows of no other club.
void checkDeletedClubsCarried(db::Transaction& main, const RowsPerClub& deleted, const PackageOrigin& origin)
{
    // Each club whose rows would be deleted must be one the origin entry names.
    for (const auto& [key, rows] : deleted) {
        if (origin.club(key))
            continue;
        // The club is looked up by its key only to give the message its title.
        const PackageClub club = clubsOf(main, {key}).front();
        throw Error(QStringLiteral("Das Paket würde Daten des Vereins %1 löschen, den es nicht enthält (%2).\n%3")
                        .arg(clubTitle(club), rowsText(rows), NothingChanged));
    }
}

// Members and clubs keep the mandate references the package brings; those a bank file would
// refuse are listed, so that they are corrected before the next direct debit.
void logUnfitMandates(db::Transaction& t, const PreparedTable& table, const std::function<void(const QString&)>& log)
{
    // Only T_MITGL and T_VEREINE of the main database hold mandate references.
    if (table.database != PackageDatabase::Main
        || (table.select.table != QLatin1String("T_MITGL") && table.select.table != QLatin1String("T_VEREINE")))
        return;
    // Uses the position's selection; called right after the table's inserts, so the selection
    // covers the rows just written.
    const BuiltCondition where = buildPackageWhere(table.select);
    const MandateHolder holder = table.select.table == QLatin1String("T_MITGL") ? MandateHolder::Member : MandateHolder::Club;
    // Each unfit reference becomes one indented protocol line.
    for (const QString& line : UnfitMandateReferences(t, holder, where.sql, where.params))
        log(QStringLiteral("    Mandatsreferenz: ") + line);
}

} // namespace

// Unpacks the archive within sizeCap, reads the table list into positions and, if present, the
// origin entry; any failure is an Error naming the offending entry.
OpenedPackage OpenPackage(const QString& archivePath, qint64 sizeCap)
{
    OpenedPackage package;
    package.archiveName = QFileInfo(archivePath).fileName();
    package.files = extractPackageArchive(archivePath, sizeCap);
    // The table list's entry name depends on the package key found while extracting.
    const QString listEntry = tableListEntry(package.files.key);
    RecordData list;
    try {
        list = loadDataPacket(package.files.path(listEntry));
    } catch (const Error&) {
        // The loader's message would name the temporary folder; the entry name is what the user
        // can check.
        throw Error(QStringLiteral("Paket ungültig: ") + listEntry);
    }
    const int pos = fieldIndex(list, QStringLiteral("POS"));
    const int table = fieldIndex(list, QStringLiteral("TABELLE"));
    const int command = fieldIndex(list, QStringLiteral("SELECT_CMD"));
    const int typ = fieldIndex(list, QStringLiteral("TYP"));
    const int description = fieldIndex(list, QStringLiteral("BESCHREIBUNG"));
    const int off = fieldIndex(list, QStringLiteral("DEAKTIVIERT"));
    // POS, TABELLE and SELECT_CMD are required; TYP, BESCHREIBUNG and DEAKTIVIERT are optional and
    // default to empty or active.
    if (pos < 0 || table < 0 || command < 0)
        throw Error(QStringLiteral("Paket ungültig: ") + listEntry);
    for (const VarArray& row : list.rows) {
        PackagePosition p;
        p.pos = row[size_t(pos)].toInt();
        p.table = row[size_t(table)].toString().trimmed();
        p.selectCmd = row[size_t(command)].toString();
        p.typ = typ >= 0 ? row[size_t(typ)].toString().trimmed() : QString();
        p.description = description >= 0 ? row[size_t(description)].toString() : QString();
        // Only "J", after trimming, deactivates a position.
        p.deactivated = off >= 0 && row[size_t(off)].toString().trimmed() == QStringLiteral("J");
        package.positions.push_back(std::move(p));
    }
    // Stable, so positions with equal POS keep their order in the table list.
    std::stable_sort(package.positions.begin(), package.positions.end(),
                     [](const PackagePosition& a, const PackagePosition& b) { return a.pos < b.pos; });
    const QString originEntry = packageOriginEntry(package.files.key);
    // A package without origin entry keeps the default origin, which ImportPackage and
    // ReviewPackage treat as unknown.
    if (package.files.has(originEntry)) {
        try {
            package.origin = readPackageOrigin(loadDataPacket(package.files.path(originEntry)));
        } catch (const Error&) {
            throw Error(QStringLiteral("Paket ungültig: ") + originEntry);
        }
    }
    return package;
}

// Titles the joint commit with the archive name, or "QELP" plus the key when the name is empty,
// followed by up to three distinct club titles.
QString packageCommitTitle(const OpenedPackage& package, const std::vector<PackageClub>& clubs)
{
    // Example: five distinct clubs give ", Vereine A, B, C und 2 weitere".
    constexpr qsizetype NamedClubs = 3;
    QString title = QStringLiteral("Paketimport ")
                    + (package.archiveName.isEmpty() ? QStringLiteral("QELP%1").arg(package.files.key) : package.archiveName);
    if (clubs.empty())
        return title;
    // A club the origin entry names may come again with the package's club rows.
    QSet<qint64> seen;
    QStringList names;
    for (const PackageClub& club : clubs) {
        // The first occurrence of a key decides its title; later duplicates are dropped.
        if (!seen.contains(club.key)) {
            seen.insert(club.key);
            names << clubTitle(club);
        }
    }
    // A single club takes the singular "Verein".
    title += (names.size() == 1 ? QStringLiteral(", Verein ") : QStringLiteral(", Vereine "))
             + names.mid(0, NamedClubs).join(QStringLiteral(", "));
    if (names.size() > NamedClubs)
        title += QStringLiteral(" und %1 weitere").arg(names.size() - NamedClubs);
    return title;
}

// One line per position, POS and title separated by a tab, deactivated positions included.
QStringList packageContentLines(const OpenedPackage& package)
{
    QStringList lines;
    for (const PackagePosition& p : package.positions) {
        // The table as a user calls it; for a table the program has no words for, the
        // position's own description.
        const QString title = TableTitleOf(p.table);
        const QString description = p.description.trimmed();
        // The description is used only when TableTitleOf returns the table's own name, compared
        // case-insensitively, and the description is not blank.
        lines << QStringLiteral("%1\t%2").arg(p.pos).arg(
            title.compare(p.table.trimmed(), Qt::CaseInsensitive) == 0 && !description.isEmpty() ? description : title);
    }
    return lines;
}

// Runs the import's club and client checks without writing, and counts the rows the import would
// replace per club; the read-only transaction is committed at the end.
PackageReview ReviewPackage(PackageDatabases& databases, const OpenedPackage& package)
{
    PackageReview review;
    review.originKnown = package.origin.known;
    review.packageFederation = package.origin.federation;
    db::Transaction main(databases.get(PackageDatabase::Main), db::Transaction::Mode::ReadOnly);
    review.targetFederation = federationName(main);
    std::vector<PackageClub> named = package.origin.clubs;
    RowsPerClub deleted;
    for (const PackagePosition& position : package.positions) {
        // The review looks only at active positions of the main database.
        if (position.deactivated || databaseOfTyp(position.typ) != PackageDatabase::Main)
            continue;
        PackageSelect select;
        try {
            select = resolvePackageSelect(main, parsePackageSelect(position.selectCmd));
        } catch (const Error& e) {
            // An unresolvable command refuses the package here already, with the same message form
            // the import uses.
            throw importError(position.table, e.message());
        }
        const QString entry = tableFileEntry(package.files.key, position.table);
        // A command reading another table, or a missing file, is skipped so that the import can
        // name the fault itself.
        if (select.table != position.table.toUpper() || !package.files.has(entry))
            continue; // the import refuses it, naming why
        if (select.table == QLatin1String("T_VEREINE")) {
            try {
                // The package's club rows join the named clubs, so the number check covers them
                // too.
                addClubsOfRows(loadDataPacket(package.files.path(entry)), named);
            } catch (const Error&) {
                continue; // the import names the file
            }
        }
        // A file without rows deletes nothing in the import, so its table is not counted.
        if (!clubLinkOf(readTableInfo(main, select.table)) || !tableFileHasRows(package.files.path(entry)))
            continue;
        // Counts the rows now in the selection, per club; these are the rows the import's delete
        // would remove.
        for (const auto& [club, rows] : selectedRowsPerClub(main, select))
            deleted[club].push_back({tableLabel(position), rows});
    }
    // The books change when the package replaces the whole books or any active bookkeeping
    // position brings at least one row.
    review.changesBooks = replacesWholeBooks(package.positions)
        || std::any_of(package.positions.begin(), package.positions.end(), [&package](const PackagePosition& position) {
               const QString entry = tableFileEntry(package.files.key, position.table);
               return isBookkeepingPosition(position) && package.files.has(entry) && tableFileHasRows(package.files.path(entry));
           });
    if (review.changesBooks) {
        review.packageBooksClient = package.origin.books;
        review.currentBooksClient = currentBooksClient(databases, main);
        // A package naming another client is refused here, before any question is asked.
        checkBooksClient(package.origin, review.currentBooksClient);
    }
    checkClubNumbers(main, named);
    // With an unknown origin nothing can be checked against named clubs; replacedClubsQuestion
    // mentions the missing origin instead.
    if (package.origin.known)
        checkDeletedClubsCarried(main, deleted, package.origin);
    QSet<qint64> keys;
    for (const auto& entry : deleted)
        keys.insert(entry.first);
    // Each replaced club takes its data from clubsOf and its per-table counts from deleted.
    for (const PackageClub& club : clubsOf(main, keys))
        review.replaced.push_back({club, deleted[club.key]});
    main.commit();
    return review;
}

// An empty text means no question; sameFederation decides whether the names match.
QString federationQuestion(const PackageReview& review)
{
    if (sameFederation(review.packageFederation, review.targetFederation))
        return {};
    return QStringLiteral("Das Paket stammt vom Verband \"%1\",\ndiese Datenbank gehört zum Verband \"%2\".\n"
                          "Paket trotzdem importieren?")
        .arg(review.packageFederation.trimmed(), review.targetFederation.trimmed());
}

// Asked only when the books change and the package names no client; a named but different client
// was already refused by ReviewPackage.
QString booksClientQuestion(const PackageReview& review)
{
    if (!review.changesBooks || review.packageBooksClient)
        return {};
    return QStringLiteral("Das Paket nennt nicht, zu welchem Mandanten seine Buchhaltungsdaten gehören (vor dieser "
                          "Programmversion erstellt).\nDer Import ersetzt Buchhaltungsdaten des aktuellen Mandanten: %1.\n"
                          "Weiter mit Import?")
        .arg(review.currentBooksClient ? booksClientTitle(*review.currentBooksClient) : QStringLiteral("unbekannt"));
}

// Lists each club whose existing rows the import replaces, with its row counts per table, and ends
// with the confirmation question.
QString replacedClubsQuestion(const PackageReview& review)
{
    if (review.replaced.empty())
        return {};
    QStringList lines;
    lines << QStringLiteral("Der Import ersetzt die vorhandenen Daten dieser Vereine (Zeilen je Tabelle):");
    for (const ReplacedClub& r : review.replaced)
        lines << QStringLiteral("Verein %1: %2").arg(clubTitle(r.club), rowsText(r.rows));
    if (!review.originKnown)
        lines << QStringLiteral("Das Paket enthält keine Angaben zu Verband und Vereinen (vor dieser Programmversion erstellt).");
    lines << QStringLiteral("Weiter mit Import?");
    return lines.join(u'\n');
}

void ImportPackage(PackageDatabases& databases, const OpenedPackage& package, const PackageImportCallbacks& callbacks)
{
    // Lets the import run without a log callback.
    const auto log = [&](const QString& line) {
        if (callbacks.log)
            callbacks.log(line);
    };
    // One writing transaction per database, opened when a position first needs it; nothing is
    // written before every position was checked.
    std::map<PackageDatabase, std::unique_ptr<db::Transaction>> transactions;
    QString commitTitle;
    // Opens the writing transaction of a database on first use and returns the same one
    // afterwards, so every phase of a database works in one transaction and all of them commit
    // together at the end.
    const auto transaction = [&](PackageDatabase which) -> db::Transaction& {
        auto& t = transactions[which];
        if (!t)
            t = std::make_unique<db::Transaction>(databases.get(which));
        return *t;
    };

    try {
        // --- Checks -------------------------------------------------------------------------
        std::vector<PreparedTable> tables;
        // The sum of the file rows of all active positions; progress reports done against twice
        // this number.
        qint64 totalRows = 0;
        std::vector<PackageClub> named = package.origin.clubs;
        for (const PackagePosition& position : package.positions) {
            // A deactivated position is only logged, never deleted or written.
            if (position.deactivated) {
                log(QStringLiteral("******** ") + TableTitleOf(position.table) + QStringLiteral(" **********:  deaktiviert"));
                continue;
            }
            PreparedTable prepared;
            prepared.position = &position;
            try {
                // An unknown TYP throws here and becomes importError naming the position's table.
                prepared.database = databaseOfTyp(position.typ);
                db::Transaction& t = transaction(prepared.database);
                prepared.select = resolvePackageSelect(t, parsePackageSelect(position.selectCmd));
                // Example: a position for T_A whose command reads T_B is refused; the position's
                // name is compared in upper case.
                if (prepared.select.table != position.table.toUpper())
                    throw Error(QStringLiteral("das Select-Kommando liest %1 statt %2.").arg(prepared.select.table, position.table));
                // The same table may not stand twice in one database, since the second delete
                // would remove the first position's rows; the same name in the other database is
                // allowed.
                for (const PreparedTable& other : tables) {
                    if (other.database == prepared.database && other.select.table == prepared.select.table)
                        throw Error(QStringLiteral("die Tabelle steht in mehr als einer Position."));
                }
                const QString entry = tableFileEntry(package.files.key, position.table);
                if (!package.files.has(entry))
                    throw Error(QStringLiteral("die Tabellendatei %1 fehlt im Paket.").arg(entry));
                // Keeps only the text after the first ".xml: " of the loader's message and puts
                // the entry name in front.
                try {
                    prepared.rows = loadDataPacket(package.files.path(entry));
                } catch (const Error& e) {
                    // The message names the temporary folder; the entry is what the user knows.
                    throw Error(entry + QStringLiteral(": ")
                                + e.message().mid(e.message().indexOf(QStringLiteral(".xml: ")) + 6));
                }
                // Computed columns cannot be inserted and are skipped; every other column must be
                // a field of the file, while extra file fields are ignored.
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
                // The primary key is kept to name refused rows and to delete row by row.
                for (const QString& key : info.primaryKey) {
                    prepared.keyColumns << key;
                    prepared.keyField.push_back(fieldIndex(prepared.rows, key));
                }
                // Only main-database tables linked to clubs have their rows counted per club.
                prepared.clubRows = prepared.database == PackageDatabase::Main && clubLinkOf(info).has_value();
                if (prepared.database == PackageDatabase::Main && prepared.select.table == QLatin1String("T_VEREINE"))
                    addClubsOfRows(prepared.rows, named);
            } catch (const Error& e) {
                // Every check failure is reported with the position's table title and
                // NothingChanged.
                throw importError(position.table, e.message());
            }
            totalRows += qint64(prepared.rows.rows.size());
            tables.push_back(std::move(prepared));
        }
        // Computed after the loop so that the clubs of the package's T_VEREINE rows are included.
        commitTitle = packageCommitTitle(package, named);

        // --- Bookkeeping client ---------------------------------------------------------------
        const bool wholeBooks = replacesWholeBooks(package.positions);
        // The client check uses its own read-only transaction of the main database and commits it
        // at once.
        if (wholeBooks || std::any_of(tables.begin(), tables.end(), [](const PreparedTable& table) {
                return table.database == PackageDatabase::Bookkeeping && !table.rows.rows.empty();
            })) {
            db::Transaction main(databases.get(PackageDatabase::Main), db::Transaction::Mode::ReadOnly);
            checkBooksClient(package.origin, currentBooksClient(databases, main));
            main.commit();
        }
        // Only a whole-books package empties its unconditioned bookkeeping tables when their files
        // are empty.
        for (PreparedTable& table : tables)
            table.replacedWhenEmpty = wholeBooks && table.database == PackageDatabase::Bookkeeping && table.select.conditions.empty();

        // --- Clubs ------------------------------------------------------------------------------
        // Rows of the clubs each position replaces, counted before anything is deleted.
        RowsPerClub deleted;
        // Counted before any delete, since the delete would leave nothing to count; empty files
        // are skipped because they delete nothing here.
        for (const PreparedTable& table : tables) {
            if (!table.clubRows || table.rows.rows.empty())
                continue;
            for (const auto& [club, rows] : selectedRowsPerClub(transaction(table.database), table.select))
                deleted[club].push_back({tableLabel(*table.position), rows});
        }
        // Checked against the writing transaction of the main database, so it sees the same state
        // the import changes.
        if (!named.empty())
            checkClubNumbers(transaction(PackageDatabase::Main), named);
        // Only a package with a known origin can be held to its named clubs; otherwise the check
        // after writing applies.
        if (package.origin.known && !deleted.empty())
            checkDeletedClubsCarried(transaction(PackageDatabase::Main), deleted, package.origin);

        // --- Writing ----------------------------------------------------------------------------
        // The whole books of the client pass the year lock in this transaction; its locked years
        // must come out as they were, the lock rows with them.
        std::optional<LockedYearRows> lockedYears;
        // The locked years' rows are recorded before anything is deleted, so the comparison after
        // writing sees them as they were.
        if (wholeBooks) {
            db::Transaction& books = transaction(PackageDatabase::Bookkeeping);
            lockedYears.emplace(books);
            AllowReplacingWholeBooks(books);
        }
        qint64 done = 0;
        // Advances progress by one per inserted row.
        const auto step = [&] {
            ++done;
            if (callbacks.progress)
                callbacks.progress(done, 2 * totalRows);
        };
        // Deletes run from the last position to the first and inserts from the first to the last,
        // so a later table is emptied before and filled after every earlier one.
        for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
            // A table whose file has no rows keeps its existing rows, unless it is part of a
            // whole-books replacement.
            if (it->rows.rows.empty() && !it->replacedWhenEmpty)
                continue;
            log(QStringLiteral("******** ") + TableTitleOf(it->position->table) + QStringLiteral(" **********"));
            log(QStringLiteral("    .... Lösche vorhandene Daten ....."));
            db::Transaction& t = transaction(it->database);
            const BuiltCondition where = buildPackageWhere(it->select);
            const QString table = quotedIdentifier(it->select.table);
            try {
                // One statement removes the whole selection; on refusal it changed nothing.
                db::Statement(t, QStringLiteral("delete from ") + table + where.sql).execute(where.params);
            } catch (const Error& refused) {
                // The statement changed nothing; row by row names the row the database keeps.
                if (it->keyColumns.isEmpty())
                    throw importError(it->position->table, refused.message());
                // Rebuilds the delete row by row to name the first row the database refuses to
                // remove; if every single delete succeeds, the import continues with those rows
                // removed.
                QStringList keys;
                QStringList match;
                for (const QString& key : it->keyColumns) {
                    keys << quotedIdentifier(key);
                    match << quotedIdentifier(key) + QStringLiteral(" = ?");
                }
                // Reads the keys of all selected rows first and closes the cursor before deleting.
                db::Statement select(t, QStringLiteral("select %1 from %2%3").arg(keys.join(QStringLiteral(", ")), table, where.sql));
                std::vector<VarArray> rows;
                {
                    db::ResultSet found = select.open(where.params);
                    while (found.next())
                        rows.push_back(found.row());
                }
                // Deletes by the full primary key, one row per call.
                db::Statement remove(t, QStringLiteral("delete from %1 where %2").arg(table, match.join(QStringLiteral(" and "))));
                for (const VarArray& key : rows) {
                    try {
                        remove.execute(db::Params(key.begin(), key.end()));
                    } catch (const Error& row) {
                        throw Error(QStringLiteral("Fehler beim Import von „%1“, beim Löschen der vorhandenen Zeile (%2): %3\n%4")
                                        .arg(TableTitleOf(it->position->table), keyText(it->keyColumns, key), row.message(), NothingChanged));
                    }
                }
            }
        }
        // Every active table is logged, including those whose file brings no rows.
        for (PreparedTable& table : tables) {
            log(QStringLiteral("******** ") + TableTitleOf(table.position->table) + QStringLiteral(" **********"));
            if (table.rows.rows.empty())
                continue;
            log(QStringLiteral("    .... Importiere Datensätze ....."));
            db::Transaction& t = transaction(table.database);
            QStringList marks;
            // One placeholder per target column, in the order of columns and fileField.
            for (qsizetype i = 0; i < table.columns.size(); ++i)
                marks << QStringLiteral("?");
            std::unique_ptr<db::Statement> insert;
            try {
                // Prepared once per table; a preparation failure refuses the package with the
                // table's title.
                insert = std::make_unique<db::Statement>(t, QStringLiteral("insert into %1 (%2) values (%3)")
                                                                .arg(quotedIdentifier(table.select.table),
                                                                     table.columns.join(QStringLiteral(", ")),
                                                                     marks.join(QStringLiteral(", "))));
            } catch (const Error& e) {
                throw importError(table.position->table, e.message());
            }
            // Lives for this table's rows only; its destructor withdraws a pass before the next
            // table.
            ReadingCheckPass readings(t, table);
            const DefinitionCheck definitions(table);
            // Sized once; each row overwrites every parameter in column order from its file
            // fields.
            db::Params params(table.fileField.size());
            qint64 rowNumber = 0;
            for (const VarArray& row : table.rows.rows) {
                ++rowNumber;
                for (size_t i = 0; i < table.fileField.size(); ++i)
                    params[i] = row[size_t(table.fileField[i])];
                // Sets or withdraws the pass before this row's insert, so the trigger sees the
                // state that fits the row.
                readings.before(row);
                try {
                    // A refused report definition is caught below and reported like a refused
                    // insert, with the row number and key.
                    definitions.before(row);
                    insert->execute(params);
                } catch (const ValueTooLong& tooLong) {
                    // The database names no column for a value; the package's field is the column.
                    const auto column = size_t(tooLong.parameter());
                    // An index outside the columns keeps the database's message unchanged.
                    if (column >= table.fileField.size())
                        throw rowError(table, rowNumber, row, tooLong);
                    // Example: parameter 2 reads file field fileField[2], whose name then stands
                    // for the column in the message.
                    throw rowError(table, rowNumber, row,
                                   Error(tooLong.forField(table.rows.fields[size_t(table.fileField[column])].name)));
                } catch (const Error& refused) {
                    throw rowError(table, rowNumber, row, refused);
                }
                step();
            }
            // Reports the number of file rows, all of which were inserted.
            log(QStringLiteral("    .... %1 Datensätze importiert").arg(table.rows.rows.size()));
            // Only logs; unfit mandate references do not refuse the import.
            logUnfitMandates(t, table, log);
        }
        // Every row written must lie in its position's selection: a package names what it changes.
        RowsPerClub inserted;
        // After the deletes and inserts the selection must hold exactly the file's rows; example:
        // 10 inserted rows of which 2 lie outside the conditions give a count of 8, and the
        // package is refused.
        for (const PreparedTable& table : tables) {
            if (table.rows.rows.empty())
                continue;
            const BuiltCondition where = buildPackageWhere(table.select);
            db::Statement count(transaction(table.database),
                                QStringLiteral("select count(*) from ") + quotedIdentifier(table.select.table) + where.sql);
            db::ResultSet result = count.open(where.params);
            // A count query with no row counts as 0.
            const qint64 selected = result.next() ? result.value(0).toInt64() : 0;
            result.close();
            if (selected != qint64(table.rows.rows.size()))
                throw importError(table.position->table, QStringLiteral("das Paket enthält Zeilen außerhalb seines Select-Kommandos."));
            // Counts the written rows per club for the club checks below.
            if (table.clubRows) {
                for (const auto& [club, rows] : selectedRowsPerClub(transaction(table.database), table.select))
                    inserted[club].push_back({tableLabel(*table.position), rows});
            }
            // Moves the table's key sequence past the imported rows.
            SetKeySequencePastRows(transaction(table.database), table.database, table.select.table);
        }
        // Any change to a locked year's rows, found by comparing with the earlier record, refuses
        // the package, naming the table and the year.
        if (lockedYears) {
            if (const std::optional<LockedYearRows::Difference> changed = lockedYears->firstDifference(transaction(PackageDatabase::Bookkeeping)))
                throw importError(changed->table, QStringLiteral("das Geschäftsjahr %1 ist abgeschlossen, und das Paket bringt für "
                                                                 "dieses Jahr andere Zeilen, als diese Datenbank hat.")
                                                      .arg(changed->year));
        }
        // The rows brought belong to the clubs the package names; a package that names none may
        // delete rows only of the clubs it brings rows of.
        if (package.origin.known) {
            // With a known origin, every club that received rows must be one the package names.
            for (const auto& [key, rows] : inserted) {
                if (!package.origin.club(key))
                    throw Error(QStringLiteral("Das Paket enthält Daten des Vereins %1, den seine Angaben nicht nennen (%2).\n%3")
                                    .arg(clubTitle(clubsOf(transaction(PackageDatabase::Main), {key}).front()),
                                         rowsText(rows), NothingChanged));
            }
        } else {
            // Without origin, every club that lost rows must also have received rows from the
            // package.
            for (const auto& [key, rows] : deleted) {
                if (inserted.count(key) == 0)
                    throw Error(QStringLiteral("Das Paket würde Daten des Vereins %1 löschen, ohne Daten dieses Vereins "
                                               "zu enthalten (%2).\n%3")
                                    .arg(clubTitle(clubsOf(transaction(PackageDatabase::Main), {key}).front()),
                                         rowsText(rows), NothingChanged));
            }
        }
    } catch (const Error& refused) {
        // Logs the failure line and the message as one line, then rethrows; no transaction has
        // been committed.
        log(FailureLine);
        log(refused.message().split(u'\n', Qt::SkipEmptyParts).join(u' '));
        throw;
    }

    // Reached only when every check passed.
    log(QStringLiteral("    .... Schreibe Datensätze in Datenbank"));
    // Several databases commit together: a run killed between their commits is completed or
    // undone everywhere when the databases are next attached.
    std::vector<db::Transaction*> writing;
    // Includes every transaction the import opened, also those only used for checks.
    for (auto& [which, t] : transactions)
        writing.push_back(t.get());
    // Commits all databases together under the title built from the archive and its clubs,
    // reporting each step through commitStep.
    db::CommitTogether(writing, commitTitle, callbacks.commitStep);
    // The call with 0 and 0 tells the progress callback that the import has finished.
    if (callbacks.progress)
        callbacks.progress(0, 0);
}

} // namespace qel
