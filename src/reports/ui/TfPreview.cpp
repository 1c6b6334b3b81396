/*
 * Shows a prepared report page by page and passes it on to the printer or to files. TfPreview owns
 * the pages. Every page or zoom change goes through showPage() or setZoom() into updateState(),
 * which brings the page box, the count label and the PageView into line. PageView renders its one
 * page into an image at the zoomed resolution on each repaint. The printer is created on first use
 * and kept, so a layout chosen in "Seite einrichten" stays for later prints; m_printerPageChosen
 * is passed to printReport with it. Find searches forward and then wraps around. The exports ask
 * for a file name and show any Error in a message.
 */
#include "reports/ui/TfPreview.h"

#include "foundation/core/Error.h"
#include "foundation/interaction/Prompter.h"
#include "reports/ReportRenderer.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel::reports {

// Paints one page at the preview's zoom.
class PageView : public QWidget {
public:
    explicit PageView(QWidget* parent) : QWidget(parent) {}

    void setPage(const PreparedPage* page, int zoom)
    {
        m_page = page;
        m_zoom = zoom;
        // The page size is taken as millimetres: dividing by 25.4 gives inches, times 96 dpi
        // scaled by the zoom. At 150 % a 210 mm width gives 210 / 25.4 * 144 ≈ 1190 px, plus 2 for
        // the one-pixel frame on each side.
        const double dpi = 96.0 * zoom / 100.0;
        // A null page keeps the widget's previous size and only triggers a repaint.
        if (page)
            setFixedSize(int(page->width / 25.4 * dpi) + 2, int(page->height / 25.4 * dpi) + 2);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        if (!m_page)
            return;
        const double dpi = 96.0 * m_zoom / 100.0;
        // The one-pixel shift leaves room for the gray frame, which is drawn from -1 around the
        // image.
        painter.translate(1, 1);
        // Fonts are sized in points; at the preview's zoom the logical resolution grows with it.
        QImage image(int(m_page->width / 25.4 * dpi), int(m_page->height / 25.4 * dpi), QImage::Format_RGB32);
        // Dots per metre are dpi / 0.0254; at 100 % that is about 3779. This lets point-sized
        // fonts come out at the same scale as the millimetre geometry.
        image.setDotsPerMeterX(int(dpi / 0.0254));
        image.setDotsPerMeterY(int(dpi / 0.0254));
        image.fill(Qt::white);
        {
            QPainter pagePainter(&image);
            // The inner scope ends pagePainter before the image is drawn, so the rendering is
            // complete when it is copied to the widget.
            renderPage(pagePainter, *m_page, dpi);
        }
        painter.drawImage(0, 0, image);
        painter.setPen(Qt::gray);
        painter.drawRect(QRect(-1, -1, image.width() + 1, image.height() + 1));
    }

private:
    const PreparedPage* m_page = nullptr;
    int m_zoom = 100;
};

TfPreview::TfPreview(PreparedReport pages, Prompter& prompter, QWidget* parent)
    : QWidget(parent), m_pages(std::move(pages)), m_prompter(prompter)
{
    // The window deletes itself when closed. A host that embeds it, as the designer does, switches
    // this off.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Vorschau") + (m_pages.title.isEmpty() ? QString() : QStringLiteral(" - ") + m_pages.title));
    buildUi();
    // showPage(0) also runs updateState, which fills the page box and the label; an empty report
    // shows no page.
    showPage(0);
    resize(900, 1000);
}

TfPreview::~TfPreview() = default;

