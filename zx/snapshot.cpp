// Snapshots: the ROM booted in the emulated machine, the program placed, libspectrum writes it.
#include "snapshot.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "codefile.h"
#include "formatlibrary.h"

namespace spectrum {

namespace {

// 48K ROMs finish their memory test and print the start-up message in under two seconds.
constexpr int kBootFrames = 200;
// Bytes of machine stack that CLEAR insists on above the BASIC workspace.
constexpr int kRomStackReserve = 50;
// The GO SUB stack's end marker, the high byte of the word at RAMTOP.
constexpr uint8_t kGoSubEnd = 0x3E;
// RST 8 with the report code "0 OK": the error restart back into the main loop.
constexpr uint8_t kRst8 = 0xCF;
constexpr uint8_t kReportOk = 0xFF;

// LINE-RUN, the ROM routine that runs a typed command; the main loop calls it from one
// place, and what follows that call prints the report once the command is done.
constexpr uint8_t kCallLineRun[3] = {0xCD, 0x8A, 0x1B};
// PPC of a typed command, and the bit of FLAGS that says statements run (not checked).
constexpr uint16_t kDirectCommandLine = 0xFFFE;
constexpr uint8_t kFlagsRunning = 0x80;

// The 16K pages of a 48K machine, in address order from 16384.
constexpr int kPages[3] = {5, 2, 0};

libspectrum_id_t LibspectrumId(SnapshotFormat format) {
    return format == SnapshotFormat::Sna ? LIBSPECTRUM_ID_SNAPSHOT_SNA : LIBSPECTRUM_ID_SNAPSHOT_Z80;
}

// The address after the main loop's one call of LINE-RUN; -1 when the ROM has not one.
int FindReportReturn(const std::vector<uint8_t>& rom) {
    const auto end = rom.end();
    auto at = std::search(rom.begin(), end, std::begin(kCallLineRun), std::end(kCallLineRun));
    if (at == end || std::search(at + 1, end, std::begin(kCallLineRun), std::end(kCallLineRun)) != end)
        return -1;
    return static_cast<int>(at - rom.begin()) + 3;
}

}  // namespace

MachineState CaptureMachine(const Machine& machine) {
    MachineState state;
    state.memory.assign(machine.Memory().begin(), machine.Memory().end());
    state.cpu = machine.State();
    state.border = machine.Border();
    state.frameTState = machine.FrameTState();
    return state;
}

void RestoreMachine(const MachineState& state, Machine& machine) {
    for (size_t a = kRamStart; a < state.memory.size() && a < 65536; ++a)
        machine.Poke(static_cast<uint16_t>(a), state.memory[a]);
    machine.SetState(state.cpu);
    machine.SetBorder(state.border);
    machine.SetFrameTState(state.frameTState);
}

SnapshotFormat SnapshotFormatForPath(std::string_view path) {
    std::string ext = std::filesystem::path(std::string(path)).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".sna" ? SnapshotFormat::Sna : SnapshotFormat::Z80;
}

bool PrepareMachine(const ProgramImage& image, const std::vector<uint8_t>& rom, MachineState& state,
                    std::string& error, SpectrumFault* fault) {
    using Kind = SpectrumFault::Kind;
    if (!CheckPlacement(image, Placement::WithBasic, error, fault ? &fault->placement : nullptr))
        return Failed(fault, Kind::Placement);
    if (rom.size() != static_cast<size_t>(kRomSize)) {
        error = "the ROM is not 16384 bytes long";
        if (fault != nullptr) fault->size = static_cast<int64_t>(rom.size());
        return Failed(fault, Kind::RomSize);
    }

    Machine machine(rom);
    machine.RunFrames(kBootFrames);
    if (!machine.RunToInterruptibleBoundary(10)) {
        error = "the ROM did not reach BASIC with interrupts on";
        return Failed(fault, Kind::RomNoBasic);
    }
    CpuState cpu = machine.State();
    // The booted machine waits in the editor. What every Sinclair-compatible 48K BASIC
    // has then: IY on the system variables, IM 1, ERR_SP at the editor's error return with
    // the main loop's ERR_SP saved above it, and that one three bytes under RAMTOP, where
    // the GO SUB stack's end marker lies.
    const uint16_t ramtop = machine.PeekWord(sysvar::kRamtop);
    const uint16_t editorErrSp = machine.PeekWord(sysvar::kErrSp);
    const uint16_t mainErrSp = machine.PeekWord(static_cast<uint16_t>(editorErrSp + 2));
    const uint16_t stkend = machine.PeekWord(sysvar::kStkend);
    const int reportReturn = FindReportReturn(rom);
    if (cpu.im != 1 || cpu.iy != sysvar::kErrNr || mainErrSp != ramtop - 3 ||
        editorErrSp >= mainErrSp || machine.Peek(ramtop) != kGoSubEnd ||
        ramtop < kLowestAddressAboveBasic || reportReturn < 0) {
        error = "the ROM did not leave the machine as a 48K BASIC does after start-up";
        return Failed(fault, Kind::RomNotBasic48);
    }

    // The machine as it is while a typed command runs, one that did CLEAR load-1 (as the
    // tape loader does) when the code lies above BASIC: the stack's base under the new
    // RAMTOP, ERR_SP on the main loop's return for the report.
    const uint16_t newRamtop = NeedsClear(image) ? static_cast<uint16_t>(image.loadAddress - 1) : ramtop;
    const auto errSp = static_cast<uint16_t>(newRamtop - 3);
    // Below ERR_SP the stop routine (RST 8 with "0 OK"), and its address as the return address.
    const auto stop = static_cast<uint16_t>(errSp - 2);
    const auto sp = static_cast<uint16_t>(stop - 2);
    if (sp < stkend + kRomStackReserve) {
        error = "the code leaves BASIC no room for its stack; start it higher";
        return Failed(fault, Kind::NoStackRoom);
    }
    machine.Poke(newRamtop, kGoSubEnd);
    machine.Poke(static_cast<uint16_t>(newRamtop - 1), 0);
    machine.PokeWord(errSp, static_cast<uint16_t>(reportReturn));
    machine.Poke(stop, kRst8);
    machine.Poke(static_cast<uint16_t>(stop + 1), kReportOk);
    machine.PokeWord(sp, stop);
    machine.PokeWord(sysvar::kRamtop, newRamtop);
    machine.PokeWord(sysvar::kErrSp, errSp);
    machine.Poke(sysvar::kErrNr, kReportOk);
    machine.Poke(sysvar::kFlags, machine.Peek(sysvar::kFlags) | kFlagsRunning);
    machine.PokeWord(sysvar::kPpc, kDirectCommandLine);
    machine.Poke(sysvar::kSubPpc, 1);

    for (size_t k = 0; k < image.bytes.size(); ++k)
        machine.Poke(static_cast<uint16_t>(image.loadAddress + k), image.bytes[k]);

    cpu.sp = sp;
    cpu.pc = image.entry;
    cpu.iff1 = cpu.iff2 = true;
    cpu.halted = false;
    machine.SetState(cpu);
    state = CaptureMachine(machine);
    return true;
}

bool EncodeSnapshot(const MachineState& state, SnapshotFormat format, std::string& bytes,
                    std::string& error, SpectrumFault* fault) {
    if (state.memory.size() != 65536) {
        error = "the machine state has no 64K of memory";
        return Failed(fault, SpectrumFault::Kind::NoMemory);
    }
    const Libspectrum* ls = LoadLibspectrum(error, fault);
    if (!ls) return false;
    const auto freeSnap = [ls](libspectrum_snap* snap) { ls->snap_free(snap); };
    std::unique_ptr<libspectrum_snap, decltype(freeSnap)> snap(ls->snap_alloc(), freeSnap);
    libspectrum_snap* s = snap.get();
    const CpuState& c = state.cpu;
    ls->snap_set_machine(s, LIBSPECTRUM_MACHINE_48);
    ls->snap_set_a(s, static_cast<libspectrum_byte>(c.af >> 8));
    ls->snap_set_f(s, static_cast<libspectrum_byte>(c.af & 0xFF));
    ls->snap_set_bc(s, c.bc);
    ls->snap_set_de(s, c.de);
    ls->snap_set_hl(s, c.hl);
    ls->snap_set_a_(s, static_cast<libspectrum_byte>(c.af2 >> 8));
    ls->snap_set_f_(s, static_cast<libspectrum_byte>(c.af2 & 0xFF));
    ls->snap_set_bc_(s, c.bc2);
    ls->snap_set_de_(s, c.de2);
    ls->snap_set_hl_(s, c.hl2);
    ls->snap_set_ix(s, c.ix);
    ls->snap_set_iy(s, c.iy);
    ls->snap_set_sp(s, c.sp);
    ls->snap_set_pc(s, c.pc);
    ls->snap_set_i(s, c.i);
    ls->snap_set_r(s, c.r);
    ls->snap_set_im(s, c.im);
    ls->snap_set_iff1(s, c.iff1 ? 1 : 0);
    ls->snap_set_iff2(s, c.iff2 ? 1 : 0);
    ls->snap_set_halted(s, c.halted ? 1 : 0);
    ls->snap_set_out_ula(s, state.border & 7);
    ls->snap_set_tstates(s, static_cast<libspectrum_dword>(state.frameTState));
    for (int k = 0; k < 3; ++k) {
        // The snapshot owns its pages and frees them with libspectrum's allocator.
        auto* page = static_cast<libspectrum_byte*>(ls->malloc_n(0x4000, 1));
        std::copy_n(state.memory.begin() + kRamStart + 0x4000 * k, 0x4000, page);
        ls->snap_set_pages(s, kPages[k], page);
    }

    libspectrum_byte* buffer = nullptr;
    size_t length = 0;
    int lost = 0;
    if (ls->snap_write(&buffer, &length, &lost, s, LibspectrumId(format), nullptr, 0) != LIBSPECTRUM_ERROR_NONE) {
        error = "libspectrum could not write the snapshot: " + TakeLibspectrumError();
        ls->free(buffer);
        return Failed(fault, SpectrumFault::Kind::SnapshotNotEncoded);
    }
    bytes.assign(reinterpret_cast<const char*>(buffer), length);
    ls->free(buffer);
    if (lost & ls->snapshotMajorInfoLoss) {
        error = "the snapshot format cannot hold this machine state";
        return Failed(fault, SpectrumFault::Kind::SnapshotLosesState);
    }
    return true;
}

bool BuildSnapshot(SnapshotFormat format, const ProgramImage& image, const std::string& romPath,
                   std::string& bytes, std::string& error, SpectrumFault* fault) {
    std::vector<uint8_t> rom;
    if (!ReadRom(romPath, rom, error, fault)) return false;
    MachineState state;
    if (!PrepareMachine(image, rom, state, error, fault)) return false;
    return EncodeSnapshot(state, format, bytes, error, fault);
}

bool WriteSnapshot(const std::string& path, SnapshotFormat format, const ProgramImage& image,
                   const std::string& romPath, std::string& error, SpectrumFault* fault) {
    std::string bytes;
    if (!BuildSnapshot(format, image, romPath, bytes, error, fault)) return false;
    return WriteOutput(path, bytes, error, fault);
}

bool WriteSnapshot(const std::string& path, const ProgramImage& image, const std::string& romPath,
                   std::string& error, SpectrumFault* fault) {
    return WriteSnapshot(path, SnapshotFormatForPath(path), image, romPath, error, fault);
}

}  // namespace spectrum
