/*
 * Edits one attachment row (title, date, text, a stored file and its extension) through a
 * FormBinding on the host's RecordSet, and shows the file. FormActivate puts the row into edit and
 * copies OBJECT and EXT into m_strm and m_fext. LadenClick and LoeschenClick change the row fields
 * and those copies together, and preview() redraws from the copies. AnzeigenClick, and a double
 * click on the picture or the PDF sign, open AttachmentViewer on the copies; the viewer loads a
 * PDF document or an image and tells through isShowing whether it could read it.
 */
#include "members_plots/ui/TfAttMask.h"

#include "members_plots/AttachmentFile.h"

#include "foundation/app/AppContext.h"
#include "foundation/core/Value.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/forms/FormFields.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QBuffer>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace qel {

namespace {

// Any extension other than BMP, an empty one included, is decoded as JPEG; the callers pass the
// extension in upper case.
const char* imageFormat(const QString& ext)
{
    return ext == QLatin1String("BMP") ? "BMP" : "JPEG";
}

} // namespace

// --- The dialog ----------------------------------------------------------------------------------

TfAttMask::TfAttMask(AppContext& context, RecordSet& rows, QWidget* parent)
    : QDialog(parent), m_context(context), m_rows(rows), m_binding(std::make_unique<FormBinding>(rows))
{
    m_binding->askBeforeEscape(*this);
    setObjectName(QStringLiteral("TfAttMask"));
    setWindowTitle(QStringLiteral("Zusatzinformationen / Anhang "));

    auto* form = new QFormLayout;
    FormFields f(*m_binding, form);
    f.text(QStringLiteral("Titel"), QStringLiteral("TITEL"));
    f.date(QStringLiteral("Datum:"), QStringLiteral("DATUM"));

    auto* buttons = new QHBoxLayout;
    auto* load = new QPushButton(QStringLiteral("Laden"));
    load->setObjectName(QStringLiteral("btLaden"));
    auto* clear = new QPushButton(QStringLiteral("Löschen"));
    clear->setObjectName(QStringLiteral("btLoeschen"));
    auto* show = new QPushButton(QStringLiteral("Anzeigen"));
    show->setObjectName(QStringLiteral("btAnzeigen"));
    for (QPushButton* b : {load, clear, show}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    connect(load, &QPushButton::clicked, this, &TfAttMask::LadenClick);
    connect(clear, &QPushButton::clicked, this, &TfAttMask::LoeschenClick);
    connect(show, &QPushButton::clicked, this, &TfAttMask::AnzeigenClick);

    auto* documentRow = new QHBoxLayout;
    m_picture = new QLabel;
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setToolTip(QStringLiteral("jpg oder bmp  Datei"));
    // The fixed 240 by 180 size is what preview() scales the picture to.
    m_picture->setFixedSize(240, 180);
    m_picture->setFrameShape(QFrame::StyledPanel);
    m_picture->setAlignment(Qt::AlignCenter);
    // Both the picture and the PDF sign are watched, so that eventFilter can open the viewer on a
    // double click.
    m_picture->installEventFilter(this);
    m_pdfIcon = new QLabel;
    m_pdfIcon->setObjectName(QStringLiteral("PDFIcon"));
    m_pdfIcon->setToolTip(QStringLiteral("PDF-Dokument"));
    m_pdfIcon->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(48, 48));
    m_pdfIcon->setText(QString());
    m_pdfIcon->installEventFilter(this);
    auto* pdfBox = new QVBoxLayout;
    pdfBox->addWidget(m_pdfIcon, 0, Qt::AlignHCenter);
    m_pdfCaption = new QLabel(QStringLiteral("PDF"));
    m_pdfCaption->setObjectName(QStringLiteral("lPDF"));
    pdfBox->addWidget(m_pdfCaption, 0, Qt::AlignHCenter);
    pdfBox->addStretch(1);
    documentRow->addWidget(m_picture);
    documentRow->addLayout(pdfBox);
    documentRow->addStretch(1);
    form->addRow(buttons);
    form->addRow(documentRow);
    f.memo(QStringLiteral("Text:"), QStringLiteral("TEXT"));

    m_okCancel = new TfrmOkCancel(this);
    m_okCancel->attach(*m_binding);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addWidget(m_okCancel);
    // The PDF sign and its caption show only for a PDF.
    m_pdfIcon->setVisible(false);
    m_pdfCaption->setVisible(false);
    context.formScale(*this);
}

TfAttMask::~TfAttMask()
{
    m_binding.reset();
}

void TfAttMask::FormActivate()
{
    // No edit starts without a current row, and none starts twice when the host row is already
    // being edited or inserted.
    if (m_rows.currentRow() >= 0 && !m_rows.isEditing())
        m_binding->edit();
    m_strm = m_rows.value(QStringLiteral("OBJECT")).toBytes();
    // The extension is trimmed and upper-cased, so a stored " pdf" counts as PDF.
    m_fext = m_rows.value(QStringLiteral("EXT")).toString().trimmed().toUpper();
    preview();
}

