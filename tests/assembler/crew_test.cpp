// The threads of a compiler: every piece runs once, waiting burns nothing, and a thread the
// system does not run in time holds no piece up.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "crew.h"

namespace {

pid_t ThreadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

std::set<pid_t> Threads() {
    std::set<pid_t> tids;
    DIR* tasks = opendir("/proc/self/task");
    while (const dirent* entry = readdir(tasks)) {
        const pid_t tid = std::atoi(entry->d_name);
        if (tid > 0) tids.insert(tid);
    }
    closedir(tasks);
    return tids;
}

// The threads of this process that were not there before: the crew's (a sanitizer may
// have threads of its own).
std::vector<pid_t> NewThreads(const std::set<pid_t>& before) {
    std::vector<pid_t> tids;
    for (const pid_t tid : Threads())
        if (before.count(tid) == 0) tids.push_back(tid);
    return tids;
}

// Nanoseconds a thread has spent on a CPU.
long long CpuNanoseconds(pid_t tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/schedstat");
    long long ns = 0;
    in >> ns;
    return ns;
}

// Past the pieces the crew shares out, the calling thread runs the rest.
TEST(CrewTest, MorePiecesThanTheCrewSharesEachRunOnce) {
    Crew crew;
    for (const int count : {Crew::kMostPieces, Crew::kMostPieces + 6, 3}) {
        std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
        crew.Run(count, [&](int k) { ++runs[static_cast<size_t>(k)]; });
        for (int k = 0; k < count; ++k) EXPECT_EQ(runs[static_cast<size_t>(k)].load(), 1) << count << " " << k;
    }
}

// Threads that a run has no piece for stay asleep: neither woken nor spinning, run after run.
TEST(CrewTest, ThreadsARunDoesNotNeedBurnNoTime) {
    const std::set<pid_t> before = Threads();
    Crew crew;
    crew.Run(8, [](int) {});
    const std::vector<pid_t> helpers = NewThreads(before);
    ASSERT_EQ(helpers.size(), 7u);
    long long start = 0;
    for (const pid_t tid : helpers) start += CpuNanoseconds(tid);
    constexpr int kRuns = 300;
    std::atomic<long> sum{0};
    for (int run = 0; run < kRuns; ++run) crew.Run(2, [&](int k) { sum += k; });
    long long spent = -start;
    for (const pid_t tid : helpers) spent += CpuNanoseconds(tid);
    EXPECT_EQ(sum.load(), kRuns);
    // One thread woken a run, for a piece of nothing: a few microseconds. Seven threads
    // spinning 50 µs a run before they sleep would be some 100 ms.
    EXPECT_LT(spent / kRuns, 30'000) << "ns of the crew's CPU time a run";
}

// A thread held up (here in a signal handler, as a busy machine would leave it unscheduled)
// leaves its piece to the others: the run ends without it.
std::atomic<int> gHeld{0};
void HoldThread(int) {
    gHeld.fetch_add(1);
    const timespec pause{0, 300'000'000};
    nanosleep(&pause, nullptr);
}

TEST(CrewTest, AThreadTheSystemDoesNotRunLeavesItsPieceToAnother) {
    struct sigaction action {}, old {};
    action.sa_handler = HoldThread;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &action, &old);
    std::set<pid_t> ranOn;
    {
        const std::set<pid_t> before = Threads();
        Crew crew;
        crew.Run(4, [](int) {});
        const std::vector<pid_t> helpers = NewThreads(before);
        ASSERT_EQ(helpers.size(), 3u);
        gHeld = 0;
        for (const pid_t tid : helpers) syscall(SYS_tgkill, getpid(), tid, SIGUSR1);
        // ThreadSanitizer holds signals back until a thread leaves its (uninstrumented)
        // futex: there the threads cannot be held this way.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (gHeld.load() < 3 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        if (gHeld.load() < 3) {
            sigaction(SIGUSR1, &old, nullptr);
            GTEST_SKIP() << "the crew's threads took no signal while asleep";
        }
        std::mutex mutex;
        crew.Run(4, [&](int) {
            std::lock_guard<std::mutex> lock(mutex);
            ranOn.insert(ThreadId());
        });
    }  // the held threads end once their handlers return
    sigaction(SIGUSR1, &old, nullptr);
    EXPECT_EQ(ranOn, std::set<pid_t>{ThreadId()}) << "every piece on the calling thread";
}

}  // namespace
