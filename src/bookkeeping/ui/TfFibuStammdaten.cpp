/*
 * Shows a tab bar above one shared grid frame, with each tab standing for one year-independent
 * template table of the bookkeeping database. Changing tabs first closes the grid's dataset, which
 * must write any pending edits, and only then reopens the grid on the new tab's table. If closing
 * fails, the tab bar is set back to the tab that stays open. Table names holding %1 get VB or VE,
 * depending on the state's vVerband flag. For the account, group and voucher-circle tables, keys
 * that already exist are refused as they are typed.
 */
#include "bookkeeping/ui/TfFibuStammdaten.h"

#include "bookkeeping/BookkeepingModule.h"
#include "bookkeeping/TakenKeys.h"
#include "bookkeeping/ui/BookkeepingUiSupport.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/grid/ui/TfrTabG.h"

#include <QCloseEvent>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel {

namespace {

// One tab's caption, table name pattern and saved layout key.
struct TemplateTab {
    const char* caption;
    const char* table;  // with %1 for the edition (VB, VE)
    const char* layoutKey;
};

// The array index is the tab index: m_current, tableOf and layoutKeyOf all index into this array.
const TemplateTab Tabs[] = {
    {"Gruppen(Klassen) des Kontenrahmens", "T_%1_KONTENGR", "KONTENGR"},
    {"Konten des Kontenrahmens", "T_%1_KONTEN", "KONTEN"},
    {"EAÜ-Liste - Ebenen", "T_%1_EAL_K", "EAL_K"},
    {"EAÜ-Liste - Konten", "T_%1_EAL_POS", "EAL_POS"},
    {"Belegnummern", "T_BELEGNR", "BELEGNR"},
    {"Historie Buchungstexte", "T_KT_TXTHIST", "KT_TXTHIST"},
};

} // namespace

TfFibuStammdaten::TfFibuStammdaten(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("TfFibuStammdaten"));
    setWindowTitle(QStringLiteral("Jahresunabhängige Vorgaben für  Buchhaltung (Schablonen, Kataloge)"));
    resize(900, 560);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("TC1"));
    m_tabs->setExpanding(false);
    for (const TemplateTab& tab : Tabs)
        m_tabs->addTab(QString::fromUtf8(tab.caption));
    m_frame = new TfrTabG(this);
    m_frame->setObjectName(QStringLiteral("frTab"));
    m_frame->setLayoutStore(&m_context.layouts());
    // Printing is not offered for these tables.
    m_frame->btPrint()->hide();
    // A key the template has already is refused when typed, not when the table is written.
    RefuseTakenKeys(m_frame->CD(), [this]() -> std::optional<UniqueKey> {
        // The check runs this lambda each time, so the key rule follows whatever tab is current at
        // that moment. Without a module, books is null.
        TDMBu* module = m_context.bookkeeping();
        db::Database* books = module ? &module->FB() : nullptr;
        const QString table = tableOf(m_current);
        const auto text = [](const RecordSet& row, const char* field) { return row.value(QString::fromLatin1(field)).toString(); };
        // "_KONTENGR" does not end with "_KONTEN", so the account test cannot match the group
        // table. The EAL tables and T_KT_TXTHIST fall through to no check.
        if (table.endsWith(QLatin1String("_KONTEN")))
            return UniqueKey{books, table, {QStringLiteral("KONTO")},
                             [text](const RecordSet& row) { return TakenKeyMessages::TemplateAccount(text(row, "KONTO")); }};
        if (table.endsWith(QLatin1String("_KONTENGR")))
            return UniqueKey{books, table, {QStringLiteral("GRUPPE")},
                             [text](const RecordSet& row) { return TakenKeyMessages::TemplateGroup(text(row, "GRUPPE")); }};
        // A voucher circle is unique per BELEG and JAHR together.
        if (table == QLatin1String("T_BELEGNR"))
            return UniqueKey{books, table, {QStringLiteral("BELEG"), QStringLiteral("JAHR")}, [text](const RecordSet& row) {
                                 return TakenKeyMessages::VoucherCircle(text(row, "BELEG"),
                                                                        row.value(QStringLiteral("JAHR")).toInt());
                             }};
        return std::nullopt;
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabs);
    layout->addWidget(m_frame, 1);
    // Setting the index back below fires currentChanged again; m_switching makes that second call
    // return at once.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) {
        if (m_switching)
            return;
        if (!TC1Change(tab)) {
            m_switching = true;
            m_tabs->setCurrentIndex(m_current);
            m_switching = false;
        }
    });
    m_context.setPagePainter(m_tabs);
    // Tab 0 is opened at construction, and any error goes through runGuarded.
    runGuarded([this] { openTab(); }, m_context.prompter());
    m_context.formScale(*this);
}

QString TfFibuStammdaten::tableOf(int tab) const
{
    const QString edition = m_context.state().vVerband ? QStringLiteral("VB") : QStringLiteral("VE");
    const QString table = QString::fromLatin1(Tabs[tab].table);
    // For example, with vVerband set, "T_%1_KONTEN" becomes "T_VB_KONTEN". "T_BELEGNR" has no
    // placeholder and stays as it is.
    return table.contains(QLatin1String("%1")) ? table.arg(edition) : table;
}

// Does no bounds check, so the caller must pass an index within Tabs.
QString TfFibuStammdaten::layoutKeyOf(int tab)
{
    return QString::fromLatin1(Tabs[tab].layoutKey);
}

// The buttons are hidden on every open, before OpenIB. Without a connected bookkeeping database
// the method returns quietly and the grid stays closed.
void TfFibuStammdaten::openTab()
{
    // The grid's own "Alle" and function buttons have no task here.
    m_frame->UB(1)->hide();
    m_frame->btFunc()->hide();
    TDMBu* books = m_context.bookkeeping();
    if (!books || !books->FB().isConnected())
        return;
    m_frame->OpenIB(QStringLiteral("select * from ") + tableOf(m_current), tableOf(m_current), layoutKeyOf(m_current),
                    m_context.state().CurrentUser, books->FB());
}

bool TfFibuStammdaten::TC1Change(int tab)
{
    // An index outside Tabs is refused without touching the open grid.
    if (tab < 0 || tab >= int(std::size(Tabs)))
        return false;
    if (!m_frame->CloseDataset())
        return false;
    m_current = tab;
    // When the call does not come from the tab bar, the bar is moved to the new tab, with
    // m_switching set so the handler does not call back in.
    if (m_tabs->currentIndex() != tab) {
        m_switching = true;
        m_tabs->setCurrentIndex(tab);
        m_switching = false;
    }
    // Returns whether opening succeeded; an error has already been shown through the prompter.
    return runGuarded([this] { openTab(); }, m_context.prompter());
}

// Closing is refused while the grid's pending edits cannot be written.
void TfFibuStammdaten::closeEvent(QCloseEvent* event)
{
    if (!m_frame->CloseDataset()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace qel
