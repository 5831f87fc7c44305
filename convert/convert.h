// The converter: a source written for the common Zilog-syntax assemblers turned into a
// Kovrask source with the same bytes, and the list of what it could not carry over.
#pragma once

#include <string>
#include <vector>

#include "filefault.h"
#include "reasons.h"

namespace convert {

// Why the source itself could not be read; nothing is converted then.
enum class ReadFailure { None, NotFound, IsDirectory, TooLarge, Unreadable, NotText, TooManyLines };

// One line of the list: something left unconverted, or a change worth knowing.
struct Note {
    bool left = true;             // false: converted, and the note only says how
    Reason reason = Reason::Malformed;
    std::string detail, detail2;  // the names and numbers the reason speaks of
    int outputLine = 0;           // 1-based line of the converted text it is about
    std::string file;             // the file the line came from, as the user named it
    int line = 0;                 // 1-based line in that file
};

// "Строка N: file:line: reason", N the line of the converted text.
std::string NoteText(const Note& note);

struct Result {
    ReadFailure failure = ReadFailure::None;
    std::string failureReason;       // the system's words for Unreadable
    FileFault readFault;             // the same, for a caller that words it itself
    std::vector<std::string> lines;  // the Kovrask source
    std::string lineEnd = "\n";      // as the source ends its lines
    bool byteOrderMark = false;      // the source began with UTF-8's, and so does Text()
    std::vector<Note> notes;
    std::vector<std::string> read;   // the files it named besides the source (INCLUDE, INCBIN), as found
    bool AllConverted() const;
    std::string Text() const;        // the lines, each ended by lineEnd
};

// Converts the file at path; INCLUDE and INCBIN are read relative to the file naming them.
Result ConvertFile(const std::string& path);
// The same for the file open for reading at fd, named path; fd stays open.
Result ConvertFile(int fd, const std::string& path);

// The same for a text already read from path (path: for the names in the notes and the
// folder that INCLUDE and INCBIN start from).
Result ConvertText(std::string text, const std::string& path);

// The marker that starts every line left unconverted: easy to search for.
inline constexpr const char* kLeftMarker = ";!! ";

}  // namespace convert
