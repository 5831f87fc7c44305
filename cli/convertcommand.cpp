// kovrask-asm --convert: a source of another assembler rewritten as a Kovrask source.
#include "convertcommand.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "commandfailure.h"
#include "convert.h"
#include "fileoption.h"
#include "standardoutput.h"

// Reads the arguments of a conversion, has the source converted in memory, and writes the result
// to one output. RunConvert drives it all: it settles both names, claims standard output when the
// output is to go there, opens the source, and holds the output against every file read, once
// before the conversion and once after it. Only then is the text written, followed by the notes
// and a closing line. Each early return leaves the output unwritten.
const char* const kConvertUsage =
    "\n"
    "  --convert SOURCE   rewrite SOURCE, written for another Z80 assembler (pasmo,\n"
    "                     sjasmplus, z80asm and the like), as a Kovrask source: into -o\n"
    "                     OUT (- for standard output) or SOURCE's name with\n"
    "                     -kovrask.txt; lists what it left\n"
    "                     (exit status 1 when something was left)\n";

namespace {

// Exit codes of a conversion beside the command's failure: all converted, something left.
constexpr int kExitConverted = 0;
// Failures of the command itself return kExitFailure (2), so 1 here means that the output was
// written but is incomplete.
constexpr int kExitLeft = 1;

// The first two cases borrow the system's wording, so they read like the message RunConvert gives
// when open itself fails. Unreadable carries its own reason. There is no default, and None yields
// an empty string; RunConvert asks only after a failure.
std::string FailureText(const convert::Result& result) {
    switch (result.failure) {
    case convert::ReadFailure::NotFound: return std::strerror(ENOENT);
    case convert::ReadFailure::IsDirectory: return std::strerror(EISDIR);
    case convert::ReadFailure::TooLarge: return "larger than 1 GiB";
    case convert::ReadFailure::NotText: return "not a text file (it holds NUL bytes)";
    case convert::ReadFailure::TooManyLines: return "the converted source would pass 16777216 lines";
    case convert::ReadFailure::Unreadable: return result.failureReason;
    case convert::ReadFailure::None: break;
    }
    return {};
}

}  // namespace

// Matches the whole argument at any position, so "-o out.txt --convert game.asm" counts too. main
// asks this before its own parsing, which does not know the option.
bool IsConvertCommand(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a == "--convert") return true;
    return false;
}

// Only the last extension goes and the folder stays: src/game.v2.asm becomes
// src/game.v2-kovrask.txt. The suffix is joined with +=, since /= would make it a file inside a
// folder named game.v2.
std::string DefaultConvertedName(const std::string& source) {
    std::filesystem::path p(source);
    p.replace_extension();
    p += "-kovrask.txt";
    return p.string();
}

int RunConvert(const std::vector<std::string>& args) {
    std::string source, output;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string fault;
        if (a == "--convert") {
            if (i + 1 >= args.size()) return UsageError("option --convert needs a source file");
            if (!source.empty()) return UsageError("more than one source file: " + args[i + 1]);
            // Checked before i moves on, so this line and the next speak of the same argument. An
            // empty name is a fault and ends the command below, which lets an empty source mean
            // "not given yet" in the duplicate test above.
            fault = FileNameFault(a, args[i + 1], "a source file");
            source = args[++i];
        } else if (a == "-o" || a == "--output") {
            if (i + 1 >= args.size()) return UsageError("option " + a + " needs a file name");
            fault = TakeOutputFile(a, args[++i], output);
        } else if (a.rfind("--output=", 0) == 0) {
            // "--output=" is 9 characters long, so "--output=new.txt" leaves "new.txt". With
            // nothing after the sign, the empty value is refused by TakeOutputFile.
            fault = TakeOutputFile("--output", a.substr(9), output);
        } else {
            return UsageError("--convert takes only -o OUT, not " + a);
        }
        if (!fault.empty()) return UsageError(fault);
    }
    if (source.empty()) return UsageError("option --convert needs a source file");
    if (output.empty()) output = DefaultConvertedName(source);

    std::string error;
    // "-": the converted text alone on standard output, the notes on standard error.
    if (NamesStandardOutput(output) && !ClaimStandardOutput(output, error)) return Fail("standard output", error);
    // The source is read from the descriptor that the output is held against.
    const int fd = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail(source, std::strerror(errno));
    SourceFiles sources;
    sources.Add(fd);
    std::string what;
    const std::vector<NamedOutput> outputs = {{"-o", output}};
    // An output refused here costs no conversion. This exit has to close the descriptor itself.
    if (!CheckOutputs(outputs, sources, what, error)) {
        close(fd);
        return Fail(what, error);
    }
    const convert::Result result = convert::ConvertFile(fd, source);
    close(fd);
    if (result.failure != convert::ReadFailure::None) return Fail(source, FailureText(result));
    // Which files the conversion read is known only from its result, so the output is checked
    // again with them included, still before the first write.
    for (const std::string& read : result.read) sources.AddRead(read);
    if (!CheckOutputs(outputs, sources, what, error)) return Fail(what, error);
    // The list of what was left speaks of a written file: none is printed when the write fails.
    if (!WriteOutputFile(output, result.Text(), error))
        return Fail(IsClaimedOutput(output) ? "standard output" : output, error);
    for (const convert::Note& note : result.notes) PrintMessage(convert::NoteText(note) + "\n");
    const std::string written = IsClaimedOutput(output) ? "стандартный вывод" : output;
    int left = 0;
    // Sums what each note counts as left. Notes counting 0, 1 and 1 give 2, hence exit status 1;
    // notes that all count 0 are still printed, but the status stays 0.
    for (const convert::Note& note : result.notes) left += note.left;
    if (left == 0) {
        PrintMessage("Перевод записан в " + written + "\n");
        return AfterMessages(kExitConverted);
    }
    PrintMessage("Перевод записан в " + written + ", не переведено строк: " + std::to_string(left) + "\n");
    // AfterMessages turns this status into 2 when message lines could not be written, although the
    // converted text is already in its place.
    return AfterMessages(kExitLeft);
}
