// The main window: its complete menu with disabled entries until their windows are registered,
// one child window per kind, the club change reaching exactly the six club-following list
// kinds, the bulk field changes on a grid's marked rows, the documents of the help menu, the
// protocol viewer and the start-up through the window.

#include "ModalDialogs.h"
#include "TestDatabase.h"

#include "foundation/app/ClubSyncReceiver.h"
#include "shell/mainwindow/MainMenu.h"
#include "shell/mainwindow/ProtocolFile.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/tools/TfDatDlg.h"
#include "shell/ui/tools/TfTextEditor.h"
#include "reports/ui/TfRichTextWindow.h"
#include "reports/ui/TfrmRTEditor.h"

#include "foundation/data/MainDataModule.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/settings/Storage.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/tempdb/TempDatabase.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/widgets/dialogs/TfVonBisDlg.h"

#include <QAction>
#include <QComboBox>
#include "foundation/widgets/controls/DateEdit.h"
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::Template;

// A list window standing in for the real one of its kind.
class StandIn : public QWidget, public ClubSyncReceiver {
public:
    explicit StandIn(QString kind, QStringList* log) : m_kind(std::move(kind)), m_log(log) {}
    // Each call appends "kind=id", so TfMitglieder told about club 17 logs "TfMitglieder=17". The
    // tests compare the whole list, so the order of the entries shows the order in which the main
    // window reached the windows.
    void clubSynchro(int idVe) override { *m_log << m_kind + u'=' + QString::number(idVe); }

private:
    QString m_kind;
    QStringList* m_log;
};

// Each test gets its own temporary root and a fresh TfMain. Prompts go to the scripted prompter,
// so messages, questions and opened documents can be read back instead of being shown.
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest()
    {
        TfMain::Roots roots;
        roots.installDir = m_root.filePath("install");
        roots.homeDir = m_root.filePath("home");
        roots.userDir = m_root.filePath("user");
        roots.currentUser = "tester";
        // Only the installation folder is made here; the help test later writes its PDF files into
        // it.
        QDir().mkpath(roots.installDir);
        m_main = std::make_unique<TfMain>(roots);
    }

    void registerStandIn(const QString& kind)
    {
        // The factory captures the kind by value and counts each creation in m_created. That count
        // lets a test tell reusing an existing window apart from building a new one.
        m_main->registerWindow(kind, [this, kind]() {
            ++m_created[kind];
            return new StandIn(kind, &m_synced);
        });
    }

    // Declared first, so it is destroyed last, after m_main has let go of any files under it.
    QTemporaryDir m_root;
    ScriptedPrompter m_prompter;
    // Built after m_prompter, so the prompter it is given exists for its whole lifetime.
    ScopedPrompter m_scope{m_prompter};
    std::unique_ptr<TfMain> m_main;
    QStringList m_synced;
    QHash<QString, int> m_created;
};

