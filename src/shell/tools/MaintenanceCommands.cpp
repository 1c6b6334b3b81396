/*
 * Carries out the maintenance menu commands as free functions over a ToolsEnvironment or a given
 * database. The commands cover version and status display, shutdown and restart of the main
 * database, structure adaption through the callbacks in env.structure, and showing or activating
 * inactive indices. They also delete personal settings, lock or delete bookkeeping years, and fill
 * tables from the template databases. Commands on the bookkeeping database get it from
 * env.bookkeeping.connected() and return without a message when that is null; the template copy
 * throws Error instead. Questions and messages go through prompter(), and long steps hold a
 * WaitCursor for their scope.
 */
#include "shell/tools/MaintenanceCommands.h"

#include "shell/tools/DatabaseStatus.h"
#include "shell/tools/IndexTools.h"
#include "shell/tools/ToolTables.h"

#include "bookkeeping/YearDeletion.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/catalogs/BankFile.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/db/DbError.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/grid/GridLayoutStore.h"
#include "foundation/maintenance/ShutdownOnline.h"
#include "foundation/maintenance/StructureHooks.h"
#include "foundation/maintenance/TemplateCopy.h"
#include "foundation/settings/Storage.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace qel {

namespace {

// Shown by the adaption commands when their target database is not connected.
const QString NotOpen = QStringLiteral("Datenbank nicht geöffnet!");
// Shown when the compare callback reports failure; the command goes on after the message.
const QString AdaptionFailed = QStringLiteral("Fehler bei Anpassung, versuchen Sie Backup/Restore");

// Builds the service-manager target from the connection settings (embedded mode, host, password).
// Shutdown, online and the status display all use it.
db::ServiceTarget serviceTarget(const ToolsEnvironment& env)
{
    const ConnectionSettings& c = env.state->conn;
    return SetCommonProperties(c.embedmode, c.SQLHost, c.DBPassword);
}

// Reads the engine version from the SYSTEM context. GetIBSQLResult gets the result column by its
// name V, so the alias in the query must stay.
QString engineVersion(db::Database& database)
{
    return GetIBSQLResult(database, QStringLiteral("V"),
                          QStringLiteral("SELECT rdb$get_context('SYSTEM', 'ENGINE_VERSION') as V from rdb$database"))
        .toString();
}

// Reads the structure date from T_DB_VERSION. It is used alike for the main, bookkeeping and
// template databases.
QString structureDate(db::Database& database)
{
    return GetIBSQLResult(database, QStringLiteral("DBVERSION"), QStringLiteral("select DBVERSION from T_DB_VERSION"))
        .toString();
}

// Looks the name up in RDB$RELATIONS within the caller's transaction. The result is true only when
// the count row comes back with at least one match.
bool tableExists(db::Transaction& transaction, const QString& table)
{
    db::Statement statement(transaction, QStringLiteral(
        "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = ?"));
    db::ResultSet rows = statement.open({table});
    return rows.next() && rows.value(0).toInt() > 0;
}

// Emits the data module's signal so that listeners follow the new usability of the main
// connection.
void reportMainConnection(const ToolsEnvironment& env, bool usable)
{
    emit env.dm->mainConnectionChanged(usable);
}

// Turns the connection name into the server-side path with ServerSidePath and locates fbstat. Both
// go, with the service target, to ShowDatabaseStatus.
void showStatus(const ToolsEnvironment& env, const QString& connectionName)
{
    DatabaseStatusRequest request;
    request.target = serviceTarget(env);
    request.database = ServerSidePath(connectionName);
    request.fbstat = FindFbstat();
    ShowDatabaseStatus(request);
}

// Fills TEMP first. TEMP is shown under its caption only when a showTable callback is set;
// otherwise it is filled but not shown.
void showInactive(const ToolsEnvironment& env, db::Database& database)
{
    CopyInactiveIndices(database, *env.temp);
    if (env.showTable)
        env.showTable(TempTableView{QStringLiteral("Inaktive Indizes"), QStringLiteral("TEMP"), {}});
}

// The returned lists are dropped, because ActivateInactiveIndices already shows each failure as it
// happens. The wait cursor covers the whole run.
void activate(const ToolsEnvironment& env, db::Database& database)
{
    WaitCursor wait;
    ActivateInactiveIndices(database, env.progress);
}

} // namespace

