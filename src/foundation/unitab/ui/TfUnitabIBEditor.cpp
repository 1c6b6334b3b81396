#include "foundation/unitab/ui/TfUnitabIBEditor.h"

#include "foundation/core/Error.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QApplication>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel {

namespace {

// Shows the normal cursor while the editor is open and restores what was shown before.
class NormalCursor {
public:
    NormalCursor() : m_active(QApplication::overrideCursor() != nullptr)
    {
        if (m_active)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~NormalCursor()
    {
        if (m_active)
            QApplication::restoreOverrideCursor();
    }
    NormalCursor(const NormalCursor&) = delete;
    NormalCursor& operator=(const NormalCursor&) = delete;

private:
    bool m_active;
};

} // namespace

TfUnitabIBEditor::TfUnitabIBEditor(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fUnitabIBEditor"));
    setWindowTitle(QStringLiteral("Tabellen-Editor"));
    resize(800, 560);
    m_okCancel = new TfrmOkCancel(this);
    m_okCancel->showAdditional(QStringLiteral("Drucken"));
    m_frTab = new TfrTabG(this);
    m_frTab->setObjectName(QStringLiteral("frTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_okCancel);
    layout->addWidget(m_frTab, 1);
    // The print button drops down the frame's print menu.
    connect(m_okCancel, &TfrmOkCancel::additionalClicked, this, [this] { m_frTab->UbtClick(m_frTab->btPrint()); });
}

TfUnitabIBEditor::~TfUnitabIBEditor() = default;

void TfUnitabIBEditor::setLayoutStore(GridLayoutStore* store)
{
    m_frTab->setLayoutStore(store);
}

int TfUnitabIBEditor::showModal()
{
    if (!sql.isEmpty()) {
        if (!DB)
            throw Error(QStringLiteral("Keine Datenbank für den Tabellen-Editor"));
        m_frTab->OpenIB(sql, Tabname, QStringLiteral("UTE_") + Tabname, username, *DB);
        if (Tabname.isEmpty())
            m_frTab->DefaultColumns();
    }
    int result = QDialog::Rejected;
    {
        NormalCursor cursor;
        result = m_exec ? m_exec(*this) : exec();
    }
    if (!m_frTab->CloseDataset())
        m_frTab->CD().cancelUpdates();  // refused by the database and reported: not tried again
    m_frTab->CloseDataset();
    return result;
}

} // namespace qel
