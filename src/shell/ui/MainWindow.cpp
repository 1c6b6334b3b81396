/*
 * Implements the main window: an MDI work area whose child windows and commands are found by key
 * in a WindowRegistry, with a club box, a business year edit and a status hint label. The
 * constructor creates the shared state, menus, toolbars and status bar; attachModules must follow,
 * since only it creates the startup sequence and wires its signals and hooks into the window. Each
 * window activation queues one FormActivate, which runs the sequence's activate step. Every child
 * frame carries its registry key in a dynamic property, which lookup, closing and club
 * synchronisation rely on. Closing first closes all child windows and keeps the program open when
 * any of them refuses.
 */
#include "shell/ui/MainWindow.h"

#include "shell/ui/ProgramIcon.h"

#include "shell/backup/BackupSetup.h"
#include "shell/ui/MainWindowContext.h"
#include "shell/ui/PasswordDialogs.h"
#include "shell/ui/tools/TfLandeswahl.h"

#include "bookkeeping/BookkeepingModule.h"
#include "exchange/ui/MailboxCheck.h"
#include "shell/options/MailServerFromSettings.h"
#include "foundation/data/UserValues.h"
#include "foundation/app/ClubSyncReceiver.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/maintenance/ShutdownOnline.h"
#include "foundation/tempdb/TempDatabase.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/unitab/ui/TfUniTab2.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QTimer>

namespace qel {

namespace {

// Name of the dynamic property on each QMdiSubWindow that holds the registry key it was opened
// for.
const char* const kKeyProperty = "qelWindowKey";

} // namespace

TfMain::TfMain(const Roots& roots, QWidget* parent)
    : QMainWindow(parent), m_verein(m_state), m_clubs(m_state, m_verein)
{
    // The shared state of the creation: folders, connection file, edition, names, year.
    if (!roots.currentUser.isEmpty())
        m_state.CurrentUser = roots.currentUser.toUpper();
    m_state.create(roots.installDir, roots.homeDir, roots.userDir);

    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    // InstallDir is joined without a separator, so it must end with its delimiter; without the
    // file the built-in icon is used.
    const QString icon = m_state.paths.InstallDir + QStringLiteral("Programm.ico");
    QApplication::setWindowIcon(QFile::exists(icon) ? QIcon(icon) : ProgramIcon());

    m_mdi = new QMdiArea(this);
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);

    buildMenus();
    buildToolbars();
    buildStatusBar();
    m_connectionLamp.changed = [this](bool on) { paintLamp(on); };
    registerOwnEntries();
    setWindowTitle(QStringLiteral("Parzellon R3."));

    connect(&m_verein, &TVEREIN::listRefreshed, this, &TfMain::refillClubBox);
    connect(&m_verein, &TVEREIN::currentChanged, this, &TfMain::showCurrentClub);
    m_clubs.setSynchro([this] { FensterSynchro(); });
    m_context = std::make_unique<MainWindowContext>(*this);
    // Runs again after every registration, so entries registered later are enabled then.
    updateActionStates();
}

TfMain::~TfMain()
{
    // Child windows go before the modules they use; a window destroyed without its close
    // (the program is ended) still stores its settings and disconnects.
    if (m_mdi)
        m_mdi->closeAllSubWindows();
    if (m_startup)
        m_startup->close();
}

void TfMain::attachModules(const ProgramModules& modules)
{
    // The temporary tables and the data module are required; bookkeeping and UniTab are optional
    // and only add their entries and hooks.
    if (!modules.temp || !modules.dm)
        throw Error(QStringLiteral("Das Hauptfenster braucht die temporären Tabellen und das Datenmodul."));
    m_modules = modules;
    TDM& dm = *modules.dm;
    dm.setVerein(&m_verein);
    // Until this line runs there is no startup sequence: FormActivate returns false and ExportDir
    // gives an empty string.
    m_startup = std::make_unique<StartupSequence>(m_state, dm, *modules.temp, m_vars, m_clubs);
    wireStartup();
    connect(&dm, &TDM::mainConnectionChanged, this, &TfMain::setDatabaseLamp);
    if (modules.bookkeeping)
        registerCommand(MainKeys::OpenSqlBookkeeping, [this] { OpenSQL(QStringLiteral("F")); });
    updateActionStates();
}

AppContext& TfMain::context()
{
    return *m_context;
}

