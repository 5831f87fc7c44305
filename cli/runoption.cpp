// kovrask-asm's --run, --screenshot and --keys: the program in the machine for a number of frames.
#include "runoption.h"

#include <cerrno>
#include <cstdlib>

#include "emulator.h"
#include "fileoption.h"
#include "launch.h"
#include "pngfile.h"
#include "programimage.h"
#include "screen.h"
#include "standardoutput.h"

// Parses the run options, then starts the compiled program in an emulated machine and steps it
// frame by frame with the planned keys. ParseRunOption fills a RunRequest one argument at a time,
// CheckRunOptions judges it once all arguments are in, and RunCompiledProgram carries it out. The
// run reports through its return value, with what and error naming the culprit and the reason. A
// screenshot is only added to the outputs, for the caller to write.
const char* const kRunUsage =
    "\n"
    "  --run FRAMES       run the program in the built-in 48K Spectrum for FRAMES\n"
    "                     frames (50 a second), from its entry as a snapshot starts it\n"
    "  --screenshot FILE  then write the screen with its border (320 x 240) as PNG\n"
    "                     (- for standard output)\n"
    "  --keys PLAN        keys held meanwhile: KEY@FROM-TO or KEY@FRAME, comma-\n"
    "                     separated, keys joined with + (\"SPACE@10-20,CAPS+5@30\");\n"
    "                     frame 0 is the first\n";

namespace {

constexpr long kMaxFrames = 1000000;  // five and a half hours of the Spectrum's time

// An attached value has already been split off by the caller, so i moves only when the value is
// the next argument.
int TakeValue(const std::vector<std::string>& args, size_t& i, const std::string& option, bool attached,
              std::string& value, std::string& error) {
    if (attached) return 1;
    if (i + 1 >= args.size()) {
        error = "option " + option + " needs a value";
        return -1;
    }
    value = args[++i];
    return 1;
}

}  // namespace

int ParseRunOption(const std::vector<std::string>& args, size_t& i, RunRequest& run, std::string& error) {
    std::string option = args[i], value;
    const size_t equals = option.find('=');
    const bool attached = option.rfind("--", 0) == 0 && equals != std::string::npos;
    if (attached) {
        value = option.substr(equals + 1);
        option.resize(equals);
    }
    // Other options leave before i or run is touched, so the caller can go on to treat the
    // argument as something else.
    if (option != "--run" && option != "--screenshot" && option != "--keys") return 0;
    if (TakeValue(args, i, option, attached, value, error) < 0) return -1;
    if (option == "--run") {
        char* end = nullptr;
        // strtol sets errno on overflow but does not clear it on success, so an older error would
        // otherwise refuse a good number.
        errno = 0;
        const long frames = std::strtol(value.c_str(), &end, 10);
        // Since 0 frames is allowed, the empty value needs its own test: strtol reads it as 0 with
        // end on the terminator. "12x" is caught because end stops at the x.
        if (value.empty() || *end != '\0' || errno != 0 || frames < 0 || frames > kMaxFrames) {
            error = "option --run takes a number of frames from 0 to " + std::to_string(kMaxFrames) +
                    ", not " + value;
            return -1;
        }
        run.frames = frames;
        return 1;
    }
    if (option == "--screenshot") {
        error = TakeOutputFile(option, value, run.screenshot);
        return error.empty() ? 1 : -1;
    }
    // Recorded apart from the plan itself, so that CheckRunOptions can refuse --keys without --run
    // whatever the plan holds.
    run.keysGiven = true;
    if (!spectrum::ParseKeyPlan(value, run.keys, error)) {
        error = "option --keys: " + error;
        return -1;
    }
    return 1;
}

// Call it after the last argument: --screenshot and --keys may come before the --run they depend
// on.
bool CheckRunOptions(const RunRequest& run, std::string& error) {
    if (run.Any()) return true;
    if (!run.screenshot.empty()) {
        error = "--screenshot is taken after a run: give --run FRAMES";
        return false;
    }
    if (run.keysGiven) {
        error = "--keys are held during a run: give --run FRAMES";
        return false;
    }
    return true;
}