TEST_F(MainWindowTest, MenuIsCompleteAndOnlyRegisteredEntriesAreEnabled)
{
    QStringList tops;
    // Texts are compared with their mnemonic ampersands and in menu order, so moving or
    // relabelling a top-level menu fails here.
    for (QAction* a : m_main->menuBar()->actions())
        tops << a->text();
    EXPECT_EQ(tops, QStringList({"&Dateien", "&Bearbeiten", "B&uchhaltung", "Auswertungen", "&Recherchen", "&Extras",
                                 "Test", "&Hilfe", "Beenden"}));
    // The Test menu exists in the bar but is hidden.
    EXPECT_FALSE(m_main->menuEntry(MenuIds::TestMenu)->isVisible());

    QStringList keys = AllMenuKeys();
    // removeDuplicates returns how many entries it dropped, so zero proves every menu key is
    // unique.
    EXPECT_EQ(keys.removeDuplicates(), 0);
    for (const QString& key : keys) {
        QAction* a = m_main->action(key);
        ASSERT_NE(a, nullptr) << qPrintable(key);
        // Only keys missing from the registry are required to be disabled; registered ones are not
        // checked in this loop.
        if (!m_main->registry().has(key)) {
            EXPECT_FALSE(a->isEnabled()) << qPrintable(key);
        }
    }
    // The main window's own entries that need no database work without one.
    for (const QString& key : {MainKeys::Exit, MainKeys::Protocol, MainKeys::Manual, MainKeys::UpdateInfo,
                               MainKeys::UpdateQuery, MainKeys::Contacts, MainKeys::ConnectionFile, MainKeys::Cascade,
                               MainKeys::TileHorizontal, MainKeys::TileVertical, MainKeys::Cut, MainKeys::Copy,
                               MainKeys::Paste, MainKeys::SystemVersion})
        EXPECT_TRUE(m_main->action(key)->isEnabled()) << qPrintable(key);
    // Those that need the data modules or another window wait for them.
    for (const QString& key : {MainKeys::OpenSqlMain, MainKeys::Backup, MainKeys::CurrentClub,
                               MainKeys::OpenSqlBookkeeping})
        EXPECT_FALSE(m_main->action(key)->isEnabled()) << qPrintable(key);
    EXPECT_FALSE(m_main->action(MainKeys::RemoteSupport)->isVisible());
    EXPECT_FALSE(m_main->action("TfMitglieder")->isEnabled());
    EXPECT_TRUE(m_main->action(MainKeys::Exit)->isEnabled());
    EXPECT_TRUE(m_main->action(MainKeys::Protocol)->isEnabled());
    EXPECT_EQ(m_main->action(MainKeys::Cut)->shortcut(), QKeySequence("Ctrl+X"));
    EXPECT_EQ(m_main->action(MainKeys::Paste)->shortcut(), QKeySequence("Ctrl+V"));

    registerStandIn("TfMitglieder");
    // Registering a factory enables its entry right away, without a separate enabling call.
    EXPECT_TRUE(m_main->action("TfMitglieder")->isEnabled());

    // The general toolbar shares the menu's actions.
    EXPECT_TRUE(m_main->generalToolbar()->actions().contains(m_main->action("TfMitglieder")));
    // Backup is on the toolbar although it is still disabled, because the toolbar holds the very
    // same action objects as the menu.
    EXPECT_TRUE(m_main->generalToolbar()->actions().contains(m_main->action(MainKeys::Backup)));
}

TEST_F(MainWindowTest, OneChildWindowPerKind)
{
    registerStandIn("TfMitglieder");
    registerStandIn("TfParzellen");
    m_main->action("TfMitglieder")->trigger();
    QWidget* first = m_main->GetPtrToForm("TfMitglieder");
    ASSERT_NE(first, nullptr);
    m_main->action("TfParzellen")->trigger();
    // Opening the second kind makes it the active sub-window.
    EXPECT_NE(m_main->mdiArea()->activeSubWindow()->widget(), first);

    m_main->action("TfMitglieder")->trigger();
    // Triggering the first kind again builds nothing new; its window is only brought back to the
    // front.
    EXPECT_EQ(m_created["TfMitglieder"], 1);
    EXPECT_EQ(m_main->GetPtrToForm("TfMitglieder"), first);
    EXPECT_EQ(m_main->mdiArea()->activeSubWindow()->widget(), first);
    EXPECT_EQ(m_main->mdiArea()->subWindowList().size(), 2);

    // A closed window is opened anew.
    m_main->mdiArea()->activeSubWindow()->close();
    // Flushing the deferred deletions lets the closed window actually be destroyed before the
    // lookup. Without this, GetPtrToForm could still find it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_main->GetPtrToForm("TfMitglieder"), nullptr);
    // With the old window gone, the factory runs a second time.
    EXPECT_NE(m_main->CreateMDIChild("TfMitglieder"), nullptr);
    EXPECT_EQ(m_created["TfMitglieder"], 2);
    // A kind with no registered factory yields nullptr rather than a window.
    EXPECT_EQ(m_main->CreateMDIChild("TfUnbekannt"), nullptr);
}

