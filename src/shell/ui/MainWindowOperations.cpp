// The operations of the main window that all forms use.

#include "shell/ui/MainWindow.h"

#include "shell/backup/BackupSetup.h"
#include "shell/mainwindow/ProtocolFile.h"
#include "shell/mainwindow/QueryFile.h"
#include "shell/mainwindow/SharedOperations.h"
#include "shell/ui/BackupDialog.h"
#include "shell/ui/MainWindowDialogs.h"
#include "shell/ui/Protokoll.h"
#include "shell/ui/tools/TfDatDlg.h"
#include "shell/ui/tools/TfTextEditor.h"

#include "bookkeeping/BookkeepingModule.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/catalogs/ui/TfStatusSelect.h"
#include "foundation/grid/GridLayoutStore.h"
#include "foundation/grid/ui/ClientDatasets.h"
#include "foundation/unitab/ui/TfUniTab2.h"
#include "foundation/unitab/ui/TfUnitabIBEditor.h"
#include "foundation/widgets/dialogs/TfVonBisDlg.h"
#include "reports/ui/TfRichTextWindow.h"
#include "reports/ui/TfrmRTEditor.h"

#include "foundation/core/Error.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/data/UserValues.h"
#include "foundation/db/DbError.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/maintenance/TemplateCopy.h"
#include "foundation/tempdb/TempDatabase.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"

#include <QApplication>
#include "foundation/widgets/controls/DateEdit.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

namespace qel {

namespace {

// Key under which the plain text editor is registered as a child window. ShowText looks it up
// through GetPtrToForm, so repeated calls reuse one editor window instead of opening new ones.
const QString kTextViewKey = QStringLiteral("TfTextEditor");
// Formatted texts (RTF) open in the rich-text editor frame, beside the plain editor.
const QString kRichTextViewKey = QStringLiteral("TfRichTextWindow");

// Only DbError is swallowed; any other exception still leaves this function. endProgram relies on
// this so that a failed detach on the bookkeeping database does not stop the objects database from
// being detached and the program from ending.
void detachQuietly(db::Database& database)
{
    try {
        database.detach();
    } catch (const DbError&) {
        // A broken connection is gone either way.
    }
}

// Accepts a letter or underscore followed by letters, digits or underscores. For example, "T_ORTE"
// passes, while "1abc", "a b", "x;y" and the empty string fail. ShowUnitab7_ADBTab returns without
// a message when the name fails, so only a bare identifier reaches the table view.
bool plainTableName(const QString& table)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return name.match(table).hasMatch();
}

// The shared look of page and tab controls: the active tab in the program's green gradient.
const QString kTabStyle = QStringLiteral(
    "QTabBar::tab { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 palette(button), stop:1 #c0c0c0);"
    " color: black; font-size: 12px; padding: 3px 8px; border: 1px solid #a0a0a0; }"
    "QTabBar::tab:selected { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #D0FE7A, stop:1 #A6D878); }"
    "QTabBar::tab:disabled { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FF00FF, stop:1 white);"
    " font-size: 11px; }");

} // namespace

// m_state.f_scale is a percentage, and 0, negative values and 100 leave the form untouched. The
// font scales in points when it is set in points, otherwise in pixels. Example at 125: an 8 pt
// font becomes 10 pt, and a 400x300 form becomes 500x375. A 13 px font becomes 16 px, because the
// pixel path uses integer division (1625/100).
void TfMain::FormScale(QWidget& form) const
{
    const int scale = m_state.f_scale;
    if (scale <= 0 || scale == 100)
        return;
    QFont font = form.font();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * scale / 100.0);
    else if (font.pixelSize() > 0)
        font.setPixelSize(font.pixelSize() * scale / 100);
    form.setFont(font);
    form.resize(form.size() * scale / 100);
}

