/*
 * A window, deleted when closed, that edits one text file with open, save and save-as. m_folder,
 * m_fileName and m_extension name the file and preset the dialogs, and currentFile treats a name
 * containing a wildcard as untitled. When IsConnectionFile recognises the file, loadFile shows a
 * masked copy and keeps the original text and full path. writeTo unmasks only when saving back to
 * that path, writes through a QSaveFile opened with openPrivate and clears the modified flag. The
 * window's geometry is restored when a connected coordinate store is set and is written back on
 * close.
 */
#include "shell/ui/tools/TfTextEditor.h"

#include "shell/tools/ConnectionFileText.h"
#include "shell/tools/ToolsEnvironment.h"

#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/data/UserValues.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/util/PrivateFile.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace qel {

TfTextEditor::TfTextEditor(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fTextEditor"));
    setWindowTitle(QStringLiteral("Text bearbeiten"));
    // Because the widget deletes itself on close, a caller must not use its pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(760, 520);
    auto* tools = new QToolBar(this);
    QStyle* s = style();
    connect(tools->addAction(s->standardIcon(QStyle::SP_DialogOpenButton), QStringLiteral("Öffnen")),
            &QAction::triggered, this, &TfTextEditor::open);
    connect(tools->addAction(s->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Speichern")),
            &QAction::triggered, this, [this] { save(); });
    connect(tools->addAction(QStringLiteral("Speichern unter...")), &QAction::triggered, this, [this] { saveAs(); });
    m_editor = new QPlainTextEdit(this);
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("Monospace"));
    // The TypeWriter hint lets a fixed-pitch font be picked when no family named Monospace exists.
    mono.setStyleHint(QFont::TypeWriter);
    m_editor->setFont(mono);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tools);
    layout->addWidget(m_editor, 1);
}

TfTextEditor::~TfTextEditor() = default;

void TfTextEditor::setCoordinateStore(db::Database* database, const QString& user)
{
    m_coordinates = database;
    m_user = user;
    // The saved position is applied as soon as a connected store is given.
    if (m_coordinates && m_coordinates->isConnected())
        RestoreFormKoord(*m_coordinates, QStringLiteral("EDITOR"), m_user, *this);
}

void TfTextEditor::setFileData(const QString& extension, const QString& fileName, const QString& folder)
{
    m_extension = extension.isEmpty() ? QStringLiteral("*") : extension;
    m_fileName = fileName;
    m_folder = folder;
}

QString TfTextEditor::fileFilter() const
{
    return QStringLiteral("Dateien (*.%1);;alle Dateien (*)").arg(m_extension);
}

QString TfTextEditor::currentFile() const
{
    // A wildcard name such as CreateSqlEditor's "*.SQL" counts as untitled, so the first save goes
    // to saveAs.
    if (m_fileName.isEmpty() || m_fileName.contains(QLatin1Char('*')))
        return {};
    // For example, folder /x and name a.sql give /x/a.sql. An empty folder falls back to the
    // current directory.
    return QDir(m_folder.isEmpty() ? QDir::currentPath() : m_folder).filePath(m_fileName);
}

void TfTextEditor::loadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(path));
    const QString text = QString::fromUtf8(file.readAll());
    const QFileInfo info(path);
    m_folder = info.absolutePath();
    m_fileName = info.fileName();
    // The file's suffix is adopted only when no extension is set. A file without a suffix keeps
    // "*".
    if (m_extension.isEmpty() || m_extension == QLatin1String("*"))
        m_extension = info.suffix().isEmpty() ? QStringLiteral("*") : info.suffix();
    m_masked = IsConnectionFile(path);
    // The unmasked text and the absolute path are kept only for a connection file. Any other file
    // clears both.
    m_original = m_masked ? text : QString();
    m_maskedFile = m_masked ? info.absoluteFilePath() : QString();
    m_editor->setPlainText(m_masked ? MaskConnectionPasswords(text) : text);
    // Freshly loaded text counts as unmodified.
    m_editor->document()->setModified(false);
}

