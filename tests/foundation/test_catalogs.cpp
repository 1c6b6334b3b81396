// The catalog window with its tabs, the district rates and the bank commands.

#include "TestDatabase.h"

#include "foundation/catalogs/BankFile.h"

#include "foundation/catalogs/CatalogPages.h"
#include "foundation/catalogs/ui/TfGemarkungsaetze.h"
#include "foundation/catalogs/ui/TfStammdaten.h"
#include "foundation/catalogs/ui/TfStatusSelect.h"
#include "foundation/config/AppState.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/grid/GridLayoutStore.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/settings/Storage.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <algorithm>
#include <memory>
#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace qel {
namespace {

// Path to the bank code test file, built from the QEL_TESTS_SOURCE_DIR macro; the file holds four
// banks.
QString fixture()
{
    return QStringLiteral(QEL_TESTS_SOURCE_DIR "/foundation/data/bankleitzahlen.txt");
}

class Catalogs : public test::DatabaseTest {
protected:
    // The business year 2024 is the year the district rates are created for. Settings go to files
    // in a temporary directory, and LAND = SN makes the Orte tab show only Saxon places.
    Catalogs()
    {
        m_state.CurrentUser = QStringLiteral("TESTER");
        m_state.gjahr = 2024;
        m_dm.IB().attach(db().params());
        m_settings.setUserFile(m_dir.filePath("u.ini"));
        m_settings.setGenericFile(m_dir.filePath("g.ini"));
        // Registers each key as a generic string with an empty default; LAND1 and LAND2 stay
        // empty.
        for (const char* key : {"LAND", "LAND1", "LAND2"})
            m_settings.CheckItem("QEL", key, StorageDataType::String, "", tStoragetyp::stGeneric);
        m_settings.WriteItem("QEL", "LAND", "SN");
        // The window is shown on two places of its own instead of the shipped catalog.
        ExecuteIBSQL(db(), "delete from T_ORTE");
        ExecuteIBSQL(db(), "delete from T_BANKEN");
        for (const VarArray& place : {VarArray{"09111", "Chemnitz", "SN"}, VarArray{"14467", "Potsdam", "BB"}})
            ExecuteIBSQL(db(), "insert into T_ORTE (PLZ, ORT, LAND) values (?, ?, ?)", place);
    }
    // The window is destroyed while the data module is still attached to the database, and the
    // module is detached only afterwards.
    ~Catalogs() override
    {
        m_window.reset();
        m_dm.IB().detach();
    }

    // Created on first use, so a test can change the database or settings before the window reads
    // them.
    TfStammdaten& window()
    {
        if (!m_window)
            m_window = std::make_unique<TfStammdaten>(m_dm, &m_settings, &m_layouts);
        return *m_window;
    }
    // Returns -1 when no page has the caption.
    int tabOf(const QString& caption)
    {
        for (int i = 0; i < int(catalogPages().size()); ++i)
            if (catalogPages()[size_t(i)].caption == caption)
                return i;
        return -1;
    }
    // Collects the field's values over every row of the current tab's set and sorts them, so
    // comparisons do not depend on row order.
    QStringList column(const QString& field)
    {
        QStringList values;
        const RecordSet& set = window().frStammDaten()->CD();
        for (int row = 0; row < set.rowCount(); ++row)
            values << set.value(row, set.fieldIndex(field)).toString();
        values.sort();
        return values;
    }
    int count(const QString& table)
    {
        return GetIBSQLResult(db(), "N", "select count(*) as N from " + table).toInt();
    }

