// Tape files read back with libspectrum and Fuse's tools, and loaded by the ROM itself.
#include <gtest/gtest.h>
#include <libspectrum.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "basic.h"
#include "machinetools.h"
#include "programs.h"
#include "tape.h"

namespace spectrum {
namespace {

namespace fs = std::filesystem;

// A directory of its own for each test, removed afterwards.
class TempDir {
public:
    // mkdtemp writes the final name over the X's, so it needs a string it can change. If it fails
    // the path stays empty.
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "kovrask-tape-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : "";
    }
    ~TempDir() {
        // The overload with an error code doesn't throw on a failed removal, which matters in a
        // destructor. An empty path means no directory was made, so there is nothing to remove.
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    // Only joins the names and creates nothing, so a test can ask afterwards whether the file
    // exists.
    std::string File(const std::string& name) const { return (fs::path(path_) / name).string(); }

private:
    std::string path_;
};

// Binary mode keeps the bytes as they are on disk. A file that can't be opened reads as an empty
// string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Output of a command of Fuse's utilities; "" when it cannot run.
std::string CommandOutput(const std::string& command) {
    // Only standard output is collected, and the exit status is dropped. The command goes through
    // the shell, so callers must quote paths in it.
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
    return out;
}

// The shell's own "command -v" looks the name up without running the program; its status is 0 when
// the name is found.
bool HaveCommand(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Lets a unique_ptr own the C object, so ReadTape frees the tape on its early return too.
struct TapeDeleter {
    void operator()(libspectrum_tape* t) const { libspectrum_tape_free(t); }
};

// Every block of a tape file as libspectrum reads it: its type and its bytes.
struct ReadBlock {
    // For a ROM block the data holds the whole block: the flag byte first, the checksum last.
    // Other types keep empty data and a pause of 0.
    libspectrum_tape_type type;
    std::vector<uint8_t> data;
    libspectrum_dword pause;
};

// A tape that libspectrum refuses gives no blocks, which the callers notice by the count they
// assert.
std::vector<ReadBlock> ReadTape(const std::string& bytes, libspectrum_id_t type) {
    std::vector<ReadBlock> blocks;
    std::unique_ptr<libspectrum_tape, TapeDeleter> tape(libspectrum_tape_alloc());
    if (libspectrum_tape_read(tape.get(), reinterpret_cast<const libspectrum_byte*>(bytes.data()),
                              bytes.size(), type, nullptr) != LIBSPECTRUM_ERROR_NONE)
        return blocks;
    libspectrum_tape_iterator it;
    for (libspectrum_tape_block* b = libspectrum_tape_iterator_init(&it, tape.get()); b;
         b = libspectrum_tape_iterator_next(&it)) {
        ReadBlock r{libspectrum_tape_block_type(b), {}, 0};
        // Only standard-speed blocks have their data and pause read here; for others the type
        // alone is kept, and the test of the type then shows the difference.
        if (r.type == LIBSPECTRUM_TAPE_BLOCK_ROM) {
            const libspectrum_byte* d = libspectrum_tape_block_data(b);
            r.data.assign(d, d + libspectrum_tape_block_data_length(b));
            r.pause = libspectrum_tape_block_pause(b);
        }
        blocks.push_back(std::move(r));
    }
    return blocks;
}

// Low byte first, as the Z80 stores words: 00 80 gives 8000h, or 32768. The caller must make sure
// that both bytes are in the block.
uint16_t Word(const std::vector<uint8_t>& block, size_t at) {
    return static_cast<uint16_t>(block[at] | block[at + 1] << 8);
}

// The checksum of a block is the XOR of the bytes before it, so over a whole undamaged block,
// checksum included, the result is 0.
uint8_t Xor(const std::vector<uint8_t>& block) {
    uint8_t sum = 0;
    for (uint8_t b : block) sum ^= b;
    return sum;
}

// The header block as its fields.
struct Header {
    int type;
    std::string name;
    int length, parameter1, parameter2;
};

// Byte 0 is the flag, 1 the type, 2 to 11 the name; then come three words at 12, 14 and 16, and
// the checksum at 18, 19 bytes in all. Nothing is checked here, so a block shorter than 18 bytes
// must not be passed.
Header ParseHeader(const std::vector<uint8_t>& block) {
    return {block[1], std::string(block.begin() + 2, block.begin() + 12), Word(block, 12), Word(block, 14),
            Word(block, 16)};
}

// The text and its 0 take 6 bytes and the code 15, so the image has 21 bytes and starts running at
// 32774. EXPECT is used because googletest's ASSERT macros need a function that returns void.
ProgramImage HelloImage() {
    ProgramImage image;
    std::string error;
    EXPECT_TRUE(test::CompileImage(test::PrintingProgram(32768, "HELLO"), image, error)) << error;
    return image;
}

// The loader's bytes as the ROM's own editor would store the line.
TEST(BasicTest, LoaderLineIsTokenisedWithHiddenNumbers) {
    // The line number is stored high byte first, but the length after it low byte first: 20 00 is
    // 32, made of 12 + 6 + 13 bytes and the final 0D. After the digits of each number, 0E brings
    // its five-byte form, where FF 7F is 32767 and 02 80 is 32770.
    const std::vector<uint8_t> expected = {
        0x00, 0x0A, 0x20, 0x00,                                      // line 10, 32 bytes of text
        0xFD, '3', '2', '7', '6', '7', 0x0E, 0, 0, 0xFF, 0x7F, 0,    // CLEAR 32767
        ':', 0xEF, '"', '"', 0xAF, ':',                              // : LOAD "" CODE :
        0xF9, 0xC0, '3', '2', '7', '7', '0', 0x0E, 0, 0, 0x02, 0x80, 0,  // RANDOMIZE USR 32770
        0x0D};
    EXPECT_EQ(LoaderProgram(32767, 32770), expected);

    // A first argument of 0 leaves out CLEAR together with its colon, and the text shrinks to 15
    // bytes (0F 00).
    const std::vector<uint8_t> withoutClear = {0x00, 0x0A, 0x0F, 0x00, 0xEF, '"', '"', 0xAF, ':', 0xF9, 0xC0,
                                               '0', 0x0E, 0, 0, 0, 0, 0, 0x0D};
    EXPECT_EQ(LoaderProgram(0, 0), withoutClear);
}

TEST(TapeNameTest, ChosenNames) {
    struct Case {
        const char* name;
        bool ok;
    };
    // Ten characters pass and eleven don't; an empty name is refused. The space and the tilde are
    // the two ends of printable ASCII, while the tab and the two bytes of a Cyrillic letter fall
    // outside it.
    const Case cases[] = {{"hello", true}, {"ABCDEFGHIJ", true}, {" ~!", true},  {"", false},
                          {"ABCDEFGHIJK", false}, {"tab\there", false}, {"\xD0\xB8", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(CheckTapeName(c.name, error), c.ok);
        EXPECT_EQ(error.empty(), c.ok) << error;
    }
}

TEST(TapeNameTest, DefaultFromTheSourceFile) {
    // The directory and the last extension go, while earlier dots stay. The cut to 10 comes after
    // the change to Latin letters, since one letter can become several: "shchuka-ezh" has 11 and
    // loses its last.
    const std::pair<const char*, const char*> cases[] = {
        {"examples/hello.txt", "hello"},
        {"/home/u/averyverylongname.txt", "averyveryl"},
        {"game", "game"},
        {"my game.v2.txt", "my game.v2"},
        {"игра.txt", "igra"},  // Cyrillic in Latin letters, capitals kept
        {"Привет мир.txt", "Privet mir"},
        {"щука-ёж.txt", "shchuka-ez"},  // cut to 10
        {"Їжак і ґанок.txt", "Yizhak i g"},
        {"съешь.txt", "sesh"},        // the signs have no letter
        {"日本.txt", "??"},           // other scripts: one '?' each
        {"\xE8\xE3\xF0\xE0.txt", "????"},  // code page 1251 bytes are no UTF-8
        {"", "kovrask"},
    };
    for (const auto& [path, name] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(DefaultTapeName(path), name);
        std::string error;
        // Whatever the path, a default must pass the check made on chosen names, or a tape could
        // not be written without naming it by hand.
        EXPECT_TRUE(CheckTapeName(DefaultTapeName(path), error)) << error;
    }
}

TEST(TapeNameTest, FormatFollowsTheExtension) {
    // Only the extension of the file itself counts, in either case. A bare "tzx" has no dot, so it
    // is a name and falls to TAP.
    EXPECT_EQ(TapeFormatForPath("a.tzx"), TapeFormat::Tzx);
    EXPECT_EQ(TapeFormatForPath("dir.tzx/A.TZX"), TapeFormat::Tzx);
    EXPECT_EQ(TapeFormatForPath("a.tap"), TapeFormat::Tap);
    EXPECT_EQ(TapeFormatForPath("tzx"), TapeFormat::Tap);
}

// Each TEST_P below runs once per format, with a directory of its own that goes when the fixture
// is destroyed.
class TapeFileTest : public testing::TestWithParam<TapeFormat> {
protected:
    // The format is given to libspectrum outright, so a file written in the other format isn't
    // quietly accepted by detection.
    libspectrum_id_t Id() const {
        return GetParam() == TapeFormat::Tzx ? LIBSPECTRUM_ID_TAPE_TZX : LIBSPECTRUM_ID_TAPE_TAP;
    }
    std::string Path(const char* stem) const {
        return dir_.File(std::string(stem) + (GetParam() == TapeFormat::Tzx ? ".tzx" : ".tap"));
    }
    TempDir dir_;
};

TEST_P(TapeFileTest, LoaderAndCodeBlocks) {
    const ProgramImage image = HelloImage();
    ASSERT_EQ(image.entry, 32774);  // START, after the text and its 0
    TapeOptions options;
    options.format = GetParam();
    options.name = "hello";
    const std::string path = Path("hello");
    std::string error;
    ASSERT_TRUE(WriteTape(path, image, options, error)) << error;

    const std::vector<ReadBlock> blocks = ReadTape(ReadAll(path), Id());
    // Fatal, because the code below indexes all four blocks.
    ASSERT_EQ(blocks.size(), 4u);
    for (size_t k = 0; k < blocks.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(blocks[k].type, LIBSPECTRUM_TAPE_BLOCK_ROM);
        EXPECT_EQ(blocks[k].data[0], k % 2 == 0 ? 0x00 : 0xFF);  // header, then data
        EXPECT_EQ(Xor(blocks[k].data), 0) << "checksum";
        // TAP has no field for a pause, so only TZX can be checked; the value is in milliseconds.
        if (GetParam() == TapeFormat::Tzx) {
            EXPECT_EQ(blocks[k].pause, 1000u);
        }
    }
    // CLEAR takes the address just below the code, 32768 - 1, and USR takes the entry rather than
    // the load address.
    const std::vector<uint8_t> loader = LoaderProgram(32767, 32774);
    const Header program = ParseHeader(blocks[0].data);
    EXPECT_EQ(blocks[0].data.size(), 19u);
    EXPECT_EQ(program.type, 0);
    EXPECT_EQ(program.name, "hello     ");
    EXPECT_EQ(program.length, static_cast<int>(loader.size()));
    EXPECT_EQ(program.parameter1, 10);                                 // runs line 10
    EXPECT_EQ(program.parameter2, static_cast<int>(loader.size()));    // no variables
    // The flag and the checksum are cut off at the ends, leaving the bytes of the BASIC line
    // itself.
    EXPECT_EQ(std::vector<uint8_t>(blocks[1].data.begin() + 1, blocks[1].data.end() - 1), loader);

    const Header code = ParseHeader(blocks[2].data);
    EXPECT_EQ(code.type, 3);
    EXPECT_EQ(code.name, "hello     ");
    EXPECT_EQ(code.length, static_cast<int>(image.bytes.size()));
    EXPECT_EQ(code.parameter1, 32768);
    EXPECT_EQ(code.parameter2, 32768);
    EXPECT_EQ(std::vector<uint8_t>(blocks[3].data.begin() + 1, blocks[3].data.end() - 1), image.bytes);
}

TEST_P(TapeFileTest, CodeBlocksAlone) {
    ProgramImage image = HelloImage();
    image.entryError = "line 9: no entry";  // not needed without the loader
    TapeOptions options;
    options.format = GetParam();
    options.name = "DATA";
    options.withLoader = false;
    const std::string path = Path("data");
    std::string error;
    ASSERT_TRUE(WriteTape(path, image, options, error)) << error;
    const std::vector<ReadBlock> blocks = ReadTape(ReadAll(path), Id());
    ASSERT_EQ(blocks.size(), 2u);
    const Header code = ParseHeader(blocks[0].data);
    EXPECT_EQ(code.type, 3);
    EXPECT_EQ(code.name, "DATA      ");
    EXPECT_EQ(code.parameter1, 32768);
    // The two extra bytes are the flag and the checksum.
    EXPECT_EQ(blocks[1].data.size(), image.bytes.size() + 2);
    EXPECT_EQ(Xor(blocks[1].data), 0);
}

TEST_P(TapeFileTest, FaultsWriteNothing) {
    struct Case {
        const char* name;
        ProgramImage image;
        TapeOptions options;
        const char* message;
    };
    ProgramImage noEntry = HelloImage();
    noEntry.entryError = "line 17: the operand of ENT cannot be computed";
    // Only the address is changed after compiling, so the image keeps its 21 bytes, the count that
    // the message gives.
    ProgramImage inBasic = HelloImage();
    inBasic.loadAddress = 23800;
    ProgramImage inRom = HelloImage();
    inRom.loadAddress = 100;
    TapeOptions longName;
    longName.name = "ELEVENCHARS";
    const Case cases[] = {
        {"EntryFault", noEntry, {}, "line 17: the operand of ENT"},
        {"CodeOverBasic", inBasic, {}, "the code (21 bytes from address 23800) overlaps"},
        {"CodeInRom", inRom, {}, "the code starts at 100, in the ROM"},
        {"NameTooLong", HelloImage(), longName, "the tape name is longer than 10 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TapeOptions options = c.options;
        // The cases leave the format at its default; the copy takes the one this run is for.
        options.format = GetParam();
        const std::string path = Path(c.name);
        std::string error;
        EXPECT_FALSE(WriteTape(path, c.image, options, error));
        // Searching backwards from position 0 can match only at the start, so this tests the
        // beginning of the message and leaves its ending free.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
        EXPECT_FALSE(fs::exists(path));
    }
    std::string error;
    // The parent directories don't exist, so the file can't be opened and the failure must be
    // reported.
    EXPECT_FALSE(WriteTape(dir_.File("no/such/dir/x.tap"), HelloImage(), {}, error));
    EXPECT_FALSE(error.empty());
}

// Fuse's own tools see a program with its autostart line and a CODE file at its address.
TEST_P(TapeFileTest, FuseUtilitiesListIt) {
    // Both tools are needed, so the test is skipped when either is missing.
    if (!HaveCommand("tzxlist") || !HaveCommand("listbasic")) GTEST_SKIP() << "fuse-emulator-utils is not installed";
    TapeOptions options;
    options.format = GetParam();
    options.name = "hello";
    const std::string path = Path("hello");
    std::string error;
    ASSERT_TRUE(WriteTape(path, HelloImage(), options, error)) << error;

    // The quotes keep the shell from splitting the path. The listing must match in full, which
    // also shows that the tokens and the line length are read as meant by a program other than
    // this one.
    EXPECT_EQ(CommandOutput("listbasic '" + path + "'"),
              "   10 CLEAR 32767: LOAD \"\"CODE : RANDOMIZE USR 32774\n");
    const std::string listing = CommandOutput("tzxlist '" + path + "'");
    EXPECT_NE(listing.find("Program: \"hello     \" LINE 10"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Bytes: \"hello     \" CODE  32768, 21"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("FAIL"), std::string::npos) << listing;
}

// The lambda names each run after its format, so a failure shows Tap or Tzx rather than an index.
INSTANTIATE_TEST_SUITE_P(Formats, TapeFileTest, testing::Values(TapeFormat::Tap, TapeFormat::Tzx),
                         [](const auto& info) { return info.param == TapeFormat::Tzx ? "Tzx" : "Tap"; });

// The ROM loads the tape from LOAD "" on: the loader clears, loads the code and runs it,
// and the program's RET ends the loader's line with the report.
TEST(TapeLoadTest, RomLoadsAndRunsIt) {
    const std::string romPath = test::FreeRomPath();
    if (romPath.empty()) GTEST_SKIP() << "opense-basic is not installed";
    std::vector<uint8_t> rom;
    std::string error;
    ASSERT_TRUE(ReadRom(romPath, rom, error)) << error;

    struct Case {
        int origin;
        int ramtop;         // RAMTOP after the loader ran
        const char* report;  // the last screen line: the report of the loader's line
    };
    // The report gives line and statement. CLEAR, LOAD and RANDOMIZE make USR the third, hence
    // 10:3; without CLEAR it is the second, hence 10:2. Where CLEAR ran, RAMTOP is the origin less
    // one.
    const Case cases[] = {
        {32768, 32767, "OK, 10:3"},
        {24000, 23999, "OK, 10:3"},    // the lowest place above BASIC
        {60000, 59999, "OK, 10:3"},
        {23296, 65367, "OK, 10:2"},    // the printer buffer: no CLEAR, RAMTOP stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.origin);
        ProgramImage image;
        ASSERT_TRUE(test::CompileImage(test::PrintingProgram(c.origin, "LOADED"), image, error)) << error;
        std::vector<std::vector<uint8_t>> blocks;
        ASSERT_TRUE(BuildTapeBlocks(image, {}, blocks, error)) << error;

        Machine machine(rom);
        // Time for the ROM to start up before keys are typed: 150 frames are 3 seconds at 50 a
        // second.
        machine.RunFrames(150);
        test::TapeTrap tape(blocks);
        // The reference makes the machine call this very object and not a copy, so BlocksRead
        // below counts what was really taken.
        const Machine::Trap trap = std::ref(tape);
        // The trap is passed to the typing as well as to the run after it, so it is in place
        // whenever the ROM begins to read.
        ASSERT_TRUE(test::TypeLine(machine, "load \"\"", trap));
        machine.RunFrames(100, trap);

        // The loader's header and data, then the code's header and data.
        EXPECT_EQ(tape.BlocksRead(), 4u);
        EXPECT_EQ(machine.PeekWord(sysvar::kRamtop), c.ramtop);
        const std::string screen = test::ScreenText(machine);
        // The newlines on both sides mean that the text stands alone on its screen line.
        EXPECT_NE(screen.find("\nLOADED\n"), std::string::npos) << screen;
        EXPECT_EQ(test::ScreenLine(machine, 23), c.report) << test::ScreenText(machine);
    }
}

}  // namespace
}  // namespace spectrum
