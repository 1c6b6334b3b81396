/*
 * Moves report definitions between the T_FR_REPORTS table and .fr3 files in a report folder, and
 * copies and renumbers rows of that table. Each database function opens its own transaction on the
 * given Database, except copyReportRow, which runs inside the caller's transaction so that the
 * copy commits or rolls back with the caller's other steps. Every file path is built through
 * reportFileName, so only the last path component of a stored name is ever used. In the loops,
 * each statement object is created once and reopened per row, and a result set is closed before
 * the next statement runs on the same transaction.
 */
#include "reports/ReportStore.h"

#include "foundation/core/Error.h"
#include "foundation/db/Database.h"
#include "foundation/db/Statement.h"
#include "foundation/db/StatementScope.h"
#include "foundation/db/Transaction.h"
#include "foundation/maintenance/TemplateCopy.h"
#include "reports/Report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qel::reports {

int reportKey(db::Database& database, const QString& reportName)
{
    // `owned` is declared before `result`, so whatever it holds is destroyed only after the result
    // set is.
    db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
    std::unique_ptr<db::Statement> owned;
    db::ResultSet result =
        db::statementIn(transaction, QStringLiteral("select ID from P_GET_ID_REP(?)"), owned).open({reportName.trimmed()});
    // Both "no row" and a key of zero or below come back as 0, so callers need to test only for 0.
    const int id = result.next() ? int(result.value(0).toInt64()) : 0;
    return id > 0 ? id : 0;
}

std::optional<StoredReport> readStoredReport(db::Database& database, int id)
{
    db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
    std::unique_ptr<db::Statement> owned;
    db::ResultSet result = db::statementIn(transaction,
        QStringLiteral("select ID_REP, REPNAME, FILENAME, DEF, LFD from T_FR_REPORTS where ID_REP = ?"), owned).open({id});
    // An unknown key gives nullopt rather than an empty StoredReport.
    if (!result.next())
        return std::nullopt;
    StoredReport row;
    row.id = int(result.value(0).toInt64());
    row.repName = result.value(1).toString();
    row.fileName = result.value(2).toString();
    row.definition = result.value(3).toString();
    row.lfd = int(result.value(4).toInt64());
    return row;
}

QString reportFileName(const QString& fileName)
{
    // fileName() keeps only the last path component, e.g. "../x/ABC" gives "ABC" and then
    // "ABC.fr3"; the case-insensitive test matches anywhere in the name, so "abc.FR3" and
    // "A.fr3.bak" stay unchanged.
    QString name = QFileInfo(fileName.trimmed()).fileName();
    if (!name.contains(QStringLiteral(".fr3"), Qt::CaseInsensitive))
        name += QStringLiteral(".fr3");
    return name;
}

QString normalizedReportFileName(const QString& typed)
{
    // Example: "rep/abc.fr3" becomes "ABC.FR3" and then "ABC"; everything from the first ".FR3" on
    // is cut, so "X.FR3.BAK" gives "X".
    QString name = QFileInfo(typed.trimmed()).fileName().toUpper();
    const int at = name.indexOf(QStringLiteral(".FR3"));
    if (at >= 0)
        name = name.left(at);
    return name;
}

int copyReportRow(db::Transaction& transaction, int id)
{
    // The new key is drawn before anything else, so a failing draw throws before any row is
    // written.
    db::Statement key(transaction, QStringLiteral("select ID from P_GETNEXT_ID_REP"));
    db::ResultSet keyResult = key.open();
    if (!keyResult.next())
        throw Error(QStringLiteral("Es konnte kein neuer Schlüssel gezogen werden."));
    const int newId = int(keyResult.value(0).toInt64());
    keyResult.close();
    db::Statement lfd(transaction, QStringLiteral(
        "select max(R.LFD) from T_FR_REPORTS R where R.REPNAME = (select S.REPNAME from T_FR_REPORTS S where S.ID_REP = ?)"));
    db::ResultSet lfdResult = lfd.open({id});
    const int next = (lfdResult.next() ? int(lfdResult.value(0).toInt64()) : 0) + 1;
    lfdResult.close();
    db::Statement insert(transaction, QStringLiteral(
        "insert into T_FR_REPORTS (ID_REP, LFD, REPNAME, FILENAME, PROGMODUL, INFO, AKTIV, STAND, DEF) "
        "select ?, ?, REPNAME, FILENAME, PROGMODUL, INFO, 0, STAND, DEF from T_FR_REPORTS where ID_REP = ?"));
    insert.execute({newId, next, id});
    return newId;
}

