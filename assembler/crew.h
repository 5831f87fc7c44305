// The threads that run the pieces of one pass side by side.
#pragma once

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <exception>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

// A few threads kept for the passes of one compiler. Starting a thread costs tens of
// microseconds (far more in a virtual machine), as much as sizing a thousand lines, so
// the threads started for the first pass wait for the second, and for the next
// compilation, instead of ending. They wait asleep, but for two short waits where being
// woken would cost more than waiting (a wake takes 30 to 150 µs): a thread told that the
// next run comes Soon, the next step of the same pass, waits awake for it up to 50 µs
// (kNextSpin); a caller whose helpers were all awake, and so end about when it does,
// waits awake up to 20 µs (kEndSpin) for them to finish. Then they sleep: a longer spin
// would burn the time of the other programs of a busy machine, and of this one's own
// calling thread.
//
// The pieces of a run go to whichever thread asks first, each thread asking for its own
// piece first (its lines are still in its core's cache from the run before). The calling
// thread works too: a thread that the system does not get to run in time (a busy machine)
// only leaves its piece to another, and a run of one piece wakes nobody.
class Crew {
public:
    static constexpr int kMostPieces = 64;

    Crew() = default;
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;
    ~Crew() {
        stop_.store(true, std::memory_order_release);
        wake_.fetch_add(1, std::memory_order_release);
        Futex(wake_, FUTEX_WAKE_PRIVATE, INT_MAX);
        for (std::thread& t : threads_) t.join();
    }

    // When the caller runs again: Soon, within microseconds (the next step of a pass, with
    // nothing but a few sums between), lets the crew wait for it awake for a moment, since
    // waking costs more than that; Later sends it to sleep at once.
    enum class Next { Later, Soon };

