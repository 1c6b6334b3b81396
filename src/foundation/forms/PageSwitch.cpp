/*
 * Watches a QTabWidget's page changes and asks the `leave` step before letting each one stand. On
 * refusal it switches back to the remembered page with m_quiet set, so the currentChanged signal
 * this causes is ignored. On agreement it records the new index and runs `enter`.
 */
#include "foundation/forms/PageSwitch.h"

#include <QTabWidget>

namespace qel {

PageSwitch::PageSwitch(QTabWidget* pages, std::function<bool(int, int)> leave, std::function<void(int)> enter,
                       QObject* owner)
    : QObject(owner ? owner : pages), m_pages(pages), m_leave(std::move(leave)), m_enter(std::move(enter)),
      m_current(pages->currentIndex())
{
    connect(pages, &QTabWidget::currentChanged, this, &PageSwitch::changed);
}

void PageSwitch::showQuietly(int index)
{
    // QTabWidget emits currentChanged synchronously inside setCurrentIndex; the flag keeps
    // changed() from asking `leave` for this move.
    m_quiet = true;
    m_pages->setCurrentIndex(index);
    m_quiet = false;
    m_current = index;
}

void PageSwitch::changed(int index)
{
    if (m_quiet)
        return;
    // `m_current` is still the old page here, so `leave` gets (from, to) with the page being left.
    if (!m_leave(m_current, index)) {
        showQuietly(m_current);
        return;
    }
    m_current = index;
    if (m_enter)
        m_enter(index);
}

} // namespace qel
