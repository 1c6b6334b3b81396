/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call on the Qt event loop. The handler only writes one
 * byte into a socket pair. A QSocketNotifier on the other end then wakes readSignal, which reads
 * that byte and runs the stored callback. The socket pair and the saved handlers are file-wide, so
 * every instance shares them.
 */
#include "shell/mainwindow/TerminationSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace qel {

namespace {

int g_pipe[2] = {-1, -1};
const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// Indexed like kSignals. Only the first install fills it, so a re-install keeps the handlers that
// were in place before any install.
struct sigaction g_previous[3];

void onSignal(int)
{
    // Only write() is called here, since few calls may be made inside a signal handler and write()
    // is one of them.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), m_onSignal(std::move(onSignal))
{
}

TerminationSignals::~TerminationSignals()
{
    if (m_installed) {
        for (int i = 0; i < 3; ++i)
            ::sigaction(kSignals[i], &g_previous[i], nullptr);
    }
    delete m_notifier;
    if (g_pipe[0] >= 0) {
        ::close(g_pipe[0]);
        ::close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
    }
}

bool TerminationSignals::install()
{
    if (g_pipe[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
            return false;
        m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART, system calls interrupted by the signal resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i)
        ::sigaction(kSignals[i], &action, m_installed ? nullptr : &g_previous[i]);
    m_installed = true;
    return true;
}

void TerminationSignals::readSignal()
{
    char byte = 0;
    [[maybe_unused]] const ssize_t read = ::read(g_pipe[1], &byte, 1);
    if (m_onSignal)
        m_onSignal();
}

} // namespace qel
