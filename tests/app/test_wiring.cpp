// The program as main() builds it, on a fresh home folder with real embedded databases made
// from the templates: every menu entry a user can choose opens its window or runs its command
// without an error, and every entry that stays disabled belongs to something the README lists
// as not built yet. The walk follows the menu, so entries added later are covered as well.

#include "ProgramTestSupport.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/WindowRegistry.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/grid/ColumnTitles.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"
#include "shell/mainwindow/MainMenu.h"
#include "shell/ui/DbCompareDialog.h"
#include "shell/ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>

#include <vector>

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::errorsOf;

// What the README calls each part that is not built, and the menu keys that belong to it.
struct NotBuilt {
    const char* readme;
    const char* keys; // a regular expression over the whole key
};
// Every menu entry is built; a part named here would be one the README lists as not built.
const std::vector<NotBuilt> kNotBuilt = {};

QString readme()
{
    QFile file(QStringLiteral(QEL_SOURCE_DIR "/README.md"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // One line per sentence part, whatever the wrapping.
    return QString::fromUtf8(file.readAll()).simplified();
}

// The README's part an entry belongs to; empty when none claims it.
QString notBuiltPart(const QString& key)
{
    for (const NotBuilt& part : kNotBuilt) {
        const QRegularExpression keys(QStringLiteral("^(?:%1)$").arg(QString::fromLatin1(part.keys)));
        if (keys.match(key).hasMatch())
            return QString::fromLatin1(part.readme);
    }
    return {};
}

// The visible buttons of a window that show neither a caption nor a tooltip (named by their
// object name or class), which a user cannot tell apart.
QStringList unnamedButtons(QWidget& window)
{
    QStringList unnamed;
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&window) || !button->text().trimmed().isEmpty() || !button->toolTip().trimmed().isEmpty())
            continue;
        // The item views' corner button and the scroll arrows of tab bars are Qt's own.
        if (qobject_cast<QAbstractItemView*>(button->parentWidget()) || qobject_cast<QTabBar*>(button->parentWidget()))
            continue;
        QString name = button->objectName();
        if (name.isEmpty())
            name = QString::fromLatin1(button->metaObject()->className());
        unnamed << name + QStringLiteral(" in ") + QString::fromLatin1(button->parentWidget()->metaObject()->className());
    }
    return unnamed;
}

// The visible grid columns of a window that a user sees headed by their database name: the
// field name as the title, unless the table of titles gives the field that very title (MNR).
QStringList bareColumnTitles(QWidget& window)
{
    QStringList bare;
    for (TfrTabG* grid : window.findChildren<TfrTabG*>()) {
        const RecordSet& set = grid->CD();
        if (!set.isOpen())
            continue;
        for (const GridColumnDef& column : grid->currentColumns()) {
            const int field = set.fieldIndex(column.fieldName);
            if (!column.visible || field < 0 || column.title != column.fieldName)
                continue;
            if (ColumnTitleOf(grid->Tablename_i(), set.field(field)) == column.title)
                continue;
            bare << grid->Modulname() + QStringLiteral(".") + column.fieldName;
        }
    }
    return bare;
}

