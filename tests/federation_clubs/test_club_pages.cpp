// The club form's invoice-recipient and attachment pages on real databases.

#include "TestAppContext.h"
#include "TestDatabase.h"

#include "federation_clubs/InvoiceRecipient.h"
#include "federation_clubs/ui/ClubAttachmentPage.h"
#include "members_plots/ui/TfAttMask.h"
#include "federation_clubs/ui/ClubRecipientPage.h"
#include "foundation/FormTestSupport.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qel {
namespace {

// The fixture has club 5 with the stored recipient Kraut, Karl, and three members: 50 is an active
// first chair with a full address, 51 an active treasurer, 52 an inactive assessor. The club row
// is opened in a client dataset and put into edit through FormBinding, so the pages change the
// unsaved record.
class ClubPagesTest : public test::DatabaseTest {
protected:
    ClubPagesTest()
    {
        exec("insert into T_VEREINE (ID_VE, VEREIN, RNAME, RVORNAME) values (5, 'Eins', 'Kraut', 'Karl')");
        exec("insert into T_MITGL (ID_MG, ID_VE, ANREDE, NAME, VORNAME, STRASSE, PLZ, ORT, EMAIL) "
             "values (50, 5, 'Frau', 'Beet', 'Rosa', 'Weg 1', '04103', 'Leipzig', 'rosa@example.org')");
        exec("insert into T_MITGL (ID_MG, ID_VE, ANREDE, NAME, VORNAME) values (51, 5, 'Herr', 'Kraut', 'Karl')");
        exec("insert into T_MITGL (ID_MG, ID_VE, NAME, VORNAME) values (52, 5, 'Ehemalig', 'Erna')");
        exec("insert into T_VE_VORSTAND (ID_VE, ID_MG, FUNKTION, VPOS, AKTIV) values (5, 50, '1. Vorsitzender', '1', 'J')");
        exec("insert into T_VE_VORSTAND (ID_VE, ID_MG, FUNKTION, VPOS, AKTIV) values (5, 51, 'Kassierer', '3', 'J')");
        exec("insert into T_VE_VORSTAND (ID_VE, ID_MG, FUNKTION, VPOS, AKTIV) values (5, 52, 'Beisitzer', '', 'N')");
        club = CreateIBClientDataSet(db(), "select * from T_VEREINE where ID_VE = 5", {}, "T_VEREINE");
        binding = std::make_unique<FormBinding>(*club);
        binding->edit();
    }
    // A failing statement fails the test but returns only from this helper, not from the
    // constructor.
    void exec(const char* sql)
    {
        ASSERT_TRUE(ExecuteIBSQL(db(), QString::fromUtf8(sql)));
    }

