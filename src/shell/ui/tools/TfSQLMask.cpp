/*
 * Edits one row of a statement record set through a form binding and can run the row's SQL text as
 * a query. The constructor binds each widget to a column and puts the binding into edit mode at
 * once; the OK/cancel bar attached to the binding then saves the row or restores it. run extracts
 * the :PARAMETER names and gets their values through askParameters, using either a settable editor
 * or EditParameterTable. It then picks a connection from the database code, runs the select,
 * copies the rows into the temporary table TEMP and opens a table view. The values entered stay in
 * m_values and fill the table on the next run.
 */
#include "shell/ui/tools/TfSQLMask.h"

#include "foundation/widgets/controls/DateEdit.h"

#include "shell/tools/SelectGuard.h"
#include "shell/tools/SqlStatementList.h"
#include "shell/tools/SqlText.h"
#include "shell/ui/tools/ToolTableView.h"

#include "foundation/core/Error.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QAbstractItemDelegate>
#include <QTimer>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qel {

namespace {

// Each item shows the choice's text and carries its code as data, the value that the binding
// stores under ComboStores::Data.
QComboBox* codedBox(QWidget* parent, const QList<CodedChoice>& choices)
{
    auto* box = new QComboBox(parent);
    for (const CodedChoice& c : choices)
        box->addItem(c.text, c.code);
    return box;
}

} // namespace

TfSQLMask::TfSQLMask(RecordSet& statement, const ToolsEnvironment& env, QWidget* parent)
    : QDialog(parent), m_set(statement), m_env(env), m_binding(std::make_unique<FormBinding>(statement))
{
    m_binding->askBeforeEscape(*this);
    setObjectName(QStringLiteral("fSQLMask"));
    setWindowTitle(QStringLiteral("SQL-Statement"));
    resize(720, 560);

    m_name = new QLineEdit(this);
    m_edition = codedBox(this, EditionChoices());
    m_info = new QLineEdit(this);
    m_date = new DateEdit(this);
    m_db = codedBox(this, DatabaseChoices());
    m_reports = new QLineEdit(this);
    m_reports->setToolTip(QStringLiteral("Namen der möglichen Reports durch Komma getrennt"));
    m_sql = new QPlainTextEdit(this);
    m_sql->setToolTip(QStringLiteral("Es sind nur SELECT-Staements möglich.\nAls Kommentare sind nur /*....*/ erlaubt.\n"
                                     "Parameter sind in der Form :PARAMETER zulässig."));
    m_id = new QLabel(this);
    m_run = new QPushButton(QStringLiteral("Ausführen"), this);
    connect(m_run, &QPushButton::clicked, this, [this] { run(); });

    m_binding->bind(m_name, QStringLiteral("NAME"));
    // Edition and database are stored by code, taken from the item data, not by the text shown.
    m_binding->bind(m_edition, QStringLiteral("PVERS"), ComboStores::Data);
    m_binding->bind(m_info, QStringLiteral("INFO"));
    m_binding->bind(m_date, QStringLiteral("DATUM"));
    m_binding->bind(m_db, QStringLiteral("DB"), ComboStores::Data);
    m_binding->bind(m_reports, QStringLiteral("REPNAMES"));
    m_binding->bind(m_sql, QStringLiteral("SQLCMD"));
    m_binding->bind(m_id, QStringLiteral("ID"));

    m_okCancel = new TfrmOkCancel(this);
    m_okCancel->attach(*m_binding);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name:"), m_name);
    form->addRow(QStringLiteral("P-Version:"), m_edition);
    form->addRow(QStringLiteral("Info:"), m_info);
    form->addRow(QStringLiteral("Datum:"), m_date);
    form->addRow(QStringLiteral("Abfrage auf Datenbank:"), m_db);
    form->addRow(QStringLiteral("Liste möglicher Reports:"), m_reports);
    form->addRow(QStringLiteral("SQL-Command:"), m_sql);
    form->addRow(QStringLiteral("ID:"), m_id);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addWidget(m_run, 0, Qt::AlignLeft);
    layout->addWidget(m_okCancel);

    // The row is edited from the start; Cancel brings back what it showed now.
    m_binding->edit();
}

TfSQLMask::~TfSQLMask() = default;

bool TfSQLMask::askParameters(const QStringList& names)
{
    QList<QPair<QString, QString>> rows;
    for (const QString& name : names)
        rows.append({name, m_values.value(name)});
    // A set editor replaces the modal table. On cancel m_values stays unchanged.
    const bool ok = m_editParameters ? m_editParameters(rows) : EditParameterTable(rows, this);
    if (!ok)
        return false;
    // Example: names :A and :B, with :A entered as 5 last time, give the rows (:A, 5) and (:B,
    // empty); after OK both values overwrite the map entries.
    for (const auto& [name, value] : rows)
        m_values.insert(name, value);
    return true;
}

