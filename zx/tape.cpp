// Tape files: headers and blocks as the ROM saves them, put on a libspectrum tape.
#include "tape.h"

#include <cstring>
#include <filesystem>
#include <memory>

#include "basic.h"
#include "codefile.h"
#include "formatlibrary.h"

namespace spectrum {

namespace {

// The flag is the first byte of a block on tape and tells the ROM's loader whether a header or
// data follows.
constexpr uint8_t kHeaderFlag = 0x00;
constexpr uint8_t kDataFlag = 0xFF;
// CODE headers carry 32768 in their second parameter, as the ROM's SAVE writes it.
constexpr uint16_t kCodeParameter2 = 32768;
// Silence after each block in a TZX, as a SAVE leaves it.
constexpr libspectrum_dword kPauseMs = 1000;

// Takes an unsigned char so that the bytes of a UTF-8 sequence, 80h and up, compare above 7Eh and
// fail; as negative chars they would still fail, but by the lower bound.
bool IsSpectrumPrintable(unsigned char c) { return c >= 0x20 && c <= 0x7E; }

}  // namespace

// Bytes 0 to 16 are laid out as type (0), name (1 to 10), length (11, 12), parameter 1 (13, 14)
// and parameter 2 (15, 16).
std::vector<uint8_t> TapeHeader(TapeFileType type, std::string_view name, uint16_t length,
                                uint16_t parameter1, uint16_t parameter2) {
    // Filling with blanks first pads the name: "ab" sets bytes 1 and 2 and leaves 3 to 10 blank.
    std::vector<uint8_t> header(17, ' ');
    header[0] = static_cast<uint8_t>(type);
    // Characters past the tenth are dropped, so a long name cannot run into the length at byte 11.
    for (size_t i = 0; i < name.size() && i < kTapeNameLength; ++i)
        header[1 + i] = static_cast<uint8_t>(name[i]);
    const uint16_t words[3] = {length, parameter1, parameter2};
    // Words go low byte first, as the Z80 stores them: 32768 (8000h) as parameter 1 puts 00h in
    // byte 13 and 80h in byte 14.
    for (int k = 0; k < 3; ++k) {
        header[11 + 2 * k] = static_cast<uint8_t>(words[k] & 0xFF);
        header[12 + 2 * k] = static_cast<uint8_t>(words[k] >> 8);
    }
    return header;
}

std::vector<uint8_t> TapeBlock(uint8_t flag, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> block;
    block.reserve(data.size() + 2);
    block.push_back(flag);
    // The checksum starts from the flag, so the XOR of a whole block, checksum included, is 0.
    // Flag FFh with data 01h 02h gives FFh, FEh, FCh, and the block FF 01 02 FC. Empty data gives
    // the flag twice.
    uint8_t sum = flag;
    for (uint8_t b : data) {
        block.push_back(b);
        sum ^= b;
    }
    block.push_back(sum);
    return block;
}

bool CheckTapeName(std::string_view name, std::string& error, SpectrumFault* fault) {
    using Kind = SpectrumFault::Kind;
    if (name.empty()) {
        error = "the tape name is empty";
        return Failed(fault, Kind::TapeNameEmpty);
    }
    for (unsigned char c : name) {
        if (!IsSpectrumPrintable(c)) {
            error = "the tape name may hold only ASCII characters from blank to ~";
            return Failed(fault, Kind::TapeNameNotPrintable);
        }
    }
    // size() counts bytes, which equal characters only once the loop above has passed. A long
    // Cyrillic name is therefore reported as not printable rather than as too long.
    if (name.size() > kTapeNameLength) {
        error = "the tape name is longer than 10 characters";
        return Failed(fault, Kind::TapeNameTooLong);
    }
    return true;
}

namespace {

// The Latin spelling of a Cyrillic letter (Russian, with the Ukrainian and Belarusian
// letters), in small letters; nullptr for any other character. Hard and soft signs have none.
const char* LatinSpelling(char32_t c) {
    // Indexed by distance from the first letter of the alphabet's block: 'ж' is 6 places after 'а'
    // and gives "zh". 'ё' lies outside that block and is handled in the switch. The empty entries,
    // 26 and 28, are the hard and soft signs; being non-null, they make the caller drop the sign
    // instead of writing '?'.
    static constexpr const char* kFromA[] = {
        "a", "b", "v", "g", "d", "e", "zh", "z", "i", "y", "k", "l", "m", "n", "o", "p",
        "r", "s", "t", "u", "f", "kh", "ts", "ch", "sh", "shch", "", "y", "", "e", "yu", "ya"};
    if (c >= U'А' && c <= U'Я') return kFromA[c - U'А'];
    if (c >= U'а' && c <= U'я') return kFromA[c - U'а'];
    switch (c) {
    case U'Ё': case U'ё': return "e";
    case U'І': case U'і': return "i";
    case U'Ї': case U'ї': return "yi";
    case U'Є': case U'є': return "ye";
    case U'Ґ': case U'ґ': return "g";
    case U'Ў': case U'ў': return "u";
    default: return nullptr;
    }
}

bool IsCapitalCyrillic(char32_t c) {
    // The middle range holds Ё, Є, І, Ї and Ў; Ґ lies apart from both ranges.
    return (c >= U'А' && c <= U'Я') || (c >= U'Ѐ' && c <= U'Џ') || c == U'Ґ';
}

// The code point of a two-byte UTF-8 sequence at text[i], or 0 for anything else.
char32_t TwoByteCharacter(std::string_view text, size_t i) {
    if (i + 1 >= text.size()) return 0;
    const auto lead = static_cast<unsigned char>(text[i]);
    const auto next = static_cast<unsigned char>(text[i + 1]);
    // A two-byte lead is 110xxxxx and its continuation 10xxxxxx. For 'и', D0h B8h, the line below
    // joins 10h << 6 and 38h into 438h.
    if ((lead & 0xE0) != 0xC0 || (next & 0xC0) != 0x80) return 0;
    return static_cast<char32_t>(((lead & 0x1F) << 6) | (next & 0x3F));
}

}  // namespace

std::string DefaultTapeName(std::string_view path) {
    // Only the last extension goes: "dir/game.v2.tap" gives "game.v2".
    const std::string stem = std::filesystem::path(std::string(path)).stem().string();
    std::string name;
    for (size_t i = 0; i < stem.size() && name.size() < kTapeNameLength; ++i) {
        const unsigned char c = static_cast<unsigned char>(stem[i]);
        if (IsSpectrumPrintable(c)) {
            name += static_cast<char>(c);
            continue;
        }
        // A Cyrillic name in Latin letters, as a Spectrum can show it ("игра" is "igra").
        const char32_t letter = TwoByteCharacter(stem, i);
        if (const char* latin = LatinSpelling(letter)) {
            std::string spelt(latin);
            // The hard and soft signs have no first letter to raise. Only the first letter is
            // raised, so 'Щ' becomes "Shch".
            if (!spelt.empty() && IsCapitalCyrillic(letter))
                spelt[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(spelt[0])));
            name += spelt;
            // Skips the letter's second byte; the loop's own step moves past the first.
            ++i;
            continue;
        }
        // One '?' per other character: skip the continuation bytes of a UTF-8 sequence.
        name += '?';
        while (i + 1 < stem.size() && (static_cast<unsigned char>(stem[i + 1]) & 0xC0) == 0x80) ++i;
    }
    // The loop checks the length before each character, but one letter can add four: nine
    // characters and "shch" make 13, cut here to 10.
    name.resize(std::min(name.size(), static_cast<size_t>(kTapeNameLength)));
    // Empty for an empty stem or one of hard and soft signs alone. Either way the result passes
    // CheckTapeName.
    return name.empty() ? "kovrask" : name;
}