    QTemporaryDir m_dir;
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scope{m_prompter};
    AppState m_state;
    TDM m_dm{m_state};
    TStorage m_settings;
    MemoryGridLayoutStore m_layouts;
    std::unique_ptr<TfStammdaten> m_window;
};

// The flag alle tells whether button 1 of the frame is visible, and banks tells whether button 2
// is.
TEST_F(Catalogs, EveryTabOpensItsTableWithItsButtons)
{
    struct Case {
        const char* caption;
        const char* table;
        const char* module;
        const char* list;
        bool alle;
        bool banks;
    };
    const Case cases[] = {
        {"Orte", "T_ORTE", "ORTE", "Stamm_Orte", true, false},
        {"Anreden", "T_ANREDEN", "ANREDEN", "Stamm_Anreden", false, false},
        {"Banken", "T_BANKEN", "BANKEN", "Stamm_Banken", false, true},
        {"Wahlfunktionen", "T_WFUNKTIONEN", "WFUNKTIONEN", "Stamm_Wahlfunktionen", false, false},
        {"Sonderfunktionen", "T_SOFUNKTIONEN", "SOFUNKTIONEN", "Stamm_Sofunktionen", false, false},
        {"Auszeichnungen", "T_AUSZEICHNUNG", "AUSZEICHNUNG", "Stamm_Auszeichnungen", false, false},
        {"Gemarkungen", "T_GEMARKUNG", "GEMARKUNGEN", "Stamm_Gemarkungen", false, false},
        {"Flurstücksklassen", "T_KLASS_FLURST", "FLURSTKLASSEN", "Stamm_FlurstKlassen", false, false},
        {"Steuersätze", "T_STCODE", "STCODE", "STAMM_STCODE", false, false},
        {"Mitglieder-Gruppen", "T_UMLAGE_GRUPPE", "UMLAGEGRUPPE", "STAMM_UMLAGEGRUPPEN", false, false},
        {"Zähler-Eichklassen", "T_ZAEHLER_KLASSE", "Z_EICHKLASSE", "STAMM_ZKLASSEN", false, false},
        {"Mitglieder-Status", "T_STATUS", "MGSTATUS", "STAMM_MGSTATUS", false, false},
    };
    // The table must cover every catalog page, so a page added without a case fails here.
    ASSERT_EQ(catalogPages().size(), std::size(cases));
    TfStammdaten& w = window();
    EXPECT_EQ(w.windowTitle(), "Stammdaten (Kataloge)");
    EXPECT_EQ(w.currentTab(), 0);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.caption);
        ASSERT_TRUE(w.selectTab(i));
        EXPECT_EQ(w.tabButton(i)->text(), QString::fromUtf8(c.caption));
        EXPECT_TRUE(w.tabButton(i)->isChecked());
        EXPECT_EQ(w.DSName(), c.table);
        EXPECT_EQ(w.mn(), c.module);
        EXPECT_EQ(w.Listname(), c.list);
        EXPECT_EQ(w.frStammDaten()->Tablename_i(), c.table);
        EXPECT_TRUE(w.frStammDaten()->CD().isOpen());
        EXPECT_FALSE(w.frStammDaten()->CD().isReadOnly());
        EXPECT_EQ(w.frStammDaten()->UB(1)->isVisibleTo(&w), c.alle);
        EXPECT_EQ(w.frStammDaten()->UB(2)->isVisibleTo(&w), c.banks);
        // No list printer has been set, so "Liste" stays disabled on every tab.
        EXPECT_FALSE(w.listAction()->isEnabled());
    }
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

// "Liste" prints the rows of the tab's grid with the tab's list report through the print
// service it was given; without one it stays disabled.
TEST_F(Catalogs, ListPrintsTheGridsRowsWithTheTabsReport)
{
    TfStammdaten& w = window();
    QStringList printed;
    // The printer records "report:rows" for each call and reports success.
    w.setListPrinter([&](RecordSet& rows, const QString& report) {
        printed << QStringLiteral("%1:%2").arg(report).arg(rows.rowCount());
        return true;
    });
    ASSERT_TRUE(w.listAction()->isEnabled());
    QStringList expected;
    for (int i = 0; i < int(catalogPages().size()); ++i) {
        ASSERT_TRUE(w.selectTab(i));
        w.listAction()->trigger();
        // The expected entry pairs each page's list report with the row count of the grid it
        // printed.
        expected << QStringLiteral("%1:%2").arg(catalogPages()[size_t(i)].listReport).arg(w.frStammDaten()->CD().rowCount());
    }
    EXPECT_EQ(printed, expected);
    // An empty function removes the printer and disables the action again.
    w.setListPrinter({});
    EXPECT_FALSE(w.listAction()->isEnabled());
}

