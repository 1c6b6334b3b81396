/*
 * A modal dialog that edits one report-definition row through a FormBinding, plus a file-name
 * field and an active check box that it manages by hand. The definition text can be filled from a
 * report file, written to one, or replaced by the designer's result. Only ok() writes the file
 * name and the active flag into the row, checks that a non-empty definition can be read, and posts
 * the row. The constructor puts the row into editing if it is not already, and leaves the report
 * name editable only for a new row.
 */
#include "reports/ui/TfFR_ReportMask.h"

#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/maintenance/TemplateCopy.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"
#include "reports/Report.h"
#include "reports/ReportStore.h"
#include "reports/ReportTemplate.h"
#include "reports/TQELR.h"
#include "reports/ui/TfReportDesigner.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qel {

namespace {
// Filter shared by the load and write file choosers.
const QString Filter = QStringLiteral("Reportdateien (*.fr3);;Alle Dateien (*)");
}

TfFR_ReportMask::TfFR_ReportMask(RecordSet& row, TQELR* module, Prompter& prompter, const QString& reportFolder,
                                 bool fileMode, QWidget* parent)
    : QDialog(parent), m_row(row), m_module(module), m_prompter(prompter), m_folder(reportFolder)
{
    setWindowTitle(QStringLiteral("Reportdefinition"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // The binding works on the caller's row itself, so the bound fields below read from and write
    // to that row.
    m_binding = new FormBinding(row, this);
    m_binding->askBeforeEscape(*this);
    m_id = new QLabel(this);
    m_binding->bind(m_id, QStringLiteral("ID_REP"));
    m_name = m_binding->bind(new QLineEdit(this), QStringLiteral("REPNAME"));
    m_name->setToolTip(QStringLiteral("Darf nicht geändert werden - wird vom Programm benötigt"));

    m_module_ = m_binding->bind(new QLineEdit(this), QStringLiteral("PROGMODUL"));
    m_module_->setToolTip(QStringLiteral("Hinweis auf Programmmodul, wo der Report benutzt wird"));
    m_info = m_binding->bind(new QLineEdit(this), QStringLiteral("INFO"));
    m_info->setToolTip(QStringLiteral("Beliebiger Hinweistext"));
    m_name->setObjectName(QStringLiteral("REPNAME"));
    m_module_->setObjectName(QStringLiteral("PROGMODUL"));
    m_info->setObjectName(QStringLiteral("INFO"));
    m_lfd = new QSpinBox(this);
    m_lfd->setRange(0, 99999);
    m_binding->bind(m_lfd, QStringLiteral("LFD"));
    m_lfd->setToolTip(QStringLiteral("Fortlaufender Zähler für gleiche Reportnamen"));
    m_active = new QCheckBox(QStringLiteral("aktiv"), this);
    m_active->setToolTip(QStringLiteral("Darf nur bei einem Report aktiv sein, wenn mehrere Reports mit gleichem Reportnamen existieren"));
    // AKTIV and FILENAME are not bound: they are read once here and written back only in ok().
    // Only the stored value 1 checks the box.
    m_active->setChecked(row.value(QStringLiteral("AKTIV")).toInt() == 1);
    m_fileName = new QLineEdit(row.value(QStringLiteral("FILENAME")).toString(), this);
    m_fileName->setToolTip(QStringLiteral("Hier bitte eigenen Dateinamen eintragen, sonst überschreiben Sie die Originalvorlage"));
    // Leaving the field normalizes the name at once, so the file choosers below already see the
    // normalized form.
    connect(m_fileName, &QLineEdit::editingFinished, this, &TfFR_ReportMask::fileNameLeft);
    m_definition = m_binding->bind(new QPlainTextEdit(this), QStringLiteral("DEF"));
    m_definition->setLineWrapMode(QPlainTextEdit::NoWrap);

    int r = 0;
    grid->addWidget(new QLabel(QStringLiteral("Lfd:"), this), r, 0);
    grid->addWidget(m_id, r++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Reportname:"), this), r, 0);
    grid->addWidget(m_name, r++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Modul:"), this), r, 0);
    grid->addWidget(m_module_, r++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Info:"), this), r, 0);
    grid->addWidget(m_info, r++, 1, 1, 2);
    auto* lfdRow = new QHBoxLayout;
    lfdRow->addWidget(m_lfd);
    lfdRow->addWidget(m_active);
    lfdRow->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("Nr.:"), this), r, 0);
    grid->addLayout(lfdRow, r++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Dateiname:"), this), r, 0);
    grid->addWidget(m_fileName, r++, 1, 1, 2);
    layout->addLayout(grid);

    auto* commands = new QHBoxLayout;
    auto* load = new QPushButton(QStringLiteral("Lade Definition aus Report-Datei"), this);
    load->setToolTip(QStringLiteral("Lade Definitionsfeld mit Inhalt einer gespeicherten Reportdatei"));
    auto* write = new QPushButton(QStringLiteral("Schreibe Definition in Report-Datei"), this);
    write->setToolTip(QStringLiteral("Bitte immer in Datei schreiben, das Programm nutzt die gespeicherten Dateien,\n"
                                     "nicht das untenstehende Definitionsfeld (s.a. Handbuch)"));
    auto* design = new QPushButton(QStringLiteral("Report-Designer"), this);
    design->setToolTip(QStringLiteral("Startet Designer für Report im Definitionsfeld"));
    connect(load, &QPushButton::clicked, this, &TfFR_ReportMask::loadDefinitionFromFile);
    connect(write, &QPushButton::clicked, this, &TfFR_ReportMask::writeDefinitionToFile);
    connect(design, &QPushButton::clicked, this, &TfFR_ReportMask::openDesigner);
    commands->addWidget(load);
    commands->addWidget(write);
    commands->addWidget(design);
    commands->addStretch();
    layout->addLayout(commands);

    m_note = new QLabel(this);
    m_note->setWordWrap(true);
    if (fileMode)
        m_note->setText(QStringLiteral(
            "Das untenstehende Definitionsfeld dient nur als Basis für den Report-Designer und wird beim Druck nicht berücksichtigt.\n"
            "Geänderte Reports wirken beim Ausdruck erst, wenn sie als Reportdatei gespeichert wurden, nicht schon, wenn Sie das "
            "Definitionsfeld geändert haben."));
    else
        m_note->setText(QStringLiteral(
            "Im Netzwerkbetrieb druckt das Programm die Definition aus der Datenbank: das untenstehende Definitionsfeld "
            "wirkt beim nächsten Ausdruck, sobald der Datensatz gespeichert ist. Reportdateien werden dabei nicht gelesen."));
    layout->addWidget(m_note);
    layout->addWidget(new QLabel(QStringLiteral("Definition:"), this));
    layout->addWidget(m_definition, 1);
    m_buttons = new TfrmOkCancel(this);
    // Cancel drops the binding's pending edits and returns true; OK's outcome is whatever ok()
    // returns.
    m_buttons->setOkHandler([this] { return ok(); });
    m_buttons->setCancelHandler([this] {
        m_binding->cancel();
        return true;
    });
    layout->addWidget(m_buttons);
    resize(900, 700);
    // The state is read before edit() is called, so an appended row (state Insert) is told apart
    // from a stored row that is merely being edited.
    const bool newRow = row.state() == RecordSet::State::Insert;
    if (!row.isEditing())
        m_binding->edit();
    // The program loads a stored row by its name: only a new row takes one.
    m_binding->setFieldReadOnly(QStringLiteral("REPNAME"), !newRow);
}

TfFR_ReportMask::~TfFR_ReportMask() = default;

void TfFR_ReportMask::fileNameLeft()
{
    // The normalized text replaces what the user typed, so the field only ever keeps that form.
    m_fileName->setText(reports::normalizedReportFileName(m_fileName->text()));
}

void TfFR_ReportMask::loadDefinitionFromFile()
{
    // With an empty file name the chooser opens on the report folder itself; otherwise it proposes
    // reportFileName of that name inside the folder.
    const QString preset = m_fileName->text().trimmed().isEmpty()
                               ? m_folder
                               : QDir(m_folder).filePath(reports::reportFileName(m_fileName->text()));
    const auto file = m_prompter.chooseOpenFile(QStringLiteral("Reportdatei laden"), preset, Filter);
    if (!file)
        return;
    QFile in(*file);
    if (!in.open(QIODevice::ReadOnly)) {
        m_prompter.error(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(*file));
        return;
    }
    // The file's UTF-8 text replaces the whole definition field; the row is not posted here.
    m_definition->setPlainText(QString::fromUtf8(in.readAll()));
}

void TfFR_ReportMask::writeDefinitionToFile()
{
    // Without a file name the report name proposes the file, so a definition can be written before
    // the file-name field is filled in.
    const QString name = reports::reportFileName(m_fileName->text().trimmed().isEmpty() ? m_name->text() : m_fileName->text());
    const auto file = m_prompter.chooseSaveFile(QStringLiteral("Reportdatei schreiben"), QDir(m_folder).filePath(name), Filter);
    if (!file)
        return;
    try {
        const QFileInfo info(*file);
        // The chosen path is split into folder and file name for Write_Reportfile. A thrown Error
        // is shown and the dialog stays as it was.
        Write_Reportfile(info.absolutePath(), info.fileName(), m_definition->toPlainText());
    } catch (const Error& e) {
        m_prompter.error(e.message());
    }
}

void TfFR_ReportMask::openDesigner()
{
    // An empty definition starts from the designer's template (template.fr3 of the report folder).
    QString text = m_definition->toPlainText();
    if (text.trimmed().isEmpty())
        text = m_module ? m_module->designerTemplate() : reports::builtInTemplate();
    // The designer gets the trimmed, upper-cased report name, the same name ok() uses when it
    // checks the definition.
    reports::TfReportDesigner designer(text, m_name->text().trimmed().toUpper(), m_module, this);
    // "Abbrechen" discards the designer's edits: there is nothing to take over.
    if (designer.exec() != QDialog::Accepted)
        return;
    // A second question decides whether the designer's accepted result enters the row; any answer
    // but Yes drops it.
    if (m_prompter.askYesNo(QStringLiteral("Änderungen in Datenbank übernehmen?")) != Prompter::Answer::Yes)
        return;
    m_definition->setPlainText(designer.definition());
    // DEF is set through the binding as well as in the editor. STAND receives the current time,
    // recording when the definition last came from the designer.
    m_binding->setValue(QStringLiteral("DEF"), designer.definition());
    m_binding->setValue(QStringLiteral("STAND"), QDateTime::currentDateTime());
}

bool TfFR_ReportMask::ok()
{
    // A definition that cannot be read is not stored: the stored one stays as it was.
    const QString text = m_definition->toPlainText();
    // An empty or blank definition skips the check, so a row can be saved without a definition.
    if (!text.trimmed().isEmpty()) {
        try {
            // The parsed result is not kept; only a thrown Error matters. It is shown, and ok()
            // returns false before anything is written to the row.
            reports::Report::readDefinition(text, m_name->text().trimmed().toUpper());
        } catch (const Error& e) {
            m_prompter.error(e.message());
            return false;
        }
    }
    // The name is normalized again here, so the stored FILENAME has the normalized form even if
    // the field was never left.
    fileNameLeft();
    m_binding->setValue(QStringLiteral("FILENAME"), m_fileName->text());
    m_binding->setValue(QStringLiteral("AKTIV"), m_active->isChecked() ? 1 : 0);
    return m_binding->post(); // a failure was shown
}

} // namespace qel
