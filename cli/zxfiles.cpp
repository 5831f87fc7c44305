// kovrask-asm's --tap, --tzx, --sna, --z80, --name and --no-loader.
#include "zxfiles.h"

#include "emulator.h"
#include "fileoption.h"
#include "programimage.h"
#include "snapshot.h"
#include "standardoutput.h"
#include "tape.h"

// Collects the Spectrum output options and, once a program is compiled, turns it into tape and
// snapshot bytes. Each option is parsed into one SpectrumFiles, which is then checked as a whole
// because some options make sense only beside others. The making step builds a single program
// image and passes it to the builder of each format asked for. The bytes are only appended to
// outputs; writing them is left to the caller.
const char* const kSpectrumUsage =
    "  --tap FILE         write a tape (- for standard output): a BASIC loader\n"
    "                     (CLEAR, LOAD \"\" CODE, RANDOMIZE USR entry) and the code\n"
    "  --tzx FILE         the same tape as a TZX file (- for standard output)\n"
    "  --no-loader        put only the code's header and data on the tape\n"
    "  --name NAME        the name in the tape headers, up to 10 characters\n"
    "                     (default: the source's name, cut to 10)\n"
    "  --sna FILE         write an SNA snapshot (- for standard output): the program\n"
    "                     in memory, BASIC booted, ready to run at the entry\n"
    "  --z80 FILE         the same snapshot as a Z80 file (- for standard output)\n"
    "\n"
    "The code goes to the address of the first line that produces bytes and starts at\n"
    "the operand of ENT (else at that address). With any of these files the code file\n"
    "is written only when -o names it.\n";

namespace {

// The options that take a file name, and where it goes.
std::string* FileOption(const std::string& option, SpectrumFiles& files) {
    // The pointer goes into files itself, so the caller can store through it; null also serves as
    // the test for "takes no file name".
    if (option == "--tap") return &files.tap;
    if (option == "--tzx") return &files.tzx;
    if (option == "--sna") return &files.sna;
    if (option == "--z80") return &files.z80;
    return nullptr;
}

}  // namespace

int ParseSpectrumOption(const std::vector<std::string>& args, size_t& i, SpectrumFiles& files,
                        std::string& error) {
    std::string option = args[i], value;
    // The first '=' splits the argument, so --tap=a=b gives the option --tap and the value a=b.
    // Arguments without a leading "--" are never split.
    const size_t equals = option.find('=');
    const bool attached = option.rfind("--", 0) == 0 && equals != std::string::npos;
    if (attached) {
        value = option.substr(equals + 1);
        option.resize(equals);
    }
    // With a value attached (--no-loader=x) the option is not taken here and ends as "not ours"
    // below.
    if (option == "--no-loader" && !attached) {
        files.withLoader = false;
        return 1;
    }
    std::string* file = FileOption(option, files);
    // Returns before i moves, so the argument can still be offered to another parser.
    if (!file && option != "--name") return 0;
    if (!attached) {
        if (i + 1 >= args.size()) {
            error = "option " + option + (file ? " needs a file name" : " needs a name");
            return -1;
        }
        // i is left on the value, not past it; an attached value leaves i where it was.
        value = args[++i];
    }
    if (file) {
        error = TakeOutputFile(option, value, *file);
        return error.empty() ? 1 : -1;
    }
    // Checked before it is stored: a refused name leaves files as it was.
    if (!spectrum::CheckTapeName(value, error)) return -1;
    files.name = value;
    files.nameGiven = true;
    return 1;
}

bool CheckSpectrumOptions(const SpectrumFiles& files, std::string& error) {
    // Only --tap and --tzx count as tapes. With --sna alone, --name and --no-loader would have no
    // effect, so they are refused rather than ignored.
    const bool tape = !files.tap.empty() || !files.tzx.empty();
    if (!tape && files.nameGiven) {
        error = "--name names a tape: give --tap or --tzx";
        return false;
    }
    if (!tape && !files.withLoader) {
        error = "--no-loader shapes a tape: give --tap or --tzx";
        return false;
    }
    return true;
}

int MakeSpectrumFiles(const SpectrumFiles& files, const std::string& sourcePath, const ZXCompiler& compiler,
                      const SourceText& source, std::vector<OutputFile>& outputs, std::string& what,
                      std::string& error, const std::function<std::string()>& sourceChanged) {
    using namespace spectrum;
    // The first failures concern the source, so what starts with its name; later steps replace it
    // with the file they are making.
    what = sourcePath;
    ProgramImage image;
    if (!BuildProgramImage(compiler, source, image, error)) return 1;
    // Asked after the image is built and before anything is added to outputs, so a changed source
    // adds no file.
    if (sourceChanged && !(error = sourceChanged()).empty()) return 2;

    // Everything is checked before the first file is made.
    const bool tape = !files.tap.empty() || !files.tzx.empty();
    const bool snapshot = !files.sna.empty() || !files.z80.empty();
    // A bare code block has its own placement rule, while a snapshot is held to the BASIC one
    // whatever --no-loader says. With --no-loader, --tap and --sna together, the first check may
    // pass and the second still refuse the program.
    if (tape && !CheckPlacement(image, files.withLoader ? Placement::WithBasic : Placement::CodeBlock, error))
        return 1;
    if (snapshot && !CheckPlacement(image, Placement::WithBasic, error)) return 1;
    std::string rom;
    // The ROM is looked for only when a snapshot is wanted; a tape can be made without one.
    if (snapshot) {
        rom = FindSpectrumRom();
        if (rom.empty()) {
            what = "snapshot";
            error = kNoRomMessage;
            return 2;
        }
    }

    TapeOptions tapeOptions;
    tapeOptions.name = files.nameGiven ? files.name : DefaultTapeName(sourcePath);
    tapeOptions.withLoader = files.withLoader;
    const struct {
        const std::string& path;
        TapeFormat format;
    } tapes[] = {{files.tap, TapeFormat::Tap}, {files.tzx, TapeFormat::Tzx}};
    // One tapeOptions serves both tapes and only its format changes, so they carry the same name
    // and loader choice. A failure returns at once and leaves the files already made in outputs.
    for (const auto& t : tapes) {
        if (t.path.empty()) continue;
        tapeOptions.format = t.format;
        what = t.path;
        std::string bytes;
        if (!BuildTape(image, tapeOptions, bytes, error)) return 2;
        outputs.push_back({t.path, std::move(bytes)});
    }
    const struct {
        const std::string& path;
        SnapshotFormat format;
    } snapshots[] = {{files.sna, SnapshotFormat::Sna}, {files.z80, SnapshotFormat::Z80}};
    for (const auto& s : snapshots) {
        if (s.path.empty()) continue;
        what = s.path;
        std::string bytes;
        if (!BuildSnapshot(s.format, image, rom, bytes, error)) return 2;
        outputs.push_back({s.path, std::move(bytes)});
    }
    return 0;
}