void TfAttMask::preview()
{
    // The PDF sign shows only when there are bytes and the extension is PDF; the picture is
    // cleared each time, so no old image stays after Löschen or a new file.
    const bool pdf = !m_strm.isEmpty() && m_fext == QLatin1String("PDF");
    m_pdfIcon->setVisible(pdf);
    m_pdfCaption->setVisible(pdf);
    m_picture->clear();
    // There is nothing to draw for an empty attachment or a PDF.
    if (m_strm.isEmpty() || pdf)
        return;
    const QImage image = QImage::fromData(m_strm, imageFormat(m_fext));
    if (image.isNull()) {
        m_picture->setText(QStringLiteral("(Bild nicht lesbar)"));
        return;
    }
    // Scaled to the label with its aspect kept: a 1200 by 600 image shows at 240 by 120.
    m_picture->setPixmap(QPixmap::fromImage(image).scaled(m_picture->size(), Qt::KeepAspectRatio,
                                                          Qt::SmoothTransformation));
}

void TfAttMask::LadenClick()
{
    const std::optional<QString> chosen = m_context.prompter().chooseOpenFile(
        QStringLiteral("Anhang laden"), {},
        QStringLiteral("Alle (*.jpg *.jpeg *.bmp *.pdf *.JPG *.JPEG *.BMP *.PDF);;JPEG-Grafikdatei (*.jpg);;"
                       "JPEG-Grafikdatei (*.jpeg);;Bitmaps (*.bmp);;PDF-Dateien (*.pdf);;Alle Dateien (*)"));
    // A cancelled or empty choice changes nothing.
    if (!chosen || chosen->isEmpty())
        return;
    QString error;
    const std::optional<AttachmentFile> file = ReadAttachmentFile(*chosen, &error);
    if (!file) {
        m_context.prompter().error(error);
        return;
    }
    // If the binding refuses the bytes, EXT and the local copies are left as they were.
    if (!m_binding->setValue(QStringLiteral("OBJECT"), Value::bytes(file->bytes)))
        return;
    m_binding->setValue(QStringLiteral("EXT"), file->ext);
    m_strm = file->bytes;
    m_fext = file->ext;
    preview();
}

void TfAttMask::LoeschenClick()
{
    // Both columns become null together, so no extension stays behind without a file.
    m_binding->setValue(QStringLiteral("OBJECT"), Value());
    m_binding->setValue(QStringLiteral("EXT"), Value());
    m_strm.clear();
    m_fext.clear();
    preview();
}

void TfAttMask::AnzeigenClick()
{
    if (m_strm.isEmpty()) {
        m_context.prompter().information(QStringLiteral("Es ist keine Datei geladen."));
        return;
    }
    // The viewer gets the same bytes and extension as the preview, a newly loaded file that is not
    // yet saved included.
    AttachmentViewer viewer(m_strm, m_fext, this);
    if (!viewer.isShowing()) {
        m_context.prompter().error(QStringLiteral("Die Datei des Anhangs (%1) kann nicht angezeigt werden.")
                                       .arg(m_fext.isEmpty() ? QStringLiteral("ohne Typ") : m_fext));
        return;
    }
    // Tests set viewerRunner to handle the viewer without a modal exec.
    if (viewerRunner)
        viewerRunner(viewer);
    else
        viewer.exec();
}

void TfAttMask::reject()
{
    // Cancelling first makes Escape and the close button drop the edit just as Cancel does.
    m_binding->cancel();
    QDialog::reject();
}

bool TfAttMask::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && (watched == m_picture || watched == m_pdfIcon)) {
        AnzeigenClick();
        // Returning true consumes the double click, so it goes no further.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// --- The viewer ----------------------------------------------------------------------------------

struct AttachmentViewer::Pdf {
    // The buffer reads from this copy. Members are destroyed in reverse order (the document, then
    // the buffer, then the bytes), so the bytes outlive both readers.
    QByteArray bytes;
    QBuffer buffer;
    QPdfDocument document;
};

AttachmentViewer::AttachmentViewer(const QByteArray& bytes, const QString& ext, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfBrowser"));
    setWindowTitle(QStringLiteral("Browser"));
    resize(900, 700);
    auto* layout = new QVBoxLayout(this);
    if (ext == QLatin1String("PDF")) {
        m_pdf = std::make_unique<Pdf>();
        m_pdf->bytes = bytes;
        m_pdf->buffer.setBuffer(&m_pdf->bytes);
        m_pdf->buffer.open(QIODevice::ReadOnly);
        m_pdf->document.load(&m_pdf->buffer);
        m_pages = m_pdf->document.pageCount();
        // Showing needs a Ready document with at least one page; the view is built even for an
        // unreadable PDF.
        m_showing = m_pdf->document.status() == QPdfDocument::Status::Ready && m_pages > 0;
        auto* view = new QPdfView(this);
        view->setObjectName(QStringLiteral("pdfView"));
        view->setPageMode(QPdfView::PageMode::MultiPage);
        view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        view->setDocument(&m_pdf->document);
        layout->addWidget(view);
    } else {
        const QImage image = QImage::fromData(bytes, imageFormat(ext));
        // An image that does not decode gives zero pages and is not showing; a readable picture
        // counts as one page.
        m_showing = !image.isNull();
        m_pages = m_showing ? 1 : 0;
        auto* label = new QLabel;
        label->setObjectName(QStringLiteral("picture"));
        label->setPixmap(QPixmap::fromImage(image));
        auto* scroll = new QScrollArea(this);
        // The scroll area shows the image at full size and scrolls when it is larger than the
        // window.
        scroll->setWidget(label);
        scroll->setAlignment(Qt::AlignCenter);
        layout->addWidget(scroll);
    }
}

AttachmentViewer::~AttachmentViewer()
{
    // The view lets go of the document before the document goes.
    for (QPdfView* view : findChildren<QPdfView*>())
        view->setDocument(nullptr);
}

} // namespace qel
