#include "exchange/ui/TfXLSImport.h"

#include "exchange/sheetimport/SheetImport.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/grid/ColumnTitles.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/tempdb/TempDatabase.h"

#include <QButtonGroup>
#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel {

namespace {

const QString kReviewTable = QStringLiteral("TEMP");

// The table a kind's columns are titled after in the review grid.
QString titleTableOf(exchange::ImportKind kind)
{
    switch (kind) {
    case exchange::ImportKind::Clubs: return QStringLiteral("T_VEREINE");
    case exchange::ImportKind::Parcels: return QStringLiteral("T_FLURST");
    case exchange::ImportKind::Members: return QStringLiteral("T_MITGL");
    case exchange::ImportKind::Plots: return QStringLiteral("T_PARZ");
    case exchange::ImportKind::WaterMeters: return QStringLiteral("T_PARZ_WZ");
    case exchange::ImportKind::PowerMeters: return QStringLiteral("T_PARZ_EZ");
    case exchange::ImportKind::WaterReadings: return QStringLiteral("T_PARZ_WZ_ABL");
    case exchange::ImportKind::PowerReadings: return QStringLiteral("T_PARZ_EZ_ABL");
    case exchange::ImportKind::WorkHours: return QStringLiteral("T_MITGL_ARBL");
    }
    return {};
}

// The review table's column for a heading of the file: the heading when it is a plain name,
// else a numbered one (names in SQL never come from a file).
QStringList reviewColumnNames(const QStringList& header)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_]{0,30}$"));
    QStringList names;
    for (int i = 0; i < header.size(); ++i) {
        const QString heading = header[i];
        names.append(plain.match(heading).hasMatch() && !names.contains(heading) ? heading
                                                                                 : QStringLiteral("SPALTE_%1").arg(i + 1));
    }
    return names;
}

// The memo's last line of a run that failed: nothing of it stays, and why.
QString abortedLine(const QString& reason)
{
    const QString line = QStringLiteral("Import abgebrochen, nichts übernommen.");
    return reason.isEmpty() ? line : line.chopped(1) + QStringLiteral(": ") + reason;
}

} // namespace

TfXLSImport::TfXLSImport(AppContext& context, const QString& mode, QWidget* parent)
    : QDialog(parent), m_context(context), m_mode(mode)
{
    setObjectName(QStringLiteral("TfXLSImport"));
    setWindowTitle(QStringLiteral("Excel-Import von Offline-Daten"));
    buildUi();
    fillKinds();
    m_format->setCurrentIndex(0);
    formatChanged();
    kindChanged();
    resize(1000, 700);
    m_context.formScale(*this);
}

TfXLSImport::~TfXLSImport()
{
    if (m_grid)
        m_grid->CloseDataset();
}

