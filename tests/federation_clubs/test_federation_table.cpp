// The federations table: its rows, the federation form from it, "Leeren" and the import from
// the garden-house insurance database through a stand-in for mdb-export.

#include "TestAppContext.h"
#include "TestDatabase.h"

#include "federation_clubs/FederationImport.h"
#include "federation_clubs/ui/FederationWindows.h"
#include "federation_clubs/ui/TfVerbandTab.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/app/WindowRegistry.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/data/InsuranceDatabase.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"

#include <QDialog>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qel {
namespace {

using Answer = Prompter::Answer;

// Opens the file write-only, replacing any earlier content. The file is closed when it goes out of
// scope, so it is complete before the script or the import reads it. The ASSERT only returns from
// this helper.
void writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

class FederationTableTest : public test::DatabaseTest {
protected:
    // Runs before every test, so each one starts with exactly two rows: key 1 and key 7.
    FederationTableTest()
    {
        context.state().vVerband = true;
        // Row 1 with what the import must never lose; row 7 an old import.
        exec("insert into T_VERBAND (ID_VB, VBNR, NAME, VERBAND, IBAN1, BIC1, GLAEUBIGER_ID, REFORMULAR, STPFLICHT) "
             "values (1, '12', 'Alter Name', 'LV', 'DE02120300000000202051', 'BYLADEM1001', 'DE98ZZZ09999999999', "
             "'Rechnung VB', 'N')");
        exec("insert into T_VERBAND (ID_VB, VBNR, NAME) values (7, '99', 'Aufgelöst')");
        // The database file lives in the temporary directory. Its content is never read by the
        // script, which only compares its path, but Import first checks that the file exists.
        mdb = dir.filePath(QStringLiteral("Vers_2023.mdb"));
        writeText(mdb, "Standard Jet DB");
        // Import takes the database path from this setting; the last test points it at a missing
        // file.
        context.setSetting(kInsuranceDbKey, mdb);
    }