    // Runs work(k) for every k below count and returns once all are done, with up to
    // count - 1 threads of the crew beside the calling one (pieces past kMostPieces go to
    // the calling thread); all run on the calling thread when the system starts no more
    // threads. The first exception of any piece is thrown again.
    void Run(int count, const std::function<void(int)>& work, Next next = Next::Later) {
        if (count <= 0) return;
        if (count == 1) {
            work(0);  // the others sleep on
            return;
        }
        std::vector<std::exception_ptr> errors(static_cast<size_t>(count));
        const int shared = std::min(count, kMostPieces);
        while (static_cast<int>(threads_.size()) + 1 < shared) {
            try {
                const int self = static_cast<int>(threads_.size()) + 1;
                const uint32_t seen = wake_.load(std::memory_order_relaxed);
                threads_.emplace_back([this, self, seen] { Serve(self, seen); });
            } catch (const std::system_error&) {
                break;
            }
        }
        const uint32_t run = ++runs_;
        work_ = &work;
        errors_ = &errors;
        finished_.store(0, std::memory_order_relaxed);
        current_.store(uint64_t{run} << 32 | static_cast<uint32_t>(shared) | (next == Next::Soon ? kSoon : 0),
                       std::memory_order_release);
        // Each wake costs the waker some 10 µs (far more than a spin's worth in a virtual
        // machine): the caller wakes one thread, and every thread woken wakes two more,
        // until as many are up as the run can use. Threads still awake need none.
        const int helpers = std::min(shared - 1, static_cast<int>(threads_.size()));
        toWake_.store(helpers - 1, std::memory_order_relaxed);
        wake_.store(run, std::memory_order_seq_cst);
        const bool asleep = sleepers_.load(std::memory_order_seq_cst) > 0;
        if (helpers > 0 && asleep) Futex(wake_, FUTEX_WAKE_PRIVATE, 1);
        Take(0, run, shared);
        for (int k = shared; k < count; ++k) Guarded(k);
        // Threads that were awake began with this one, on pieces of the same size: they end
        // about when it does, sooner than this thread would be woken. Woken ones start late.
        if (!asleep) AwakeFor(kEndSpin, [&] { return finished_.load(std::memory_order_acquire) == shared; });
        for (int done; (done = finished_.load(std::memory_order_acquire)) != shared;)
            Futex(finished_, FUTEX_WAIT_PRIVATE, done);
        work_ = nullptr;
        errors_ = nullptr;
        for (const std::exception_ptr& e : errors)
            if (e) std::rethrow_exception(e);
    }

private:
    // A 32-bit word a thread sleeps on until it no longer holds `value`, or that wakes
    // `value` sleepers on it.
    template <typename Word>
    static void Futex(std::atomic<Word>& word, int operation, int value) {
        static_assert(sizeof(Word) == 4 && std::atomic<Word>::is_always_lock_free, "a futex is 32 bits");
        syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), operation, value, nullptr, nullptr, 0);
    }

    void Guarded(int k) {
        try {
            (*work_)(k);
        } catch (...) {
            (*errors_)[static_cast<size_t>(k)] = std::current_exception();
        }
    }

    // Claims piece k for run: pieces carry the run that took them last, and runs only
    // count up, so a thread late from an earlier run claims nothing of a later one.
    bool Claim(int k, uint32_t run) {
        std::atomic<uint32_t>& taken = taken_[static_cast<size_t>(k)];
        uint32_t last = taken.load(std::memory_order_relaxed);
        while (static_cast<int32_t>(run - last) > 0)
            if (taken.compare_exchange_weak(last, run, std::memory_order_acq_rel)) return true;
        return false;
    }

    // Thread self's share of a run: its own piece first, then any left.
    void Take(int self, uint32_t run, int count) {
        for (int step = 0; step < count; ++step) {
            const int k = (self + step) % count;
            if (!Claim(k, run)) continue;
            Guarded(k);
            if (finished_.fetch_add(1, std::memory_order_acq_rel) + 1 == count)
                Futex(finished_, FUTEX_WAKE_PRIVATE, 1);
        }
    }

    // Thread self of the crew, started while wake_ held seen: it takes on the runs after.
    void Serve(int self, uint32_t seen) {
        bool soon = false;
        for (;;) {
            uint32_t now;
            if (soon) AwakeFor(kNextSpin, [&] { return wake_.load(std::memory_order_acquire) != seen; });
            while ((now = wake_.load(std::memory_order_acquire)) == seen) {
                sleepers_.fetch_add(1, std::memory_order_seq_cst);
                if (wake_.load(std::memory_order_seq_cst) == seen) Futex(wake_, FUTEX_WAIT_PRIVATE, static_cast<int>(seen));
                sleepers_.fetch_sub(1, std::memory_order_relaxed);
            }
            seen = now;
            if (stop_.load(std::memory_order_acquire)) return;
            for (int more = 0; more < 2 && toWake_.fetch_sub(1, std::memory_order_relaxed) > 0; ++more)
                if (sleepers_.load(std::memory_order_seq_cst) > 0) Futex(wake_, FUTEX_WAKE_PRIVATE, 1);
            const uint64_t current = current_.load(std::memory_order_acquire);
            soon = (current & kSoon) != 0;
            Take(self, static_cast<uint32_t>(current >> 32), static_cast<int>(current & kCountBits));
        }
    }

    // Checks ready() for at most the given time, awake: the waits short enough for that to
    // pay, where being woken would cost more.
    template <typename Ready>
    static void AwakeFor(std::chrono::microseconds most, Ready ready) {
        const auto until = std::chrono::steady_clock::now() + most;
        for (int i = 1; !ready(); ++i) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
            if (i % 64 == 0 && std::chrono::steady_clock::now() > until) return;
        }
    }

    static constexpr uint64_t kSoon = uint64_t{1} << 31;
    static constexpr uint64_t kCountBits = 0xFFFF;
    static constexpr std::chrono::microseconds kNextSpin{50};  // a wake costs 30 to 150 µs here
    static constexpr std::chrono::microseconds kEndSpin{20};

    std::vector<std::thread> threads_;
    uint32_t runs_ = 0;
    std::atomic<uint32_t> wake_{0};       // the last run; the crew sleeps on it
    std::atomic<uint64_t> current_{0};    // that run and its count of pieces
    std::atomic<int> finished_{0};        // pieces of the current run done; its caller sleeps on it
    std::atomic<int> toWake_{0};          // threads still to be woken for the current run
    std::atomic<int> sleepers_{0};        // threads asleep, or about to be, on wake_
    std::array<std::atomic<uint32_t>, kMostPieces> taken_{};  // the run each piece went to last
    std::atomic<bool> stop_{false};
    const std::function<void(int)>* work_ = nullptr;
    std::vector<std::exception_ptr>* errors_ = nullptr;
};
