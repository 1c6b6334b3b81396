/*
 * The club attachments page lists the T_OBJECTS rows of one club (BEZUG "VE", ID_BEZ the club key)
 * in a grid, read from the database objects() returns, and edits one row at a time in
 * ClubAttachmentDialog. The navigator's insert and a double click replace editing in the grid.
 * newAttachment draws a key, appends a prefilled row and hands over to editAttachment.
 * editAttachment runs the dialog on the grid's rows, then either cancels the edit or refreshes and
 * finds the row again by ID_B. The dialog changes fields through its FormBinding, stores a chosen
 * file's bytes in OBJECT with the suffix in EXT, and writes the stored bytes to a temporary file
 * to show them.
 */
#include "federation_clubs/ui/ClubAttachmentPage.h"

#include "foundation/app/AppContext.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/forms/FormFields.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/pickers/ui/BoundSelect.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace qel {

// --- The dialog ----------------------------------------------------------------------------------

ClubAttachmentDialog::ClubAttachmentDialog(AppContext& context, RecordSet& rows, QWidget* parent)
    : QDialog(parent), m_context(context), m_rows(rows), m_binding(std::make_unique<FormBinding>(rows))
{
    setObjectName(QStringLiteral("TfAttMask"));
    setWindowTitle(QStringLiteral("Zusatzinformationen / Anhang "));
    auto* form = new QFormLayout;
    FormFields f(*m_binding, form);
    f.text(QStringLiteral("Titel:"), QStringLiteral("TITEL"));
    f.date(QStringLiteral("Datum:"), QStringLiteral("DATUM"));
    f.memo(QStringLiteral("Text:"), QStringLiteral("TEXT"));
    m_state = new QLabel;
    m_state->setObjectName(QStringLiteral("lDokument"));
    auto* buttons = new QHBoxLayout;
    auto* load = new QPushButton(QStringLiteral("Datei laden"));
    auto* clear = new QPushButton(QStringLiteral("Leeren"));
    auto* show = new QPushButton(QStringLiteral("Anzeigen"));
    // With auto-default off, Return pressed while one of these buttons has the focus does not
    // trigger it.
    for (QPushButton* b : {load, clear, show}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    connect(load, &QPushButton::clicked, this, &ClubAttachmentDialog::loadDocument);
    connect(clear, &QPushButton::clicked, this, &ClubAttachmentDialog::clearDocument);
    connect(show, &QPushButton::clicked, this, &ClubAttachmentDialog::showDocument);
    form->addRow(QStringLiteral("Dokument:"), m_state);
    form->addRow(buttons);
    m_okCancel = new TfrmOkCancel(this);
    m_okCancel->attach(*m_binding);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addWidget(m_okCancel);
    context.formScale(*this);
}

ClubAttachmentDialog::~ClubAttachmentDialog() = default;

void ClubAttachmentDialog::FormActivate()
{
    // A row already in edit is left as it is. Without a current row, nothing is put in edit.
    if (m_rows.currentRow() >= 0 && !m_rows.isEditing())
        m_binding->edit();
    showDocumentState();
}

void ClubAttachmentDialog::showDocumentState()
{
    const QByteArray bytes = m_rows.value(QStringLiteral("OBJECT")).toBytes();
    const QString ext = m_rows.value(QStringLiteral("EXT")).toString();
    // No bytes shows "(kein Dokument)"; otherwise the label shows the stored suffix (or "?") and
    // the size, e.g. "PDF, 2048 Byte".
    m_state->setText(bytes.isEmpty() ? QStringLiteral("(kein Dokument)")
                                     : QStringLiteral("%1, %2 Byte").arg(ext.isEmpty() ? QStringLiteral("?") : ext)
                                           .arg(bytes.size()));
}

void ClubAttachmentDialog::loadDocument()
{
    const std::optional<QString> chosen = m_context.prompter().chooseOpenFile(QStringLiteral("Dokument laden"));
    // A cancelled or empty choice changes nothing.
    if (!chosen || chosen->isEmpty())
        return;
    QFile file(*chosen);
    if (!file.open(QIODevice::ReadOnly)) {
        m_context.prompter().error(
            QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(QDir::toNativeSeparators(*chosen)));
        return;
    }
    const QFileInfo info(*chosen);
    // When the binding refuses the bytes, the method stops here, before EXT and TITEL change.
    if (!m_binding->setValue(QStringLiteral("OBJECT"), Value::bytes(file.readAll())))
        return;
    // The suffix is stored upper-cased and cut to 20 characters: "report.pdf" gives "PDF".
    m_binding->setValue(QStringLiteral("EXT"), info.suffix().toUpper().left(20));
    // The file name becomes the title only when the title is empty or blank, so a typed title is
    // kept.
    if (m_rows.value(QStringLiteral("TITEL")).toString().trimmed().isEmpty())
        m_binding->setValue(QStringLiteral("TITEL"), info.fileName().left(250));
    showDocumentState();
}

void ClubAttachmentDialog::clearDocument()
{
    // Both fields are cleared together, so the state label then reads "(kein Dokument)".
    m_binding->setValue(QStringLiteral("OBJECT"), Value());
    m_binding->setValue(QStringLiteral("EXT"), Value());
    showDocumentState();
}

void ClubAttachmentDialog::showDocument()
{
    const QByteArray bytes = m_rows.value(QStringLiteral("OBJECT")).toBytes();
    if (bytes.isEmpty()) {
        m_context.prompter().information(QStringLiteral("Kein Dokument vorhanden"));
        return;
    }
    // A file of the program's own naming: the stored type only decides the extension.
    QString ext = m_rows.value(QStringLiteral("EXT")).toString().toLower();
    // Only lower-case letters and digits remain, so a stored "P D/F" becomes "pdf" and no
    // separator or dot from EXT reaches the path.
    ext.remove(QRegularExpression(QStringLiteral("[^a-z0-9]")));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    // The name is a fixed prefix plus ID_B, so showing the same attachment again overwrites the
    // same file: ID_B 17 with "pdf" gives QEL_Anhang_17.pdf in the temporary folder.
    const QString path = QDir(folder).filePath(
        QStringLiteral("QEL_Anhang_%1%2").arg(m_rows.value(QStringLiteral("ID_B")).toInt64())
            .arg(ext.isEmpty() ? QString() : u'.' + ext));
    QFile file(path);
    // Truncate drops any longer earlier content of that file, and a short write counts as a
    // failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        m_context.prompter().error(
            QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    // Closed before handing the path on, so all bytes are on disk when the document is shown.
    file.close();
    m_context.showDocument(path);
}

void ClubAttachmentDialog::reject()
{
    // The binding's pending edit is dropped before the dialog closes as rejected.
    m_binding->cancel();
    QDialog::reject();
}

// --- The page ------------------------------------------------------------------------------------

ClubAttachmentPage::ClubAttachmentPage(AppContext& context, std::function<int()> clubKey, QWidget* parent)
    : QWidget(parent), m_context(context), m_clubKey(std::move(clubKey))
{
    setObjectName(QStringLiteral("TabAnhaenge"));
    m_grid = new TfrTabG(this);
    m_grid->setObjectName(QStringLiteral("frTabAtt"));
    m_grid->setLayoutStore(&context.layouts());
    // Cells are not edited in place; every change goes through the dialog.
    m_grid->Grid()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QAction* insert = m_grid->navigatorAction(QStringLiteral("insert"));
    // The grid's own insert handler is disconnected, so the navigator's insert runs newAttachment
    // only.
    QObject::disconnect(insert, &QAction::triggered, m_grid, nullptr);
    connect(insert, &QAction::triggered, this, &ClubAttachmentPage::newAttachment);
    connect(m_grid->Grid(), &QAbstractItemView::doubleClicked, this, [this] { editAttachment(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}

ClubAttachmentPage::~ClubAttachmentPage() = default;

db::Database* ClubAttachmentPage::objects() const
{
    // An already set m_objects wins. Otherwise the data module's ODB is used only when a data
    // module exists and ODB is connected; nullptr means no attachment database.
    if (m_objects)
        return m_objects;
    TDM* dm = m_context.dataModule();
    return dm && dm->ODB().isConnected() ? &dm->ODB() : nullptr;
}

void ClubAttachmentPage::enter()
{
    db::Database* database = objects();
    // Without the database, the message is shown and the grid is not opened.
    if (!database) {
        m_context.prompter().error(QStringLiteral("Die Datenbank der Anhänge ist nicht verbunden."));
        return;
    }
    // The club key is bound as a parameter. An Abort ends the open without a message, and any
    // other Error is shown.
    try {
        OpenIBBound(*m_grid, QStringLiteral("select * from T_OBJECTS where BEZUG = 'VE' and ID_BEZ = ?"),
                    {m_clubKey()}, QStringLiteral("T_OBJECTS"), QStringLiteral("T_OBJECTS"),
                    m_context.state().CurrentUser, *database);
    } catch (const Abort&) {
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
    }
}

bool ClubAttachmentPage::leave()
{
    return m_grid->CloseDataset();
}

void ClubAttachmentPage::newAttachment()
{
    RecordSet& rows = m_grid->CD();
    db::Database* database = objects();
    // No new row while a dialog runs, while the grid is closed, or without an attachment database.
    if (m_dialogOpen || !rows.isOpen() || !database)
        return;
    try {
        qint64 key = 0;
        {
            // The key is drawn from P_GETNEXT_ID_B in its own committed transaction before the row
            // exists; without a result row it stays 0.
            db::Transaction transaction(*database);
            db::Statement next(transaction, QStringLiteral("select ID from P_GETNEXT_ID_B"));
            db::ResultSet row = next.open();
            if (row.next())
                key = row.value(0).toInt64();
            transaction.commit();
        }
        rows.append();
        rows.setValue(QStringLiteral("ID_B"), key);
        rows.setValue(QStringLiteral("ID_BEZ"), m_clubKey());
        rows.setValue(QStringLiteral("BEZUG"), QStringLiteral("VE"));
        rows.setValue(QStringLiteral("DATUM"), QDateTime::currentDateTime());
    } catch (const Error& e) {
        // A failure after the append drops the half-filled row, so the grid is not left with a row
        // in edit.
        if (rows.isEditing())
            rows.cancel();
        m_context.prompter().error(e.message());
        return;
    }
    // editAttachment cancels a row still in edit when the dialog is not accepted, so a cancelled
    // new row disappears again.
    editAttachment();
}

void ClubAttachmentPage::editAttachment()
{
    RecordSet& rows = m_grid->CD();
    if (m_dialogOpen || !rows.isOpen() || rows.currentRow() < 0)
        return;
    // The flag blocks a second dialog, from insert or a double click, while this modal one runs.
    m_dialogOpen = true;
    int result = QDialog::Rejected;
    {
        ClubAttachmentDialog dialog(m_context, rows, m_context.dialogParent());
        dialog.FormActivate();
        // When set, dialogRunner runs the dialog in place of exec.
        result = dialogRunner ? dialogRunner(dialog) : dialog.exec();
    }
    m_dialogOpen = false;
    if (result != QDialog::Accepted) {
        // Any result but Accepted cancels a row that is still in edit.
        if (rows.isEditing())
            rows.cancel();
        return;
    }
    // The key is read before Refresh reloads the rows; the grid moves back to that row only when
    // the refresh succeeded.
    const Value key = rows.value(QStringLiteral("ID_B"));
    if (m_grid->Refresh())
        rows.locate(QStringLiteral("ID_B"), key);
}

} // namespace qel