TEST_F(MainWindowTest, ClubChangeReachesTheSixListKindsAndNoOther)
{
    // Eight kinds are opened, but only the first six follow the club; TfVerbandTab and
    // TfKostenarten must stay out of the log.
    const QStringList kinds = {"TfFlurstuecke", "TfMitglieder", "TfParzellen", "TfVerpacht", "TfRechnungen",
                               "TfVereine", "TfVerbandTab", "TfKostenarten"};
    for (const QString& kind : kinds) {
        registerStandIn(kind);
        ASSERT_NE(m_main->CreateMDIChild(kind), nullptr);
    }
    QList<int> signalled;
    // The lambda takes the list by reference, and the list lives until the end of the test.
    QObject::connect(m_main.get(), &TfMain::clubChanged, [&](int id) { signalled << id; });

    // With no club chosen, the button sets club id 0. That id reaches the six following windows in
    // the order they were opened, and the signal fires once.
    m_main->VBBtnClick();
    EXPECT_EQ(m_main->state().pID_VE, 0);
    EXPECT_EQ(m_synced, QStringList({"TfFlurstuecke=0", "TfMitglieder=0", "TfParzellen=0", "TfVerpacht=0",
                                     "TfRechnungen=0", "TfVereine=0"}));
    EXPECT_EQ(signalled, QList<int>({0}));

    // The club list's synchronisation button tells four of them.
    m_synced.clear();
    // An explicit list limits the notice to the kinds named, here four of them, all with the given
    // id.
    m_main->sendClubSynchro({"TfFlurstuecke", "TfMitglieder", "TfParzellen", "TfVerpacht"}, 17);
    EXPECT_EQ(m_synced, QStringList({"TfFlurstuecke=17", "TfMitglieder=17", "TfParzellen=17", "TfVerpacht=17"}));
}

TEST_F(MainWindowTest, BusinessYearFollowsTheSpinEditWhichTakesNoTyping)
{
    QSpinBox* year = m_main->EGJahr();
    // The business year starts at the current calendar year.
    EXPECT_EQ(m_main->state().gjahr, QDate::currentDate().year());
    year->stepUp();
    // One step up changes the state at once, with no confirmation.
    EXPECT_EQ(m_main->state().gjahr, QDate::currentDate().year() + 1);
    // The spin box's inner line edit is read-only, so the year can only be changed with the
    // arrows.
    EXPECT_TRUE(year->findChild<QLineEdit*>()->isReadOnly());
}

TEST_F(MainWindowTest, FieldValuesOnMarkedRows)
{
    TfrTabG frame;
    RecordData data;
    data.fields = {FieldDef{"ID", Value::Type::Int}, FieldDef{"ZEITUNG", Value::Type::Text, 40}};
    // Values are comma-terminated lists; row 2 is empty and is never marked.
    data.rows = {{1, "B,D,"}, {2, "AB,C,"}, {3, ""}};
    frame.CD().open(std::move(data));
    frame.DefaultColumns();

    // With no row marked, a warning is shown and row 0 keeps "B,D,".
    m_main->SetFeldwert(frame, "ZEITUNG", "X,");
    EXPECT_EQ(m_prompter.lastMessage(), (ScriptedPrompter::Message{ScriptedPrompter::MessageKind::Warning,
                                                                   "Nichts ausgewählt!"}));
    EXPECT_EQ(frame.CD().value(0, 1).toString(), "B,D,");

    frame.toggleMark(0);
    frame.toggleMark(1);
    // Items are compared whole. Row 1 already holds "AB", but that is not "A", so "A" is still
    // added, giving "A,AB,C,".
    m_main->AddFeldwertDistinct(frame, "ZEITUNG", "A", ",");
    EXPECT_EQ(frame.CD().value(0, 1).toString(), "A,B,D,");
    EXPECT_EQ(frame.CD().value(1, 1).toString(), "A,AB,C,");
    // Only the whole item "B" is removed: row 0 goes from "A,B,D," to "A,D,", while row 1's "AB"
    // stays.
    m_main->DelFeldwertDistinct(frame, "ZEITUNG", "B", ",");
    EXPECT_EQ(frame.CD().value(0, 1).toString(), "A,D,");
    EXPECT_EQ(frame.CD().value(1, 1).toString(), "A,AB,C,");
    // SetFeldwert replaces the whole value on marked rows only, so unmarked row 2 keeps "".
    m_main->SetFeldwert(frame, "ZEITUNG", "LVZ,");
    EXPECT_EQ(frame.CD().value(1, 1).toString(), "LVZ,");
    EXPECT_EQ(frame.CD().value(2, 1).toString(), "");
}

