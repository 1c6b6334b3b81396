/*
 * Adapts the main window to the AppContext interface used by subsystem windows and commands. Most
 * methods forward to a TfMain operation or module pointer of the same meaning. A few have logic of
 * their own. The reference accessors throw an Error when the needed module is not attached. The
 * grid layout store and the mail service are created on first use. exportDir creates the folder
 * before returning it. The constructor relays the main window's clubChanged signal to the context
 * signals, and lets a businessYearChanged signal set the year spin box without running its change
 * handling.
 */
#include "shell/ui/MainWindowContext.h"

#include "shell/ui/MainWindow.h"
#include "shell/ui/PasswordDialogs.h"
#include "shell/options/SettingsMailService.h"

#include "bookkeeping/BookkeepingModule.h"
#include "foundation/core/Error.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/grid/GridLayoutStore.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/util/PrivateFile.h"
#include "reports/ListPrint.h"

#include <QDir>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>

namespace qel {

namespace {

// Used by the accessors that return a reference and so cannot answer null when main() has not yet
// attached the modules.
[[noreturn]] void noModule()
{
    throw Error(QStringLiteral("Die Datenbanken des Programms sind nicht geöffnet."));
}

} // namespace

MainWindowContext::MainWindowContext(TfMain& main) : m_main(main)
{
    // Signal-to-signal connection: each clubChanged of the main window is re-emitted as
    // currentClubChanged to whoever listens on events().
    QObject::connect(&main, &TfMain::clubChanged, &m_signals, &ContextSignals::currentClubChanged);
    // A dialog that chooses the business year (the period of an evaluation) sets the year field.
    QObject::connect(&m_signals, &ContextSignals::businessYearChanged, &main, [&main](int year) {
        // The blocker silences valueChanged while the year is set, so EGJahrChange does not run
        // for a year chosen in a dialog; only the shown value changes.
        const QSignalBlocker block(main.EGJahr());
        main.EGJahr()->setValue(year);
    });
}

MainWindowContext::~MainWindowContext() = default;

AppState& MainWindowContext::state()
{
    return m_main.state();
}

TStorage& MainWindowContext::settings()
{
    return m_main.Vars();
}

db::Database& MainWindowContext::mainDatabase()
{
    // Unlike dataModule(), which passes a null module through, this throws through noModule() when
    // no main data module is attached.
    if (!m_main.dm())
        noModule();
    return m_main.dm()->IB();
}

TDM* MainWindowContext::dataModule()
{
    return m_main.dm();
}

TADBs& MainWindowContext::tempTables()
{
    if (!m_main.adbs())
        noModule();
    return *m_main.adbs();
}

GridLayoutStore& MainWindowContext::layouts()
{
    // The database-backed store is created once, on the first call after the data module is
    // attached. Until then callers get the in-memory store. Once the database store exists,
    // layouts kept in the memory store are no longer returned.
    if (!m_layouts && m_main.dm())
        m_layouts = std::make_unique<DbGridLayoutStore>(m_main.dm()->IB());
    if (m_layouts)
        return *m_layouts;
    if (!m_memoryLayouts)
        m_memoryLayouts = std::make_unique<MemoryGridLayoutStore>();
    return *m_memoryLayouts;
}

TDM_QEL_SEL* MainWindowContext::pickers()
{
    return m_main.modules().pickers;
}

TDMBu* MainWindowContext::bookkeeping()
{
    return m_main.modules().bookkeeping;
}

bool MainWindowContext::connectBookkeeping()
{
    return m_main.ConnectBookkeeping();
}

TQELR* MainWindowContext::reports()
{
    return m_main.modules().reports;
}

bool MainWindowContext::printRows(RecordSet& rows, const QString& report)
{
    TQELR* module = reports();
    // False both when no report module is attached and when printing reports failure; the
    // short-circuit keeps the null module from being dereferenced.
    return module && PrintRowsWithReport(*module, rows, report, prompter());
}

MailService* MainWindowContext::mail()
{
    // Created on the first request and kept for the context's lifetime; it is built over the main
    // window's settings storage.
    if (!m_mail)
        m_mail = std::make_unique<SettingsMailService>(m_main.Vars());
    return m_mail.get();
}

TVEREIN& MainWindowContext::currentClub()
{
    return m_main.aVerein();
}

bool MainWindowContext::checkClub()
{
    return m_main.Checkverein();
}

void MainWindowContext::setCurrentClub(int idVe)
{
    m_main.cbVereineSet(idVe);
}

void MainWindowContext::syncClubFollowers(const QStringList& kinds, int idVe)
{
    m_main.sendClubSynchro(kinds, idVe);
}

Prompter& MainWindowContext::prompter()
{
    // Qualified call to the free function; an unqualified call here would name this member and
    // recurse.
    return qel::prompter();
}

QWidget* MainWindowContext::dialogParent()
{
    return &m_main;
}

void MainWindowContext::setPercent(qint64 position, qint64 total)
{
    m_main.SetPercent(position, total);
}

void MainWindowContext::formScale(QWidget& form)
{
    m_main.FormScale(form);
}

void MainWindowContext::setPagePainter(QWidget* control)
{
    m_main.SetPagePainter(control);
}

void MainWindowContext::setFreeFieldCaption(QLabel& label, const QString& suffix)
{
    m_main.Set_FF_Caption(label, suffix);
}

void MainWindowContext::storeFreeFieldCaption(QLabel& label, const QString& suffix)
{
    m_main.Store_FF_Caption(label, suffix);
}

bool MainWindowContext::inputDate(const QString& title, QDate& date)
{
    return m_main.InputDatum(title, date);
}

bool MainWindowContext::inputPeriod(QDate& from, QDate& to)
{
    return m_main.InputVonBis(from, to);
}

QString MainWindowContext::chooseStatusList()
{
    return m_main.Get_StatusList();
}

QWidget* MainWindowContext::openWindow(const QString& key)
{
    return m_main.CreateMDIChild(key);
}

QWidget* MainWindowContext::openedWindow(const QString& key) const
{
    return m_main.GetPtrToForm(key);
}

void MainWindowContext::adoptWindow(const QString& key, QWidget* window)
{
    m_main.addChildWindow(key, window);
}

void MainWindowContext::showTable(db::Database& database, const QString& table, const QString& sql)
{
    m_main.ShowIBSQLUnitab(database, table, sql);
}

void MainWindowContext::showTempTable(const QString& table, const QString& title)
{
    m_main.ShowUnitab7_ADBTab(table, {}, title);
}

void MainWindowContext::showTempTableWithPrints(const QString& table, const QList<TablePrint>& prints,
                                                const QString& title)
{
    m_main.ShowUnitab7_ADBTab(table, prints, title);
}

void MainWindowContext::showText(const QString& extension, const QString& fileName, const QString& folder,
                                 const QString& title, const QStringList* lines, bool plain)
{
    m_main.ShowText(extension, fileName, folder, title, lines, plain);
}

bool MainWindowContext::showDocument(const QString& path)
{
    // Opens the file through the prompter, not through the main window's ShowPDF.
    return qel::prompter().openDocument(path);
}

QString MainWindowContext::exportDir()
{
    // An empty setting is returned as is, and no folder is created for it.
    const QString folder = m_main.ExportDir();
    if (!folder.isEmpty())
        createPrivateFolder(folder);
    return folder;
}

void MainWindowContext::closeWindow(const QString& key)
{
    m_main.closeChildWindow(key);
}

void MainWindowContext::closeClientDatasets(QObject* owner)
{
    m_main.CloseClientDatasets(owner);
}

void MainWindowContext::writeProtocol(const QString& line)
{
    m_main.WriteProtokoll(line);
}

void MainWindowContext::resetProtocol()
{
    m_main.ResetProtokoll();
}

void MainWindowContext::showProtocol()
{
    m_main.ShowProtokoll();
}

std::optional<QString> MainWindowContext::askPassword()
{
    return ShowPasswordDlg(&m_main);
}

void MainWindowContext::endProgram()
{
    // A zero-timeout single shot runs the close from the event loop after the caller has returned,
    // not inside the caller's own call stack.
    QTimer::singleShot(0, &m_main, &QWidget::close);
}

void MainWindowContext::showBackup()
{
    // Always opens the backup dialog with kind "S", whereas the main menu's Backup command passes
    // an empty kind.
    m_main.ShowBackup(QStringLiteral("S"));
}

QString MainWindowContext::checkStructure(const QString& kind, const QString& file, const QString& expectedDate)
{
    return m_main.CheckDBVersion(kind, file, expectedDate);
}

} // namespace qel
