/*
 * Wraps a progress dialog for the life of one run. The constructor shows it at once, step updates
 * bar and label and lets events run, and the destructor hides it and deletes it later. A QPointer
 * covers the case where the parent deletes the dialog first.
 */
#include "foundation/widgets/dialogs/RunProgress.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace qel {

RunProgress::RunProgress(QWidget* parent, const QString& title, int total)
    : m_dialog(new QProgressDialog(title, QStringLiteral("Abbrechen"), 0, total > 0 ? total : 1, parent))
{
    m_dialog->setObjectName(QStringLiteral("RunProgress"));
    m_dialog->setWindowTitle(QStringLiteral("Bitte warten"));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(0);
    // Without these, reaching the maximum would hide or reset the dialog before the run ends.
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setValue(0);
    m_dialog->show();
    QCoreApplication::processEvents();
}

RunProgress::~RunProgress()
{
    if (m_dialog) {
        m_dialog->hide();
        m_dialog->deleteLater();
    }
}

bool RunProgress::step(int done)
{
    if (!m_dialog)
        return !m_cancelled;
    // A count beyond the maximum leaves the bar as it is, but the label still shows it.
    if (done <= m_dialog->maximum())
        m_dialog->setValue(done);
    // Only the label's first line (the title) is kept, so the counter is replaced, not appended:
    // "Title\n3 von 10".
    m_dialog->setLabelText(m_dialog->labelText().section(QLatin1Char('\n'), 0, 0) + QStringLiteral("\n%1 von %2")
                                                                                         .arg(done)
                                                                                         .arg(m_dialog->maximum()));
    QCoreApplication::processEvents();
    if (m_dialog->wasCanceled())
        m_cancelled = true;
    return !m_cancelled;
}

bool RunProgress::cancelled() const
{
    return m_cancelled || (m_dialog && m_dialog->wasCanceled());
}

} // namespace qel