void TfTextEditor::setLines(const QStringList& lines)
{
    // Shown lines drop any masked state, so a later save can never unmask into a file.
    m_masked = false;
    m_original.clear();
    m_maskedFile.clear();
    m_editor->setPlainText(lines.join(QLatin1Char('\n')));
    m_editor->document()->setModified(false);
}

QString TfTextEditor::text() const
{
    return m_editor->toPlainText();
}

void TfTextEditor::open()
{
    const std::optional<QString> file = prompter().chooseOpenFile(QStringLiteral("Öffnen"), m_folder, fileFilter());
    if (!file || file->isEmpty())
        return;
    try {
        loadFile(*file);
    } catch (const Error& e) {
        prompter().error(e.message());
    }
}

bool TfTextEditor::writeTo(const QString& path)
{
    QString content = m_editor->toPlainText();
    // The password comes back only into the connection file it was read from; a copy saved
    // under any other name keeps the mask.
    const bool ownFile = m_masked && QFileInfo(path).absoluteFilePath() == m_maskedFile;
    // Both sides are absolute paths, so a relative name for the same file still matches.
    if (ownFile)
        content = UnmaskConnectionPasswords(content, m_original);
    // What the editor shows (protocols, the connection file with the database password) is
    // the owner's alone.
    QSaveFile file(path);
    // A failure in opening, writing or committing is reported. Without commit, QSaveFile leaves
    // the target file as it was.
    if (!openPrivate(file) || file.write(content.toUtf8()) < 0 || !file.commit()) {
        prompter().error(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(path));
        return false;
    }
    if (ownFile)
        m_original = content;
    m_editor->document()->setModified(false);
    return true;
}

bool TfTextEditor::save()
{
    const QString path = currentFile();
    if (path.isEmpty())
        return saveAs();
    return writeTo(path);
}

bool TfTextEditor::saveAs()
{
    // Without a name the dialog suggests "*." plus the extension, for example *.SQL in the folder.
    const QString suggested = QDir(m_folder).filePath(m_fileName.isEmpty() ? QStringLiteral("*.") + m_extension : m_fileName);
    const std::optional<QString> file = prompter().chooseSaveFile(QStringLiteral("Speichern unter"), suggested, fileFilter());
    if (!file || file->isEmpty())
        return false;
    QString path = *file;
    // For example, "test" with extension SQL becomes test.SQL. With "*" no suffix is added.
    if (QFileInfo(path).suffix().isEmpty() && m_extension != QLatin1String("*"))
        path += QLatin1Char('.') + m_extension;
    if (!writeTo(path))
        return false;
    const QFileInfo info(path);
    // Folder and name change only after a successful write, so a failed save-as keeps the old
    // target.
    m_folder = info.absolutePath();
    m_fileName = info.fileName();
    return true;
}

void TfTextEditor::closeEvent(QCloseEvent* event)
{
    if (m_coordinates && m_coordinates->isConnected())
        WriteFormKoord(*m_coordinates, QStringLiteral("EDITOR"), m_user, *this);
    QWidget::closeEvent(event);
}

QString SqlScriptFolder(const ToolsEnvironment& env)
{
    if (!env.state)
        return {};
    const AppPaths& paths = env.state->paths;
    // The default appends "SQL/" without a separator, so HomeDir has to end with one. For example,
    // /home/u/ gives /home/u/SQL/.
    return paths.SQLPath.isEmpty() ? paths.HomeDir + QStringLiteral("SQL/") : paths.SQLPath;
}

TfTextEditor* CreateSqlEditor(const ToolsEnvironment& env, QWidget* parent)
{
    auto* editor = new TfTextEditor(parent);
    editor->setFileData(QStringLiteral("SQL"), QStringLiteral("*.SQL"), SqlScriptFolder(env));
    // The geometry store is set only when both the data module and the state exist.
    if (env.dm && env.state)
        editor->setCoordinateStore(&env.dm->IB(), env.state->CurrentUser);
    return editor;
}

} // namespace qel
