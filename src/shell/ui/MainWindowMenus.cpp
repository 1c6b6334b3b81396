// The main window's menus, toolbars and status bar, and the menu commands it runs itself.

#include "shell/ui/MainWindow.h"

#include "shell/mainwindow/RemoteSupport.h"
#include "shell/mainwindow/VersionQuery.h"
#include "shell/ui/MainWindowDialogs.h"
#include "shell/ui/ServerWaitNotice.h"

#include "foundation/core/Error.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/util/SystemUtils.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QSysInfo>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace qel {

namespace {

// "short|long": the tooltip shows the short part, the status bar the long one.
void applyHint(QAction* action, const QString& caption, const QString& hint)
{
    // The caption is used when there is no hint, and ampersands are removed. Example: a hint
    // "Öffnen|Öffnet eine Datei" gives the tooltip "Öffnen" and the status tip "Öffnet eine
    // Datei". A hint without a bar sets both tips to the whole text. With several bars the status
    // tip keeps everything after the first one.
    QString text = hint.isEmpty() ? caption : hint;
    text.remove(u'&');
    const qsizetype bar = text.indexOf(u'|');
    action->setToolTip(bar < 0 ? text : text.left(bar));
    action->setStatusTip(bar < 0 ? text : text.mid(bar + 1));
}

// Green when on, grey when off; the 6px radius on the 12x12 label makes it appear round.
QString lampStyle(bool on)
{
    return QStringLiteral("QLabel { background: %1; border: 1px solid #404040; border-radius: 6px; }")
        .arg(on ? QStringLiteral("#20c020") : QStringLiteral("#808080"));
}

} // namespace

QAction* TfMain::actionFor(const MenuNode& node)
{
    // Each keyless node gets its own new action. These actions are kept only in m_inertActions,
    // never in m_actions, so action(), updateActionStates and setEntryVisible never reach them.
    if (node.key.isEmpty()) {
        // An entry without function: present, never enabled.
        auto* inert = new QAction(node.caption, this);
        applyHint(inert, node.caption, node.hint);
        inert->setEnabled(false);
        m_inertActions << inert;
        return inert;
    }
    // One action per key. A key that appears in both a menu and a toolbar shares a single action,
    // so its enabled state, visibility and shortcut apply to both. The first node with that key
    // sets the caption, hint, shortcut and flags; later nodes change none of them.
    if (QAction* existing = m_actions.value(node.key))
        return existing;
    auto* action = new QAction(node.caption, this);
    applyHint(action, node.caption, node.hint);
    if (!node.shortcut.isEmpty())
        action->setShortcut(QKeySequence(node.shortcut));
    if (node.hidden)
        action->setVisible(false);
    // Recorded so that runEntry can connect the bookkeeping database before this entry runs.
    if (node.bookkeeping)
        m_bookkeepingKeys.insert(node.key);
    // The key is copied into the lambda. Whether a window or command is registered is decided by
    // runEntry at click time, not when the action is built.
    const QString key = node.key;
    connect(action, &QAction::triggered, this, [this, key] { runEntry(key); });
    m_actions.insert(key, action);
    return action;
}

void TfMain::addNodes(QMenu* menu, const std::vector<MenuNode>& nodes)
{
    for (const MenuNode& node : nodes) {
        // Separators and submenus go into m_entries only when they carry a key, which is what
        // setEntryVisible and menuEntry look up.
        if (node.separator) {
            QAction* separator = menu->addSeparator();
            if (!node.key.isEmpty())
                m_entries.insert(node.key, separator);
        } else if (!node.children.empty()) {
            QMenu* sub = menu->addMenu(node.caption);
            applyHint(sub->menuAction(), node.caption, node.hint);
            if (node.hidden)
                sub->menuAction()->setVisible(false);
            if (!node.key.isEmpty())
                m_entries.insert(node.key, sub->menuAction());
            // Recurses into the children, so submenus may nest to any depth.
            addNodes(sub, node.children);
        } else {
            // Leaf nodes become actions shared by key through actionFor.
            menu->addAction(actionFor(node));
        }
    }
}

void TfMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    // A top-level node without children is placed directly on the menu bar as an action.
    for (const MenuNode& top : MainMenuTree()) {
        if (top.children.empty()) {
            bar->addAction(actionFor(top)); // "Beenden"
            continue;
        }
        QMenu* menu = bar->addMenu(top.caption);
        // Indexed by caption for topMenu(); if two top menus had the same caption, the hash would
        // keep only the later one.
        m_topMenus.insert(top.caption, menu);
        if (top.hidden)
            menu->menuAction()->setVisible(false);
        if (!top.key.isEmpty())
            m_entries.insert(top.key, menu->menuAction());
        addNodes(menu, top.children);
    }
}