// A fresh installation offers the German bank codes and places; the place lists of the
// settings' federal states hold only places of those states.
TEST(ShippedCatalogs, TheTemplateHoldsBanksAndThePlacesOfEveryFederalState)
{
    // A fresh template database, not the fixture's, whose place and bank tables are emptied.
    test::TestDatabase database;
    db::Database& db = database.db();
    EXPECT_GT(GetIBSQLResult(db, "N", "select count(*) as N from T_BANKEN").toInt(), 3000);
    EXPECT_EQ(GetIBSQLResult(db, "BIC", "select BIC from T_BANKEN where BLZ = '10010010'").toString(),
              QStringLiteral("PBNKDEFFXXX"));
    EXPECT_EQ(GetIBSQLResult(db, "N", "select count(distinct LAND) as N from T_ORTE").toInt(), 16);
    EXPECT_EQ(GetIBSQLResult(db, "ORT", "select first 1 ORT from T_ORTE where PLZ = '09111'").toString(),
              QStringLiteral("Chemnitz"));

    QTemporaryDir dir;
    TStorage settings;
    settings.setUserFile(dir.filePath("u.ini"));
    settings.setGenericFile(dir.filePath("g.ini"));
    for (const char* key : {"LAND", "LAND1", "LAND2"})
        settings.CheckItem("QEL", key, StorageDataType::String, "", tStoragetyp::stGeneric);
    settings.WriteItem("QEL", "LAND", "SN");
    settings.WriteItem("QEL", "LAND1", "TH");
    // The first page's select for the settings, with false meaning the configured states only.
    // With LAND = SN and LAND1 = TH it covers two states.
    const CatalogSelect select = catalogSelect(catalogPages()[0], &settings, false);
    ASSERT_EQ(catalogPages()[0].table, QStringLiteral("T_ORTE"));
    // The page's select is wrapped as a subquery so its rows can be counted with its own
    // parameters.
    const int states = GetIBSQLResult(db, "N", "select count(distinct LAND) as N from (" + select.sql + ")", select.params).toInt();
    const int saxonAndThuringian = GetIBSQLResult(db, "N", "select count(*) as N from (" + select.sql + ")", select.params).toInt();
    EXPECT_EQ(states, 2);
    EXPECT_EQ(saxonAndThuringian,
              GetIBSQLResult(db, "N", "select count(*) as N from T_ORTE where LAND in ('SN', 'TH')").toInt());
    EXPECT_GT(saxonAndThuringian, 500);
}

TEST_F(Catalogs, PlacesOfTheConfiguredStatesUntilAlleIsPressed)
{
    TfStammdaten& w = window();
    EXPECT_EQ(column("ORT"), QStringList{"Chemnitz"});
    // Button 1 ("Alle") switches to every place, and a second click goes back to the configured
    // states.
    w.frStammDaten()->UB(1)->click();
    EXPECT_EQ(column("ORT"), (QStringList{"Chemnitz", "Potsdam"}));
    w.frStammDaten()->UB(1)->click();
    EXPECT_EQ(column("ORT"), QStringList{"Chemnitz"});
}

TEST_F(Catalogs, LeavingOrteOrBankenReloadsTheProgramsLists)
{
    // The program's place list is loaded first, so its reload on leaving the tab can be seen.
    m_dm.Load_PLZOrtList(m_settings);
    TfStammdaten& w = window();
    RecordSet& places = w.frStammDaten()->CD();
    // The new place is not posted. Leaving the tab writes it, and the place list then holds two
    // places.
    places.append();
    places.setValue("PLZ", "01067");
    places.setValue("ORT", "Dresden");
    places.setValue("LAND", "SN");
    ASSERT_TRUE(w.selectTab(tabOf("Banken")));
    EXPECT_EQ(m_dm.CDOrte().size(), 2);
    // The list is read in the table's storage order, where a new row may fill the space the
    // fixture's deleted places left.
    const auto& orte = m_dm.CDOrte();
    EXPECT_TRUE(std::any_of(orte.begin(), orte.end(), [](const auto& o) { return o.ORT == "Dresden"; }));

    RecordSet& banks = w.frStammDaten()->CD();
    banks.append();
    banks.setValue("BLZ", "37040044");
    banks.setValue("KURZBEZ", "Commerzbank Köln");
    banks.setValue("BIC", "COBADEFFXXX");
    ASSERT_TRUE(w.selectTab(tabOf("Anreden")));
    // The fixture emptied the bank table, so the reloaded bank list holds only the new bank.
    ASSERT_EQ(m_dm.QBank().size(), 1);
    EXPECT_EQ(m_dm.QBank().front().BIC, "COBADEFFXXX");
}