// --- Versions, shutdown, online ------------------------------------------------------------------

QString DatabaseVersionText(db::Database& main)
{
    // Both queries run on the main connection, so an error in either reaches the caller before any
    // text is built.
    return QStringLiteral("Dateiname: %1\nDatenbank-Version: %2\nSQL-Server-Version: %3")
        .arg(main.params().database, structureDate(main), engineVersion(main));
}

void ShowDatabaseVersion(db::Database& main)
{
    // Returns silently when disconnected, since the version queries need the connection.
    if (!main.isConnected())
        return;
    prompter().information(DatabaseVersionText(main));
}

bool ShutDownMainDatabase(const ToolsEnvironment& env)
{
    db::Database& main = env.dm->IB();
    {
        // The wait cursor is scoped to the shutdown call alone and is gone before the signal is
        // emitted.
        WaitCursor wait;
        ShutDown(main, serviceTarget(env));
    }
    // Usability is read back from the connection after the service call rather than assumed. The
    // same value is both signalled and returned.
    const bool usable = main.isUsable();
    reportMainConnection(env, usable);
    return usable;
}

bool BringMainDatabaseOnline(const ToolsEnvironment& env)
{
    db::Database& main = env.dm->IB();
    // Unlike shutdown, a failing online switch is caught. The indicator then gets the real state
    // before the error is rethrown to the menu.
    try {
        WaitCursor wait;
        BringOnline(main, serviceTarget(env));
    } catch (...) {
        reportMainConnection(env, main.isUsable());
        throw;
    }
    const bool usable = main.isUsable();
    reportMainConnection(env, usable);
    return usable;
}

// --- Structure adaption on demand -----------------------------------------------------------------

void AdaptMainStructure(const ToolsEnvironment& env)
{
    db::Database& main = env.dm->IB();
    if (!main.isConnected()) {
        prompter().error(NotOpen);
        return;
    }
    const DatabaseNames& names = env.state->names;
    // The compare callback is optional; without it the adaption is skipped but P_UPDATE_DB still
    // runs. Both version arguments are the program version. The letter passed differs per
    // database: S here, O for objects, F for bookkeeping.
    if (env.structure.compareDatabasesOK
        && !env.structure.compareDatabasesOK(names.SDB_T_DATABASE_NAME, names.SDB_DATABASE_NAME, ProgramVersionText,
                                             ProgramVersionText, QStringLiteral("S")))
        prompter().error(AdaptionFailed);
    // The data updates follow every adaption; without a connection there is nothing to update.
    if (main.isConnected())
        ExecuteIBSQL(main, QStringLiteral("execute procedure P_UPDATE_DB(?)"), {MainStructureDate});
}

void AdaptObjectsStructure(const ToolsEnvironment& env)
{
    // Checks the objects database through ODB(). Unlike the main adaption, no data update
    // procedure follows.
    if (!env.dm->ODB().isConnected()) {
        prompter().error(NotOpen);
        return;
    }
    const DatabaseNames& names = env.state->names;
    if (env.structure.compareDatabasesOK
        && !env.structure.compareDatabasesOK(names.OBJ_T_DATABASE_NAME, names.OBJ_DATABASE_NAME, ProgramVersionText,
                                             ProgramVersionText, QStringLiteral("O")))
        prompter().error(AdaptionFailed);
}

void AdaptBookkeepingStructure(const ToolsEnvironment& env)
{
    db::Database* fibu = env.bookkeeping.connected();
    if (!fibu)
        return;
    const QString file = fibu->params().database;
    // Without a checkDBVersion callback the result is empty, which is not "A", so the command ends
    // at the next test.
    const QString result = env.structure.checkDBVersion
        ? env.structure.checkDBVersion(QStringLiteral("F"), file, BookkeepingStructureDate)
        : QString();
    // Only the answer "A" leads on to the question whether to adapt a database that is already
    // current. Any other answer ends the command silently.
    if (result != QLatin1String("A"))
        return;
    if (!prompter().confirm(QStringLiteral("DB aktuell.\nTrotzdem anpassen?")))
        return;
    // Compares the bookkeeping template with the connected file itself, passing the bookkeeping
    // structure date and an empty second version.
    if (env.structure.compareDatabasesOK
        && !env.structure.compareDatabasesOK(env.state->names.FIBU_T_DATABASE_NAME, file, BookkeepingStructureDate, QString(),
                                             QStringLiteral("F")))
        prompter().error(AdaptionFailed);
}