void TfMain::wireStartup()
{
    StartupSequence& s = *m_startup;
    connect(&s, &StartupSequence::titleChanged, this, &QWidget::setWindowTitle);
    connect(&s, &StartupSequence::menuSetupChanged, this, &TfMain::applyMenuSetup);
    connect(&s, &StartupSequence::testEnvironmentChanged, this, [this](bool shown) {
        // The test label action may not exist, so the signal is ignored then.
        if (m_testLabelAction)
            m_testLabelAction->setVisible(shown);
    });
    connect(&s, &StartupSequence::remoteSupportChanged, this,
            [this](bool available) { setEntryVisible(MainKeys::RemoteSupport, available); });
    connect(&s, &StartupSequence::businessYearChanged, this, [this](int year) {
        // Blocks the edit's signals, so the year set by the sequence emits no change signal of its
        // own.
        const QSignalBlocker block(m_yearEdit);
        m_yearEdit->setValue(year);
    });
    connect(&s, &StartupSequence::hintDurationChanged, this, [this](int ms) {
        m_hintDuration = ms;
        for (QWidget* w : findChildren<QWidget*>())
            w->setToolTipDuration(ms > 0 ? ms : -1);
    });
    connect(&s, &StartupSequence::databaseLampChanged, this, &TfMain::setDatabaseLamp);
    connect(&s, &StartupSequence::databasesConnected, this, &TfMain::databasesConnected);
    // Connected after databasesConnected, so watching the server starts after that slot has run.
    connect(&s, &StartupSequence::databasesConnected, this, &TfMain::watchServer);
    // The close is queued, so the window is not closed from inside the sequence's own signal
    // emission.
    connect(&s, &StartupSequence::closeRequested, this, [this] { QTimer::singleShot(0, this, &QWidget::close); });

    StartupHooks& h = s.hooks();
    h.progress = [this](int percent) { SetPercent(percent, 100); };
    h.startNotices = [this] {
        for (const WindowRegistry::Command& notice : m_registry.startNotices())
            notice();
    };
    h.runAutobackup = [this] { runAutobackup(); };
    h.askPassword = [this]() -> std::optional<QString> {
        DialogPasswordAsker asker(this);
        return asker.askPassword();
    };
    h.checkDBVersion = [this](const QString& kind, const QString& file, const QString& date) {
        return CheckDBVersion(kind, file, date);
    };
    h.chooseFederalState = [this] { ShowLandeswahl(m_vars, this); };
    h.checkMailbox = [this] { CheckMailbox(); };
    // The hook is only set when the UniTab module is present; a null database only passes the user
    // name on.
    if (TfUniTab2* uniTab = m_modules.uniTab)
        h.setUniTabDatabase = [uniTab](db::Database* database, const QString& user) {
            uniTab->g_username = user;
            if (database)
                uniTab->Set_FB_DB(*database);
        };
}

void TfMain::CheckMailbox(bool startedByUser)
{
    MailServerSettings pop3;
    try {
        pop3 = Pop3ServerSettings(m_vars);
    } catch (const Error&) {
        return; // settings that name no usable mailbox: the check ends silently
    }
    CheckForXMLDP(context(), pop3, startedByUser);
}

void TfMain::runAutobackup()
{
    if (!m_modules.dm)
        return;
    AutoBackupHooks hooks;
    hooks.currentClub = [this] { return m_state.pID_VE; };
    hooks.setCurrentClub = [this](int key) { m_state.pID_VE = key; };
    hooks.connectBookkeeping = [this] { return ConnectBookkeeping(); };
    // An empty text also clears any status bar message; processEvents shows the text without
    // handling user input.
    hooks.notice = [this](const QString& text) {
        if (text.isEmpty())
            statusBar()->clearMessage();
        m_hint->setText(text);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // Shared by the copies of the lambda, so the release call sees what the hold call found: a
    // mail timer that ran before the hold is restarted, one that was stopped stays stopped.
    auto mailWasActive = std::make_shared<bool>(false);
    hooks.holdTimers = [this, mailWasActive](bool hold) {
        if (!m_startup)
            return;
        QTimer& mail = m_startup->mailTimer();
        if (hold) {
            *mailWasActive = mail.isActive();
            mail.stop();
        } else if (*mailWasActive) {
            mail.start();
        }
    };
    Autobackup(m_state, *m_modules.dm, m_vars, hooks);
}

void TfMain::watchServer()
{
    // The embedded engine is this process: there is no server to lose.
    if (m_state.conn.embedmode || !m_modules.dm || !m_modules.dm->IB().isConnected())
        return;
    // Asked as the seat's own login (entered at the start where the program asks for it).
    db::ServiceTarget target = SetCommonProperties(false, m_state.conn.SQLHost, m_state.conn.DBPassword);
    const db::ConnectParams& login = m_modules.dm->IB().params();
    // The service target takes the user and password of the open main connection, not the ones
    // passed to SetCommonProperties.
    target.user = login.user;
    target.password = login.password;
    m_connectionLamp.watch(target);
}

const QString& TfMain::ExportDir() const
{
    // A static empty string, so the returned reference stays valid when there is no startup
    // sequence.
    static const QString none;
    return m_startup ? m_startup->exportDir() : none;
}

bool TfMain::FormActivate()
{
    // Cleared first, so the next activation can queue a new call even when this one returns early.
    m_activationQueued = false;
    if (!m_startup || m_closing)
        return false;
    bool goesOn = true;
    runGuarded([&] { goesOn = m_startup->activate(); });
    return goesOn;
}

void TfMain::restoreAndRaise()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

bool TfMain::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        // The sequence runs after the event, so that its dialogs do not open inside it.
        if (!m_activationQueued && !m_closing) {
            m_activationQueued = true;
            QTimer::singleShot(0, this, &TfMain::FormActivate);
        }
        break;
    case QEvent::StatusTip:
        // Status tips go to the hint label instead of the status bar, and the event counts as
        // handled.
        if (m_hint)
            m_hint->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    default:
        break;
    }
    return QMainWindow::event(event);
}

