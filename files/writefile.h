// Writing a file whole: through its symbolic links, never half written, and into devices as they are.
#pragma once

#include <sys/types.h>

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

// Where WriteFileAtomically would write a path: the same file is the same place, however named.
struct WritePlace {
    enum class Kind {
        NewFile,  // made in a folder: the folder's device and inode, and its name there
        File,     // a regular file, replaced whole or rewritten in place
        Stream,   // a device, FIFO, terminal or socket, written as it is
    };
    Kind kind = Kind::NewFile;
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;  // a new file's

    bool operator==(const WritePlace&) const = default;
};

// Finds where WriteFileAtomically would write path, following its links as it does, and
// whether it could, without writing or opening anything: a new file needs a folder that takes
// files; an existing file needs to be writable, or to be replaced (one name, a folder that
// takes files, an owner a replacement keeps); a device, FIFO or terminal needs to be writable.
// False with the reason the write would give (and its kind in fault, when given). What only
// the write can tell still fails then: a full disk, a FIFO nobody reads.
bool FindWritePlace(const std::string& path, WritePlace& place, std::string& error, FileFault* fault = nullptr);

// Writes all of bytes to an open pipe, terminal or device, however short each write is. A
// reader that has gone is the error EPIPE, not a SIGPIPE that ends the program.
bool WriteAll(int fd, std::string_view bytes, std::string& error, FileFault* fault = nullptr);
