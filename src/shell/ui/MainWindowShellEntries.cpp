/*
 * Wires the main window's commands, child windows and dialog callbacks to the tool and option
 * code. RegisterShellEntries creates one Shared object, and every registered lambda holds it
 * through a shared_ptr, so it lives as long as the registrations. Commands call
 * Shared::environment when they run, so they see the main window's current state rather than the
 * state at registration. Which bookkeeping and structure commands exist is decided once, at
 * registration, from whether a bookkeeping connect function and checkDBVersion are present.
 */
#include "shell/ui/MainWindowShellEntries.h"

#include "shell/mainwindow/MainMenu.h"
#include "shell/mainwindow/StartupSequence.h"
#include "shell/options/OptionsHost.h"
#include "shell/options/Passwords.h"
#include "shell/tools/EmptyDatabase.h"
#include "shell/tools/MaintenanceCommands.h"
#include "shell/tools/ProgramParameters.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/OptionsDialog.h"
#include "shell/ui/PasswordDialogs.h"
#include "shell/ui/tools/TAboutBox.h"
#include "shell/ui/tools/TfDataDelete.h"
#include "shell/ui/tools/TfDatDlg.h"
#include "shell/ui/tools/TfLandeswahl.h"
#include "shell/ui/tools/TfParameter.h"
#include "shell/ui/tools/TfSQLMonitor.h"
#include "shell/ui/tools/TfSQLStatements.h"
#include "shell/ui/tools/TfTabAccess.h"
#include "shell/ui/tools/TfTextEditor.h"
#include "shell/ui/tools/ToolTableView.h"

#include "foundation/data/MainDataModule.h"
#include "foundation/grid/GridLayoutStore.h"
#include "foundation/widgets/dialogs/TfVonBisDlg.h"
#include "foundation/unitab/ui/TfUniTab2.h"
#include "foundation/unitab/ui/TfUnitabIBEditor.h"

#include <QDateEdit>
#include <QDir>
#include <QMdiSubWindow>
#include <QTimer>

#include <memory>

namespace qel {

namespace {

// What the settings dialog changes at once in the main window.
class MainOptionsHost final : public OptionsHost {
public:
    // The settings dialog calls these to apply changes at once. Form factor and hint time are
    // accepted but not applied here.
    explicit MainOptionsHost(TfMain& main) : m_main(main) {}

    void setTableAccessVisible(bool visible) override { m_main.setMenuEntryVisible(MenuIds::TableAccess, visible); }
    void setExportDir(const QString& folder) override { m_main.setExportDir(folder); }
    void setFormFactor(int) override {} // forms read it when they are created
    void setHintHideTime(int) override {}
    // Without a startup sequence nothing happens. An enabled timer with a positive interval is
    // (re)started; anything else stops it, so enabled with 0 ms stops the timer.
    void setMailTimer(bool enabled, int milliseconds) override
    {
        if (!m_main.startup())
            return;
        QTimer& timer = m_main.startup()->mailTimer();
        if (enabled && milliseconds > 0)
            timer.start(milliseconds);
        else
            timer.stop();
    }

private:
    TfMain& m_main;
};

// The long-lived parts the registered commands share.
struct Shared {
    explicit Shared(TfMain& m) : main(m), host(m) {}

    // Built on every call, with pointers into the main window's state. The layout store is made on
    // the first call that finds a data module, and a call without one leaves it null so a later
    // call can retry. closeMainWindow queues the close on a zero timer, so the running command
    // finishes first.
    ToolsEnvironment environment()
    {
        ToolsEnvironment env;
        env.state = &main.state();
        env.dm = main.dm();
        env.temp = main.adbs();
        env.vars = &main.Vars();
        if (!layouts && main.dm())
            layouts = std::make_unique<DbGridLayoutStore>(main.dm()->IB());
        env.layouts = layouts.get();
        env.bookkeeping = bookkeeping;
        if (main.checkDBVersion())
            env.structure.checkDBVersion = main.checkDBVersion();
        if (main.compareDatabasesOK())
            env.structure.compareDatabasesOK = main.compareDatabasesOK();
        if (uniTab)
            env.showTable = UniTabTableShower(*uniTab, {});
        env.progress = [this](int percent) { main.SetPercent(percent, 100); };
        env.closeMainWindow = [this] { QTimer::singleShot(0, &main, &QWidget::close); };
        return env;
    }

