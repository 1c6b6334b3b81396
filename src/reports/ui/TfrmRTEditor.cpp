/*
 * A rich-text and plain-text editor frame over a QTextEdit, with two tool bars, a ruler and a
 * status bar. Content comes in through setContent() (LoadFieldContent for record fields) or
 * LoadFile(). It goes out through content() (SaveFieldContent) or writeFile() via FileSave and
 * FileSaveAs, and rich text passes through the RTF reader and writer. SelectionChange() copies the
 * format under the cursor into the buttons, boxes and ruler while m_updating is set. mergeFormat,
 * SetAlignment and ToggleBullets ignore calls during that time, so the sync does not write formats
 * back. m_plain switches the editor to plain text and disables the formatting controls.
 */
#include "reports/ui/TfrmRTEditor.h"

#include "reports/ui/RtfRuler.h"

#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/grid/TableExport.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/richtext/RtfCodePage.h"
#include "foundation/richtext/RtfReader.h"
#include "foundation/richtext/RtfWriter.h"
#include "reports/PrinterOutput.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStringDecoder>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

namespace qel {

namespace {

// Name of a text that has no file; isUntitled treats it like an empty name, so FileSave goes to
// FileSaveAs.
const QString kUntitled = QStringLiteral("Untitled");

// Text files are read as UTF-8 when they are, else as Windows-1252 (older Windows editors).
QString decodeTextFile(const QByteArray& bytes)
{
    // The decoder flags any invalid UTF-8 sequence; then the whole byte array is decoded again as
    // Windows-1252. Pure ASCII passes as UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return richtext::decodeCodePage(bytes, richtext::kWindows1252);
}

bool isTextFileName(const QString& path)
{
    // The suffix is compared ignoring case, so "brief.txt" and "BRIEF.TXT" both count. writeFile
    // uses this to write plain text to such names even in rich mode.
    return QFileInfo(path).suffix().compare(QStringLiteral("TXT"), Qt::CaseInsensitive) == 0;
}

} // namespace

TfrmRTEditor::TfrmRTEditor(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmRTEditor"));
    // Used by the open and save dialogs unless SetFileData supplies another.
    m_filter = QStringLiteral("Rich Text Files (*.RTF *.rtf);;Text Files (*.TXT *.txt)");
    buildUi();
    // With the application font as default, SelectionChange can show its size when a character
    // format carries none.
    m_editor->document()->setDefaultFont(QApplication::font());
    setFileName(kUntitled);
    updateModified();
    SelectionChange();
}

TfrmRTEditor::~TfrmRTEditor() = default;

QAction* TfrmRTEditor::addAction(QToolBar* bar, const QString& name, const QString& text, const QString& hint,
                                 const char* icon)
{
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    // Without a hint the tooltip is the text minus its '&' mnemonic, so "&Kopieren" gives
    // "Kopieren". The status tip copies it, and event() shows it in the status bar.
    action->setToolTip(hint.isEmpty() ? QString(text).remove(u'&') : hint);
    action->setStatusTip(action->toolTip());
    // A theme icon is set only when a name is passed; the calls in buildUi pass none and set
    // standard icons on the file actions themselves.
    if (icon)
        action->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
    bar->addAction(action);
    return action;
}

void TfrmRTEditor::buildUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    // Text-only buttons show the labels, not the icons set below.
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QStyle* s = style();
    auto* fileNew = addAction(m_toolBar, QStringLiteral("FileNew"), QStringLiteral("&Neu"),
                              QStringLiteral("Erzeugt eine neu Datei"));
    fileNew->setIcon(s->standardIcon(QStyle::SP_FileIcon));
    auto* fileOpen = addAction(m_toolBar, QStringLiteral("FileOpen"), QStringLiteral("&Öffnen..."),
                               QStringLiteral("Öffnet eine bestehende Datei"));
    fileOpen->setIcon(s->standardIcon(QStyle::SP_DialogOpenButton));
    auto* fileSave = addAction(m_toolBar, QStringLiteral("FileSave"), QStringLiteral("&Speichern"),
                               QStringLiteral("Speichert die Datei"));
    fileSave->setIcon(s->standardIcon(QStyle::SP_DialogSaveButton));
    auto* fileSaveAs = addAction(m_toolBar, QStringLiteral("FileSaveAs"), QStringLiteral("Speichern &unter..."),
                                 QStringLiteral("Speichert die Datei unter einen neuen Namen"));
    auto* filePrint = addAction(m_toolBar, QStringLiteral("FilePrint"), QStringLiteral("&Drucken"),
                                QStringLiteral("Druckt die Datei"));
    m_toolBar->addSeparator();
    auto* cut = addAction(m_toolBar, QStringLiteral("EditCut"), QStringLiteral("&Ausschneiden"), {});
    auto* copy = addAction(m_toolBar, QStringLiteral("EditCopy"), QStringLiteral("&Kopieren"), {});
    auto* paste = addAction(m_toolBar, QStringLiteral("EditPaste"), QStringLiteral("&Einfügen"), {});
    auto* undo = addAction(m_toolBar, QStringLiteral("EditUndo"), QStringLiteral("&Zurück"), {});
    // The formatting commands get a row of their own, so a narrow host still shows them all.
    auto* formatBar = new QToolBar(this);
    formatBar->setObjectName(QStringLiteral("FormatBar"));
    formatBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* font = addAction(formatBar, QStringLiteral("FormatFont"), QStringLiteral("&Zeichensatz..."), {});

