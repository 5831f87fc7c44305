// A share of the idle cores: the process's CPU set against the tasks the kernel runs right now.
#include "coreshare.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

int CoreShare() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    int cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed)
                                                                     : static_cast<int>(std::thread::hardware_concurrency());
    cores = std::max(cores, 1);
    // The fourth field of /proc/loadavg is "running/total": the tasks on a CPU or waiting
    // for one now, this thread among them.
    const int fd = open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return cores;
    char text[128];
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return cores;
    text[n] = '\0';
    const char* field = text;
    for (int blanks = 0; blanks < 3 && field != nullptr; ++blanks) {
        field = std::strchr(field, ' ');
        if (field != nullptr) ++field;
    }
    if (field == nullptr) return cores;
    const long running = std::max(1L, std::strtol(field, nullptr, 10));
    const long idle = cores - (running - 1);
    return static_cast<int>(std::clamp<long>(idle / running, 1, cores));
}