bool TfSQLMask::run()
{
    const QString text = m_sql->toPlainText();
    const ParameterizedSql query = ExtractParameters(text);
    // A statement without parameters runs without asking.
    if (!query.names.isEmpty() && !askParameters(query.names))
        return false;

    db::Database* target = nullptr;
    // What the dialog shows, also while an input is not yet in the row.
    const QString dbCode = m_db->currentIndex() >= 0 ? m_db->currentData().toString()
                                                      : m_binding->value(QStringLiteral("DB")).toString();
    // Main and object queries use the data module's connections; bookkeeping uses connected(),
    // which can return null.
    switch (StatementTargetOf(dbCode)) {
    case StatementTarget::Main: target = &m_env.dm->IB(); break;
    case StatementTarget::Objects: target = &m_env.dm->ODB(); break;
    case StatementTarget::Bookkeeping: target = m_env.bookkeeping.connected(); break;
    }
    // Without a connection the run ends with false and shows no message.
    if (!target)
        return false;
    RecordData data;
    try {
        // The wait cursor lives only inside the try block, so it is gone before an error message
        // appears.
        WaitCursor wait;
        data = RunUserSelect(*target, text, m_values);
    } catch (const Error& e) {
        prompter().error(e.message());
        return false;
    }
    // An empty result is reported, and neither TEMP nor the view is touched.
    if (data.rows.empty()) {
        prompter().information(QStringLiteral("Nichts gefunden"));
        return false;
    }
    try {
        // data is moved into TEMP and not used afterwards; the view gets the statement's name,
        // TEMP and the report names parsed from the comma-separated field.
        CopyToTempTable(*m_env.temp, QStringLiteral("TEMP"), std::move(data));
        ShowToolTable(m_env,
                      TempTableView{m_name->text(), QStringLiteral("TEMP"), ReportNames(m_reports->text())},
                      this);
    } catch (const Error& e) {
        prompter().error(e.message());
        return false;
    }
    return true;
}

bool EditParameterTable(QList<QPair<QString, QString>>& rows, QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Tabelle"));
    // There are two columns: the name, made read-only below, and the editable value.
    auto* table = new QTableWidget(int(rows.size()), 2, &dialog);
    table->setHorizontalHeaderLabels({QStringLiteral("PARAMETER"), QStringLiteral("WERT")});
    table->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < rows.size(); ++i) {
        auto* name = new QTableWidgetItem(rows[i].first);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        table->setItem(i, 0, name);
        table->setItem(i, 1, new QTableWidgetItem(rows[i].second));
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    // Enter belongs to the value being typed (below), not to a default button.
    for (QAbstractButton* b : buttons->buttons())
        if (auto* push = qobject_cast<QPushButton*>(b)) {
            push->setAutoDefault(false);
            push->setDefault(false);
        }
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, table] {
        table->setCurrentIndex(QModelIndex());  // takes a value still being typed
        dialog.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Typing goes into the first value at once; Enter takes a value and moves to the next one,
    // after the last it runs the statement: one step from the button to the result.
    QObject::connect(table->itemDelegate(), &QAbstractItemDelegate::closeEditor, &dialog,
                     [&dialog, table](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                         // Only an editor closed with SubmitModelCache, as Enter does, moves on;
                         // Escape or a focus change leaves the current cell.
                         if (hint != QAbstractItemDelegate::SubmitModelCache)
                             return;
                         // Example: with three parameters, Enter in row 0 gives next = 1 and opens
                         // that value's editor; Enter in row 2 gives next = 3, which is not below
                         // 3, so the dialog accepts.
                         const int next = table->currentRow() + 1;
                         if (next < table->rowCount()) {
                             table->setCurrentCell(next, 1);
                             table->editItem(table->item(next, 1));
                         } else {
                             dialog.accept();
                         }
                     });
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(table);
    layout->addWidget(buttons);
    if (!rows.isEmpty()) {
        table->setCurrentCell(0, 1);
        // The editor opens on a later turn of the event loop, once exec is running and the table
        // is shown.
        QTimer::singleShot(0, table, [table] { table->editItem(table->item(0, 1)); });
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Values are read back only when the dialog is accepted; a missing item gives an empty value.
    for (int i = 0; i < rows.size(); ++i)
        rows[i].second = table->item(i, 1) ? table->item(i, 1)->text() : QString();
    return true;
}

} // namespace qel
