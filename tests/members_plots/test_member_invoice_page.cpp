// The member form's page "Zahlungen" with its sub-page "Rechnungen": entered from the member
// list's form, it shows the member's invoices, cancels one and resets a marked draft.

#include "MembersTestSupport.h"

#include "billing/ui/InvoicePage.h"
#include "members_plots/ui/TfMitgliedMask.h"
#include "members_plots/ui/TfMitglieder.h"

#include "foundation/grid/ui/TfrTabG.h"

#include <QAction>

namespace qel {
namespace {

using Answer = Prompter::Answer;

// The fixture adds helpers to write invoice headers directly and to read their status back.
class MemberInvoicePageUi : public test::MembersTest {
protected:
    // Each invoice gets sender 1, a date, a total and an open sum of 30. printed sets DRUCKDATUM
    // to the following day, otherwise it stays null.
    void invoice(int idRe, qint64 idMg, const char* renr, const char* status, bool printed)
    {
        ExecuteIBSQL(db(), "insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, ID_ABS, DATUM, DRUCKDATUM, STATUS, SUMME, OSUMME) "
                           "values (?, ?, ?, 1, ?, ?, ?, 30, 30)",
                     {idRe, QString::fromLatin1(renr), idMg, QDate(2024, 2, 1), printed ? Value(QDate(2024, 2, 2)) : Value(),
                      QString::fromLatin1(status)});
    }
    QString status(int idRe)
    {
        return GetIBSQLResult(db(), "STATUS", "select STATUS from T_VE_REKOPF where ID_RE = ?", {idRe}).toString();
    }
};

TEST_F(MemberInvoicePageUi, CancelsAndResetsAnInvoiceOfTheMember)
{
    const qint64 id = insertMember({1, "Amsel", "Anna", 1});
    const qint64 other = insertMember({1, "Buchfink", "Bert", 2});
    invoice(1, id, "R-1", "O", true);
    invoice(2, id, "R-2", "E", false);
    invoice(3, other, "R-3", "E", false);
    // The bookkeeping connection is stubbed to always report success.
    context.connectBookkeepingFn = [] { return true; };

    TfMitglieder list(context);
    // Double-clicking opens the form for the current row, so Anna has to be current first.
    ASSERT_TRUE(list.frTab()->CD().locate("ID_MG", id));
    int shown = 0;
    // The runner replaces the modal run of the form; it counts how often it is called and returns
    // the form's result as the dialog's outcome.
    list.setMaskRunner([&](TfMitgliedMask& form) {
        ++shown;
        InvoicePage& page = *form.invoicePage();
        RecordSet& invoices = page.grid()->CD();
        // The invoice grid stays closed until the Zahlungen page is entered and closes again when
        // that page is left.
        EXPECT_FALSE(invoices.isOpen());
        form.setActivePage(TfMitgliedMask::Zahlungen);
        EXPECT_TRUE(invoices.isOpen());
        EXPECT_EQ(invoices.rowCount(), 2) << "only the member's invoices";

        // Invoice 1 is printed and has status O; cancelling it sets S.
        EXPECT_TRUE(invoices.locate("ID_RE", Value(qint64(1))));
        page.action(QStringLiteral("Storniert aktuelle Rechnung"))->trigger();
        EXPECT_EQ(status(1), QStringLiteral("S"));

        // Both invoices of the member are marked and the reset is confirmed with Yes. Only the
        // draft E becomes Z, and the cancelled invoice stays S.
        invoices.markAll();
        prompter.expectQuestion(Answer::Yes);
        page.action(QStringLiteral("Rechnung zurücksetzen"))->trigger();
        EXPECT_EQ(status(2), QStringLiteral("Z"));
        EXPECT_EQ(status(1), QStringLiteral("S")) << "a cancelled invoice is never reset";

        form.setActivePage(TfMitgliedMask::Allgemein);
        EXPECT_FALSE(invoices.isOpen()) << "left: closed";
        form.OKClick();
        return form.result();
    });
    list.frTabGridDblClick();
    EXPECT_EQ(shown, 1);
    // Bert's draft is neither shown nor touched by the bulk reset.
    EXPECT_EQ(status(3), QStringLiteral("E"));
}

} // namespace
} // namespace qel
