#pragma once

#include <QDialog>

#include <memory>

class QTabWidget;

namespace qel {

class AppContext;
class FormBinding;
class RecordSet;
class TfrmOkCancel;

// A record form: a dialog that edits one row of a RecordSet (mostly the current row of the
// list that opened it) through a FormBinding, its fields on pages above the OK/cancel bar.
// Escape asks "Änderungen verwerfen?" before it drops input. A form adds only its pages,
// fields, checks and the steps of its OK and cancel:
//
//     TfXyzMask::TfXyzMask(AppContext& context, TfrTabG& list, QWidget* parent)
//         : RecordForm(context, list.CD(), QStringLiteral("Xyz"), QStringLiteral("fXyzMask"), parent)
//     {
//         addPage(buildGeneralPage(), QStringLiteral("Allgemein"));   // fields bound to binding()
//         okCancel()->setOkHandler([this] { return okSteps(); });  // when OK does more than post
//         layOut();
//     }
class RecordForm : public QDialog {
    Q_OBJECT
public:
    RecordForm(AppContext& context, RecordSet& set, const QString& title, const QString& objectName,
               QWidget* parent = nullptr);
    // A form over rows of its own (read for it), kept as long as the form lives.
    RecordForm(AppContext& context, std::unique_ptr<RecordSet> ownRows, const QString& title,
               const QString& objectName, QWidget* parent = nullptr);
    ~RecordForm() override;

    QTabWidget* PageControl() const { return m_pages; }
    int activePage() const;
    // Shows the page (an index out of range is ignored).
    void setActivePage(int page);
    FormBinding& binding() const { return *m_binding; }
    // The editor bound to the field (the first one); null when none.
    QWidget* editorFor(const QString& field) const;
    // The OK/cancel bar, made at the first call: OK posts the row, cancel drops the input
    // (dropInput), until the form sets steps of its own.
    TfrmOkCancel* okCancel();
    // The bar's OK and cancel as the user presses them; OK is true when the form closed
    // accepted (its steps may keep it open).
    bool OKClick();
    void CancelClick();

public slots:
    // Escape (after its question) and closing the window: the input is dropped (dropInput).
    void reject() override;

protected:
    // Adds a page of the form; its index.
    int addPage(QWidget* page, const QString& caption);
    // The form's parts from top to bottom: `header` (none when null), the pages (none when the
    // form added none: its fields are in the header), and `bar` (the OK/cancel bar when null).
    // Then the pages get the user's colours and the form its scale: the last step of a form's
    // set-up.
    void layOut(QWidget* header = nullptr, QWidget* bar = nullptr);
    // What cancel and Escape drop: the row's input. A form whose pages hold grids of their own
    // closes them here too.
    virtual void dropInput();

    AppContext& m_context;
    std::unique_ptr<RecordSet> m_ownRows;
    // Goes with the form, before the editors it feeds.
    std::unique_ptr<FormBinding> m_binding;
    QTabWidget* m_pages = nullptr;
    TfrmOkCancel* m_okCancel = nullptr;
};

} // namespace qel
