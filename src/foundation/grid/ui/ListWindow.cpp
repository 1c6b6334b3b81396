/*
 * Implements the list window shared by the work area's lists. The constructor puts a TfrTabG frame
 * filling the window; keepCurrentKey hooks the data set's scrolling to write the current row's key
 * into the program state through a member pointer; closing writes or drops pending changes, stores
 * the window's place for the current user and clears that key. ClubListWindow reloads its rows
 * when the club changes, but holds such changes back while a row's form is open and follows them
 * once afterwards.
 */
#include "foundation/grid/ui/ListWindow.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/data/UserValues.h"
#include "foundation/grid/ui/FormRoundTrip.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/WaitCursor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace qel {

ListWindow::ListWindow(AppContext& context, const QString& title, const QString& objectName, QString placeKey,
                       QWidget* parent)
    : QWidget(parent), m_context(context), m_placeKey(std::move(placeKey))
{
    setWindowTitle(title);
    setObjectName(objectName);
    m_frame = new TfrTabG(this);
    m_frame->setObjectName(QStringLiteral("frTab"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_frame, 1);
}

ListWindow::~ListWindow()
{
    // The data are closed without checking the result, and the hook is removed so the data set no
    // longer calls into this window.
    m_frame->CloseDataset();
    if (m_keyHook != 0)
        m_frame->CD().removeHook(m_keyHook);
    clearCurrentKey();
}

void ListWindow::keepCurrentKey(const QString& keyField, StateKey slot)
{
    m_stateKey = slot;
    RecordSet& set = m_frame->CD();
    // After each scroll the current key is written into the state field named by the member
    // pointer; the qint64 key is cut to int.
    m_keyHook = set.addHook(RecordSet::Event::AfterScroll, [this, keyField](RecordSet& rows) {
        m_context.state().*m_stateKey = int(CurrentKey(rows, keyField));
    });
    // The state is set at once for the row that is current now, without waiting for a first
    // scroll.
    m_context.state().*m_stateKey = int(CurrentKey(set, keyField));
}

void ListWindow::placeAndScale()
{
    RestoreFormKoord(m_context.mainDatabase(), m_placeKey, m_context.state().CurrentUser, *this);
    m_context.formScale(*this);
}

void ListWindow::ReloadList()
{
    if (!m_frame->CD().isOpen())
        return;
    WaitCursor wait;
    // A wait cursor shows for the refresh; a failure is shown by runGuarded and the list stays as
    // it was.
    runGuarded([&] { m_frame->Refresh(); }, m_context.prompter());
}

void ListWindow::followClub()
{
    ReloadList();
    // Pending events, such as repaints, are handled straight after the reload.
    QApplication::processEvents();
}

void ListWindow::dropUnwritten()
{
    m_frame->CD().cancelUpdates();
}

void ListWindow::closeEvent(QCloseEvent* event)
{
    leaving();
    // If the close is refused, either the window stays open with the kept changes or they are
    // dropped and the close runs again, this time unchecked.
    if (!m_frame->CloseDataset()) {
        // The user chose to keep the changes the database refused: the window stays with them.
        if (m_frame->changesKeptByUser()) {
            event->ignore();
            return;
        }
        dropUnwritten();
        m_frame->CloseDataset();
    }
    WriteFormKoord(m_context.mainDatabase(), m_placeKey, m_context.state().CurrentUser, *this);
    // The window's key in the program state goes back to 0 once it is gone.
    clearCurrentKey();
    QWidget::closeEvent(event);
}

void ListWindow::clearCurrentKey()
{
    if (m_stateKey)
        m_context.state().*m_stateKey = 0;
}

void ClubListWindow::clubSynchro(int)
{
    // A change arriving while a row's form is open is only noted; whileRowFormOpen follows it
    // later.
    if (m_formOpen) {
        m_clubChangedMeanwhile = true;
        return;
    }
    followClub();
}

void ClubListWindow::UB1Click()
{
    ReloadList();
}

void ClubListWindow::addShowAll(const QString& hint)
{
    // Button 1 is made checkable, so each click toggles it and reloads the list.
    m_frame->setupUB(1, QStringLiteral("Alle"), hint, [this] { UB1Click(); })->setCheckable(true);
}

bool ClubListWindow::showsAll() const
{
    return m_frame->UB(1)->isChecked();
}

void ClubListWindow::whileRowFormOpen(const std::function<void()>& formAndWayBack)
{
    {
        // The rollback resets m_formOpen even when the form throws; a nested call keeps it true
        // until the outer one ends.
        const QScopedValueRollback formOpen(m_formOpen, true);
        formAndWayBack();
    }
    // Any number of club changes during the form lead to a single reload, and the flag is cleared
    // for the next form.
    if (std::exchange(m_clubChangedMeanwhile, false))
        followClub();
}

} // namespace qel
