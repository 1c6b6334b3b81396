#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace qel {

namespace db {
class ServerWatch;
struct ServiceTarget;
} // namespace db

// What the status bar's light "Datenbank" shows: green while the main database is connected
// and, through a server, the server answers the light's own questions (db::ServerWatch, every
// second, off the window's thread); grey otherwise, within a few seconds of the server going
// away or freezing also on a seat that sends nothing, and green again once it answers. Embedded
// databases have no server to lose: the light follows the connection alone.
class ConnectionLamp {
public:
    static constexpr std::chrono::milliseconds Interval{1000};
    static constexpr std::chrono::milliseconds Patience{2500};

    ConnectionLamp();
    ~ConnectionLamp();
    ConnectionLamp(const ConnectionLamp&) = delete;
    ConnectionLamp& operator=(const ConnectionLamp&) = delete;

    // Told whenever the light is set, with what it shows.
    std::function<void(bool on)> changed;

    // The main database is connected or not (the data module, the start-up, the maintenance
    // commands).
    void setConnected(bool connected);
    // Asks the server from now on (the creating thread runs an event loop).
    void watch(const db::ServiceTarget& target);
    void stopWatching();
    bool isWatching() const { return m_watch != nullptr; }
    // The watch asking the server; null while none asks.
    const db::ServerWatch* watcher() const { return m_watch.get(); }
    bool isOn() const;

private:
    void show();

    bool m_connected = false;
    std::unique_ptr<db::ServerWatch> m_watch;
};

} // namespace qel
