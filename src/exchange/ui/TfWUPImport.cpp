#include "exchange/ui/TfWUPImport.h"
#include "bookkeeping/BookkeepingModule.h"

#include "exchange/takeover/TakeoverRunMark.h"
#include "exchange/takeover/TakeoverSteps.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/data/CurrentClub.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/Storage.h"

#include <QCoreApplication>
#include <memory>
#include <optional>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel {

namespace {

QToolButton* folderButton(QWidget* parent, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setText(QStringLiteral("..."));
    button->setToolTip(hint);
    return button;
}

} // namespace

TfWUPImport::TfWUPImport(AppContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("TfWUPImport"));
    setWindowTitle(QStringLiteral("Import WUP-Daten"));
    buildUi();
    // The edition of this installation presets where the data come from.
    const bool federation = m_context.state().vVerband;
    m_fromFederation->setChecked(federation);
    m_fromClub->setChecked(!federation);
    m_clublessLabel->setEnabled(federation);
    m_clubless->setEnabled(federation);
    m_bookkeeping->setText(m_context.settings().readString(Settings::WUPFIBUPATH));
    if (!m_bookkeeping->text().trimmed().isEmpty())
        m_bookkeepingYear = exchange::BookkeepingYear(m_bookkeeping->text());
    setCounters(0, 0, 0);
    showRecordedRuns();
    resize(900, 640);
    m_context.formScale(*this);
}

void TfWUPImport::buildUi()
{
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;

    auto* sourceRow = new QHBoxLayout;
    m_source = new QLineEdit(this);
    m_source->setObjectName(QStringLiteral("EWUPDir"));
    auto* chooseSource = folderButton(this, QStringLiteral("Verzeichnis der WUP-Tabellen wählen"));
    sourceRow->addWidget(m_source, 1);
    sourceRow->addWidget(chooseSource);
    form->addRow(QStringLiteral("Verzeichnis zu WUP-Daten:"), sourceRow);

    auto* bookkeepingRow = new QHBoxLayout;
    m_bookkeeping = new QLineEdit(this);
    m_bookkeeping->setObjectName(QStringLiteral("EFIBUDir"));
    auto* chooseBookkeeping = folderButton(this, QStringLiteral("Jahresverzeichnis der Buchhaltungsdaten wählen"));
    bookkeepingRow->addWidget(m_bookkeeping, 1);
    bookkeepingRow->addWidget(chooseBookkeeping);
    form->addRow(QStringLiteral("Jahresverzeichnis für Buchhaltungsdaten:"), bookkeepingRow);

    auto* edition = new QHBoxLayout;
    m_fromFederation = new QRadioButton(QStringLiteral("von Verbandsversion"), this);
    m_fromClub = new QRadioButton(QStringLiteral("von Vereinsversion"), this);
    edition->addWidget(m_fromFederation);
    edition->addWidget(m_fromClub);
    edition->addStretch(1);
    form->addRow(QString(), edition);

    m_clublessLabel = new QLabel(QStringLiteral("VNR (alt) von vereinslosen Personen:"), this);
    m_clubless = new QLineEdit(this);
    m_clubless->setObjectName(QStringLiteral("EVNRnoVerein"));
    m_clubless->setMaximumWidth(160);
    m_clubless->setToolTip(QStringLiteral("VNR vereinsloser Personen im alten WUP-Programm\nFalls dort vereinslose Personen "
                                          "existieren, werden diese in den neuen Verein '0000000000' übernommen"));
    form->addRow(m_clublessLabel, m_clubless);
    outer->addLayout(form);

    m_runNotice = new QLabel(this);
    m_runNotice->setObjectName(QStringLiteral("runNotice"));
    m_runNotice->setWordWrap(true);
    m_runNotice->setStyleSheet(QStringLiteral("QLabel { color: #a40000; font-weight: bold; }"));
    m_runNotice->hide();
    outer->addWidget(m_runNotice);

    auto* middle = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    m_steps = new QListWidget(this);
    m_steps->setObjectName(QStringLiteral("CL1"));
    for (const exchange::TakeoverStep& step : exchange::TakeoverSteps()) {
        auto* item = new QListWidgetItem(step.caption, m_steps);
        item->setCheckState(Qt::Unchecked);
    }
    left->addWidget(m_steps, 1);
    auto* marks = new QHBoxLayout;
    auto* all = new QPushButton(QStringLiteral("Alle auswählen"), this);
    auto* none = new QPushButton(QStringLiteral("Alle löschen"), this);
    marks->addWidget(all);
    marks->addWidget(none);
    left->addLayout(marks);
    middle->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* counters = new QHBoxLayout;
    m_sourceCount = new QLabel(this);
    m_writtenCount = new QLabel(this);
    m_errorCount = new QLabel(this);
    counters->addWidget(m_sourceCount);
    counters->addWidget(m_writtenCount);
    counters->addWidget(m_errorCount);
    counters->addStretch(1);
    right->addLayout(counters);
    auto* memos = new QSplitter(Qt::Vertical, this);
    m_memo = new QPlainTextEdit(memos);
    m_memo->setObjectName(QStringLiteral("mem"));
    m_memo->setReadOnly(true);
    m_errors = new QPlainTextEdit(memos);
    m_errors->setObjectName(QStringLiteral("err"));
    m_errors->setReadOnly(true);
    memos->addWidget(m_memo);
    memos->addWidget(m_errors);
    right->addWidget(memos, 1);
    middle->addLayout(right, 2);
    outer->addLayout(middle, 1);

    auto* buttons = new QHBoxLayout;
    m_convert = new QPushButton(QStringLiteral("Konvertieren"), this);
    m_cancel = new QPushButton(QStringLiteral("Abbruch "), this);
    m_cancel->setObjectName(QStringLiteral("btKonvert"));
    m_cancel->setToolTip(QStringLiteral("Konvertierung abbrechen"));
    m_cancel->setEnabled(false);
    auto* protocol = new QPushButton(QStringLiteral("Protokoll zeigen"), this);
    auto* close = new QPushButton(QStringLiteral("S&chließen"), this);
    close->setToolTip(QStringLiteral("Speichern und beenden"));
    buttons->addWidget(m_convert);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    buttons->addWidget(protocol);
    buttons->addWidget(close);
    outer->addLayout(buttons);

    connect(chooseSource, &QToolButton::clicked, this, &TfWUPImport::chooseSourceFolder);
    connect(chooseBookkeeping, &QToolButton::clicked, this, &TfWUPImport::chooseBookkeepingFolder);
    connect(m_source, &QLineEdit::editingFinished, this, &TfWUPImport::folderLeft);
    connect(m_bookkeeping, &QLineEdit::editingFinished, this, &TfWUPImport::folderLeft);
    connect(all, &QPushButton::clicked, this, &TfWUPImport::selectAll);
    connect(none, &QPushButton::clicked, this, &TfWUPImport::clearAll);
    connect(m_convert, &QPushButton::clicked, this, &TfWUPImport::convert);
    connect(m_cancel, &QPushButton::clicked, this, &TfWUPImport::cancel);
    connect(protocol, &QPushButton::clicked, this, &TfWUPImport::showProtocol);
    connect(close, &QPushButton::clicked, this, &TfWUPImport::closeWindow);
}

