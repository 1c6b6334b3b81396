#include "foundation/db/ServerWatch.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace qel::db {

// What the watch and its thread share; the thread keeps it as long as it runs.
struct ServerWatch::Asker {
    ServiceTarget target;
    std::mutex mutex;
    std::condition_variable wake;
    bool question = false; // a question waits to be asked
    bool stop = false;
    ServerWatch* watch = nullptr; // null once the watch is gone
    QObject* receiver = nullptr;
    std::thread thread;
};

// The thread's loop: one question at a time, on one service attachment kept between questions.
void ServerWatch::askInTurn(const std::shared_ptr<Asker>& asker)
{
    std::unique_ptr<ServiceManager> service;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(asker->mutex);
            asker->wake.wait(lock, [&] { return asker->question || asker->stop; });
            if (asker->stop)
                return;
            asker->question = false;
        }
        bool answers = false;
        try {
            if (!service)
                service = std::make_unique<ServiceManager>(asker->target);
            service->serverVersion();
            answers = true;
        } catch (const std::exception&) {
            service.reset();
        }
        const std::lock_guard<std::mutex> lock(asker->mutex);
        if (asker->stop)
            return;
        // Handed to the creating thread through the receiver, which drops it once the watch is gone.
        ServerWatch* watch = asker->watch;
        QMetaObject::invokeMethod(asker->receiver, [watch, answers] { watch->answered(answers); }, Qt::QueuedConnection);
    }
}

ServerWatch::ServerWatch(const ServiceTarget& target, std::chrono::milliseconds interval,
                         std::chrono::milliseconds patience)
    : m_asker(std::make_shared<Asker>())
{
    m_asker->target = target;
    m_asker->watch = this;
    m_asker->receiver = &m_receiver;
    m_interval.setInterval(int(interval.count()));
    m_patience.setInterval(int(patience.count()));
    m_patience.setSingleShot(true);
    QObject::connect(&m_interval, &QTimer::timeout, &m_receiver, [this] { ask(); });
    QObject::connect(&m_patience, &QTimer::timeout, &m_receiver, [this] { setAnswers(false); });
    m_asker->thread = std::thread([asker = m_asker] { askInTurn(asker); });
}

ServerWatch::~ServerWatch()
{
    {
        const std::lock_guard<std::mutex> lock(m_asker->mutex);
        m_asker->stop = true;
        m_asker->watch = nullptr;
        m_asker->receiver = nullptr;
    }
    m_asker->wake.notify_one();
    // A question the server leaves unanswered would hold up whoever waits for it.
    if (m_pending)
        m_asker->thread.detach();
    else
        m_asker->thread.join();
}

void ServerWatch::start()
{
    m_interval.start();
    ask();
}

void ServerWatch::ask()
{
    if (m_pending)
        return;
    m_pending = true;
    ++m_asked;
    m_patience.start();
    {
        const std::lock_guard<std::mutex> lock(m_asker->mutex);
        m_asker->question = true;
    }
    m_asker->wake.notify_one();
}

void ServerWatch::answered(bool answers)
{
    m_pending = false;
    m_patience.stop();
    setAnswers(answers);
}

void ServerWatch::setAnswers(bool answers)
{
    if (answers == m_answers)
        return;
    m_answers = answers;
    if (answersChanged)
        answersChanged(answers);
}

} // namespace qel::db