// Called over and over from long work. The tools environment, for example, passes a percent as
// position with 100 as total.
void TfMain::SetPercent(qint64 position, qint64 total)
{
    m_progress->setValue(ProgressPercent(position, total));
    // The window repaints while long work runs; the user's input waits until it is done.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfMain::NothingSel()
{
    prompter().warning(QStringLiteral("Nichts ausgewählt!"));
}

// Pops every override cursor on the stack, however deeply nested, so the message does not appear
// under a busy cursor.
void TfMain::NixFound()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    prompter().information(QStringLiteral("Nichts gefunden"));
}

// A pID_VE above 0 counts as a chosen Verein. At 0 or below the user gets the hint and callers get
// false, so they stop.
bool TfMain::Checkverein()
{
    if (m_state.pID_VE > 0)
        return true;
    prompter().information(QStringLiteral("Bitte wählen Sie vorher den gewünschten Verein"));
    return false;
}

void TfMain::NotImp()
{
    prompter().information(QStringLiteral("Noch nicht implementiert."));
}

// An invalid date is replaced by today before the dialog opens. On cancel the result is false, but
// that replacement stays in the caller's date.
bool TfMain::InputDatum(const QString& title, QDate& date)
{
    if (!date.isValid())
        date = QDate::currentDate();
    TfDatDlg dialog(this);
    if (!title.isEmpty())
        dialog.setTitle(title);
    dialog.setDate(date);
    FormScale(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    date = dialog.date();
    return true;
}

// Missing bounds default to today for the end and January 1 of the current year for the start. As
// in InputDatum, these defaults stay in the references even when the user cancels.
bool TfMain::InputVonBis(QDate& from, QDate& to)
{
    if (!to.isValid())
        to = QDate::currentDate();
    if (!from.isValid())
        from = QDate(QDate::currentDate().year(), 1, 1);
    TfVonBisDlg dialog(this);
    dialog.EVon()->setDate(from);
    dialog.EBis()->setDate(to);
    FormScale(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    from = dialog.von();
    to = dialog.bis();
    return true;
}

// Works only on the rows marked in the frame; with none marked, the user is warned and nothing is
// written. Every marked row gets the same value whatever it held before.
void TfMain::SetFeldwert(TfrTabG& frame, const QString& field, const QString& value)
{
    const std::vector<RecordSet::RowId> rows = frame.markedRows();
    if (rows.empty()) {
        NothingSel();
        return;
    }
    SetFieldOnRows(frame.CD(), rows, field, [&](const Value&) { return Value(value); });
}

// For each marked row, the current value as text, the new value and the delimiter go to
// AddFeldwertDistinctText, and its result is written back into that row.
void TfMain::AddFeldwertDistinct(TfrTabG& frame, const QString& field, const QString& value, const QString& delimiter)
{
    const std::vector<RecordSet::RowId> rows = frame.markedRows();
    if (rows.empty()) {
        NothingSel();
        return;
    }
    SetFieldOnRows(frame.CD(), rows, field, [&](const Value& current) {
        return Value(AddFeldwertDistinctText(current.toString(), value, delimiter));
    });
}

// Same flow as AddFeldwertDistinct, but each row's text is passed through DelFeldwertDistinctText.
void TfMain::DelFeldwertDistinct(TfrTabG& frame, const QString& field, const QString& value, const QString& delimiter)
{
    const std::vector<RecordSet::RowId> rows = frame.markedRows();
    if (rows.empty()) {
        NothingSel();
        return;
    }
    SetFieldOnRows(frame.CD(), rows, field, [&](const Value& current) {
        return Value(DelFeldwertDistinctText(current.toString(), value, delimiter));
    });
}

// The label's objectName gives the free-field short name. The meaning is read from the user
// parameter "DEFAULT" / shortName+suffix, with the short name itself as the default. The label
// changes only when a different meaning is stored, and then shows "meaning (short)". Without a
// connected main database nothing happens.
void TfMain::Set_FF_Caption(QLabel& label, const QString& suffix)
{
    if (!m_modules.dm || !m_modules.dm->IB().isConnected())
        return;
    const QString shortName = FreeFieldShortName(label.objectName());
    const QString meaning = ReadUsrParam(m_modules.dm->IB(), QStringLiteral("DEFAULT"), shortName + suffix, shortName);
    if (meaning != shortName)
        label.setText(meaning + QStringLiteral(" (") + shortName + u')');
}

// Cancelling the prompt changes nothing. An empty answer, or one equal to the short name, writes
// the short name back and shows it alone. Any other answer is stored, and the label shows "answer
// (short)" only if the write succeeded.
void TfMain::Store_FF_Caption(QLabel& label, const QString& suffix)
{
    if (!m_modules.dm || !m_modules.dm->IB().isConnected())
        return;
    db::Database& main = m_modules.dm->IB();
    const QString shortName = FreeFieldShortName(label.objectName());
    const QString param = shortName + suffix;
    const QString meaning = ReadUsrParam(main, QStringLiteral("DEFAULT"), param, shortName);
    const std::optional<QString> answer =
        prompter().askText(QStringLiteral("Feldinhalt:"), meaning, QStringLiteral("Bedeutung Feldinhalt"));
    if (!answer)
        return;
    if (!answer->isEmpty() && *answer != shortName) {
        if (WriteUsrParam(main, QStringLiteral("DEFAULT"), param, *answer))
            label.setText(*answer + QStringLiteral(" (") + shortName + u')');
    } else {
        WriteUsrParam(main, QStringLiteral("DEFAULT"), param, shortName);
        label.setText(shortName);
    }
}

// Each call writes at once, but the flush is queued on a zero timer. The flag makes sure that many
// writes in one run share a single pending flush.
void TfMain::WriteProtokoll(const QString& text)
{
    m_protocol.write(m_state.paths.ProtoFileName, text);
    // What a run wrote last reaches the file once the program waits for the user again.
    if (!m_protocolFlushQueued) {
        m_protocolFlushQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_protocolFlushQueued = false;
            m_protocol.flush();
        });
    }
}

