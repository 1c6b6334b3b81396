#pragma once

#include "shell/tools/ScriptEngine.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qel {

namespace db { class Database; }

// "Skript-Engine": loads or takes an SQL script, checks it ("Validate", "Parse") and runs it
// on the database the table access chose ("Execute"); afterwards, and when the window
// closes, "Commit ausführen?" decides about what ran. "Pause Statements" stops after each
// statement and each error until "Pause" is pressed.
class TfSkriptEngine : public QDialog {
    Q_OBJECT
public:
    // `database` may be null (then Execute refuses); `scriptFolder` is where the file chooser starts.
    TfSkriptEngine(db::Database* database, const QString& scriptFolder, QWidget* parent = nullptr);
    ~TfSkriptEngine() override;

    QLineEdit* fileEdit() const { return m_file; }
    QPlainTextEdit* scriptMemo() const { return m_script; }
    QPlainTextEdit* errorMemo() const { return m_errors; }
    QPlainTextEdit* protocolMemo() const { return m_protocol; }
    QCheckBox* pauseBox() const { return m_pauseBox; }
    QPushButton* pauseButton() const { return m_pauseButton; }

    // How the window waits while paused (tests continue at once); by default until "Pause".
    void setPauseWait(std::function<void()> wait) { m_pauseWait = std::move(wait); }

public slots:
    // Loads the file into the script; a missing one shows "<file> nicht gefunden".
    void loadScript(const QString& file);
    void chooseFile();
    void clearScript();
    // Shows "Valid" or "Invalid"; returns the result.
    bool validate();
    // Fills the protocol and error lists; returns the number of errors.
    int parse();
    // Runs the whole script, then asks about the commit. False when it did not run through.
    bool execute();
    // "Pause": lets a paused run go on.
    void resume();

protected:
    void reject() override;

private:
    void pauseIfChecked();
    void askCommit();

    db::Database* m_database;
    QString m_folder;
    std::unique_ptr<ScriptRunnerSession> m_session;
    std::function<void()> m_pauseWait;
    std::function<void()> m_resume;

    QLineEdit* m_file = nullptr;
    QPlainTextEdit* m_script = nullptr;
    QPlainTextEdit* m_errors = nullptr;
    QPlainTextEdit* m_protocol = nullptr;
    QCheckBox* m_pauseBox = nullptr;
    QPushButton* m_pauseButton = nullptr;
};

} // namespace qel
