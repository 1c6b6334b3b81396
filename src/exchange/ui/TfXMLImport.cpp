#include "exchange/ui/TfXMLImport.h"

#include "exchange/packages/PackageImport.h"
#include "exchange/ui/PackageDatabasesOf.h"
#include "foundation/app/AppContext.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/db/TwoPhaseCommit.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel {

TfXMLImport::TfXMLImport(AppContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    setWindowTitle(QStringLiteral("XML-Import (XML-Pakete)"));
    auto* layout = new QVBoxLayout(this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("ZIP-Paket-Datei:")));
    m_file = new QLineEdit;
    m_file->setToolTip(QStringLiteral("Auswahl der QEL-Paketdatei im XML-Verzeichnis"));
    fileRow->addWidget(m_file, 1);
    auto* choose = new QToolButton;
    choose->setText(QStringLiteral("…"));
    connect(choose, &QToolButton::clicked, this, &TfXMLImport::chooseFile);
    fileRow->addWidget(choose);
    layout->addLayout(fileRow);
    m_import = new QPushButton(QStringLiteral("als ZIP-Paket in Datenbank importieren"));
    m_import->setToolTip(QStringLiteral("Importiert QEL-Paket in aktuelle Datenbank, vorhandene Daten werden überschrieben"));
    connect(m_import, &QPushButton::clicked, this, &TfXMLImport::runImport);
    layout->addWidget(m_import);
    m_progress = new QProgressBar;
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    layout->addWidget(m_progress);
    layout->addWidget(new QLabel(QStringLiteral("Protokoll:")));
    m_memo = new QPlainTextEdit;
    m_memo->setReadOnly(true);
    layout->addWidget(m_memo, 1);
    auto* close = new QPushButton(QStringLiteral("Schließen"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(640, 520);
    context.formScale(*this);
}

void TfXMLImport::setFileList(const QStringList& names)
{
    m_fileList = names;
    if (!names.isEmpty())
        m_file->setText(QDir(m_context.state().paths.XMLDir).filePath(names.first()));
}

void TfXMLImport::chooseFile()
{
    const std::optional<QString> file = m_context.prompter().chooseOpenFile(
        QStringLiteral("ZIP-Paket-Datei"), m_context.state().paths.XMLDir,
        QStringLiteral("QEL-Pakete (*.zip);;Alle Dateien (*)"));
    if (file)
        m_file->setText(*file);
}

void TfXMLImport::addMemo(const QString& line)
{
    m_memo->appendPlainText(line);
}

void TfXMLImport::runImport()
{
    Prompter& prompter = m_context.prompter();
    if (prompter.askYesNo(QStringLiteral("Vor dem Import von XML-Daten wird dringend (!)\n"
                                         "die Sicherung der vorhandenen Daten empfohlen.\n"
                                         "Falls Buchhaltungsdaten importiert werden sollen,\n"
                                         "so sichern Sie bitte vorher auch die Buchhaltungsdaten!\n"
                                         "Fahren Sie nur fort, falls Sie diese Datensicherungen bereits haben.\n"
                                         "Weiter mit Import?"))
        != Prompter::Answer::Yes)
        return;
    m_memo->clear();
    const QString archive = m_file->text().trimmed();
    if (archive.isEmpty() || !QFileInfo(archive).isFile()) {
        prompter.error(QStringLiteral("Archiv nicht gefunden ") + archive + QStringLiteral("?"));
        return;
    }
    OpenedPackage package;
    try {
        WaitCursor wait;
        package = OpenPackage(archive);
    } catch (const Error& e) {
        if (e.message() == QStringLiteral("Paketdatei enthält keine Daten!"))
            addMemo(e.message());
        else
            prompter.error(e.message());
        return;
    }
    addMemo(QStringLiteral("+++++++++++++++  Im Paket enthaltene Tabellen  ++++++++++++"));
    for (const QString& line : packageContentLines(package))
        addMemo(line);
    if (prompter.askYesNo(QStringLiteral("Angezeigte Paketdaten importieren?")) != Prompter::Answer::Yes)
        return;
    PackageDatabases databases = PackageDatabasesOf(m_context);
    if (!confirmClubs(databases, package))
        return;
    addMemo(QStringLiteral("Verarbeitete Tabellen:"));
    addMemo(QStringLiteral("----------------------"));
    PackageImportCallbacks callbacks;
    callbacks.log = [this](const QString& line) {
        addMemo(line);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    callbacks.progress = [this](qint64 done, qint64 total) {
        m_progress->setValue(total > 0 ? int((done * 100 + total / 2) / total) : 0);
    };
    callbacks.commitStep = m_commitStep;
    QString outcome = QStringLiteral("Abgebrochen, es wurde nichts geändert.");
    try {
        WaitCursor wait;
        ImportPackage(databases, package, callbacks);
        outcome = QStringLiteral("Fertig");
    } catch (const db::UnfinishedCommit& e) {
        // Every database had prepared its part: the next connection completes or undoes it.
        prompter.error(e.message());
        outcome = e.partlyCommitted()
                      ? QStringLiteral("Abgebrochen beim Festschreiben: der Import ist zum Teil festgeschrieben und wird "
                                       "beim nächsten Verbinden der Datenbanken vervollständigt.")
                      : QStringLiteral("Abgebrochen beim Festschreiben: ob der Import geschrieben wurde, entscheidet sich "
                                       "beim nächsten Verbinden der Datenbanken; er wird dann überall vervollständigt oder "
                                       "überall zurückgenommen.");
    } catch (const db::UncertainCommit& e) {
        // The database's connection broke off during its commit: it may have landed or not.
        prompter.error(e.message());
        outcome = QStringLiteral("Abgebrochen beim Festschreiben: die Verbindung zur Datenbank brach ab, und ob der Import "
                                 "geschrieben wurde, ist nicht zu erkennen. Sobald die Datenbank wieder verbunden ist (etwa "
                                 "nach einem Neustart des Programms), zeigen die oben genannten Tabellen, ob die Daten des "
                                 "Pakets darin stehen.");
    } catch (const Error& e) {
        prompter.error(e.message());
    }
    m_progress->setValue(0);
    addMemo(QStringLiteral("============================="));
    addMemo(outcome);
}

bool TfXMLImport::confirmClubs(PackageDatabases& databases, const OpenedPackage& package)
{
    Prompter& prompter = m_context.prompter();
    const auto stop = [this] {
        addMemo(QStringLiteral("============================="));
        addMemo(QStringLiteral("Abgebrochen, es wurde nichts geändert."));
        return false;
    };
    PackageReview review;
    try {
        WaitCursor wait;
        review = ReviewPackage(databases, package);
    } catch (const Error& e) {
        addMemo(e.message());
        prompter.error(e.message());
        return stop();
    }
    // Asked before anything is written; no transaction waits for the answer.
    for (const QString& question : {federationQuestion(review), replacedClubsQuestion(review), booksClientQuestion(review)}) {
        if (question.isEmpty())
            continue;
        addMemo(question.section(u'\n', 0, -2));
        if (prompter.askYesNo(question) != Prompter::Answer::Yes)
            return stop();
    }
    return true;
}

void OpenXmlImport(AppContext& context, const QStringList& received)
{
    TfXMLImport window(context, context.dialogParent());
    window.setFileList(received);
    window.exec();
}

} // namespace qel
