/*
 * Opens a window that logs each trace event of one database connection as a line of text, for as
 * long as the window exists. The constructor installs a trace hook on the connection and the
 * destructor removes it, so tracing stops with the window. "Empty" clears the log; "Schließen"
 * closes the window.
 */
#include "shell/ui/tools/TfSQLMonitor.h"

#include "shell/tools/SqlMonitorText.h"

#include "foundation/db/Database.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace qel {

TfSQLMonitor::TfSQLMonitor(db::Database& connection, QWidget* parent) : QWidget(parent), m_connection(connection)
{
    setObjectName(QStringLiteral("fSQLMonitor"));
    setWindowTitle(QStringLiteral("SQL-Monitor"));
    // Closing deletes the widget; its destructor then clears the hook.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(700, 400);

    auto* panel = new QWidget(this);
    auto* buttons = new QHBoxLayout(panel);
    buttons->setContentsMargins(4, 4, 4, 4);
    m_close = new QPushButton(QStringLiteral("S&chließen"), panel);
    m_empty = new QPushButton(QStringLiteral("Empty"), panel);
    buttons->addWidget(m_close);
    buttons->addWidget(m_empty);
    buttons->addStretch(1);

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("M"));
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    layout->addWidget(m_memo, 1);

    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_empty, &QPushButton::clicked, this, &TfSQLMonitor::clear);

    // The guarded pointer makes the hook skip writing once the text edit is gone.
    QPointer<QPlainTextEdit> memo(m_memo);
    m_connection.setTraceHook([memo](const db::TraceEvent& event) {
        if (memo)
            memo->appendPlainText(SqlMonitorLine(event));
    });
}

TfSQLMonitor::~TfSQLMonitor()
{
    // An empty hook stops tracing; the connection must outlive the window, as the reference member
    // requires.
    m_connection.setTraceHook({});
}

void TfSQLMonitor::clear()
{
    m_memo->clear();
}

} // namespace qel
