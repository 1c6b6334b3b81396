#include "shell/ui/Protokoll.h"

#include "foundation/core/Error.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/util/PrivateFile.h"
#include "reports/PrinterOutput.h"

#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QTextDocument>
#include <QVBoxLayout>

namespace qel {

TfProtokoll::TfProtokoll(const QString& saveName, QWidget* parent) : QDialog(parent), m_saveName(saveName)
{
    setWindowTitle(QStringLiteral("Protokoll"));
    auto* layout = new QVBoxLayout(this);
    m_view = new QPlainTextEdit(this);
    m_view->setReadOnly(true);
    m_view->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(m_view);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    m_clear = new QPushButton(QStringLiteral("Leeren"), this);
    m_print = new QPushButton(QStringLiteral("Drucken"), this);
    m_save = new QPushButton(QStringLiteral("Speichern"), this);
    buttons->addWidget(ok);
    buttons->addStretch();
    buttons->addWidget(m_clear);
    buttons->addWidget(m_print);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_clear, &QPushButton::clicked, this, &TfProtokoll::BitBtn2Click);
    connect(m_print, &QPushButton::clicked, this, &TfProtokoll::BitBtn3Click);
    connect(m_save, &QPushButton::clicked, this, &TfProtokoll::btnSaveClick);
    ok->setDefault(true);
    resize(760, 480);

    m_printHandler = [this](QPlainTextEdit& view) {
        QPrinter printer;
        printer.setDocName(QStringLiteral("Protokoll"));
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        try {
            reports::PrepareOutputFile(printer);
        } catch (const Error& e) {
            prompter().error(e.message());
            return;
        }
        view.print(&printer);
    };
}

bool TfProtokoll::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(event);
}

void TfProtokoll::FormActivate()
{
    QFile file(FileName);
    m_view->setPlainText(file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString());
}

void TfProtokoll::BitBtn2Click()
{
    m_view->clear();
}

void TfProtokoll::BitBtn3Click()
{
    m_view->document()->setMetaInformation(QTextDocument::DocumentTitle, QStringLiteral("Protokoll"));
    if (m_printHandler)
        m_printHandler(*m_view);
}

void TfProtokoll::btnSaveClick()
{
    const std::optional<QString> target =
        prompter().chooseSaveFile(QStringLiteral("Speichern"), m_saveName, QStringLiteral("Textdateien (*.txt)"));
    if (!target)
        return;
    // The protocol names members and amounts: the saved copy is the owner's alone.
    QSaveFile file(*target);
    if (!openPrivate(file) || file.write(m_view->toPlainText().toUtf8()) < 0 || !file.commit())
        prompter().error(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(*target));
}

} // namespace qel