// --- Status and indices ---------------------------------------------------------------------------

void ShowMainDatabaseStatus(const ToolsEnvironment& env)
{
    showStatus(env, env.state->names.SDB_DATABASE_NAME);
}

void ShowObjectsDatabaseStatus(const ToolsEnvironment& env)
{
    showStatus(env, env.state->names.OBJ_DATABASE_NAME);
}

void ShowBookkeepingDatabaseStatus(const ToolsEnvironment& env)
{
    // Uses the connected bookkeeping file's own path, not a configured name.
    if (db::Database* fibu = env.bookkeeping.connected())
        showStatus(env, fibu->params().database);
}

void ShowInactiveMainIndices(const ToolsEnvironment& env)
{
    showInactive(env, env.dm->IB());
}

void ActivateMainIndices(const ToolsEnvironment& env)
{
    activate(env, env.dm->IB());
}

void ShowInactiveBookkeepingIndices(const ToolsEnvironment& env)
{
    if (db::Database* fibu = env.bookkeeping.connected())
        showInactive(env, *fibu);
}

void ActivateBookkeepingIndices(const ToolsEnvironment& env)
{
    if (db::Database* fibu = env.bookkeeping.connected())
        activate(env, *fibu);
}

// --- Personal settings ----------------------------------------------------------------------------

bool DeleteGridSettings(db::Database& main, const QString& currentUser)
{
    // Declining returns false before any transaction starts.
    if (!prompter().confirm(QStringLiteral(
            "Hiermit löschen Sie alle individuellen Einstellungen von\n"
            "Tabellengittern. Benutzen Sie diese Funktion nur, wenn Sie\n"
            "auf einzelne Tabellen nicht mehr zugreifen können.\n"
            "Einstellungen löschen?")))
        return false;
    // The layouts live among the user's per-user values, beside the last member, the last
    // club and the like: only the layout rows go.
    return UnitOfWork::runReported(main, [&](db::Transaction& transaction) {
        // Both deletes run in the one transaction that runReported supplies, so the SQL rows and
        // the stored layouts go together. The boolean from runReported becomes the command's
        // result.
        db::Statement(transaction, QStringLiteral("delete from T_USR_GRIDS where USERNAME = ?")).execute({currentUser});
        DeleteStoredGridLayouts(transaction, currentUser);
    });
}

bool DeleteIndividualSettings(const ToolsEnvironment& env)
{
    // The file named in the question comes from env.vars when it is present, otherwise from the
    // state's user settings file.
    const QString file = env.vars ? env.vars->UserFile() : env.state->userSettingsFile();
    if (!prompter().confirm(QStringLiteral(
            "Führen Sie diese Funktion nur aus, wenn die Datenbankzugriffe\n"
            "trotz korrekter Einstellungen bzw. Neuinstallation\n"
            "nicht mehr funktionieren!\n"
            "Es werden alle individuellen Einstellungen gelöscht!\n"
            "(Datei: %1) \n"
            "Das Programm muss dann neu gestartet werden!\n"
            "Weiter mit löschen?").arg(file)))
        return false;
    // Only a flag is set here; the deletion itself is left to whatever reads DeleteIni. Without a
    // closeMainWindow callback the window stays open.
    env.state->DeleteIni = true;
    if (env.closeMainWindow)
        env.closeMainWindow();
    return true;
}

// --- Structure descriptions -----------------------------------------------------------------------

QString StructureDescriptionFile(StructureDescription which, const QString& installDir)
{
    // Adds one slash unless the folder already ends with one. For example, "/opt/q" gives
    // "/opt/q/DB_Info/index.html", and an empty folder gives the relative "DB_Info/index.html".
    QString folder = installDir;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    switch (which) {
    case StructureDescription::Main: return folder + QStringLiteral("DB_Info/index.html");
    case StructureDescription::Bookkeeping: return folder + QStringLiteral("FIBUDB_Info/index.html");
    case StructureDescription::Objects: return folder + QStringLiteral("ODB_Info/index.html");
    }
    // Reached only for a value outside the enum.
    return {};
}

