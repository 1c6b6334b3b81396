#pragma once

#include <QObject>

#include <functional>

class QTabWidget;

namespace qel {

// The page change of a paged window whose pages hold data: the page the user leaves is left
// only when its step agrees. `leave(from, to)` false keeps the user on the page (the step has
// said why); true goes on, and `enter(to)` opens what the new page shows.
//
//     m_switch = new PageSwitch(m_pages, [this](int from, int) { return leavePage(from); },
//                               [this](int to) { enterPage(to); });
class PageSwitch : public QObject {
    Q_OBJECT
public:
    // Owned by `owner` when it lives shorter than the tabs (its steps go with it), else by them.
    PageSwitch(QTabWidget* pages, std::function<bool(int from, int to)> leave, std::function<void(int to)> enter,
               QObject* owner = nullptr);

    // The page entered last: the one a refused change returns to.
    int current() const { return m_current; }
    // Shows `index` without leaving or entering anything (a form shown again, a step that moves
    // the user elsewhere itself).
    void showQuietly(int index);

private:
    void changed(int index);

    QTabWidget* m_pages;
    std::function<bool(int, int)> m_leave;
    std::function<void(int)> m_enter;
    int m_current;
    bool m_quiet = false;
};

} // namespace qel
