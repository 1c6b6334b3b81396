// Printing from the member form's invoice page as a user does: no invoice form is set for the
// club, so the form chooser asks; the print date is asked once; the preview shows the invoice,
// which is open afterwards. Marked invoices go into one preview.

#include "BillingTestSupport.h"
#include "TestAppContext.h"

#include "billing/InvoiceWriter.h"
#include "billing/ui/InvoicePage.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "reports/TQELR.h"
#include "reports/ui/TfReformAuswahl.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace qel {
namespace {

// Runs the action on the first modal dialog of type T that shows up. It must be called before the
// step that opens the dialog, because that step blocks in the dialog's own event loop until the
// dialog is closed.
template <typename T>
void onModal(std::function<void(T&)> action)
{
    // A zero-delay single shot runs once the event loop turns again, which is inside the modal
    // loop of a dialog opened in the meantime.
    QTimer::singleShot(0, [action] {
        // Polls at most 100 times; a dialog that never appears ends the wait with a test failure
        // rather than a hang.
        for (int i = 0; i < 100; ++i) {
            if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
                action(*dialog);
                return;
            }
            // Lets the dialog finish showing and become the active modal widget before the next
            // look.
            QApplication::processEvents();
        }
        // Reached only when no dialog of type T became modal within the hundred rounds.
        ADD_FAILURE() << "no dialog";
    });
}

// Sets up club 7 with members 123 and 124, one invoice form, and two invoices of member 123, then
// opens the member's invoice page. Previews are collected in shown instead of being displayed.
class InvoicePagePrint : public test::DatabaseTest {
protected:
    InvoicePagePrint()
    {
        // All report, install and home paths point into one temporary directory, so the test reads
        // and writes nothing outside it.
        context.state().paths.F_ReportPath = m_reports.path() + u'/';
        context.state().paths.InstallDir = m_reports.path() + u'/';
        context.state().paths.HomeDir = m_reports.path() + u'/';
        // Without embed mode, report definitions come from the template's rows rather than from
        // embedded files.
        context.state().conn.embedmode = false;
        context.state().gjahr = 2024;
        // The show handler only records the prepared pages, so a preview opens no window and the
        // test can read its text.
        module.setShowHandler([this](const reports::PreparedReport& pages, TQELR&) { shown.push_back(pages); });
        // Points the context's reports at this module, so the page prints through the handler
        // above.
        context.reportsOverride = &module;
        data.club(7);
        data.member(123, 7, 17);
        data.member(124, 7, 18);
        // The club's only form, 'Standard' of type 'R' with 14 payment days. The club has no
        // REFORMULAR set, so a print has to ask for the form.
        ExecuteIBSQL(db(), QStringLiteral("insert into T_VE_REFORM (ID_VE, FORMULAR, TYP, ZZTAGE, TITEL) "
                                          "values (7, 'Standard', 'R', 14, 'Jahresrechnung')"));
        InvoiceWriter writer(db(), test::keyNumbering());
        // Both invoices belong to member 123 and start as drafts with status 'E'; their numbers
        // and ids are read by the tests.
        first = writer.invoiceCharges(InvoiceLevel::Member, 123, {data.memberCharge(123, 2024, 1010, "1", "45.50")},
                                      QDate(2024, 2, 1));
        second = writer.invoiceCharges(InvoiceLevel::Member, 123, {data.memberCharge(123, 2024, 1010, "1", "12")},
                                       QDate(2024, 2, 2));
        // The owner callbacks give the page member 123 and club 7. enter() loads the page's grid,
        // so rows can be located right away.
        page = std::make_unique<InvoicePage>(context, InvoiceLevel::Member,
                                             InvoicePage::Owner{[] { return qint64(123); }, [] { return 7; }, {}});
        // Without this call the grid holds no invoices to locate or mark.
        page->enter();
    }

    // Reads the stored status from the header table, not from the page's grid, so it shows what
    // the print wrote.
    QString status(qint64 idRe)
    {
        return data.value(QStringLiteral("STATUS"), QStringLiteral("select STATUS from T_VE_REKOPF where ID_RE = ?"), {idRe})
            .toString();
    }

