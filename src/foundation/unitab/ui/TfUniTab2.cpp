#include "foundation/unitab/ui/TfUniTab2.h"

#include "foundation/core/Error.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"
#include "foundation/unitab/TableName.h"

#include <QAction>
#include <QMenu>
#include <QVBoxLayout>

namespace qel {

TfUniTab2::TfUniTab2(TADBs* temporary, QWidget* parent) : QDialog(parent), m_temporary(temporary)
{
    setObjectName(QStringLiteral("fUniTab2"));
    setWindowTitle(QString());
    resize(800, 560);
    m_okCancel = new TfrmOkCancel(this);
    m_frTab = new TfrTabG(this);
    m_frTab->setObjectName(QStringLiteral("frTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_okCancel);
    layout->addWidget(m_frTab, 1);
}

TfUniTab2::~TfUniTab2() = default;

void TfUniTab2::setLayoutStore(GridLayoutStore* store)
{
    m_frTab->setLayoutStore(store);
}

void TfUniTab2::CloseCD()
{
    m_frTab->CloseDataset();
}

void TfUniTab2::Open_FB_Query(const QString& sql, const QString& tablename)
{
    if (!DB)
        throw Error(QStringLiteral("Unitab-DB unassigned"));
    CloseCD();
    m_frTab->OpenIB(sql, tablename, QStringLiteral("UT7I_") + tablename, g_username, *DB);
}

void TfUniTab2::Open_FB_Tab(const QString& tablename)
{
    Open_FB_Query(QStringLiteral("select * from ") + checkedTableName(tablename), tablename);
}

void TfUniTab2::Open_ABS_Query(const QString& sql, const QString& tn)
{
    if (!m_temporary)
        throw Error(QStringLiteral("Temporäre DB nicht verfügbar"));
    CloseCD();
    m_frTab->OpenADBQuery(sql, tn, QStringLiteral("UT7T_") + tn, g_username, *m_temporary, DB);
}

void TfUniTab2::Open_ABS_Tab(const QString& tn)
{
    Open_ABS_Query(QStringLiteral("select * from ") + checkedTableName(tn), tn);
}

int TfUniTab2::ShowIBSQLUnitab2(const QString& s, const QString& tablename, const QString& caption)
{
    Open_FB_Query(s, tablename);
    m_ownCaption = caption;
    m_hasOwnCaption = true;
    const int result = runModal();
    m_hasOwnCaption = false;
    CloseCD();
    return result;
}

int TfUniTab2::ShowTMPUnitab2(const QString& tn)
{
    Open_ABS_Tab(tn);
    // The temporary tables change their structure from use to use: never a stored layout.
    m_frTab->DefaultColumns();
    QList<QAction*> added;
    for (const ExtraPrint& print : std::exchange(m_extraPrints, {})) {
        QAction* action = m_frTab->prntMenu()->addAction(print.first);
        connect(action, &QAction::triggered, this, [run = print.second] { run(); });
        added << action;
    }
    const int result = runModal();
    raise();
    for (QAction* action : added) {
        m_frTab->prntMenu()->removeAction(action);
        action->deleteLater();
    }
    CloseCD();
    return result;
}

int TfUniTab2::runModal()
{
    return m_exec ? m_exec(*this) : exec();
}

void TfUniTab2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TfUniTab2::FormActivate()
{
    if (g_username.isEmpty())
        prompter().warning(QStringLiteral("USERNAME für Parameterspeicher fehlt in UniTab"));
    if (!DB)
        prompter().warning(QStringLiteral("Unitab-DB unassigned"));
    setWindowTitle(m_hasOwnCaption ? m_ownCaption : sTitel);

    for (const char* name : {"insert", "delete"})
        if (QAction* a = m_frTab->navigatorAction(QString::fromLatin1(name)))
            a->setVisible(!readonly);
    m_frTab->model()->setEditable(!readonly);
    if (m_frTab->CD().isOpen())
        m_frTab->CD().setReadOnly(readonly || m_frTab->Tablename_i().isEmpty());
}

} // namespace qel
