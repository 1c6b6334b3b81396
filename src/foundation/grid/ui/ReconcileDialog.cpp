/*
 * Shows one row the database refused during a write and turns the user's button choice into a
 * RowDecision. The constructor copies the row's changed values into m_values. It then builds a
 * table with one row per field and three columns: label, changed value and loaded value. Column 1
 * can be edited only for writable, non-binary fields of a row that is not being deleted. m_shown
 * keeps each column-1 text as first displayed, so retryClick parses only the cells the user
 * actually edited. DecideRefusedRow runs the dialog modally and maps every non-accepted close to
 * Cancel.
 */
#include "foundation/grid/ui/ReconcileDialog.h"

#include "foundation/grid/DisplayFormat.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qel {

namespace {

// A value as the grid offers it for editing (amounts the German way).
QString editText(const Value& value)
{
    // Binary values are never shown as text: an empty one stays blank and any other gets a
    // placeholder; such fields are also not editable below.
    if (value.type() == Value::Type::Bytes)
        return value.isEmpty() ? QString() : QStringLiteral("(Binärdaten)");
    // Money values go through formatValue with an empty format, every other type through its own
    // toString.
    return value.type() == Value::Type::Money ? formatValue(value, QString()) : value.toString();
}

QString statusText(RecordSet::RowStatus status)
{
    // The default branch covers every status other than Inserted and Deleted.
    switch (status) {
    case RecordSet::RowStatus::Inserted: return QStringLiteral("Die neue Zeile");
    case RecordSet::RowStatus::Deleted: return QStringLiteral("Das Löschen der Zeile");
    default: return QStringLiteral("Die Änderung der Zeile");
    }
}

} // namespace

// m_values is the starting point for a retry, so fields the user leaves alone keep their exact
// typed value instead of being parsed back from text.
ReconcileDialog::ReconcileDialog(const RefusedRow& row, QWidget* parent) : QDialog(parent), m_values(row.change.values)
{
    setWindowTitle(QStringLiteral("Datensatz nicht gespeichert"));
    setObjectName(QStringLiteral("ReconcileDialog"));
    // A deleted row can be neither edited nor retried, and an inserted row has no loaded values to
    // show.
    const bool deleted = row.change.status == RecordSet::RowStatus::Deleted;
    const bool inserted = row.change.status == RecordSet::RowStatus::Inserted;

    auto* intro = new QLabel(statusText(row.change.status)
                                 + QStringLiteral(" wurde von der Datenbank abgelehnt. Die übrigen Zeilen werden "
                                                  "gespeichert, sofern Sie nicht abbrechen."),
                             this);
    intro->setWordWrap(true);
    m_reason = new QLabel(row.message, this);
    m_reason->setObjectName(QStringLiteral("reason"));
    m_reason->setWordWrap(true);
    m_reason->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_reason->setStyleSheet(QStringLiteral("color: #a00000; font-weight: bold"));

    const RecordSet& set = row.set;
    m_table = new QTableWidget(set.fieldCount(), 3, this);
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("Feld"), QStringLiteral("Geänderter Wert"), QStringLiteral("Ursprünglicher Wert")});
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    for (int i = 0; i < set.fieldCount(); ++i) {
        const FieldDef& def = set.field(i);
        // A values or original vector shorter than the field count yields empty Values for the
        // missing fields instead of indexing past its end.
        const Value value = size_t(i) < row.change.values.size() ? row.change.values[size_t(i)] : Value();
        const Value original =
            size_t(i) < row.change.original.size() ? row.change.original[size_t(i)] : Value();
        auto* name = new QTableWidgetItem(def.label());
        name->setFlags(Qt::ItemIsEnabled);
        auto* changed = new QTableWidgetItem(editText(value));
        // A cell is editable only when the row is not deleted, the field is not read-only and it
        // is not binary; all other cells are greyed out.
        const bool editable = !deleted && !def.readOnly && def.type != Value::Type::Bytes;
        changed->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable : Qt::ItemIsEnabled);
        if (!editable)
            changed->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
        // An inserted row has no loaded values, so its original column stays blank.
        auto* loaded = new QTableWidgetItem(inserted ? QString() : editText(original));
        loaded->setFlags(Qt::ItemIsEnabled);
        // Bold marks the fields whose changed value differs from the loaded one; this is skipped
        // for inserted rows, which have nothing to compare against.
        if (!inserted && value != original) {
            QFont bold = changed->font();
            bold.setBold(true);
            changed->setFont(bold);
            name->setFont(bold);
        }
        m_table->setItem(i, 0, name);
        m_table->setItem(i, 1, changed);
        m_table->setItem(i, 2, loaded);
        // m_shown is indexed by table row and holds the text exactly as displayed, for the
        // comparison in retryClick.
        m_shown << changed->text();
    }

    auto* buttons = new QDialogButtonBox(this);
    auto* retry = buttons->addButton(QStringLiteral("Korrigieren und erneut speichern"), QDialogButtonBox::AcceptRole);
    retry->setObjectName(QStringLiteral("btRetry"));
    // A row another seat changed or deleted since it was read would be refused again.
    const bool stale = row.kind == ResolveError::Kind::Stale;
    // Retry is offered only when the row is neither deleted nor stale; skip, drop and cancel are
    // always available.
    retry->setEnabled(!deleted && !stale);
    retry->setToolTip(stale ? QStringLiteral("Die Zeile wurde inzwischen an einem anderen Arbeitsplatz geändert oder "
                                             "gelöscht; erneutes Speichern würde wieder abgelehnt")
                            : QStringLiteral("Speichert die Zeile mit den Werten der Spalte „Geänderter Wert“ noch einmal"));
    auto* skip = buttons->addButton(QStringLiteral("Überspringen"), QDialogButtonBox::ActionRole);
    skip->setObjectName(QStringLiteral("btSkip"));
    skip->setToolTip(QStringLiteral("Die Zeile bleibt geändert und ungespeichert; die übrigen werden gespeichert"));
    auto* drop = buttons->addButton(QStringLiteral("Änderung verwerfen"), QDialogButtonBox::ActionRole);
    drop->setObjectName(QStringLiteral("btDrop"));
    drop->setToolTip(QStringLiteral("Die Zeile erhält wieder ihre ursprünglichen Werte"));
    auto* cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btCancel"));
    cancel->setToolTip(QStringLiteral("Nichts wird gespeichert; alle Änderungen bleiben erhalten"));
    // Each slot stores m_decision before it closes the dialog, so decision() is set by the time
    // exec returns.
    connect(retry, &QPushButton::clicked, this, &ReconcileDialog::retryClick);
    connect(skip, &QPushButton::clicked, this, &ReconcileDialog::skipClick);
    connect(drop, &QPushButton::clicked, this, &ReconcileDialog::dropClick);
    connect(cancel, &QPushButton::clicked, this, &ReconcileDialog::cancelClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_reason);
    layout->addWidget(m_table, 1);
    layout->addWidget(buttons);
    resize(640, 420);
}

