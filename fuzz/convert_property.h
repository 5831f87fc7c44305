// What every conversion must keep, as the converter's fuzz target and its regression test check it.
#pragma once

#include <string>
#include <string_view>

#include "convert.h"
#include "source.h"
#include "zxcompiler.h"

namespace convertfuzz {

// A name of a device or of the kernel's files (/dev/stdin would wait for ever, /dev/zero has
// no end), or one that climbs out of the folder: what such a source reads is the user's own
// choice, not a fault of the converter.
inline bool NamesASystemFile(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
        if (c == '\\') c = '/';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    for (const char* part : {"dev/", "proc/", "sys/", ".."})
        if (folded.find(part) != std::string::npos) return true;
    return false;
}

// Converts text read as the file at path; nullptr when the result keeps every rule, else
// the rule it breaks (the results in once and twice).
inline const char* ConvertFault(const std::string& text, const std::string& path, convert::Result& once,
                                convert::Result& twice) {
    once = convert::ConvertText(text, path);
    if (once.failure != convert::ReadFailure::None)
        return once.lines.empty() ? nullptr : "a source that could not be read still gave lines";
    for (const convert::Note& n : once.notes) {
        if (n.outputLine < 1 || n.outputLine > static_cast<int>(once.lines.size()) + 1)
            return "a note names a line outside the converted text";
        if (convert::NoteText(n).empty()) return "a note without a text";
    }
    if (!once.AllConverted()) return nullptr;

    // Fully converted: the result is Kovrask's own language, which the converter keeps as it is.
    twice = convert::ConvertText(once.Text(), path);
    if (twice.Text() != once.Text()) return "converting the converted text changed it";
    if (!twice.notes.empty()) return "converting the converted text gave notes";

    // The compiler may refuse it (a jump too far, a value out of range), but only with a message.
    ZXCompiler compiler;
    MessageLog log;
    compiler.Compile(LineList(once.lines), log);
    if (log.lines.empty()) return "the converted text compiled without a message";
    return nullptr;
}

}  // namespace convertfuzz