    m_fontBox = new QFontComboBox(formatBar);
    m_fontBox->setObjectName(QStringLiteral("FontName"));
    m_fontBox->setToolTip(QStringLiteral("Schriftart"));
    formatBar->addWidget(m_fontBox);
    m_sizeBox = new QSpinBox(formatBar);
    m_sizeBox->setObjectName(QStringLiteral("FontSize"));
    m_sizeBox->setToolTip(QStringLiteral("Schriftgröße"));
    // The size box stays within 1..1638, so SetFontSize gets no value below 1 from it.
    m_sizeBox->setRange(1, 1638);
    m_sizeBox->setValue(10);
    formatBar->addWidget(m_sizeBox);

    auto toggle = [this, formatBar](const QString& name, const QString& shortText, const QString& text) {
        // The long text is both label and hint.
        QAction* action = addAction(formatBar, name, text, text);
        // The short text ("F", "K", "U", "Links" and so on) is what a tool bar button shows for
        // the action.
        action->setIconText(shortText);
        action->setCheckable(true);
        return action;
    };
    QAction* bold = toggle(QStringLiteral("Bold"), QStringLiteral("F"), QStringLiteral("Fett"));
    QAction* italic = toggle(QStringLiteral("Italic"), QStringLiteral("K"), QStringLiteral("Kursiv"));
    QAction* underline = toggle(QStringLiteral("Underline"), QStringLiteral("U"), QStringLiteral("Unterstrichen"));
    // Each format button is labelled in its own style, e.g. "F" in bold, starting from the
    // action's current font.
    QFont boldFont = font->font();
    boldFont.setBold(true);
    bold->setFont(boldFont);
    QFont italicFont = font->font();
    italicFont.setItalic(true);
    italic->setFont(italicFont);
    QFont underlineFont = font->font();
    underlineFont.setUnderline(true);
    underline->setFont(underlineFont);
    formatBar->addSeparator();
    // The group is exclusive, so checking one alignment unchecks the other two.
    m_alignments = new QActionGroup(this);
    QAction* left = toggle(QStringLiteral("AlignLeft"), QStringLiteral("Links"), QStringLiteral("Linksbündig"));
    QAction* center = toggle(QStringLiteral("AlignCenter"), QStringLiteral("Mitte"), QStringLiteral("Zentriert"));
    QAction* right = toggle(QStringLiteral("AlignRight"), QStringLiteral("Rechts"), QStringLiteral("Rechtsbündig"));
    for (QAction* a : {left, center, right})
        m_alignments->addAction(a);
    QAction* bullets = toggle(QStringLiteral("Bullets"), QStringLiteral("•"), QStringLiteral("Aufzählung"));
    layout->addWidget(m_toolBar);
    layout->addWidget(formatBar);

