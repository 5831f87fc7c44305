// A compilation's cores: the process's CPU set against the tasks the kernel runs now and did lately.
#include "coreshare.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

int CoreShare() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    int cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed)
                                                                     : static_cast<int>(std::thread::hardware_concurrency());
    cores = std::max(cores, 1);
    // /proc/loadavg: "load1 load5 load15 running/total last": the tasks on a CPU or
    // waiting for one now (this thread among them), and their average over the last minute.
    const int fd = open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return cores;
    char text[128];
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return cores;
    text[n] = '\0';
    char* rest = nullptr;
    const double minute = std::strtod(text, &rest);
    const char* field = text;
    for (int blanks = 0; blanks < 3 && field != nullptr; ++blanks) {
        field = std::strchr(field, ' ');
        if (field != nullptr) ++field;
    }
    if (field == nullptr || rest == text) return cores;
    const long others = std::max(0L, std::strtol(field, nullptr, 10) - 1);
    const long idle = cores - others;
    // Tasks beyond the minute's average have just come up: most likely builds started with
    // this one, which each see only the others' first threads and would each take every
    // idle core. The idle cores are shared with those; the steady rest of the machine is
    // only left its cores.
    const long fresh = std::max(0L, others - std::lround(minute));
    return static_cast<int>(std::clamp<long>(idle / (1 + fresh), 1, cores));
}