void OpenStructureDescription(StructureDescription which, const QString& installDir,
                              const std::function<bool(const QString&)>& open)
{
    const QString file = StructureDescriptionFile(which, installDir);
    // Checked first so that a missing file gets its own message rather than the open-failure one.
    if (!QFileInfo::exists(file)) {
        prompter().error(QStringLiteral("Beschreibung nicht gefunden"));
        return;
    }
    // An empty open callback falls back to the prompter's document opener.
    const bool opened = open ? open(file) : prompter().openDocument(file);
    if (!opened)
        prompter().error(QStringLiteral("Beschreibung kann nicht geöffnet werden"));
}

// --- Bookkeeping years ----------------------------------------------------------------------------

int LockedBookkeepingYear(db::Database& bookkeeping, int client)
{
    // The highest locked year is the lock, because locking a year also covers all earlier ones.
    // Only the maximum for the client matters.
    return GetIBSQLResult(bookkeeping, QStringLiteral("JAHR"),
                          QStringLiteral("select max(JAHR) as JAHR from T_JAHRABSCHLUSS where ID_MANDANT = ?"), {client})
        .toInt();
}

void ShowLockedYear(int client, int lockedYear)
{
    // A negative client means none is selected. That check comes before the year, whose value is
    // then ignored.
    if (client < 0)
        prompter().error(QStringLiteral("Bitte vorher Mandant (Verein/Verband) auswählen"));
    else if (lockedYear > 0)
        prompter().information(QStringLiteral("Geschäftsjahre bis einschließlich %1 sind gesperrt").arg(lockedYear));
    else
        prompter().information(QStringLiteral("Bisher keine Sperre"));
}

void ShowLastLockedYear(const ToolsEnvironment& env)
{
    db::Database* fibu = env.bookkeeping.connected();
    if (!fibu)
        return;
    // Without a client callback, -1 stands for "no client", and the lock query is skipped for it.
    const int client = env.bookkeeping.client ? env.bookkeeping.client() : -1;
    ShowLockedYear(client, client < 0 ? 0 : LockedBookkeepingYear(*fibu, client));
}

bool LockBookkeepingYear(db::Database& bookkeeping, int client)
{
    if (!prompter().confirm(QStringLiteral(
            "Wenn Sie ein Geschäftsjahr abschließen,\n"
            "können keine Buchungen in diesem Jahr mehr gemacht werden!\n"
            "Frühere Jahre werden dadurch ebenfalls ebenfalls gesperrt.\n"
            "Weiter?")))
        return false;
    // Cancelling the input yields no value and ends the command with nothing written.
    const std::optional<QString> input = prompter().askText(QStringLiteral("Bitte zu sperrendes Jahr eingeben!"), QString(),
                                                            QStringLiteral("Abzuschließendes Geschäftsjahr"));
    if (!input)
        return false;
    // Allowing 1 to 9 digits keeps the number inside int range, so toInt cannot overflow. With the
    // > 0 test, "2023" and " 2023 " (after trimming) are accepted; "0", "-1" and "20a3" are
    // rejected.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
    const QString text = input->trimmed();
    if (!digits.match(text).hasMatch() || text.toInt() <= 0)
        return false;
    // Matching on both columns makes locking the same year twice update the existing row instead
    // of adding a duplicate.
    ExecuteIBSQL(bookkeeping, QStringLiteral("UPDATE OR INSERT INTO T_JAHRABSCHLUSS (ID_MANDANT, JAHR) VALUES (?, ?) "
                                             "MATCHING (ID_MANDANT, JAHR)"),
                 {client, text.toInt()});
    return true;
}

bool LockBookkeepingYear(const ToolsEnvironment& env)
{
    db::Database* fibu = env.bookkeeping.connected();
    if (!fibu)
        return false;
    const int client = env.bookkeeping.client ? env.bookkeeping.client() : -1;
    if (client < 0) {
        prompter().error(QStringLiteral("Bitte vorher Mandant (Verein/Verband) auswählen"));
        return false;
    }
    return LockBookkeepingYear(*fibu, client);
}