TapeFormat TapeFormatForPath(std::string_view path) {
    std::string ext = std::filesystem::path(std::string(path)).extension().string();
    // tolower is undefined for negative values other than EOF, hence the cast for bytes above 7Fh.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".tzx" ? TapeFormat::Tzx : TapeFormat::Tap;
}

bool BuildTapeBlocks(const ProgramImage& image, const TapeOptions& options,
                     std::vector<std::vector<uint8_t>>& blocks, std::string& error, SpectrumFault* fault) {
    // Cleared before the checks, so a failure leaves no blocks from an earlier call.
    blocks.clear();
    if (!CheckTapeName(options.name, error, fault)) return false;
    if (!CheckPlacement(image, options.withLoader ? Placement::WithBasic : Placement::CodeBlock, error,
                        fault ? &fault->placement : nullptr))
        return Failed(fault, SpectrumFault::Kind::Placement);
    const auto length = static_cast<uint16_t>(image.bytes.size());
    if (options.withLoader) {
        // CLEAR takes the last address BASIC may use: code loaded at 32768 gives 32767. 0 stands
        // for no CLEAR needed.
        const uint16_t clearTop = NeedsClear(image) ? static_cast<uint16_t>(image.loadAddress - 1) : 0;
        const std::vector<uint8_t> program = LoaderProgram(clearTop, image.entry);
        const auto programLength = static_cast<uint16_t>(program.size());
        // Parameter 1 is the line to run after loading; parameter 2 where the variables
        // start, which is the end of the program: the loader has none.
        blocks.push_back(TapeBlock(kHeaderFlag, TapeHeader(TapeFileType::Program, options.name,
                                                           programLength, kLoaderLine, programLength)));
        blocks.push_back(TapeBlock(kDataFlag, program));
    }
    blocks.push_back(TapeBlock(kHeaderFlag, TapeHeader(TapeFileType::Code, options.name, length,
                                                       image.loadAddress, kCodeParameter2)));
    blocks.push_back(TapeBlock(kDataFlag, image.bytes));
    return true;
}

