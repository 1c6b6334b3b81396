#pragma once

#include "reports/PreparedReport.h"
#include "reports/ReportExport.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QPageLayout;
class QLabel;
class QLineEdit;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QToolBar;

namespace qel {

class Prompter;

namespace reports {

class PageView;

// The preview window of a prepared report: pages with zoom and navigation, find, page
// setup, print with and without the print dialog, save as PDF and the exports (PDF, Excel,
// CSV, RTF, text). It keeps its own copy of the pages.
class TfPreview : public QWidget {
    Q_OBJECT
public:
    TfPreview(PreparedReport pages, Prompter& prompter, QWidget* parent = nullptr);
    ~TfPreview() override;

    // The file a save proposes (folder and name).
    void setSuggestedFile(const QString& path) { m_suggested = path; }

    const PreparedReport& pages() const { return m_pages; }
    int currentPage() const { return m_page; }
    int zoomPercent() const { return m_zoom; }
    QPrinter& printer();

public slots:
    void showPage(int page);
    void firstPage() { showPage(0); }
    void priorPage() { showPage(m_page - 1); }
    void nextPage() { showPage(m_page + 1); }
    void lastPage() { showPage(m_pages.pageCount() - 1); }
    void setZoom(int percent);
    // Finds the text from the page after the current one (from the first when not found
    // there); shows "Nichts gefunden" when no page holds it. True when found.
    bool find(const QString& text);
    void findNext();
    // "Seite einrichten": the paper chosen there is the paper the preview's prints use.
    void pageSetup();
    void setPrinterPage(const QPageLayout& layout);
    // Prints through the print dialog, or at once on the chosen printer.
    void print();
    void quickPrint();
    // Asks for a file and writes it; false when cancelled or failed (the error was shown).
    bool savePdf();
    bool exportAs(reports::ReportExportFormat format);

private:
    void buildUi();
    void updateState();

    PreparedReport m_pages;
    Prompter& m_prompter;
    QString m_suggested;
    bool m_printerPageChosen = false;
    int m_page = 0;
    int m_zoom = 100;
    std::unique_ptr<QPrinter> m_printer;
    QToolBar* m_toolbar = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_pageCount = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QLineEdit* m_findEdit = nullptr;
    QScrollArea* m_scroll = nullptr;
    PageView* m_view = nullptr;
};

} // namespace reports
} // namespace qel
