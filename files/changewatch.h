// Noticing that a file changes while it is being read.
#pragma once

#include <sys/stat.h>

class ChangeWatch {
public:
    enum class Change { None, Changed, CutShort };

    ChangeWatch() = default;
    ChangeWatch(const ChangeWatch&) = delete;
    ChangeWatch& operator=(const ChangeWatch&) = delete;
    ~ChangeWatch();

    // Starts watching the file open as fd (kept open by the caller until the last Check):
    // every write from now on, through any of its names, and its size and times now.
    void Start(int fd);
    // How the file has changed since Start: any write or cut, or another size, modification
    // or change time. CutShort when it has lost bytes: it is shorter, or holds fewer blocks.
    Change Check() const;

private:
    int fd_ = -1;
    int notify_ = -1;  // inotify, where times are coarse and the system has it to spare
    struct stat before_ {};
};
