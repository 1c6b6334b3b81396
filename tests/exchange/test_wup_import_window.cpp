// The takeover window used as a new user would: folders chosen, all steps ticked, a run with a
// row that cannot be taken, the error memo and the protocol.

#include "TakeoverFixtures.h"
#include "TestAppContext.h"
#include "TestDatabase.h"

#include "exchange/ui/TfWUPImport.h"
#include "foundation/config/AppState.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/Storage.h"
#include "foundation/sql/SqlHelpers.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qel {
namespace {

using Answer = Prompter::Answer;

// Each test has a takeover source folder with an empty FIBU/2012 subfolder, and a context in the
// federation edition (vVerband true) with business year 2012.
class WupImportWindow : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        test::WriteTakeoverFolder(m_source.path());
        // The bookkeeping folder must exist so the folder chooser can return it and the window can
        // read 2012 from its path.
        ASSERT_TRUE(QDir(m_source.path()).mkpath(QStringLiteral("FIBU/2012")));
        m_context.state().vVerband = true;
        // gjahr is set equal to the folder's year so that CheckGleicheJahre can succeed.
        m_context.state().gjahr = 2012;
    }
    int checkedSteps(const TfWUPImport& window) const
    {
        // Counts ticked rows in the step list; a run unticks the steps it ran, so after a full run
        // the count is 0.
        int checked = 0;
        for (int i = 0; i < window.stepList()->count(); ++i)
            checked += window.stepList()->item(i)->checkState() == Qt::Checked ? 1 : 0;
        return checked;
    }

    QTemporaryDir m_source;
    // Initialised from db() of the base fixture, which is constructed before any member, so the
    // context works on the test database.
    test::TestAppContext m_context{db()};
};

TEST_F(WupImportWindow, ANewUserChoosesTheFoldersTicksAllAndRuns)
{
    TfWUPImport window(m_context);
    // A fresh window has no source folder, the federation choice ticked, an editable clubless
    // number, no cancel, and zero source rows counted.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Import WUP-Daten"));
    EXPECT_TRUE(window.sourceFolderEdit()->text().isEmpty());
    EXPECT_TRUE(window.federationChoice()->isChecked());
    EXPECT_TRUE(window.clublessEdit()->isEnabled());
    EXPECT_FALSE(window.cancelButton()->isEnabled());
    EXPECT_EQ(window.sourceCount()->text(), QStringLiteral("WUP-Datensätze: 0"));

    ScriptedPrompter& prompter = m_context.scriptedPrompter();
    // Each expectFolder queues the folder the next chooser call returns, so the two chooser calls
    // get source and FIBU folder in that order.
    prompter.expectFolder(m_source.path());
    window.chooseSourceFolder();
    const QString fibu = QDir(m_source.path()).filePath(QStringLiteral("FIBU/2012"));
    prompter.expectFolder(fibu);
    window.chooseBookkeepingFolder();
    EXPECT_EQ(window.sourceFolderEdit()->text(), m_source.path());
    EXPECT_EQ(window.bookkeepingYear(), 2012);
    // Choosing the bookkeeping folder also stores its path in the settings under WUPFIBUPATH.
    EXPECT_EQ(m_context.settings().readString(Settings::WUPFIBUPATH), fibu);
    EXPECT_TRUE(window.CheckGleicheJahre());
    window.clublessEdit()->setText(QStringLiteral("99"));

    window.selectAll();
    // selectAll ticks all 25 steps; row 21 is then checked to be enabled and checkable, so
    // selectAll can reach it.
    EXPECT_EQ(checkedSteps(window), 25);
    const QListWidgetItem* definitions = window.stepList()->item(21);
    EXPECT_EQ(definitions->text(), QStringLiteral("EAL-Definitionen"));
    EXPECT_TRUE(definitions->flags() & Qt::ItemIsEnabled);
    EXPECT_TRUE(definitions->flags() & Qt::ItemIsUserCheckable);
    // This folder holds the tables of federation, clubs and catalogs only.
    for (const int step : {12, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24})
        window.stepList()->item(step)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(checkedSteps(window), 14);

    // A member 7 of club 42 for the boards; the other board row names a member that is not there.
    ExecuteIBSQL(db(), QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (5, '42', 'Alt')"));
    ExecuteIBSQL(db(), QStringLiteral("insert into T_MITGL (ID_MG, ID_VE, MNR, NAME) values (70, 5, 7, 'Müller')"));

    // The queued Yes answers the confirmation; three questions are asked in all, and the last one
    // lists the steps that empty their tables, starting with Anreden and ending with VE-Vorstände.
    prompter.expectQuestion(Answer::Yes);
    window.convert();
    ASSERT_EQ(prompter.questions().size(), 3);
    EXPECT_TRUE(prompter.questions().last().startsWith(
        QStringLiteral("Die folgenden Schritte leeren ihre Zieltabellen und füllen sie neu: Anreden, Auszeichnungen, ")))
        << prompter.questions().last().toStdString();
    EXPECT_TRUE(prompter.questions().last().endsWith(QStringLiteral("VE-Vorstände. Fortfahren?")));

    // Every step ran and was unticked; the counters are back at 0; the one broken row is listed.
    EXPECT_EQ(checkedSteps(window), 0);
    EXPECT_EQ(window.writtenCount()->text(), QStringLiteral("übernommen: 0"));
    EXPECT_EQ(window.errorCount()->text(), QStringLiteral("Fehlerhafte-Datensätze: 0"));
    // The error memo's text, trimmed, must also be the single protocol entry.
    const QString errors = window.errorMemo()->toPlainText();
    EXPECT_TRUE(errors.contains(QStringLiteral("Kein Mitglied 8 im Verein 42"))) << errors.toStdString();
    // The main memo logs the procedure call written for the existing member 7.
    EXPECT_TRUE(window.memo()->toPlainText().contains(QStringLiteral("P_WRITE_VE_VORSTAND('42', 7, 'Kassierer')")));
    ASSERT_EQ(m_context.protocol.size(), 1);
    EXPECT_EQ(m_context.protocol.first(), errors.trimmed());
    // T_VEREINE holds three rows after the run, the one inserted above included.
    EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("N"), QStringLiteral("select count(*) as N from T_VEREINE")).toInt(), 3);
    // After the run cancel is off again and convert is back on.
    EXPECT_FALSE(window.cancelButton()->isEnabled());
    EXPECT_TRUE(window.convertButton()->isEnabled());

    // Showing the protocol raises protocolShows by one and puts no message through the prompter.
    window.showProtocol();
    EXPECT_EQ(m_context.protocolShows, 1);
    EXPECT_TRUE(prompter.messages().isEmpty());
}

