#pragma once

#include "foundation/db/Services.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace qel::db {

// Tells whether the database server answers, also while the program sends it nothing. A timer
// of the creating thread asks every `interval`, on an attachment of the watch's own to the
// server's service manager: it holds no database, so it is listed among no database's
// attachments and keeps no restore or shutdown waiting. The question is asked on a thread of
// the watch's own, so that a server that does not answer never holds up the creating thread
// (the window's). No question is sent while one is unanswered; one unanswered for `patience`
// counts as no answer until the server answers again. An answer that fails (the server gone or
// restarted) drops the attachment: the next question attaches anew.
class ServerWatch {
public:
    ServerWatch(const ServiceTarget& target, std::chrono::milliseconds interval, std::chrono::milliseconds patience);
    // Waits for no unanswered question: its thread ends once the server answers or the
    // connection fails.
    ~ServerWatch();
    ServerWatch(const ServerWatch&) = delete;
    ServerWatch& operator=(const ServerWatch&) = delete;

    // Asks at once and then every interval (the creating thread runs an event loop).
    void start();
    // Told on the creating thread when the answer changes; the watch starts with "answers".
    std::function<void(bool answers)> answersChanged;
    bool answers() const { return m_answers; }
    // The questions sent so far.
    int questionsAsked() const { return m_asked; }

private:
    struct Asker;
    static void askInTurn(const std::shared_ptr<Asker>& asker);
    void ask();
    void answered(bool answers);
    void setAnswers(bool answers);

    std::shared_ptr<Asker> m_asker;
    QObject m_receiver; // the answers arrive through it, on the creating thread
    QTimer m_interval;
    QTimer m_patience;
    bool m_pending = false;
    bool m_answers = true;
    int m_asked = 0;
};

} // namespace qel::db