void TfMain::addToolNodes(QToolBar* bar, const std::vector<MenuNode>& nodes)
{
    for (const MenuNode& node : nodes) {
        if (node.separator) {
            bar->addSeparator();
        } else if (!node.children.empty()) {
            // A node with children becomes a drop-down button whose menu entries share the keyed
            // actions of the main menu.
            auto* button = new QToolButton(bar);
            auto* menu = new QMenu(button);
            addNodes(menu, node.children);
            button->setMenu(menu);
            button->setPopupMode(QToolButton::InstantPopup);
            button->setText(node.caption);
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            // section(0,0) is the text before the first bar, and section(-1) the text after the
            // last one. Example: "A|B|C" gives the tooltip "A" and the status tip "C", where
            // applyHint would give "B|C". Without a bar both tips are the whole text.
            QString tip = node.hint.isEmpty() ? node.caption : node.hint;
            tip.remove(u'&');
            button->setToolTip(tip.section(u'|', 0, 0));
            button->setStatusTip(tip.section(u'|', -1));
            bar->addWidget(button);
        } else {
            // A toolbar button may be named shorter than its menu entry.
            QAction* action = actionFor(node);
            QString caption = node.caption;
            // The caption is copied because remove() changes the string in place. The icon text is
            // what a text-only toolbar button shows. Because the action is shared, this also sets
            // the icon text the same action shows elsewhere.
            action->setIconText(caption.remove(u'&'));
            bar->addAction(action);
        }
    }
}

void TfMain::buildToolbars()
{
    m_generalBar = addToolBar(QStringLiteral("Allgemein"));
    m_generalBar->setObjectName(QStringLiteral("generalToolbar"));
    m_generalBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addToolNodes(m_generalBar, GeneralToolbar());

    auto* testLabel = new QLabel(QStringLiteral("TESTUMGEBUNG"), m_generalBar);
    testLabel->setStyleSheet(QStringLiteral("QLabel { color: red; font-weight: bold; padding: 0 8px; }"));
    // A widget on a toolbar is shown and hidden through the action that addWidget returns, so
    // testLabelVisible and applyMenuSetup work on this action.
    m_testLabelAction = m_generalBar->addWidget(testLabel);
    m_testLabelAction->setVisible(false);

    // The break puts the bookkeeping toolbar on its own row below the general one.
    addToolBarBreak();
    m_bookkeepingBar = addToolBar(QStringLiteral("Buchhaltung"));
    m_bookkeepingBar->setObjectName(QStringLiteral("bookkeepingToolbar"));
    m_bookkeepingBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addToolNodes(m_bookkeepingBar, BookkeepingToolbar());
}

