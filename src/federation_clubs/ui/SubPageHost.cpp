#include "federation_clubs/ui/SubPageHost.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/forms/PageSwitch.h"

#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>

namespace qel {

SubPageHost::SubPageHost(QTabWidget& pages, Prompter& prompter, QObject* parent)
    : QObject(parent), m_tabs(pages), m_prompter(prompter)
{
    // Before the host page is entered a change only moves the tab; what was typed on a sub-page
    // that could not be written keeps the user with it.
    m_switch = new PageSwitch(&m_tabs, [this](int from, int) { return !m_entered || leavePage(from); },
                              [this](int to) {
                                  if (m_entered)
                                      enterPage(to);
                              },
                              this);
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
    // Sub-pages are added without signals: the page shown is the one to enter.
    m_switch->showQuietly(m_tabs.currentIndex());
    enterPage(current());
}

int SubPageHost::current() const
{
    return m_switch->current();
}

bool SubPageHost::leave()
{
    if (!m_entered)
        return true;
    if (!leavePage(current()))
        return false;
    m_entered = false;
    return true;
}

bool SubPageHost::suspend()
{
    return !m_entered || leavePage(current());
}

void SubPageHost::resume()
{
    if (m_entered)
        enterPage(current());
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

} // namespace qel
