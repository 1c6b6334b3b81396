// The member form's sub-page "Soll-Vorgaben" headless: the member's charges of the year, an
// invoice made from the charges shown (each billed once), the shown open charges deleted by
// their keys, and numbers of invoices no longer drafts kept.

#include "MembersTestSupport.h"

#include "billing/ui/InvoicePage.h"
#include "members_plots/ui/MemberChargesPage.h"
#include "members_plots/ui/TfMitgliedMask.h"
#include "members_plots/ui/TfMitglieder.h"

#include "foundation/grid/ui/TfrTabG.h"

#include <QCheckBox>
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

} // namespace
} // namespace qel
