// The English texts of file faults: strerror's, and the library's sentences for its own kinds.
#include "filefault.h"

#include <cstring>

std::string FileFaultText(const FileFault& fault) {
    switch (fault.kind) {
    case FileFault::Kind::NoFault:
        return {};
    case FileFault::Kind::NoReader:
        return "nothing reads from this FIFO";
    case FileFault::Kind::Locked:
        return "another program holds the file locked";
    case FileFault::Kind::NoRoomReserved:
        return "the file is written in place (it has other names, or a folder or owner that "
               "allow no new file) and its file system cannot reserve the room first";
    case FileFault::Kind::System:
    case FileFault::Kind::ForeignLink:
        break;
    }
    return std::strerror(fault.code);
}