    m_ruler = new RtfRuler(this);
    layout->addWidget(m_ruler);

    m_editor = new QTextEdit(this);
    m_editor->setObjectName(QStringLiteral("Editor"));
    m_editor->setTabChangesFocus(false);
    layout->addWidget(m_editor, 1);

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar"));
    m_status->setSizeGripEnabled(false);
    m_position = new QLabel(m_status);
    m_position->setObjectName(QStringLiteral("PositionPanel"));
    m_position->setMinimumWidth(180);
    m_modified = new QLabel(m_status);
    m_modified->setObjectName(QStringLiteral("ModifiedPanel"));
    m_status->addWidget(m_position);
    m_status->addWidget(m_modified, 1);
    layout->addWidget(m_status);

    connect(fileNew, &QAction::triggered, this, &TfrmRTEditor::FileNew);
    connect(fileOpen, &QAction::triggered, this, &TfrmRTEditor::FileOpen);
    // The lambdas drop the bool FileSave and FileSaveAs return.
    connect(fileSave, &QAction::triggered, this, [this] { FileSave(); });
    connect(fileSaveAs, &QAction::triggered, this, [this] { FileSaveAs(); });
    connect(filePrint, &QAction::triggered, this, &TfrmRTEditor::FilePrint);
    connect(cut, &QAction::triggered, m_editor, &QTextEdit::cut);
    connect(copy, &QAction::triggered, m_editor, &QTextEdit::copy);
    connect(paste, &QAction::triggered, m_editor, &QTextEdit::paste);
    connect(undo, &QAction::triggered, m_editor, &QTextEdit::undo);
    connect(font, &QAction::triggered, this, &TfrmRTEditor::ChooseFont);
    // toggled also fires when SelectionChange sets the check state; mergeFormat then returns early
    // because m_updating is set.
    connect(bold, &QAction::toggled, this, &TfrmRTEditor::ToggleBold);
    connect(italic, &QAction::toggled, this, &TfrmRTEditor::ToggleItalic);
    connect(underline, &QAction::toggled, this, &TfrmRTEditor::ToggleUnderline);
    // Alignment reacts only to triggered, i.e. user clicks, not to setChecked.
    connect(left, &QAction::triggered, this, [this] { SetAlignment(Qt::AlignLeft); });
    connect(center, &QAction::triggered, this, [this] { SetAlignment(Qt::AlignHCenter); });
    connect(right, &QAction::triggered, this, [this] { SetAlignment(Qt::AlignRight); });
    connect(bullets, &QAction::toggled, this, &TfrmRTEditor::ToggleBullets);
    // setValue in SelectionChange fires this too; the m_updating guard in mergeFormat keeps it
    // from changing the text.
    connect(m_sizeBox, &QSpinBox::valueChanged, this, &TfrmRTEditor::SetFontSize);
    connect(m_fontBox, &QFontComboBox::currentFontChanged, this,
            [this](const QFont& f) { SetFontFamily(f.family()); });
    connect(m_ruler, &RtfRuler::indentsChanged, this, [this] { applyRulerIndents(); });
    connect(m_editor, &QTextEdit::cursorPositionChanged, this, &TfrmRTEditor::SelectionChange);
    connect(m_editor, &QTextEdit::currentCharFormatChanged, this, [this] { SelectionChange(); });
    connect(m_editor->document(), &QTextDocument::modificationChanged, this, [this] { updateModified(); });
}

