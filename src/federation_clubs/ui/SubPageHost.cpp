#include "federation_clubs/ui/SubPageHost.h"

#include "foundation/app/UnitOfWork.h"

#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>

namespace qel {

SubPageHost::SubPageHost(QTabWidget& pages, Prompter& prompter, QObject* parent)
    : QObject(parent), m_tabs(pages), m_prompter(prompter)
{
    connect(&m_tabs, &QTabWidget::currentChanged, this, &SubPageHost::changed);
}

int SubPageHost::add(QWidget* page, const QString& caption, std::function<void()> enter, std::function<bool()> leave)
{
    m_pages.append({std::move(enter), std::move(leave)});
    const QSignalBlocker block(&m_tabs);
    return m_tabs.addTab(page, caption);
}

void SubPageHost::enter()
{
    m_entered = true;
    m_current = m_tabs.currentIndex();
    enterPage(m_current);
}

bool SubPageHost::leave()
{
    if (!m_entered)
        return true;
    if (!leavePage(m_current))
        return false;
    m_entered = false;
    return true;
}

bool SubPageHost::suspend()
{
    return !m_entered || leavePage(m_current);
}

void SubPageHost::resume()
{
    if (m_entered)
        enterPage(m_current);
}

void SubPageHost::followYear(QSpinBox& year)
{
    m_shownYear = year.value();
    year.setKeyboardTracking(false);
    connect(&year, &QSpinBox::valueChanged, this, [this, &year](int value) {
        if (value == m_shownYear)
            return;
        if (!suspend()) {
            // What was typed for the shown year could not be written: the page stays on it.
            const QSignalBlocker block(&year);
            year.setValue(m_shownYear);
            return;
        }
        m_shownYear = value;
        resume();
    });
}

void SubPageHost::enterPage(int index)
{
    if (index >= 0 && index < m_pages.size() && m_pages.at(index).enter)
        runGuarded([&] { m_pages.at(index).enter(); }, m_prompter);
}

bool SubPageHost::leavePage(int index)
{
    if (index < 0 || index >= m_pages.size() || !m_pages.at(index).leave)
        return true;
    bool left = false;
    runGuarded([&] { left = m_pages.at(index).leave(); }, m_prompter);
    return left;
}

void SubPageHost::changed(int index)
{
    if (m_switching)
        return;
    if (!m_entered) {
        m_current = index;
        return;
    }
    if (!leavePage(m_current)) {
        // What was typed there could not be written: the user stays with it.
        m_switching = true;
        m_tabs.setCurrentIndex(m_current);
        m_switching = false;
        return;
    }
    m_current = index;
    enterPage(index);
}

} // namespace qel
