// The member form's sub-page "Soll-Vorgaben" headless: the member's charges of the year, an
// invoice made from the charges shown (each billed once), the shown open charges deleted by
// their keys, numbers of invoices no longer drafts kept, an invoiced charge's number kept by
// the row dialog, and the payment preview. Its invoice commands refuse the charges of a year
// whose member charge run was cut off at another seat, and bill the year the page shows.

#include "MembersTestSupport.h"
#include "ModalDialogs.h"
#include "TestInstallation.h"

#include "billing/ChargeRunRecords.h"
#include "billing/InvoiceTotals.h"
#include "billing/ui/InvoicePage.h"
#include "billing/ui/TfSollMaske.h"
#include "members_plots/ui/MemberChargesPage.h"
#include "members_plots/ui/TfMitgliedMask.h"
#include "members_plots/ui/TfMitglieder.h"

#include "foundation/forms/FormBinding.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/pickers/TDM_QEL_SEL.h"
#include "foundation/pickers/ui/DialogChooser.h"
#include "foundation/pickers/ui/ScriptedChooserRunner.h"
#include "foundation/tempdb/TempDatabase.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>

namespace qel {
namespace {

using Answer = Prompter::Answer;

class MemberChargesPageUi : public test::MembersTest {
protected:
    qint64 charge(qint64 idMg, int year, int idKa, const char* total, const char* renr = nullptr)
    {
        const qint64 id = ++m_charge;
        ExecuteIBSQL(db(), "insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, ID_KA, TEXT, GRUPPE, BMENGE, EBETRAG, GBETRAG, RENR) "
                           "values (?, ?, ?, ?, 'Beitrag', 'Beitrag', 1, ?, ?, ?)",
                     {id, idMg, year, idKa, *Money::parse(QString::fromLatin1(total)), *Money::parse(QString::fromLatin1(total)),
                      renr ? Value(QString::fromLatin1(renr)) : Value()});
        return id;
    }
    qint64 priced(qint64 idMg, int year, int idKa, const char* quantity, const char* price)
    {
        const qint64 id = ++m_charge;
        const Money q = *Money::parse(QString::fromLatin1(quantity)), p = *Money::parse(QString::fromLatin1(price));
        ExecuteIBSQL(db(), "insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, ID_KA, TEXT, GRUPPE, BMENGE, EBETRAG, GBETRAG) "
                           "values (?, ?, ?, ?, 'Beitrag', 'Beitrag', ?, ?, ?)",
                     {id, idMg, year, idKa, q, p, PositionTotal(q, p)});
        return id;
    }
    Value stored(const char* column, qint64 idSoll)
    {
        return GetIBSQLResult(db(), QString::fromLatin1(column),
                              QStringLiteral("select %1 from T_MG_SOLL where ID_SOLL = ?").arg(QString::fromLatin1(column)),
                              {idSoll});
    }
    // Opens the member's form from the member list on its charges page of `year` and runs `work`.
    void onChargesPage(qint64 idMg, int year, const std::function<void(MemberChargesPage&)>& work)
    {
        TfMitglieder list(context);
        ASSERT_TRUE(list.frTab()->CD().locate("ID_MG", idMg));
        list.setMaskRunner([&](TfMitgliedMask& form) {
            MemberChargesPage& page = *form.chargesPage();
            page.yearBox()->setValue(year);
            form.setActivePage(TfMitgliedMask::Zahlungen);
            work(page);
            form.setActivePage(TfMitgliedMask::Allgemein);
            form.OKClick();
            return form.result();
        });
        list.frTabGridDblClick();
    }
    int count(const char* tableAndCondition)
    {
        return GetIBSQLResult(db(), QStringLiteral("N"),
                              QStringLiteral("select count(*) as N from ") + QString::fromUtf8(tableAndCondition))
            .toInt();
    }
    qint64 m_charge = 5000;
};

TEST_F(MemberChargesPageUi, AnInvoiceFromTheShownChargesIsWrittenOnce)
{
    const qint64 id = insertMember({1, "Amsel", "Anna", 1});
    charge(id, 2024, 1010, "30");
    charge(id, 2024, 2000, "4.50");
    charge(id, 2023, 1010, "28");                  // an earlier year: shown only with "inkl. offen"
    charge(id, 2024, 6000, "12", "230000101");     // invoiced already
    context.dateAnswer = QDate(2024, 3, 1);

    TfMitglieder list(context);
    ASSERT_TRUE(list.frTab()->CD().locate("ID_MG", id));
    int shown = 0;
    list.setMaskRunner([&](TfMitgliedMask& form) {
        ++shown;
        MemberChargesPage& page = *form.chargesPage();
        page.yearBox()->setValue(2024);
        form.setActivePage(TfMitgliedMask::Zahlungen);
        RecordSet& rows = page.grid()->CD();
        EXPECT_TRUE(rows.isOpen());
        EXPECT_EQ(rows.rowCount(), 3);
        page.openOfEarlierYears()->setChecked(true);
        EXPECT_EQ(page.grid()->CD().rowCount(), 4);
        page.openOfEarlierYears()->setChecked(false);

        page.invoiceShown();
        EXPECT_EQ(count("T_VE_REKOPF"), 1);
        EXPECT_EQ(count("T_VE_REKOPF where SUMME = 34.5"), 1);
        EXPECT_EQ(count("T_VE_REPOS"), 2);
        EXPECT_EQ(prompter.lastMessage().kind, ScriptedPrompter::MessageKind::Information);
        EXPECT_EQ(page.grid()->CD().rowCount(), 3) << "read again after the invoice";

        // Again: nothing open with an amount is shown, so no invoice is written.
        page.invoiceShown();
        EXPECT_EQ(count("T_VE_REKOPF"), 1);

        // The open charge of the earlier year is shown and deleted by its key alone.
        page.openOfEarlierYears()->setChecked(true);
        prompter.expectQuestion(Answer::Yes);
        page.deleteShownOpen();
        EXPECT_EQ(count("T_MG_SOLL where JAHR = 2023"), 0);
        EXPECT_EQ(count("T_MG_SOLL where JAHR = 2024"), 3);

        form.setActivePage(TfMitgliedMask::Allgemein);
        form.OKClick();
        return form.result();
    });
    list.frTabGridDblClick();
    EXPECT_EQ(shown, 1);
}

TEST_F(MemberChargesPageUi, NumbersOfInvoicesNoLongerDraftsAreKept)
{
    const qint64 id = insertMember({1, "Amsel", "Anna", 1});
    const qint64 draft = charge(id, 2024, 1010, "30", "R-1");
    const qint64 open = charge(id, 2024, 2000, "4", "R-2");
    ExecuteIBSQL(db(), "insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, ID_ABS, STATUS) values (1, 'R-1', ?, 1, 'E')", {id});
    ExecuteIBSQL(db(), "insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, ID_ABS, STATUS) values (2, 'R-2', ?, 1, 'O')", {id});

    TfMitglieder list(context);
    ASSERT_TRUE(list.frTab()->CD().locate("ID_MG", id));
    list.setMaskRunner([&](TfMitgliedMask& form) {
        MemberChargesPage& page = *form.chargesPage();
        page.yearBox()->setValue(2024);
        form.setActivePage(TfMitgliedMask::Zahlungen);
        page.grid()->btSAllClick();
        page.releaseMarkedNumbers();
        EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("Rechnung nicht mehr im Entwurfsstatus, Änderung nicht möglich!"));
        form.setActivePage(TfMitgliedMask::Allgemein);
        form.OKClick();
        return form.result();
    });
    list.frTabGridDblClick();
    EXPECT_TRUE(GetIBSQLResult(db(), "R", "select RENR as R from T_MG_SOLL where ID_SOLL = ?", {draft}).toString().isEmpty());
    EXPECT_EQ(GetIBSQLResult(db(), "R", "select RENR as R from T_MG_SOLL where ID_SOLL = ?", {open}).toString(),
              QStringLiteral("R-2"));
}

TEST_F(MemberChargesPageUi, TheShownChargesAreComputedForTheMember)
{
    const qint64 id = insertMember({1, "Amsel", "Anna", 1});
    ExecuteIBSQL(db(), "insert into T_ABRVORG_VE (ID_VE, JAHR, MODUS_PACHTZINS, APPEND_JAHR) values (1, 2024, 'F', 'N')");
    const qint64 fee = charge(id, 2024, 1000, "30");
    ExecuteIBSQL(db(), "update T_MG_SOLL set BMENGE = 0, GBETRAG = 0 where ID_SOLL = ?", {fee});

    TfMitglieder list(context);
    ASSERT_TRUE(list.frTab()->CD().locate("ID_MG", id));
    list.setMaskRunner([&](TfMitgliedMask& form) {
        MemberChargesPage& page = *form.chargesPage();
        page.yearBox()->setValue(2024);
        form.setActivePage(TfMitgliedMask::Zahlungen);
        page.compute(false);
        EXPECT_TRUE(prompter.messages().isEmpty() || prompter.lastMessage().kind != ScriptedPrompter::MessageKind::Error)
            << prompter.lastMessage().text.toStdString();
        EXPECT_EQ(page.grid()->CD().value(QStringLiteral("GBETRAG")).toMoney(), *Money::parse(QStringLiteral("30")));
        form.setActivePage(TfMitgliedMask::Allgemein);
        form.OKClick();
        return form.result();
    });
    list.frTabGridDblClick();
    EXPECT_EQ(GetIBSQLResult(db(), "G", "select GBETRAG as G from T_MG_SOLL where ID_SOLL = ?", {fee}).toMoney(),
              *Money::parse(QStringLiteral("30")));
}

// The row dialog never gives an invoiced charge another number or none: the number and the
// position are shown read-only, and a post that changed them anyway is refused with them set
// back. What else the row holds may be edited.
TEST_F(MemberChargesPageUi, TheRowDialogKeepsTheNumberOfAnInvoicedCharge)
{
    const qint64 id = insertMember({1, "Amsel", "Anna", 1});
    const qint64 billed = charge(id, 2024, 1010, "30", "R-1");
    ExecuteIBSQL(db(), "update T_MG_SOLL set REPOS = 1 where ID_SOLL = ?", {billed});
    // Surplus hours carried over: marked, without a position.
    const qint64 carried = charge(id, 2024, 6400, "0", "Umbuchung");
    struct Case {
        const char* what;
        qint64 row;
        const char* renr; // forced into the row; nullptr: left alone
        bool saved;
    };
    const Case cases[] = {
        {"the text edited", billed, nullptr, true},
        {"the number cleared", billed, "", false},
        {"another number", billed, "R-9", false},
        {"the text of a carry-over edited", carried, nullptr, true},
    };
    onChargesPage(id, 2024, [&](MemberChargesPage& page) {
        for (const Case& c : cases) {
            ASSERT_TRUE(page.grid()->CD().locate("ID_SOLL", c.row)) << c.what;
            const QString number = stored("RENR", c.row).toString();
            const Value position = stored("REPOS", c.row);
            const QString text = stored("TEXT", c.row).toString();
            bool saved = false;
            page.dialogRunner = [&](QDialog& d) {
                auto& dialog = dynamic_cast<TfSollMaske&>(d);
                dialog.show(); // activated as the program shows it
                EXPECT_EQ(dialog.openingCostType(), stored("ID_KA", c.row).toInt()) << c.what;
                auto* renr = qobject_cast<QLineEdit*>(dialog.editorFor("RENR"));
                EXPECT_TRUE(renr && renr->isReadOnly()) << c.what;
                dialog.binding().setValue("TEXT", QStringLiteral("Text: ") + QString::fromLatin1(c.what));
                if (c.renr)
                    dialog.binding().setValue("RENR", *c.renr ? Value(QString::fromLatin1(c.renr)) : Value());
                saved = dialog.SpeichernClick();
                if (!saved) {
                    EXPECT_EQ(prompter.lastMessage().text,
                              QStringLiteral("Die Sollposition ist mit Rechnung R-1 abgerechnet.\nRechnungsnummer und "
                                             "Position werden nur über \"bei markierten Positionen RENR zurücksetzen\" "
                                             "freigegeben."))
                        << c.what;
                    EXPECT_EQ(dialog.binding().value("RENR").toString(), number) << "set back";
                    dialog.AbbrechenClick();
                }
                dialog.hide();
                return dialog.result();
            };
            page.editCharge();
            EXPECT_EQ(saved, c.saved) << c.what;
            EXPECT_EQ(stored("RENR", c.row).toString(), number) << c.what;
            EXPECT_EQ(stored("REPOS", c.row), position) << c.what;
            EXPECT_EQ(stored("TEXT", c.row).toString(),
                      c.saved ? QStringLiteral("Text: ") + QString::fromLatin1(c.what) : text)
                << c.what;
            EXPECT_FALSE(page.grid()->CD().isEditing()) << c.what;
        }
    });
}

// A charge another seat invoiced after the page read it keeps that number when the row is
// edited here: the dialog writes what it changed, never the number it was shown.
TEST_F(MemberChargesPageUi, AChargeInvoicedMeanwhileKeepsItsNumber)
{
    const qint64 id = insertMember({1, "Amsel", "Anna", 1});
    const qint64 open = charge(id, 2024, 1010, "30");
    onChargesPage(id, 2024, [&](MemberChargesPage& page) {
        ExecuteIBSQL(db(), "update T_MG_SOLL set RENR = 'R-7', REPOS = 3 where ID_SOLL = ?", {open});
        ASSERT_TRUE(page.grid()->CD().locate("ID_SOLL", open));
        page.dialogRunner = [&](QDialog& d) {
            auto& dialog = dynamic_cast<TfSollMaske&>(d);
            dialog.show();
            dialog.binding().setValue("ZUSATZ", QStringLiteral("Übertrag"));
            dialog.SpeichernClick();
            dialog.hide();
            return dialog.result();
        };
        page.editCharge();
        EXPECT_EQ(page.grid()->CD().value("RENR").toString(), QStringLiteral("R-7")) << "the row read again";
    });
    EXPECT_EQ(stored("ZUSATZ", open).toString(), QStringLiteral("Übertrag"));
    EXPECT_EQ(stored("RENR", open).toString(), QStringLiteral("R-7"));
    EXPECT_EQ(stored("REPOS", open).toInt(), 3);
}

// A billed charge is a position of its invoice: the grid's delete leaves it; an open one goes.
TEST_F(MemberChargesPageUi, TheGridDeletesOpenChargesOnly)
{
    const qint64 id = insertMember({1, "Amsel", "Anna", 1});
    const qint64 billed = charge(id, 2024, 1010, "30", "R-8");
    const qint64 open = charge(id, 2024, 2000, "12");
    onChargesPage(id, 2024, [&](MemberChargesPage& page) {
        ASSERT_TRUE(page.grid()->CD().locate("ID_SOLL", billed));
        page.grid()->navigatorAction(QStringLiteral("delete"))->trigger();
        EXPECT_EQ(context.scriptedPrompter().lastMessage().text,
                  QStringLiteral("Die Sollposition ist mit Rechnung R-8 abgerechnet und kann nicht gelöscht werden."));
        ASSERT_TRUE(page.grid()->CD().locate("ID_SOLL", open));
        context.scriptedPrompter().expectQuestion(Prompter::Answer::Yes);
        page.grid()->navigatorAction(QStringLiteral("delete"))->trigger();
    });
    EXPECT_EQ(stored("RENR", billed).toString(), QStringLiteral("R-8"));
    EXPECT_EQ(stored("ID_SOLL", open), Value());
}

// "Zahlungsvorschau" in the grid's print menu: the member's charges of the year shown with a
// positive amount in the temporary table, each amount quantity times unit price in cents.
TEST_F(MemberChargesPageUi, ThePaymentPreviewShowsTheYearsChargesWithAnAmountToTheCent)
{
    const qint64 id = insertMember({1, "Amsel", "Anna", 1});
    const qint64 other = insertMember({1, "Bussard", "Bert", 2});
    struct Case {
        int idKa;
        const char* quantity;
        const char* price;
        const char* amount; // shown; nullptr: not shown
    };
    const Case cases[] = {
        {1010, "1", "30", "30.00"},
        {2000, "2.5", "4.333", "10.83"},   // 10.8325
        {2100, "1", "0.125", "0.13"},      // half away from zero
        {2200, "3", "12.3445", "37.03"},   // 37.0335
        {2300, "1", "2.675", "2.68"},
        {6000, "412.5", "0.0125", "5.16"}, // 5.15625
        {6300, "5", "0", nullptr},         // no amount
        {6400, "2", "-8", nullptr},        // a credit
    };
    for (const Case& c : cases)
        priced(id, 2024, c.idKa, c.quantity, c.price);
    priced(id, 2023, 1100, "1", "28");  // another year
    priced(other, 2024, 1200, "1", "9"); // another member

    onChargesPage(id, 2024, [&](MemberChargesPage& page) {
        QAction* preview = nullptr;
        for (QAction* a : page.grid()->prntMenu()->actions())
            if (a->text() == QStringLiteral("Zahlungsvorschau"))
                preview = a;
        ASSERT_NE(preview, nullptr);
        ASSERT_TRUE(preview->isEnabled());
        preview->trigger();
    });
    ASSERT_EQ(context.shownTempTables, QStringList{QStringLiteral("TEMP")});
    const RecordData shown = context.tempTables().readQuery(
        QStringLiteral("select ID_KA, TEXT, JAHR, BMENGE, EBETRAG, BETRAG from TEMP order by ID_KA"));
    std::vector<const Case*> expected;
    for (const Case& c : cases)
        if (c.amount)
            expected.push_back(&c);
    ASSERT_EQ(shown.rows.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Case& c = *expected[i];
        const VarArray& row = shown.rows[i];
        EXPECT_EQ(row[0].toInt(), c.idKa);
        EXPECT_EQ(row[2].toInt(), 2024);
        EXPECT_EQ(row[3].toMoney(), *Money::parse(QString::fromLatin1(c.quantity))) << c.idKa;
        EXPECT_EQ(row[4].toMoney(), *Money::parse(QString::fromLatin1(c.price))) << c.idKa;
        EXPECT_EQ(row[5].toMoney(), *Money::parse(QString::fromLatin1(c.amount))) << c.idKa;
        EXPECT_EQ(row[5].toMoney(), PositionTotal(row[3].toMoney(), row[4].toMoney())) << c.idKa;
    }
}

// A copy into the year shown would copy nothing: the user is told so instead of silence.
TEST_F(MemberChargesPageUi, TheShownYearAsTargetOfACopyIsRefusedWithAMessage)
{
    const qint64 id = insertMember({1, "Amsel", "Anna", 1});
    charge(id, 2024, 1000, "30");
    const int charges = count("T_MG_SOLL");
    onChargesPage(id, 2024, [&](MemberChargesPage& page) {
        page.dialogRunner = test::answerYear(2024);
        page.copyYear();
        EXPECT_EQ(prompter.lastMessage().text, "Das Zieljahr ist das angezeigte Jahr; es wird nichts kopiert.");
    });
    EXPECT_EQ(count("T_MG_SOLL"), charges);
}

// Two seats through the server, each with a login of its own that is neither SYSDBA nor the
// owner: at seat A the member charge run of club 1 for 2024 was cut off; this is seat B, in the
// business year 2025, with the member's invoice 90 still a draft.
class MemberChargesCutOff : public MemberChargesPageUi {
protected:
    void SetUp() override
    {
        QEL_SKIP_WITHOUT_TEST_SERVER();
        member = insertMember({1, "Amsel", "Anna", 1});
        charge(member, 2024, 1010, "30");
        charge(member, 2024, 2000, "4.50");
        charge(member, 2023, 1010, "28");
        ExecuteIBSQL(db(), "insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, ID_ABS, STATUS, DATUM) "
                           "values (90, '240100001', ?, 1, 'E', current_date)",
                     {member});
        state.gjahr = 2025;
        db().detach();
        test::attachThroughServerAs(seatA, m_database.path(), test::serverLogin(QStringLiteral("KASSE_A")));
        test::attachThroughServerAs(db(), m_database.path(), test::serverLogin(QStringLiteral("KASSE_B")));
        { ChargeRunMark run(seatA, ChargeRunKind::Members, 1, 2024, {}, RunSeat{QStringLiteral("KASSE-1"), QStringLiteral("Anna")}); }
        cutOff = CutOffRunMessages(db()).value(0);
        auto runner = std::make_unique<ScriptedChooserRunner>();
        chooser = runner.get();
        pickers = std::make_unique<TDM_QEL_SEL>(db(), state, std::make_unique<DialogChooser>(nullptr, nullptr, std::move(runner)));
        context.pickersOverride = pickers.get();
    }