void TfXLSImport::buildUi()
{
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("cbExArt"));
    form->addRow(QStringLiteral("zu importierende Daten:"), m_kind);

    auto* fileRow = new QHBoxLayout;
    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("EExcelfile"));
    auto* browse = new QToolButton(this);
    browse->setText(QStringLiteral("..."));
    browse->setToolTip(QStringLiteral("Importdatei auswählen"));
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browse);
    form->addRow(QStringLiteral("Name der Importdatei:"), fileRow);

    m_format = new QComboBox(this);
    m_format->setObjectName(QStringLiteral("cbFormat"));
    m_format->addItems(exchange::importFormatCaptions());
    form->addRow(QStringLiteral("Importformat:"), m_format);

    m_sheet = new QComboBox(this);
    m_sheet->setObjectName(QStringLiteral("EExcelBlatt"));
    m_sheetLabel = new QLabel(QStringLiteral("Tabellenblatt:"), this);
    form->addRow(m_sheetLabel, m_sheet);

    auto* separatorGroup = new QGroupBox(QStringLiteral("Spaltenbegrenzer"), this);
    separatorGroup->setObjectName(QStringLiteral("rg2"));
    m_separatorBox = separatorGroup;
    auto* separatorLayout = new QHBoxLayout(separatorGroup);
    m_delimiter = new QRadioButton(QStringLiteral("Trennzeichen"), separatorGroup);
    m_tab = new QRadioButton(QStringLiteral("Tabulator"), separatorGroup);
    m_separatorChoice = new QButtonGroup(this);
    m_separatorChoice->addButton(m_delimiter, 0);
    m_separatorChoice->addButton(m_tab, 1);
    m_delimiter->setChecked(true);
    separatorLayout->addWidget(m_delimiter);
    separatorLayout->addWidget(m_tab);
    separatorLayout->addSpacing(20);
    separatorLayout->addWidget(new QLabel(QStringLiteral("Trennzeichen:"), separatorGroup));
    m_separator = new QLineEdit(QStringLiteral(";"), separatorGroup);
    m_separator->setObjectName(QStringLiteral("EDelim"));
    m_separator->setMaximumWidth(60);
    separatorLayout->addWidget(m_separator);
    separatorLayout->addStretch(1);
    form->addRow(separatorGroup);

    m_archive = new QCheckBox(QStringLiteral("Für fehlende Zeilen Archiv-Flag setzen ?"), this);
    m_archive->setObjectName(QStringLiteral("cbDelete"));
    form->addRow(m_archive);
    outer->addLayout(form);

    auto* buttons = new QHBoxLayout;
    m_open = new QPushButton(QStringLiteral("Import-Daten öffnen"), this);
    m_open->setObjectName(QStringLiteral("btOpen"));
    m_import = new QPushButton(QStringLiteral("Import starten"), this);
    m_import->setObjectName(QStringLiteral("btImport"));
    m_import->setEnabled(false);
    auto* close = new QPushButton(QStringLiteral("Schließen"), this);
    buttons->addWidget(m_open);
    buttons->addWidget(m_import);
    buttons->addStretch(1);
    buttons->addWidget(close);
    outer->addLayout(buttons);

    auto* split = new QSplitter(Qt::Vertical, this);
    m_grid = new TfrTabG(split);
    m_grid->setObjectName(QStringLiteral("frTab"));
    auto* lower = new QSplitter(Qt::Horizontal, split);
    m_columns = new QListWidget(lower);
    m_columns->setObjectName(QStringLiteral("lbColumns"));
    m_memo = new QPlainTextEdit(lower);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setReadOnly(true);
    lower->setStretchFactor(1, 2);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    outer->addWidget(split, 1);

    connect(m_kind, &QComboBox::currentIndexChanged, this, &TfXLSImport::kindChanged);
    connect(m_format, &QComboBox::currentIndexChanged, this, &TfXLSImport::formatChanged);
    connect(m_separatorChoice, &QButtonGroup::idClicked, this, &TfXLSImport::separatorChoiceChanged);
    connect(browse, &QToolButton::clicked, this, &TfXLSImport::chooseFile);
    connect(m_file, &QLineEdit::editingFinished, this, [this] {
        // The field loses its focus to a message about the file: that is no new choice.
        if (m_openingFile)
            return;
        if (format() != exchange::ImportFormat::Delimited && !m_file->text().trimmed().isEmpty() && m_sheet->count() == 0)
            setFile(m_file->text().trimmed());
    });
    connect(m_sheet, &QComboBox::activated, this, &TfXLSImport::sheetChosen);
    connect(m_open, &QPushButton::clicked, this, [this] { loadReview(); });
    connect(m_import, &QPushButton::clicked, this, &TfXLSImport::startImport);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TfXLSImport::fillKinds()
{
    m_kinds = exchange::importKindsFor(m_mode, m_context.state().vVerband);
    const QSignalBlocker block(m_kind);
    m_kind->clear();
    for (exchange::ImportKind kind : m_kinds)
        m_kind->addItem(exchange::importKindCaption(kind));
    m_kind->setCurrentIndex(0);
}

