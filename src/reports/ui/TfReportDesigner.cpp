/*
 * Edits a report definition as text beside a live preview. Each edit restarts a single-shot timer.
 * When it fires, and on "Prüfen", on OK and at construction, check() reads the text, feeds it
 * sample rows, prepares the pages and puts a fresh embedded TfPreview in place of the old one. On
 * failure it shows the message in red and keeps the last good preview. accept() closes only when
 * check() succeeds.
 */
#include "reports/ui/TfReportDesigner.h"

#include "foundation/core/Error.h"
#include "foundation/interaction/Prompter.h"
#include "reports/Report.h"
#include "reports/TQELR.h"
#include "reports/ui/TfPreview.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace qel::reports {

TfReportDesigner::TfReportDesigner(const QString& definition, const QString& reportName, TQELR* module, QWidget* parent)
    : QDialog(parent), m_name(reportName), m_module(module)
{
    setWindowTitle(QStringLiteral("Report-Designer - %1").arg(reportName));
    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(this);
    m_edit = new QPlainTextEdit(splitter);
    m_edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edit->setPlainText(definition);
    m_previewHost = new QWidget(splitter);
    // The layout takes m_previewHost as its parent, which makes it the host's layout; check()
    // later adds each new preview to it.
    new QVBoxLayout(m_previewHost);
    m_previewHost->layout()->setContentsMargins(0, 0, 0, 0);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    // Room for the definition's long lines beside a page of the preview.
    splitter->setSizes({650, 750});
    layout->addWidget(splitter, 1);
    auto* bottom = new QHBoxLayout;
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    auto* checkButton = new QPushButton(QStringLiteral("Prüfen"), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    bottom->addWidget(m_status, 1);
    bottom->addWidget(checkButton);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
    connect(checkButton, &QPushButton::clicked, this, &TfReportDesigner::check);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The preview follows the text a moment after typing stops.
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(800);
    connect(m_timer, &QTimer::timeout, this, &TfReportDesigner::check);
    // qOverload picks start() without an interval. Each keystroke restarts the 800 ms, so check
    // runs once typing pauses that long.
    connect(m_edit, &QPlainTextEdit::textChanged, m_timer, qOverload<>(&QTimer::start));
    resize(1400, 900);
    // The dialog opens with either a preview or the error message already shown.
    check();
}

QString TfReportDesigner::definition() const
{
    return m_edit->toPlainText();
}

void TfReportDesigner::setDefinition(const QString& text)
{
    m_edit->setPlainText(text);
}

int TfReportDesigner::previewPages() const
{
    return m_preview ? m_preview->pages().pageCount() : 0;
}

bool TfReportDesigner::check()
{
    // A pending timeout is dropped, so a manual check is not repeated by the timer.
    m_timer->stop();
    Report report;
    try {
        report.loadFromText(definition(), m_name);
        if (m_module)
            report.setBaseFolder(m_module->reportFolder());
        // No live data: one row per dataset that shows each declared field's name, so the
        // layout can be seen on any installation.
        m_sampleRows.clear();
        // Pointers into m_sampleRows are taken only after all push_backs, because a push_back can
        // move the elements. The rows live in the member vector, not on the stack.
        m_sampleRows.reserve(report.definition().datasets.size());
        for (const DatasetDecl& decl : report.definition().datasets)
            m_sampleRows.push_back(Report::declaredRows(decl, true));
        for (size_t i = 0; i < m_sampleRows.size(); ++i)
            report.setDataset(report.definition().datasets[i].name, &m_sampleRows[i]);
        // The report name is filled in only when the definition has an object of that name.
        if (report.findObject(QStringLiteral("mReportname")))
            report.setMemoText(QStringLiteral("mReportname"), QStringLiteral("Reportname: ") + m_name.toUpper());
        PreparedReport pages = report.prepare();
        m_message.clear();
        m_status->setText(QStringLiteral("Definition in Ordnung, %1 Seite(n).").arg(pages.pageCount()));
        m_status->setStyleSheet(QString());
        // The shown page is carried over so an edit does not jump back to page 1. showPage clamps
        // it when the new layout has fewer pages.
        const int page = m_preview ? m_preview->currentPage() : 0;
        delete m_preview;
        m_preview = new TfPreview(std::move(pages), prompter(), m_previewHost);
        // The dialog deletes its previews itself; closing one must not free it while m_preview
        // still points to it.
        m_preview->setAttribute(Qt::WA_DeleteOnClose, false);
        m_preview->setZoom(75);
        m_preview->showPage(page);
        m_previewHost->layout()->addWidget(m_preview);
        return true;
    } catch (const Error& e) {
        m_message = e.message();
        m_status->setText(m_message);
        m_status->setStyleSheet(QStringLiteral("color: #b00000"));
        return false;
    }
}

void TfReportDesigner::accept()
{
    // Only a definition that reads is taken over; the message says what to mend.
    if (!check()) {
        // check() has already put the message into the status line; the error box repeats it, and
        // the dialog stays open.
        prompter().error(m_message);
        return;
    }
    QDialog::accept();
}

} // namespace qel::reports
