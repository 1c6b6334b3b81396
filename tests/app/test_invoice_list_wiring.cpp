// The invoice list's evaluations as a user reaches them from the menu of the real program:
// the crosstab and the export for serial letters ask for the invoices and show their table in
// the universal table window; the lists printed through report definitions stay disabled.

#include "ProgramTestSupport.h"

#include "billing/InvoiceWriter.h"
#include "billing/ui/TfReCrossTabDlg.h"
#include "billing/ui/TfRechnungen.h"
#include "foundation/app/AppContext.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/unitab/ui/TfUniTab2.h"
#include "shell/ui/MainWindow.h"

#include <QAction>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::errorsOf;

TEST(InvoiceListWiring, TheEvaluationsOfTheInvoiceListOpenFromTheMenu)
{
    test::FreshProgram fresh;
    TfMain& main = fresh.main();
    AppContext& context = fresh.context();
    fresh.start();
    test::ModalCloser closer;
    fresh.chooseClubWithBookkeeping();
    db::Database& db = context.mainDatabase();
    ASSERT_TRUE(ExecuteIBSQL(db, QStringLiteral("insert into T_MITGL (ID_MG, ID_VE, MNR, NAME, VORNAME, STRASSE) "
                                                "values (10, 1, 4, 'Weiß', 'Jürgen', 'Lindenallee 3')")));
    ASSERT_TRUE(ExecuteIBSQL(db, QStringLiteral("insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, ID_KA, TEXT, KONTO, BMENGE, "
                                                "EBETRAG, GBETRAG, DA, NKST) values (1, 10, ?, 1, 'Pacht', '4010', 1, 120.5, "
                                                "120.5, 'N', 2)"),
                             {QDate::currentDate().year()}));
    const InvoiceResult invoice =
        InvoiceWriter(db, context.settings()).invoiceCharges(InvoiceLevel::Member, 10, {1}, QDate::currentDate());
    ASSERT_EQ(invoice.outcome, InvoiceResult::Outcome::Written);

    ASSERT_TRUE(main.runEntry(QStringLiteral("TfRechnungen")));
    auto* list = qobject_cast<TfRechnungen*>(main.GetPtrToForm(QStringLiteral("TfRechnungen")));
    ASSERT_NE(list, nullptr);

    // Both evaluations: the dialog as it opens (this year by invoice date), then the table.
    closer.answer<TfReCrossTabDlg>([](TfReCrossTabDlg& dialog) {
        dialog.dateButton(QStringLiteral("DATUM"))->setChecked(true);
        dialog.accept();
    });
    int rows = -1;
    closer.answer<TfUniTab2>([&rows](TfUniTab2& window) {
        rows = window.frTab()->CD().rowCount();
        window.reject();
    });
    for (const char* caption : {"Rechnungsübersicht als Kreuztabelle (nur aktueller Verein)", "Rechnungsexport für Serienbrief"}) {
        SCOPED_TRACE(caption);
        QAction* entry = list->action(QString::fromUtf8(caption));
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->isEnabled());
        rows = -1;
        entry->trigger();
        EXPECT_EQ(rows, 1) << "the table window shows the invoice";
        EXPECT_TRUE(errorsOf(fresh.prompter).isEmpty()) << qPrintable(errorsOf(fresh.prompter).join(u'\n'));
    }

    // The partial payments with the club's bookkeeping: none yet.
    rows = -1;
    list->action(QStringLiteral("Offene Rechnungen mit &Teilzahlungen"))->trigger();
    EXPECT_EQ(rows, 0);
    EXPECT_TRUE(errorsOf(fresh.prompter).isEmpty()) << qPrintable(errorsOf(fresh.prompter).join(u'\n'));

    // The runs and the lists printed through report definitions are there.
    for (const char* caption : {"&Offene Rechnungen", "Jahresübersicht  gesamt", "sortiert nach MNR", "sortiert nach Garten",
                                "Druckt &einzelne Rechnung", "Versendet alle markierten Rechnungen als PDF per E-Mail",
                                "1. Mahnung markieren", "1. Mahnung drucken", "2. Mahnung"}) {
        QAction* entry = list->action(QString::fromUtf8(caption));
        ASSERT_NE(entry, nullptr) << caption;
        EXPECT_TRUE(entry->isEnabled()) << caption;
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
} // namespace qel