TEST_F(MainWindowTest, HelpDocumentsOpenFromTheInstallationFolder)
{
    // No documents exist yet, so each entry reports its own not-found text.
    m_main->action(MainKeys::Manual)->trigger();
    EXPECT_TRUE(m_prompter.lastMessage().text.startsWith("Handbuch nicht gefunden."));
    m_main->action(MainKeys::UpdateInfo)->trigger();
    EXPECT_EQ(m_prompter.lastMessage().text, "Datei nicht gefunden");

    const QString install = m_main->state().paths.InstallDir;
    for (const char* name : {"qel_handbuch.pdf", "Updates_QEL.pdf", "Ansprechpartner.pdf"}) {
        // The name is appended with no separator, so the test relies on InstallDir ending in one.
        QFile file(install + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A bare PDF header is enough; the prompter only records which path was opened.
        file.write("%PDF-1.4\n");
    }
    m_prompter.clear();
    m_main->action(MainKeys::Manual)->trigger();
    m_main->action(MainKeys::UpdateInfo)->trigger();
    m_main->action(MainKeys::Contacts)->trigger();
    QStringList opened;
    // Only file names are compared, so the temporary folder's path does not matter.
    for (const QString& path : m_prompter.openedDocuments())
        opened << QFileInfo(path).fileName();
    EXPECT_EQ(opened, QStringList({"qel_handbuch.pdf", "Updates_QEL.pdf", "Ansprechpartner.pdf"}));
    EXPECT_TRUE(m_prompter.messages().isEmpty());

    // From here on, opening a document fails, and the manual and the other documents give
    // different refusal texts.
    m_prompter.setDocumentsOpen(false);
    m_main->action(MainKeys::Manual)->trigger();
    EXPECT_EQ(m_prompter.lastMessage().text, "Handbuch kann nicht geöffnet werden");
    m_main->action(MainKeys::Contacts)->trigger();
    EXPECT_EQ(m_prompter.lastMessage().text, "Datei kann nicht geöffnet werden");
}

TEST_F(MainWindowTest, VersionQueryAsksNothingWithoutAnHttpsAddress)
{
    // The storage is pointed at the state's settings files before any item is checked or written.
    m_main->Vars().setGenericFile(m_main->state().genericSettingsFile());
    m_main->Vars().setUserFile(m_main->state().userSettingsFile());
    // CheckItem registers both keys as generic string settings with an empty default.
    m_main->Vars().CheckItem("QEL", "UPDATEURL", StorageDataType::String, QString(), tStoragetyp::stGeneric);
    m_main->Vars().CheckItem("QEL", "AKTVERSION", StorageDataType::String, QString(), tStoragetyp::stGeneric);
    m_main->action(MainKeys::UpdateQuery)->trigger();
    EXPECT_TRUE(m_prompter.lastMessage().text.startsWith("Für die Suche nach Updates ist keine Adresse eingestellt"));
    m_main->Vars().WriteItem("QEL", "UPDATEURL", "http://example.org/version.txt");
    m_main->action(MainKeys::UpdateQuery)->trigger();
    EXPECT_TRUE(m_prompter.lastMessage().text.contains("https://"));
    EXPECT_EQ(m_main->Vars().readString("QEL", "AKTVERSION"), "");
}

TEST_F(MainWindowTest, ConnectionFileIsShownWithoutItsPassword)
{
    m_main->action(MainKeys::ConnectionFile)->trigger();
    // The connection file opens in the plain text editor window, under the file's name as its
    // title.
    auto* view = qobject_cast<TfTextEditor*>(m_main->GetPtrToForm("TfTextEditor"));
    ASSERT_NE(view, nullptr);
    const QString text = view->text();
    EXPECT_TRUE(text.contains("PASSWORD=********"));
    // The stored password must not appear anywhere in the shown text, only the asterisk mask.
    EXPECT_FALSE(text.contains("hollyfern"));
    EXPECT_EQ(view->windowTitle(), "QEL_DB.INI");
}

TEST_F(MainWindowTest, FormattedTextsOpenInTheRichTextEditor)
{
    // A one-line RTF document with hex escapes and a bold group.
    const QStringList lines{R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0 Gr\'fc\'dfe {\b fett}\par})"};
    // The lines are given directly, so no file in the folder is read.
    m_main->ShowText("RTF", "Absender.rtf", m_root.path(), "Absender", &lines, false);
    auto* window = qobject_cast<TfRichTextWindow*>(m_main->GetPtrToForm("TfRichTextWindow"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Absender");
    EXPECT_FALSE(window->editor()->isPlainText());
    QTextDocument* document = window->editor()->findChild<QTextEdit*>()->document();
    // The escapes come out as the characters expected here, and the RTF control words leave no
    // text behind.
    EXPECT_EQ(document->toPlainText(), "Grüße fett");
    QTextCursor bold(document);
    // A cursor's character format is that of the character before its position, so one past the
    // start of "fett" reads the format of its first letter.
    bold.setPosition(document->toPlainText().indexOf("fett") + 1);
    EXPECT_EQ(bold.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(m_main->GetPtrToForm("TfTextEditor"), nullptr) << "plain texts keep their own window";

    // A file of its folder; one that cannot be read is refused with its name.
    QFile file(m_root.filePath("Brief.rtf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\\rtf1\\ansi Zweiter Text\\par}");
    file.close();
    // With no lines given, the text is read from the named file in the folder, and the same window
    // is reused for it.
    m_main->ShowText("RTF", "Brief.rtf", m_root.path(), "Brief", nullptr, false);
    EXPECT_EQ(m_main->GetPtrToForm("TfRichTextWindow"), window) << "one window, brought to the front";
    EXPECT_EQ(document->toPlainText(), "Zweiter Text");
    EXPECT_TRUE(m_prompter.messages().isEmpty());
    // A missing file is refused with a message naming it, and the document keeps the previous
    // text.
    m_main->ShowText("RTF", "fehlt.rtf", m_root.path(), "Fehlt", nullptr, false);
    ASSERT_FALSE(m_prompter.messages().isEmpty());
    EXPECT_TRUE(m_prompter.lastMessage().text.contains("fehlt.rtf"));
    EXPECT_EQ(document->toPlainText(), "Zweiter Text");
}

TEST_F(MainWindowTest, TheConnectionFileSavedFromItsViewKeepsItsPassword)
{
    const QString file = m_main->state().paths.connectionFile();
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray before = in.readAll();
    in.close();
    // The template's connection file holds the password in plain form, which the checks below
    // depend on.
    ASSERT_TRUE(before.contains("PASSWORD=hollyfern"));

    m_main->action(MainKeys::ConnectionFile)->trigger();
    auto* editor = qobject_cast<TfTextEditor*>(m_main->GetPtrToForm("TfTextEditor"));
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->text().contains("hollyfern"));
    // Only the user name is changed; the password line in the editor still holds the asterisk
    // mask.
    editor->editor()->setPlainText(editor->text().replace("USERNAME=SYSDBA", "USERNAME=KASSIERER"));
    ASSERT_TRUE(editor->save());
    // Saving asks no questions.
    EXPECT_TRUE(m_prompter.questions().isEmpty());
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray after = in.readAll();
    // The saved file holds the real password again rather than the mask the editor showed, and the
    // edited user name is kept.
    EXPECT_TRUE(after.contains("PASSWORD=hollyfern")) << after.toStdString();
    EXPECT_TRUE(after.contains("USERNAME=KASSIERER"));
    EXPECT_FALSE(after.contains("********"));
}

TEST_F(MainWindowTest, StandardMessages)
{
    m_main->NixFound();
    m_main->NotImp();
    // With the default club id 0, Checkverein fails and shows its message.
    EXPECT_FALSE(m_main->Checkverein());
    m_main->state().pID_VE = 4;
    // With a club set, it succeeds without a message, so exactly three messages are expected
    // below.
    EXPECT_TRUE(m_main->Checkverein());
    // The lambda runs at once, collecting only the message texts.
    const QStringList texts = [&] {
        QStringList t;
        for (const ScriptedPrompter::Message& m : m_prompter.messages())
            t << m.text;
        return t;
    }();
    EXPECT_EQ(texts, QStringList({"Nichts gefunden", "Noch nicht implementiert.",
                                  "Bitte wählen Sie vorher den gewünschten Verein"}));

    m_main->SetPercent(1, 3);
    // One of three is a third of 100, and the bar shows 33.
    EXPECT_EQ(m_main->PB1()->value(), 33);
    m_main->SetPercent(0, 0);
    // A zero total gives 0 instead of dividing by zero.
    EXPECT_EQ(m_main->PB1()->value(), 0);
}

TEST_F(MainWindowTest, DateDialogsReportCancel)
{
    QDate date;
    QString title;
    // The callback answers the TfDatDlg that InputDatum shows and records the title it was given.
    test::answerModal<TfDatDlg>([&](TfDatDlg& dialog) {
        title = dialog.titleLabel()->text();
        dialog.setDate(QDate(2030, 1, 1));
        dialog.reject();
    });
    EXPECT_FALSE(m_main->InputDatum("Stichtag", date));
    // The invalid starting date comes back as today's date, the one the dialog offered, not the
    // 2030 entered before cancelling.
    EXPECT_EQ(date, QDate::currentDate()); // the date shown stays
    EXPECT_TRUE(title.contains("Stichtag")) << qPrintable(title);

    test::answerModal<TfDatDlg>([](TfDatDlg& dialog) {
        dialog.setDate(QDate(2024, 3, 1));
        dialog.accept();
    });
    EXPECT_TRUE(m_main->InputDatum("Stichtag", date));
    // On accept, the chosen date is copied out.
    EXPECT_EQ(date, QDate(2024, 3, 1));

    QDate from, to;
    QDate shownFrom, shownTo;
    test::answerModal<TfVonBisDlg>([&](TfVonBisDlg& dialog) {
        shownFrom = dialog.von();
        shownTo = dialog.bis();
        dialog.EVon()->setDate(QDate(2024, 2, 1));
        dialog.reject();
    });
    EXPECT_FALSE(m_main->InputVonBis(from, to));
    EXPECT_EQ(shownFrom, QDate(QDate::currentDate().year(), 1, 1)); // the year so far is offered
    EXPECT_EQ(shownTo, QDate::currentDate());
    // After cancelling, from and to hold the offered range, not the 1 February entered in the
    // dialog.
    EXPECT_EQ(from, QDate(QDate::currentDate().year(), 1, 1)); // nothing copied back
    EXPECT_EQ(to, QDate::currentDate());
    test::answerModal<TfVonBisDlg>([](TfVonBisDlg& dialog) {
        dialog.EVon()->setDate(QDate(2024, 2, 1));
        dialog.EBis()->setDate(QDate(2024, 2, 29));
        dialog.accept();
    });
    EXPECT_TRUE(m_main->InputVonBis(from, to));
    EXPECT_EQ(from, QDate(2024, 2, 1));
    // 29 February is a valid date in 2024, so both edited ends are returned as set.
    EXPECT_EQ(to, QDate(2024, 2, 29));
}

TEST_F(MainWindowTest, ShellEntriesEnableTheirMenuEntries)
{
    registerShellWindows(m_main->registry(), *m_main);
    m_main->enableRegisteredEntries();
    // Keys with cmd: and template: prefixes are enabled the same way as window kinds.
    for (const char* key : {"TfOptions", "TAboutBox", "TfParameter", "TfSQLMonitor", "TfSQLStatements",
                            "cmd:SQLBearbeiten", "cmd:DBVersion", "cmd:AlteDatenLoeschen", "template:T_ORTE",
                            "cmd:GittereinstellungenLoeschen", "cmd:DBInfoS", "cmd:StrukturanpassungS", "TfStammdaten"})
        EXPECT_TRUE(m_main->action(key)->isEnabled()) << key;
    // Without the bookkeeping module its commands stay disabled.
    for (const char* key : {"cmd:FibuJahrSperren", "template:Kontenrahmen", "TfBuchungen", "cmd:FibuStrukturanpassung"})
        EXPECT_FALSE(m_main->action(key)->isEnabled()) << key;
}

// The whole window on a fresh home folder with the templates of the build, its modules attached
// (the data module goes first, the window last).
struct FreshProgram {
    FreshProgram()
    {
        TfMain::Roots roots;
        // The installation folder is the folder of the main template, so the program finds the
        // templates shipped with the build.
        roots.installDir = QFileInfo(test::templatePath(Template::Main)).absolutePath();
        roots.homeDir = root.filePath("home");
        roots.userDir = root.filePath("user");
        roots.currentUser = "tester";
        main = std::make_unique<TfMain>(roots);
        // The data module is given the window's state and its club object.
        dataModule = std::make_unique<TDM>(main->state(), &main->aVerein());
        ProgramModules modules;
        modules.temp = &adbs;
        modules.dm = dataModule.get();
        // Both modules are handed over at once; the test folder and prompter, declared earlier,
        // outlive the window.
        main->attachModules(modules);
    }
    QTemporaryDir root;
    ScriptedPrompter prompter;
    ScopedPrompter scope{prompter};
    std::unique_ptr<TfMain> main;
    TADBs adbs;
    std::unique_ptr<TDM> dataModule;
};

TEST(MainWindowStart, StartsOnAFreshHomeAndClosesCleanly)
{
    FreshProgram program;
    TfMain* main = program.main.get();
    TDM& dm = *program.dataModule;
    ScriptedPrompter& prompter = program.prompter;

    // The closer closes any modal dialog that appears and records a "class|…" string for each one.
    test::ModalCloser closer;
    ASSERT_TRUE(main->FormActivate());
    // The first start asks for the federal state (the setting is empty), once.
    ASSERT_EQ(closer.closed().size(), 1);
    EXPECT_TRUE(closer.closed().first().startsWith("qel::TfLandeswahl|")) << qPrintable(closer.closed().first());
    EXPECT_TRUE(main->databaseLampOn());
    EXPECT_TRUE(main->windowTitle().startsWith("Parzellon R3. Version: 2.4.10."));
    // The club box holds a single empty entry, since the fresh database has no clubs.
    EXPECT_EQ(main->cbVereine()->count(), 1); // the empty entry: no clubs yet
    EXPECT_TRUE(main->action(MainKeys::Backup)->isEnabled());
    EXPECT_FALSE(main->action(MenuIds::Journals)->isVisible());
    EXPECT_FALSE(main->action(MainKeys::RemoteSupport)->isVisible());
    // This print entry is visible in the club edition.
    EXPECT_TRUE(main->action("print:LaubenUnfallVersListe:-:S")->isVisible());   // club edition
    EXPECT_FALSE(main->menuEntry(MenuIds::AttendanceClubs)->isVisible());
    EXPECT_FALSE(main->testLabelVisible());
    // On failure, the last message is printed.
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.lastMessage();

    main->WriteProtokoll("Import gestartet");
    // Writing one protocol line creates a non-empty protocol file.
    EXPECT_TRUE(QFile(main->state().paths.ProtoFileName).size() > 0);

    main->Vars().WriteItem("QEL", "FORMFAKTOR", 110);
    EXPECT_TRUE(main->close());
    // Closing the window drops the database connection.
    EXPECT_FALSE(dm.IB().isConnected());
    TStorage reread;
    reread.setUserFile(main->state().userSettingsFile());
    reread.setGenericFile(main->state().genericSettingsFile());
    // A separate storage reads the user file back and gets 110 instead of its default of 100, so
    // closing saved the setting.
    EXPECT_EQ(reread.CheckItem("QEL", "FORMFAKTOR", StorageDataType::Integer, 100, tStoragetyp::stUser).toInt(), 110);
}

// The status bar keeps showing the current club after the club was renamed and the club list
// read again (as saving the club form does).
TEST(MainWindowStart, ClubBoxShowsTheCurrentClubUnderItsNewName)
{
    FreshProgram program;
    TfMain* main = program.main.get();
    TDM& dm = *program.dataModule;
    test::ModalCloser closer;
    ASSERT_TRUE(main->FormActivate());

    // Parameters are bound in order to the three placeholders.
    ASSERT_TRUE(ExecuteIBSQL(dm.IB(), "insert into T_VEREINE (ID_VE, VNR, VEREIN) values (?, ?, ?)",
                             {1, "0815", "KGV Sonnenhöhe"}));
    ASSERT_TRUE(ExecuteIBSQL(dm.IB(), "insert into T_VEREINE (ID_VE, VNR, VEREIN) values (?, ?, ?)",
                             {2, "0816", "Am Hang"}));
    // Refresh reads the club list again, so the new rows appear in the club box.
    main->aVerein().Refresh();
    ASSERT_TRUE(main->aVerein().setID_VE(1));
    // The box shows a club as "name | id".
    EXPECT_EQ(main->cbVereine()->currentText(), "KGV Sonnenhöhe | 1");

    ASSERT_TRUE(ExecuteIBSQL(dm.IB(), "update T_VEREINE set VEREIN = ? where ID_VE = 1", {"KGV Sonnenhöhe Löbtau e.V."}));
    main->aVerein().Refresh();
    // After the rename and a second Refresh, the box still selects club 1, now under its new name.
    EXPECT_EQ(main->cbVereine()->currentText(), "KGV Sonnenhöhe Löbtau e.V. | 1");
    // The current club id is unchanged by the reload.
    EXPECT_EQ(main->state().pID_VE, 1);
    EXPECT_TRUE(main->close());
}

} // namespace
} // namespace qel
