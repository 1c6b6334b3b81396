#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace qel {

// Ends the program in an orderly way when the session ends it (SIGTERM, SIGINT, SIGHUP): the
// signal only writes a byte into a pipe, and the event loop then runs `onSignal` (the main
// window closes: settings stored, databases disconnected). Installed after the database client
// has set up its own handlers, whose graceful engine shutdown would otherwise leave the window
// running. The previous handlers come back when the object goes.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Installs (or re-installs) the handlers. False when the pipe could not be made.
    bool install();

private:
    void readSignal();

    std::function<void()> m_onSignal;
    QSocketNotifier* m_notifier = nullptr;
    bool m_installed = false;
};

} // namespace qel