void TfMain::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    // Each panel is a caption label plus the given widget. Permanent widgets sit at the right end
    // of the status bar and are not covered by temporary messages.
    auto addPanel = [bar](const QString& caption, QWidget* widget, int stretch = 0) {
        auto* panel = new QWidget(bar);
        auto* layout = new QHBoxLayout(panel);
        layout->setContentsMargins(4, 0, 4, 0);
        layout->addWidget(new QLabel(caption, panel));
        // Reparented into the panel so the widget's lifetime follows the status bar.
        widget->setParent(panel);
        layout->addWidget(widget);
        bar->addPermanentWidget(panel, stretch);
    };

    // Starts grey. Only paintLamp changes its colour; setDatabaseLamp only records the state in
    // m_connectionLamp.
    m_lamp = new QLabel;
    m_lamp->setFixedSize(12, 12);
    m_lamp->setStyleSheet(lampStyle(false));
    m_lamp->setToolTip(QStringLiteral("Datenbankverbindung"));
    addPanel(QStringLiteral("Datenbank: "), m_lamp);

    auto* clubPanel = new QWidget;
    auto* clubLayout = new QHBoxLayout(clubPanel);
    clubLayout->setContentsMargins(0, 0, 0, 0);
    m_clubBox = new QComboBox(clubPanel);
    m_clubBox->setMaxVisibleItems(25);
    m_clubBox->setMinimumContentsLength(28);
    m_clubBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_clubBox->addItem(QString());
    // The filter lets eventFilter turn double clicks on the box into cbVereineDblClick.
    m_clubBox->installEventFilter(this);
    // activated is emitted only for a choice made by the user, not for programmatic index changes,
    // so refilling or setting the box does not call cbVereineClick.
    connect(m_clubBox, &QComboBox::activated, this, [this](int) { cbVereineClick(); });
    m_vbButton = new QToolButton(clubPanel);
    m_vbButton->setText(QStringLiteral("VB"));
    m_vbButton->setToolTip(QStringLiteral("Verbandsebene (kein Verein)"));
    connect(m_vbButton, &QToolButton::clicked, this, &TfMain::VBBtnClick);
    clubLayout->addWidget(m_clubBox);
    clubLayout->addWidget(m_vbButton);
    addPanel(QStringLiteral(" Aktueller Verein:"), clubPanel);

    m_yearEdit = new QSpinBox;
    // The range is set before the value, so a stored year outside 1900..2999 is clamped to the
    // nearest bound.
    m_yearEdit->setRange(1900, 2999);
    // The value is set before valueChanged is connected, so EGJahrChange does not run while the
    // window is being built.
    m_yearEdit->setValue(m_state.gjahr);
    m_yearEdit->findChild<QLineEdit*>()->setReadOnly(true); // only the spin buttons change the year
    connect(m_yearEdit, &QSpinBox::valueChanged, this, [this](int) { EGJahrChange(); });
    addPanel(QStringLiteral("Geschäftsjahr: "), m_yearEdit);

    m_progress = new QProgressBar;
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setFixedWidth(160);
    addPanel(QStringLiteral("Fortschritt: "), m_progress);

    m_clock = new QLabel;
    m_clock->setText(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    m_clockTimer = new QTimer(this);
    connect(m_clockTimer, &QTimer::timeout, this,
            [this] { m_clock->setText(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))); });
    // Refreshed every 60 seconds, so the shown date changes at most a minute after midnight.
    m_clockTimer->start(60000);
    addPanel(QStringLiteral("Datum: "), m_clock);

    m_hint = new QLabel;
    m_hint->setMinimumWidth(120);
    // Stretch 1 gives the hint label the width left over by the fixed panels.
    bar->addPermanentWidget(m_hint, 1);
    m_serverWait = new ServerWaitNotice(m_hint, this);
    // Watched for Leave events, handled in eventFilter.
    bar->installEventFilter(this);
}

bool TfMain::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes the double click, so the combo box does not also handle it.
    if (watched == m_clubBox && event->type() == QEvent::MouseButtonDblClick) {
        cbVereineDblClick();
        return true;
    }
    // When the pointer leaves the status bar while the year box has focus, focus moves to the work
    // area, so keyboard input stops going to the year box.
    if (watched == statusBar() && event->type() == QEvent::Leave && m_yearEdit->hasFocus())
        m_mdi->setFocus();
    return QMainWindow::eventFilter(watched, event);
}

void TfMain::registerOwnEntries()
{
    // Wraps the work into the registry's command type. Registering a key makes m_registry.has()
    // true, which updateActionStates needs before it enables the key's action.
    auto own = [this](const QString& key, std::function<void()> work) {
        m_registry.registerCommand(key, [work = std::move(work)]() { work(); });
    };
    own(MainKeys::Exit, [this] { close(); });
    own(MainKeys::Cut, [this] { editAction("cut"); });
    own(MainKeys::Copy, [this] { editAction("copy"); });
    own(MainKeys::Paste, [this] { editAction("paste"); });
    own(MainKeys::Delete, [this] { editAction("delete"); });
    own(MainKeys::CurrentClub, [this] { acAKVereinExecute(); });
    own(MainKeys::OpenSqlMain, [this] { OpenSQL(QString()); });
    own(MainKeys::OpenSqlObjects, [this] { OpenSQL(QStringLiteral("O")); });
    own(MainKeys::Backup, [this] { ShowBackup(QString()); });
    own(MainKeys::TempPrintData,
        [this] { ShowUnitab7_ADBTab(QStringLiteral("TEMP"), {}, QStringLiteral("Letzte temporäre Druckdaten")); });
    own(MainKeys::DefaultSettings, [this] { takeDefaultSettings(); });
    own(MainKeys::SystemVersion,
        [] { prompter().information(QStringLiteral("Windows-Version: ") + SystemVersionText()); });
    own(MainKeys::ConnectionFile, [this] { showConnectionFile(); });
    own(MainKeys::Protocol, [this] { ShowProtokoll(); });
    own(MainKeys::Manual, [this] { showManual(); });
    own(MainKeys::UpdateInfo, [this] { ShowPDF(QStringLiteral("Updates_QEL.pdf")); });
    own(MainKeys::UpdateQuery, [this] { queryVersion(); });
    own(MainKeys::Contacts, [this] { ShowPDF(QStringLiteral("Ansprechpartner.pdf")); });
    own(MainKeys::RemoteSupport, [this] { startRemoteSupport(); });
    own(MainKeys::Cascade, [this] { m_mdi->cascadeSubWindows(); });
    own(MainKeys::TileHorizontal, [this] { tileSubWindows(Qt::Horizontal); });
    own(MainKeys::TileVertical, [this] { tileSubWindows(Qt::Vertical); });
}

