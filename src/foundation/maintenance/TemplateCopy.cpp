/*
 * Copies rows and report definitions from a template database into a working database. Template
 * rows are read in full through a separate read-only attach, then written with a Firebird UPDATE
 * OR INSERT statement. Identifiers are checked before they are put into SQL text. Report
 * definitions go into the database in one transaction and are written as .fr3 files only after it
 * commits. Progress goes as a percentage to an optional callback and ends with 0.
 */
#include "foundation/maintenance/TemplateCopy.h"

#include "foundation/db/DbError.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/Prompter.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace qel {

namespace {

// Table and column names reach this code from the program itself; anything else is refused
// before it could become part of a statement.
QString checkedIdentifier(const QString& name)
{
    // Accepts a letter followed by letters, digits, _ or $. For example, " status " becomes
    // STATUS, while "T-1" or an empty name throws.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    const QString trimmed = name.trimmed();
    if (!identifier.match(trimmed).hasMatch())
        throw Error(QStringLiteral("Ungültiger Tabellen- oder Spaltenname: %1").arg(name));
    return trimmed.toUpper();
}

QStringList checkedList(const QString& commaList)
{
    QStringList names;
    // SkipEmptyParts drops only empty parts, so blank ones as in "ID, ,KLASSE" are skipped by the
    // trim check, giving ID and KLASSE.
    for (const QString& part : commaList.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            names << checkedIdentifier(part);
    return names;
}

struct Rows {
    QStringList columns;
    std::vector<VarArray> values;
};

Rows readTemplateRows(const db::ConnectParams& templateDatabase, const QString& sql)
{
    Rows rows;
    try {
        // Its own attach to the template; it and the transaction end with the try block, after all
        // rows are in memory.
        db::Database source;
        source.attach(templateDatabase);
        db::Transaction transaction(source, db::Transaction::Mode::ReadOnly);
        db::Statement statement(transaction, sql);
        db::ResultSet result = statement.open();
        for (const auto& column : result.columns())
            rows.columns << column.name;
        while (result.next())
            rows.values.push_back(result.row());
    } catch (const DbError& e) {
        // Which database refused: the template, not the one being filled (a login may read
        // its own database and not the template beside it).
        throw e.withLead(QStringLiteral("Die Vorlagedatenbank %1 kann nicht gelesen werden.").arg(templateDatabase.database));
    }
    return rows;
}

} // namespace

int Copy_Template_Table(db::Transaction& target, const db::ConnectParams& templateDatabase, const QString& sourceTable,
                        const QString& destTable, const QString& matching, const QString& exceptFields,
                        const ProgressFn& progress)
{
    const QString source = checkedIdentifier(sourceTable);
    const QString dest = destTable.trimmed().isEmpty() ? source : checkedIdentifier(destTable);
    const QStringList matchColumns = checkedList(matching);
    const QStringList excluded = checkedList(exceptFields);

    const Rows rows = readTemplateRows(templateDatabase, QStringLiteral("select * from %1").arg(source));
    std::vector<int> kept;
    QStringList columns;
    for (int i = 0; i < rows.columns.size(); ++i) {
        // Compared in upper case, because checkedList upper-cases the excluded names.
        if (!excluded.contains(rows.columns[i].toUpper())) {
            kept.push_back(i);
            // Column names from the template are checked too, since they become part of the
            // statement text.
            columns << checkedIdentifier(rows.columns[i]);
        }
    }
    // With nothing to copy, or every column excluded, this returns 0 without preparing the
    // statement.
    if (rows.values.empty() || columns.isEmpty())
        return 0;

    QString sql = QStringLiteral("UPDATE OR INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(dest, columns.join(QLatin1Char(',')), QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
    // Without MATCHING, Firebird matches rows by the destination's primary key.
    if (!matchColumns.isEmpty())
        sql += QStringLiteral(" MATCHING (%1)").arg(matchColumns.join(QLatin1Char(',')));

    db::Statement upsert(target, sql);
    int done = 0;
    for (const VarArray& row : rows.values) {
        db::Params params;
        params.reserve(kept.size());
        for (int index : kept)
            params.push_back(row[size_t(index)]);
        upsert.execute(params);
        ++done;
        if (progress)
            progress(int(done * 100 / rows.values.size()));
    }
    if (progress)
        progress(0);
    return done;
}

int Copy_Template_Table(db::Database& target, const db::ConnectParams& templateDatabase, const QString& sourceTable,
                        const QString& destTable, const QString& matching, const QString& exceptFields,
                        const ProgressFn& progress)
{
    // Throws when not connected, while Copy_Template_FReports returns 0 in that case.
    if (!target.isConnected())
        throw Error(QStringLiteral("Ziel-DB nicht verbunden"));
    db::Transaction transaction(target);
    const int done = Copy_Template_Table(transaction, templateDatabase, sourceTable, destTable, matching, exceptFields, progress);
    // Reached only when every row went in; an exception skips the commit.
    transaction.commit();
    return done;
}

int Copy_Template_FReports(db::Database& main, const db::ConnectParams& mainTemplate, const QString& reportFolder,
                           const ProgressFn& progress)
{
    if (!main.isConnected())
        return 0;
    const Rows rows = readTemplateRows(mainTemplate, QStringLiteral(
        "select REPNAME, FILENAME, PROGMODUL, INFO, STAND, DEF from T_FR_REPORTS where LFD=0"));

    struct Written { QString fileName; QString definition; };
    std::vector<Written> files;
    {
        db::Transaction transaction(main);
        db::Statement write(transaction, QStringLiteral("select ID_REP from P_WRITE_FREPORT(?, ?, ?, ?)"));
        db::Statement update(transaction, QStringLiteral("update T_FR_REPORTS set STAND = ?, DEF = ? where ID_REP = ?"));
        for (const VarArray& row : rows.values) {
            db::ResultSet key = write.open({row[0], row[1], row[2], row[3]});
            // No row, or an id of 0 or less, skips the report: no update, no file and no progress
            // step.
            const qint64 id = key.next() ? key.value(0).toInt64() : 0;
            key.close();
            if (id <= 0)
                continue;
            update.execute({row[4], row[5], id});
            // The file name is FILENAME, or REPNAME when FILENAME is empty.
            files.push_back({row[1].toString().isEmpty() ? row[0].toString() : row[1].toString(), row[5].toString()});
            if (progress)
                progress(int(files.size() * 100 / rows.values.size()));
        }
        // Committed before any file is written; a later file error leaves the database updated and
        // the remaining files unwritten.
        transaction.commit();
    }
    // Files only once the database holds the definitions.
    for (const Written& file : files)
        Write_Reportfile(reportFolder, file.fileName, file.definition);
    if (progress)
        progress(0);
    return int(files.size());
}

void Write_Reportfile(const QString& reportFolder, const QString& fileName, const QString& definition)
{
    QString name = fileName;
    // Only names with no ".fr3" anywhere get the extension: "Rechnung  " becomes "Rechnung.fr3",
    // while "a.FR3" stays as it is.
    if (!name.contains(QStringLiteral(".fr3"), Qt::CaseInsensitive)) {
        while (name.endsWith(QLatin1Char(' ')))
            name.chop(1);
        name += QStringLiteral(".fr3");
    }
    // A name from the database never leaves the report folder.
    name = QFileInfo(name).fileName();
    QDir().mkpath(reportFolder);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file intact.
    QSaveFile file(QDir(reportFolder).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(definition.toUtf8()) < 0 || !file.commit())
        throw Error(QStringLiteral("Die Reportdatei %1 kann nicht geschrieben werden.").arg(file.fileName()));
}

bool SetTemplate_Accepted()
{
    // Only Yes continues; with no prompter installed, the fallback declines and this returns
    // false.
    return prompter().confirm(QStringLiteral(
        "Für die gewählte Tabelle werden die Daten aus den aktuellen Programmvorgaben übernommen.\n"
        "Eigene Ergänzungen und Änderungen werden dabei möglicherweise überschrieben\n"
        "oder ersetzt. Es kann auch zu doppelten Datensätzen kommen, wodurch Folgefehler\n"
        "hervorgerufen werden können.\n"
        "In jedem Fall sollten Sie vorher ein aktuelles Backup anfertigen,\n\n"
        " A C H T U N G !\n"
        "die betreffende Tabelle darf nicht geöffnet sein!\n\n"
        "Weiter mit der Übernahme?"));
}

} // namespace qel
