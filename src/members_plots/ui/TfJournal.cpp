/*
 * Shows the change journals of member data and plot data on two grid pages, each opened with a
 * select over its whole journal table. The window's geometry is restored per user in the
 * constructor and written back on close under the key JOURNALE. Every show or activation reopens
 * both grids and returns to the first page. In the button row only OK is visible.
 */
#include "members_plots/ui/TfJournal.h"

#include "foundation/app/AppContext.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/data/UserValues.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/grid/ui/FormRoundTrip.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qel {

namespace {
const QString FormKey = QStringLiteral("JOURNALE");
}

TfJournal::TfJournal(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setWindowTitle(QStringLiteral("Änderungsjournale"));
    setObjectName(QStringLiteral("fJournal"));
    m_pages = new QTabWidget(this);
    m_members = new TfrTabG;
    m_plots = new TfrTabG;
    for (TfrTabG* frame : {m_members, m_plots})
        frame->setLayoutStore(&m_context.layouts());
    m_pages->addTab(m_members, QStringLiteral("Mitgliederdaten"));
    m_pages->addTab(m_plots, QStringLiteral("Parzellendaten"));
    m_okCancel = new TfrmOkCancel(this);
    m_okCancel->CancelBtn()->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages, 1);
    layout->addWidget(m_okCancel);
    RestoreFormKoord(m_context.mainDatabase(), FormKey, m_context.state().CurrentUser, *this);
    m_pages->setCurrentIndex(0);
    m_context.formScale(*this);
}

TfJournal::~TfJournal()
{
    // The destructor closes both datasets again, for a widget that is deleted without receiving a
    // close event.
    m_members->CloseDataset();
    m_plots->CloseDataset();
}

void TfJournal::FormActivate()
{
    m_pages->setCurrentIndex(0);
    try {
        // The journals are re-read on every activation. If the member journal fails to open, the
        // plot journal is not opened in that pass.
        m_members->OpenIB(QStringLiteral("select * from T_MITGL_JOUR"), QStringLiteral("T_MITGL_JOUR"),
                          QStringLiteral("MITGL_JOUR"), m_context.state().CurrentUser, m_context.mainDatabase());
        m_plots->OpenIB(QStringLiteral("select * from T_PARZ_JOUR"), QStringLiteral("T_PARZ_JOUR"),
                        QStringLiteral("PARZ_JOUR"), m_context.state().CurrentUser, m_context.mainDatabase());
    } catch (const Abort&) {
    } catch (const Error& e) {
        prompter().error(e.message());
    }
}

bool TfJournal::event(QEvent* event)
{
    // FormActivate runs on both window activation and show, so each return to the window re-reads
    // the journals and resets the page.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)
        FormActivate();
    return QWidget::event(event);
}

void TfJournal::closeEvent(QCloseEvent* event)
{
    // The geometry is written before the grids are closed; the base closeEvent then handles the
    // event.
    WriteFormKoord(m_context.mainDatabase(), FormKey, m_context.state().CurrentUser, *this);
    for (TfrTabG* frame : {m_members, m_plots})
        CloseDroppingRefused(*frame);
    QWidget::closeEvent(event);
}

} // namespace qel