void TfMain::updateActionStates()
{
    // Only keyed actions are visited; inert entries stay disabled.
    for (auto it = m_actions.constBegin(); it != m_actions.constEnd(); ++it) {
        const QString& key = it.key();
        // An action is enabled only when its key is registered. CurrentClub also needs the
        // "TfVereinsMask" command. The five listed keys also need the main data module. Example:
        // Backup is registered by registerOwnEntries, yet stays disabled while m_modules.dm is
        // null.
        bool enabled = m_registry.has(key);
        if (key == MainKeys::CurrentClub)
            enabled = enabled && m_registry.hasCommand(QStringLiteral("TfVereinsMask"));
        const bool needsDatabase = key == MainKeys::OpenSqlMain || key == MainKeys::OpenSqlObjects
                                   || key == MainKeys::Backup || key == MainKeys::TempPrintData
                                   || key == MainKeys::DefaultSettings;
        if (needsDatabase)
            enabled = enabled && m_modules.dm != nullptr;
        it.value()->setEnabled(enabled);
    }
}

void TfMain::setEntryVisible(const QString& key, bool visible)
{
    // A key may name an action, a submenu or separator, or both; an unknown key changes nothing.
    if (QAction* a = m_actions.value(key))
        a->setVisible(visible);
    if (QAction* e = m_entries.value(key))
        e->setVisible(visible);
}

void TfMain::applyMenuSetup(const MenuSetup& setup)
{
    // Remote support is hidden whatever the setup says.
    setEntryVisible(MainKeys::RemoteSupport, false);
    // These entries are shown exactly when the setup is not a federation; the attendance submenu
    // follows the opposite rule.
    for (const QString& key : InsuranceFromChargesKeys())
        setEntryVisible(key, !setup.federation);
    setEntryVisible(MenuIds::AttendanceClubs, setup.federation);
    for (const QString& key : PassiveWorkHourKeys())
        setEntryVisible(key, setup.passiveWorkHours);
    setEntryVisible(MenuIds::PassiveWorkedSeparator, setup.passiveWorkHours);
    setEntryVisible(MenuIds::PassiveMissingSeparator, setup.passiveWorkHours);
    setEntryVisible(MenuIds::Journals, setup.journals);
    setEntryVisible(MenuIds::TableAccess, setup.tableAccess);
    // Hides the test marker again whenever a menu setup is applied.
    if (m_testLabelAction)
        m_testLabelAction->setVisible(false);
}

void TfMain::setDatabaseLamp(bool on)
{
    m_connectionLamp.setConnected(on);
}

void TfMain::paintLamp(bool on)
{
    // Recorded even before the status bar exists, so databaseLampOn reports the state whether or
    // not the label is built.
    m_lampOn = on;
    if (m_lamp)
        m_lamp->setStyleSheet(lampStyle(on));
}

bool TfMain::testLabelVisible() const
{
    return m_testLabelAction && m_testLabelAction->isVisible();
}

void TfMain::editAction(const char* slot)
{
    // Works on whichever widget has application focus, so the same command serves every child
    // window.
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return;
    // In a spin box, the edit goes to its inner line edit; findChild may return null, which is
    // checked next.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus))
        focus = spin->findChild<QLineEdit*>();
    if (!focus)
        return;
    // Delete is handled by hand: "delete" is a C++ keyword, so there is no slot of that name. Each
    // branch removes the selected text. QLineEdit::del also removes the character to the right
    // when nothing is selected.
    if (qstrcmp(slot, "delete") == 0) {
        if (auto* line = qobject_cast<QLineEdit*>(focus))
            line->del();
        else if (auto* text = qobject_cast<QTextEdit*>(focus))
            text->textCursor().removeSelectedText();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
            plain->textCursor().removeSelectedText();
        return;
    }
    // Cut, copy and paste are invoked by slot name; a focus widget without such a slot is left
    // unchanged.
    QMetaObject::invokeMethod(focus, slot);
}