exchange::ImportKind TfXLSImport::kind() const
{
    const int index = m_kind->currentIndex();
    return index >= 0 && index < m_kinds.size() ? m_kinds[index] : exchange::ImportKind::Members;
}

exchange::ImportFormat TfXLSImport::format() const
{
    return exchange::ImportFormat(std::max(0, m_format->currentIndex()));
}

QChar TfXLSImport::separator() const
{
    if (m_tab->isChecked())
        return QLatin1Char('\t');
    QString text = m_separator->text();
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text.isEmpty() ? QLatin1Char(';') : text.at(0);
}

void TfXLSImport::kindChanged()
{
    m_archive->setEnabled(kind() == exchange::ImportKind::Members);
    if (kind() != exchange::ImportKind::Members)
        m_archive->setChecked(false);
    m_file->clear();
    m_sheet->clear();
    closeReview();
}

void TfXLSImport::formatChanged()
{
    const bool delimited = format() == exchange::ImportFormat::Delimited;
    m_separatorBox->setVisible(delimited);
    m_sheetLabel->setVisible(!delimited);
    m_sheet->setVisible(!delimited);
    m_delimiter->setChecked(true);
    separatorChoiceChanged();
    m_file->clear();
    m_sheet->clear();
    closeReview();
}

void TfXLSImport::separatorChoiceChanged()
{
    m_separator->setEnabled(m_delimiter->isChecked());
}

void TfXLSImport::chooseFile()
{
    const QString filter = format() == exchange::ImportFormat::Delimited
                               ? QStringLiteral("Textdateien (*.csv *.txt);;Alle Dateien (*)")
                               : format() == exchange::ImportFormat::Xls ? QStringLiteral("Excel-Dateien (*.xls);;Alle Dateien (*)")
                                                                         : QStringLiteral("Excel-Dateien (*.xlsx);;Alle Dateien (*)");
    const std::optional<QString> file =
        m_context.prompter().chooseOpenFile(QStringLiteral("Importdatei auswählen"), m_context.exportDir(), filter);
    if (file)
        setFile(*file);
}

void TfXLSImport::setFile(const QString& path)
{
    const QScopedValueRollback opening(m_openingFile, true);
    m_file->setText(path);
    m_sheet->clear();
    closeReview();
    if (format() == exchange::ImportFormat::Delimited)
        return;
    QStringList sheets;
    try {
        sheets = exchange::importSheetNames(format(), path);
    } catch (const std::exception& failure) {
        m_context.prompter().error(QStringLiteral("Kann Excel-Tabelle nicht öffnen.\n") + userMessage(failure));
        return;
    }
    m_sheet->addItems(sheets);
    const int chosen = exchange::preselectedSheet(sheets, exchange::importBaseName(path));
    m_sheet->setCurrentIndex(chosen);
    if (chosen >= 0)
        loadReview();
}

void TfXLSImport::sheetChosen()
{
    loadReview();
}

void TfXLSImport::closeReview()
{
    m_loaded = false;
    m_data = {};
    m_import->setEnabled(false);
    if (m_grid)
        m_grid->CloseDataset();
    m_columns->clear();
}

bool TfXLSImport::loadReview()
{
    const QString path = m_file->text().trimmed();
    closeReview();
    if (path.isEmpty()) {
        m_context.prompter().error(QStringLiteral("Bitte eine Importdatei angeben."));
        return false;
    }
    const bool delimited = format() == exchange::ImportFormat::Delimited;
    if (!delimited && m_sheet->currentIndex() < 0) {
        m_context.prompter().error(QStringLiteral("Bitte Tabellenblatt auswählen"));
        return false;
    }
    try {
        WaitCursor wait;
        m_data = exchange::readImportFile(format(), path, delimited ? QString() : m_sheet->currentText(), separator());
        fillReviewTable();
    } catch (const std::exception& failure) {
        m_data = {};
        m_context.prompter().error((delimited ? QStringLiteral("Die Datei kann nicht gelesen werden.\n")
                                              : QStringLiteral("Kann Excel-Tabelle nicht öffnen.\n"))
                                   + userMessage(failure));
        return false;
    }
    for (const QString& line : m_data.refused)
        addMemo(line);
    m_loaded = true;
    m_import->setEnabled(!m_data.rows.empty());
    return true;
}

