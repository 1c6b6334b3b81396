/*
 * A dialog holds a FormBinding over a RecordSet, which it either borrows or owns, plus a tab
 * widget of pages and an OK/cancel bar made on first use. A subclass adds its pages and handlers
 * and calls layOut() last. cancel, Escape and closing all go through the virtual dropInput, which
 * cancels the binding's pending edit.
 */
#include "foundation/forms/RecordForm.h"

#include "foundation/app/AppContext.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace qel {

RecordForm::RecordForm(AppContext& context, RecordSet& set, const QString& title, const QString& objectName,
                       QWidget* parent)
    : QDialog(parent), m_context(context), m_binding(std::make_unique<FormBinding>(set))
{
    // The Escape question is hooked at construction, so it applies before any page exists.
    m_binding->askBeforeEscape(*this);
    setWindowTitle(title);
    setObjectName(objectName);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
}

// The delegating constructor binds to `*ownRows` while the unique_ptr still holds it. Moving the
// pointer afterwards leaves the object's address unchanged, so the binding's reference stays
// valid.
RecordForm::RecordForm(AppContext& context, std::unique_ptr<RecordSet> ownRows, const QString& title,
                       const QString& objectName, QWidget* parent)
    : RecordForm(context, *ownRows, title, objectName, parent)
{
    m_ownRows = std::move(ownRows);
}

RecordForm::~RecordForm()
{
    // The binding is destroyed in the body, while the editors it feeds (children deleted only in
    // QDialog's destructor) and m_ownRows still exist.
    m_binding.reset();
}

int RecordForm::activePage() const
{
    return m_pages->currentIndex();
}

void RecordForm::setActivePage(int page)
{
    // An index outside 0..count-1 leaves the current page as it is; for example, 3 on a form with
    // three pages is ignored.
    if (page >= 0 && page < m_pages->count())
        m_pages->setCurrentIndex(page);
}

QWidget* RecordForm::editorFor(const QString& field) const
{
    return m_binding->widgetFor(field);
}

int RecordForm::addPage(QWidget* page, const QString& caption)
{
    return m_pages->addTab(page, caption);
}

TfrmOkCancel* RecordForm::okCancel()
{
    // Built on the first call. Later calls, including layOut()'s default bar, return the same bar
    // with its attachment and handlers.
    if (!m_okCancel) {
        m_okCancel = new TfrmOkCancel(this);
        m_okCancel->attach(*m_binding);
        m_okCancel->setCancelHandler([this] {
            // Going through the virtual dropInput lets a subclass's override (closing its own
            // grids) run on cancel as well.
            dropInput();
            return true;
        });
    }
    return m_okCancel;
}

bool RecordForm::OKClick()
{
    okCancel()->ok();
    // OK's steps may keep the dialog open, so the answer is read from the dialog's result rather
    // than from the bar.
    return result() == QDialog::Accepted;
}

void RecordForm::CancelClick()
{
    okCancel()->cancel();
}

void RecordForm::dropInput()
{
    m_binding->cancel();
}

void RecordForm::reject()
{
    // The input is dropped before QDialog::reject hides the dialog and sets its result to
    // Rejected.
    dropInput();
    QDialog::reject();
}

void RecordForm::layOut(QWidget* header, QWidget* bar)
{
    auto* layout = new QVBoxLayout(this);
    if (header)
        layout->addWidget(header);
    layout->addWidget(m_pages, 1);
    // A form that adds no page has its fields in the header.
    if (m_pages->count() == 0)
        m_pages->hide();
    // A null `bar` falls back to okCancel(), which creates the default bar if none exists yet.
    layout->addWidget(bar ? bar : okCancel());
    // These run after every part is in place, since they work on the finished pages and dialog.
    m_context.setPagePainter(m_pages);
    m_context.formScale(*this);
}

} // namespace qel