void TfMain::tileSubWindows(Qt::Orientation orientation)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
        // Only visible, non-minimised windows are tiled; the others keep their place.
        if (sub->isVisible() && !sub->isMinimized())
            windows << sub;
    }
    if (windows.isEmpty())
        return;
    const QRect area = m_mdi->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* sub = windows.at(i);
        // showNormal comes first, so a maximised window accepts the new geometry.
        sub->showNormal();
        if (orientation == Qt::Horizontal) {
            // Integer division. Example: a viewport 700 high with 3 windows gives heights of 233
            // at y 0, 233 and 466, leaving 1 pixel unused at the bottom.
            const int h = area.height() / n;
            sub->setGeometry(0, i * h, area.width(), h);
        } else {
            const int w = area.width() / n;
            sub->setGeometry(i * w, 0, w, area.height());
        }
    }
}

void TfMain::showManual()
{
    // Concatenated without a separator, so InstallDir must already end with one.
    const QString file = m_state.paths.InstallDir + QStringLiteral("qel_handbuch.pdf");
    if (!QFile::exists(file)) {
        prompter().error(QStringLiteral("Handbuch nicht gefunden.\n"
                                        "Das Handbuch (qel_handbuch.pdf) gehört zum Programmpaket; "
                                        "Sie erhalten es dort, wo Sie das Programm bezogen haben.\n"
                                        "Legen Sie es bitte in den Programmordner ")
                         + m_state.paths.InstallDir);
        return;
    }
    if (!prompter().openDocument(file))
        prompter().error(QStringLiteral("Handbuch kann nicht geöffnet werden"));
}

void TfMain::queryVersion()
{
    // A non-empty result from CheckUpdateUrl is shown as information, and no query is made.
    const QString url = m_vars.readString(QStringLiteral("QEL"), UpdateUrlKey).trimmed();
    const QString problem = CheckUpdateUrl(url);
    if (!problem.isEmpty()) {
        prompter().information(problem);
        return;
    }
    std::optional<QString> version;
    {
        // The wait cursor is scoped to the network query only, so it is gone before any message
        // box opens.
        WaitCursor wait;
        version = QueryDownloadVersion(url);
    }
    if (!version) {
        prompter().error(QStringLiteral("Vmtl. keine Internetverbindung"));
        return;
    }
    // The fetched version is stored in the settings before the comparison message is shown.
    m_vars.WriteItem(Settings::AKTVERSION, *version);
    prompter().information(VersionComparisonMessage(*version, url));
}

void TfMain::startRemoteSupport()
{
    const QStringList modules = RemoteSupportModules(m_state.paths.InstallDir);
    if (modules.isEmpty()) {
        prompter().error(QStringLiteral("Modul für Fernwartung nicht gefunden."));
        return;
    }
    // True for architecture names that contain "64", such as "x86_64" or "arm64".
    const bool system64 = QSysInfo::currentCpuArchitecture().contains(QStringLiteral("64"));
    TfFWModul dialog(modules, ProposedRemoteSupportModule(modules, system64), this);
    FormScale(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString problem = StartRemoteSupport(m_state.paths.InstallDir, dialog.chosen());
    if (!problem.isEmpty())
        prompter().error(problem);
}

void TfMain::showConnectionFile()
{
    // The text window shows the password masked and saves the real one back into this file.
    ShowText(QStringLiteral("INI"), QStringLiteral("QEL_DB.INI"), m_state.paths.HomeDir, QStringLiteral("QEL_DB.INI"),
             nullptr, true);
}

void TfMain::takeDefaultSettings()
{
    // Returns silently without a data module; updateActionStates already keeps this entry disabled
    // in that case.
    if (!m_modules.dm)
        return;
    if (!prompter().confirm(QStringLiteral("Hiermit überschreiben Sie alle individuellen\n"
                                           "Tabellen-Einstellungen mit den Standardwerten \nWeiter?")))
        return;
    // The current user is passed as the procedure's single parameter.
    ExecuteIBSQL(m_modules.dm->IB(), QStringLiteral("execute procedure P_SET_DEFAULT_PARAMS(?)"), {m_state.CurrentUser});
}

} // namespace qel