qint64 DeleteBookkeepingData(db::Database& bookkeeping, const QString& yearText, const QString& subject)
{
    bool isNumber = false;
    // Checks the trimmed text as a number; a non-number ends with -1 before the question is asked.
    const int year = yearText.trimmed().toInt(&isNumber);
    if (!isNumber) {
        prompter().error(QStringLiteral("Geschäftsjahr?"));
        return -1;
    }
    if (!prompter().confirm(QStringLiteral("Es werden alle Buchhaltungsdaten des %1 für das \nGeschäftsjahr %2 und aller "
                                           "Folgejahre(!!) gelöscht!\nWeiter?").arg(subject).arg(year)))
        return -1;
    // All of it or nothing: a year half deleted would leave bookings without their accounts.
    static const QStringList tables{
        QStringLiteral("T_BUCHUNG"), QStringLiteral("T_ANLAGEN"), QStringLiteral("T_KONTEN"), QStringLiteral("T_KONTENGR"),
        QStringLiteral("T_BUCHSTAPEL"), QStringLiteral("T_BELEGNR"), QStringLiteral("T_JAHRABSCHLUSS")};
    WaitCursor wait;
    qint64 deleted = 0;
    // One transaction covers all tables and is committed only after the last delete. An error
    // thrown partway leaves it uncommitted.
    db::Transaction transaction(bookkeeping);
    // Called on this same transaction before the first delete, so it applies to the statements
    // that follow.
    AllowDeletingBookkeepingYears(transaction);
    for (const QString& table : tables) {
        // Tables missing from this bookkeeping database are skipped rather than failing the whole
        // deletion.
        if (!tableExists(transaction, table))
            continue;
        // The table name comes from the fixed list; only the year is a parameter. For example,
        // year 2020 deletes 2020, 2021 and every later year.
        db::Statement statement(transaction, QStringLiteral("delete from %1 where JAHR >= ?").arg(table));
        statement.execute({year});
        // Affected rows are summed across the tables: 5 bookings and 2 accounts give 7.
        deleted += statement.rowsAffected();
    }
    transaction.commit();
    return deleted;
}

qint64 DeleteBookkeepingData(const ToolsEnvironment& env, const QString& yearText)
{
    bool isNumber = false;
    // Also checked here, so that neither the connection lookup nor the club query runs for a bad
    // year.
    yearText.trimmed().toInt(&isNumber);
    if (!isNumber) {
        prompter().error(QStringLiteral("Geschäftsjahr?"));
        return -1;
    }
    db::Database* fibu = env.bookkeeping.connected();
    if (!fibu)
        return -1;
    // Fills the question's wording: "Verbandes" for a federation, otherwise "Vereins " plus the
    // club name read from the main database.
    QString subject = QStringLiteral("Verbandes");
    if (!env.state->vVerband) {
        const QString club = GetIBSQLResult(env.dm->IB(), QStringLiteral("VEREIN"),
                                            QStringLiteral("select VEREIN from T_VEREINE where ID_VE = ?"), {env.state->pID_VE})
                                 .toString();
        subject = QStringLiteral("Vereins ") + club;
    }
    return DeleteBookkeepingData(*fibu, yearText, subject);
}

QString BookkeepingVersionText(db::Database& bookkeeping, const QString& file, const db::ConnectParams& templ)
{
    QString templateVersion;
    {
        // The template is attached inside a block of its own, so its Database object ends before
        // the text is built.
        db::Database templateDb;
        templateDb.attach(templ);
        templateVersion = structureDate(templateDb);
    }
    return QStringLiteral("Aktuelle FIBU-DB:\nDateiname: %1\nDatenbank-Version: %2\nTemplate-Dateiname: %3\n"
                          "Template-Version: %4\nSQL-Server-Version: %5")
        .arg(file, structureDate(bookkeeping), templ.database, templateVersion, engineVersion(bookkeeping));
}

void ShowBookkeepingVersion(const ToolsEnvironment& env)
{
    db::Database* fibu = env.bookkeeping.connected();
    if (!fibu)
        return;
    prompter().information(BookkeepingVersionText(*fibu, fibu->params().database, BookkeepingTemplateParams(env)));
}

