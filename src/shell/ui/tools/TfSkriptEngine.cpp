/*
 * A modal dialog that holds an SQL script, loaded from a file or typed in, and checks or runs it.
 * Validate reports a single yes or no. Parse sorts each parsed item into either the protocol list
 * or the error list. Execute runs the text through a ScriptRunnerSession that is created on first
 * use and kept for later runs, then asks about the commit. After each item, Parse and Execute call
 * pauseIfChecked, which either calls the injected wait or spins a nested event loop until the
 * Pause button calls resume. Closing asks about the commit once more and then drops the session.
 */
#include "shell/ui/tools/TfSkriptEngine.h"

#include "foundation/core/Error.h"
#include "foundation/db/Database.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel {

TfSkriptEngine::TfSkriptEngine(db::Database* database, const QString& scriptFolder, QWidget* parent)
    : QDialog(parent), m_database(database), m_folder(scriptFolder)
{
    setObjectName(QStringLiteral("fSkriptEngine"));
    setWindowTitle(QStringLiteral("Skript-Engine"));
    resize(900, 640);

    m_file = new QLineEdit(this);
    auto* choose = new QToolButton(this);
    choose->setText(QStringLiteral("..."));
    connect(choose, &QToolButton::clicked, this, &TfSkriptEngine::chooseFile);
    // Enter loads whatever path is typed. A missing file only shows an error and leaves the script
    // as it was.
    connect(m_file, &QLineEdit::returnPressed, this, [this] { loadScript(m_file->text()); });
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Skript-Datei:"), this));
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(choose);

    auto button = [this](const QString& text) { return new QPushButton(text, this); };
    QPushButton* clear = button(QStringLiteral("Skript Leeren"));
    QPushButton* validateButton = button(QStringLiteral("Validate"));
    QPushButton* parseButton = button(QStringLiteral("Parse"));
    QPushButton* executeButton = button(QStringLiteral("Execute"));
    m_pauseBox = new QCheckBox(QStringLiteral("Pause Statements"), this);
    m_pauseButton = button(QStringLiteral("Pause"));
    // The button is enabled only while pauseIfChecked waits in its own event loop.
    m_pauseButton->setEnabled(false);
    QPushButton* close = button(QStringLiteral("Schließen"));
    connect(clear, &QPushButton::clicked, this, &TfSkriptEngine::clearScript);
    connect(validateButton, &QPushButton::clicked, this, [this] { validate(); });
    connect(parseButton, &QPushButton::clicked, this, [this] { parse(); });
    connect(executeButton, &QPushButton::clicked, this, [this] { execute(); });
    connect(m_pauseButton, &QPushButton::clicked, this, &TfSkriptEngine::resume);
    // reject is virtual, so this call reaches the override below, and the close button also asks
    // about the commit.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{clear, validateButton, parseButton, executeButton, m_pauseBox, m_pauseButton})
        buttons->addWidget(w);
    buttons->addStretch(1);
    buttons->addWidget(close);

    // Builds the three text areas. With wrapping off, each script line stays one row.
    auto memo = [this](bool readOnly) {
        auto* m = new QPlainTextEdit(this);
        m->setReadOnly(readOnly);
        m->setLineWrapMode(QPlainTextEdit::NoWrap);
        return m;
    };
    m_script = memo(false);
    m_errors = memo(true);
    m_protocol = memo(true);
    auto* lists = new QSplitter(Qt::Horizontal, this);
    lists->addWidget(m_errors);
    lists->addWidget(m_protocol);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_script);
    split->addWidget(lists);
    // The script gets three parts of the height, and the two lists together get one.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addLayout(buttons);
    layout->addWidget(split, 1);
}

TfSkriptEngine::~TfSkriptEngine() = default;

void TfSkriptEngine::loadScript(const QString& file)
{
    QFile in(file);
    if (!QFile::exists(file) || !in.open(QIODevice::ReadOnly)) {
        prompter().error(file + QStringLiteral(" nicht gefunden"));
        return;
    }
    // The field is set only after the file opened, so it always names the file whose text is
    // shown.
    m_file->setText(file);
    m_script->setPlainText(QString::fromUtf8(in.readAll()));
}