bool BuildTape(const ProgramImage& image, const TapeOptions& options, std::string& bytes,
               std::string& error, SpectrumFault* fault) {
    std::vector<std::vector<uint8_t>> blocks;
    // Comes before the library is loaded, so a bad name or placement is reported even where
    // libspectrum is absent.
    if (!BuildTapeBlocks(image, options, blocks, error, fault)) return false;
    const Libspectrum* ls = LoadLibspectrum(error, fault);
    if (!ls) return false;

    const auto freeTape = [ls](libspectrum_tape* t) { ls->tape_free(t); };
    // Frees the tape on every way out, together with the blocks appended to it.
    std::unique_ptr<libspectrum_tape, decltype(freeTape)> tape(ls->tape_alloc(), freeTape);
    for (const std::vector<uint8_t>& data : blocks) {
        // A ROM block's data includes the flag and checksum, so TapeBlock's bytes go in unchanged.
        libspectrum_tape_block* block = ls->tape_block_alloc(LIBSPECTRUM_TAPE_BLOCK_ROM);
        // The tape owns the block and frees its data with libspectrum's allocator.
        auto* copy = static_cast<libspectrum_byte*>(ls->malloc_n(data.size(), 1));
        std::memcpy(copy, data.data(), data.size());
        ls->tape_block_set_data(block, copy);
        ls->tape_block_set_data_length(block, data.size());
        ls->tape_block_set_pause(block, kPauseMs);
        ls->tape_append_block(tape.get(), block);
    }

    libspectrum_byte* buffer = nullptr;
    size_t length = 0;
    const libspectrum_id_t type =
        options.format == TapeFormat::Tzx ? LIBSPECTRUM_ID_TAPE_TZX : LIBSPECTRUM_ID_TAPE_TAP;
    if (ls->tape_write(&buffer, &length, tape.get(), type) != LIBSPECTRUM_ERROR_NONE) {
        error = "libspectrum could not write the tape: " + TakeLibspectrumError();
        // Freed on failure too, since the writer may have allocated before it stopped. The buffer
        // is libspectrum's, so its own free must release it.
        ls->free(buffer);
        return Failed(fault, SpectrumFault::Kind::TapeNotEncoded);
    }
    // The caller's bytes change only here, after everything has succeeded.
    bytes.assign(reinterpret_cast<const char*>(buffer), length);
    ls->free(buffer);
    return true;
}

bool WriteTape(const std::string& path, const ProgramImage& image, const TapeOptions& options,
               std::string& error, SpectrumFault* fault) {
    std::string bytes;
    // The tape is complete in memory before the path is touched.
    if (!BuildTape(image, options, bytes, error, fault)) return false;
    return WriteOutput(path, bytes, error, fault);
}

}  // namespace spectrum
