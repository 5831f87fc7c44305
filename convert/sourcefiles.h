// The files a conversion reads: the source, what it includes, and how their names are found.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "convert.h"
#include "filefault.h"

namespace convert {

// Reads a whole file; on failure the kind, and for Unreadable the system's reason (and its
// kind in fault, when given).
ReadFailure ReadWholeFile(const std::filesystem::path& path, size_t maxBytes, std::string& bytes,
                          std::string& reason, FileFault* fault = nullptr);
// The same from a descriptor open for reading, which stays open.
ReadFailure ReadWholeFile(int fd, size_t maxBytes, std::string& bytes, std::string& reason, FileFault* fault = nullptr);

// Text, as far as a converter can tell: no NUL byte (every binary format has them).
bool LooksLikeText(std::string_view bytes);

// The file that a source in dir names: as written; with \ read as / (sources from DOS and
// Windows); then with the case of its name ignored. False when none of them exists.
bool FindNamedFile(const std::filesystem::path& dir, std::string_view name, std::filesystem::path& found);

// Lines end at CR LF, LF or CR; lineEnd is the first end found ("\n" when there is none).
void SplitLines(std::string_view text, std::vector<std::string_view>& lines, std::string& lineEnd);

// The file name that starts an INCLUDE or INCBIN operand: "name", 'name', <name>, or a
// word up to a blank or comma; rest is what follows it. False when there is none.
bool ReadFileName(std::string_view operands, std::string& name, std::string_view& rest);

}  // namespace convert
