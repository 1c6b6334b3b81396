#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QAction;
class QPlainTextEdit;

namespace qel {

struct ToolsEnvironment;
namespace db { class Database; }

// "Text bearbeiten": a child window that edits a text file (SQL scripts, the connection file,
// protocols) with open, save and save-as. Shown with the connection file (QEL_DB.INI) it
// masks the database password; saving puts the password back unless the user typed a new
// one, and keeps the file readable by its owner only.
class TfTextEditor : public QWidget {
    Q_OBJECT
public:
    explicit TfTextEditor(QWidget* parent = nullptr);
    ~TfTextEditor() override;

    // Where the window keeps its position and size (window "EDITOR" of the user).
    void setCoordinateStore(db::Database* database, const QString& user);

    // The save dialog's preset: extension ("*" when empty), file name and folder.
    void setFileData(const QString& extension, const QString& fileName, const QString& folder);
    QString extension() const { return m_extension; }
    QString fileName() const { return m_fileName; }
    QString folder() const { return m_folder; }
    // "Dateien (*.<ext>);;alle Dateien (*)"
    QString fileFilter() const;

    // Loads a file and makes it the one saved to. Throws qel::Error when it cannot be read.
    void loadFile(const QString& path);
    // Shows lines (no file behind them until saved under a name).
    void setLines(const QStringList& lines);
    // The text as the editor shows it.
    QString text() const;
    QPlainTextEdit* editor() const { return m_editor; }
    // The file the text is saved to; empty while untitled.
    QString currentFile() const;

public slots:
    // Open through the file chooser.
    void open();
    // Saves to the current file; an untitled text goes to saveAs(). False when not saved.
    bool save();
    bool saveAs();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool writeTo(const QString& path);

    QPlainTextEdit* m_editor = nullptr;
    QString m_extension;
    QString m_fileName;
    QString m_folder;
    QString m_original; // the file as read, for the masked connection file
    QString m_maskedFile; // that file's full name: only it gets its password back when saved
    bool m_masked = false;
    db::Database* m_coordinates = nullptr;
    QString m_user;
};

// "&SQL bearbeiten": an editor for SQL scripts (plain text, extension SQL, the program's
// folder of SQL scripts). The caller puts it into the main window's child windows.
TfTextEditor* CreateSqlEditor(const ToolsEnvironment& env, QWidget* parent = nullptr);

// The program's folder of SQL scripts (the configured one, else SQL/ below the home folder).
QString SqlScriptFolder(const ToolsEnvironment& env);

} // namespace qel