QAction* TfrmRTEditor::action(const QString& name) const
{
    // Only direct children are searched, where every action made in buildUi lives; lookup is by
    // object name.
    return findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

// --- Mode and content ----------------------------------------------------------------------------

void TfrmRTEditor::setPlainText(bool plain)
{
    // Asking for the current mode changes nothing, neither text nor modified flag.
    if (plain == m_plain)
        return;
    const bool modified = isModified();
    // The text is taken before the switch. Going to plain drops all formatting and restores the
    // modified flag that setPlainText would lose. Going back to rich keeps the text as it is and
    // only accepts rich pastes again.
    const QString text = m_editor->toPlainText();
    m_plain = plain;
    m_editor->setAcceptRichText(!plain);
    if (plain) {
        m_editor->setPlainText(text);
        m_editor->document()->setModified(modified);
    }
    updateActionsEnabled();
    SelectionChange();
}

void TfrmRTEditor::updateActionsEnabled()
{
    // A name with no matching action is skipped.
    for (const char* name : {"FormatFont", "Bold", "Italic", "Underline", "AlignLeft", "AlignCenter", "AlignRight",
                             "Bullets"})
        if (QAction* a = action(QString::fromLatin1(name)))
            a->setEnabled(!m_plain);
    m_fontBox->setEnabled(!m_plain);
    m_sizeBox->setEnabled(!m_plain);
    m_ruler->setEnabled(!m_plain);
}

QString TfrmRTEditor::content() const
{
    // In plain mode the raw text is returned, which is empty for an empty editor.
    if (m_plain)
        return m_editor->toPlainText();
    // An emptied text is stored as nothing, not as a rich text without characters.
    if (m_editor->document()->isEmpty())
        return {};
    return richtext::writeRtf(*m_editor->document());
}

void TfrmRTEditor::setContent(const QString& text)
{
    // Switching undo off and on drops the undo history, so "Zurück" cannot undo the loading.
    m_editor->setUndoRedoEnabled(false);
    if (m_plain)
        m_editor->setPlainText(text);
    else
        richtext::readRtf(text, *m_editor->document());
    m_editor->setUndoRedoEnabled(true);
    m_editor->moveCursor(QTextCursor::Start);
    // Freshly set content counts as unchanged, so CheckFileSave does not ask about it.
    m_editor->document()->setModified(false);
    SelectionChange();
}

void TfrmRTEditor::LoadFieldContent(const RecordSet& set, const QString& field)
{
    m_fontBox->setFontFilters(QFontComboBox::AllFonts);
    setContent(set.value(field).toString());
    m_fileWork = false;
}

void TfrmRTEditor::SaveFieldContent(RecordSet& set, const QString& field) const
{
    const QString text = content();
    // Empty content is stored as an empty Value, e.g. a rich text the user cleared (content()
    // returns nothing for it).
    set.setValue(field, text.isEmpty() ? Value() : Value(text));
}

// --- Files ---------------------------------------------------------------------------------------

void TfrmRTEditor::SetFileData(const QString& defaultExtension, const QString& fileName, const QString& filter,
                               const QString& folder)
{
    m_defaultExtension = defaultExtension;
    // An empty name or filter keeps the current one, while the folder is always replaced, even by
    // an empty string.
    if (!fileName.isEmpty())
        setFileName(fileName);
    if (!filter.isEmpty())
        m_filter = filter;
    m_folder = folder;
}

bool TfrmRTEditor::isUntitled() const
{
    return m_fileName.isEmpty() || m_fileName == kUntitled;
}

bool TfrmRTEditor::isModified() const
{
    return m_editor->document()->isModified();
}

void TfrmRTEditor::setFileName(const QString& fileName)
{
    m_fileName = fileName;
    // The caption is the bare file name plus the application name, e.g. "Brief.rtf - " followed by
    // it. It is also emitted for the host.
    const QString caption = QStringLiteral("%1 - %2").arg(QFileInfo(fileName).fileName(), QApplication::applicationName());
    setWindowTitle(caption);
    emit captionChanged(caption);
}

void TfrmRTEditor::LoadFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(QDir::toNativeSeparators(fileName)));
    const QByteArray bytes = file.readAll();
    m_editor->setUndoRedoEnabled(false);
    // RTF is recognised only by a leading "{\rtf". Rich mode reads it through the RTF reader from
    // Latin-1; plain mode shows the RTF source as text. Everything else is decoded as UTF-8 or
    // Windows-1252.
    if (!m_plain && bytes.startsWith("{\\rtf"))
        richtext::readRtf(QString::fromLatin1(bytes), *m_editor->document());
    else if (m_plain)
        m_editor->setPlainText(bytes.startsWith("{\\rtf") ? QString::fromLatin1(bytes) : decodeTextFile(bytes));
    else
        m_editor->setPlainText(decodeTextFile(bytes));
    m_editor->setUndoRedoEnabled(true);
    setFileName(fileName);
    m_editor->setFocus();
    m_editor->moveCursor(QTextCursor::Start);
    // A freshly loaded file counts as unchanged.
    m_editor->document()->setModified(false);
    m_fileWork = true;
    SelectionChange();
}