void TfWUPImport::setCounters(int rows, int written, int errors)
{
    m_sourceCount->setText(QStringLiteral("WUP-Datensätze: %1").arg(rows));
    m_writtenCount->setText(QStringLiteral("übernommen: %1").arg(written));
    m_errorCount->setText(QStringLiteral("Fehlerhafte-Datensätze: %1").arg(errors));
}

// The runs recorded as cut off (or going on at another seat) are named above the steps.
void TfWUPImport::showRecordedRuns()
{
    QStringList messages;
    try {
        messages = exchange::TakeoverRunMessages(m_context.mainDatabase());
    } catch (const std::exception&) {
        // Without the record nothing can be named; a run refuses with the reason.
    }
    m_runNotice->setText(messages.join(QStringLiteral("\n\n")));
    m_runNotice->setVisible(!messages.isEmpty());
}

// Leaving either folder field keeps the bookkeeping folder and reads its year.
void TfWUPImport::folderLeft()
{
    const QString folder = m_bookkeeping->text().trimmed();
    m_context.settings().WriteItem(Settings::WUPFIBUPATH, folder);
    if (folder.isEmpty()) {
        m_bookkeepingYear = 0;
        return;
    }
    QString message;
    m_bookkeepingYear = exchange::BookkeepingYear(folder, &message);
    if (!message.isEmpty())
        m_context.prompter().error(message);
}

void TfWUPImport::chooseSourceFolder()
{
    if (const std::optional<QString> folder =
            m_context.prompter().chooseFolder(QStringLiteral("Verzeichnis zu WUP-Daten"), m_source->text())) {
        m_source->setText(*folder);
        folderLeft();
    }
}

void TfWUPImport::chooseBookkeepingFolder()
{
    if (const std::optional<QString> folder =
            m_context.prompter().chooseFolder(QStringLiteral("Jahresverzeichnis für Buchhaltungsdaten"), m_bookkeeping->text())) {
        m_bookkeeping->setText(*folder);
        folderLeft();
    }
}

void TfWUPImport::selectAll()
{
    for (int i = 0; i < m_steps->count(); ++i)
        m_steps->item(i)->setCheckState(Qt::Checked);
}

void TfWUPImport::clearAll()
{
    for (int i = 0; i < m_steps->count(); ++i)
        m_steps->item(i)->setCheckState(Qt::Unchecked);
}