    test::BillingData data{db()};
    test::TestAppContext context{db()};
    // Routes the prompter's messages to the scripted prompter for the fixture's lifetime, so the
    // tests can read them back.
    ScopedPrompter prompterScope{context.scriptedPrompter()};
    QTemporaryDir m_reports;
    TQELR module{db(), context.tempTables(), context.settings(), context.state()};
    // One entry per preview; a print that stops early adds none.
    std::vector<reports::PreparedReport> shown;
    InvoiceResult first, second;
    std::unique_ptr<InvoicePage> page;
};

} // namespace

TEST_F(InvoicePagePrint, SinglePrintAsksForTheFormThenShowsThePreview)
{
    // The single print acts on the current row, so the first invoice has to be made current first.
    ASSERT_TRUE(page->grid()->CD().locate(QStringLiteral("ID_RE"), Value(qint64(first.idRe))));
    int asked = 0;
    // Registered before the trigger, since the chooser blocks inside the action. It checks that
    // the chooser is opened for club 7 with the invoice form title, then answers 'Standard'.
    onModal<TfReformAuswahl>([&asked](TfReformAuswahl& dialog) {
        ++asked;
        EXPECT_EQ(dialog.IDf, 7);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Auswahl des Rechnungsformulars"));
        dialog.EReformname()->setText(QStringLiteral("Standard"));
        dialog.accept();
    });
    // The answer to the one print-date question. Fourteen payment days after it give the target
    // date checked on the page.
    context.dateAnswer = QDate(2024, 3, 1);
    QAction* print = page->action(QStringLiteral("Drucke &einzelne Rechnung"));
    ASSERT_NE(print, nullptr);
    ASSERT_TRUE(print->isEnabled());
    // Runs synchronously: the chooser, the date question and the preview all happen before trigger
    // returns.
    print->trigger();
    // The chooser is asked exactly once for one invoice.
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(shown.size(), 1u);
    const QString text = shown[0].pageText(0);
    EXPECT_TRUE(text.contains(QStringLiteral("Jahresrechnung"))) << text.toStdString();
    EXPECT_TRUE(text.contains(first.renr));
    // The print date plus the form's 14 days.
    EXPECT_TRUE(text.contains(QStringLiteral("15.03.2024")));
    // Printing moves the invoice from 'E' to 'O'. The second invoice was not current, so it stays
    // 'E'.
    EXPECT_EQ(status(first.idRe), QStringLiteral("O"));
    EXPECT_EQ(status(second.idRe), QStringLiteral("E"));
    // The page shows what the print wrote.
    RecordSet& set = page->grid()->CD();
    ASSERT_TRUE(set.locate(QStringLiteral("ID_RE"), Value(qint64(first.idRe))));
    EXPECT_EQ(set.value(QStringLiteral("STATUS")).toString(), QStringLiteral("O"));
    // No message at all: a note or warning would show here with its text.
    EXPECT_TRUE(context.scriptedPrompter().messages().isEmpty()) << context.scriptedPrompter().lastMessage().text.toStdString();
}

