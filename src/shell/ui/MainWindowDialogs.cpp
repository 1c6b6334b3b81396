/*
 * Builds three small windows the main window uses: a module chooser for remote support, a
 * read-only fixed-width text view, and a modal grid dialog over a record set or a
 * temporary-database table. Each constructor lays out its widgets in a vertical box. The caller
 * fills the content afterwards through setText, showData or showTempTable.
 */
#include "shell/ui/MainWindowDialogs.h"

#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/tempdb/TempDatabase.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qel {

TfFWModul::TfFWModul(const QStringList& modules, const QString& proposed, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Fernwartungsmodul starten"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Modul:"), this));
    m_modules = new QComboBox(this);
    m_modules->addItems(modules);
    // indexOf gives -1 when the proposed module is not in the list; the combo then keeps its first
    // item.
    const int at = int(modules.indexOf(proposed));
    if (at >= 0)
        m_modules->setCurrentIndex(at);
    layout->addWidget(m_modules);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString TfFWModul::chosen() const
{
    // Empty when the module list given to the constructor was empty.
    return m_modules->currentText();
}

TfTextView::TfTextView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(m_text);
    resize(640, 420);
}

void TfTextView::setText(const QString& text)
{
    m_text->setPlainText(text);
}

TfTableView::TfTableView(const QString& title, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    m_frame = new TfrTabG(this);
    layout->addWidget(m_frame);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Schließen"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(900, 560);
}

TfTableView::~TfTableView() = default;

void TfTableView::showData(RecordData data)
{
    // Read-only is set before the data is opened, so the dataset is already read-only when it is
    // loaded.
    m_frame->CD().setReadOnly(true);
    m_frame->CD().open(std::move(data));
    m_frame->DefaultColumns();
}

void TfTableView::showTempTable(TADBs& adbs, const QString& table, const QString& user)
{
    // Selects every column of the named table; the table name prefixed with "UTADB_" is passed
    // with the user to OpenADBQuery.
    m_frame->OpenADBQuery(QStringLiteral("select * from ") + table, QString(), QStringLiteral("UTADB_") + table, user,
                          adbs);
}

} // namespace qel
