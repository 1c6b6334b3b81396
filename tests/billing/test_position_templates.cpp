// The sort template of invoice positions: read from the positions in use or from the active
// cost types, completed, renumbered and moved; invoices ordered by it (printed ones never), with
// the charges' position numbers in step; the template window and the sort menu driven headless.

#include "BillingTestSupport.h"
#include "TestAppContext.h"

#include "billing/InvoiceWriter.h"
#include "billing/PositionTemplates.h"
#include "billing/ui/InvoicePage.h"
#include "billing/ui/TfReposVorgabe.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/grid/ui/TfrTabG.h"

#include <QAction>
#include <QToolButton>

namespace qel {
namespace {

using Answer = Prompter::Answer;

// The sort template of invoice positions is tested on one member invoice: the test reads the
// template from the positions in use or from the cost types, extends it, renumbers it and moves
// rows. It then checks that sortInvoice reorders the positions of an unprinted invoice and the
// REPOS numbers of its charges, and leaves printed ones alone. The fixture builds a draft with
// cost types 2000 and 1010 as positions 1 and 2 and a hand-entered Porto as position 3.
// templateRows and positions give the template and the invoice as short strings, and the last test
// drives the template window and the invoice page's sort actions with scripted answers. Today is
// the invoice date used throughout.
const QDate Today(2024, 3, 15);

class PositionOrder : public test::DatabaseTest {
protected:
    PositionOrder()
    {
        data.club(7);
        data.member(123, 7, 17);
        InvoiceWriter writer(db(), test::keyNumbering());
        dues = data.memberCharge(123, 2024, 2000, "1", "30");
        water = data.memberCharge(123, 2024, 1010, "2", "1.50");
        // The charges become positions in the order given: dues first, then water.
        invoice = writer.invoiceCharges(InvoiceLevel::Member, 123, {dues, water}, Today).idRe;
        // A position entered by hand has no charge.
        ExecuteIBSQL(db(), QStringLiteral("insert into T_VE_REPOS (ID_RE, POS, TEXT, GBETRAG) values (?, 3, 'Porto', 1.45)"),
                     {invoice});
    }

    // Runs the work in one unit of work on the fixture database.
    template <typename Work>
    void run(Work work)
    {
        UnitOfWork::run(db(), [&](db::Transaction& t) { work(t); });
    }

    // The template as "POS:kind" (the cost type, or the text of a position without one).
    QStringList templateRows()
    {
        return UnitOfWork::read(db(), [&](db::Transaction& t) {
            QStringList rows;
            db::Statement s(t, QStringLiteral("select POS, ID_KA, TEXT from T_VE_REPOS_TEMPLATE order by POS, ID_TPL"));
            db::ResultSet r = s.open();
            while (r.next())
                rows << r.value(0).toString() + u':'
                            + (r.value(1).isEmpty() ? r.value(2).toString() : r.value(1).toString());
            return rows;
        });
    }

    // The invoice's positions as "POS:text".
    QStringList positions(qint64 idRe)
    {
        return UnitOfWork::read(db(), [&](db::Transaction& t) {
            QStringList rows;
            db::Statement s(t, QStringLiteral("select POS, TEXT from T_VE_REPOS where ID_RE = ? order by POS"));
            db::ResultSet r = s.open({idRe});
            while (r.next())
                rows << r.value(0).toString() + u':' + r.value(1).toString();
            return rows;
        });
    }

    // The position number a charge points at, which sortInvoice has to keep in step with the moved
    // position.
    int repos(qint64 idSoll)
    {
        return data.value(QStringLiteral("REPOS"), QStringLiteral("select REPOS from T_MG_SOLL where ID_SOLL = ?"), {idSoll}).toInt();
    }