void closeChildWindows(TfMain& main)
{
    main.mdiArea()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

TEST(Wiring, EveryMenuEntryOpensItsWindowOrRunsItsCommandAndOnlyUnbuiltPartsStayDisabled)
{
    const QString text = readme();
    ASSERT_FALSE(text.isEmpty()) << "README.md not found";
    for (const NotBuilt& part : kNotBuilt)
        ASSERT_TRUE(text.contains(QString::fromLatin1(part.readme), Qt::CaseInsensitive))
            << "the README does not list " << part.readme << " as not built";

    // A user who answers every question of a command with "Nein" or "Abbrechen", and every
    // dialog with its cancel button.
    test::FreshProgram fresh;
    ScriptedPrompter& prompter = fresh.prompter;
    TfMain& main = fresh.main();
    AppContext& context = fresh.context();
    fresh.start();
    test::ModalCloser closer;
    // The structure adaption on demand: the user lets it compare and adapt (nothing differs in
    // a database fresh from its template).
    auto pressed = std::make_shared<bool>(false);
    closer.answer<TfDBCompareDlg>([pressed](TfDBCompareDlg& dialog) {
        if (!dialog.adaptionRan() && !*pressed) {
            *pressed = true;
            QTimer::singleShot(0, &dialog, &TfDBCompareDlg::adapt);
        } else if (dialog.adaptionRan()) {
            *pressed = false;
            dialog.close();
        }
    });

    // A club with its own bookkeeping is current, as in daily work, so that the club form and
    // the bookkeeping entries have what they work on.
    fresh.chooseClubWithBookkeeping();

    QStringList ran;
    QStringList unclaimed;
    QStringList built;
    for (const QString& key : AllMenuKeys()) {
        // "Beenden" comes last; remote support is offered only where its module is installed.
        if (key == MainKeys::Exit || key == MainKeys::RemoteSupport)
            continue;
        QAction* action = main.action(key);
        ASSERT_NE(action, nullptr) << qPrintable(key);
        if (!main.registry().has(key)) {
            EXPECT_FALSE(action->isEnabled()) << qPrintable(key) << " is enabled without anything registered";
            if (notBuiltPart(key).isEmpty())
                unclaimed << key;
            continue;
        }
        // The list of parts not built (and the README with it) may not fall behind what landed.
        if (!notBuiltPart(key).isEmpty())
            built << key + QStringLiteral(" (") + notBuiltPart(key) + QStringLiteral(")");
        // An entry hidden by a setting (journals, table access) is disabled while hidden.
        EXPECT_TRUE(action->isEnabled() || !action->isVisible()) << qPrintable(key) << " is registered but disabled";
        prompter.clear();
        closer.clear();
        SCOPED_TRACE(qPrintable(key));
        EXPECT_TRUE(main.runEntry(key)) << "nothing ran";
        EXPECT_TRUE(errorsOf(prompter).isEmpty()) << qPrintable(errorsOf(prompter).join(u'\n'));
        if (main.registry().hasWindow(key)) {
            QWidget* window = main.GetPtrToForm(key);
            EXPECT_NE(window, nullptr) << "its window is not open";
            if (window) {
                EXPECT_TRUE(unnamedButtons(*window).isEmpty())
                    << "buttons without caption or tooltip: " << qPrintable(unnamedButtons(*window).join(", "));
                EXPECT_TRUE(bareColumnTitles(*window).isEmpty())
                    << "columns headed by their database name: " << qPrintable(bareColumnTitles(*window).join(", "));
            }
        }
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        ran << key;
        closeChildWindows(main);
    }
    EXPECT_TRUE(built.isEmpty()) << "registered, but listed as not built (mend the list and the README): "
                                 << qPrintable(built.join(QStringLiteral(", ")));
    EXPECT_TRUE(unclaimed.isEmpty()) << "disabled, and not among the parts the README lists as not built: "
                                     << qPrintable(unclaimed.join(QStringLiteral(", ")));
    for (const char* key : {"TfVereine", "TfMitglieder", "TfParzellen", "TfStammdaten", "TfOptions", "main:AktuellerVerein",
                            "main:Backup", "cmd:Buchhaltungsdatei", "TfSQLStatements", "TfVerband", "TfFlurstuecke",
                            "TfVerpacht", "TfFR_Reports", "cmd:ReportDesigner"})
        EXPECT_TRUE(ran.contains(QString::fromLatin1(key))) << key << " did not run";

    // "Beenden" ends the program as closing the window does: the databases are disconnected.
    main.action(MainKeys::Exit)->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(main.isVisible());
    EXPECT_FALSE(context.mainDatabase().isConnected());
    EXPECT_TRUE(errorsOf(prompter).isEmpty()) << qPrintable(errorsOf(prompter).join(u'\n'));
}

// The spreadsheet import is reached from the federation form ("Import") and the club form
// ("&Import" of "&Daten-Export/Import"); both open the import window.
TEST(Wiring, TheFederationAndClubFormsOpenTheSpreadsheetImport)
{
    test::FreshProgram fresh;
    ScriptedPrompter& prompter = fresh.prompter;
    TfMain& main = fresh.main();
    fresh.start();
    fresh.chooseClubWithBookkeeping();
    const QString imported = QStringLiteral("qel::TfXLSImport|Excel-Import von Offline-Daten");
    struct Form {
        const char* key;
        const char* className;
        const char* entry;
    };
    // Both forms are modal: the entry is chosen once, the import window closed, then the form.
    for (const Form& form : {Form{"TfVerband", "qel::TfVerband", "Import"}, Form{"TfVereinsMask", "qel::TfVereinsMask", "&Import"}}) {
        SCOPED_TRACE(form.key);
        test::ModalCloser closer;
        auto triggered = std::make_shared<bool>(false);
        auto enabled = std::make_shared<bool>(false);
        closer.answer<QDialog>([form, triggered, enabled](QDialog& dialog) {
            if (QString::fromLatin1(dialog.metaObject()->className()) != QLatin1String(form.className) || *triggered) {
                dialog.reject();
                return;
            }
            *triggered = true;
            for (QAction* action : dialog.findChildren<QAction*>()) {
                if (action->text() == QLatin1String(form.entry)) {
                    *enabled = action->isEnabled();
                    QTimer::singleShot(0, action, &QAction::trigger);
                    break;
                }
            }
        });
        ASSERT_TRUE(main.runEntry(QString::fromLatin1(form.key)));
        EXPECT_TRUE(*triggered);
        EXPECT_TRUE(*enabled);
        EXPECT_TRUE(closer.closed().contains(imported)) << qPrintable(closer.closed().join(u'\n'));
    }
    EXPECT_TRUE(errorsOf(prompter).isEmpty()) << qPrintable(errorsOf(prompter).join(u'\n'));
}

// The transfer list's bank-file entries ("Funktionen") open their export dialogs; a user who
// cancels each of them leaves no message behind.
TEST(Wiring, TheTransferListsExportEntriesOpenTheirDialogs)
{
    test::FreshProgram fresh;
    ScriptedPrompter& prompter = fresh.prompter;
    TfMain& main = fresh.main();
    fresh.start();
    fresh.chooseClubWithBookkeeping();
    ASSERT_TRUE(main.runEntry(QStringLiteral("TfUebWList")));
    QWidget* list = main.GetPtrToForm(QStringLiteral("TfUebWList"));
    ASSERT_NE(list, nullptr);
    // One open row of each kind, marked: the SEPA entries refuse without marks.
    ExecuteIBSQL(fresh.context().mainDatabase(), QStringLiteral("insert into T_UEBWLIST (ID_UEBW, TYP, EMPF, ZAHLPFL, BETRAG, CURR) "
                                                                "values (-1, 'L', 'Verein', 'Mitglied', 1, 'EUR')"));
    ExecuteIBSQL(fresh.context().mainDatabase(), QStringLiteral("insert into T_UEBWLIST (ID_UEBW, TYP, EMPF, ZAHLPFL, BETRAG, CURR) "
                                                                "values (-2, 'G', 'Stadt', 'Verein', 1, 'EUR')"));
    TfrTabG* grid = list->findChild<TfrTabG*>();
    ASSERT_NE(grid, nullptr);
    grid->Refresh();
    grid->CD().markAll();
    test::ModalCloser closer;
    QStringList entries;
    for (QAction* action : list->findChildren<QAction*>()) {
        if (!action->text().endsWith(QLatin1String("-Datei erzeugen")))
            continue;
        entries << action->text();
        EXPECT_TRUE(action->isEnabled()) << qPrintable(action->text());
        closer.clear();
        action->trigger();
        QCoreApplication::processEvents();
        EXPECT_FALSE(closer.closed().isEmpty()) << qPrintable(action->text()) << " opened nothing";
    }
    EXPECT_EQ(entries.size(), 3);
    EXPECT_TRUE(errorsOf(prompter).isEmpty()) << qPrintable(errorsOf(prompter).join(u'\n'));
    closeChildWindows(main);
}

} // namespace
} // namespace qel