// Returns false for an out-of-range field, because item() returns null there.
bool ReconcileDialog::valueEditable(int field) const
{
    const QTableWidgetItem* item = m_table->item(field, 1);
    return item && (item->flags() & Qt::ItemIsEditable);
}

// Text is written only into editable cells; calls for other fields change nothing.
void ReconcileDialog::setValueText(int field, const QString& text)
{
    if (valueEditable(field))
        m_table->item(field, 1)->setText(text);
}

void ReconcileDialog::retryClick()
{
    // Only what the user changed is read from its text; the rest keeps its exact value.
    m_decision = RowDecision{RowAction::Retry, m_values};
    // The loop stops at the shorter of the table and the value vector. For example, if a field was
    // shown as 10 and the user typed 12, only that entry becomes Value("12"); untouched cells keep
    // the values copied from the change.
    for (int i = 0; i < m_table->rowCount() && size_t(i) < m_decision.values.size(); ++i) {
        const QString text = m_table->item(i, 1)->text();
        if (valueEditable(i) && text != m_shown.value(i))
            m_decision.values[size_t(i)] = Value(text);
    }
    // Accepting lets DecideRefusedRow return the decision just stored.
    accept();
}

void ReconcileDialog::skipClick()
{
    // Skip and Drop carry no values; only Retry passes values back.
    m_decision = RowDecision{RowAction::Skip, {}};
    accept();
}

void ReconcileDialog::dropClick()
{
    m_decision = RowDecision{RowAction::Drop, {}};
    accept();
}

void ReconcileDialog::cancelClick()
{
    m_decision = RowDecision{RowAction::Cancel, {}};
    // DecideRefusedRow maps every rejection to Cancel, so Escape and closing the window give the
    // same result as this button.
    reject();
}

RowDecision DecideRefusedRow(const RefusedRow& row)
{
    ReconcileDialog dialog(row, QApplication::activeWindow());
    // Any close that is not an accept returns Cancel, so a dialog dismissed without a button never
    // hands back the default-constructed m_decision.
    if (dialog.exec() != QDialog::Accepted)
        return RowDecision{RowAction::Cancel, {}};
    return dialog.decision();
}

} // namespace qel
