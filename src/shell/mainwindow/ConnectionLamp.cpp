/*
 * Combines the connection flag with the optional server watch into one on/off value and reports it
 * through changed whenever either changes. watch replaces any earlier watch; with no watch the
 * value follows the connection alone.
 */
#include "shell/mainwindow/ConnectionLamp.h"

#include "foundation/db/ServerWatch.h"

namespace qel {

ConnectionLamp::ConnectionLamp() = default;
ConnectionLamp::~ConnectionLamp() = default;

void ConnectionLamp::setConnected(bool connected)
{
    m_connected = connected;
    show();
}

void ConnectionLamp::watch(const db::ServiceTarget& target)
{
    m_watch = std::make_unique<db::ServerWatch>(target, Interval, Patience);
    m_watch->answersChanged = [this](bool) { show(); };
    m_watch->start();
}

void ConnectionLamp::stopWatching()
{
    m_watch.reset();
}

bool ConnectionLamp::isOn() const
{
    return m_connected && (!m_watch || m_watch->answers());
}

void ConnectionLamp::show()
{
    if (changed)
        changed(isOn());
}

} // namespace qel
