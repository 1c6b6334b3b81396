/*
 * Builds and drives a grid of charges keyed by ID_SOLL, with a tab bar of cost-type groups above
 * it. Choosing a tab clears the marks and filters the rows on GRUPPE; the tab "Alles" is always
 * last and shows every row. Rows are added and changed only through a dialog the owner supplies
 * with editRowsWith, guarded by a flag so a second dialog does not start while one is open. Free
 * helpers read the cost types' groups, fill the values of a new charge, and build the year box,
 * the copy button and the target-year question of the copy-to-year dialogs.
 */
#include "billing/ui/ChargeGrids.h"

#include "billing/ChargeRowChecks.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Money.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/grid/ui/FormRoundTrip.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/widgets/dialogs/TfJahrDlg.h"

#include <QBoxLayout>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QVBoxLayout>

namespace qel {

namespace {

QString tabGroup(const QTabBar& tabs)
{
    // With no tabs the grid behaves as if "Alles" were chosen, so no filter is set.
    return tabs.count() > 0 ? tabs.tabText(tabs.currentIndex()) : AllGroupsTab();
}

} // namespace

ChargeGrid::ChargeGrid(QVBoxLayout& layout, AppContext& context, const QString& gridName) : m_context(context)
{
    m_groups = new QTabBar;
    m_groups->setObjectName(QStringLiteral("TC_KA"));
    m_groups->setExpanding(false);
    layout.addWidget(m_groups);
    m_grid = new TfrTabG;
    m_grid->setObjectName(gridName);
    ShowChargeDecimals(*m_grid);
    m_grid->setLayoutStore(&context.layouts());
    // Cells are never typed into; a row changes only through the dialog set by editRowsWith.
    m_grid->Grid()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout.addWidget(m_grid, 1);
    // A billed charge is a position of its invoice: the grid does not delete it (the invoice
    // releases it first).
    m_grid->setDeleteCheck([grid = m_grid, &context](const std::vector<RecordSet::RowId>& rows) {
        const RecordSet& set = grid->CD();
        // Without a RENR column no row counts as billed. A single billed row among those to delete
        // refuses the whole delete, naming its invoice number.
        const int renr = set.fieldIndex(QStringLiteral("RENR"));
        for (RecordSet::RowId id : rows) {
            const int row = renr >= 0 ? set.rowOf(id) : -1;
            const QString number = row >= 0 ? set.value(row, renr).toString().trimmed() : QString();
            if (!number.isEmpty()) {
                context.prompter().error(ChargeMessages::BilledNotDeleted.arg(number));
                return false;
            }
        }
        return true;
    });
    // The marks belong to the rows of the tab the user saw.
    QObject::connect(m_groups, &QTabBar::currentChanged, m_grid, [grid = m_grid, groups = m_groups] {
        // Marks are cleared before the filter changes, so an action on marked rows cannot reach
        // rows the new tab hides.
        grid->btClearAllClick();
        FilterByGroup(grid->CD(), tabGroup(*groups));
    });
}

RecordSet& ChargeGrid::rows() const
{
    return m_grid->CD();
}

void ChargeGrid::editRowsWith(QObject* owner, std::function<void()> edit)
{
    m_edit = std::move(edit);
    // The navigator's insert and a form edit both run m_edit, which is empty until editRowsWith
    // has been called.
    m_grid->takeNavigatorAction(QStringLiteral("insert"), owner, [this] { newRow(); });
    m_grid->setEditedByForm([this] { m_edit(); });
}

void ChargeGrid::newRow()
{
    AppendAndEdit(rows(), m_dialogOpen, m_context.prompter(), m_edit);
}

bool ChargeGrid::runRowDialog(const std::function<int()>& run)
{
    return qel::runRowDialog(rows(), m_dialogOpen, m_context.prompter(), run);
}

void ChargeGrid::editCharge(const std::function<int()>& run, const std::function<void(qint64 key)>& written)
{
    RecordSet& set = rows();
    // Nothing happens while a dialog is open, without a current row, or on a row not yet written
    // (ID_SOLL 0).
    if (m_dialogOpen || !set.isOpen() || set.currentRow() < 0 || set.value(QStringLiteral("ID_SOLL")).toInt() == 0)
        return;
    // The key is taken before the dialog runs, so `written` gets the row the user opened, and only
    // when the dialog reports a write.
    const qint64 key = set.value(QStringLiteral("ID_SOLL")).toInt64();
    if (runRowDialog(run))
        written(key);
}

void ChargeGrid::setGroups(const QStringList& groups)
{
    QTabBar& tabs = *m_groups;
    const QString current = tabs.count() > 0 ? tabs.tabText(tabs.currentIndex()) : QString();
    // With signals blocked, rebuilding the tabs changes neither marks nor filter; the caller
    // applies the group with showGroup.
    const QSignalBlocker block(&tabs);
    while (tabs.count() > 0)
        tabs.removeTab(0);
    for (const QString& name : groups) {
        if (!name.trimmed().isEmpty())
            tabs.addTab(name);
    }
    tabs.addTab(AllGroupsTab());
    // The tab shown before is kept where a tab of that name remains, otherwise "Alles". For
    // example, groups "Beitrag" and "Sonstiges" with "Sonstiges" shown give index 1. Blank names
    // get no tab.
    int index = tabs.count() - 1;
    for (int i = 0; i < tabs.count(); ++i) {
        if (tabs.tabText(i) == current)
            index = i;
    }
    tabs.setCurrentIndex(index);
}

QString ChargeGrid::group() const
{
    return tabGroup(*m_groups);
}

void ChargeGrid::showGroup()
{
    FilterByGroup(rows(), group());
}

QList<qint64> ChargeGrid::keys(bool markedOnly) const
{
    QList<qint64> keys;
    RecordSet& set = rows();
    if (!set.isOpen())
        return keys;
    const int id = set.fieldIndex(QStringLiteral("ID_SOLL"));
    if (markedOnly) {
        // Marked rows come as row ids and are read with valueOf; otherwise each index below
        // rowCount is read.
        for (RecordSet::RowId row : m_grid->markedRows())
            keys << set.valueOf(row, id).toInt64();
    } else {
        for (int row = 0; row < set.rowCount(); ++row)
            keys << set.value(row, id).toInt64();
    }
    return keys;
}

QString AllGroupsTab()
{
    return QStringLiteral("Alles");
}

QStringList CostTypeGroups(db::Database& database, const QString& bezug, bool activeOnly)
{
    // The select has no order, so groups come in the database's order, and blank ones are returned
    // too (setGroups skips them).
    const QString sql = activeOnly
        ? QStringLiteral("select distinct GRUPPE from T_KOST_ART where STATUS = 'A' and BEZUG = ?")
        : QStringLiteral("select distinct GRUPPE from T_KOST_ART where BEZUG = ?");
    return UnitOfWork::read(database, [&](db::Transaction& t) {
        QStringList groups;
        db::Statement statement(t, sql);
        db::ResultSet rows = statement.open({bezug});
        while (rows.next())
            groups << rows.value(0).toString();
        return groups;
    });
}

void FilterByGroup(RecordSet& rows, const QString& group)
{
    if (!rows.isOpen())
        return;
    const int field = rows.fieldIndex(QStringLiteral("GRUPPE"));
    // A row set without a GRUPPE column is never filtered, and the match is exact, case and spaces
    // included.
    if (group == AllGroupsTab() || field < 0) {
        rows.setFilter(nullptr);
        return;
    }
    rows.setFilter([field, group](const VarArray& values) { return values.at(field).toString() == group; });
}

void SetNewChargeValues(RecordSet& rows)
{
    rows.setValue(QStringLiteral("DATUM"), QDate::currentDate());
    rows.setValue(QStringLiteral("EBETRAG"), Money());
    rows.setValue(QStringLiteral("GBETRAG"), Money());
    rows.setValue(QStringLiteral("BMENGE"), Money());
    rows.setValue(QStringLiteral("GRUPPE"), QStringLiteral("Sonstiges"));
}

int AskTargetYear(QWidget* parent, int proposal, const ModalRunner& runner)
{
    TfJahrDlg dialog(parent);
    dialog.setTitel(QStringLiteral("Kopiere nach Jahr:"));
    dialog.EJahr()->setValue(proposal);
    // Cancelling gives 0, which the copy commands take as no copy.
    if (RunModal(runner, dialog) != QDialog::Accepted)
        return 0;
    return dialog.jahr();
}

int AskCopyTargetYear(QWidget* parent, int shownYear, int proposal, const ModalRunner& runner, Prompter& prompter)
{
    const int target = AskTargetYear(parent, proposal, runner);
    // A cancel's 0 passes straight through; choosing the shown year itself is warned about and
    // also gives 0.
    if (target != shownYear)
        return target;
    prompter.warning(QStringLiteral("Das Zieljahr ist das angezeigte Jahr; es wird nichts kopiert."));
    return 0;
}

QSpinBox* AddYearBox(QBoxLayout& row, AppContext& context, const QString& label, const QString& name, int first,
                     int last)
{
    row.addWidget(new QLabel(label));
    auto* year = new QSpinBox;
    year->setObjectName(name);
    // The range is set first, so setValue clamps a business year outside first..last into it.
    year->setRange(first, last);
    // Without a business year (0 or less) the current calendar year is proposed.
    year->setValue(context.businessYear() > 0 ? context.businessYear() : QDate::currentDate().year());
    row.addWidget(year);
    return year;
}

QPushButton* AddCopyYearButton(QBoxLayout& row, const QString& hint)
{
    auto* button = new QPushButton(QStringLiteral("Daten in neues Jahr kopieren"));
    button->setToolTip(hint);
    // Without auto-default the button does not become the dialog's default when focused, so Enter
    // does not start a copy.
    button->setAutoDefault(false);
    row.addWidget(button);
    return button;
}

} // namespace qel
