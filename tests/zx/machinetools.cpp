// Screen reading, keyboard typing, the tape trap and PNG pictures of the emulated Spectrum.
#include "machinetools.h"

#include <libspectrum.h>
#include <png.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "keyboard.h"
#include "pngfile.h"
#include "screen.h"

namespace spectrum::test {

namespace {

// Lets a test work the emulated machine from outside. Screen cells are turned back into characters
// by matching their pixels with the font in memory, and text goes in as timed key presses. Typing
// runs the machine in whole frames and hands the caller's trap to every run, so a TapeTrap can
// answer a load that ENTER starts. Snapshots and PNG files are read back through libspectrum and
// libpng into the state and pixel forms used by the emulator.
constexpr uint16_t kLdBytes = 0x0556;

// Symbols on the symbol-shifted keys of the 48K keyboard.
constexpr struct {
    char symbol;
    // The unshifted character of the key, which KeyForCharacter turns into a half row and a bit.
    char key;
} kSymbols[] = {
    {':', 'z'}, {'?', 'c'}, {'/', 'v'}, {'*', 'b'}, {',', 'n'}, {'.', 'm'}, {'+', 'k'}, {'-', 'j'},
    {'^', 'h'}, {'=', 'l'}, {'"', 'p'}, {';', 'o'}, {'<', 'r'}, {'>', 't'}, {'[', 'y'}, {']', 'u'},
    {'!', '1'}, {'@', '2'}, {'#', '3'}, {'$', '4'}, {'%', '5'}, {'&', '6'}, {'\'', '7'}, {'(', '8'},
    {')', '9'}, {'_', '0'},
};

// The keys that make one character.
bool KeysFor(char c, std::vector<SpectrumKey>& keys) {
    // The order in the list is the order of pressing, so a shift goes in before the key it
    // changes. 'A' gives caps shift and the key of 'a'; '?' gives symbol shift and the key of 'c'.
    keys.clear();
    SpectrumKey key{};
    if (std::isupper(static_cast<unsigned char>(c))) {
        keys.push_back(kCapsShift);
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (KeyForCharacter(c, key)) {
        keys.push_back(key);
        return true;
    }
    for (const auto& s : kSymbols) {
        if (s.symbol == c && KeyForCharacter(s.key, key)) {
            keys.push_back(kSymbolShift);
            keys.push_back(key);
            return true;
        }
    }
    return false;
}

// Long enough for the ROM's keyboard scan (once a frame) to see the key go down and up,
// short of the auto-repeat delay.
constexpr int kKeyDownFrames = 4;
constexpr int kKeyUpFrames = 4;

// Each key gets one frame of its own before the common hold, so a plain letter takes 1 + 4 + 4 = 9
// frames and a shifted one 10. The frames with all keys up let a doubled letter count as two
// presses.
void PressAndRelease(Machine& machine, const std::vector<SpectrumKey>& keys, const Machine::Trap& trap) {
    // Shifts first, as fingers do.
    for (const SpectrumKey& k : keys) {
        machine.PressKey(k.halfRow, k.bit, true);
        machine.RunFrames(1, trap);
    }
    machine.RunFrames(kKeyDownFrames, trap);
    machine.ReleaseAllKeys();
    machine.RunFrames(kKeyUpFrames, trap);
}

}  // namespace

std::string FreeRomPath() {
    const char* path = "/usr/share/spectrum-roms/opense.rom";
    struct stat st {};
    return stat(path, &st) == 0 ? path : "";
}

char CellCharacter(const Machine& machine, int row, int column) {
    uint8_t cell[8];
    // The eight pixel rows of a cell do not lie next to each other in memory, so the address is
    // worked out anew for each. A byte holds eight pixels, which makes the column a plain byte
    // offset.
    for (int k = 0; k < 8; ++k) cell[k] = machine.Peek(static_cast<uint16_t>(PixelRowAddress(row * 8 + k) + column));
    // CHARS points 256 bytes below the font, since the first glyph is that of code 32 and 32 * 8 =
    // 256. 'A' (65) is then found at font + 8 * 33.
    const uint16_t font = static_cast<uint16_t>(machine.PeekWord(sysvar::kChars) + 256);
    for (int c = 32; c < 128; ++c) {
        bool plain = true, inverse = true;
        for (int k = 0; k < 8; ++k) {
            const uint8_t glyph = machine.Peek(static_cast<uint16_t>(font + 8 * (c - 32) + k));
            plain = plain && cell[k] == glyph;
            inverse = inverse && cell[k] == static_cast<uint8_t>(~glyph);
        }
        if (plain || inverse) return static_cast<char>(c);
    }
    return '\1';
}

std::string ScreenLine(const Machine& machine, int row) {
    std::string line;
    for (int column = 0; column < 32; ++column) line += CellCharacter(machine, row, column);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// Blank rows stay as empty lines and the last row gets no '\n', so line n of the text is screen
// row n.
std::string ScreenText(const Machine& machine) {
    std::string text;
    for (int row = 0; row < 24; ++row) {
        if (row) text += '\n';
        text += ScreenLine(machine, row);
    }
    return text;
}

uint8_t CellAttribute(const Machine& machine, int row, int column) {
    // Unlike the pixels, attributes lie row after row, one byte a cell: row 23, column 31 is
    // offset 767.
    return machine.Peek(static_cast<uint16_t>(kAttributeAddress + row * 32 + column));
}

bool TypeLine(Machine& machine, std::string_view text, const Machine::Trap& trap) {
    std::vector<SpectrumKey> keys;
    for (char c : text) {
        // Nothing is checked ahead: the characters before the one without a key have been typed by
        // now, and ENTER is not sent.
        if (!KeysFor(c, keys)) return false;
        PressAndRelease(machine, keys, trap);
    }
    PressAndRelease(machine, {kEnter}, trap);
    return true;
}

bool TapeTrap::operator()(Machine& machine) {
    if (machine.Pc() != kLdBytes) return false;
    CpuState cpu = machine.State();
    // On entry to LD-BYTES, A holds the wanted flag byte, carry is set to load and reset to
    // verify, IX is the start address and DE the length.
    const uint8_t flag = static_cast<uint8_t>(cpu.af >> 8);
    const bool verify = !(cpu.af & 1);
    bool ok = false;
    // Each call uses up one block, fitting or not, as a real tape runs on past a block with
    // another flag. After the last block every call is answered with carry reset.
    if (next_ < blocks_.size()) {
        const std::vector<uint8_t>& block = blocks_[next_++];
        uint8_t sum = 0;
        // The checksum is the XOR of the flag and data, so the XOR over the whole block is 0: 00,
        // 01, 02 with checksum 03.
        for (uint8_t b : block) sum ^= b;
        // The block holds the flag, exactly DE bytes and the checksum.
        ok = !verify && block.size() == cpu.de + 2u && block[0] == flag && sum == 0;
        // Memory is written only after the whole block has passed. The cast wraps the address at
        // 64K.
        if (ok)
            for (uint16_t k = 0; k < cpu.de; ++k) machine.Poke(static_cast<uint16_t>(cpu.ix + k), block[1 + k]);
    }
    // LD-BYTES answers with carry set for a good block.
    cpu.af = static_cast<uint16_t>(ok ? (cpu.af | 1) : (cpu.af & ~1));
    // The state goes back before the return: cpu still holds the PC of the trap, and setting it
    // afterwards would undo the return.
    machine.SetState(cpu);
    machine.Return();
    return true;
}

bool ReadSnapshot(std::string_view bytes, SnapshotFormat format, const std::vector<uint8_t>& rom,
                  MachineState& state, std::string& error) {
    // The pointer frees the snapshot on every way out of the function.
    std::unique_ptr<libspectrum_snap, decltype(&libspectrum_snap_free)> snap(libspectrum_snap_alloc(),
                                                                             &libspectrum_snap_free);
    libspectrum_snap* s = snap.get();
    const libspectrum_id_t type =
        format == SnapshotFormat::Sna ? LIBSPECTRUM_ID_SNAPSHOT_SNA : LIBSPECTRUM_ID_SNAPSHOT_Z80;
    if (libspectrum_snap_read(s, reinterpret_cast<const libspectrum_byte*>(bytes.data()), bytes.size(), type,
                              nullptr) != LIBSPECTRUM_ERROR_NONE) {
        error = "libspectrum cannot read the snapshot";
        return false;
    }
    if (libspectrum_snap_machine(s) != LIBSPECTRUM_MACHINE_48) {
        error = "the snapshot is not of a 48K Spectrum";
        return false;
    }
    // Up to here a failure leaves the caller's state as it was; a missing page below leaves it
    // partly filled.
    state = MachineState();
    state.memory.assign(65536, 0);
    // A ROM shorter than kRomSize leaves zeros after it, and a longer one is cut.
    std::copy_n(rom.begin(), std::min<size_t>(rom.size(), kRomSize), state.memory.begin());
    const int pages[3] = {5, 2, 0};  // 16384, 32768, 49152
    for (int k = 0; k < 3; ++k) {
        const libspectrum_byte* page = libspectrum_snap_pages(s, pages[k]);
        if (!page) {
            error = "the snapshot lacks RAM page " + std::to_string(pages[k]);
            return false;
        }
        std::copy_n(page, 0x4000, state.memory.begin() + kRamStart + 0x4000 * k);
    }
    CpuState& c = state.cpu;
    c.af = static_cast<uint16_t>(libspectrum_snap_a(s) << 8 | libspectrum_snap_f(s));
    c.bc = libspectrum_snap_bc(s);
    c.de = libspectrum_snap_de(s);
    c.hl = libspectrum_snap_hl(s);
    c.af2 = static_cast<uint16_t>(libspectrum_snap_a_(s) << 8 | libspectrum_snap_f_(s));
    c.bc2 = libspectrum_snap_bc_(s);
    c.de2 = libspectrum_snap_de_(s);
    c.hl2 = libspectrum_snap_hl_(s);
    c.ix = libspectrum_snap_ix(s);
    c.iy = libspectrum_snap_iy(s);
    c.sp = libspectrum_snap_sp(s);
    c.pc = libspectrum_snap_pc(s);
    c.i = libspectrum_snap_i(s);
    c.r = libspectrum_snap_r(s);
    c.im = libspectrum_snap_im(s);
    c.iff1 = libspectrum_snap_iff1(s) != 0;
    c.iff2 = libspectrum_snap_iff2(s) != 0;
    c.halted = libspectrum_snap_halted(s) != 0;
    // The low three bits of the ULA port are the border colour; the bits above drive the tape
    // output and the speaker.
    state.border = libspectrum_snap_out_ula(s) & 7;
    state.frameTState = static_cast<int>(libspectrum_snap_tstates(s) % kFrameTStates);
    return true;
}

uint32_t SpectrumRgb(int colour, bool bright) { return spectrum::SpectrumRgb(colour, bright); }

std::vector<uint8_t> RenderScreen(const Machine& machine) {
    const std::vector<uint32_t> pixels = RenderPicture(machine);
    std::vector<uint8_t> rgb(pixels.size() * 3);
    for (size_t k = 0; k < pixels.size(); ++k) {
        rgb[3 * k] = static_cast<uint8_t>(pixels[k] >> 16);
        rgb[3 * k + 1] = static_cast<uint8_t>(pixels[k] >> 8);
        rgb[3 * k + 2] = static_cast<uint8_t>(pixels[k]);
    }
    return rgb;
}

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height,
              std::string& error) {
    // Packs what RenderScreen splits: bytes 12, 34, 56 (hex) become 0x123456, with the top byte
    // left 0.
    std::vector<uint32_t> pixels(rgb.size() / 3);
    for (size_t k = 0; k < pixels.size(); ++k)
        pixels[k] = static_cast<uint32_t>(rgb[3 * k] << 16 | rgb[3 * k + 1] << 8 | rgb[3 * k + 2]);
    return spectrum::WritePng(path, pixels, width, height, error);
}

bool ReadPng(const std::string& path, std::vector<uint32_t>& pixels, int& width, int& height,
             std::string& error) {
    png_image image{};
    // libpng refuses the image unless the version is set before the first call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = path + ": " + image.message;
        return false;
    }
    // Must be set between the two read calls: the first fills in the file's own format, the second
    // converts to the one asked for here.
    image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB in a little-endian word
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    pixels.assign(static_cast<size_t>(width) * height, 0);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    // Makes each pixel opaque, so it can be compared directly with the 0xFFRRGGBB form.
    for (uint32_t& p : pixels) p |= 0xFF000000u;
    return true;
}

}  // namespace spectrum::test