// --- Template data --------------------------------------------------------------------------------

db::ConnectParams MainTemplateParams(const ToolsEnvironment& env)
{
    // Only the file name is set here; Set_DB_Params completes the remaining connection parameters.
    db::ConnectParams params;
    params.database = env.state->names.SDB_T_DATABASE_NAME;
    env.dm->Set_DB_Params(params);
    return params;
}

db::ConnectParams BookkeepingTemplateParams(const ToolsEnvironment& env)
{
    db::ConnectParams params;
    params.database = env.state->names.FIBU_T_DATABASE_NAME;
    env.dm->Set_DB_Params(params);
    return params;
}

QList<TemplateData> TemplateDataEntries()
{
    // This order is the submenu's order; TemplateDataCaption gives the caption for each entry.
    return {TemplateData::Orte, TemplateData::Banken, TemplateData::Anreden, TemplateData::Flurstuecksklassen,
            TemplateData::Wahlfunktionen, TemplateData::Sonderfunktionen, TemplateData::Auszeichnungen,
            TemplateData::FReportDateien, TemplateData::XmlPakete, TemplateData::SqlStatements,
            TemplateData::Laubenversicherung, TemplateData::Eichfristen, TemplateData::Mitgliederstatus,
            TemplateData::Kostenarten, TemplateData::Kontenrahmen, TemplateData::EalListen};
}

QString TemplateDataCaption(TemplateData entry)
{
    switch (entry) {
    case TemplateData::Orte: return QStringLiteral("Orte");
    case TemplateData::Banken: return QStringLiteral("Banken");
    case TemplateData::Anreden: return QStringLiteral("Anreden");
    case TemplateData::Flurstuecksklassen: return QStringLiteral("Flurstücksklassen");
    case TemplateData::Wahlfunktionen: return QStringLiteral("Wahlfunktionen");
    case TemplateData::Sonderfunktionen: return QStringLiteral("Sonderfunktionen");
    case TemplateData::Auszeichnungen: return QStringLiteral("Auszeichnungen");
    case TemplateData::FReportDateien: return QStringLiteral("FReport-Dateien");
    case TemplateData::XmlPakete: return QStringLiteral("XML-Pakete");
    case TemplateData::SqlStatements: return QStringLiteral("SQL-Statements");
    case TemplateData::Laubenversicherung: return QStringLiteral("Einfache Laubenversicherung");
    case TemplateData::Eichfristen: return QStringLiteral("Eichfristen f. Zähler");
    case TemplateData::Mitgliederstatus: return QStringLiteral("Mitgliederstatus");
    case TemplateData::Kostenarten: return QStringLiteral("Kostenarten");
    case TemplateData::Kontenrahmen: return QStringLiteral("Vorgaben Kontenrahmen");
    case TemplateData::EalListen: return QStringLiteral("EAL-Listendefinitionen");
    }
    return {};
}