QPrinter& TfPreview::printer()
{
    // The printer is created on first use, at high resolution, and kept for the window's life, so
    // print-dialog and page-setup choices carry over to later prints.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void TfPreview::buildUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_toolbar = new QToolBar(this);
    layout->addWidget(m_toolbar);
    // Adds a tool bar action bound to a member slot and gives it an object name, so it can be
    // found by name.
    auto add = [this](const QString& text, auto slot, const QString& name) {
        QAction* a = m_toolbar->addAction(text, this, slot);
        a->setObjectName(name);
        return a;
    };
    add(QStringLiteral("Drucken ..."), &TfPreview::print, QStringLiteral("print"));
    add(QStringLiteral("Sofort drucken"), &TfPreview::quickPrint, QStringLiteral("quickPrint"));
    add(QStringLiteral("Seite einrichten ..."), &TfPreview::pageSetup, QStringLiteral("pageSetup"));
    add(QStringLiteral("PDF speichern ..."), &TfPreview::savePdf, QStringLiteral("savePdf"));
    auto* exportButton = new QToolButton(this);
    exportButton->setText(QStringLiteral("Export"));
    exportButton->setPopupMode(QToolButton::InstantPopup);
    auto* exportMenu = new QMenu(exportButton);
    const std::pair<QString, ReportExportFormat> formats[] = {
        {QStringLiteral("PDF-Datei ..."), ReportExportFormat::Pdf},
        {QStringLiteral("Excel-Datei (xlsx) ..."), ReportExportFormat::Xlsx},
        {QStringLiteral("CSV-Datei ..."), ReportExportFormat::Csv},
        {QStringLiteral("RTF-Datei ..."), ReportExportFormat::Rtf},
        {QStringLiteral("Textdatei ..."), ReportExportFormat::Text},
    };
    for (const auto& [text, format] : formats)
        exportMenu->addAction(text, this, [this, format = format] { exportAs(format); });
    exportButton->setMenu(exportMenu);
    m_toolbar->addWidget(exportButton);
    m_toolbar->addSeparator();
    add(QStringLiteral("|<"), &TfPreview::firstPage, QStringLiteral("first"))->setToolTip(QStringLiteral("Erste Seite"));
    add(QStringLiteral("<"), &TfPreview::priorPage, QStringLiteral("prior"))->setToolTip(QStringLiteral("Vorherige Seite"));
    m_pageBox = new QSpinBox(this);
    m_pageBox->setMinimum(1);
    m_toolbar->addWidget(m_pageBox);
    // The spin box counts from 1 and m_page from 0. A value equal to the shown page does nothing.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) {
        if (v - 1 != m_page)
            showPage(v - 1);
    });
    m_pageCount = new QLabel(this);
    m_toolbar->addWidget(m_pageCount);
    add(QStringLiteral(">"), &TfPreview::nextPage, QStringLiteral("next"))->setToolTip(QStringLiteral("Nächste Seite"));
    add(QStringLiteral(">|"), &TfPreview::lastPage, QStringLiteral("last"))->setToolTip(QStringLiteral("Letzte Seite"));
    m_toolbar->addSeparator();
    m_zoomBox = new QComboBox(this);
    for (int z : {50, 75, 100, 125, 150, 200})
        m_zoomBox->addItem(QStringLiteral("%1 %").arg(z), z);
    // Index 2 is the 100 % entry, matching m_zoom's start value.
    m_zoomBox->setCurrentIndex(2);
    // activated fires only on a user's choice, not on the setCurrentIndex in setZoom, so the two
    // cannot call each other in a loop.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int index) { setZoom(m_zoomBox->itemData(index).toInt()); });
    m_toolbar->addWidget(m_zoomBox);
    m_toolbar->addSeparator();
    m_findEdit = new QLineEdit(this);
    m_findEdit->setPlaceholderText(QStringLiteral("Suchen"));
    m_findEdit->setMaximumWidth(180);
    connect(m_findEdit, &QLineEdit::returnPressed, this, &TfPreview::findNext);
    m_toolbar->addWidget(m_findEdit);
    add(QStringLiteral("Weitersuchen"), &TfPreview::findNext, QStringLiteral("find"));

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PageView(m_scroll);
    m_scroll->setWidget(m_view);
    layout->addWidget(m_scroll, 1);
}

