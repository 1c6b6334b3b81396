/*
 * Offers a fixed list of export formats for the frame's rows and writes the chosen one to a file
 * or the clipboard. Picking a format runs chooseFormat, which records the index and the format's
 * extension and proposes the path folder + name + extension. setExportpath and setFilename run it
 * again, so the proposal follows them. exportClick builds the export source from the frame's
 * record set, its current columns and the unstripped name as SQL table. It then copies text to the
 * clipboard or writes the file after an overwrite check. The Assistent button hands off to
 * TfExportAssistent and closes this dialog after a successful run.
 */
#include "foundation/grid/ui/TfmyExport2.h"

#include "foundation/core/Error.h"
#include "foundation/grid/ui/TfExportAssistent.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qel {

const std::vector<TfmyExport2::Format>& TfmyExport2::formats()
{
    // m_format indexes this list, and the list widget rows are filled in the same order; two
    // entries share the TXT extension.
    static const std::vector<Format> list = {
        {QStringLiteral("Excel-Datei  alt    (*.XLS, bis Office 2003)"), QStringLiteral("XLS"), ExportFormat::Xls},
        {QStringLiteral("Excel-Datei neu  (*.XLSX, ab Office 2007 )"), QStringLiteral("XLSX"), ExportFormat::Xlsx},
        {QStringLiteral("PDF-Datei"), QStringLiteral("PDF"), ExportFormat::Pdf},
        {QStringLiteral("OpenOffice"), QStringLiteral("ODS"), ExportFormat::Ods},
        {QStringLiteral("Text-Datei (Tabulator-separiert)"), QStringLiteral("TXT"), ExportFormat::TextTab},
        {QStringLiteral("Text-Datei (\";\"-separiert)"), QStringLiteral("CSV"), ExportFormat::TextSemicolon},
        {QStringLiteral("SQL-Datei"), QStringLiteral("SQL"), ExportFormat::Sql},
        {QStringLiteral("XML-Datei"), QStringLiteral("XML"), ExportFormat::SpreadsheetXml},
        {QStringLiteral("Zwischenablage"), QStringLiteral("TXT"), ExportFormat::Clipboard},
    };
    return list;
}

