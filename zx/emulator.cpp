// Finding Fuse and a ROM; the emulator's command line.
#include "emulator.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "machine.h"
#include "snapshot.h"

namespace spectrum {

namespace {

// Builds the command line that opens a compiled program in an external emulator. PrepareRun checks
// the snapshot's name, looks for an emulator and then a ROM, writes the snapshot with that ROM,
// and only then fills the command. Both searches return an empty string when nothing fits, which
// PrepareRun turns into an error text and a fault kind.
bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string FindEmulator(std::string_view searchPath) {
    std::vector<std::string_view> dirs;
    size_t start = 0;
    for (;;) {
        const size_t colon = searchPath.find(':', start);
        // An empty entry means the current directory, as for the shell.
        std::string_view dir = searchPath.substr(start, colon == std::string_view::npos ? colon : colon - start);
        dirs.push_back(dir.empty() ? std::string_view(".") : dir);
        // The entry is stored before this test, so the last one counts too: "/a::/b" gives "/a",
        // "." and "/b", and an empty path gives just ".".
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    // Names are the outer loop, so an earlier name in a late directory wins over a later name in
    // an early one.
    for (const char* name : kEmulatorNames) {
        for (std::string_view dir : dirs) {
            std::string candidate(dir);
            candidate += '/';
            candidate += name;
            if (IsExecutableFile(candidate)) return candidate;
        }
    }
    return {};
}

std::string FindEmulator() {
    const char* path = std::getenv("PATH");
    return FindEmulator(path ? path : "/usr/local/bin:/usr/bin:/bin");
}

std::string FindSpectrumRom(const std::vector<std::string>& candidates) {
    for (const std::string& path : candidates) {
        struct stat st {};
        // Only a regular file of exactly the ROM's size is taken, and the first match wins.
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == kRomSize) return path;
    }
    return {};
}

std::string FindSpectrumRom() {
    return FindSpectrumRom(std::vector<std::string>(std::begin(kRomCandidates), std::end(kRomCandidates)));
}

std::vector<std::string> EmulatorCommand(const std::string& emulator, const std::string& snapshotPath,
                                         const std::string& romPath) {
    // Settings are not saved on exit, so the ROM chosen here stays out of the user's ~/.fuserc.
    return {emulator,  "--machine",  "48", "--rom-48", romPath, "--no-autosave-settings",
            "--snapshot", snapshotPath};
}

bool PrepareRun(const ProgramImage& image, const std::string& snapshotPath,
                std::vector<std::string>& command, std::string& error, SpectrumFault* fault) {
    using Kind = SpectrumFault::Kind;
    // Cleared first, so a failed call never leaves an old command behind.
    command.clear();
    // The comparison is case-sensitive: "game.Z80" is refused.
    if (std::filesystem::path(snapshotPath).extension() != ".z80") {
        error = "the snapshot for the emulator must be a .z80 file: " + snapshotPath;
        if (fault != nullptr) fault->path = snapshotPath;
        return Failed(fault, Kind::NotZ80Snapshot);
    }
    const std::string emulator = FindEmulator();
    if (emulator.empty()) {
        error = kNoEmulatorMessage;
        return Failed(fault, Kind::NoEmulator);
    }
    const std::string rom = FindSpectrumRom();
    if (rom.empty()) {
        error = kNoRomMessage;
        return Failed(fault, Kind::NoRom);
    }
    // Written after both searches, so a missing emulator or ROM leaves the snapshot path
    // untouched.
    if (!WriteSnapshot(snapshotPath, SnapshotFormat::Z80, image, rom, error, fault)) return false;
    command = EmulatorCommand(emulator, snapshotPath, rom);
    return true;
}

}  // namespace spectrum