// Answering No to the confirmation leaves the ticked step ticked, writes no memo line and adds no
// T_ANREDEN row with ANREDE 'Fräulein'.
TEST_F(WupImportWindow, NoChangesNothing)
{
    TfWUPImport window(m_context);
    window.sourceFolderEdit()->setText(m_source.path());
    window.stepList()->item(0)->setCheckState(Qt::Checked);
    m_context.scriptedPrompter().expectQuestion(Answer::No);
    window.convert();
    EXPECT_EQ(checkedSteps(window), 1);
    EXPECT_TRUE(window.memo()->toPlainText().isEmpty());
    EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("N"), QStringLiteral("select count(*) as N from T_ANREDEN where ANREDE = 'Fräulein'")).toInt(), 0);
}

// convert checks first that a step is ticked, then that a source folder is given; each check is
// shown as a message.
TEST_F(WupImportWindow, TellsWhatIsMissingBeforeARun)
{
    TfWUPImport window(m_context);
    window.convert();
    EXPECT_EQ(m_context.scriptedPrompter().lastMessage().text, QStringLiteral("Nichts ausgewählt!"));
    window.stepList()->item(0)->setCheckState(Qt::Checked);
    window.convert();
    EXPECT_EQ(m_context.scriptedPrompter().lastMessage().text, QStringLiteral("Bitte geben Sie das Verzeichnis zu den WUP-Daten an."));
    // A bookkeeping folder path that ends in FIBU/ yields an invalid business year with empty
    // parentheses as soon as editing finishes, and the years no longer match.
    window.bookkeepingFolderEdit()->setText(QStringLiteral("/daten/FIBU/"));
    emit window.bookkeepingFolderEdit()->editingFinished();
    EXPECT_EQ(m_context.scriptedPrompter().lastMessage().text, QStringLiteral("Geschäftsjahr ungültig! ()"));
    EXPECT_FALSE(window.CheckGleicheJahre());
}

TEST_F(WupImportWindow, TheClubEditionDisablesTheClublessNumber)
{
    // vVerband must be false before the window is built, since the choice and the clubless field
    // are set up at construction.
    m_context.state().vVerband = false;
    TfWUPImport window(m_context);
    EXPECT_TRUE(window.clubChoice()->isChecked());
    EXPECT_FALSE(window.clublessEdit()->isEnabled());
}

} // namespace
} // namespace qel
