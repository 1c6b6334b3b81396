#pragma once

#include <QString>
#include <QWidget>

class QAction;
class QActionGroup;
class QFontComboBox;
class QLabel;
class QSpinBox;
class QStatusBar;
class QTextCharFormat;
class QTextEdit;
class QToolBar;

namespace qel {

class RecordSet;
class RtfRuler;

// The rich-text editor frame that windows embed to edit formatted text: a tool bar with file,
// clipboard and formatting commands, a ruler with the paragraph's indents, the editor and a
// status bar with the cursor position and the modified mark. The text is kept as rich text
// (RTF) in a file or in a text column of a dataset; switched to plain text it edits and
// stores plain text. Questions and file choosers go through the program's prompter.
class TfrmRTEditor : public QWidget {
    Q_OBJECT
public:
    explicit TfrmRTEditor(QWidget* parent = nullptr);
    ~TfrmRTEditor() override;

    QTextEdit* Editor() const { return m_editor; }
    RtfRuler* Ruler() const { return m_ruler; }
    QToolBar* ToolBar() const { return m_toolBar; }
    QStatusBar* StatusBar() const { return m_status; }

    // Rich text (default) or plain text: plain turns the formatting commands off and reads and
    // writes the text as it stands.
    void setPlainText(bool plain);
    bool isPlainText() const { return m_plain; }

    // The field's text into the editor (rich text; a text that is not one shows as it is).
    void LoadFieldContent(const RecordSet& set, const QString& field);
    // The editor's text into the field of the row being edited (the caller posts it).
    void SaveFieldContent(RecordSet& set, const QString& field) const;
    // The editor's text as it would be stored, and loading such a text.
    QString content() const;
    void setContent(const QString& text);

    // Presets of the file dialogs: default extension, file name, filter ("Name (*.X);;..."),
    // folder of the save dialog.
    void SetFileData(const QString& defaultExtension, const QString& fileName, const QString& filter,
                     const QString& folder);
    // Loads a file (RTF by its content, other files as plain text) and makes it current.
    // Throws qel::Error when it cannot be read.
    void LoadFile(const QString& fileName);
    // Saves to the current file; an untitled text goes to FileSaveAs. False when not saved.
    bool FileSave();
    // Asks a file name (an existing file asks before it is overwritten) and saves.
    bool FileSaveAs();
    // A modified text asks whether to save it first; false when the user cancelled.
    bool CheckFileSave();
    // The tool bar, ruler and status bar follow the cursor.
    void SelectionChange();

    QString fileName() const { return m_fileName; }
    bool isUntitled() const;
    bool isModified() const;
    bool isFileWork() const { return m_fileWork; }

    // The commands, for hosts and tests.
    QAction* action(const QString& name) const;
    QFontComboBox* fontBox() const { return m_fontBox; }
    QSpinBox* sizeBox() const { return m_sizeBox; }

public slots:
    void FileNew();
    void FileOpen();
    void FilePrint();
    void ToggleBold(bool on);
    void ToggleItalic(bool on);
    void ToggleUnderline(bool on);
    void SetAlignment(Qt::Alignment alignment);
    void ToggleBullets(bool on);
    void SetFontSize(int points);
    void SetFontFamily(const QString& family);
    void ChooseFont();

signals:
    // "<file name> - <program>", whenever the file name changes.
    void captionChanged(const QString& caption);

protected:
    bool event(QEvent* event) override;

private:
    void buildUi();
    QAction* addAction(QToolBar* bar, const QString& name, const QString& text, const QString& hint,
                       const char* icon = nullptr);
    void mergeFormat(const QTextCharFormat& format);
    void applyRulerIndents();
    void setFileName(const QString& fileName);
    bool writeFile(const QString& path);
    void updateModified();
    void updateCursorPosition();
    void updateActionsEnabled();

    QToolBar* m_toolBar = nullptr;
    QTextEdit* m_editor = nullptr;
    RtfRuler* m_ruler = nullptr;
    QStatusBar* m_status = nullptr;
    QLabel* m_position = nullptr;
    QLabel* m_modified = nullptr;
    QFontComboBox* m_fontBox = nullptr;
    QSpinBox* m_sizeBox = nullptr;
    QActionGroup* m_alignments = nullptr;

    QString m_fileName;
    QString m_defaultExtension = QStringLiteral("RTF");
    QString m_filter;
    QString m_folder;
    bool m_plain = false;
    bool m_updating = false;  // the tool bar follows the selection: formatting does nothing
    bool m_fileWork = false;
};

} // namespace qel
