#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QLabel;

namespace qel {

// The window's sign that it waits for the database server, given before a piece of work sends
// anything (db::setServerCallNotice): the wait cursor until the window's event loop runs again,
// and the text "Warte auf den Datenbankserver …" in the status bar's hint field, painted at once,
// so that a server that does not answer is seen to keep the window waiting. Work that waits for
// another seat says so instead (its own text, kept while that work goes on). The text goes once
// no work came for a moment, so that a run of short calls does not flicker; the hint shown
// before comes back.
class ServerWaitNotice : public QObject {
public:
    static constexpr int LingerMs = 400;
    static QString text();

    // Installs itself as the notice of the program's connections; uninstalls when destroyed.
    explicit ServerWaitNotice(QLabel* field, QObject* parent = nullptr);
    ~ServerWaitNotice() override;

    // `wanted` empty: the server's text, unless another text is shown for the work going on.
    void beforeCall(const QString& wanted);

private:
    void clearText();

    QPointer<QLabel> m_field;
    QString m_before;
    QString m_shown;
    QElapsedTimer m_lastCall;
    QTimer m_clear;
    bool m_cursorShown = false;
    bool m_textShown = false;
};

} // namespace qel
