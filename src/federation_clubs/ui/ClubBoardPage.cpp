/*
 * Shows a club's board entries in a read-only grid and edits them one row at a time in the
 * TfVorstMask dialog. LoadBoardGrid opens the grid with the query for the current "Ak" state.
 * enter forces that state on, activeClick follows the button, and every dialog run ends in a
 * reload. An AfterInsert hook gives new rows their club, active flag and start date before the
 * dialog opens. The dialog calls back saveRow, which writes the row in one transaction together
 * with ClearFormerChairHolder for active entries.
 */
#include "federation_clubs/ui/ClubBoardPage.h"

#include "federation_clubs/BoardRules.h"
#include "federation_clubs/ui/TfVorstMask.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/pickers/ui/BoundSelect.h"

#include <QAction>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel {

ClubBoardPage::ClubBoardPage(AppContext& context, std::function<int()> clubKey, QWidget* parent)
    : QWidget(parent), m_context(context), m_clubKey(std::move(clubKey))
{
    setObjectName(QStringLiteral("TabVorstand"));
    m_grid = new TfrTabG(this);
    m_grid->setObjectName(QStringLiteral("frTabVorst"));
    m_grid->setLayoutStore(&context.layouts());
    // Cells are never edited in place; all changes go through the dialog opened by
    // editBoardMember.
    m_grid->Grid()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Button 1 only triggers a reload with the unchanged Ak state.
    QToolButton* archive = m_grid->setupUB(1, QString(), QStringLiteral("Archivdaten"), [this] { archiveClick(); });
    archive->setCheckable(true);
    archive->setIcon(style()->standardIcon(QStyle::SP_DirClosedIcon));
    QToolButton* active = m_grid->setupUB(2, QStringLiteral("Ak"), QStringLiteral("Nur aktive Vorstandsmitglieder"),
                                          [this] { activeClick(); });
    active->setCheckable(true);
    // Checked from the start to match the initial true of VAktivMode.
    active->setChecked(true);
    m_grid->AddPrintMenuItem(QStringLiteral("Vereinsstammblatt Funktionen"), QString(), [this] {
        if (printOfficialsSheet)
            printOfficialsSheet();
    });

    m_grid->takeNavigatorAction(QStringLiteral("insert"), this, [this] { newBoardMember(); });
    m_grid->setEditedByForm([this] { editBoardMember(); });
    // Runs on each append, so a new row carries the club key read at that moment, AKTIV "J" and
    // today as VON.
    m_grid->CD().addHook(RecordSet::Event::AfterInsert, [this](RecordSet& set) {
        set.setValue(QStringLiteral("ID_VE"), m_clubKey());
        set.setValue(QStringLiteral("AKTIV"), QStringLiteral("J"));
        set.setValue(QStringLiteral("VON"), QDate::currentDate());
    });
    // Board members whose member row is archived: the name in grey.
    m_grid->setCellParamsHandler([this](const CellContext& cell, CellColors& colors) {
        // Only the NAME column is tinted.
        if (cell.fieldName.compare(QLatin1String("NAME"), Qt::CaseInsensitive) != 0)
            return;
        const RecordSet& set = m_grid->CD();
        // A query without ARCHIVSATZ gives -1 here and leaves every name uncoloured.
        const int archived = set.fieldIndex(QStringLiteral("ARCHIVSATZ"));
        if (archived >= 0 && set.value(cell.row, archived).toString().trimmed() == QLatin1String("J"))
            colors.background = QColor(Qt::lightGray);
    });

    // The legend uses the same light grey as the tinted names.
    auto* legend = new QLabel(QStringLiteral("archivierte Mitglieder"));
    legend->setAutoFillBackground(true);
    QPalette grey = legend->palette();
    grey.setColor(QPalette::Window, QColor(Qt::lightGray));
    legend->setPalette(grey);
    auto* legendRow = new QHBoxLayout;
    legendRow->addWidget(legend);
    legendRow->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid, 1);
    layout->addLayout(legendRow);
}

ClubBoardPage::~ClubBoardPage() = default;

void ClubBoardPage::enter()
{
    VAktivMode = true;
    m_grid->UB(2)->setChecked(true);
    LoadBoardGrid();
}

bool ClubBoardPage::leave()
{
    // False when the grid's dataset could not be closed.
    return m_grid->CloseDataset();
}

void ClubBoardPage::LoadBoardGrid()
{
    // An Abort ends the load silently; any other Error is shown through the prompter.
    try {
        OpenIBBound(*m_grid, ClubBoardSql(VAktivMode), {m_clubKey()}, QStringLiteral("T_VE_VORSTAND"),
                    QStringLiteral("VE_VORSTAND"), m_context.state().CurrentUser, m_context.mainDatabase());
    } catch (const Abort&) {
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
    }
}

void ClubBoardPage::archiveClick()
{
    LoadBoardGrid();
}

void ClubBoardPage::activeClick()
{
    // The Ak button's new state picks the query, and the archive button is released.
    VAktivMode = m_grid->UB(2)->isChecked();
    m_grid->UB(1)->setChecked(false);
    LoadBoardGrid();
}

void ClubBoardPage::newBoardMember()
{
    // No second dialog while one is open, and no append on a closed dataset.
    if (m_dialogOpen || !m_grid->CD().isOpen())
        return;
    try {
        m_grid->CD().append();
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
        return;
    }
    // Opens the dialog on the row just appended.
    editBoardMember();
}

// The row and the clearing of its position from the former holder: both or neither.
void ClubBoardPage::saveRow()
{
    RecordSet& rows = m_grid->CD();
    // Read before the transaction, from the current row the dialog edited.
    const bool active = rows.value(QStringLiteral("AKTIV")).toString().trimmed() == QLatin1String("J");
    const int club = rows.value(QStringLiteral("ID_VE")).toInt();
    const qint64 member = rows.value(QStringLiteral("ID_MG")).toInt64();
    const QString position = rows.value(QStringLiteral("VPOS")).toString();
    UnitOfWork::run(m_context.mainDatabase(), [&](db::Transaction& transaction) {
        // The former holder is cleared only for active entries; inactive ones are written alone.
        if (active)
            ClearFormerChairHolder(transaction, club, member, position);
        m_grid->ApplyPendingUpdates(transaction);
    });
    // Reached only once run has returned.
    rows.mergeChangeLog();
}

void ClubBoardPage::editBoardMember()
{
    RecordSet& rows = m_grid->CD();
    if (m_dialogOpen || !rows.isOpen() || rows.currentRow() < 0)
        return;
    // Set before the dialog, so a nested insert or edit request returns at once.
    m_dialogOpen = true;
    {
        // The inner block destroys the dialog before the flag is reset and the rows are touched.
        TfVorstMask dialog(m_context, rows, [this] { saveRow(); }, m_context.dialogParent());
        dialog.modus = QStringLiteral("VE");
        dialog.FormActivate();
        if (dialogRunner)
            dialogRunner(dialog);
        else
            dialog.exec();
    }
    m_dialogOpen = false;
    // A row left in editing, such as a new one the dialog did not save, is cancelled.
    if (rows.isEditing())
        rows.cancel();
    // Reload after every dialog run, saved or not.
    LoadBoardGrid();
}

} // namespace qel
