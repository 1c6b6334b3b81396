#pragma once

#include <QObject>
#include <QList>

#include <functional>

class QSpinBox;
class QTabWidget;
class QWidget;

namespace qel {

class PageSwitch;
class Prompter;

// The sub-pages of a page with tabs: each opens its data when entered and writes them when
// left. A sub-page that cannot be left (its data could not be written, the message was shown)
// keeps the user on it. Failures of entering or leaving are shown once through the prompter.
class SubPageHost : public QObject {
public:
    SubPageHost(QTabWidget& pages, Prompter& prompter, QObject* parent = nullptr);

    // Appends a sub-page; `enter`/`leave` may be empty. Returns its index.
    int add(QWidget* page, const QString& caption, std::function<void()> enter = {}, std::function<bool()> leave = {});

    // Entering the host page: its current sub-page opens its data. Leaving: it writes them;
    // false when they could not be written.
    void enter();
    bool leave();

    // Around a change the shown data depend on (the year, the preset mode): suspend() leaves
    // the current sub-page while the host page is entered (false: it stays, change nothing),
    // resume() enters it again.
    bool suspend();
    void resume();
    // The shown data belong to the year in `year`: a new year (once typed out) leaves the
    // current sub-page and enters it again; when it cannot be left the box shows the old year.
    void followYear(QSpinBox& year);

    bool entered() const { return m_entered; }
    int current() const;
    int count() const { return int(m_pages.size()); }

private:
    struct Page {
        std::function<void()> enter;
        std::function<bool()> leave;
    };
    void enterPage(int index);
    bool leavePage(int index);

    QTabWidget& m_tabs;
    Prompter& m_prompter;
    QList<Page> m_pages;
    PageSwitch* m_switch = nullptr;
    bool m_entered = false;
    int m_shownYear = 0;
};

} // namespace qel
