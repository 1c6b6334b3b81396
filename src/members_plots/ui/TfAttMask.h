#pragma once

#include <QByteArray>
#include <QDialog>

#include <functional>
#include <memory>

class QLabel;

namespace qel {

class AppContext;
class FormBinding;
class RecordSet;
class TfrmOkCancel;

// "Zusatzinformationen / Anhang ": one attachment (a row of T_OBJECTS in the host's grid):
// title, date, text and one document, a picture (BMP, JPG/JPEG) or a PDF. "Laden" takes a
// file whose extension and content are one of these; "Löschen" empties the document;
// "Anzeigen" (or a double click on the picture or the PDF sign) shows it in the program.
// OK posts the row (the host writes it); Cancel drops the edit.
class TfAttMask : public QDialog {
    Q_OBJECT
public:
    TfAttMask(AppContext& context, RecordSet& rows, QWidget* parent = nullptr);
    ~TfAttMask() override;

    // The row into edit; the stored document into the preview.
    void FormActivate();

    FormBinding& binding() const { return *m_binding; }
    QLabel* picture() const { return m_picture; }
    QLabel* pdfIcon() const { return m_pdfIcon; }
    TfrmOkCancel* okCancel() const { return m_okCancel; }
    // The type of the document in the row ("" when none).
    const QString& fext() const { return m_fext; }

    // How the viewer window "Browser" is shown: modally in the program; tests look at it instead.
    std::function<int(QDialog&)> viewerRunner;

public slots:
    void LadenClick();
    void LoeschenClick();
    void AnzeigenClick();

protected:
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void preview();

    AppContext& m_context;
    RecordSet& m_rows;
    std::unique_ptr<FormBinding> m_binding;
    QByteArray m_strm;
    QString m_fext;
    QLabel* m_picture = nullptr;
    QLabel* m_pdfIcon = nullptr;
    QLabel* m_pdfCaption = nullptr;
    TfrmOkCancel* m_okCancel = nullptr;
};

// The window "Browser": a picture, or a PDF document in Qt's PDF viewer, from the bytes in
// memory (no file is written).
class AttachmentViewer : public QDialog {
    Q_OBJECT
public:
    AttachmentViewer(const QByteArray& bytes, const QString& ext, QWidget* parent = nullptr);
    ~AttachmentViewer() override;
    // True when the document could be shown (a picture that loads, a PDF that opens).
    bool isShowing() const { return m_showing; }
    int pageCount() const { return m_pages; }

private:
    struct Pdf;
    std::unique_ptr<Pdf> m_pdf;
    bool m_showing = false;
    int m_pages = 0;
};

} // namespace qel