// Returns 0 when done, 1 when the source is at fault, 2 when the command is, and kProgramReset
// when the program jumped to address 0. what is set ahead of the steps that can fail, so each
// failure names the right thing.
int RunCompiledProgram(const RunRequest& run, const std::string& sourcePath, ZXCompiler& compiler,
                       const SourceText& source, std::vector<OutputFile>& outputs, std::string& what,
                       std::string& error, const std::function<std::string()>& sourceChanged) {
    using namespace spectrum;
    what = sourcePath;
    ProgramImage image;
    if (!BuildProgramImage(compiler, source, image, error)) return 1;
    // The image has just been built from the source, so a change is looked for before the image is
    // judged: a fault found in altered text would mislead.
    if (sourceChanged && !(error = sourceChanged()).empty()) return 2;
    if (!CheckPlacement(image, Placement::WithBasic, error)) return 1;
    // A missing or unreadable ROM is no fault of the source, so these failures are reported under
    // "run".
    what = "run";
    const std::string romPath = FindSpectrumRom();
    if (romPath.empty()) {
        error = kNoRomMessage;
        return 2;
    }
    std::vector<uint8_t> rom;
    if (!ReadRom(romPath, rom, error)) return 2;
    ProgramStart start;
    what = sourcePath;
    if (!PrepareProgramStart(image, rom, start, error)) return 1;

    std::unique_ptr<Machine> machine = StartProgram(start, rom);
    // Two addresses the run watches for, as breakpoints cost nothing elsewhere: the
    // program's return to BASIC, and address 0, where a crashed program resets the machine.
    machine->SetBreakpoint(start.returnAddress, true);
    machine->SetBreakpoint(0, true);
    // -1 means "did not happen", as frame 0 is a real frame.
    long returnedIn = -1, resetIn = -1;
    for (long frame = 0; frame < run.frames; ++frame) {
        // Keys are set before the frame runs, so a plan entry for frame 0 already holds when the
        // program starts.
        ApplyKeyPlan(run.keys, frame, *machine);
        // A breakpoint interrupts the step, so the call is repeated until it stops for another
        // reason. Each breakpoint is removed when hit: the first frame is the one recorded, and
        // the run does not keep stopping at an address the program passes again.
        while (machine->RunFrames(1).reason == StopReason::Breakpoint) {
            const uint16_t pc = machine->Pc();
            machine->SetBreakpoint(pc, false);
            (pc == 0 ? resetIn : returnedIn) = frame;
        }
    }
    machine->ReleaseAllKeys();

    std::string line = "run: " + std::to_string(run.frames) + (run.frames == 1 ? " frame" : " frames");
    if (returnedIn >= 0) line += "; the program returned to BASIC in frame " + std::to_string(returnedIn);
    if (resetIn >= 0) line += "; the machine was reset in frame " + std::to_string(resetIn) + " (the program jumped to 0)";
    PrintMessage(line + "\n");
    std::string stream, lost;
    FlushMessages(stream, lost);  // before what follows on standard error; a loss is told before the writes

    // Made before the reset is reported, so that a program that crashed still leaves its picture
    // in outputs.
    if (!run.screenshot.empty()) {
        what = run.screenshot;
        std::string bytes;
        if (!EncodePng(RenderPicture(*machine), kPictureWidth, kPictureHeight, bytes, error)) return 2;
        outputs.push_back({run.screenshot, std::move(bytes)});
    }
    // A return to BASIC is a normal end and gives 0; only the reset is turned into a failure,
    // which makes the caller drop the code file.
    if (resetIn >= 0) {
        what = sourcePath;
        error = "the program reset the machine in frame " + std::to_string(resetIn);
        return kProgramReset;
    }
    return 0;
}
