/*
 * Lists the member statuses of T_STATUS as "code - description" entries, each checkable and
 * initially unchecked. OK gathers the first character of every checked entry, in displayed order,
 * into slist and accepts. choose runs the dialog modally and returns slist.
 */
#include "foundation/catalogs/ui/TfStatusSelect.h"

#include "foundation/core/Error.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/Prompter.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qel {

TfStatusSelect::TfStatusSelect(db::Database& database, QWidget* parent) : QDialog(parent), m_list(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("Auswahl Status"));
    // Sorting is on, so both the display order and the order of slist follow the entry text.
    m_list->setSortingEnabled(true);
    QList<ListEntry> rows;
    // coalesce keeps a status with no description in the list as "code - ", and trimming then
    // drops its trailing space.
    FillListFromSQL(database,
                    QStringLiteral("select (STATUS||' - '||coalesce(BESCHREIBUNG,''))  AS STATUS from T_STATUS order by STATUS"),
                    QStringLiteral("STATUS"), rows);
    for (const ListEntry& row : rows) {
        auto* item = new QListWidgetItem(row.text.trimmed(), m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TfStatusSelect::OKClick);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(ok, 0, Qt::AlignRight);
}

void TfStatusSelect::OKClick()
{
    // Cleared first so that pressing OK again does not append letters twice.
    slist.clear();
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->checkState() == Qt::Checked)
            slist += m_list->item(i)->text().left(1);
    accept();
}

QString TfStatusSelect::choose(db::Database& database, QWidget* parent)
{
    TfStatusSelect dialog(database, parent);
    dialog.exec();
    // slist is set only by OKClick, so closing the dialog any other way returns it empty.
    return dialog.slist;
}

} // namespace qel