void TfMain::closeEvent(QCloseEvent* event)
{
    if (!m_closing) {
        // The child windows write their pending changes and layouts first; one that refuses
        // (its changes could not be written) keeps the program open.
        m_mdi->closeAllSubWindows();
        // A child that accepted its close is hidden and waits for deletion; one still visible
        // refused, so the program stays open and m_closing stays false.
        for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
            if (!sub->isHidden()) {
                event->ignore();
                return;
            }
        }
        // From here on a further close event is accepted directly, and activations queue nothing.
        m_closing = true;
        if (m_startup)
            m_startup->close();
        m_connectionLamp.stopWatching();
    }
    event->accept();
    QMainWindow::closeEvent(event);
}

// --- Windows and commands -------------------------------------------------------------------

void TfMain::enableRegisteredEntries()
{
    updateActionStates();
}

void TfMain::registerWindow(const QString& key, WindowRegistry::WindowFactory factory)
{
    m_registry.registerWindow(key, std::move(factory));
    updateActionStates();
}

void TfMain::registerCommand(const QString& key, WindowRegistry::Command command)
{
    m_registry.registerCommand(key, std::move(command));
    updateActionStates();
}

QAction* TfMain::action(const QString& key) const
{
    return m_actions.value(key, nullptr);
}

QAction* TfMain::menuEntry(const QString& id) const
{
    return m_entries.value(id, nullptr);
}

QMenu* TfMain::topMenu(const QString& caption) const
{
    return m_topMenus.value(caption, nullptr);
}

bool TfMain::ConnectBookkeeping()
{
    return m_modules.bookkeeping && m_modules.bookkeeping->ConnectToFiBu();
}

bool TfMain::connectBookkeepingFirst(const QString& key)
{
    // Only keys listed in m_bookkeepingKeys need the bookkeeping connection; without the
    // bookkeeping module such an entry still runs unconnected.
    if (!m_bookkeepingKeys.contains(key) || !m_modules.bookkeeping)
        return true;
    bool connected = false;
    runGuarded([&] { connected = ConnectBookkeeping(); });
    return connected;
}

bool TfMain::runEntry(const QString& key)
{
    // False for an unknown key, a failed bookkeeping connection, or a window factory that returned
    // null.
    if (!m_registry.has(key) || !connectBookkeepingFirst(key))
        return false;
    bool ran = false;
    runGuarded([&] {
        if (m_registry.hasWindow(key)) {
            ran = CreateMDIChild(key) != nullptr;
        } else if (const WindowRegistry::Command* command = m_registry.command(key)) {
            (*command)();
            ran = true;
        }
    });
    return ran;
}

QWidget* TfMain::GetPtrToForm(const QString& key) const
{
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
        // A closed window may wait for its deletion: it is no longer open.
        if (!sub->isHidden() && sub->property(kKeyProperty).toString() == key && sub->widget())
            return sub->widget();
    }
    return nullptr;
}

QWidget* TfMain::CreateMDIChild(const QString& key)
{
    // Each key has at most one open window: opening it again brings the existing frame forward
    // instead of creating a second.
    if (QWidget* open = GetPtrToForm(key)) {
        auto* sub = qobject_cast<QMdiSubWindow*>(open->parentWidget());
        if (sub) {
            if (sub->isMinimized())
                sub->showNormal();
            sub->show();
            m_mdi->setActiveSubWindow(sub);
            sub->raise();
        }
        return open;
    }
    const WindowRegistry::WindowFactory* factory = m_registry.window(key);
    if (!factory)
        return nullptr;
    QWidget* window = (*factory)();
    if (!window)
        return nullptr;
    addChildWindow(key, window);
    return window;
}

