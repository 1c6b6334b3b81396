/*
 * Builds the modal "Datenbanken vergleichen" dialog around an injected Runner that adapts a target
 * database to a master template. CompareDatabasesOK fills the public fields, then activate copies
 * them into the edits and resets the flags before the dialog runs. adapt hands the runner a log
 * callback that filters lines into the result memo and pumps events, then puts the script the
 * runner produced into the script memo. While the runner works, m_busy blocks a second run and any
 * close. The final answer is true only when a run took place and the runner reported success.
 */
#include "shell/ui/DbCompareDialog.h"

#include "foundation/interaction/Prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace qel {

// The runner is moved in; an empty Runner is allowed, and then every adapt counts as a failed run
// because of the m_runner check in adapt.
TfDBCompareDlg::TfDBCompareDlg(Runner runner, bool serverMode, const QString& protocolFile, QWidget* parent)
    : QDialog(parent), m_runner(std::move(runner)), m_serverMode(serverMode)
{
    setWindowTitle(QStringLiteral("Datenbanken vergleichen"));
    resize(760, 560);

    m_target = new QLineEdit;
    m_target->setToolTip(QStringLiteral("Zu prüfende Datenbank"));
    m_master = new QLineEdit;
    m_master->setToolTip(QStringLiteral("Vergleichsdatenbank, Sollstruktur"));
    m_protocolFile = new QLineEdit(protocolFile);
    m_verbose = new QCheckBox(QStringLiteral("Verbose"));
    auto* save = new QPushButton(QStringLiteral("Speichern"));
    connect(save, &QPushButton::clicked, this, &TfDBCompareDlg::saveScript);

    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("Datenbank:"), m_target);
    top->addRow(QStringLiteral("Sollstruktur:"), m_master);
    auto* protocolRow = new QHBoxLayout;
    protocolRow->addWidget(m_protocolFile, 1);
    protocolRow->addWidget(m_verbose);
    protocolRow->addWidget(save);
    top->addRow(QStringLiteral("Protokolldatei:"), protocolRow);

    m_script = new QPlainTextEdit;
    m_script->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_result = new QPlainTextEdit;
    m_result->setReadOnly(true);

    m_adapt = new QPushButton(QStringLiteral("Anpassen"));
    m_adapt->setToolTip(QStringLiteral("Vergleicht zwei Datenbanken und passt sie ggf. an"));
    m_close = new QPushButton(QStringLiteral("&Schließen"));
    connect(m_adapt, &QPushButton::clicked, this, &TfDBCompareDlg::adapt);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_adapt);
    buttons->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(new QLabel(QStringLiteral("Skriptprotokoll:")));
    layout->addWidget(m_script, 2);
    layout->addWidget(new QLabel(QStringLiteral("Ergebnisprotokoll:")));
    layout->addWidget(m_result, 1);
    layout->addLayout(buttons);
}

void TfDBCompareDlg::activate()
{
    if (m_serverMode)
        prompter().information(QStringLiteral("Bei Serverinstallationen prüfen Sie bitte genau die Pfade\n"
                                              "zur Datenbank und zum Template.\n"
                                              "Es können lokale oder serverbezogenen Templates genutzt werden"));
    DB_Mode = DB_Mode.trimmed();
    m_master->setText(MasterFile);
    m_target->setText(TargetFile);
    // Resetting both flags here makes every activation start as if no adaption had run, whatever
    // an earlier run left behind.
    m_angepasst = false;
    m_ran = false;
}

void TfDBCompareDlg::addResult(const QString& line)
{
    m_result->appendPlainText(line);
}

void TfDBCompareDlg::adapt()
{
    // The log callback calls processEvents, so a second click on "Anpassen" can arrive while the
    // runner still works; this flag turns it away.
    if (m_busy)
        return;
    m_busy = true;
    m_close->setEnabled(false);
    m_adapt->setEnabled(false);
    m_result->clear();
    m_script->clear();

    structure::StructureCallbacks log;
    // Besides the angle-bracket lines, lines starting with "Fehler" always show; with "Verbose"
    // checked every line shows.
    log.log = [this](const QString& line) {
        // Result lines in angle brackets always show; the rest only with "Verbose".
        if (m_verbose->isChecked() || line.startsWith(QLatin1Char('<')) || line.startsWith(QStringLiteral("Fehler")))
            addResult(line);
        // Repaints the memos between runner steps; it is also why re-entry and closing have to be
        // blocked while m_busy is set.
        QCoreApplication::processEvents();
    };
    QString script;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Set before the call, so a run that fails or throws no result still counts as run; success is
    // judged by m_angepasst alone.
    m_ran = true;
    m_angepasst = m_runner && m_runner(m_master->text(), m_target->text(), log, &script);
    QApplication::restoreOverrideCursor();
    m_script->setPlainText(script);

    // After a successful adaption the button stays disabled, so the same target is not adapted
    // twice; after a failure it is enabled again for another try.
    m_adapt->setEnabled(!m_angepasst);
    m_close->setEnabled(true);
    m_busy = false;
}

void TfDBCompareDlg::saveScript()
{
    // QSaveFile replaces the named file only on commit, so a failed open, write or commit leaves
    // an existing protocol untouched; any of the three gives the one error message. The text is
    // written as UTF-8.
    QSaveFile file(m_protocolFile->text());
    if (!file.open(QIODevice::WriteOnly) || file.write(m_script->toPlainText().toUtf8()) < 0 || !file.commit())
        prompter().error(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(m_protocolFile->text()));
}

void TfDBCompareDlg::closeEvent(QCloseEvent* event)
{
    // The Close button is disabled while busy, but a close from the window frame or Escape still
    // arrives here and is ignored until the runner returns.
    if (m_busy)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

bool CompareDatabasesOK(const TfDBCompareDlg::Runner& runner, bool serverMode, const QString& protocolFile,
                        const QString& master, const QString& target, const QString& version, const QString& oldVersion,
                        const QString& mode, QWidget* parent)
{
    // The dialog lives on the stack and is destroyed when the function returns, after exec has
    // ended.
    TfDBCompareDlg dialog(runner, serverMode, protocolFile, parent);
    dialog.MasterFile = master;
    dialog.TargetFile = target;
    dialog.version = version;
    dialog.oldversion = oldVersion;
    dialog.DB_Mode = mode;
    dialog.activate();
    dialog.exec();
    return dialog.adaptionRan() && dialog.angepasst();
}

} // namespace qel
