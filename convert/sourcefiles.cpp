// The files a conversion reads: the source, what it includes, and how their names are found.
#include "sourcefiles.h"

#include <sys/stat.h>

#include <cstdint>
#include <system_error>

#include "codefile.h"
#include "lexer.h"

namespace convert {

namespace fs = std::filesystem;

// Sorts out the plain failures before reading. NotFound, IsDirectory and TooLarge return with
// bytes and reason untouched, so only Unreadable can come with a reason from ReadFileBytes. A file
// of exactly maxBytes is accepted.
ReadFailure ReadWholeFile(const fs::path& path, size_t maxBytes, std::string& bytes, std::string& reason,
                          FileFault* fault) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found) return ReadFailure::NotFound;
    if (status.type() == fs::file_type::directory) return ReadFailure::IsDirectory;
    // On error file_size returns the largest possible value, which would look too large; ec,
    // tested after the call, rules that out and leaves the outcome to the read. The limit goes to
    // ReadFileBytes as well, since this test covers regular files only.
    if (status.type() == fs::file_type::regular && fs::file_size(path, ec) > maxBytes && !ec)
        return ReadFailure::TooLarge;
    if (!ReadFileBytes(path.string(), bytes, reason, maxBytes, fault)) {
        // Drops whatever part was read before the failure.
        bytes.clear();
        return ReadFailure::Unreadable;
    }
    return ReadFailure::None;
}

ReadFailure ReadWholeFile(int fd, size_t maxBytes, std::string& bytes, std::string& reason, FileFault* fault) {
    // Zeroed so that, when fstat fails, the mode matches neither type test below and the read
    // itself decides.
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) return ReadFailure::IsDirectory;
    if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > maxBytes) return ReadFailure::TooLarge;
    if (!ReadFileBytes(fd, bytes, reason, maxBytes, fault)) {
        bytes.clear();
        return ReadFailure::Unreadable;
    }
    return ReadFailure::None;
}

// One zero byte is enough to reject a file; text in any 8-bit code page passes, and so does an
// empty file.
bool LooksLikeText(std::string_view bytes) { return bytes.find('\0') == std::string_view::npos; }

// Tries the name as written, then with backslashes as slashes, then part by part ignoring case.
// With inc/defs.asm on a case-sensitive disk, INC\Defs.asm is found only by the third try. found
// is overwritten even when the result is false, and it may name a directory.
bool FindNamedFile(const fs::path& dir, std::string_view name, fs::path& found) {
    if (name.empty()) return false;
    std::error_code ec;
    const auto exists = [&](const fs::path& p) { return fs::exists(p, ec) && !ec; };
    // An absolute name replaces dir altogether, as the / operator of paths does.
    found = dir / fs::path(std::string(name));
    if (exists(found)) return true;
    std::string slashed(name);
    for (char& c : slashed)
        if (c == '\\') c = '/';
    found = dir / fs::path(slashed);
    if (exists(found)) return true;
    // Each part of the name in the case the folder has it.
    fs::path at = dir;
    for (const fs::path& part : fs::path(slashed)) {
        fs::path next = at / part;
        // An exact match wins over a case-blind one, and a chosen folder is never reconsidered: if
        // both INC and inc exist, INC is entered even when the file is only in inc.
        if (!exists(next)) {
            bool matched = false;
            // With ec a folder that cannot be listed ends the loop instead of throwing, and the
            // part counts as unmatched.
            for (fs::directory_iterator it(at, ec), end; !ec && it != end && !matched; it.increment(ec)) {
                if (EqualsNoCase(it->path().filename().string(), part.string())) {
                    next = it->path();
                    matched = true;
                }
            }
            if (!matched) return false;
        }
        at = next;
    }
    found = at;
    return exists(found);
}

// The lines are views into text, which must outlive them. LF, CR and CR LF all end a line, and
// lineEnd takes the first one met: "a\r\nb\n" gives a and b with CR LF.
void SplitLines(std::string_view text, std::vector<std::string_view>& lines, std::string& lineEnd) {
    lines.clear();
    std::string_view first;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\n' && c != '\r') continue;
        lines.push_back(text.substr(start, i - start));
        const bool crlf = c == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        if (first.empty()) first = text.substr(i, crlf ? 2 : 1);
        // Skips the LF of the pair, which would otherwise add an empty line.
        if (crlf) ++i;
        start = i + 1;
    }
    // A final line end opens no further line, so "a\n" is one line and empty text is none.
    if (start < text.size()) lines.push_back(text.substr(start));
    lineEnd = first.empty() ? std::string_view("\n") : first;
}

// On success rest is a view of what follows the name, a comma included: a.bin,5 gives a.bin and
// ",5".
bool ReadFileName(std::string_view operands, std::string& name, std::string_view& rest) {
    operands = Trim(operands);
    name.clear();
    if (operands.empty()) return false;
    const char open = operands[0];
    if (open == '"' || open == '\'' || open == '<') {
        const char close = open == '<' ? '>' : open;
        const size_t end = operands.find(close, 1);
        // An unclosed quote fails with name empty and rest unchanged.
        if (end == std::string_view::npos) return false;
        name = std::string(operands.substr(1, end - 1));
        rest = Trim(operands.substr(end + 1));
        return !name.empty();
    }
    size_t end = 0;
    while (end < operands.size() && !IsBlank(operands[end]) && operands[end] != ',') ++end;
    name = std::string(operands.substr(0, end));
    rest = Trim(operands.substr(end));
    return true;
}

}  // namespace convert