TEST_F(InvoicePagePrint, MarkedInvoicesGoIntoOnePreviewAndACancelledChoicePrintsNothing)
{
    // Nothing is marked yet, so the first trigger only reports that and prints nothing.
    QAction* print = page->action(QStringLiteral("Drucke &markierte Rechnungen"));
    ASSERT_NE(print, nullptr);
    print->trigger();
    EXPECT_EQ(context.scriptedPrompter().lastMessage().text, QStringLiteral("Nichts ausgewählt!"));

    // Marks both invoices; the cancelled chooser below must leave both untouched.
    page->grid()->CD().markAll();
    // Rejecting the chooser stops the batch before any page is made or any status is changed.
    onModal<TfReformAuswahl>([](TfReformAuswahl& dialog) { dialog.reject(); });
    print->trigger();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(status(first.idRe), QStringLiteral("E"));
    // With no form chosen, the page tells the user that nothing was printed.
    EXPECT_EQ(context.scriptedPrompter().lastMessage().text,
              QStringLiteral("Es wurde kein Rechnungsformular gewählt: Es wurde nichts gedruckt."));

    // With a form set on the club, no chooser is asked on the next print, so no onModal is
    // registered.
    ExecuteIBSQL(db(), QStringLiteral("update T_VEREINE set REFORMULAR = 'Standard' where ID_VE = 7"));
    context.dateAnswer = QDate(2024, 3, 1);
    // Marks are set again before the print that is meant to go through.
    page->grid()->CD().markAll();
    print->trigger();
    ASSERT_EQ(shown.size(), 1u);
    // One page for each of the two marked invoices, collected into the single preview.
    EXPECT_EQ(shown[0].pageCount(), 2);
    const QString both = shown[0].pageText(0) + shown[0].pageText(1);
    EXPECT_TRUE(both.contains(first.renr));
    EXPECT_TRUE(both.contains(second.renr));
    EXPECT_EQ(status(first.idRe), QStringLiteral("O"));
    EXPECT_EQ(status(second.idRe), QStringLiteral("O"));
}

// Club-level invoices go from the federation to club 7 and use the federation's form 'Verband' (30
// days), named by its REFORMULAR, so no chooser is asked.
TEST_F(InvoicePagePrint, TheClubFormPrintsTheFederationsInvoiceWithItsForm)
{
    ExecuteIBSQL(db(), QStringLiteral("insert into T_VERBAND (ID_VB, VERBAND, STRASSE, PLZ, ORT, REFORMULAR) values "
                                      "(1, 'Stadtverband Dresden', 'Am Markt 2', '01067', 'Dresden', 'Verband')"));
    ExecuteIBSQL(db(), QStringLiteral("insert into T_VB_REFORM (ID_VB, FORMULAR, TYP, ZZTAGE, TITEL) values "
                                      "(1, 'Verband', 'R', 30, 'Verbandsrechnung')"));
    InvoiceWriter writer(db(), test::keyNumbering());
    const InvoiceResult club = writer.invoiceCharges(InvoiceLevel::Club, 7, {data.clubCharge(7, 2024, 1000, "10", "5")},
                                                     QDate(2024, 2, 1));
    // A club page is owned by club 7 alone; its second callback gives 0.
    InvoicePage clubPage(context, InvoiceLevel::Club, InvoicePage::Owner{[] { return qint64(7); }, [] { return 0; }, {}});
    clubPage.enter();
    ASSERT_TRUE(clubPage.grid()->CD().locate(QStringLiteral("ID_RE"), Value(qint64(club.idRe))));
    context.dateAnswer = QDate(2024, 3, 1);
    // The club page names its actions differently from the member page; the lookup is by the exact
    // text.
    QAction* print = clubPage.action(QStringLiteral("Druckt einzelne Rechnung"));
    ASSERT_NE(print, nullptr);
    ASSERT_TRUE(print->isEnabled());
    print->trigger();
    ASSERT_EQ(shown.size(), 1u);
    const QString text = shown[0].pageText(0);
    EXPECT_TRUE(text.contains(QStringLiteral("Verbandsrechnung"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Stadtverband Dresden, Am Markt 2, 01067 Dresden")));
    // The print date plus the federation form's 30 days.
    EXPECT_TRUE(text.contains(QStringLiteral("31.03.2024")));
    EXPECT_EQ(data.value(QStringLiteral("STATUS"), QStringLiteral("select STATUS from T_VB_REKOPF where ID_RE = ?"), {club.idRe})
                  .toString(),
              QStringLiteral("O"));
    // Checks that the club page also offers its print-all-marked action and that the action is
    // enabled.
    EXPECT_TRUE(clubPage.action(QStringLiteral("Alle markierten Rechnungen drucken"))->isEnabled());
}

} // namespace qel