void renumberReportKeys(db::Database& database)
{
    db::Transaction transaction(database);
    std::vector<int> ids;
    {
        // All keys are collected first, and the block closes the listing before any update runs on
        // the transaction.
        db::Statement list(transaction, QStringLiteral("select ID_REP from T_FR_REPORTS order by ID_REP"));
        db::ResultSet rows = list.open();
        while (rows.next())
            ids.push_back(int(rows.value(0).toInt64()));
    }
    // Through negative keys, so that no new key meets an old one on the way.
    db::Statement update(transaction, QStringLiteral("update T_FR_REPORTS set ID_REP = ? where ID_REP = ?"));
    for (int id : ids)
        update.execute({-id, id});
    // With keys 3, 7, 9 the first pass gives -3, -7, -9 and this pass 1, 2, 3, keeping the order;
    // the negated keys stay free only while every existing key is positive.
    int number = 0;
    for (int id : ids)
        update.execute({++number, -id});
    // Nothing is committed unless both passes have run through.
    transaction.commit();
}

int readDefinitionsFromFiles(db::Database& database, const QList<int>& ids, const QString& folder, QStringList* missing,
                             QStringList* refused)
{
    db::Transaction transaction(database);
    db::Statement name(transaction, QStringLiteral("select REPNAME from T_FR_REPORTS where ID_REP = ?"));
    db::Statement update(transaction, QStringLiteral("update T_FR_REPORTS set DEF = ? where ID_REP = ?"));
    int done = 0;
    for (int id : ids) {
        // A key without a row is skipped silently and is named neither in `missing` nor in
        // `refused`.
        db::ResultSet row = name.open({id});
        if (!row.next())
            continue;
        const QString repName = row.value(0).toString().trimmed();
        row.close();
        // The file name comes from REPNAME, not from the FILENAME column.
        QFile file(QDir(folder).filePath(reportFileName(repName)));
        if (!file.open(QIODevice::ReadOnly)) {
            if (missing)
                *missing << file.fileName();
            continue;
        }
        const QString text = QString::fromUtf8(file.readAll());
        // Every seat prints from the stored rows: a definition the reader refuses stays out.
        try {
            // The parse only checks the text; its result is dropped, and the report name is passed
            // in upper case.
            Report::readDefinition(text, repName.toUpper());
        } catch (const Error& e) {
            if (refused)
                *refused << e.message();
            continue;
        }
        // The text is stored exactly as read from the file.
        update.execute({text, id});
        ++done;
    }
    // One commit for all rows: the accepted definitions are stored even when others were missing
    // or refused.
    transaction.commit();
    return done;
}

int writeDefinitionsToFiles(db::Database& database, const QList<int>& ids, const QString& folder)
{
    db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
    db::Statement row(transaction, QStringLiteral("select REPNAME, DEF from T_FR_REPORTS where ID_REP = ?"));
    int done = 0;
    for (int id : ids) {
        db::ResultSet result = row.open({id});
        if (!result.next())
            continue;
        const QString repName = result.value(0).toString().trimmed();
        const QString definition = result.value(1).toString();
        result.close();
        // The count grows once Write_Reportfile returns.
        Write_Reportfile(folder, reportFileName(repName), definition);
        ++done;
    }
    return done;
}

int copyShippedDefinitions(const QString& shippedFolder, const QString& reportFolder)
{
    const QDir source(shippedFolder);
    // A missing source folder returns 0 without creating the report folder.
    if (!source.exists())
        return 0;
    // The result of mkpath is not checked; if it fails, the copies below fail and are not counted.
    QDir().mkpath(reportFolder);
    int copied = 0;
    for (const QString& name : source.entryList({QStringLiteral("*.fr3")}, QDir::Files)) {
        const QString target = QDir(reportFolder).filePath(name);
        if (QFileInfo::exists(target))
            continue;
        // A failed copy is skipped uncounted; a copied file gets read and write for the owner and
        // read only for group and others, whatever the shipped file's permissions were.
        if (QFile::copy(source.filePath(name), target)) {
            QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
            ++copied;
        }
    }
    return copied;
}

} // namespace qel::reports