    qint64 member = 0;
    db::Database seatA;
    QString cutOff;
    ScriptedChooserRunner* chooser = nullptr;
    std::unique_ptr<TDM_QEL_SEL> pickers;
};

TEST_F(MemberChargesCutOff, TheInvoiceCommandsRefuseTheCutYearAndBillTheYearShown)
{
    ASSERT_TRUE(cutOff.startsWith(QStringLiteral("Die Sollstellungsberechnung für KGV Sonnenschein 2024 wurde am ")))
        << cutOff.toStdString();
    context.dateAnswer = QDate(2025, 3, 1);
    onChargesPage(member, 2024, [&](MemberChargesPage& page) {
        const std::pair<const char*, std::function<void()>> commands[] = {
            {"marked into a new invoice", [&] { page.invoiceMarked(); }},
            {"marked into an existing invoice",
             [&] {
                 chooser->mark("ID_RE", {"90"}).choose();
                 page.invoiceMarkedIntoExisting();
             }},
            {"shown into a new invoice", [&] { page.invoiceShown(); }},
        };
        for (const auto& [name, command] : commands) {
            SCOPED_TRACE(name);
            page.grid()->btSAllClick();
            prompter.clear();
            command();
            ASSERT_FALSE(prompter.messages().isEmpty());
            EXPECT_EQ(prompter.lastMessage().kind, ScriptedPrompter::MessageKind::Error);
            EXPECT_EQ(prompter.lastMessage().text, cutOff);
            EXPECT_EQ(count("T_VE_REKOPF"), 1);
            EXPECT_EQ(count("T_VE_REPOS"), 0);
        }

        // The year before was not cut: billed as 2023.
        page.yearBox()->setValue(2023);
        page.invoiceShown();
        EXPECT_EQ(prompter.lastMessage().kind, ScriptedPrompter::MessageKind::Information) << prompter.lastMessage().text.toStdString();
        EXPECT_EQ(count("T_VE_REKOPF where SUMME = 28 and ABR_JAHR = '2023'"), 1);

        // A complete run of 2024 at seat A: the year shown is billed, not the business year.
        ChargeRunMark(seatA, ChargeRunKind::Members, 1, 2024, {}, ThisSeat()).complete();
        page.yearBox()->setValue(2024);
        page.invoiceShown();
        EXPECT_EQ(prompter.lastMessage().kind, ScriptedPrompter::MessageKind::Information) << prompter.lastMessage().text.toStdString();
        EXPECT_EQ(count("T_VE_REKOPF where SUMME = 34.5 and ABR_JAHR = '2024'"), 1);
    });
}

} // namespace
} // namespace qel
