#include "shell/ui/BackupDialog.h"

#include "shell/backup/BackupChecks.h"
#include "shell/backup/BackupService.h"
#include "shell/backup/GbakRunner.h"
#include "shell/backup/KeptTables.h"
#include "shell/backup/OtherSeats.h"
#include "shell/backup/RestoreFlow.h"
#include "shell/backup/RestoreJournal.h"
#include "shell/backup/XmlKeptTables.h"

#include "foundation/config/Paths.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/db/Database.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace qel {

namespace {

const int GbakPage = 2;

QLabel* wrappedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Everything that could start a second run is disabled while one runs, with the hourglass.
class TfBackup::Busy {
public:
    explicit Busy(TfBackup& dialog) : m_dialog(dialog)
    {
        m_dialog.m_busy = true;
        enable(false);
    }
    ~Busy()
    {
        enable(true);
        m_dialog.m_busy = false;
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    void enable(bool on)
    {
        for (QWidget* w : {static_cast<QWidget*>(m_dialog.m_backupButton), static_cast<QWidget*>(m_dialog.m_restoreButton),
                           static_cast<QWidget*>(m_dialog.m_closeButton), static_cast<QWidget*>(m_dialog.m_kinds),
                           static_cast<QWidget*>(m_dialog.m_chooseFile), static_cast<QWidget*>(m_dialog.m_pages->tabBar())})
            w->setEnabled(on);
        m_dialog.m_gbakButton->setEnabled(on && !m_dialog.m_setup.embedded);
    }

    TfBackup& m_dialog;
    WaitCursor m_cursor;
};

TfBackup::TfBackup(const BackupSetup& setup, const QString& kindLetter, QWidget* parent)
    : QDialog(parent), m_setup(setup)
{
    setWindowTitle(QStringLiteral("Datensicherung und -rücksicherung"));
    m_setup.backupName = BackupNamePart(m_setup.backupName);
    buildForm();

    // The host is shown only where there is a server; "localhost" means this machine.
    m_hostLabel->setVisible(!m_setup.embedded);
    m_host->setVisible(!m_setup.embedded);
    m_host->setText(m_setup.host.trimmed().toUpper() == QLatin1String("LOCALHOST") ? QString() : m_setup.host);
    m_folderLabel->setText(m_host->text().trimmed().isEmpty() ? QStringLiteral("(auf Client):")
                                                              : QStringLiteral("(auf Server):"));
    // gbak is a program of its own: it cannot open a database this process holds embedded.
    m_gbakButton->setEnabled(!m_setup.embedded);
    m_pages->setTabVisible(GbakPage, !m_setup.gbak.isEmpty());
    m_folder->setText(m_setup.backupFolder);

    m_kind = BackupKindFromLetter(kindLetter);
    const QSignalBlocker block(m_kinds);
    m_kinds->setCurrentIndex(int(m_kind));
    m_pages->setCurrentIndex(0);
    chooseDatabase(int(m_kind));
}

TfBackup::~TfBackup() = default;

void TfBackup::buildForm()
{
    auto* top = new QVBoxLayout(this);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Zu sichernde Datenbank:"), this), 0, 0);
    m_database = new QLineEdit(this);
    m_database->setObjectName(QStringLiteral("EDatabasefile"));
    grid->addWidget(m_database, 0, 1, 1, 2);

    grid->addWidget(new QLabel(QStringLiteral("Dateiname der Datensicherung:"), this), 1, 0);
    m_fileName = new QLineEdit(this);
    m_fileName->setObjectName(QStringLiteral("EFN"));
    grid->addWidget(m_fileName, 1, 1);
    m_chooseFile = new QToolButton(this);
    m_chooseFile->setText(QStringLiteral("…"));
    grid->addWidget(m_chooseFile, 1, 2);

    grid->addWidget(new QLabel(QStringLiteral("Verzeichnis für Datensicherung "), this), 2, 0);
    auto* folderRow = new QHBoxLayout;
    m_folderLabel = new QLabel(this);
    m_folderLabel->setObjectName(QStringLiteral("Label5"));
    folderRow->addWidget(m_folderLabel);
    m_folder = new QLineEdit(this);
    m_folder->setObjectName(QStringLiteral("ESPath"));
    folderRow->addWidget(m_folder, 1);
    grid->addLayout(folderRow, 2, 1, 1, 2);

    m_hostLabel = new QLabel(QStringLiteral("SQL-Server (Host):"), this);
    grid->addWidget(m_hostLabel, 3, 0);
    m_host = new QLineEdit(this);
    m_host->setObjectName(QStringLiteral("EHost"));
    grid->addWidget(m_host, 3, 1, 1, 2);
    top->addLayout(grid);

    top->addWidget(wrappedLabel(
        QStringLiteral("Die Stammdatenbank enthält Vereine, Mitglieder, Parzellen, Zähler, Sollstellungen und Rechnungen, "
                       "die Objektdatenbank die Anhänge und Berichtsvorlagen, die Buchhaltungsdatenbank die Buchhaltung "
                       "des aktuellen Mandanten (Verband oder Verein)."), this));
    auto* warning = wrappedLabel(QStringLiteral("A C H T U N G !\nFür einen fehlerfreien Datenbestand müssen immer alle "
                                                "drei Datenbanken \ngemeinsam gesichert bzw. rückgesichert werden."), this);
    QFont bold = warning->font();
    bold.setBold(true);
    warning->setFont(bold);
    top->addWidget(warning);

    m_kinds = new QTabBar(this);
    m_kinds->setObjectName(QStringLiteral("TC1"));
    m_kinds->addTab(QStringLiteral("Stammdatenbank"));
    m_kinds->addTab(QStringLiteral("Objektdatenbank"));
    m_kinds->addTab(QStringLiteral("Buchhaltungsdatenbank"));
    top->addWidget(m_kinds);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PC1"));

    auto* backupPage = new QWidget(m_pages);
    auto* backupLayout = new QHBoxLayout(backupPage);
    m_backupButton = new QPushButton(QStringLiteral("Sichern"), backupPage);
    m_metadataOnly = new QCheckBox(QStringLiteral("Nur Metadaten (DB-Struktur)"), backupPage);
    backupLayout->addWidget(m_backupButton);
    backupLayout->addWidget(m_metadataOnly);
    backupLayout->addStretch();
    m_pages->addTab(backupPage, QStringLiteral("Sichern"));

    auto* restorePage = new QWidget(m_pages);
    auto* restoreLayout = new QHBoxLayout(restorePage);
    m_deactivateIndexes = new QCheckBox(QStringLiteral("Deaktiviere Indizes"), restorePage);
    m_noValidity = new QCheckBox(QStringLiteral("Deaktiviere Gültigkeitschecks"), restorePage);
    m_restoreButton = new QPushButton(QStringLiteral("Rücksichern"), restorePage);
    restoreLayout->addWidget(m_deactivateIndexes);
    restoreLayout->addWidget(m_noValidity);
    restoreLayout->addStretch();
    restoreLayout->addWidget(m_restoreButton);
    m_pages->addTab(restorePage, QStringLiteral("Rücksichern"));

    auto* gbakPage = new QWidget(m_pages);
    auto* gbakLayout = new QHBoxLayout(gbakPage);
    auto* gbakText = new QVBoxLayout;
    gbakText->addWidget(new QLabel(QStringLiteral("gbak ist ein alternatives SQL-Server-Tool zur Datensicherung,"), gbakPage));
    gbakText->addWidget(new QLabel(QStringLiteral("das auch in Serverumgebungen lokale Backups erzeugt      "), gbakPage));
    gbakText->addWidget(new QLabel(QStringLiteral("Funktioniert bei  lfd. SQL-Server, nicht bei Einzelplatz-Installation  "), gbakPage));
    gbakLayout->addLayout(gbakText, 1);
    m_gbakButton = new QPushButton(QStringLiteral("Sichern"), gbakPage);
    gbakLayout->addWidget(m_gbakButton);
    m_pages->addTab(gbakPage, QStringLiteral("Sichern mit gbak"));
    top->addWidget(m_pages);

    m_memo = new QPlainTextEdit(this);
    m_memo->setReadOnly(true);
    m_memo->setMinimumHeight(160);
    top->addWidget(m_memo, 1);
    // Below the German lines: what the backup tool itself wrote, as it wrote it.
    top->addWidget(new QLabel(QStringLiteral("Ausführliches Protokoll des Sicherungswerkzeugs:"), this));
    m_toolMemo = new QPlainTextEdit(this);
    m_toolMemo->setReadOnly(true);
    m_toolMemo->setMinimumHeight(80);
    top->addWidget(m_toolMemo);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    m_closeButton = new QPushButton(QStringLiteral("S&chließen"), this);
    bottom->addWidget(m_closeButton);
    top->addLayout(bottom);

    connect(m_kinds, &QTabBar::currentChanged, this, &TfBackup::chooseDatabase);
    connect(m_pages, &QTabWidget::currentChanged, this, &TfBackup::pageChanged);
    connect(m_backupButton, &QPushButton::clicked, this, &TfBackup::backup);
    connect(m_restoreButton, &QPushButton::clicked, this, &TfBackup::restore);
    connect(m_gbakButton, &QPushButton::clicked, this, &TfBackup::backupWithGbak);
    connect(m_closeButton, &QPushButton::clicked, this, &TfBackup::reject);
    connect(m_chooseFile, &QToolButton::clicked, this, &TfBackup::chooseFile);
    connect(m_fileName, &QLineEdit::editingFinished, this, &TfBackup::fileNameChanged);
    connect(m_deactivateIndexes, &QCheckBox::toggled, this, [](bool on) {
        if (on)
            prompter().warning(QStringLiteral("Ohne Indizes wird die Datenbank in kurzer Zeit Schaden erleiden!\n"
                                              "Suchen und beheben Sie den Defekt in der Original-DB mit akt. Indizes\n"
                                              "und machen Sie dann Sicherung und eine Rücksicherung\n"
                                              "unbedingt mit aktivierten Indizes!"));
    });
}

void TfBackup::chooseDatabase(int tab)
{
    m_kind = BackupKind(tab);
    const QDate today = m_setup.clock().date();
    switch (m_kind) {
    case BackupKind::Main:
        m_database->setText(m_setup.mainDatabase);
        m_fileName->setText(ProposedBackupName(m_kind, m_setup.backupName, 0, today));
        break;
    case BackupKind::Objects:
        m_database->setText(m_setup.objectsDatabase);
        m_fileName->setText(ProposedBackupName(m_kind, m_setup.backupName, 0, today));
        break;
    case BackupKind::Bookkeeping: {
        m_bookkeeping = m_setup.connectBookkeeping ? m_setup.connectBookkeeping() : nullptr;
        const int client = m_setup.federation ? FederationClientKey : m_setup.currentClub;
        // The club edition has no bookkeeping without a current club.
        const bool known = m_setup.federation || m_setup.currentClub > 0;
        m_database->setText(known ? m_setup.bookkeepingFolder + BookkeepingFileName(m_setup.federation, client) : QString());
        m_fileName->setText(ProposedBackupName(m_kind, m_setup.backupName, client, today));
        break;
    }
    }
    m_memo->clear();
    m_toolMemo->clear();
    m_toolLog.clear();
}

QString TfBackup::serverHostLabel() const
{
    const QString host = m_setup.host.trimmed().toUpper();
    return m_setup.embedded || host.isEmpty() || host == QLatin1String("LOCALHOST") ? QStringLiteral("(auf Client):")
                                                                                   : QStringLiteral("(auf Server):");
}

void TfBackup::pageChanged(int page)
{
    m_folderLabel->setText(page == GbakPage ? QStringLiteral("(auf Client):") : serverHostLabel());
    if (m_folder->text().isEmpty())
        m_folder->setText(m_setup.backupFolder);
    if (!m_fileName->text().isEmpty() && !m_fileName->text().contains(QLatin1Char('.')))
        m_fileName->setText(m_fileName->text() + QStringLiteral(".GBK"));
}

void TfBackup::chooseFile()
{
    const std::optional<QString> file = prompter().chooseOpenFile(
        QStringLiteral("Sicherungsdatei"), m_folder->text(), QStringLiteral("Sicherungsdateien (*.GBK *.gbk);;Alle Dateien (*)"));
    if (!file)
        return;
    m_fileName->setText(*file);
    fileNameChanged();
}

void TfBackup::fileNameChanged()
{
    QString text = m_fileName->text();
    text.remove(QLatin1Char('"'));
    const qsizetype cut = std::max(text.lastIndexOf(QLatin1Char('/')), text.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0) {
        QString folder = text.left(cut + 1);
        // In server mode the folder edit names the server's view: only the part behind a
        // drive's colon follows the chosen folder.
        const qsizetype ownColon = m_folder->text().indexOf(QLatin1Char(':'));
        const qsizetype chosenColon = folder.indexOf(QLatin1Char(':'));
        if (!m_setup.embedded && ownColon >= 0 && chosenColon >= 0)
            folder = m_folder->text().left(ownColon + 1) + folder.mid(chosenColon + 1);
        m_folder->setText(folder);
        text = text.mid(cut + 1);
    }
    const QSignalBlocker block(m_fileName);
    m_fileName->setText(text);
}

void TfBackup::log(const QString& line)
{
    // The tool's own lines (English) show as German step lines, the raw line below.
    if (line.startsWith(QLatin1String("gbak:"))) {
        if (const QString summary = m_toolLog.take(line); !summary.isEmpty())
            m_memo->appendPlainText(summary);
        m_toolMemo->appendPlainText(line);
    } else {
        m_memo->appendPlainText(line);
    }
    QCoreApplication::processEvents();
}


QString TfBackup::chosenFolder() const
{
    const QString folder = m_folder->text().trimmed();
    return folder.isEmpty() ? m_setup.backupFolder : folder;
}

db::Database* TfBackup::connection() const
{
    switch (m_kind) {
    case BackupKind::Main: return m_setup.mainConnection;
    case BackupKind::Objects: return m_setup.objectsConnection;
    case BackupKind::Bookkeeping: return m_bookkeeping;
    }
    return nullptr;
}

QString TfBackup::checkBeforeBackup()
{
    fileNameChanged();
    try {
        CheckBackupInput(m_kind, m_database->text(), m_fileName->text());
    } catch (const Error& e) {
        prompter().error(e.message());
        return {};
    }
    QString folder = chosenFolder();
    if (m_setup.foldersReachable && !QDir(folder).exists()) {
        if (!prompter().confirm(QStringLiteral("Lokales Verzeichnis für die Datensicherung nicht vorhanden!\n"
                                               "Soll es angelegt werden?")))
            return {};
        try {
            if (!EnsureServerDir(folder, m_setup.embedded)) {
                prompter().error(QStringLiteral("Verzeichnis %1 kann nicht erstellt werden").arg(folder));
                return {};
            }
        } catch (const Error& e) {
            // Made, but the server could not write there.
            prompter().error(e.message());
            return {};
        }
    }
    if (!folder.endsWith(m_setup.delim))
        folder += m_setup.delim;
    return folder;
}

void TfBackup::backup()
{
    const QString folder = checkBeforeBackup();
    if (folder.isEmpty())
        return;
    QString failure;
    {
        Busy busy(*this);
        m_memo->clear();
        m_toolMemo->clear();
        log(QStringLiteral("Beginne Datensicherung......"));
        const bool metadataOnly = m_metadataOnly->isChecked();
        m_fileName->setText(BackupRunName(m_fileName->text(), m_setup.clock().time(), metadataOnly));
        BackupOptions options;
        options.metadataOnly = metadataOnly;
        try {
            RunBackup(m_setup.target, m_database->text(), folder + m_fileName->text(), options,
                      [this](const QString& line) { log(line); });
        } catch (const Error& e) {
            failure = e.message();
        }
        // Only a backup that was written says it ended.
        log(failure.isEmpty() ? QStringLiteral("Datensicherung beendet.....")
                              : QStringLiteral("Datensicherung fehlgeschlagen: ") + failure);
    }
    if (!failure.isEmpty())
        prompter().error(failure);
}

void TfBackup::backupWithGbak()
{
    const QString folder = checkBeforeBackup();
    if (folder.isEmpty())
        return;
    QString failure;
    {
        Busy busy(*this);
        // gbak writes on this machine: under a partial name until it is done.
        try {
            RunGbakBackup(m_setup.gbak, m_host->text(), m_database->text(), folder + m_fileName->text(),
                          m_setup.dbUser, m_setup.dbPassword, [this](const QString& line) { log(line); });
        } catch (const Error& e) {
            failure = e.message();
        }
    }
    if (!failure.isEmpty())
        prompter().error(failure);
}

void TfBackup::restore()
{
    fileNameChanged();
    const QString file = m_fileName->text();
    const RestoreFileCheck check = CheckRestoreFile(m_kind, file, m_setup.federation, m_setup.currentClub);
    if (check.outcome == RestoreFileCheck::Outcome::Refused) {
        prompter().error(check.message);
        return;
    }
    QString folder = chosenFolder();
    if (!folder.endsWith(m_setup.delim))
        folder += m_setup.delim;
    // A file on this machine that is missing, unreadable or empty is refused before anything
    // is asked or saved; the server's view of its files is not this machine's.
    if (m_setup.embedded) {
        if (const QString problem = BackupFileProblem(folder + file); !problem.isEmpty()) {
            prompter().error(problem);
            return;
        }
    }
    if (!prompter().confirm(QStringLiteral("Achtung!\nMit der Rücksicherung wird der komplette derzeitige \n"
                                           "Datenbestand der Datenbank mit der Sicherung überschrieben!\n"
                                           "Die jetzigen Daten sind unwiederbringlich verloren!\nFortsetzen?")))
        return;
    bool keepBilling = false;
    // The billing tables can be kept only from a database that is open.
    const bool mainOpen = m_setup.mainConnection && m_setup.mainConnection->isConnected();
    if (m_kind == BackupKind::Main && mainOpen) {
        keepBilling = prompter().askYesNo(
                          QStringLiteral("Bestandteil der Stammdaten sind auch die Rechnungen und \noffenen Posten sowie "
                                         "Zahlungseingänge.\nStandardmäßig werden diese zwar mit gesichert aber bei der \n"
                                         "Rücksicherung nicht verändert, also nicht rückgesichert.\nWenn Sie die vorhandenen "
                                         "Rechnungen und offenen Posten ebenfalls überschreiben\nmöchten, müssen Sie das jetzt "
                                         "bestätigen.\n\nRechnungen und offene Posten überschreiben?"),
                          QStringLiteral("Bestätigung"), true)
            != Prompter::Answer::Yes;
    }
    m_memo->clear();
    m_toolMemo->clear();
    if (check.outcome == RestoreFileCheck::Outcome::Ask && !prompter().confirm(check.message))
        return;

    // A database that could not be opened at the start is restored all the same: that is
    // what the restore is for.
    db::Database* database = connection();
    if (!database || m_database->text().trimmed().isEmpty()) {
        prompter().error(NoConnectionMessage());
        return;
    }
    // The other seats attached to the database are cut off by the restore: the user decides
    // knowing who they are, before anything is shut down.
    if (database->isConnected()) {
        QList<OtherSeat> others;
        try {
            others = OtherSeats(*database);
        } catch (const Error& e) {
            log(e.message());  // a database that cannot say is restored as before
        }
        if (!others.isEmpty() && !prompter().confirm(OtherSeatsQuestion(others)))
            return;
    }

    RestoreRequest request;
    request.kind = m_kind;
    request.target = m_setup.target;
    request.database = m_database->text();
    request.backupFile = folder + file;
    request.options.deactivateIndexes = m_deactivateIndexes->isChecked();
    request.options.noValidityCheck = m_noValidity->isChecked();
    request.safetyFolder = folder;
    request.namePart = m_setup.backupName;
    request.clientKey = m_setup.federation ? FederationClientKey : m_setup.currentClub;
    request.now = m_setup.clock();
    request.connectParams.database =
        m_setup.embedded ? request.database : m_setup.target.host + QLatin1Char(':') + request.database;
    request.connectParams.user = m_setup.dbUser;
    request.connectParams.password = m_setup.dbPassword;
    std::unique_ptr<XmlKeptTableStore> store;
    if (m_kind == BackupKind::Main && !mainOpen)
        log(QStringLiteral("Die Datenbank ist nicht geöffnet: alle Daten, auch die Rechnungen, kommen aus der Sicherung."));
    if (keepBilling) {
        EnsureDir(m_setup.xmlDir);
        store = std::make_unique<XmlKeptTableStore>(*m_setup.mainConnection, m_setup.xmlDir);
        request.keptTables = BillingTables(m_setup.federation);
        request.store = store.get();
        request.federation = m_setup.federation;
        request.journalFile = RestoreJournalFile(m_setup.xmlDir);
    }

    RestoreResult result;
    QString failure;
    {
        Busy busy(*this);
        try {
            result = RestoreDatabase(*database, request, [this](const QString& line) { log(line); });
            if (result.restored) {
                // Kept invoices of members (clubs) the restored database lacks: listed in the
                // protocol, so that the user knows the invoice list holds them.
                if (keepBilling && database->isConnected())
                    reportOrphanedInvoices(*database);
                log(QStringLiteral("Rücksicherung beendet."));
            }
            failure = result.failure;
        } catch (const Abort&) {
        } catch (const Error& e) {
            failure = e.message();
        }
    }
    if (!failure.isEmpty())
        prompter().error(failure);
    // Only a database that was replaced asks for the restart; after a failure it is unchanged
    // or the error says what to do.
    if (result.restored && prompter().confirm(QStringLiteral("Das Programm sollte nach Abschluss aller Rücksicherungen neu gestartet "
                                                             "werden.\nJetzt beenden?"))) {
        if (m_setup.endProgram)
            m_setup.endProgram();
        accept();
    }
}

void TfBackup::reportOrphanedInvoices(db::Database& database)
{
    try {
        const QList<OrphanedInvoice> orphans = OrphanedKeptInvoices(database, m_setup.federation);
        if (orphans.isEmpty())
            return;
        if (m_setup.protocol)
            m_setup.protocol(OrphanedInvoiceLines(orphans, m_setup.federation));
        log(OrphanedInvoicesNote(int(orphans.size()), m_setup.federation));
    } catch (const Error& e) {
        log(e.message());
    }
}

void TfBackup::reject()
{
    if (m_busy)
        return; // a running backup or restore ends on its own
    QDialog::reject();
}

void ShowBackup(const QString& kindLetter, const BackupSetup& setup, QWidget* parent)
{
    TfBackup dialog(setup, kindLetter, parent);
    dialog.exec();
}

} // namespace qel
