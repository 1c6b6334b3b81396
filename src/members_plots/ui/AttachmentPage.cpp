/*
 * Shows the attachments of one owner in a grid and lets the user add or edit them in the TfAttMask
 * dialog. enter() opens the grid for BEZUG and for the owner key read at that moment, and leave()
 * closes it. newAttachment draws a key in its own short transaction, appends a row with owner,
 * kind and today, then hands over to editAttachment. editAttachment runs the dialog and either
 * cancels the edit or reads the grid again and returns to the row by ID_B. m_dialogOpen keeps a
 * second dialog from opening while one runs.
 */
#include "members_plots/ui/AttachmentPage.h"

#include "members_plots/ui/TfAttMask.h"

#include "foundation/app/AppContext.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/pickers/ui/BoundSelect.h"

#include <QAction>
#include <QDateTime>
#include <QVBoxLayout>

namespace qel {

AttachmentPage::AttachmentPage(AppContext& context, QString bezug, std::function<qint64()> ownerKey, QWidget* parent)
    : QWidget(parent), m_context(context), m_bezug(std::move(bezug)), m_ownerKey(std::move(ownerKey))
{
    setObjectName(QStringLiteral("TabAnhaenge"));
    m_grid = new TfrTabG(this);
    m_grid->setObjectName(QStringLiteral("frTabAtt"));
    m_grid->setLayoutStore(&context.layouts());
    m_grid->Grid()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid itself is read-only: insert on the navigator leads to newAttachment, and editing a
    // row leads to editAttachment.
    m_grid->takeNavigatorAction(QStringLiteral("insert"), this, [this] { newAttachment(); });
    m_grid->setEditedByForm([this] { editAttachment(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}

AttachmentPage::~AttachmentPage() = default;

db::Database* AttachmentPage::objects() const
{
    // A database given through setObjectsDatabase wins. Otherwise the data module's ODB is used
    // while it is connected, and null is returned when it is not.
    if (m_objects)
        return m_objects;
    TDM* dm = m_context.dataModule();
    return dm && dm->ODB().isConnected() ? &dm->ODB() : nullptr;
}

void AttachmentPage::enter()
{
    db::Database* database = objects();
    if (!database) {
        m_context.prompter().error(QStringLiteral("Die Datenbank der Anhänge ist nicht verbunden."));
        return;
    }
    // An Abort ends quietly, while an Error is shown to the user.
    try {
        // m_ownerKey is called on each entry, so the grid follows whichever owner is current.
        OpenIBBound(*m_grid, QStringLiteral("select * from T_OBJECTS where BEZUG = ? and ID_BEZ = ?"),
                    {m_bezug, m_ownerKey()}, QStringLiteral("T_OBJECTS"), QStringLiteral("T_OBJECTS"),
                    m_context.state().CurrentUser, *database);
    } catch (const Abort&) {
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
    }
}

bool AttachmentPage::leave()
{
    return m_grid->CloseDataset();
}

void AttachmentPage::newAttachment()
{
    RecordSet& rows = m_grid->CD();
    db::Database* database = objects();
    if (m_dialogOpen || !rows.isOpen() || !database)
        return;
    try {
        qint64 key = 0;
        {
            // The key is drawn and committed in its own transaction before the row exists, so the
            // draw stays committed even when the dialog is later cancelled.
            db::Transaction transaction(*database);
            db::Statement next(transaction, QStringLiteral("select ID from P_GETNEXT_ID_B"));
            db::ResultSet row = next.open();
            if (row.next())
                key = row.value(0).toInt64();
            row.close();
            transaction.commit();
        }
        // No result row, or a key of 0 or below, counts as a failure.
        if (key <= 0)
            throw Error(QStringLiteral("Für den Anhang konnte kein neuer Schlüssel gezogen werden."));
        rows.append();
        rows.setValue(QStringLiteral("ID_B"), key);
        rows.setValue(QStringLiteral("ID_BEZ"), m_ownerKey());
        rows.setValue(QStringLiteral("BEZUG"), m_bezug);
        // DATUM is today at midnight.
        rows.setValue(QStringLiteral("DATUM"), QDateTime(QDate::currentDate(), QTime(0, 0)));
    } catch (const Error& e) {
        // A row appended before the failure is cancelled, so no half-filled row stays in the grid.
        if (rows.isEditing())
            rows.cancel();
        m_context.prompter().error(e.message());
        return;
    }
    editAttachment();
}

void AttachmentPage::editAttachment()
{
    RecordSet& rows = m_grid->CD();
    if (m_dialogOpen || !rows.isOpen() || rows.currentRow() < 0)
        return;
    m_dialogOpen = true;
    // Stays Rejected unless the runner or exec() reports Accepted.
    int result = QDialog::Rejected;
    {
        // The dialog is destroyed at the end of its block, before m_dialogOpen is reset and before
        // the grid is touched again.
        TfAttMask dialog(m_context, rows, m_context.dialogParent());
        dialog.FormActivate();
        result = dialogRunner ? dialogRunner(dialog) : dialog.exec();
    }
    m_dialogOpen = false;
    if (result != QDialog::Accepted) {
        if (rows.isEditing())
            rows.cancel();
        return;
    }
    // The key is taken before Refresh, which reads the rows anew. locate returns to the row only
    // when the refresh succeeds.
    const Value key = rows.value(QStringLiteral("ID_B"));
    if (m_grid->Refresh())
        rows.locate(QStringLiteral("ID_B"), key);
}

} // namespace qel
