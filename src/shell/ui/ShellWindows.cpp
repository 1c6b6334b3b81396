#include "shell/ui/ShellWindows.h"

#include "shell/mainwindow/MainMenu.h"
#include "shell/mainwindow/StartupSequence.h"
#include "shell/options/OptionsHost.h"
#include "shell/options/Passwords.h"
#include "shell/tools/EmptyDatabase.h"
#include "shell/tools/MaintenanceCommands.h"
#include "shell/tools/ProgramParameters.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/OptionsDialog.h"
#include "shell/ui/tools/TAboutBox.h"
#include "shell/ui/tools/TfDataDelete.h"
#include "shell/ui/tools/TfParameter.h"
#include "shell/ui/tools/TfSQLMonitor.h"
#include "shell/ui/tools/TfSQLStatements.h"
#include "shell/ui/tools/TfTabAccess.h"
#include "shell/ui/tools/TfTextEditor.h"
#include "shell/ui/tools/ToolTableView.h"

#include "bookkeeping/BookkeepingModule.h"
#include "foundation/app/WindowRegistry.h"
#include "foundation/catalogs/ui/TfStammdaten.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/unitab/ui/TfUniTab2.h"

#include <QTimer>

#include <memory>

namespace qel {

namespace {

// What the settings dialog changes at once in the main window.
class MainOptionsHost final : public OptionsHost {
public:
    explicit MainOptionsHost(TfMain& main) : m_main(main) {}

    bool adminMenuVisible() const override { return m_main.state().adminFunctions; }
    void setAdminMenuVisible(bool visible) override { m_main.state().adminFunctions = visible; }
    void setTableAccessVisible(bool visible) override { m_main.setMenuEntryVisible(MenuIds::TableAccess, visible); }
    void setJournalsVisible(bool visible) override { m_main.setMenuEntryVisible(MenuIds::Journals, visible); }
    void setExportDir(const QString& folder) override { m_main.setExportDir(folder); }
    void setFormFactor(int) override {} // forms read it when they are created
    void setHintHideTime(int) override {}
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

    ToolsEnvironment environment()
    {
        ToolsEnvironment env;
        AppContext& context = main.context();
        env.state = &main.state();
        env.dm = main.dm();
        env.temp = main.adbs();
        env.vars = &main.Vars();
        env.layouts = &context.layouts();
        if (TDMBu* bookkeeping = main.modules().bookkeeping) {
            env.bookkeeping.connect = [bookkeeping]() -> db::Database* {
                return bookkeeping->ConnectToFiBu() ? &bookkeeping->FB() : nullptr;
            };
            env.bookkeeping.client = [bookkeeping] { return bookkeeping->aMandant.ID; };
            env.bookkeeping.bookingScheme = [bookkeeping] { return bookkeeping->BSchema; };
        }
        TfMain* m = &main;
        env.structure.checkDBVersion = [m](const QString& kind, const QString& file, const QString& date) {
            return m->CheckDBVersion(kind, file, date);
        };
        env.structure.compareDatabasesOK = [m](const QString& master, const QString& target, const QString& version,
                                               const QString& oldVersion, const QString& kind) {
            return m->CompareDatabasesOK(master, target, version, oldVersion, kind);
        };
        if (TfUniTab2* uniTab = main.modules().uniTab)
            env.showTable = UniTabTableShower(*uniTab, {});
        env.progress = [m](int percent) { m->SetPercent(percent, 100); };
        env.closeMainWindow = [&context] { context.endProgram(); };
        return env;
    }

    TfMain& main;
    MainOptionsHost host;
};

void registerTools(WindowRegistry& registry, TfMain& main, const std::shared_ptr<Shared>& shared)
{
    auto command = [&registry, shared](const QString& key, std::function<void(const ToolsEnvironment&)> work) {
        registry.registerCommand(key, [shared, work = std::move(work)]() { work(shared->environment()); });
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
        const StructureDescription w = which;
        command(key, [w](const ToolsEnvironment& env) { OpenStructureDescription(w, env.state->paths.InstallDir); });
    }
    command(QStringLiteral("cmd:StrukturanpassungS"), [](const ToolsEnvironment& env) { AdaptMainStructure(env); });
    command(QStringLiteral("cmd:StrukturanpassungO"), [](const ToolsEnvironment& env) { AdaptObjectsStructure(env); });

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
    const bool withBookkeeping = main.modules().bookkeeping != nullptr;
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
            DeleteBookkeepingData(env, QString::number(main.state().gjahr));
        });
        command(QStringLiteral("cmd:FibuDBStatus"), [](const ToolsEnvironment& env) { ShowBookkeepingDatabaseStatus(env); });
        command(QStringLiteral("cmd:FibuInaktiveIdx"),
                [](const ToolsEnvironment& env) { ShowInactiveBookkeepingIndices(env); });
        command(QStringLiteral("cmd:FibuIdxAktivieren"),
                [](const ToolsEnvironment& env) { ActivateBookkeepingIndices(env); });
        command(QStringLiteral("cmd:FibuStrukturanpassung"),
                [](const ToolsEnvironment& env) { AdaptBookkeepingStructure(env); });
    }

    registry.registerWindow(QStringLiteral("TfSQLStatements"),
                            [shared]() -> QWidget* { return new TfSQLStatements(shared->environment()); });
    registry.registerCommand(QStringLiteral("cmd:SQLBearbeiten"), [shared, &m = main]() {
        TfTextEditor* editor = CreateSqlEditor(shared->environment());
        m.context().adoptWindow(QStringLiteral("TfSQLEditor"), editor);
    });
    registry.registerWindow(QStringLiteral("TfSQLMonitor"),
                            [&m = main]() -> QWidget* { return m.dm() ? new TfSQLMonitor(m.dm()->IB()) : nullptr; });
}

} // namespace

void registerShellWindows(WindowRegistry& registry, TfMain& main)
{
    auto shared = std::make_shared<Shared>(main);

    registry.registerCommand(QStringLiteral("TfOptions"), [shared, &m = main]() {
        OptionsContext context;
        context.vars = &m.Vars();
        context.state = &m.state();
        context.dm = m.dm();
        context.host = &shared->host;
        TfOptions dialog(context, &m);
        m.FormScale(dialog);
        dialog.exec();
    });
    registry.registerCommand(QStringLiteral("TAboutBox"), [&m = main]() { ShowAboutBox(m.dm(), &m); });
    registry.registerCommand(QStringLiteral("cmd:BriefkastenLeeren"), [&m = main]() { m.CheckMailbox(true); });
    registry.registerCommand(QStringLiteral("TfParameter"), [&m = main]() {
        ProgramParameterSources sources;
        sources.state = &m.state();
        sources.dm = m.dm();
        sources.storage = &m.Vars();
        sources.temp = m.adbs();
        if (TDMBu* bookkeeping = m.modules().bookkeeping)
            sources.bookingScheme = bookkeeping->BSchema;
        ShowProgramParameters(sources, &m);
    });
    // The catalogs of the main database ("Stammdaten").
    registry.registerWindow(QStringLiteral("TfStammdaten"), [&m = main]() -> QWidget* {
        TDM* dm = m.dm();
        if (!dm)
            return nullptr;
        auto* window = new TfStammdaten(*dm, &m.Vars(), &m.context().layouts());
        if (m.context().reports())
            window->setListPrinter([&m](RecordSet& rows, const QString& report) { return m.context().printRows(rows, report); });
        return window;
    });
    registerTools(registry, main, shared);
}

} // namespace qel