// The open protocol is closed first so its handle is released before the file itself is reset.
void TfMain::ResetProtokoll()
{
    m_protocol.close();
    qel::ResetProtokoll(m_state.paths.ProtoFileName);
}

// Flushes first so the dialog shows lines from WriteProtokoll whose queued flush has not run yet.
void TfMain::ShowProtokoll()
{
    m_protocol.flush();
    TfProtokoll dialog(m_state.paths.ProtoFileName, this);
    dialog.FileName = m_state.paths.ProtoFileName;
    FormScale(dialog);
    dialog.FormActivate();
    dialog.exec();
}

void TfMain::Write_Reportfile(const QString& fileName, const QString& definition)
{
    qel::Write_Reportfile(m_state.paths.F_ReportPath, fileName, definition);
}

void TfMain::DisablePrintDialog()
{
    m_showPrintDialog = false;
}

void TfMain::EnablePrintDialog()
{
    m_showPrintDialog = true;
}

// Styles the control itself and every descendant that is a QTabWidget or QTabBar with kTabStyle;
// other widgets keep their style. A null control does nothing.
void TfMain::SetPagePainter(QWidget* control) const
{
    if (!control)
        return;
    QList<QWidget*> controls = control->findChildren<QWidget*>();
    controls.prepend(control);
    for (QWidget* w : controls) {
        if (qobject_cast<QTabWidget*>(w) || qobject_cast<QTabBar*>(w))
            w->setStyleSheet(kTabStyle);
    }
}