void TfPreview::updateState()
{
    const int count = m_pages.pageCount();
    // Signals are blocked so setting the value here does not reach valueChanged and call showPage
    // again.
    m_pageBox->blockSignals(true);
    // The box's minimum is 1, so the maximum is at least 1. An empty report shows 1 in the box and
    // " von 0 " in the label.
    m_pageBox->setMaximum(std::max(1, count));
    m_pageBox->setValue(m_page + 1);
    m_pageBox->blockSignals(false);
    m_pageCount->setText(QStringLiteral(" von %1 ").arg(count));
    // With no pages the view gets null and paints only the background.
    m_view->setPage(count > 0 ? &m_pages.pages[size_t(m_page)] : nullptr, m_zoom);
}

void TfPreview::showPage(int page)
{
    if (m_pages.isEmpty()) {
        m_page = 0;
    } else {
        // Out-of-range requests land on the nearest page: nextPage on the last of 5 pages asks for
        // index 5 and stays at 4; priorPage on the first asks for -1 and stays at 0.
        m_page = std::clamp(page, 0, m_pages.pageCount() - 1);
    }
    updateState();
}

void TfPreview::setZoom(int percent)
{
    // Any value from 10 to 400 is accepted. One not in the list, say 90, leaves the combo box
    // showing its previous entry.
    m_zoom = std::clamp(percent, 10, 400);
    const int index = m_zoomBox->findData(m_zoom);
    if (index >= 0)
        m_zoomBox->setCurrentIndex(index);
    updateState();
}

bool TfPreview::find(const QString& text)
{
    // The second pass from page 0 also covers the current page. A hit only there is found again
    // and that page is shown anew.
    int found = m_pages.find(text, m_page + 1);
    if (found < 0)
        found = m_pages.find(text, 0);
    if (found < 0) {
        m_prompter.information(QStringLiteral("Nichts gefunden"));
        return false;
    }
    showPage(found);
    return true;
}

void TfPreview::findNext()
{
    find(m_findEdit->text());
}

void TfPreview::pageSetup()
{
    QPageSetupDialog dialog(&printer(), this);
    if (dialog.exec() == QDialog::Accepted)
        setPrinterPage(printer().pageLayout());
}

void TfPreview::setPrinterPage(const QPageLayout& layout)
{
    printer().setPageLayout(layout);
    m_printerPageChosen = true;
}

void TfPreview::print()
{
    QPrintDialog dialog(&printer(), this);
    // The dialog offers pages 1 to the page count; an empty report still offers 1..1.
    dialog.setMinMax(1, std::max(1, m_pages.pageCount()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        // Only an explicit page range passes its bounds; "all pages" and other choices pass 0 for
        // both.
        const bool range = printer().printRange() == QPrinter::PageRange;
        printReport(m_pages, printer(), range ? printer().fromPage() : 0, range ? printer().toPage() : 0, m_printerPageChosen);
    } catch (const Error& e) {
        m_prompter.error(e.message());
    }
}

void TfPreview::quickPrint()
{
    try {
        // No dialog: the printer keeps whatever the last print dialog or page setup left in it, or
        // its defaults.
        printReport(m_pages, printer(), 0, 0, m_printerPageChosen);
    } catch (const Error& e) {
        m_prompter.error(e.message());
    }
}

bool TfPreview::savePdf()
{
    return exportAs(ReportExportFormat::Pdf);
}

bool TfPreview::exportAs(ReportExportFormat format)
{
    QString suggested = m_suggested;
    // The suggestion keeps folder and base name and swaps the extension for the chosen format's.
    // "Liste.pdf" exported as CSV proposes "Liste" with the CSV extension. completeBaseName drops
    // only the last suffix.
    if (!suggested.isEmpty()) {
        const QFileInfo info(suggested);
        suggested = info.absolutePath() + u'/' + info.completeBaseName() + exportExtension(format);
    }
    const auto file = m_prompter.chooseSaveFile(QStringLiteral("Export"), suggested, exportFilter(format));
    if (!file || file->isEmpty())
        return false;
    QString name = *file;
    // The check ignores case, so a name already ending in ".PDF" is not extended again.
    if (!name.endsWith(exportExtension(format), Qt::CaseInsensitive))
        name += exportExtension(format);
    try {
        exportReport(m_pages, format, name);
        return true;
    } catch (const Error& e) {
        m_prompter.error(e.message());
        return false;
    }
}

} // namespace qel::reports
