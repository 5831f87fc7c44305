// Running pieces of one pass side by side.
#pragma once

#include <exception>
#include <system_error>
#include <thread>
#include <vector>

// Runs work(k) for every k below count and returns once all are done: k = 0 on the
// calling thread, every other on a thread of its own, or on the calling thread when the
// system starts no more threads. The first exception of any piece is thrown on again.
template <typename Work>
void RunEach(int count, Work&& work) {
    std::vector<std::exception_ptr> errors(static_cast<size_t>(count > 0 ? count : 0));
    const auto guarded = [&](int k) {
        try {
            work(k);
        } catch (...) {
            errors[static_cast<size_t>(k)] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    std::vector<int> left;  // pieces no thread could be started for
    if (count > 1) threads.reserve(static_cast<size_t>(count - 1));
    for (int k = 1; k < count; ++k) {
        try {
            threads.emplace_back(guarded, k);
        } catch (const std::system_error&) {
            left.push_back(k);
        }
    }
    if (count > 0) guarded(0);
    for (int k : left) guarded(k);
    for (std::thread& t : threads) t.join();
    for (const std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
}