bool FillFromTemplate(TemplateData entry, const ToolsEnvironment& env)
{
    // Asks first. Declining returns false before any wait cursor or connection is used.
    if (!SetTemplate_Accepted())
        return false;
    WaitCursor wait;
    db::Database& main = env.dm->IB();
    const db::ConnectParams mainTemplate = MainTemplateParams(env);
    const ProgressFn progress = env.progress;
    // Copies one table from the main template into the main database. The optional matching
    // columns are passed on to Copy_Template_Table.
    auto copyMain = [&](const QString& table, const QString& matching = {}) {
        Copy_Template_Table(main, mainTemplate, table, {}, matching, {}, progress);
    };
    // Looks up the bookkeeping connection at each call and picks the federation or the club table
    // by vVerband. With no connection it throws Error, which reaches the menu.
    auto copyBookkeeping = [&](const QString& federationTable, const QString& clubTable, const QString& matching = {}) {
        db::Database* fibu = env.bookkeeping.connected();
        if (!fibu)
            throw Error(QStringLiteral("Ziel-DB nicht verbunden"));
        Copy_Template_Table(*fibu, BookkeepingTemplateParams(env), env.state->vVerband ? federationTable : clubTable, {},
                            matching, {}, progress);
    };

    switch (entry) {
    // Neither catalog has a key: places are matched by code and name, the banks replaced whole.
    case TemplateData::Orte: copyMain(QStringLiteral("T_ORTE"), QStringLiteral("PLZ,ORT")); break;
    case TemplateData::Banken: {
        // A template without banks leaves the user's as they are.
        db::Database source;
        // The template is attached only to count its banks and is detached before the reset.
        source.attach(mainTemplate);
        const bool shipped = GetIBSQLResult(source, QStringLiteral("N"), QStringLiteral("select count(*) as N from T_BANKEN")).toInt() > 0;
        source.detach();
        if (shipped)
            ResetBanksFromTemplate(main, mainTemplate);
        break;
    }
    case TemplateData::Anreden: copyMain(QStringLiteral("T_ANREDEN")); break;
    case TemplateData::Flurstuecksklassen: copyMain(QStringLiteral("T_KLASS_FLURST"), QStringLiteral("KLASSE")); break;
    case TemplateData::Wahlfunktionen: copyMain(QStringLiteral("T_WFUNKTIONEN")); break;
    case TemplateData::Sonderfunktionen: copyMain(QStringLiteral("T_SOFUNKTIONEN")); break;
    case TemplateData::Auszeichnungen: copyMain(QStringLiteral("T_AUSZEICHNUNG")); break;
    case TemplateData::FReportDateien:
        // The F-Report copy needs the connection; false here is the "nothing copied" result.
        if (!main.isConnected())
            return false;
        Copy_Template_FReports(main, mainTemplate, env.state->paths.F_ReportPath, progress);
        break;
    case TemplateData::XmlPakete:
        // The header table is copied before the positions.
        copyMain(QStringLiteral("T_XML_PK_KOPF"));
        copyMain(QStringLiteral("T_XML_PK_POS"));
        break;
    case TemplateData::SqlStatements: copyMain(QStringLiteral("T_SQL_STATEMENTS")); break;
    case TemplateData::Laubenversicherung: {
        // Emptied and filled again in one step: a failed copy leaves the old scale.
        db::Transaction transaction(main);
        db::Statement(transaction, QStringLiteral("delete from T_LAUBENVER_PRSTAFFEL_TEMPLATE")).execute();
        // This overload takes the transaction rather than the database, so the delete and the copy
        // are committed together.
        Copy_Template_Table(transaction, mainTemplate, QStringLiteral("T_LAUBENVER_PRSTAFFEL_TEMPLATE"), {}, {}, {}, progress);
        transaction.commit();
        break;
    }
    case TemplateData::Eichfristen: copyMain(QStringLiteral("T_ZAEHLER_KLASSE")); break;
    case TemplateData::Mitgliederstatus: {
        // Switched off in a statement of its own before the copy starts.
        ExecuteIBSQL(main, QStringLiteral("ALTER TRIGGER T_STATUS_BU INACTIVE"));
        // The trigger comes back also when the copy fails.
        struct Reactivate {
            db::Database& db;
            ~Reactivate()
            {
                // Errors on reactivation are swallowed so that the destructor does not throw while
                // unwinding from a failed copy.
                try {
                    ExecuteIBSQL(db, QStringLiteral("ALTER TRIGGER T_STATUS_BU ACTIVE"));
                } catch (const Error&) {
                }
            }
        } reactivate{main};
        copyMain(QStringLiteral("T_STATUS"));
        break;
    }
    case TemplateData::Kostenarten: copyMain(QStringLiteral("T_KOST_ART")); break;
    case TemplateData::Kontenrahmen:
        // Account groups, matched by GRUPPE, are copied before the accounts.
        copyBookkeeping(QStringLiteral("T_VB_KONTENGR"), QStringLiteral("T_VE_KONTENGR"), QStringLiteral("GRUPPE"));
        copyBookkeeping(QStringLiteral("T_VB_KONTEN"), QStringLiteral("T_VE_KONTEN"));
        break;
    case TemplateData::EalListen:
        copyBookkeeping(QStringLiteral("T_VB_EAL_K"), QStringLiteral("T_VE_EAL_K"));
        copyBookkeeping(QStringLiteral("T_VB_EAL_POS"), QStringLiteral("T_VE_EAL_POS"));
        break;
    }
    return true;
}

} // namespace qel