    test::TestAppContext context{db()};
    ScopedPrompter scoped{context.scriptedPrompter()};
    std::unique_ptr<RecordSet> club;
    std::unique_ptr<FormBinding> binding;
};

TEST_F(ClubPagesTest, TheRecipientIsTakenFromAnActiveBoardMemberOrEmptied)
{
    // The lambda tells the page which club's board to list.
    ClubRecipientPage page(context, *binding, [] { return 5; });
    page.enter();
    QComboBox* box = page.boardBox();
    ASSERT_EQ(box->count(), 3);  // the two active board members and "Leer"
    EXPECT_EQ(box->itemText(0), QStringLiteral("Beet;Rosa;1. Vorsitzender"));
    EXPECT_EQ(box->itemText(1), QStringLiteral("Kraut;Karl;Kassierer"));
    EXPECT_EQ(box->itemText(2), QStringLiteral("Leer"));
    // The preselected entry is member 51's, whose name and first name match the club's stored
    // recipient Kraut, Karl.
    EXPECT_EQ(box->currentIndex(), 1);  // the club's recipient

    // Picking Rosa copies her member data into every recipient field and her member id into
    // RID_MG.
    test::pickEntry(box, 0);
    EXPECT_EQ(club->value(QStringLiteral("RANREDE")).toString(), QStringLiteral("Frau"));
    EXPECT_EQ(club->value(QStringLiteral("RNAME")).toString(), QStringLiteral("Beet"));
    EXPECT_EQ(club->value(QStringLiteral("RVORNAME")).toString(), QStringLiteral("Rosa"));
    EXPECT_EQ(club->value(QStringLiteral("RSTRASSE")).toString(), QStringLiteral("Weg 1"));
    EXPECT_EQ(club->value(QStringLiteral("RPLZ")).toString(), QStringLiteral("04103"));
    EXPECT_EQ(club->value(QStringLiteral("RORT")).toString(), QStringLiteral("Leipzig"));
    EXPECT_EQ(club->value(QStringLiteral("REMAIL")).toString(), QStringLiteral("rosa@example.org"));
    EXPECT_EQ(club->value(QStringLiteral("RID_MG")).toInt(), 50);

    // Picking "Leer" empties all eight recipient fields, RID_MG included.
    test::pickEntry(box, 2);
    for (const char* field : {"RANREDE", "RNAME", "RVORNAME", "RPLZ", "RSTRASSE", "RORT", "REMAIL", "RID_MG"})
        EXPECT_TRUE(club->value(QString::fromLatin1(field)).isEmpty()) << field;

    // Posting and then applying the updates writes the record, so the empty RNAME read back from
    // T_VEREINE shows the emptying was saved.
    ASSERT_TRUE(binding->post());
    ASSERT_TRUE(ApplyCDSUpdates(club.get()));
    EXPECT_TRUE(GetIBSQLResult(db(), "RNAME", "select RNAME from T_VEREINE where ID_VE = 5").isEmpty());
}

TEST_F(ClubPagesTest, AClubWithoutActiveBoardOffersOnlyLeer)
{
    // With every board entry inactive, only "Leer" is left to offer.
    exec("update T_VE_VORSTAND set AKTIV = 'N'");
    ClubRecipientPage page(context, *binding, [] { return 5; });
    page.enter();
    ASSERT_EQ(page.boardBox()->count(), 1);
    EXPECT_EQ(page.boardBox()->itemText(0), QStringLiteral("Leer"));
}

TEST_F(ClubPagesTest, AnAttachmentIsStoredWithANewKey)
{
    // Attachments go to a separate database made from the Objects template, which the page is
    // given before it is entered.
    test::TestDatabase objects(test::Template::Objects);
    QTemporaryDir dir;
    const QString document = dir.filePath(QStringLiteral("Satzung.pdf"));
    {
        QFile file(document);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4 Satzung");
    }
    ClubAttachmentPage page(context, [] { return 5; });
    page.setObjectsDatabase(&objects.db());
    // Instead of showing the dialog, the runner scripts the file choice, loads the file, sets the
    // title, presses OK and returns the dialog's result.
    page.dialogRunner = [&](QDialog& d) {
        auto& dialog = static_cast<TfAttMask&>(d);
        context.scriptedPrompter().expectFile(document);
        dialog.LadenClick();
        dialog.binding().setValue(QStringLiteral("TITEL"), QStringLiteral("Satzung"));
        dialog.findChild<TfrmOkCancel*>()->ok();
        return dialog.result();
    };
    page.enter();
    // The grid's navigator "insert" action opens the attachment dialog through dialogRunner.
    page.grid()->navigatorAction(QStringLiteral("insert"))->trigger();

    VarArray row;
    ASSERT_TRUE(GetIBSQLResults(objects.db(), "ID_B,BEZUG,ID_BEZ,EXT,TITEL,OBJECT", "select * from T_OBJECTS", row));
    // The key is new, so only its sign is checked. BEZUG 'VE' with ID_BEZ 5 ties the object to the
    // club, EXT holds the file's extension in capitals, and OBJECT holds the file's bytes.
    EXPECT_GT(row[0].toInt64(), 0);
    EXPECT_EQ(row[1].toString(), QStringLiteral("VE"));
    EXPECT_EQ(row[2].toInt(), 5);
    EXPECT_EQ(row[3].toString(), QStringLiteral("PDF"));
    EXPECT_EQ(row[4].toString(), QStringLiteral("Satzung"));
    EXPECT_EQ(row[5].toBytes(), QByteArray("%PDF-1.4 Satzung"));
    // The page's grid shows the stored attachment as its one row.
    ASSERT_EQ(page.grid()->CD().rowCount(), 1);
}

} // namespace
} // namespace qel
