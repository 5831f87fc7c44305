// Why a file could not be read or written: a kind and the system's error number.
#pragma once

#include <string>

// The reason beside the English text of the functions here, for a caller that words it in
// its own language (the windows); the command line prints the text.
struct FileFault {
    enum class Kind {
        NoFault,
        System,          // the system's error, code
        NoReader,        // a FIFO that nothing reads from (ENXIO)
        Locked,          // another program rewriting the file in place holds it locked
        NoRoomReserved,  // rewritten in place, longer than it was, on a file system that cannot
                         // reserve the room first
        ForeignLink,     // a symbolic link in a sticky folder all may write, neither ours nor the
                         // folder owner's (EACCES, as the kernel's protected_symlinks)
    };
    Kind kind = Kind::NoFault;
    int code = 0;  // errno; for the library's own kinds the nearest one

    static FileFault FromErrno(int code) { return {Kind::System, code}; }
};

// The English words for the command line: the system's own, or a sentence of the library.
std::string FileFaultText(const FileFault& fault);