bool TfrmRTEditor::writeFile(const QString& path)
{
    try {
        // Plain mode, or a ".txt" target, writes UTF-8 plain text, so saving a rich text under a
        // .txt name drops its formatting. Otherwise the RTF writer's output goes out as Latin-1.
        const QByteArray bytes = (m_plain || isTextFileName(path))
                                     ? m_editor->toPlainText().toUtf8()
                                     : richtext::writeRtf(*m_editor->document()).toLatin1();
        // The lambda writes to the path it is handed and throws on a failed open, short write or
        // failed flush; the catch below turns that into an error box.
        writeFileAtomically(path, [&bytes, &path](const QString& temp) {
            QFile file(temp);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
                throw Error(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.")
                                .arg(QDir::toNativeSeparators(path)));
        });
    } catch (const Error& e) {
        prompter().error(e.message());
        // On false the modified flag stays set, so FileSave and CheckFileSave report the failure
        // onward.
        return false;
    }
    return true;
}

bool TfrmRTEditor::FileSave()
{
    if (isUntitled())
        return FileSaveAs();
    if (!writeFile(m_fileName))
        return false;
    m_editor->document()->setModified(false);
    return true;
}

bool TfrmRTEditor::FileSaveAs()
{
    const QString suggested =
        QDir(m_folder).filePath(isUntitled() ? QStringLiteral("*.") + m_defaultExtension : QFileInfo(m_fileName).fileName());
    const std::optional<QString> chosen =
        prompter().chooseSaveFile(QStringLiteral("Speichern unter"), suggested, m_filter);
    if (!chosen || chosen->isEmpty())
        return false;
    QString path = *chosen;
    // The extension is added only to a name with no suffix and only when a default exists: "Brief"
    // becomes "Brief.RTF", "Brief.txt" stays as it is.
    const bool extended = QFileInfo(path).suffix().isEmpty() && !m_defaultExtension.isEmpty();
    if (extended)
        path += u'.' + m_defaultExtension;
    // The file chooser has asked about the name it was given; a name the extension completed
    // is asked about here.
    if (extended && QFileInfo::exists(path)
        && prompter().askYesNoCancel(QStringLiteral("OK für Überschreiben %1").arg(QDir::toNativeSeparators(path)))
               != Prompter::Answer::Yes)
        return false;
    if (!writeFile(path))
        return false;
    setFileName(path);
    // The next dialog starts in the folder of the last save.
    m_folder = QFileInfo(path).absolutePath();
    m_editor->document()->setModified(false);
    return true;
}