TfmyExport2::TfmyExport2(TfrTabG& frame, QWidget* parent) : QDialog(parent), m_frame(frame)
{
    setWindowTitle(QStringLiteral("Datenexport"));
    auto* listLabel = new QLabel(QStringLiteral("E&xport Formate: "), this);
    m_list = new QListWidget(this);
    for (const Format& f : formats())
        m_list->addItem(f.caption);
    listLabel->setBuddy(m_list);
    m_fileLabel = new QLabel(QStringLiteral("Exportdatei:"), this);
    m_file = new QLineEdit(this);
    // The file field stays hidden until a format is chosen.
    m_fileLabel->setVisible(false);
    m_file->setVisible(false);
    m_open = new QCheckBox(QStringLiteral("nach Export öffnen"), this);
    m_open->setChecked(true);
    m_export = new QPushButton(QStringLiteral("Export"), this);
    // Export stays disabled until chooseFormat runs.
    m_export->setEnabled(false);
    auto* cancel = new QPushButton(QStringLiteral("Abbruch"), this);
    auto* assistent = new QPushButton(QStringLiteral("Assistent"), this);
    assistent->setToolTip(QStringLiteral("Spalten, Trennzeichen, Zeichensatz und Titelzeile selbst wählen"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_open);
    buttons->addStretch(1);
    buttons->addWidget(m_export);
    buttons->addWidget(cancel);
    buttons->addWidget(assistent);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(listLabel);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_fileLabel);
    layout->addWidget(m_file);
    layout->addLayout(buttons);

    connect(m_list, &QListWidget::currentRowChanged, this, &TfmyExport2::chooseFormat);
    connect(m_export, &QPushButton::clicked, this, [this] {
        if (exportClick())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(assistent, &QPushButton::clicked, this, &TfmyExport2::assistentClick);

    // m_format is still -1 here, so neither call proposes a path yet.
    setExportpath(sharedExportFolder());
    setFilename(QString());
}

void TfmyExport2::setExportpath(const QString& folder)
{
    // A slash is appended unless the folder is empty or already ends in one, e.g. "C:/exp" becomes
    // "C:/exp/".
    m_exportpath = folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    if (m_format >= 0)
        chooseFormat(m_format);
}

void TfmyExport2::setFilename(const QString& name)
{
    // An empty name becomes TEMP. The full name is kept for the SQL table, while a leading "T_" is
    // cut from the file name, e.g. "T_KUNDE" gives table T_KUNDE and file KUNDE.
    m_filename = name.isEmpty() ? QStringLiteral("TEMP") : name;
    m_sqlTable = m_filename;
    if (m_filename.startsWith(QLatin1String("T_")))
        m_filename = m_filename.mid(2);
    if (m_format >= 0)
        chooseFormat(m_format);
}

void TfmyExport2::chooseFormat(int row)
{
    if (row < 0 || row >= int(formats().size()))
        return;
    m_format = row;
    if (m_list->currentRow() != row)
        m_list->setCurrentRow(row);
    m_fext = formats()[size_t(row)].extension;
    // Export is enabled when the chosen row's caption is not empty.
    m_export->setEnabled(!m_list->item(row)->text().isEmpty());
    // For example, folder "C:/exp/", name KUNDE and XLSX give "C:/exp/KUNDE.XLSX"; a path the user
    // typed is replaced whenever the format, folder or name changes.
    m_file->setText(m_exportpath + m_filename + QLatin1Char('.') + m_fext);
    m_fileLabel->setVisible(true);
    m_file->setVisible(true);
}

QString TfmyExport2::exportFile() const
{
    return m_file->text();
}

void TfmyExport2::setExportFile(const QString& path)
{
    m_file->setText(path);
}

void TfmyExport2::setOpenAfterExport(bool open)
{
    m_open->setChecked(open);
}

bool TfmyExport2::exportEnabled() const
{
    return m_export->isEnabled();
}

void TfmyExport2::openExported(const QString& file)
{
    // If no application opens the file, the user is told where it was saved.
    if (!prompter().openDocument(file))
        prompter().warning(QStringLiteral("Keine Anwendung für %1 gefunden.\nDie Datei ist gespeichert: %2")
                               .arg(QFileInfo(file).fileName(), QDir::toNativeSeparators(file)));
}

bool TfmyExport2::assistentClick()
{
    // The assistant always gets a .CSV proposal, whatever format is chosen here.
    TfExportAssistent assistent(m_frame, m_exportpath + m_filename + QStringLiteral(".CSV"), this);
    if (assistent.exec() != QDialog::Accepted)
        return false;
    // Opening uses the assistant's own trimmed file name.
    if (m_open->isChecked())
        openExported(assistent.exportFile());
    accept();
    return true;
}

bool TfmyExport2::exportClick()
{
    // Without a chosen format there is nothing to export.
    if (m_format < 0)
        return false;
    const Format& format = formats()[size_t(m_format)];
    // m_sqlTable passes the name with any T_ prefix still on it.
    const ExportSource source = makeExportSource(m_frame.CD(), m_frame.currentColumns(), m_sqlTable);
    try {
        // The clipboard gets tab-separated text; no file is checked, written or opened.
        if (format.format == ExportFormat::Clipboard) {
            QGuiApplication::clipboard()->setText(delimitedText(source, QLatin1Char('\t')));
            return true;
        }
        QString file = m_file->text().trimmed();
        // A blank file field falls back to Daten_Export with the format's extension in the export
        // folder.
        if (file.isEmpty())
            file = m_exportpath + QStringLiteral("Daten_Export.") + m_fext;
        if (QFileInfo::exists(file)
            && prompter().askYesNo(QStringLiteral("Datei existiert schon!\nÜberschreiben?"), {}, true)
                != Prompter::Answer::Yes)
            return false;
        {
            // The scope ends the wait cursor before the file is opened.
            WaitCursor wait;
            exportToFile(source, format.format, file);
        }
        if (m_open->isChecked())
            openExported(file);
        return true;
    } catch (const Error& e) {
        prompter().error(e.message());
        return false;
    }
}

} // namespace qel
