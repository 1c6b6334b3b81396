/*
 * Lets the user pick columns, separator, encoding, title row and target file, then writes the
 * frame's rows as delimited text. The constructor snapshots the frame's current column definitions
 * into m_gridColumns and lists them in the same order as checkable items, so list row i matches
 * m_gridColumns[i]. exportClick copies each definition with its visibility replaced by the tick
 * and builds the export source from the frame's record set and those columns. It then checks for
 * at least one column, a file name and permission to overwrite before writing. An Error thrown by
 * the write is reported through the prompter and leaves the dialog open.
 */
#include "foundation/grid/ui/TfExportAssistent.h"

#include "foundation/core/Error.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qel {

TfExportAssistent::TfExportAssistent(TfrTabG& frame, const QString& proposedFile, QWidget* parent)
    : QDialog(parent), m_frame(frame), m_gridColumns(frame.currentColumns())
{
    setWindowTitle(QStringLiteral("Export-Assistent"));
    m_columns = new QListWidget(this);
    for (const GridColumnDef& c : m_gridColumns) {
        // The title is shown when there is one, otherwise the field name; the field name is kept
        // in UserRole as well.
        auto* item = new QListWidgetItem(c.title.isEmpty() ? c.fieldName : c.title, m_columns);
        item->setData(Qt::UserRole, c.fieldName);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Columns start ticked exactly when they are visible in the grid.
        item->setCheckState(c.visible ? Qt::Checked : Qt::Unchecked);
    }
    m_separator = new QComboBox(this);
    // Each item's data holds the separator text itself; exportClick uses its first character.
    m_separator->addItem(QStringLiteral("Semikolon ( ; )"), QStringLiteral(";"));
    m_separator->addItem(QStringLiteral("Tabulator"), QStringLiteral("\t"));
    m_separator->addItem(QStringLiteral("Komma ( , )"), QStringLiteral(","));
    m_separator->addItem(QStringLiteral("Senkrechter Strich ( | )"), QStringLiteral("|"));
    m_encoding = new QComboBox(this);
    // Index 0 is UTF-8 and index 1 Latin-1; exportClick tests the index, so this order must stay.
    m_encoding->addItem(QStringLiteral("UTF-8 (Umlaute in allen neueren Programmen)"));
    m_encoding->addItem(QStringLiteral("ISO-8859-1 (für ältere Programme)"));
    m_titleRow = new QCheckBox(QStringLiteral("Titelzeile mit den Feldnamen"), this);
    m_titleRow->setChecked(true);
    m_file = new QLineEdit(proposedFile, this);

    auto* all = new QPushButton(QStringLiteral("Alle"), this);
    all->setToolTip(QStringLiteral("Alle Spalten auswählen"));
    auto* none = new QPushButton(QStringLiteral("Keine"), this);
    none->setToolTip(QStringLiteral("Keine Spalte auswählen"));
    // Sets the check state of every list item; the Alle and Keine buttons share it.
    auto tickAll = [this](Qt::CheckState state) {
        for (int i = 0; i < m_columns->count(); ++i)
            m_columns->item(i)->setCheckState(state);
    };
    connect(all, &QPushButton::clicked, this, [tickAll] { tickAll(Qt::Checked); });
    connect(none, &QPushButton::clicked, this, [tickAll] { tickAll(Qt::Unchecked); });
    auto* pick = new QHBoxLayout;
    pick->addWidget(all);
    pick->addWidget(none);
    pick->addStretch(1);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Trennzeichen:"), m_separator);
    form->addRow(QStringLiteral("Zeichensatz:"), m_encoding);
    form->addRow(QString(), m_titleRow);
    form->addRow(QStringLiteral("Exportdatei:"), m_file);

    auto* exportButton = new QPushButton(QStringLiteral("Export"), this);
    exportButton->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Abbruch"), this);
    // The dialog closes only after a successful export; after a warning or an error it stays open
    // for correction.
    connect(exportButton, &QPushButton::clicked, this, [this] {
        if (exportClick())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(exportButton);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Spalten (in der Reihenfolge der Liste):"), this));
    layout->addWidget(m_columns, 1);
    layout->addLayout(pick);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

QString TfExportAssistent::exportFile() const
{
    // Surrounding blanks are dropped, so a field of only spaces counts as empty.
    return m_file->text().trimmed();
}

bool TfExportAssistent::exportClick()
{
    std::vector<GridColumnDef> chosen;
    for (int i = 0; i < m_columns->count(); ++i) {
        // Relies on the list and m_gridColumns having the same length and order, as the
        // constructor built them.
        GridColumnDef c = m_gridColumns[size_t(i)];
        c.visible = m_columns->item(i)->checkState() == Qt::Checked;
        chosen.push_back(std::move(c));
    }
    const ExportSource source = makeExportSource(m_frame.CD(), chosen);
    // When the source ends up with no columns, the user is asked to tick one and nothing is
    // written.
    if (source.columns.empty()) {
        prompter().warning(QStringLiteral("Bitte wählen Sie mindestens eine Spalte."));
        return false;
    }
    const QString file = exportFile();
    if (file.isEmpty()) {
        prompter().warning(QStringLiteral("Bitte geben Sie die Exportdatei an."));
        return false;
    }
    // An existing file is overwritten only on an explicit Yes; any other answer returns false
    // without writing.
    if (QFileInfo::exists(file)
        && prompter().askYesNo(QStringLiteral("Datei existiert schon!\nÜberschreiben?"), {}, true) != Prompter::Answer::Yes)
        return false;
    DelimitedOptions options;
    // For the tab item, the data "\t" yields the tab character.
    options.separator = m_separator->currentData().toString().at(0);
    options.titleRow = m_titleRow->isChecked();
    options.latin1 = m_encoding->currentIndex() == 1;
    try {
        // The wait cursor lasts only while exportDelimited runs.
        WaitCursor wait;
        exportDelimited(source, options, file);
        return true;
    } catch (const Error& e) {
        prompter().error(e.message());
        return false;
    }
}

} // namespace qel