bool TfrmRTEditor::CheckFileSave()
{
    // Unchanged text goes ahead without asking.
    if (!isModified())
        return true;
    // Yes goes ahead only if the save succeeds, No goes ahead without saving, and Cancel or any
    // other answer stops the caller.
    switch (prompter().askYesNoCancel(QStringLiteral("Änderungen speichern unter %1?").arg(m_fileName))) {
    case Prompter::Answer::Yes: return FileSave();
    case Prompter::Answer::No: return true;
    default: return false;
    }
}

void TfrmRTEditor::FileNew()
{
    // Unsaved text is not thrown away without asking.
    if (!CheckFileSave())
        return;
    setFileName(kUntitled);
    m_editor->clear();
    m_editor->document()->setModified(false);
    m_fileWork = false;
    SelectionChange();
}

void TfrmRTEditor::FileOpen()
{
    if (!CheckFileSave())
        return;
    // The dialog starts in m_folder with no name proposed.
    const std::optional<QString> chosen = prompter().chooseOpenFile(QStringLiteral("Öffnen"), m_folder, m_filter);
    if (!chosen || chosen->isEmpty())
        return;
    try {
        LoadFile(*chosen);
        // The folder is remembered only after a successful load.
        m_folder = QFileInfo(*chosen).absolutePath();
    } catch (const Error& e) {
        prompter().error(e.message());
    }
}

void TfrmRTEditor::FilePrint()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    printer.setDocName(m_fileName);
    try {
        // An error while preparing the output aborts the print with a message.
        reports::PrepareOutputFile(printer);
    } catch (const Error& e) {
        prompter().error(e.message());
        return;
    }
    m_editor->document()->print(&printer);
}

// --- Formatting ----------------------------------------------------------------------------------

void TfrmRTEditor::mergeFormat(const QTextCharFormat& format)
{
    // During SelectionChange, or in plain mode, no format is applied.
    if (m_updating || m_plain)
        return;
    // On the selection when there is one, else on what is typed next.
    m_editor->mergeCurrentCharFormat(format);
}

void TfrmRTEditor::ToggleBold(bool on)
{
    QTextCharFormat format;
    // Unchecking sets normal weight, which also replaces a semi-bold weight.
    format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeFormat(format);
}

void TfrmRTEditor::ToggleItalic(bool on)
{
    QTextCharFormat format;
    format.setFontItalic(on);
    mergeFormat(format);
}

void TfrmRTEditor::ToggleUnderline(bool on)
{
    QTextCharFormat format;
    format.setFontUnderline(on);
    mergeFormat(format);
}

void TfrmRTEditor::SetFontSize(int points)
{
    // Zero or negative sizes are ignored.
    if (points <= 0)
        return;
    QTextCharFormat format;
    format.setFontPointSize(points);
    mergeFormat(format);
}

void TfrmRTEditor::SetFontFamily(const QString& family)
{
    // An empty family is ignored.
    if (family.isEmpty())
        return;
    QTextCharFormat format;
    format.setFontFamilies(QStringList{family});
    mergeFormat(format);
}

void TfrmRTEditor::ChooseFont()
{
    if (m_plain)
        return;
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, m_editor->currentFont(), this);
    if (!ok)
        return;
    QTextCharFormat format;
    format.setFont(chosen);
    mergeFormat(format);
    // The font dialog bypasses the boxes and buttons, so they are brought into line with the
    // chosen font here.
    SelectionChange();
}

void TfrmRTEditor::SetAlignment(Qt::Alignment alignment)
{
    if (m_updating || m_plain)
        return;
    m_editor->setAlignment(alignment);
    SelectionChange();
}

void TfrmRTEditor::ToggleBullets(bool on)
{
    if (m_updating || m_plain)
        return;
    QTextCursor cursor = m_editor->textCursor();
    // The edit block makes the list change a single undo step.
    cursor.beginEditBlock();
    if (on) {
        // A list is created only when the paragraph is not in one already, so repeated toggles do
        // not nest lists.
        if (!cursor.currentList())
            cursor.createList(QTextListFormat::ListDisc);
    } else if (QTextList* list = cursor.currentList()) {
        QTextBlock block = cursor.block();
        // After leaving the list the paragraph's indent is set to 0, so it returns to the left
        // edge.
        list->remove(block);
        QTextBlockFormat format = cursor.blockFormat();
        format.setIndent(0);
        cursor.setBlockFormat(format);
    }
    cursor.endEditBlock();
    SelectionChange();
}

