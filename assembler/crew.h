// The threads that run the pieces of one pass side by side.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// A few threads kept for the passes of one compiler. Starting a thread costs tens of
// microseconds (far more in a virtual machine), as much as sizing a thousand lines, so
// the threads started for the first pass wait for the second, and for the next
// compilation, instead of ending.
class Crew {
public:
    Crew() = default;
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;
    ~Crew() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
            generation_.fetch_add(1, std::memory_order_release);
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

    // Runs work(k) for every k below count and returns once all are done: k = 0 on the
    // calling thread, every other on a thread of the crew, or on the calling thread when
    // the system starts no more threads. The first exception of any piece is thrown again.
    void Run(int count, const std::function<void(int)>& work) {
        if (count <= 0) return;
        if (count == 1) {
            work(0);  // the others sleep on
            return;
        }
        std::vector<std::exception_ptr> errors(static_cast<size_t>(count));
        while (static_cast<int>(threads_.size()) + 1 < count) {
            try {
                const int k = static_cast<int>(threads_.size()) + 1;
                const uint64_t now = generation_.load(std::memory_order_relaxed);
                threads_.emplace_back([this, k, now] { Serve(k, now); });
            } catch (const std::system_error&) {
                break;
            }
        }
        const int shared = std::min(count, static_cast<int>(threads_.size()) + 1);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            work_ = &work;
            errors_ = &errors;
            count_ = shared;
            pending_.store(static_cast<int>(threads_.size()), std::memory_order_relaxed);
            generation_.fetch_add(1, std::memory_order_release);
        }
        wake_.notify_all();
        Guarded(work, errors, 0);
        for (int k = shared; k < count; ++k) Guarded(work, errors, k);
        Await([this] { return pending_.load(std::memory_order_acquire) == 0; }, done_);
        work_ = nullptr;
        errors_ = nullptr;
        for (const std::exception_ptr& e : errors)
            if (e) std::rethrow_exception(e);
    }

private:
    static void Guarded(const std::function<void(int)>& work, std::vector<std::exception_ptr>& errors, int k) {
        try {
            work(k);
        } catch (...) {
            errors[static_cast<size_t>(k)] = std::current_exception();
        }
    }

    // Waits until ready(): a short spin first, since the other side is usually only
    // microseconds away, then asleep on the condition.
    template <typename Ready>
    void Await(Ready ready, std::condition_variable& condition) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
        for (int i = 0; !ready(); ++i) {
#if defined(__x86_64__) || defined(__i386__)
            _mm_pause();
#endif
            if ((i & 63) == 63 && std::chrono::steady_clock::now() > until) {
                std::unique_lock<std::mutex> lock(mutex_);
                condition.wait(lock, ready);
                return;
            }
        }
    }

    // Thread k of the crew, started at generation seen: it takes on the runs after that.
    void Serve(int k, uint64_t seen) {
        for (;;) {
            Await([&] { return generation_.load(std::memory_order_acquire) != seen; }, wake_);
            const std::function<void(int)>* work = nullptr;
            std::vector<std::exception_ptr>* errors = nullptr;
            int count = 0;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                seen = generation_.load(std::memory_order_relaxed);
                if (stop_) return;
                work = work_;
                errors = errors_;
                count = count_;
            }
            if (work != nullptr && k < count) Guarded(*work, *errors, k);
            if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                std::lock_guard<std::mutex> lock(mutex_);
                done_.notify_all();
            }
        }
    }

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::atomic<uint64_t> generation_{0};
    std::atomic<int> pending_{0};
    const std::function<void(int)>* work_ = nullptr;
    std::vector<std::exception_ptr>* errors_ = nullptr;
    int count_ = 0;
    bool stop_ = false;
};
