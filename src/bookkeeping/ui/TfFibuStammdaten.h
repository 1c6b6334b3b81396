#pragma once

#include <QWidget>

class QCloseEvent;
class QTabBar;

namespace qel {

class AppContext;
class TfrTabG;

// "Jahresunabhängige Vorgaben für  Buchhaltung (Schablonen, Kataloge)": the year-independent
// templates of the bookkeeping database, one tab per table (the edition's chart of accounts
// and groups, its income/expense list, the number circles, the stored booking texts), each
// edited in one grid. A child window of the main window.
class TfFibuStammdaten : public QWidget {
    Q_OBJECT
public:
    explicit TfFibuStammdaten(AppContext& context, QWidget* parent = nullptr);

    QTabBar* TC1() const { return m_tabs; }
    TfrTabG* frTab() const { return m_frame; }
    // The table and layout key of a tab in the current edition.
    QString tableOf(int tab) const;
    static QString layoutKeyOf(int tab);

public slots:
    // Leaves the open tab (pending edits written) and opens another; false when the open
    // tab's changes could not be written (the error was shown; the tab stays).
    bool TC1Change(int tab);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void openTab();

    AppContext& m_context;
    QTabBar* m_tabs = nullptr;
    TfrTabG* m_frame = nullptr;
    int m_current = 0;
    bool m_switching = false;
};

} // namespace qel