void TfWUPImport::AddError(const QString& text)
{
    const QString line = exchange::errorLine(text);
    m_errors->appendPlainText(line);
    m_context.writeProtocol(line);
}

bool TfWUPImport::CheckGleicheJahre()
{
    QString message;
    if (exchange::SameBusinessYear(m_bookkeeping->text(), m_context.businessYear(), &message))
        return true;
    m_context.prompter().error(message);
    return false;
}

exchange::TakeoverSettings TfWUPImport::settings() const
{
    exchange::TakeoverSettings settings;
    settings.sourceFolder = m_source->text().trimmed();
    settings.bookkeepingFolder = m_bookkeeping->text().trimmed();
    settings.fromFederation = m_fromFederation->isChecked();
    settings.clublessNumber = m_clubless->isEnabled() ? m_clubless->text().trimmed() : QString();
    settings.businessYear = m_context.businessYear();
    settings.bookkeepingYear = m_bookkeepingYear;
    settings.user = m_context.state().CurrentUser;
    // Connected once a run, when the first bookkeeping step asks.
    auto connected = std::make_shared<std::optional<exchange::BookkeepingConnection>>();
    settings.bookkeeping = [this, connected] {
        if (!*connected) {
            exchange::BookkeepingConnection connection;
            if (m_context.connectBookkeeping() && m_context.bookkeeping()) {
                connection.database = &m_context.bookkeeping()->FB();
                connection.client = m_context.bookkeeping()->aMandant.ID;
            }
            *connected = connection;
        }
        return **connected;
    };
    return settings;
}

void TfWUPImport::convert()
{
    if (m_running)
        return;
    QList<int> chosen;
    QStringList captions;
    for (int i = 0; i < m_steps->count(); ++i) {
        if (m_steps->item(i)->checkState() == Qt::Checked) {
            chosen << i;
            captions << m_steps->item(i)->text();
        }
    }
    if (chosen.isEmpty()) {
        m_context.prompter().information(QStringLiteral("Nichts ausgewählt!"));
        return;
    }
    if (m_source->text().trimmed().isEmpty()) {
        m_context.prompter().warning(QStringLiteral("Bitte geben Sie das Verzeichnis zu den WUP-Daten an."));
        m_source->setFocus();
        return;
    }
    if (m_context.prompter().askYesNo(QStringLiteral("Die folgenden Schritte leeren ihre Zieltabellen und füllen sie neu: ")
                                      + captions.join(QStringLiteral(", ")) + QStringLiteral(". Fortfahren?"))
        != Prompter::Answer::Yes)
        return;

    m_running = true;
    m_cancelled = false;
    m_cancel->setEnabled(true);
    m_convert->setEnabled(false);
    QString lastError;
    exchange::TakeoverView view;
    view.clearMemos = [this] {
        m_memo->clear();
        m_errors->clear();
    };
    view.memo = [this](const QString& line) { m_memo->appendPlainText(line); };
    view.error = [this, &lastError](const QString& line) {
        lastError = line;
        AddError(line);
    };
    view.notice = [this](const QString& line) { AddError(line); };
    view.counters = [this](int rows, int written, int errors) { setCounters(rows, written, errors); };
    view.progress = [this](qint64 position, qint64 total) { m_context.setPercent(position, total); };
    view.askYesNo = [this](const QString& question) {
        return m_context.prompter().askYesNo(question) == Prompter::Answer::Yes;
    };
    view.keepGoing = [this] {
        QCoreApplication::processEvents();
        return !m_cancelled;
    };
    exchange::TakeoverOutcome outcome = exchange::TakeoverOutcome::Finished;
    try {
        WaitCursor wait;
        outcome = exchange::RunTakeover(m_context.mainDatabase(), settings(), chosen, view,
                                        [this](int step) { m_steps->item(step)->setCheckState(Qt::Unchecked); });
    } catch (const std::exception& failure) {
        lastError = userMessage(failure);
        AddError(lastError);
        outcome = exchange::TakeoverOutcome::Failed;
    }
    showRecordedRuns();
    m_context.currentClub().Refresh();
    m_context.setPercent(0, 0);
    setCounters(0, 0, 0);
    m_cancel->setEnabled(false);
    m_convert->setEnabled(true);
    m_running = false;
    if (outcome == exchange::TakeoverOutcome::Failed)
        m_context.prompter().error(lastError);
}

void TfWUPImport::cancel()
{
    m_cancelled = true;
}

void TfWUPImport::showProtocol()
{
    m_context.showProtocol();
}

void TfWUPImport::closeWindow()
{
    if (m_running)
        return;
    m_context.currentClub().Refresh();
    accept();
}

void TfWUPImport::reject()
{
    if (!m_running)
        QDialog::reject();
}

void OpenWupImport(AppContext& context)
{
    TfWUPImport window(context, context.dialogParent());
    window.exec();
}

} // namespace qel