void TfSkriptEngine::chooseFile()
{
    const std::optional<QString> file = prompter().chooseOpenFile(
        QStringLiteral("Skript-Datei"), m_folder, QStringLiteral("SQL Skript (*.SQL *.sql);;alle Dateien (*)"));
    // A cancelled chooser gives no value or an empty one, and then nothing changes.
    if (file && !file->isEmpty())
        loadScript(*file);
}

void TfSkriptEngine::clearScript()
{
    m_script->clear();
}

bool TfSkriptEngine::validate()
{
    const bool valid = ValidateScript(m_script->toPlainText());
    prompter().information(valid ? QStringLiteral("Valid") : QStringLiteral("Invalid"));
    return valid;
}

int TfSkriptEngine::parse()
{
    // Both lists are emptied so that each parse shows only its own results.
    m_errors->clear();
    m_protocol->clear();
    int errors = 0;
    for (const ScriptItem& item : ParseScript(m_script->toPlainText())) {
        if (item.error.isEmpty()) {
            m_protocol->appendPlainText(ProtocolEntry(item));
        } else {
            ++errors;
            // The extra newline leaves an empty line after each error entry, which keeps entries
            // of several lines apart.
            m_errors->appendPlainText(ErrorEntry(item) + item.error + QLatin1Char('\n'));
        }
        // A pause follows every item, including the ones with errors.
        pauseIfChecked();
    }
    // For example, five items of which two carry an error give three protocol lines and a return
    // value of 2.
    return errors;
}

void TfSkriptEngine::pauseIfChecked()
{
    if (!m_pauseBox->isChecked())
        return;
    // An injected wait replaces the event loop completely, and the Pause button stays disabled.
    if (m_pauseWait) {
        m_pauseWait();
        return;
    }
    QEventLoop loop;
    // The lambda refers to the local loop, so m_resume is cleared after exec returns and never
    // outlives it.
    m_resume = [&loop] { loop.quit(); };
    m_pauseButton->setEnabled(true);
    // The nested loop keeps the dialog responsive, so the Pause click can reach resume and quit
    // the loop.
    loop.exec();
    m_pauseButton->setEnabled(false);
    m_resume = nullptr;
}

void TfSkriptEngine::resume()
{
    if (m_resume)
        m_resume();
}

bool TfSkriptEngine::execute()
{
    if (!m_database || !m_database->isConnected()) {
        prompter().error(QStringLiteral("Datenbank nicht zugewiesen oder nicht geöffnet"));
        return false;
    }
    // The session is made once per dialog and reused by later Execute runs until reject resets it.
    if (!m_session)
        m_session = std::make_unique<ScriptRunnerSession>(*m_database);
    m_errors->clear();
    m_protocol->clear();
    bool ok = false;
    {
        // The inner block ends the wait cursor before the error prompt or the commit question
        // appears.
        WaitCursor wait;
        ok = m_session->execute(m_script->toPlainText(), [this](const ScriptItem& item) {
            m_protocol->appendPlainText(ProtocolEntry(item));
            pauseIfChecked();
        });
    }
    if (!ok) {
        const ScriptFailure& f = m_session->failure();
        // The failure is wrapped in a ScriptItem so that ErrorEntry formats it like the parse
        // errors.
        m_errors->appendPlainText(ErrorEntry(ScriptItem{QString(), f.statement, f.line, f.message}) + f.message + QLatin1Char('\n'));
        pauseIfChecked();
        prompter().error(QStringLiteral("Fehler in Zeile %1:\n%2\n\nDie noch nicht bestätigten Änderungen des Skripts "
                                        "wurden zurückgenommen.").arg(f.line).arg(f.message));
        return false;
    }
    // The commit question is asked only after a run that went through.
    askCommit();
    return true;
}

void TfSkriptEngine::askCommit()
{
    // Without a session, either because Execute never ran or reject already reset it, there is
    // nothing to ask.
    if (!m_session)
        return;
    try {
        AskCommit(*m_session);
    } catch (const Error& e) {
        // An error from the commit question is shown, and the dialog stays as it is.
        prompter().error(e.message());
    }
}

void TfSkriptEngine::reject()
{
    // The question has to come while the session still exists, because after the reset there is
    // nothing left to decide about.
    askCommit();
    m_session.reset();
    QDialog::reject();
}

} // namespace qel
