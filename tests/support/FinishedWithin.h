#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace qel::test {

// Runs `work` on a thread of its own and waits for it at most `bound`: what it returned (or
// the exception it threw, thrown again here), or std::nullopt when the bound passed first. A
// reader that loops then fails its test instead of hanging the test program; the thread is
// left to the end of the program, so `work` must own all it uses (capture by value).
template <typename T>
std::optional<T> FinishedWithin(std::chrono::milliseconds bound, std::function<T()> work)
{
    auto promise = std::make_shared<std::promise<T>>();
    std::future<T> result = promise->get_future();
    std::thread([promise, work = std::move(work)] {
        try {
            promise->set_value(work());
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    }).detach();
    if (result.wait_for(bound) != std::future_status::ready)
        return std::nullopt;
    return result.get();
}

} // namespace qel::test