// Starts from the program state and then adds three callbacks. connectBookkeeping exists only when
// a bookkeeping module is present. It sets ConnectSofort for the connect and resets it on both the
// normal and the exception path. It returns the bookkeeping database, or null when the connect
// fails.
BackupSetup TfMain::backupSetup()
{
    BackupSetup setup = BackupSetupFromProgram(m_state, *m_modules.dm, m_vars);
    if (TDMBu* bookkeeping = m_modules.bookkeeping) {
        // The backup needs the database as it is, not a structure check that could adapt it first.
        setup.connectBookkeeping = [bookkeeping]() -> db::Database* {
            bookkeeping->ConnectSofort = true;
            bool connected = false;
            try {
                connected = bookkeeping->ConnectToFiBu();
            } catch (...) {
                bookkeeping->ConnectSofort = false;
                throw;
            }
            bookkeeping->ConnectSofort = false;
            return connected ? &bookkeeping->FB() : nullptr;
        };
    }
    // Resets the protocol file before writing, so afterwards it holds only the lines handed over
    // by the backup.
    setup.protocol = [this](const QStringList& lines) {
        ResetProtokoll();
        for (const QString& line : lines)
            WriteProtokoll(line);
    };
    setup.endProgram = [this] {
        // The databases go first: this run does not touch the restored files again.
        if (m_modules.bookkeeping)
            detachQuietly(m_modules.bookkeeping->FB());
        detachQuietly(m_modules.dm->ODB());
        // This call is not wrapped in detachQuietly, so if it throws, the exception propagates and
        // endProgram is not reached.
        m_modules.dm->DisconnectIB();
        m_context->endProgram();
    };
    return setup;
}

// backupSetup dereferences the data module, hence the early return without one.
void TfMain::ShowBackup(const QString& kind)
{
    if (!m_modules.dm)
        return;
    qel::ShowBackup(kind, backupSetup(), this);
}

// fileName is appended directly to InstallDir without a separator being added. The result is
// false, after a message, when the file is missing or cannot be opened.
bool TfMain::ShowPDF(const QString& fileName)
{
    const QString path = m_state.paths.InstallDir + fileName;
    if (!QFileInfo(path).isFile()) {
        prompter().information(QStringLiteral("Datei nicht gefunden"));
        return false;
    }
    if (!prompter().openDocument(path)) {
        prompter().information(QStringLiteral("Datei kann nicht geöffnet werden"));
        return false;
    }
    return true;
}

// With plain false the request goes to ShowRichText. Given lines, or an empty file name, are shown
// directly (an empty list when lines is null); otherwise the file is loaded from folder/fileName.
// A reused window is made active and brought to the front.
void TfMain::ShowText(const QString& extension, const QString& fileName, const QString& folder, const QString& title,
                      const QStringList* lines, bool plain)
{
    if (!plain) {
        ShowRichText(extension, fileName, folder, title, lines);
        return;
    }
    auto* editor = qobject_cast<TfTextEditor*>(GetPtrToForm(kTextViewKey));
    if (!editor) {
        editor = new TfTextEditor;
        addChildWindow(kTextViewKey, editor);
    }
    editor->setWindowTitle(title);
    editor->setFileData(extension, fileName, folder);
    if (lines || fileName.isEmpty())
        editor->setLines(lines ? *lines : QStringList());
    else
        editor->loadFile(QDir(folder).filePath(fileName));
    if (auto* sub = qobject_cast<QMdiSubWindow*>(editor->parentWidget())) {
        sub->show();
        m_mdi->setActiveSubWindow(sub);
        sub->raise();
    }
}

void TfMain::ShowRichText(const QString& extension, const QString& fileName, const QString& folder,
                          const QString& title, const QStringList* lines)
{
    // An open rich-text window must first pass CheckFileSave; if it returns false, the shown text
    // stays as it is.
    auto* editor = qobject_cast<TfRichTextWindow*>(GetPtrToForm(kRichTextViewKey));
    if (editor && !editor->editor()->CheckFileSave())
        return; // the user keeps the text shown now
    const bool fresh = !editor;
    if (fresh)
        editor = new TfRichTextWindow;
    // A window created here is registered only after showText succeeds. If showText throws Error,
    // a fresh window is deleted unregistered, while an existing one stays open; in both cases the
    // message is shown.
    try {
        editor->showText(extension, fileName, folder, title, lines);
    } catch (const Error& e) {
        if (fresh)
            delete editor;
        prompter().error(e.message());
        return;
    }
    if (fresh)
        addChildWindow(kRichTextViewKey, editor);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(editor->parentWidget())) {
        sub->show();
        m_mdi->setActiveSubWindow(sub);
        sub->raise();
    }
}