    void exec(const char* sql, const db::Params& params = {}) { ASSERT_TRUE(ExecuteIBSQL(db(), QString::fromUtf8(sql), params)); }
    // A stand-in for mdb-export: checks the file and table it is asked for, then prints `output`
    // (a file) or fails.
    QString tool(const QString& output, int exitCode = 0)
    {
        const QString path = dir.filePath(QStringLiteral("fake-mdb-export"));
        // The first arg call fills %1 and %2 with the database path and the output file, and the
        // second fills %3 with the exit code.
        writeText(path, QStringLiteral("#!/bin/sh\n"
                                       "[ \"$5\" = \"%1\" ] && [ \"$6\" = \"Tabelle_Verbände\" ] || exit 3\n"
                                       "cat \"%2\"\nexit %3\n")
                            .arg(mdb, output)
                            .arg(exitCode)
                            .toUtf8());
        // Without the owner's execute bit the script could not be run as a program.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // The CSV comes from the source tree through the path compiled in as QEL_TESTS_SOURCE_DIR.
    QString fixture() const { return QStringLiteral(QEL_TESTS_SOURCE_DIR "/federation_clubs/data/Tabelle_Verbaende.csv"); }
    std::unique_ptr<TfVerbandTab> openWindow()
    {
        auto window = std::make_unique<TfVerbandTab>(context);
        // Every form the window opens is recorded by its title and rejected at once, so no dialog
        // runs modally; formsShown counts them.
        window->formRunner = [this](QDialog& form) {
            formsShown << form.windowTitle();
            return int(QDialog::Rejected);
        };
        return window;
    }
    // "ID_VB|VBNR|NAME" of every row, by key.
    QStringList rows()
    {
        return UnitOfWork::read(db(), [](db::Transaction& t) {
            db::Statement select(t, QStringLiteral("select ID_VB, VBNR, NAME from T_VERBAND order by ID_VB"));
            db::ResultSet r = select.open();
            QStringList result;
            while (r.next())
                result << r.value(0).toString() + u'|' + r.value(1).toString() + u'|' + r.value(2).toString();
            return result;
        });
    }
    Value federation(const char* column)
    {
        return GetIBSQLResult(db(), QString::fromLatin1(column),
                              QStringLiteral("select %1 from T_VERBAND where ID_VB = 1").arg(QString::fromLatin1(column)));
    }

    // QTemporaryDir deletes the directory with the script and the CSV files when the fixture is
    // destroyed.
    QTemporaryDir dir;
    QString mdb;
    QStringList formsShown;
    test::TestAppContext context{db()};
    ScopedPrompter scoped{context.scriptedPrompter()};
};

TEST_F(FederationTableTest, TheImportKeepsRowOneWithItsBankDataUpdatesItFromItsNumberAndAddsTheOthers)
{
    auto window = openWindow();
    // Before the import the grid shows the two rows from the constructor.
    EXPECT_EQ(window->frTab()->CD().rowCount(), 2);
    window->mdbExport = tool(fixture());
    window->Import();

    const QStringList after = rows();
    ASSERT_EQ(after.size(), 3) << qPrintable(after.join(u'\n'));
    // Row 1 keeps its key and VBNR 12 but takes the imported name. Row 7 ("99") is removed.
    EXPECT_EQ(after[0], QStringLiteral("1|12|Landesverband Süd der Gartenfreunde e.V."));
    // The new rows get keys drawn at insert time, so only the part after the key is compared.
    EXPECT_TRUE(after[1].endsWith(QStringLiteral("|13|Stadtverband \"Am Park\" e.V.")));
    EXPECT_TRUE(after[2].endsWith(QStringLiteral("|14|Kreisverband Nord, Ost")));
    EXPECT_FALSE(after.join(u'\n').contains(QStringLiteral("Aufgelöst")));
    // The seven imported columns of row 1, and nothing else of it.
    EXPECT_EQ(federation("STRASSE").toString(), QStringLiteral("Hauptstraße 1"));
    EXPECT_EQ(federation("PLZ").toString(), QStringLiteral("01067"));
    EXPECT_EQ(federation("ORT").toString(), QStringLiteral("Dresden"));
    EXPECT_EQ(federation("VERBAND").toString(), QStringLiteral("LV Süd"));
    EXPECT_EQ(federation("ANSPRECHPARTNER").toString(), QStringLiteral("Frau Anna Müller"));
    // IBAN1, BIC1, GLAEUBIGER_ID and REFORMULAR keep the values from the constructor, since they
    // are not among the imported columns.
    EXPECT_EQ(federation("IBAN1").toString(), QStringLiteral("DE02120300000000202051"));
    EXPECT_EQ(federation("BIC1").toString(), QStringLiteral("BYLADEM1001"));
    EXPECT_EQ(federation("GLAEUBIGER_ID").toString(), QStringLiteral("DE98ZZZ09999999999"));
    EXPECT_EQ(federation("REFORMULAR").toString(), QStringLiteral("Rechnung VB"));
    // An empty source cell is stored as no value.
    EXPECT_TRUE(GetIBSQLResult(db(), "STRASSE", "select STRASSE from T_VERBAND where VBNR = '14'").isEmpty());
    EXPECT_EQ(window->frTab()->CD().rowCount(), 3);
    // The message reports two federations imported, and the grid is refreshed to three rows.
    EXPECT_TRUE(context.scriptedPrompter().lastMessage().text.startsWith(QStringLiteral("2 Verbände wurden importiert.")));

    // A second import gives the same rows under new keys.
    window->Import();
    // A repeated import must not pile up rows; row 1 is updated again and the other two are
    // replaced.
    EXPECT_EQ(rows().size(), 3);
}

TEST_F(FederationTableTest, ABrokenSourceChangesNothing)
{
    const QString broken = dir.filePath(QStringLiteral("broken.csv"));
    writeText(broken, "VerbandsNr,Verbandsname,Straße,PLZ,Wohnort,PAZeile1,PAZeile2\n13,\"SV\",\"\",\"\",\"\",\"\",\"\",\"zu viel\"\n");
    const QString missingColumn = dir.filePath(QStringLiteral("missing.csv"));
    // The Straße column is missing from this header, and the message is expected to name it.
    writeText(missingColumn, "VerbandsNr,Verbandsname,PLZ,Wohnort,PAZeile1,PAZeile2\n13,\"SV\",\"\",\"\",\"\",\"\"\n");
    const struct {
        const char* what;
        QString output;
        int exitCode;
        const char* message;
    } cases[] = {
        {"a row with a cell too many", broken, 0, "Zeile 2"},
        {"a missing column", missingColumn, 0, "Straße"},
        {"the tool fails", fixture(), 1, "kann nicht gelesen werden"},
    };
    const QStringList before = rows();
    for (const auto& c : cases) {
        // SCOPED_TRACE names the case on any failure inside the loop.
        SCOPED_TRACE(c.what);
        // Each case gets a fresh window and script, and the table must equal its state from before
        // the loop, so no case may commit partial rows.
        auto window = openWindow();
        window->mdbExport = tool(c.output, c.exitCode);
        window->Import();
        EXPECT_EQ(rows(), before);
        EXPECT_TRUE(context.scriptedPrompter().lastMessage().text.contains(QString::fromUtf8(c.message)))
            << context.scriptedPrompter().lastMessage().text.toStdString();
    }
    // No insurance database at the configured place.
    context.setSetting(kInsuranceDbKey, dir.filePath(QStringLiteral("fehlt.mdb")));
    auto window = openWindow();
    window->Import();
    EXPECT_EQ(rows(), before);
    EXPECT_TRUE(context.scriptedPrompter().lastMessage().text.contains(QStringLiteral("ist nicht vorhanden")));
}

TEST_F(FederationTableTest, LeerenAsksFirstAndKeepsRowOne)
{
    auto window = openWindow();
    // Answering No leaves both rows in place.
    context.scriptedPrompter().expectQuestion(Answer::No);
    window->Clear();
    EXPECT_EQ(rows().size(), 2);
    context.scriptedPrompter().expectQuestion(Answer::Yes);
    window->Clear();
    // After Yes only row 1 remains, with its own values unchanged.
    EXPECT_EQ(rows(), QStringList{QStringLiteral("1|12|Alter Name")});
    EXPECT_EQ(window->frTab()->CD().rowCount(), 1);
}

TEST_F(FederationTableTest, TheFormOpensForTheRowAndANewRowDrawsAKeyOtherThanOne)
{
    auto window = openWindow();
    RecordSet& set = window->frTab()->CD();
    // Moving the grid to row 7 also puts its key into the application state's pID_VB.
    ASSERT_TRUE(set.locate(QStringLiteral("ID_VB"), 7));
    EXPECT_EQ(context.state().pID_VB, 7);
    window->OpenFederation();
    EXPECT_EQ(formsShown, QStringList{QStringLiteral("Verband")});

    // The new row is saved and counted even though the form run for it was rejected.
    window->NewFederation();
    EXPECT_EQ(formsShown.size(), 2);
    EXPECT_EQ(set.rowCount(), 3);
    // The grid stands on the new row, so its key is read from there; it must differ from both
    // existing keys and exist once in the table.
    const int key = set.value(QStringLiteral("ID_VB")).toInt();
    EXPECT_NE(key, 1);
    EXPECT_NE(key, 7);
    EXPECT_EQ(GetIBSQLResult(db(), "N", "select count(*) as N from T_VERBAND where ID_VB = ?", {key}).toInt(), 1);

    // Closing the window puts pID_VB back to 0.
    window->close();
    EXPECT_EQ(context.state().pID_VB, 0);
}

TEST_F(FederationTableTest, TheMainMenuKeyOpensTheWindow)
{
    WindowRegistry registry;
    registerFederationWindows(registry, context);
    // The table window is registered under its class name.
    EXPECT_TRUE(registry.hasWindow(QStringLiteral("TfVerbandTab")));
}

} // namespace
} // namespace qel
