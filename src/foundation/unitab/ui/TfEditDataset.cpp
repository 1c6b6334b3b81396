#include "foundation/unitab/ui/TfEditDataset.h"

#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/grid/GridLayout.h"
#include "foundation/grid/GridTableModel.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QAction>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace qel {

TfEditDataset::TfEditDataset(RecordSet& data, QWidget* parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("fEditDataset"));
    setWindowTitle(QStringLiteral("Tabelle"));
    resize(760, 480);
    m_okCancel = new TfrmOkCancel(this);
    m_model = new GridTableModel(this);
    m_model->setRecordSet(&m_data);
    m_model->setColumns(defaultColumns(m_data.fields()));
    m_grid = new GridView(this);
    m_grid->setObjectName(QStringLiteral("Grid"));
    m_grid->setModel(m_model);
    m_grid->filterHeader()->setFilterCount(0);
    buildNavigator();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_okCancel);
    layout->addWidget(m_navigator);
    layout->addWidget(m_grid, 1);

    connect(m_model, &GridTableModel::editFailed, this, [](const QString& message) { prompter().error(message); });
    connect(&m_data, &RecordSet::currentChanged, this, [this](int) { syncCurrent(); });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && current.row() != m_data.currentRow())
                    run([&] { m_data.setCurrentRow(current.row()); });
            });
    m_okCancel->setOkHandler([this] {
        try {
            m_data.post();
            return true;
        } catch (const Abort&) {
        } catch (const Error& e) {
            prompter().error(e.message());
        }
        return false;
    });
    m_okCancel->setCancelHandler([this] {
        m_data.cancel();
        return true;
    });
    syncCurrent();
}

TfEditDataset::~TfEditDataset()
{
    m_model->setRecordSet(nullptr);
}

void TfEditDataset::run(const std::function<void()>& step)
{
    try {
        step();
    } catch (const Abort&) {
    } catch (const Error& e) {
        prompter().error(e.message());
    }
    syncCurrent();
}

void TfEditDataset::syncCurrent()
{
    const int row = m_data.currentRow();
    if (row < 0 || m_model->columnCount() == 0 || m_grid->currentIndex().row() == row)
        return;
    m_grid->setCurrentIndex(m_model->index(row, std::max(m_grid->currentIndex().column(), 0)));
}

QAction* TfEditDataset::navigatorAction(const QString& name) const
{
    return m_navigator->findChild<QAction*>(name);
}

void TfEditDataset::buildNavigator()
{
    m_navigator = new QToolBar(this);
    m_navigator->setObjectName(QStringLiteral("Navigator"));
    m_navigator->setIconSize(QSize(16, 16));
    QStyle* s = style();
    auto add = [&](const char* name, QStyle::StandardPixmap icon, const QString& hint, std::function<void()> step) {
        QAction* a = m_navigator->addAction(s->standardIcon(icon), hint);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, step = std::move(step)] { run(step); });
    };
    add("first", QStyle::SP_MediaSkipBackward, QStringLiteral("Erster Datensatz"), [this] { m_data.first(); });
    add("prior", QStyle::SP_MediaSeekBackward, QStringLiteral("Vorheriger Datensatz"), [this] { m_data.prior(); });
    add("next", QStyle::SP_MediaSeekForward, QStringLiteral("Nächster Datensatz"), [this] { m_data.next(); });
    add("last", QStyle::SP_MediaSkipForward, QStringLiteral("Letzter Datensatz"), [this] { m_data.last(); });
    add("insert", QStyle::SP_FileDialogNewFolder, QStringLiteral("Datensatz einfügen"), [this] { m_data.append(); });
    add("delete", QStyle::SP_TrashIcon, QStringLiteral("Datensatz löschen"), [this] {
        if (m_data.currentRow() >= 0 && prompter().confirm(QStringLiteral("Datensatz löschen?"), {}, true))
            m_data.deleteRow();
    });
    add("edit", QStyle::SP_FileDialogDetailedView, QStringLiteral("Datensatz bearbeiten"), [this] { m_data.edit(); });
    add("post", QStyle::SP_DialogApplyButton, QStringLiteral("Speichern"), [this] { m_data.post(); });
    add("cancel", QStyle::SP_DialogCancelButton, QStringLiteral("Abbrechen"), [this] { m_data.cancel(); });
}

} // namespace qel
