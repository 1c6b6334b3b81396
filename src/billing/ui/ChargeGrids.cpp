#include "billing/ui/ChargeGrids.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Money.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/widgets/dialogs/TfJahrDlg.h"

#include <QDate>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QVBoxLayout>

namespace qel {

ChargeGridParts AddChargeGrid(QVBoxLayout& layout, AppContext& context)
{
    ChargeGridParts parts;
    parts.groups = new QTabBar;
    parts.groups->setObjectName(QStringLiteral("TC_KA"));
    parts.groups->setExpanding(false);
    layout.addWidget(parts.groups);
    parts.grid = new TfrTabG;
    parts.grid->setObjectName(QStringLiteral("frTabSoll"));
    ShowChargeDecimals(*parts.grid);
    parts.grid->setLayoutStore(&context.layouts());
    parts.grid->Grid()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout.addWidget(parts.grid, 1);
    return parts;
}

QString AllGroupsTab()
{
    return QStringLiteral("Alles");
}

QStringList CostTypeGroups(db::Database& database, const QString& bezug, bool activeOnly)
{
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

void FillGroupTabs(QTabBar& tabs, const QStringList& groups)
{
    const QString current = tabs.count() > 0 ? tabs.tabText(tabs.currentIndex()) : QString();
    const QSignalBlocker block(&tabs);
    while (tabs.count() > 0)
        tabs.removeTab(0);
    for (const QString& group : groups) {
        if (!group.trimmed().isEmpty())
            tabs.addTab(group);
    }
    tabs.addTab(AllGroupsTab());
    int index = tabs.count() - 1;
    for (int i = 0; i < tabs.count(); ++i) {
        if (tabs.tabText(i) == current)
            index = i;
    }
    tabs.setCurrentIndex(index);
}

QString CurrentGroup(const QTabBar& tabs)
{
    return tabs.count() > 0 ? tabs.tabText(tabs.currentIndex()) : AllGroupsTab();
}

void FilterByGroup(RecordSet& rows, const QString& group)
{
    if (!rows.isOpen())
        return;
    const int field = rows.fieldIndex(QStringLiteral("GRUPPE"));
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

QList<qint64> ChargeKeys(TfrTabG& grid, bool markedOnly)
{
    QList<qint64> keys;
    RecordSet& set = grid.CD();
    if (!set.isOpen())
        return keys;
    const int id = set.fieldIndex(QStringLiteral("ID_SOLL"));
    if (markedOnly) {
        for (RecordSet::RowId row : grid.markedRows())
            keys << set.valueOf(row, id).toInt64();
    } else {
        for (int row = 0; row < set.rowCount(); ++row)
            keys << set.value(row, id).toInt64();
    }
    return keys;
}

int AskTargetYear(QWidget* parent, int proposal, const ModalRunner& runner)
{
    TfJahrDlg dialog(parent);
    dialog.setTitel(QStringLiteral("Kopiere nach Jahr:"));
    dialog.EJahr()->setValue(proposal);
    if (RunModal(runner, dialog) != QDialog::Accepted)
        return 0;
    return dialog.jahr();
}

} // namespace qel
