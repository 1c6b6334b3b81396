#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace qel {

namespace db { class Database; }

// "SQL-Monitor": while the window is open, every statement the main connection sends (run
// or opened) appears as a line with its parameter values and time; secrets arrive masked.
// Without the window nothing is recorded. A child window of the main window, one at a time.
class TfSQLMonitor : public QWidget {
    Q_OBJECT
public:
    explicit TfSQLMonitor(db::Database& connection, QWidget* parent = nullptr);
    ~TfSQLMonitor() override;

    QPlainTextEdit* memo() const { return m_memo; }
    QPushButton* closeButton() const { return m_close; }
    QPushButton* emptyButton() const { return m_empty; }

public slots:
    // "Empty".
    void clear();

private:
    db::Database& m_connection;
    QPlainTextEdit* m_memo = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_empty = nullptr;
};

} // namespace qel