TEST_F(Catalogs, ATabWhoseChangesCannotBeWrittenStaysOpen)
{
    TfStammdaten& w = window();
    ASSERT_TRUE(w.selectTab(tabOf("Mitglieder-Status")));
    RecordSet& status = w.frStammDaten()->CD();
    status.append();
    // The status "A" exists already. The post succeeds in the set, but writing the tab's changes
    // fails when the tab is left.
    status.setValue("STATUS", "A");  // exists already
    status.post();
    // A tab whose write fails is not left: selectTab returns false, the status table stays shown,
    // and one message is given.
    EXPECT_FALSE(w.selectTab(tabOf("Anreden")));
    EXPECT_EQ(w.DSName(), "T_STATUS");
    EXPECT_TRUE(w.tabButton(tabOf("Mitglieder-Status"))->isChecked());
    EXPECT_EQ(m_prompter.messages().size(), 1);
}

TEST_F(Catalogs, DoubleClickOnADistrictEditsItsRatesForTheBusinessYear)
{
    TfStammdaten& w = window();
    int shown = 0;
    QString district;
    VarArray newRow;
    // The rates runner stands in for showing the rates dialog and is called with the dialog for
    // each double click. This one sets a rate and confirms with OK.
    w.setRatesRunner([&](TfGemarkungsaetze& rates) {
        ++shown;
        district = rates.aGemarkung;
        rates.show();
        EXPECT_EQ(rates.windowTitle(), "Standortsätze");
        RecordSet& set = rates.frTab()->CD();
        EXPECT_EQ(set.rowCount(), 1);
        newRow = {set.value("GEMARKUNG"), set.value("JAHR")};
        set.setValue("HEBESATZ_A", 450);
        rates.okCancel()->ok();
    });
    // On the first tab, "Orte", a double click opens no rates.
    w.GridDblClick();  // "Orte": nothing
    EXPECT_EQ(shown, 0);

    ASSERT_TRUE(w.selectTab(tabOf("Gemarkungen")));
    RecordSet& districts = w.frStammDaten()->CD();
    // The new district is not posted. The double click writes it first, since T_GEMARKUNG holds
    // one row afterwards.
    districts.append();
    districts.setValue("GEMARKUNG", "Leipzig-Nord");
    w.GridDblClick();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(district, "Leipzig-Nord");
    EXPECT_EQ(newRow, (VarArray{"Leipzig-Nord", 2024}));
    EXPECT_EQ(count("T_GEMARKUNG"), 1);
    VarArray stored;
    // Reads the listed fields of the first result row into stored, in the order they are listed.
    ASSERT_TRUE(GetIBSQLResults(db(), "GEMARKUNG, JAHR, HEBESATZ_A, KORREKTURFAKTOR_A",
                                "select * from T_GEMARKUNG_SATZ", stored));
    EXPECT_EQ(stored[0].toString(), "Leipzig-Nord");
    EXPECT_EQ(stored[1].toInt(), 2024);
    EXPECT_EQ(stored[2].toInt(), 450);
    // The correction factor was never set and is stored as 1.
    EXPECT_EQ(stored[3].toInt(), 1);

    // A district with rates shows them and adds no row.
    w.setRatesRunner([&](TfGemarkungsaetze& rates) {
        rates.show();
        EXPECT_EQ(rates.frTab()->CD().rowCount(), 1);
        rates.okCancel()->cancel();
    });
    w.GridDblClick();
    EXPECT_EQ(count("T_GEMARKUNG_SATZ"), 1);
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

// The rates open and close where no place of the window can be read or written: the place is
// a convenience.
TEST_F(Catalogs, TheRatesOpenAndCloseWithoutTheirStoredPlace)
{
    // The procedure and table that keep window positions are removed, so the position can be
    // neither read nor written.
    ExecuteIBSQL(db(), "drop procedure P_WRITE_FORMKOORD");
    ExecuteIBSQL(db(), "drop table T_FORM_KOORD");
    std::unique_ptr<TfGemarkungsaetze> rates;
    // The last argument is nullptr, and construction must still not throw.
    ASSERT_NO_THROW(rates = std::make_unique<TfGemarkungsaetze>(db(), "ANNA", 2024, nullptr));
    rates->aGemarkung = "Leipzig-Nord";
    rates->show();
    ASSERT_TRUE(rates->frTab()->CD().isOpen());
    rates->frTab()->CD().setValue("HEBESATZ_A", 380);
    rates->okCancel()->ok();
    EXPECT_EQ(rates->result(), QDialog::Accepted);
    EXPECT_EQ(GetIBSQLResult(db(), "N", "select count(*) as N from T_GEMARKUNG_SATZ where HEBESATZ_A = 380").toInt(), 1);
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

TEST_F(Catalogs, BankImportAsksChoosesAFileAndReplacesTheBanks)
{
    ExecuteIBSQL(db(), "insert into T_BANKEN (BLZ, KURZBEZ) values ('99999999', 'Alte Bank')");
    TfStammdaten& w = window();
    ASSERT_TRUE(w.selectTab(tabOf("Banken")));

    // "No" to the warning stops at once. "Yes" followed by no chosen file also changes nothing, so
    // the one old bank stays.
    m_prompter.expectQuestion(Prompter::Answer::No);
    w.bankImportAction()->trigger();
    m_prompter.expectQuestion(Prompter::Answer::Yes);
    m_prompter.expectFile(std::nullopt);
    w.bankImportAction()->trigger();
    EXPECT_EQ(count("T_BANKEN"), 1);

    // The test file holds four banks, not the thousands of the real one: "Nein" keeps the banks.
    m_prompter.expectQuestion(Prompter::Answer::Yes);
    m_prompter.expectFile(fixture());
    m_prompter.expectQuestion(Prompter::Answer::No);
    w.bankImportAction()->trigger();
    EXPECT_EQ(column("BLZ"), QStringList{"99999999"});
    EXPECT_EQ(m_prompter.questions().last(), FewBanksQuestion(4));

    m_prompter.expectQuestion(Prompter::Answer::Yes);
    m_prompter.expectFile(fixture());
    // Confirming both questions replaces all banks with the four from the file and reloads the
    // data module's bank list. Afterwards the grid is shown again and the log memo is hidden.
    m_prompter.expectQuestion(Prompter::Answer::Yes);
    w.bankImportAction()->trigger();
    EXPECT_TRUE(m_prompter.allAnswersUsed());
    EXPECT_TRUE(m_prompter.messages().isEmpty());
    EXPECT_EQ(m_prompter.questions().front(),
              "Nur für Service-Zwecke!\nEs werden alle Bankdaten überschrieben!\nSetzt spezielle Importdatei voraus!\n"
              "Ausführen?");
    EXPECT_EQ(m_prompter.questions().last(), "Die Datei enthält nur 4 Banken; die Bankleitzahlendatei der Bundesbank "
                                             "führt mehrere tausend.\nTrotzdem alle Bankdaten durch diese 4 ersetzen?");
    EXPECT_EQ(column("BLZ"), (QStringList{"10020890", "37040044", "79090000", "86050200"}));
    EXPECT_EQ(m_dm.QBank().size(), 4);
    EXPECT_FALSE(w.logMemo()->isVisibleTo(&w));
    EXPECT_TRUE(w.frStammDaten()->isVisibleTo(&w));
}

TEST_F(Catalogs, BankImportOfABrokenFileShowsTheLineAndKeepsTheBanks)
{
    ExecuteIBSQL(db(), "insert into T_BANKEN (BLZ, KURZBEZ) values ('99999999', 'Alte Bank')");
    const QString broken = m_dir.filePath("blz.txt");
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A single CRLF-terminated line that the import cannot read.
        file.write("370400441Commerzbank\r\n");
    }
    TfStammdaten& w = window();
    ASSERT_TRUE(w.selectTab(tabOf("Banken")));
    m_prompter.expectQuestion(Prompter::Answer::Yes);
    m_prompter.expectFile(broken);
    w.bankImportAction()->trigger();
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(m_prompter.lastMessage().text.startsWith("Fehler bei: Zeile 1: "));
    EXPECT_EQ(column("BLZ"), QStringList{"99999999"});
}

TEST_F(Catalogs, LoadingTheShippedBanksAsksBeforeItDeletes)
{
    ExecuteIBSQL(db(), "insert into T_BANKEN (BLZ, KURZBEZ) values ('99999999', 'Alte Bank')");
    test::TestDatabase templ;
    // The template is emptied and given one bank through P_WRITE_BANK, so the reset result is easy
    // to recognise.
    ExecuteIBSQL(templ.db(), "delete from T_BANKEN"); // a template with one bank
    ExecuteIBSQL(templ.db(), "execute procedure P_WRITE_BANK(?, ?, ?, ?, ?, ?, ?)",
                 {"COBADEFFXXX", "37040044", "Commerzbank", "Commerzbank Köln", "50447", "Köln", "13020"});
    TfStammdaten& w = window();
    w.setTemplateDatabase(templ.db().params());
    ASSERT_TRUE(w.selectTab(tabOf("Banken")));

    m_prompter.expectQuestion(Prompter::Answer::No);
    // "No" to the question keeps the current banks.
    w.bankResetAction()->trigger();
    EXPECT_EQ(column("BLZ"), QStringList{"99999999"});

    m_prompter.expectQuestion(Prompter::Answer::Yes);
    // "Yes" replaces the banks with the template's one bank and reloads the data module's bank
    // list.
    w.bankResetAction()->trigger();
    EXPECT_EQ(column("BLZ"), QStringList{"37040044"});
    EXPECT_EQ(m_dm.QBank().size(), 1);
    EXPECT_TRUE(m_prompter.allAnswersUsed());
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

TEST_F(Catalogs, ClosingWritesTheChangesAndThePosition)
{
    TfStammdaten& w = window();
    ASSERT_TRUE(w.selectTab(tabOf("Auszeichnungen")));
    RecordSet& awards = w.frStammDaten()->CD();
    // The new award is not posted; closing the window writes it and also stores one position row
    // for the form STAMMDATEN.
    awards.append();
    awards.setValue("AUSZEICHNUNG", "Ehrennadel");
    w.close();
    EXPECT_EQ(count("T_AUSZEICHNUNG"), 1);
    EXPECT_EQ(GetIBSQLResult(db(), "N", "select count(*) as N from T_FORM_KOORD where FORM = 'STAMMDATEN'").toInt(), 1);
}

TEST(StatusChoice, GivesTheLettersOfTheCheckedStatuses)
{
    // The Main template holds four statuses, and the first reads "A - aktiv".
    test::TestDatabase database(test::Template::Main);
    TfStatusSelect dialog(database.db());
    ASSERT_EQ(dialog.list()->count(), 4);
    EXPECT_EQ(dialog.list()->item(0)->text(), "A - aktiv");
    // OK with nothing checked gives an empty letter string.
    dialog.OKClick();
    EXPECT_EQ(dialog.slist, "");
    // P is checked before A, yet the result is "AP": the letters follow the list order, not the
    // order of checking.
    dialog.list()->item(2)->setCheckState(Qt::Checked);  // P
    dialog.list()->item(0)->setCheckState(Qt::Checked);  // A
    dialog.OKClick();
    EXPECT_EQ(dialog.slist, "AP");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
} // namespace qel
