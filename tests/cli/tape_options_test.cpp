// kovrask-asm's tape and snapshot options as a user runs them: which files appear, and what
// they hold, and every fault refused before a file is written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "asm_test.h"

namespace fs = std::filesystem;

namespace {

// Prints HI and returns; its entry lies past the text.
const char* const kProgram =
    "        ORG 32768\n"
    "TEXT    DEFM \"HI\"\n"
    "        DEFB 0\n"
    "START   LD A,2\n"
    "        CALL 5633\n"
    "        LD HL,TEXT\n"
    "NEXT    LD A,(HL)\n"
    "        OR A\n"
    "        RET Z\n"
    "        RST 16\n"
    "        INC HL\n"
    "        JR NEXT\n"
    "        ENT START\n";
// The text and its zero take 3 bytes, so START is at 32771; the code takes 2+3+3+1+1+1+1+1+2 = 15,
// and ENT none. The tape and file sizes below rest on this number, so it must change together with
// kProgram.
constexpr size_t kProgramBytes = 18;

// Gives the tests full paths through P and lists the results through Outputs, which leaves out the
// source so that a test can name exactly the files a command should produce.
class TapeOptionsTest : public AsmTest {
protected:
    fs::path Source(const std::string& name, const std::string& text) { return Write(name, text); }
    std::string P(const std::string& name) const { return (dir / name).string(); }
    // The files in the directory besides the source.
    std::vector<std::string> Outputs(const std::string& source) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename() != source) names.push_back(e.path().filename().string());
        // A directory is read in no fixed order, so the names are sorted to be comparable with a
        // written list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// The TAP block lengths and the name in a header at the given offset.
std::string HeaderName(const std::string& tap, size_t offset) { return tap.substr(offset + 4, 10); }

TEST_F(TapeOptionsTest, TapesAndSnapshotsInsteadOfTheCodeFile) {
    const fs::path src = Source("hello.txt", kProgram);
    // No -o is given, so the four files must be the only outputs, with no code file among them.
    // The --tzx= form is tried beside the separate one.
    const auto r = Asm({src.string(), "--tap", P("hello.tap"), "--tzx=" + P("hello.tzx"), "--sna", P("hello.sna"),
                        "--z80", P("hello.z80")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Outputs("hello.txt"), (std::vector<std::string>{"hello.sna", "hello.tap", "hello.tzx", "hello.z80"}));

    const std::string tap = Read(dir / "hello.tap");
    // Four blocks: program header, loader, code header, code; each length-prefixed.
    ASSERT_GE(tap.size(), 21u);
    EXPECT_EQ(tap.substr(0, 3), std::string("\x13\x00\x00", 3));  // 19 bytes, header flag, PROGRAM
    // The name starts at offset 4, after two length bytes, the flag and the type.
    EXPECT_EQ(HeaderName(tap, 0), "hello     ");
    const size_t loader = 2 + 19;
    // The length is stored low byte first. The casts matter where char is signed: a byte of 80h or
    // more would otherwise become negative and spoil the sum.
    const size_t loaderLength = static_cast<uint8_t>(tap[loader]) | static_cast<uint8_t>(tap[loader + 1]) << 8;
    // The loader's length depends on its BASIC text, so the code header is found by stepping over
    // the block: its start, the two length bytes and the length.
    const size_t code = loader + 2 + loaderLength;
    EXPECT_EQ(tap.substr(code, 3), std::string("\x13\x00\x00", 3));
    EXPECT_EQ(tap[code + 3], '\x03');  // CODE
    // 21 is the code header with its length bytes; the code block has 2 length bytes, a flag, the
    // 18 bytes of code and a checksum. That makes 43 bytes after the start of the code header.
    EXPECT_EQ(tap.size(), code + 21 + 2 + kProgramBytes + 2);

    EXPECT_EQ(Read(dir / "hello.tzx").substr(0, 8), "ZXTape!\x1A");
    EXPECT_EQ(fs::file_size(dir / "hello.sna"), 27u + 49152u);  // registers and the 48K of RAM
    EXPECT_GT(fs::file_size(dir / "hello.z80"), 30u);
}

TEST_F(TapeOptionsTest, BesideTheCodeFileWhenOutputIsNamed) {
    const fs::path src = Source("hello.txt", kProgram);
    // Naming the code file with -o brings it back beside the tape. It holds the bare 18 bytes,
    // with no header.
    const auto r = Asm({src.string(), "-o", P("hello.bin"), "--tap", P("t.tap")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Outputs("hello.txt"), (std::vector<std::string>{"hello.bin", "t.tap"}));
    EXPECT_EQ(fs::file_size(dir / "hello.bin"), kProgramBytes);
}

TEST_F(TapeOptionsTest, NamesAndTheCodeAlone) {
    const fs::path src = Source("averylongsourcename.txt", kProgram);
    struct Case {
        std::vector<std::string> options;
        std::string name;
        size_t size;
    };
    // The size of a tape without a loader: 21 + 2 + 18 + 2 = 43, the code header and the code
    // block alone.
    const size_t codeBlocks = 21 + 2 + kProgramBytes + 2;
    // Without --name the source's name is used without its extension and cut to 10 characters, so
    // averylongsourcename becomes averylongs. Shorter names are padded with spaces, and "ten
    // chars!" has exactly 10. A size of 0 means that the length is not checked.
    const Case cases[] = {
        {{}, "averylongs", 0},
        {{"--name", "GAME"}, "GAME      ", 0},
        {{"--name=ten chars!"}, "ten chars!", 0},
        {{"--no-loader"}, "averylongs", codeBlocks},
        {{"--no-loader", "--name", "X"}, "X         ", codeBlocks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {src.string(), "--tap", P("t.tap")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto r = Asm(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string tap = Read(dir / "t.tap");
        // The first header carries the name in both forms of tape: it is the program's with a
        // loader and the code's without.
        EXPECT_EQ(HeaderName(tap, 0), c.name);
        if (c.size) {
            EXPECT_EQ(tap.size(), c.size);
            EXPECT_EQ(tap[3], '\x03');  // the first header is the code's
        }
    }
}

// Faults of the program or of the command: exit 1 or 2, one line on stderr, no file at all.
TEST_F(TapeOptionsTest, FaultsWriteNoFile) {
    struct Case {
        const char* name;
        const char* source;
        std::vector<std::string> options;
        int exitCode;
        std::string message;  // what stderr says after "kovrask-asm: "
    };
    // 23800 is in RAM but collides with BASIC, while a source without ORG starts at 0, in the ROM.
    // 70000 is above the last address, 65535. ELEVENCHARS is one character too long. EntryFault
    // also names a code file, which must not appear even though the code itself can be assembled.
    const Case cases[] = {
        {"EntryFault", " ORG 32768\n RET\n ENT FOO\n", {"--tap", "t.tap", "-o", "c.bin"}, 1,
         "s.txt: line 3: the operand of ENT cannot be computed"},
        {"EntryFaultInSnapshot", " ORG 32768\n RET\n ENT\n", {"--sna", "s.sna"}, 1,
         "s.txt: line 3: ENT needs the address"},
        {"EntryPastMemory", " ORG 32768\n RET\n ENT 70000\n", {"--sna", "s.sna"}, 1,
         "s.txt: line 3: ENT gives 70000, not an address from 0 to 65535"},
        {"CodeOverBasic", " ORG 23800\n RET\n", {"--tzx", "t.tzx"}, 1, "s.txt: the code (1 byte from address 23800) overlaps"},
        {"CodeInRom", " RET\n", {"--tap", "t.tap", "--no-loader"}, 1, "s.txt: the code starts at 0, in the ROM"},
        {"NoCode", " ORG 32768\n", {"--z80", "s.z80"}, 1, "s.txt: the program has no code"},
        {"NameWithoutTape", kProgram, {"--sna", "s.sna", "--name", "X"}, 2, "--name names a tape"},
        {"NoLoaderWithoutTape", kProgram, {"--no-loader"}, 2, "--no-loader shapes a tape"},
        {"NameTooLong", kProgram, {"--tap", "t.tap", "--name", "ELEVENCHARS"}, 2,
         "the tape name is longer than 10 characters"},
        {"MissingFileName", kProgram, {"--tap"}, 2, "option --tap needs a file name"},
        {"NoSuchDirectory", kProgram, {"--tap", "no/such/dir/t.tap"}, 2, "t.tap: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path src = Source("s.txt", c.source);
        std::vector<std::string> args = {src.string()};
        // An argument with a dot is taken for a file name and moved into dir; options and tape
        // names pass unchanged. A new case whose tape name has a dot would be turned into a path
        // here.
        for (const std::string& o : c.options) args.push_back(o.find('.') != std::string::npos ? P(o) : o);
        const auto r = Asm(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_EQ(r.err.rfind("kovrask-asm: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // One newline means one message: the command stops at the first fault and adds neither a
        // second line nor its help text.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // Holds for faults found late as well: in NoSuchDirectory the program is good and the
        // tape's folder is what is absent, yet nothing is left behind.
        EXPECT_EQ(Outputs("s.txt"), std::vector<std::string>{}) << r.err;
    }
}

}  // namespace
