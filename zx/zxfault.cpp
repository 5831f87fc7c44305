// Tapes and snapshots written as every file of Kovrask, with the fault's kind kept.
#include "zxfault.h"

#include "writefile.h"

namespace spectrum {

bool WriteOutput(const std::string& path, std::string_view bytes, std::string& error, SpectrumFault* fault) {
    if (WriteFileAtomically(path, bytes, error, {}, fault ? &fault->file : nullptr)) return true;
    if (fault != nullptr) fault->path = path;
    return Failed(fault, SpectrumFault::Kind::File);
}

}  // namespace spectrum
