/*
 * Places three buttons by hand (not by a layout) and decides how OK and Cancel end the window.
 * placeButtons runs at construction, on each resize and when the third button is shown or hidden.
 * ok and cancel first ask their handler, then emit, then finish walks up the parents to end the
 * window. attach installs handlers that hold the binding through a QPointer.
 */
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include "foundation/forms/FormBinding.h"
#include "foundation/widgets/controls/PopupEscape.h"

#include <QDialog>
#include <QMdiSubWindow>
#include <QPushButton>

#include <algorithm>

namespace qel {
namespace {

// Gap is the space between buttons (and between a button and the middle); Margin pads the bar on
// each side.
constexpr int Gap = 10;
constexpr int Margin = 6;

} // namespace

TfrmOkCancel::TfrmOkCancel(QWidget* parent)
    : QWidget(parent),
      m_ok(new QPushButton(QStringLiteral("OK"), this)),
      m_cancel(new QPushButton(QStringLiteral("Abbrechen"), this)),
      m_additional(new QPushButton(QStringLiteral("Additional"), this))
{
    // As default button OK answers Enter anywhere in the form.
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    m_additional->hide();
    m_cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    KeepEscapeInPopups();
    connect(m_ok, &QPushButton::clicked, this, &TfrmOkCancel::ok);
    connect(m_cancel, &QPushButton::clicked, this, &TfrmOkCancel::cancel);
    connect(m_additional, &QPushButton::clicked, this, &TfrmOkCancel::additional);
    // Taken while the third button is hidden, so showing it later does not raise the minimum
    // height.
    setMinimumHeight(sizeHint().height());
    placeButtons();
}

void TfrmOkCancel::showAdditional(const QString& caption)
{
    m_additional->setText(caption);
    m_additional->setVisible(!caption.isEmpty());
    placeButtons();
}

void TfrmOkCancel::attach(FormBinding& binding)
{
    // If the binding is destroyed first, OK just ends the window and Cancel skips cancel().
    QPointer<FormBinding> b(&binding);
    m_onOk = [b] { return !b || b->post(); };
    m_onCancel = [b] {
        if (b)
            b->cancel();
        return true;
    };
}

void TfrmOkCancel::ok()
{
    // With no handler set, OK and Cancel always proceed.
    if (m_onOk && !m_onOk())
        return;
    emit okClicked();
    finish(true);
}

void TfrmOkCancel::cancel()
{
    if (m_onCancel && !m_onCancel())
        return;
    emit cancelClicked();
    finish(false);
}

void TfrmOkCancel::additional()
{
    emit additionalClicked();
}

// Ends the nearest dialog or MDI child that holds the bar; another window is closed.
void TfrmOkCancel::finish(bool accepted)
{
    m_accepted = accepted;
    // QMdiSubWindow is checked before isWindow because it is not a window itself; without that
    // check the walk would reach and close the main window. With no parent at all only m_accepted
    // changes.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(w)) {
            dialog->done(accepted ? QDialog::Accepted : QDialog::Rejected);
            return;
        }
        if (auto* child = qobject_cast<QMdiSubWindow*>(w)) {
            child->close();
            return;
        }
        if (w->isWindow()) {
            w->close();
            return;
        }
    }
}

QSize TfrmOkCancel::sizeHint() const
{
    // Buttons 80×30 give 42 high and 80+80+20+12 = 192 wide. With a third button 100 wide it is
    // 2×(40+10+100)+12 = 312. This uses raw hints, while placeButtons widens each button to at
    // least 75.
    const int height = std::max(m_ok->sizeHint().height(), m_cancel->sizeHint().height()) + 2 * Margin;
    int width = m_ok->sizeHint().width() + m_cancel->sizeHint().width() + 2 * Gap + 2 * Margin;
    if (!m_additional->isHidden())
        width = 2 * (m_cancel->sizeHint().width() / 2 + Gap + std::max(m_ok->sizeHint().width(),
                                                                        m_additional->sizeHint().width()))
                + 2 * Margin;
    return {width, height};
}

void TfrmOkCancel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeButtons();
}

void TfrmOkCancel::placeButtons()
{
    const int middle = width() / 2;
    // Centred vertically on OK's height, never above the top edge.
    const int top = std::max(0, (height() - m_ok->sizeHint().height()) / 2);
    const QSize ok = m_ok->sizeHint().expandedTo(QSize(75, 0));
    const QSize cancel = m_cancel->sizeHint().expandedTo(QSize(75, 0));
    if (m_additional->isHidden()) {
        // Width 200, buttons 75: middle 100, Cancel spans 15 to 90 and OK starts at 110.
        m_cancel->setGeometry(middle - Gap - cancel.width(), top, cancel.width(), cancel.height());
        m_ok->setGeometry(middle + Gap, top, ok.width(), ok.height());
    } else {
        const QSize extra = m_additional->sizeHint().expandedTo(QSize(75, 0));
        // Cancel is centred and the other two are laid out from its edges, so a wide third caption
        // grows to the left.
        const int cancelLeft = middle - cancel.width() / 2;
        m_cancel->setGeometry(cancelLeft, top, cancel.width(), cancel.height());
        m_additional->setGeometry(cancelLeft - Gap - extra.width(), top, extra.width(), extra.height());
        m_ok->setGeometry(cancelLeft + cancel.width() + Gap, top, ok.width(), ok.height());
    }
}

} // namespace qel