    test::BillingData data{db()};
    qint64 dues = 0, water = 0, invoice = 0;
};

TEST_F(PositionOrder, TemplateFromPositionsCostTypesAndNewlyUsedOnes)
{
    run([](db::Transaction& t) { PositionTemplates::fillFromPositions(t, InvoiceLevel::Member); });
    EXPECT_EQ(templateRows(), (QStringList{"1:2000", "2:1010", "3:Porto"}));

    // A kind used since is appended once; reading anew starts over.
    InvoiceWriter writer(db(), test::keyNumbering());
    writer.invoiceCharges(InvoiceLevel::Member, 123, {data.memberCharge(123, 2024, 3000, "1", "5")}, Today);
    // Called twice: cost type 3000 is appended once, at position 4, after the existing rows.
    run([](db::Transaction& t) { PositionTemplates::appendUsed(t, InvoiceLevel::Member); });
    run([](db::Transaction& t) { PositionTemplates::appendUsed(t, InvoiceLevel::Member); });
    EXPECT_EQ(templateRows(), (QStringList{"1:2000", "2:1010", "3:Porto", "4:3000"}));

    // Reading from cost types replaces the template: one row per active member cost type and none
    // without a cost type, so Porto is gone.
    run([](db::Transaction& t) { PositionTemplates::fillFromCostTypes(t, InvoiceLevel::Member); });
    const int active = data.count(QStringLiteral("T_KOST_ART where BEZUG = 'M' and coalesce(STATUS, 'A') = 'A'"));
    EXPECT_EQ(templateRows().size(), active);
    EXPECT_EQ(data.count(QStringLiteral("T_VE_REPOS_TEMPLATE where ID_KA is null")), 0);
}

TEST_F(PositionOrder, RenumberAndMoveKeepTheOrder)
{
    // Gaps in the numbering (1, 5, 9) are closed by renumber without changing the order.
    for (auto [pos, text] : {std::pair{1, "A"}, {5, "B"}, {9, "C"}})
        ExecuteIBSQL(db(), QStringLiteral("insert into T_VE_REPOS_TEMPLATE (POS, TEXT) values (?, ?)"), {pos, QString::fromLatin1(text)});
    run([](db::Transaction& t) { PositionTemplates::renumber(t, InvoiceLevel::Member); });
    EXPECT_EQ(templateRows(), (QStringList{"1:A", "2:B", "3:C"}));

    const auto id = [&](const char* text) {
        return data.value(QStringLiteral("ID_TPL"), QStringLiteral("select ID_TPL from T_VE_REPOS_TEMPLATE where TEXT = ?"),
                          {QString::fromLatin1(text)}).toInt64();
    };
    // Moving the first row up or the last row down leaves the template unchanged.
    run([&](db::Transaction& t) { PositionTemplates::shift(t, InvoiceLevel::Member, id("A"), -1); });
    run([&](db::Transaction& t) { PositionTemplates::shift(t, InvoiceLevel::Member, id("C"), 1); });
    EXPECT_EQ(templateRows(), (QStringList{"1:A", "2:B", "3:C"})) << "first up and last down change nothing";
    // C moves one up, swapping with B to give A, C, B; then A moves one down to give C, A, B.
    run([&](db::Transaction& t) { PositionTemplates::shift(t, InvoiceLevel::Member, id("C"), -1); });
    EXPECT_EQ(templateRows(), (QStringList{"1:A", "2:C", "3:B"}));
    run([&](db::Transaction& t) { PositionTemplates::shift(t, InvoiceLevel::Member, id("A"), 1); });
    EXPECT_EQ(templateRows(), (QStringList{"1:C", "2:A", "3:B"}));
}

TEST_F(PositionOrder, InvoicesAreSortedByTheTemplateUnlessPrinted)
{
    EXPECT_EQ(positions(invoice), (QStringList{"1:Kostenart 2000", "2:Kostenart 1010", "3:Porto"}));
    // The template puts 1010 first, Porto second and 2000 third, the opposite of the invoice's
    // order.
    for (auto [pos, ka, text] : {std::tuple{1, Value(qint64(1010)), Value()}, {2, Value(), Value(QStringLiteral("Porto"))},
                                 {3, Value(qint64(2000)), Value()}})
        ExecuteIBSQL(db(), QStringLiteral("insert into T_VE_REPOS_TEMPLATE (POS, ID_KA, TEXT) values (?, ?, ?)"), {pos, ka, text});
    // A printed copy keeps its order.
    InvoiceWriter writer(db(), test::keyNumbering());
    const qint64 printed = writer.invoiceCharges(InvoiceLevel::Member, 123,
                                                 {data.memberCharge(123, 2023, 2000, "1", "30"),
                                                  data.memberCharge(123, 2023, 1010, "1", "3")}, Today).idRe;
    // A print date with STATUS 'O' marks this invoice as printed, so sorting must not touch it.
    ExecuteIBSQL(db(), QStringLiteral("update T_VE_REKOPF set DRUCKDATUM = ?, STATUS = 'O' where ID_RE = ?"), {Today, printed});

    bool sorted = false, sortedPrinted = true;
    run([&](db::Transaction& t) {
        sorted = PositionTemplates::sortInvoice(t, InvoiceLevel::Member, invoice);
        sortedPrinted = PositionTemplates::sortInvoice(t, InvoiceLevel::Member, printed);
    });
    // sortInvoice reports true for the draft it reordered and false for the printed invoice.
    EXPECT_TRUE(sorted);
    EXPECT_FALSE(sortedPrinted);
    EXPECT_EQ(positions(invoice), (QStringList{"1:Kostenart 1010", "2:Porto", "3:Kostenart 2000"}));
    // The charges follow their positions: water moves to 1, dues to 3.
    EXPECT_EQ(repos(water), 1);
    EXPECT_EQ(repos(dues), 3);
    EXPECT_EQ(positions(printed), (QStringList{"1:Kostenart 2000", "2:Kostenart 1010"}));

    // Kinds the template lacks follow in their old order.
    ExecuteIBSQL(db(), QStringLiteral("delete from T_VE_REPOS_TEMPLATE where TEXT = 'Porto'"));
    // The template is now 2000 at POS 0 and 1010 at 1; Porto, which the template lacks, follows
    // them in its old place.
    ExecuteIBSQL(db(), QStringLiteral("update T_VE_REPOS_TEMPLATE set POS = 0 where ID_KA = 2000"));
    run([&](db::Transaction& t) { PositionTemplates::sortInvoice(t, InvoiceLevel::Member, invoice); });
    EXPECT_EQ(positions(invoice), (QStringList{"1:Kostenart 2000", "2:Kostenart 1010", "3:Porto"}));
}

TEST_F(PositionOrder, TheTemplateWindowAndTheSortMenu)
{
    test::TestAppContext context(db());
    // The current user is set for the window and the page.
    context.state().CurrentUser = QStringLiteral("ANNA");
    {
        TfReposVorgabe window(context, InvoiceLevel::Member);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Rechnungspositionen sortieren"));
        // The read button asks first; answering No leaves the grid empty.
        context.scriptedPrompter().expectQuestion(Answer::No);
        window.frTab()->UB(1)->click();
        EXPECT_EQ(window.frTab()->CD().rowCount(), 0) << "No: nothing read";
        context.scriptedPrompter().expectQuestion(Answer::Yes);
        window.frTab()->UB(1)->click();
        ASSERT_EQ(window.frTab()->CD().rowCount(), 3);
        // The last row up: the grid shows the new order on the moved row.
        window.frTab()->CD().gotoId(window.frTab()->CD().idAt(2));
        window.frTab()->UB(2)->click();
        EXPECT_EQ(templateRows(), (QStringList{"1:2000", "2:Porto", "3:1010"}));
        // The grid stays on the moved row, which still shows Porto.
        EXPECT_EQ(window.frTab()->CD().value(QStringLiteral("TEXT")).toString(), QStringLiteral("Porto"));
        window.accept();
    }

    // The member page's sort menu orders the current draft by it.
    InvoicePage page(context, InvoiceLevel::Member, InvoicePage::Owner{[] { return qint64(123); }, [] { return 7; }, {}});
    page.enter();
    ASSERT_TRUE(page.grid()->CD().locate(QStringLiteral("ID_RE"), Value(invoice)));
    // The single-invoice action sorts the located draft by the template saved above.
    page.action(QStringLiteral("aktuelle &Einzelrechnung nach Vorlage sortieren"))->trigger();
    EXPECT_EQ(positions(invoice), (QStringList{"1:Kostenart 2000", "2:Porto", "3:Kostenart 1010"}));
    // Nothing marked is said.
    page.action(QStringLiteral("&markierte (nicht gedruckte) Rechnungen nach Vorlage sortieren"))->trigger();
    // With no invoice marked, the marked-invoices action only shows this message.
    EXPECT_EQ(context.scriptedPrompter().lastMessage().text, QStringLiteral("Nichts ausgewählt!"));
}

} // namespace
} // namespace qel
