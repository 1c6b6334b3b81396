#include "exchange/ui/TfXMLPackageDialogs.h"

#include "exchange/packages/PackageDatabases.h"
#include "exchange/ui/PackageDatabasesOf.h"
#include "foundation/app/AppContext.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qel {

namespace {

// The OK/cancel bar below the form: OK posts the row and ends the dialog.
void addOkCancel(QVBoxLayout& layout, FormBinding& binding)
{
    auto* bar = new TfrmOkCancel;
    bar->attach(binding);
    layout.addWidget(bar);
}

} // namespace

TfXMLKopf::TfXMLKopf(AppContext& context, RecordSet& headers, QWidget* parent)
    : QDialog(parent), m_binding(std::make_unique<FormBinding>(headers))
{
    setObjectName(QStringLiteral("TfXMLKopf"));
    setWindowTitle(QStringLiteral("XML-Paket Kopfdaten"));
    m_binding->askBeforeEscape(*this);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("interne ID"), m_binding->bind(new QLabel, QStringLiteral("ID")));
    form->addRow(QStringLiteral("Name:"), m_binding->bind(new QLineEdit, QStringLiteral("NAME")));
    form->addRow(QStringLiteral("Beschreibung:"), m_binding->bind(new QPlainTextEdit, QStringLiteral("BESCHREIBUNG")));
    form->addRow(QStringLiteral("Filter:"), m_binding->bind(new QPlainTextEdit, QStringLiteral("FILTER_PARAMS")));
    form->addRow(QStringLiteral("Liste Mail-Empfänger:"), m_binding->bind(new QPlainTextEdit, QStringLiteral("MAILINGLIST")));
    layout->addLayout(form);
    addOkCancel(*layout, *m_binding);
    resize(560, 520);
    context.formScale(*this);
    m_binding->edit();
}

TfXMLKopf::~TfXMLKopf() = default;

TfXMLPos::TfXMLPos(AppContext& context, RecordSet& positions, QWidget* parent)
    : QDialog(parent), m_context(context), m_positions(positions), m_binding(std::make_unique<FormBinding>(positions))
{
    setObjectName(QStringLiteral("TfXMLPos"));
    setWindowTitle(QStringLiteral("XML-Paket Tabellendaten"));
    m_binding->askBeforeEscape(*this);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* pos = new QSpinBox;
    pos->setRange(0, 99999);
    form->addRow(QStringLiteral("Position:"), m_binding->bind(pos, QStringLiteral("POS")));
    m_typ = new QComboBox;
    m_typ->setObjectName(QStringLiteral("TYP"));
    m_typ->addItem(QStringLiteral(" = Stammdatenbank"), QString());
    m_typ->addItem(QStringLiteral("F = Fibu"), QStringLiteral("F"));
    m_typ->addItem(QStringLiteral("O = Object"), QStringLiteral("O"));
    m_typ->setToolTip(QStringLiteral("Auswählen, wenn Daten aus der FIBU oder Object-DB stammen (je nach Tabelle)"));
    form->addRow(QStringLiteral("Herkunfts-Datenbank:"), m_binding->bind(m_typ, QStringLiteral("TYP"), ComboStores::Data));
    m_table = new QComboBox;
    m_table->setObjectName(QStringLiteral("TABELLE"));
    m_table->setEditable(true);
    form->addRow(QStringLiteral("Tabelle:"), m_table);
    auto* empty = new QCheckBox;
    form->addRow(QStringLiteral("Vor Import leeren:"), m_binding->bind(empty, QStringLiteral("LEER_VOR_IMP")));
    auto* off = new QCheckBox;
    off->setToolTip(QStringLiteral("Wenn deaktiviert, wird diese Position übergangen"));
    form->addRow(QStringLiteral("Position deaktiviert:"), m_binding->bind(off, QStringLiteral("DEAKTIVIERT")));
    form->addRow(QStringLiteral("Beschreibung:"), m_binding->bind(new QLineEdit, QStringLiteral("BESCHREIBUNG")));
    form->addRow(QStringLiteral("Filter_Parameter:"), m_binding->bind(new QPlainTextEdit, QStringLiteral("FILTER_PARAMS")));
    auto* command = new QPlainTextEdit;
    command->setObjectName(QStringLiteral("SELECT_CMD"));
    form->addRow(QStringLiteral("Select-Kommando (Parameter als '::' eingeben) :"),
                 m_binding->bind(command, QStringLiteral("SELECT_CMD")));
    layout->addLayout(form);
    addOkCancel(*layout, *m_binding);
    resize(640, 560);
    context.formScale(*this);

    m_binding->edit();
    fillTables();
    m_table->setCurrentText(m_positions.value(QStringLiteral("TABELLE")).toString().trimmed());
    // The table list is bound by hand: choosing an entry also writes the command.
    connect(m_table, &QComboBox::textActivated, this, &TfXMLPos::tableChosen);
    connect(m_table->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { m_binding->setValue(QStringLiteral("TABELLE"), m_table->currentText().trimmed()); });
    connect(m_typ, &QComboBox::activated, this, [this] { fillTables(); });
}

TfXMLPos::~TfXMLPos() = default;

void TfXMLPos::fillTables()
{
    const QString current = m_table->currentText();
    m_table->clear();
    QList<ListEntry> tables;
    try {
        PackageDatabases databases = PackageDatabasesOf(m_context);
        const QString typ = m_typ->currentData().toString();
        FillListFromSQL(databases.get(databaseOfTyp(typ)),
                        QStringLiteral("SELECT RDB$RELATION_NAME  as TABELLE,RDB$RELATION_ID as ID FROM RDB$RELATIONS "
                                       "WHERE (RDB$SYSTEM_FLAG = 0 ) and  (RDB$RELATION_NAME like 'T_%') "
                                       "and RDB$VIEW_BLR is null order by RDB$RELATION_NAME "),
                        QStringLiteral("TABELLE"), tables);
    } catch (const Error&) {
        // No such database here: the list stays empty, a name can still be typed.
    }
    for (const ListEntry& entry : tables)
        m_table->addItem(entry.text.trimmed());
    m_table->setCurrentText(current);
}

void TfXMLPos::tableChosen(const QString& table)
{
    const QString name = table.trimmed();
    m_binding->setValue(QStringLiteral("TABELLE"), name);
    m_binding->setValue(QStringLiteral("SELECT_CMD"), QStringLiteral("select T.* from ") + name + QStringLiteral(" T"));
}

} // namespace qel