void TfrmRTEditor::applyRulerIndents()
{
    if (m_plain)
        return;
    const RtfRuler::Indents indents = m_ruler->indents();
    QTextBlockFormat format;
    // The ruler's values become the left margin, first-line indent and right margin. Merging keeps
    // the paragraphs' other properties, such as alignment.
    format.setLeftMargin(indents.left);
    format.setTextIndent(indents.firstLine);
    format.setRightMargin(indents.right);
    QTextCursor cursor = m_editor->textCursor();
    cursor.mergeBlockFormat(format);
    m_editor->setTextCursor(cursor);
}

// --- Following the cursor ------------------------------------------------------------------------

void TfrmRTEditor::SelectionChange()
{
    // m_updating stays set until the end, so the toggled, valueChanged and font signals that the
    // setters below fire do not write formats back.
    m_updating = true;
    const QTextCharFormat format = m_editor->currentCharFormat();
    const QTextBlockFormat block = m_editor->textCursor().blockFormat();
    m_ruler->setIndents({block.leftMargin(), block.textIndent(), block.rightMargin()});
    // DemiBold or heavier counts as bold: weight 600 checks "F", Medium (500) does not.
    action(QStringLiteral("Bold"))->setChecked(format.fontWeight() >= QFont::DemiBold);
    action(QStringLiteral("Italic"))->setChecked(format.fontItalic());
    action(QStringLiteral("Underline"))->setChecked(format.fontUnderline());
    action(QStringLiteral("Bullets"))->setChecked(m_editor->textCursor().currentList() != nullptr);
    const QFont font = format.font();
    // Without an explicit point size the document's default size is shown. A size still not
    // positive, as with pixel-sized fonts, leaves the box as it was.
    const qreal points = format.fontPointSize() > 0 ? format.fontPointSize() : m_editor->document()->defaultFont().pointSizeF();
    if (points > 0)
        m_sizeBox->setValue(qRound(points));
    m_fontBox->setCurrentFont(font);
    // Only horizontal bits count. Justified text matches neither test and shows as "Links".
    const Qt::Alignment alignment = m_editor->alignment() & Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignHCenter)
        action(QStringLiteral("AlignCenter"))->setChecked(true);
    else if (alignment & Qt::AlignRight)
        action(QStringLiteral("AlignRight"))->setChecked(true);
    else
        action(QStringLiteral("AlignLeft"))->setChecked(true);
    updateCursorPosition();
    // No early return lies between setting and clearing the flag.
    m_updating = false;
}

void TfrmRTEditor::updateCursorPosition()
{
    const QTextCursor cursor = m_editor->textCursor();
    // An empty document shows a blank position panel.
    if (m_editor->document()->isEmpty()) {
        m_position->clear();
        return;
    }
    // Both numbers count from 1: the cursor at the start shows "Zeile:   1   Spalte:   1".
    m_position->setText(QString::asprintf("Zeile: %3d   Spalte: %3d", cursor.blockNumber() + 1,
                                          cursor.positionInBlock() + 1));
}

void TfrmRTEditor::updateModified()
{
    m_modified->setText(isModified() ? QStringLiteral("Modified") : QString());
}

bool TfrmRTEditor::event(QEvent* event)
{
    // Hints of the tool bar show in the status bar.
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        // An empty tip, sent when the mouse leaves an action, clears the message.
        if (tip.isEmpty())
            m_status->clearMessage();
        else
            m_status->showMessage(tip);
        // The event is consumed here, so it does not travel on to a parent window.
        return true;
    }
    return QWidget::event(event);
}

} // namespace qel
