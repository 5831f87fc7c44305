// Writing a file whole: through its symbolic links, never half written, and into devices as they are.
#pragma once

#include <string>
#include <string_view>

#include "filefault.h"

struct WriteOptions {
    // Forced to disk before it takes the old file's place, so that it survives a power cut.
    bool durable = true;
    // A FIFO that nothing reads yet: wait for a reader, as a command-line tool does, rather
    // than fail at once, as a window must.
    bool waitForReader = false;
};

// Writes bytes to path so that nothing the user had is lost:
// - symbolic links are followed, link by link, and the file they lead to is written (made
//   when missing, as the path would be);
// - a regular file is replaced whole: the text goes to an unnamed file in its folder, which
//   takes the old one's mode, owner and extended attributes and is then renamed over it, so
//   that a reader or a crash sees the old file or the new one, never a part;
// - a regular file that a replacement would not keep whole (one with several names, hard
//   links; one owned by someone whose file we could not make; one in a folder that takes
//   no new files) is rewritten in place, once the room for the whole text is reserved;
// - anything else (a device, a FIFO, a terminal, /dev/stdout) is written directly.
// On failure returns false with the reason in error (and its kind in fault, when given), and
// the old file is as it was (unless the disk fails in the middle of a write in place).
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error,
                         const WriteOptions& options = {}, FileFault* fault = nullptr);

// Writes all of bytes to an open pipe, terminal or device, however short each write is. A
// reader that has gone is the error EPIPE, not a SIGPIPE that ends the program.
bool WriteAll(int fd, std::string_view bytes, std::string& error, FileFault* fault = nullptr);