void TfMain::closeChildWindow(const QString& key)
{
    // Closes the frame rather than the widget, so the frame's close and deletion run.
    if (QWidget* open = GetPtrToForm(key))
        open->parentWidget()->close();
}

QMdiSubWindow* TfMain::addChildWindow(const QString& key, QWidget* window)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = m_mdi->addSubWindow(window);
    // Widget and frame both delete themselves on close.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setProperty(kKeyProperty, key);
    // A child that deletes itself takes its frame along (later: the frame may be deleting it).
    connect(window, &QObject::destroyed, sub,
            [sub] { QMetaObject::invokeMethod(sub, [sub] { sub->close(); }, Qt::QueuedConnection); });
    sub->show();
    // The frame the user left the window in last time (the work area placed it meanwhile).
    RestoreFrameGeometry(*sub);
    m_mdi->setActiveSubWindow(sub);
    return sub;
}

void TfMain::setExportDir(const QString& folder)
{
    if (m_startup)
        m_startup->setExportDir(folder);
}

// --- Current club and business year ----------------------------------------------------------

void TfMain::refillClubBox()
{
    // Blocked, so refilling and reselecting emit no selection signal that would choose a club.
    const QSignalBlocker block(m_clubBox);
    m_clubBox->clear();
    const QStringList entries = m_verein.comboEntries();
    m_clubBox->addItems(entries);
    m_clubBox->setCurrentIndex(ClubEntryIndex(entries, m_verein.ID_VE()));
}

void TfMain::showCurrentClub()
{
    {
        const QSignalBlocker block(m_clubBox);
        // The entries are read back from the box to find the current club's index among them.
        QStringList entries;
        for (int i = 0; i < m_clubBox->count(); ++i)
            entries << m_clubBox->itemText(i);
        m_clubBox->setCurrentIndex(ClubEntryIndex(entries, m_verein.ID_VE()));
    }
    const bool bookkeeping = m_verein.bookkeepingEnabled();
    // The bookkeeping menu and toolbar are enabled only when the current club has bookkeeping.
    if (QAction* menu = menuEntry(MenuIds::Bookkeeping))
        menu->setEnabled(bookkeeping);
    if (m_bookkeepingBar)
        m_bookkeepingBar->setEnabled(bookkeeping);
}

void TfMain::cbVereineClick()
{
    m_clubs.choose(m_clubBox->currentText());
}

void TfMain::cbVereineDblClick()
{
    m_clubs.selectLast();
}

void TfMain::cbVereineSet(int key)
{
    QStringList entries;
    for (int i = 0; i < m_clubBox->count(); ++i)
        entries << m_clubBox->itemText(i);
    const int index = m_clubs.setByKey(entries, key);
    // Blocked, so selecting the index found emits no change signal.
    const QSignalBlocker block(m_clubBox);
    m_clubBox->setCurrentIndex(index);
}

void TfMain::VBBtnClick()
{
    {
        const QSignalBlocker block(m_clubBox);
        m_clubBox->setCurrentIndex(0);
    }
    m_clubs.federationLevel();
}

void TfMain::EGJahrChange()
{
    m_state.gjahr = m_yearEdit->value();
}

void TfMain::FensterSynchro()
{
    // Only child windows whose keys are in ClubSyncKinds are told; clubChanged is emitted even
    // while closing.
    sendClubSynchro(ClubSyncKinds(), m_state.pID_VE);
    if (!m_closing) {
        activateWindow();
        m_mdi->setFocus();
    }
    emit clubChanged(m_state.pID_VE);
}

void TfMain::sendClubSynchro(const QStringList& kinds, int idVe)
{
    // Guarded pointers, because a child's clubSynchro may close and delete other frames; those are
    // skipped.
    QList<QPointer<QMdiSubWindow>> children;
    for (QMdiSubWindow* sub : m_mdi->subWindowList(QMdiArea::CreationOrder))
        children << sub;
    for (const QPointer<QMdiSubWindow>& sub : children) {
        if (!sub || sub->isHidden() || !kinds.contains(sub->property(kKeyProperty).toString()))
            continue;
        // Children that do not implement ClubSyncReceiver are passed over.
        if (auto* receiver = dynamic_cast<ClubSyncReceiver*>(sub->widget()))
            receiver->clubSynchro(idVe);
    }
}

void TfMain::acAKVereinExecute()
{
    // With no club for the form, nothing opens.
    if (m_clubs.clubForForm() <= 0)
        return;
    const WindowRegistry::Command* form = m_registry.command(QStringLiteral("TfVereinsMask"));
    if (!form)
        return;
    // In the club edition the club form works on the club's bookkeeping too.
    if (!m_state.vVerband && m_modules.bookkeeping)
        runGuarded([this] { ConnectBookkeeping(); });
    runGuarded([&] { (*form)(); });
}

} // namespace qel