void TfXLSImport::fillReviewTable()
{
    // The review table holds every column for every row: a header of thousands of names would
    // make a small file take gigabytes there. A sheet of the old Excel format has 256 columns;
    // the import reads at most 85.
    constexpr int MaxReviewColumns = 256;
    if (m_data.header.size() > MaxReviewColumns)
        throw Error(QStringLiteral("Die Datei hat %1 benannte Spalten; zur Prüfung werden höchstens %2 angezeigt. Bitte "
                                   "die nicht benötigten Spalten aus der Datei entfernen.")
                        .arg(m_data.header.size())
                        .arg(MaxReviewColumns));
    const QStringList names = reviewColumnNames(m_data.header);
    const bool delimited = format() == exchange::ImportFormat::Delimited;
    FieldDefs fields;
    for (int i = 0; i < names.size(); ++i) {
        FieldDef field;
        field.name = names[i];
        field.type = Value::Type::Text;
        // Sheets bring their own widths; a text file gets the widths of its kind.
        field.size = delimited ? exchange::reviewColumnLength(kind(), m_data.header[i]) : 2048;
        fields.push_back(field);
    }
    std::vector<VarArray> rows;
    rows.reserve(m_data.rows.size());
    for (const exchange::SheetRow& row : m_data.rows) {
        VarArray values;
        values.reserve(size_t(names.size()));
        for (int column = 0; column < names.size(); ++column)
            values.push_back(Value(exchange::cellText(row.cell(column))));
        rows.push_back(std::move(values));
    }
    TADBs& temp = m_context.tempTables();
    temp.createTable(kReviewTable, fields);
    temp.insertRows(kReviewTable, rows);

    const QString titles = titleTableOf(kind());
    m_grid->setAfterOpenHandler([titles, header = m_data.header](TfrTabG& grid) {
        grid.CDAfterOpen();
        RecordSet& set = grid.CD();
        for (int i = 0; i < set.fieldCount() && i < header.size(); ++i) {
            FieldDef def = set.field(i);
            const QString title = ColumnTitleOf(titles, header[i]);
            // A column the program knows gets its German title; any other keeps the file's heading.
            def.displayLabel = title.isEmpty() ? header[i] : title;
            set.setField(i, def);
        }
    });
    m_grid->OpenADBQuery(QStringLiteral("select * from ") + kReviewTable, QString(), QStringLiteral("XLSImport"),
                         QString(), temp);
    m_grid->DefaultColumns();

    m_columns->clear();
    for (int i = 0; i < m_data.header.size(); ++i) {
        const QString type = delimited ? QStringLiteral("WideString") : exchange::columnTypeName(m_data, i);
        m_columns->addItem(QStringLiteral("%1) NAME: %2 TYPE: %3").arg(i + 1).arg(m_data.header[i], type));
    }
}

void TfXLSImport::addMemo(const QString& line)
{
    // Every step of an import also goes to the protocol file.
    m_context.writeProtocol(line);
    if (m_running)
        m_pendingMemo.append(line);
    else
        m_memo->appendPlainText(line);
}

void TfXLSImport::showPendingMemo()
{
    if (m_pendingMemo.isEmpty())
        return;
    m_memo->appendPlainText(m_pendingMemo.join(QLatin1Char('\n')));
    m_pendingMemo.clear();
}

exchange::ImportProgress TfXLSImport::runProgress()
{
    m_shown.invalidate();
    // During a run the memo, the progress bar and the window follow a few times a second: laying
    // out and painting the memo for every row would cost more than sending the row.
    return {[this](const QString& line) { addMemo(line); },
            [this](int done, int total) {
                if (m_shown.isValid() && m_shown.elapsed() < 100 && done < total)
                    return;
                m_context.setPercent(done, total);
                showPendingMemo();
                QCoreApplication::processEvents();
                m_shown.start();
            }};
}