// Modal and on the stack, so the database reference must stay valid only until showModal returns.
void TfMain::ShowIBSQLUnitab(db::Database& database, const QString& table, const QString& sql)
{
    TfUnitabIBEditor editor(this);
    editor.DB = &database;
    editor.sql = sql;
    editor.Tabname = table;
    editor.username = m_state.CurrentUser;
    editor.setLayoutStore(&m_context->layouts());
    FormScale(editor);
    editor.showModal();
}

// Needs the temp-database module and a plain table name. An empty title becomes "Tabelle: " plus
// the table name. When the universal table window exists, it receives the extra prints and export
// folder and shows the table. Otherwise a read-only view opens, and a missing table leads to
// NixFound.
void TfMain::ShowUnitab7_ADBTab(const QString& table, const QList<AppContext::TablePrint>& prints, const QString& title)
{
    if (!m_modules.temp || !plainTableName(table))
        return;
    const QString caption = title.isEmpty() ? QStringLiteral("Tabelle: ") + table : title;
    if (TfUniTab2* uniTab = m_modules.uniTab) {
        uniTab->setExtraPrints(prints);
        uniTab->g_exportpath = ExportDir();
        uniTab->sTitel = caption;
        uniTab->ShowTMPUnitab2(table);
        return;
    }
    // Without the universal table window (a main window alone): the table, read-only.
    try {
        if (!m_modules.temp->tableExists(table)) {
            NixFound();
            return;
        }
        TfTableView view(caption, this);
        FormScale(view);
        view.showTempTable(*m_modules.temp, table, m_state.CurrentUser);
        view.exec();
    } catch (const std::exception&) {
        // A table view that cannot open shows nothing.
    }
}

// kind "" picks the main database, "O" the objects database, and "F" the bookkeeping database if
// it is connected. Any other kind, or a database that is not connected, returns at once.
void TfMain::OpenSQL(const QString& kind)
{
    db::Database* database = nullptr;
    if (kind.isEmpty() && m_modules.dm)
        database = &m_modules.dm->IB();
    else if (kind == QLatin1String("O") && m_modules.dm)
        database = &m_modules.dm->ODB();
    else if (kind == QLatin1String("F") && m_modules.bookkeeping && m_modules.bookkeeping->FB().isConnected())
        database = &m_modules.bookkeeping->FB();
    if (!database || !database->isConnected())
        return;
    const std::optional<QString> file = prompter().chooseOpenFile(
        QStringLiteral("Abfrage öffnen"), m_state.paths.SQLPath,
        QStringLiteral("SQL-Dateien (*.SQL *.sql);;Textdateien (*.txt);;Alle Dateien (*)"));
    if (!file || file->isEmpty())
        return;
    QFile source(*file);
    if (!source.open(QIODevice::ReadOnly)) {
        prompter().error(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(*file));
        return;
    }
    // The file is read as UTF-8. If the query does not complete inside runGuarded, data stays
    // empty and no view opens.
    const QString text = QString::fromUtf8(source.readAll());
    std::optional<RecordData> data;
    runGuarded([&] { data = RunSelectQuery(*database, text); });
    if (!data)
        return;
    TfTableView view(QFileInfo(*file).fileName(), this);
    FormScale(view);
    view.showData(std::move(*data));
    view.exec();
}

// Returns an empty string without a data module, or when the status selection sets nothing.
QString TfMain::Get_StatusList()
{
    if (!m_modules.dm)
        return {};
    QString letters;
    runGuarded([&] { letters = TfStatusSelect::choose(m_modules.dm->IB(), this); });
    return letters;
}

void TfMain::CloseClientDatasets(QObject* owner)
{
    qel::CloseClientDatasets(owner);
}

} // namespace qel
