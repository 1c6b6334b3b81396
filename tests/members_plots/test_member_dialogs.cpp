// The member picker frame, the small member dialogs, the journal window and the registration
// of the member windows.

#include "MembersTestSupport.h"
#include "foundation/FormTestSupport.h"

#include "foundation/app/WindowRegistry.h"

#include "foundation/dataset/ClientDataSet.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/widgets/controls/MoneyEdit.h"
#include "foundation/widgets/controls/TSQLComboBox.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"
#include "members_plots/ChangeJournal.h"
#include "members_plots/MemberMessages.h"
#include "members_plots/MemberRecord.h"
#include "members_plots/ui/MemberWindows.h"
#include "members_plots/ui/TfArbLeistMask.h"
#include "members_plots/ui/TfBereichDlg.h"
#include "members_plots/ui/TfJournal.h"
#include "members_plots/ui/TfMitglieder.h"
#include "members_plots/ui/TfParzellen.h"
#include "members_plots/ui/TfUGruppeDlg.h"
#include "members_plots/ui/TfrMitgl.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace qel {
namespace {

class MemberDialogs : public test::MembersTest {};

// The picker offers current members of one club or of all clubs, adds archived members on request,
// fills the address fields of the chosen member and takes the key and club of a newly clicked
// entry.
TEST_F(MemberDialogs, ThePickerOffersTheMembersOfTheClubOrOfAllClubs)
{
    // Berta's key is kept for the later selection; the three members sit in clubs 1, 2 and 1 with
    // member numbers 1, 2 and 3, and only Meise is archived.
    const qint64 berta = insertMember({1, "Zander", "Berta", 1, {{"ORT", "Jena"}, {"STRASSE", "Weg 1"}, {"ANREDE", "Frau"}}});
    insertMember({2, "Amsel", "Anna", 2, {{"ORT", "Bonn"}}});
    insertMember({1, "Meise", "Max", 3, {{"ARCHIVSATZ", "J"}}});
    // host stays empty; it only gives the frame a member source, without which OpenBoxes reports
    // DatasetNotSet and leaves the box closed.
    RecordSet host;
    TfrMitgl frame(db());

    // Called before setMSrc on purpose, to reach the missing-source path.
    frame.OpenBoxes();
    EXPECT_EQ(prompter.lastMessage().text, MemberMessages::DatasetNotSet);
    EXPECT_FALSE(frame.MBox()->Active());

    struct Case {
        int club;
        bool archiv;
        QStringList names;
    };
    // Club -1 means all clubs. Archive mode adds archived members to the current ones instead of
    // replacing them: club 1 with archiv gives Meise and Zander, unlike the member list, whose
    // archive shows only archived members.
    const Case cases[] = {
        {-1, false, {"Amsel", "Zander"}},
        {1, false, {"Zander"}},
        {-1, true, {"Amsel", "Meise", "Zander"}},
        {1, true, {"Meise", "Zander"}},
    };
    frame.setMSrc(&host);
    for (const Case& c : cases) {
        frame.aIDVE = c.club;
        frame.ArchivMode = c.archiv;
        frame.OpenBoxes();
        QStringList names;
        // Names are read in row order, so each case also checks the sort by NAME: Amsel comes
        // before Zander although Zander was inserted first.
        for (int row = 0; row < frame.MBox()->rows().rowCount(); ++row)
            names << frame.MBox()->rows().value(row, frame.MBox()->rows().fieldIndex("NAME")).toString();
        EXPECT_EQ(names, c.names) << c.club << " " << c.archiv;
    }

    // The chosen member is shown; choosing another takes its key and club. Each entry ends
    // with the member number (under "MNR:"), not the member's key.
    frame.aIDVE = -1;
    frame.ArchivMode = false;
    frame.aIDMG = berta;
    frame.OpenBoxes();
    // Berta's key must differ from 1, so that her entry ending in "1" proves the entry shows the
    // member number and not the key.
    ASSERT_NE(berta, 1);
    QStringList entries;
    for (int i = 0; i < frame.MBox()->count(); ++i)
        entries << frame.MBox()->itemText(i);
    // Each entry is "NAME, VORNAME, ORT, STRASSE, MNR". Anna has no street, which leaves the empty
    // part between two commas.
    EXPECT_EQ(entries, (QStringList{"Amsel, Anna, Bonn, , 2", "Zander, Berta, Jena, Weg 1, 1"}));
    EXPECT_EQ(frame.EName()->text(), "Zander");
    EXPECT_EQ(frame.EAnrede()->text(), "Frau");
    EXPECT_EQ(frame.EStrasse()->text(), "Weg 1");
    // Row 0 is Anna, inserted second and so holding key 1001 in club 2. Clicking it copies both
    // into aIDMG and aIDVE and refills the fields, so ORT becomes Bonn.
    frame.MBoxClick(0);
    EXPECT_EQ(frame.aIDMG, 1001);
    EXPECT_EQ(frame.aIDVE, 2);
    EXPECT_EQ(frame.EOrt()->text(), "Bonn");

    // A member not among those offered shows nothing.
    frame.aIDVE = 1;
    // Key 1001 belongs to Anna in club 2, who is not offered when aIDVE is 1, so all six fields
    // must end up empty and not keep Berta's data.
    frame.aIDMG = 1001;
    frame.OpenBoxes();
    for (QLineEdit* e : {frame.EAnrede(), frame.EVorname(), frame.EName(), frame.EStrasse(), frame.EPlz(), frame.EOrt()})
        EXPECT_TRUE(e->text().isEmpty());
}

// The group dialog lists the groups as "code, description" sorted by code, and the area dialog
// lists the distinct areas of one club.
TEST_F(MemberDialogs, TheGroupAndAreaDialogsOfferTheirCatalogs)
{
    ExecuteIBSQL(db(), "insert into T_UMLAGE_GRUPPE (UGRUPPE, BESCHREIBUNG) values ('WASSER', 'Wasserleitung')");
    ExecuteIBSQL(db(), "insert into T_UMLAGE_GRUPPE (UGRUPPE, BESCHREIBUNG) values ('STROM', 'Stromnetz')");
    // insertPlot gives its plots the area Nord, as the journal lines of the plot test show, so
    // plots 1 and 2 yield a single "Nord" entry.
    insertPlot(1, 1, 0, "1");
    insertPlot(2, 1, 0, "2");
    ExecuteIBSQL(db(), "insert into T_PARZ (ID_PZ, ID_VE, GARTEN, BEREICH) values (3, 1, '3', 'Süd')");
    // Ost belongs to club 2 and must not appear in the dialog for club 1.
    ExecuteIBSQL(db(), "insert into T_PARZ (ID_PZ, ID_VE, GARTEN, BEREICH) values (4, 2, '4', 'Ost')");

    TfUGruppeDlg groups(db());
    EXPECT_EQ(groups.windowTitle(), "Eingabe Mitgliedergruppe");
    // STROM comes first although it was inserted second, so the entries are sorted by code.
    ASSERT_EQ(groups.box()->count(), 2);
    EXPECT_EQ(groups.box()->itemText(0), "STROM, Stromnetz");
    groups.box()->setCurrentIndex(1);
    // UGRUPPE() returns only the code part of the current entry, without the description.
    EXPECT_EQ(groups.UGRUPPE(), "WASSER");

    TfBereichDlg areas(db(), 1);
    EXPECT_EQ(areas.windowTitle(), "Eingabe Bereich");
    QStringList entries;
    for (int i = 0; i < areas.box()->count(); ++i)
        entries << areas.box()->itemText(i);
    EXPECT_EQ(entries, (QStringList{"Nord", "Süd"}));
    areas.box()->setCurrentIndex(1);
    EXPECT_EQ(areas.BEREICH(), "Süd");
}

// The work-hours dialog edits the row that is current in the caller's dataset. Cancel removes a
// freshly appended row, and OK posts it without writing it to the database.
TEST_F(MemberDialogs, TheWorkHoursDialogPostsOrDropsTheRow)
{
    RecordSet hours;
    // The provider loads only member 1's rows and names T_MITGL_ARBL as the table that receives
    // the updates.
    hours.setProvider(std::make_unique<SqlProvider>(db(), "select * from T_MITGL_ARBL where ID_MG=1", db::Params{},
                                                    "T_MITGL_ARBL"));
    hours.open();
    // The row is appended before the dialog opens, because the dialog edits the current row and
    // does not create one.
    hours.append();
    hours.setValue("ID_MG", 1);
    hours.setValue("DATUM", QDate(2024, 5, 4));
    {
        TfArbLeistMask dialog(hours);
        dialog.FormActivate();
        test::typeText(dialog.EBemerkung(), "Hecke geschnitten");
        // Text typed before cancelling must not survive: the test checks that the appended row is
        // gone.
        dialog.okCancel()->cancel();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(hours.rowCount(), 0) << "a cancelled new entry leaves no row";

    hours.append();
    hours.setValue("ID_MG", 1);
    hours.setValue("DATUM", QDate(2024, 5, 4));
    {
        TfArbLeistMask dialog(hours);
        dialog.FormActivate();
        // The hours are typed with a decimal comma, and the check after applyUpdates shows they
        // are stored as 2.5.
        test::typeText(dialog.EStunden(), "2,5");
        test::typeText(dialog.EBemerkung(), "Hecke geschnitten");
        dialog.okCancel()->ok();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // OK only posts into the dataset's cache; the database gets the row once applyUpdates runs.
    EXPECT_EQ(hours.state(), RecordSet::State::Browse);
    hours.applyUpdates();
    EXPECT_EQ(GetIBSQLResult(db(), "STUNDEN", "select STUNDEN from T_MITGL_ARBL where ID_MG=1").toMoney(),
              *Money::parse(u"2.5"));
}

TEST_F(MemberDialogs, TheJournalWindowShowsBothJournals)
{
    ExecuteIBSQL(db(), "execute procedure P_WRITE_MITGL_JOUR(?, ?, ?)", {7, "I", "Muster, Erika, MNR=17"});
    ExecuteIBSQL(db(), "execute procedure P_WRITE_PARZ_JOUR(?, ?, ?)", {3, "D", "G=12, A=a, B=Nord"});
    ExecuteIBSQL(db(), "execute procedure P_WRITE_PARZ_JOUR(?, ?, ?)", {4, "C", "G=13, A=, B=Nord GARTEN:12>13"});
    TfJournal window(context);
    EXPECT_EQ(window.windowTitle(), "Änderungsjournale");
    // The grids are filled by FormActivate, not by the constructor.
    window.FormActivate();
    EXPECT_EQ(window.pages()->tabText(0), "Mitgliederdaten");
    EXPECT_EQ(window.pages()->tabText(1), "Parzellendaten");
    ASSERT_EQ(window.frTabM()->CD().rowCount(), 1);
    EXPECT_EQ(window.frTabM()->CD().value("TEXT").toString(), "Muster, Erika, MNR=17");
    EXPECT_EQ(window.frTabP()->CD().rowCount(), 2);
    // Each activation reads them again.
    ExecuteIBSQL(db(), "execute procedure P_WRITE_MITGL_JOUR(?, ?, ?)", {7, "C", "Muster, Erika, MNR=17 ORT:n>Jena"});
    // The second page is chosen first to show that activation also returns to the member page.
    window.pages()->setCurrentIndex(1);
    window.FormActivate();
    EXPECT_EQ(window.pages()->currentIndex(), 0);
    EXPECT_EQ(window.frTabM()->CD().rowCount(), 2);
}

// Plot changes are queued and written later inside a transaction. The lines match the member
// journal: "G=garden, A=ATT, B=area", followed for changes by "FIELD:old>new".
TEST_F(MemberDialogs, ThePlotJournalWritesItsLinesLikeTheMembersOne)
{
    RecordSet plots;
    plots.setProvider(std::make_unique<SqlProvider>(db(), "select * from T_PARZ", db::Params{}, "T_PARZ"));
    insertPlot(1, 1, 0, "12", "a");
    plots.open();
    // The journal is attached after open, so it sees plot 1 as loaded with garden 12 and ATT a.
    ChangeJournal journalOfPlots(plots, JournalKind::Plots, true);
    plots.edit();
    plots.setValue("GARTEN", "13");
    // Clearing ATT gives "ATT:a>" with nothing after the arrow, and the header already shows the
    // new empty ATT as "A=".
    plots.setValue("ATT", Value());
    plots.post();
    plots.append();
    plots.setValue("ID_PZ", 2);
    plots.setValue("GARTEN", "14");
    plots.post();
    // The deletion is noted for the current row, plot 2 just appended. Nothing reaches the table
    // until writePending, which keeps the order change, insert, delete.
    journalOfPlots.noteDeletion();
    db::Transaction t(db());
    journalOfPlots.writePending(t);
    t.commit();
    EXPECT_EQ(journal("T_PARZ_JOUR", "ID_PZ"), (QStringList{"C|1|G=13, A=, B=Nord GARTEN:12>13, ATT:a>",
                                                           "I|2|G=14, A=, B=", "D|2|G=14, A=, B="}));
}

// PartnerSalutation swaps Herr and Frau, turns "Herr Dr." into Frau and keeps Familie and empty as
// they are. ProposedPartnerSalutation ignores case for a bare Herr or Frau and proposes nothing
// for any other text.
TEST_F(MemberDialogs, PartnerSalutationsAreProposedFromTheMembers)
{
    const std::pair<const char*, const char*> swapped[] = {
        {"Herr", "Frau"}, {"Frau", "Herr"}, {"Herr Dr.", "Frau"}, {"Familie", "Familie"}, {"", ""}};
    for (auto [member, partner] : swapped)
        EXPECT_EQ(PartnerSalutation(member), partner) << member;
    const std::pair<const char*, const char*> proposed[] = {{"HERR", "Frau"}, {"frau", "Herr"}, {"Herr Dr.", ""}};
    for (auto [member, partner] : proposed)
        EXPECT_EQ(ProposedPartnerSalutation(member), partner) << member;
}

// The registry holds one factory per window key. The member list and the plot list follow the
// current club, and a factory whose list cannot open returns no window and reports an error.
TEST_F(MemberDialogs, TheMainWindowOpensTheMemberWindowsByTheirKeys)
{
    WindowRegistry registry;
    registerMemberWindows(registry, context);
    // The keys come back sorted, which shows exactly which seven windows the member module
    // registers.
    EXPECT_EQ(registry.keys(), (QStringList{"TfAltStrukt", "TfGebListe", "TfHochzListe", "TfJournal", "TfMitglieder",
                                            "TfParzellen", "TfVJubDlg"}));
    // window(key) yields a pointer to the factory, and calling it creates the widget, which the
    // caller then owns.
    std::unique_ptr<QWidget> list((*registry.window("TfMitglieder"))());
    ASSERT_NE(dynamic_cast<TfMitglieder*>(list.get()), nullptr);
    EXPECT_NE(dynamic_cast<ClubSyncReceiver*>(list.get()), nullptr) << "it follows the current club";
    std::unique_ptr<QWidget> journals((*registry.window("TfJournal"))());
    EXPECT_NE(dynamic_cast<TfJournal*>(journals.get()), nullptr);
    std::unique_ptr<QWidget> plots((*registry.window("TfParzellen"))());
    ASSERT_NE(dynamic_cast<TfParzellen*>(plots.get()), nullptr);
    EXPECT_NE(dynamic_cast<ClubSyncReceiver*>(plots.get()), nullptr) << "it follows the current club";

    // A list that cannot open tells why and gives no window.
    db::Database closed;
    test::TestAppContext broken(closed);
    WindowRegistry brokenRegistry;
    registerMemberWindows(brokenRegistry, broken);
    EXPECT_EQ((*brokenRegistry.window("TfMitglieder"))(), nullptr);
    EXPECT_EQ(broken.scriptedPrompter().lastMessage().kind, ScriptedPrompter::MessageKind::Error);
    // The messages are cleared so the second check cannot be met by the error left from the first
    // factory.
    broken.scriptedPrompter().clear();
    EXPECT_EQ((*brokenRegistry.window("TfParzellen"))(), nullptr);
    EXPECT_EQ(broken.scriptedPrompter().lastMessage().kind, ScriptedPrompter::MessageKind::Error);
}

} // namespace
} // namespace qel