    TfMain& main;
    MainOptionsHost host;
    std::unique_ptr<DbGridLayoutStore> layouts;
    BookkeepingAccess bookkeeping;
    // Stays null when no universal table window was handed in; environment then sets no showTable.
    TfUniTab2* uniTab = nullptr;
};

// The text editor child window of the main window (one, reused).
TfTextEditor* textEditor(TfMain& main)
{
    if (auto* open = qobject_cast<TfTextEditor*>(main.GetPtrToForm(QStringLiteral("TfTextEditor"))))
        return open;
    auto* editor = new TfTextEditor;
    main.addChildWindow(QStringLiteral("TfTextEditor"), editor);
    return editor;
}

// command wraps each tool so the environment is built when the menu entry runs. It copies shared
// into the registration, which keeps Shared alive.
void registerTools(TfMain& main, const std::shared_ptr<Shared>& shared)
{
    auto command = [&main, shared](const QString& key, std::function<void(const ToolsEnvironment&)> work) {
        main.registerCommand(key, [shared, work = std::move(work)]() { work(shared->environment()); });
    };
    command(QStringLiteral("cmd:DBVersion"), [](const ToolsEnvironment& env) { ShowDatabaseVersion(env.dm->IB()); });
    command(QStringLiteral("cmd:DBHerunterfahren"),
            [&main](const ToolsEnvironment& env) { main.setDatabaseLamp(ShutDownMainDatabase(env)); });
    command(QStringLiteral("cmd:DBHochfahren"),
            [&main](const ToolsEnvironment& env) { main.setDatabaseLamp(BringMainDatabaseOnline(env)); });
    command(QStringLiteral("cmd:AlteDatenLoeschen"), [&main](const ToolsEnvironment& env) { ShowDataDelete(env, &main); });
    command(QStringLiteral("cmd:LeereDatenbank"), [](const ToolsEnvironment& env) { CreateEmptyDatabase(env); });
    command(QStringLiteral("cmd:DBStatusS"), [](const ToolsEnvironment& env) { ShowMainDatabaseStatus(env); });
    command(QStringLiteral("cmd:DBStatusO"), [](const ToolsEnvironment& env) { ShowObjectsDatabaseStatus(env); });
    command(MenuIds::TableAccess, [&main](const ToolsEnvironment& env) { ShowTableAccess(env, &main); });
    command(QStringLiteral("cmd:InaktiveIdx"), [](const ToolsEnvironment& env) { ShowInactiveMainIndices(env); });
    command(QStringLiteral("cmd:IdxAktivieren"), [](const ToolsEnvironment& env) { ActivateMainIndices(env); });
    command(QStringLiteral("cmd:GittereinstellungenLoeschen"), [](const ToolsEnvironment& env) {
        DeleteGridSettings(env.dm->IB(), env.state->CurrentUser);
    });
    command(QStringLiteral("cmd:IndividuelleEinstellungenLoeschen"),
            [](const ToolsEnvironment& env) { DeleteIndividualSettings(env); });
    const std::pair<QString, StructureDescription> descriptions[] = {
        {QStringLiteral("cmd:DBInfoS"), StructureDescription::Main},
        {QStringLiteral("cmd:DBInfoF"), StructureDescription::Bookkeeping},
        {QStringLiteral("cmd:DBInfoO"), StructureDescription::Objects},
    };
    for (const auto& [key, which] : descriptions) {
        // Structured bindings cannot be captured by a lambda before C++20, hence the copy into w;
        // the same applies to e below.
        const StructureDescription w = which;
        command(key, [w](const ToolsEnvironment& env) { OpenStructureDescription(w, env.state->paths.InstallDir); });
    }
    if (main.checkDBVersion()) {
        command(QStringLiteral("cmd:StrukturanpassungS"), [](const ToolsEnvironment& env) { AdaptMainStructure(env); });
        command(QStringLiteral("cmd:StrukturanpassungO"), [](const ToolsEnvironment& env) { AdaptObjectsStructure(env); });
    }

    // "Datenbank mit Vorgabewerten füllen...": the main database's catalogs; the two of the
    // bookkeeping with the bookkeeping.
    const std::pair<QString, TemplateData> templates[] = {
        {QStringLiteral("template:T_ORTE"), TemplateData::Orte},
        {QStringLiteral("template:T_BANKEN"), TemplateData::Banken},
        {QStringLiteral("template:T_ANREDEN"), TemplateData::Anreden},
        {QStringLiteral("template:T_KLASS_FLURST"), TemplateData::Flurstuecksklassen},
        {QStringLiteral("template:T_WFUNKTIONEN"), TemplateData::Wahlfunktionen},
        {QStringLiteral("template:T_SOFUNKTIONEN"), TemplateData::Sonderfunktionen},
        {QStringLiteral("template:T_AUSZEICHNUNG"), TemplateData::Auszeichnungen},
        {QStringLiteral("template:FReports"), TemplateData::FReportDateien},
        {QStringLiteral("template:T_XML_PK"), TemplateData::XmlPakete},
        {QStringLiteral("template:T_SQL_STATEMENTS"), TemplateData::SqlStatements},
        {QStringLiteral("template:T_LAUBENVER_PRSTAFFEL_TEMPLATE"), TemplateData::Laubenversicherung},
        {QStringLiteral("template:T_ZAEHLER_KLASSE"), TemplateData::Eichfristen},
        {QStringLiteral("template:T_STATUS"), TemplateData::Mitgliederstatus},
        {QStringLiteral("template:T_KOST_ART"), TemplateData::Kostenarten},
        {QStringLiteral("template:Kontenrahmen"), TemplateData::Kontenrahmen},
        {QStringLiteral("template:EAL"), TemplateData::EalListen},
    };
    // True when a bookkeeping connect function was handed in. Without it, the two bookkeeping
    // templates are skipped and none of the bookkeeping commands are registered.
    const bool withBookkeeping = static_cast<bool>(shared->bookkeeping.connect);
    for (const auto& [key, entry] : templates) {
        const TemplateData e = entry;
        if ((e == TemplateData::Kontenrahmen || e == TemplateData::EalListen) && !withBookkeeping)
            continue;
        command(key, [e](const ToolsEnvironment& env) { FillFromTemplate(e, env); });
    }

    if (withBookkeeping) {
        command(QStringLiteral("cmd:FibuJahrSperren"), [](const ToolsEnvironment& env) { LockBookkeepingYear(env); });
        command(QStringLiteral("cmd:FibuLetztesGesperrtesJahr"),
                [](const ToolsEnvironment& env) { ShowLastLockedYear(env); });
        command(QStringLiteral("cmd:FibuDBVersion"), [](const ToolsEnvironment& env) { ShowBookkeepingVersion(env); });
        command(QStringLiteral("cmd:FibuDatenLoeschen"), [&main](const ToolsEnvironment& env) {
            // The business year is read from the state when the command runs, not at registration.
            DeleteBookkeepingData(env, QString::number(main.state().gjahr));
        });
        command(QStringLiteral("cmd:FibuDBStatus"), [](const ToolsEnvironment& env) { ShowBookkeepingDatabaseStatus(env); });
        command(QStringLiteral("cmd:FibuInaktiveIdx"),
                [](const ToolsEnvironment& env) { ShowInactiveBookkeepingIndices(env); });
        command(QStringLiteral("cmd:FibuIdxAktivieren"),
                [](const ToolsEnvironment& env) { ActivateBookkeepingIndices(env); });
        if (main.checkDBVersion())
            command(QStringLiteral("cmd:FibuStrukturanpassung"),
                    [](const ToolsEnvironment& env) { AdaptBookkeepingStructure(env); });
    }

    // The factory builds a new SQL statements window with a fresh environment each time it is
    // called.
    main.registerWindow(QStringLiteral("TfSQLStatements"),
                        [shared]() -> QWidget* { return new TfSQLStatements(shared->environment()); });
    // Every run creates a new SQL editor and adds it under "TfSQLEditor".
    main.registerCommand(QStringLiteral("cmd:SQLBearbeiten"), [shared, &m = main]() {
        TfTextEditor* editor = CreateSqlEditor(shared->environment());
        m.addChildWindow(QStringLiteral("TfSQLEditor"), editor);
    });
    // Returns null when there is no data module.
    main.registerWindow(QStringLiteral("TfSQLMonitor"),
                        [&m = main]() -> QWidget* { return m.dm() ? new TfSQLMonitor(m.dm()->IB()) : nullptr; });
}

} // namespace

void RegisterShellEntries(TfMain& main, const ShellEntryModules& modules)
{
    auto shared = std::make_shared<Shared>(main);
    shared->bookkeeping = modules.bookkeeping;
    shared->uniTab = modules.uniTab;

    main.registerCommand(QStringLiteral("TfOptions"), [shared, &m = main]() {
        OptionsContext context;
        context.vars = &m.Vars();
        context.state = &m.state();
        context.dm = m.dm();
        // The host lives in shared, so it outlives the dialog.
        context.host = &shared->host;
        TfOptions dialog(context, &m);
        m.FormScale(dialog);
        dialog.exec();
    });
    main.registerCommand(QStringLiteral("TAboutBox"), [&m = main]() { ShowAboutBox(m.dm(), &m); });
    main.registerCommand(QStringLiteral("TfParameter"), [shared, &m = main]() {
        ProgramParameterSources sources;
        sources.state = &m.state();
        sources.dm = m.dm();
        sources.storage = &m.Vars();
        sources.temp = m.adbs();
        ShowProgramParameters(sources, &m);
    });
    registerTools(main, shared);

    main.setPasswordDialog([&main]() -> std::optional<QString> {
        DialogPasswordAsker asker(&main);
        return asker.askPassword();
    });
    // The federal-state hook is installed only when a startup sequence exists.
    if (main.startup())
        main.startup()->hooks().chooseFederalState = [&main] { ShowLandeswahl(main.Vars(), &main); };
    // Unlike InputDatum, this callback passes the date through as given, without defaulting an
    // invalid date to today.
    main.setDateDialog([&main](const QString& title, QDate& date) {
        TfDatDlg dialog(&main);
        if (!title.isEmpty())
            dialog.setTitle(title);
        dialog.setDate(date);
        main.FormScale(dialog);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        date = dialog.date();
        return true;
    });
    // No defaults here either; from and to reach the dialog unchanged.
    main.setPeriodDialog([&main](QDate& from, QDate& to) {
        TfVonBisDlg dialog(&main);
        dialog.EVon()->setDate(from);
        dialog.EBis()->setDate(to);
        main.FormScale(dialog);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        from = dialog.von();
        to = dialog.bis();
        return true;
    });
    // Same flow as the plain path of ShowText, except that the subwindow is shown and raised
    // without being made the active subwindow.
    main.setTextViewer([](TfMain& m, const TfMain::TextRequest& request) {
        TfTextEditor* editor = textEditor(m);
        editor->setWindowTitle(request.title);
        editor->setFileData(request.extension, request.fileName, request.folder);
        if (request.lines || request.fileName.isEmpty())
            editor->setLines(request.lines.value_or(QStringList()));
        else
            editor->loadFile(QDir(request.folder).filePath(request.fileName));
        if (auto* sub = qobject_cast<QMdiSubWindow*>(editor->parentWidget())) {
            sub->show();
            sub->raise();
        }
    });
    main.setTableEditor([shared](TfMain& m, db::Database& database, const QString& table, const QString& sql) {
        TfUnitabIBEditor editor(&m);
        editor.DB = &database;
        editor.sql = sql;
        editor.Tabname = table;
        editor.username = m.state().CurrentUser;
        // environment() is called only for its side effect of creating the layout store. Without a
        // data module the store stays null.
        shared->environment(); // makes the layout store
        editor.setLayoutStore(shared->layouts.get());
        m.FormScale(editor);
        editor.showModal();
    });
    // The temp-table viewer and the universal table database hook are installed only when a
    // universal table window was given.
    if (TfUniTab2* uniTab = modules.uniTab) {
        main.setTempTableViewer([uniTab](TfMain& m, const QString& table) {
            uniTab->g_exportpath = m.ExportDir();
            uniTab->sTitel = QStringLiteral("Tabelle: ") + table;
            uniTab->ShowTMPUnitab2(table);
        });
        if (main.startup())
            main.startup()->hooks().setUniTabDatabase = [uniTab](db::Database* database, const QString& user) {
                uniTab->g_username = user;
                if (database)
                    uniTab->Set_FB_DB(*database);
            };
    }
}

} // namespace qel