bool TfXLSImport::runMembers()
{
    const exchange::ImportProgress progress = runProgress();
    const bool archive = m_archive->isChecked();
    db::Database& db = m_context.mainDatabase();
    int club = 0;
    QString name;
    try {
        club = UnitOfWork::read(db, [&](db::Transaction& t) { return exchange::findMemberClub(t, m_data); });
        name = UnitOfWork::read(db, [&](db::Transaction& t) { return exchange::importClubName(t, club); });
        exchange::checkImportColumns(exchange::ImportKind::Members, m_data);
    } catch (const std::exception& failure) {
        m_context.prompter().error(userMessage(failure));
        return false;
    }
    if (archive && club > 0) {
        const QString question =
            QStringLiteral("Alle Mitglieder des Vereins ") + name + QStringLiteral(" werden zunächst auf \"archiviert\" gesetzt\r")
            + QStringLiteral("Nur die importierten werden dann wieder auf \"aktiv\" gesetzt.\r")
            + QStringLiteral("Für fehlende Mitglieder wird auch die Parzellenzuordnung gelöscht,\r")
            + QStringLiteral("unabhängig von evtl. vorhandenen offenen Abrechnungen.\r") + QStringLiteral("Weiter?");
        if (!m_context.prompter().confirm(question))
            return false;
    }
    exchange::ImportResult result;
    QString failure;
    const bool ok = UnitOfWork::runReported(
        db,
        [&](db::Transaction& t) {
            // The rows' lines wait for the next progress step; all are shown before a failure is.
            m_running = true;
            const auto shown = qScopeGuard([this] {
                m_running = false;
                showPendingMemo();
            });
            try {
                result = exchange::importMembers(t, m_data, club, archive, progress);
            } catch (const std::exception& e) {
                failure = exchange::failureReason(e);
                throw;
            }
        },
        m_context.prompter());
    if (ok)
        addMemo(QStringLiteral("%1 Zeilen übernommen, %2 nicht übernommen.").arg(result.sent).arg(result.failed));
    else
        addMemo(abortedLine(failure));
    return ok;
}

void TfXLSImport::startImport()
{
    if (!m_loaded)
        return;
    m_import->setEnabled(false);
    const exchange::ImportKind chosen = kind();
    addMemo(QStringLiteral("Excel-Import %1: %2").arg(exchange::importKindCaption(chosen), m_file->text()));
    if (chosen == exchange::ImportKind::Members) {
        runMembers();
    } else {
        const exchange::ImportProgress progress = runProgress();
        exchange::ImportResult result;
        QString failure;
        const bool ok = UnitOfWork::runReported(
            m_context.mainDatabase(),
            [&](db::Transaction& t) {
                // The rows' lines wait for the next progress step; all are shown before a failure is.
                m_running = true;
                const auto shown = qScopeGuard([this] {
                    m_running = false;
                    showPendingMemo();
                });
                try {
                    result = exchange::importSheetRows(t, chosen, m_data, progress);
                } catch (const std::exception& e) {
                    failure = exchange::failureReason(e);
                    throw;
                }
            },
            m_context.prompter());
        if (ok) {
            addMemo(QStringLiteral("%1 Zeilen übernommen, %2 nicht übernommen, %3 ohne neue Werte.")
                        .arg(result.sent).arg(result.failed).arg(result.notSent));
        } else {
            addMemo(abortedLine(failure));
        }
    }
    m_context.setPercent(0, 0);
    m_import->setEnabled(true);
}

void OpenXlsImport(AppContext& context, const QString& mode, QWidget* parent)
{
    TfXLSImport dialog(context, mode, parent ? parent->window() : context.dialogParent());
    dialog.exec();
}

} // namespace qel
