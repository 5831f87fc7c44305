// Where a compiled program lives: load address, entry from ENT, and where it may be placed.
#include <gtest/gtest.h>

#include "programimage.h"
#include "programs.h"
#include "source.h"
#include "zxcompiler.h"

namespace spectrum {
namespace {

using test::CompileImage;

// One source and the image it must give. The name also becomes part of the test name, where
// GoogleTest accepts only letters, digits and underscores and wants no duplicates within a suite.
struct ImageCase {
    const char* name;
    std::vector<std::string> lines;
    // Address of the first byte; 0 when the source has no ORG. Held as int, like the entry, so
    // that rows can use plain numbers.
    int load;
    int entry;
    // Index of the ENT line counted from 0, or -1 without one: in EntWithANumber, ENT is the third
    // line, so 2.
    int entryLine;
    std::vector<uint8_t> bytes;
};

// Test names show the case's name, not the bytes of the record.
void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.name; }

// Addresses inside the code are stored low byte first. In EntOnALaterLabel, DATA is 32768 (#8000)
// and takes three bytes, so MAIN is 32771, and LD A,(DATA) becomes 3A 00 80. The entry need not
// lie inside the code: 23296 is accepted for a program loaded at 32768.
const ImageCase kImageCases[] = {
    {"NoOrgStartsAtZero", {" NOP", " RET"}, 0, 0, -1, {0x00, 0xC9}},
    {"OrgOnFirstLine", {" ORG 32768", " LD A,1", " RET"}, 32768, 32768, -1, {0x3E, 0x01, 0xC9}},
    {"LinesWithoutBytesComeFirst",
     {"; a comment", "SIZE EQU 3", "", " ORG #9C40", "START", " DEFS 0", " DEFB 1,2"},
     40000, 40000, -1, {0x01, 0x02}},
    {"LastOrgBeforeTheCodeCounts", {" ORG 30000", " ORG 40000", " NOP"}, 40000, 40000, -1, {0x00}},
    {"EntOnALaterLabel",
     {" ENT MAIN", " ORG 32768", "DATA DEFB 1,2,3", "MAIN LD A,(DATA)", " RET"},
     32768, 32771, 0, {0x01, 0x02, 0x03, 0x3A, 0x00, 0x80, 0xC9}},
    {"EntWithAnExpression", {" ORG 32768", "A1 NOP", " NOP", " RET", " ENT A1+2"}, 32768, 32770, 4,
     {0x00, 0x00, 0xC9}},
    {"EntOnAnEquValue", {"GO EQU #8001", " ORG 32768", " NOP", " RET", " ENT GO"}, 32768, 32769, 4,
     {0x00, 0xC9}},
    {"EntWithANumber", {" ORG 32768", " RET", " ENT 23296"}, 32768, 23296, 2, {0xC9}},
    // A second ORG moves the addresses of the code after it (by the bytes before it,
    // here to 40001), not its bytes: the image stays one run from the load address.
    {"LaterOrgKeepsTheImageContiguous", {" ORG 32768", " NOP", " ORG 40000", "L2 JP L2"}, 32768,
     32768, -1, {0x00, 0xC3, 0x41, 0x9C}},
};

class ImageTest : public testing::TestWithParam<ImageCase> {};

TEST_P(ImageTest, LoadAddressEntryAndBytes) {
    const ImageCase& c = GetParam();
    ProgramImage image;
    std::string error;
    // Stops the case here on failure, since the checks below would compare an image that was not
    // built.
    ASSERT_TRUE(CompileImage(c.lines, image, error)) << error;
    EXPECT_EQ(image.loadAddress, c.load);
    EXPECT_EQ(image.entry, c.entry);
    EXPECT_EQ(image.entryLine, c.entryLine);
    EXPECT_EQ(image.entryError, "");
    EXPECT_EQ(image.bytes, c.bytes);
}

// The last argument names each test after its row; without it GoogleTest would number them, and a
// failure would not tell which source it was.
INSTANTIATE_TEST_SUITE_P(Sources, ImageTest, testing::ValuesIn(kImageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A source whose ENT line is at fault although the code itself compiles.
struct EntryFaultCase {
    const char* name;
    std::vector<std::string> lines;
    // The start of the expected text, not all of it. Lines count from 1 here, while entryLine and
    // PlacementFault::line count from 0.
    const char* message;
};

void PrintTo(const EntryFaultCase& c, std::ostream* os) { *os << c.name; }

// Each source must compile to the single byte C9 at its load address, because the test below
// checks for exactly that. Results are reported as computed, without wrapping to 16 or 32 bits: L1
// is 32768, so L1+40000 gives 72768 and L1-100000 gives -67232. The number of twenty nines does
// not fit even in 64 bits, so it counts as not computable rather than out of range.
const EntryFaultCase kEntryFaults[] = {
    {"UnknownLabel", {" ORG 32768", " RET", " ENT NOWHERE"}, "line 3: the operand of ENT cannot be computed"},
    {"NoOperand", {" ORG 32768", " ENT", " RET"}, "line 2: ENT needs the address"},
    {"Negative", {" ORG 32768", " RET", " ENT -1"}, "line 3: ENT gives -1, not an address from 0 to 65535"},
    {"PastSixtyFourK", {" ORG 32768", "L1 RET", " ENT L1+40000"}, "line 3: ENT gives 72768"},
    // Numbers past 16 bits are computable too: only out of range.
    {"NumberPastSixtyFourK", {" ORG 32768", " RET", " ENT 70000"}, "line 3: ENT gives 70000, not an address"},
    {"HexPastSixtyFourK", {" ORG 32768", " RET", " ENT #10000"}, "line 3: ENT gives 65536, not an address"},
    {"LabelAndLargeNumber", {" ORG 32768", "L1 RET", " ENT L1-100000"}, "line 3: ENT gives -67232, not an address"},
    {"SumPastThirtyTwoBits", {" ORG 32768", " RET", " ENT 4000000000+4000000000"},
     "line 3: ENT gives 8000000000, not an address"},
    {"NumberTooLongToCompute", {" ORG 32768", " RET", " ENT 99999999999999999999"},
     "line 3: the operand of ENT cannot be computed"},
    {"TwoEntLines", {" ENT 32768", " ORG 32768", " RET", " ENT 32768"}, "line 4: a second ENT line (the first is line 1)"},
};

class EntryFaultTest : public testing::TestWithParam<EntryFaultCase> {};

// The fault stays in the image for the commands that need an entry; the code is there.
TEST_P(EntryFaultTest, KeptForTheCommandsThatNeedAnEntry) {
    const EntryFaultCase& c = GetParam();
    ProgramImage image;
    std::string error;
    ASSERT_TRUE(CompileImage(c.lines, image, error)) << error;
    // rfind from position 0 can only match at the very start, so this is a prefix test; the full
    // text is printed when it fails.
    EXPECT_EQ(image.entryError.rfind(c.message, 0), 0u) << image.entryError;
    // With no usable ENT the entry falls back to the load address, so a caller must look at
    // entryError before relying on it.
    EXPECT_EQ(image.entry, image.loadAddress);
    EXPECT_EQ(image.bytes, std::vector<uint8_t>{0xC9});

    // A code block on tape is only loaded, so a bad ENT does not stop it. Placement with Basic
    // needs the entry, and hands on the image's own message unchanged.
    EXPECT_TRUE(CheckPlacement(image, Placement::CodeBlock, error)) << error;
    EXPECT_FALSE(CheckPlacement(image, Placement::WithBasic, error));
    EXPECT_EQ(error, image.entryError);
}

INSTANTIATE_TEST_SUITE_P(Sources, EntryFaultTest, testing::ValuesIn(kEntryFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageFaultTest, NothingToPlace) {
    // The compiler runs on one source and the image is built with another, as when the text is
    // edited after compiling.
    struct Case {
        const char* name;
        std::vector<std::string> compiled;
        std::vector<std::string> given;
        const char* message;
    };
    // The last row keeps the number of lines and only empties the second one, so comparing line
    // counts would not be enough to notice the change.
    const Case cases[] = {
        {"EmptySource", {}, {}, "the program has no code"},
        {"OnlyDirectivesWithoutBytes", {" ORG 32768", "X EQU 1", " ENT 32768", " DEFS 0"},
         {" ORG 32768", "X EQU 1", " ENT 32768", " DEFS 0"}, "the program has no code"},
        {"SourceGrewSinceCompile", {" ORG 32768", " RET"}, {" ORG 32768", " RET", " NOP"},
         "the source has changed since it was compiled"},
        {"SourceLostItsCodeSinceCompile", {" ORG 32768", " RET"}, {" ORG 32768", ""},
         "the source has changed since it was compiled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineList compiled(c.compiled), given(c.given);
        MessageLog messages;
        ZXCompiler compiler;
        ASSERT_TRUE(compiler.Compile(compiled, messages));
        ProgramImage image;
        std::string error;
        EXPECT_FALSE(BuildProgramImage(compiler, given, image, error));
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

// Building the image reads the compiler without changing what a Save code writes.
TEST(ImageFaultTest, CompilerKeepsItsResult) {
    // Two ORG lines, so that the compiler ends with an origin (40000) that is not the address of
    // its first byte.
    LineList source(std::vector<std::string>{" ORG 30000", " NOP", " ORG 40000", " RET"});
    MessageLog messages;
    ZXCompiler compiler;
    ASSERT_TRUE(compiler.Compile(source, messages));
    // Copies, not references: they must keep the state from before the image is built.
    const std::vector<uint8_t> code = compiler.code;
    const std::vector<int32_t> addresses = compiler.lineAddress;
    ProgramImage image;
    std::string error;
    ASSERT_TRUE(BuildProgramImage(compiler, source, image, error)) << error;
    EXPECT_EQ(compiler.code, code);
    EXPECT_EQ(compiler.codeLength, 2);
    EXPECT_EQ(compiler.lineAddress, addresses);
    EXPECT_EQ(compiler.origin, 40000);
}

TEST(PlacementTest, MemoryMapOfTheFortyEightK) {
    // An address and a length with the verdict for both placements. The clear column is
    // independent of them: it can be true for code that may not be placed.
    struct Case {
        int load;
        size_t length;
        bool codeBlock;  // on tape alone
        bool withBasic;  // with the loader, or in a snapshot
        bool clear;
        const char* message;  // start of the WithBasic message
    };
    // Rows come in pairs around each limit. From 23296, 256 bytes end at 23551, just below the
    // system variables; one more byte touches 23552, which rules out Basic and turns clear on.
    // From 32768, 32768 bytes end at 65535. That sum is 65536, which would wrap to 0 in 16 bits,
    // so the end has to be computed in a wider type.
    const Case cases[] = {
        {0, 10, false, false, false, "the code starts at 0, in the ROM"},
        {16383, 2, false, false, false, "the code starts at 16383, in the ROM"},
        {16384, 6912, true, true, false, ""},      // a screen, ending at the printer buffer
        {23296, 256, true, true, false, ""},       // the printer buffer, up to the system variables
        {23296, 257, true, false, true, "the code (257 bytes from address 23296) overlaps"},
        {23755, 10, true, false, true, "the code (10 bytes from address 23755) overlaps"},
        {23999, 1, true, false, true, "the code (1 byte from address 23999) overlaps"},
        {24000, 1, true, true, true, ""},
        {32768, 32768, true, true, true, ""},      // up to the last byte of memory
        {32768, 32769, false, false, true, "the code (32769 bytes from address 32768) runs past"},
        {65535, 1, true, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.load << " + " << c.length);
        ProgramImage image;
        // The image is filled by hand, without the compiler, so that only address and length
        // decide the result.
        image.loadAddress = static_cast<uint16_t>(c.load);
        image.entry = image.loadAddress;
        image.bytes.assign(c.length, 0xC9);
        std::string error;
        EXPECT_EQ(CheckPlacement(image, Placement::CodeBlock, error), c.codeBlock) << error;
        // Drops any text left by the CodeBlock check, so that the message compared below belongs
        // to WithBasic.
        error.clear();
        EXPECT_EQ(CheckPlacement(image, Placement::WithBasic, error), c.withBasic) << error;
        // An empty message is a prefix of any text, so for rows that pass, the line above is what
        // decides.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
        EXPECT_EQ(NeedsClear(image), c.clear);
    }
}

// Each failure also comes as a kind with its line and numbers, for callers that word it
// in their own language.
TEST(PlacementFaultTest, KindLineAndNumbers) {
    using Kind = PlacementFault::Kind;
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        Kind kind;
        // Counted from 0; -1 when the fault concerns the whole program and not one line.
        int line;
        // The address at fault: where the code starts for OverBasic and PastMemoryEnd, what ENT
        // gave for EntryOutOfRange. It is 64 bits wide, as ENT can give values beyond 32 bits.
        int64_t value;
        int64_t size;
    };
    // A number that a kind does not report stays 0: InRom gives size 0 although its code has three
    // bytes.
    const Case cases[] = {
        {"NoCode", {" ORG 32768", "X EQU 1"}, Kind::NoCode, -1, 0, 0},
        {"InRom", {" LD A,1", " RET"}, Kind::InRom, -1, 0, 0},
        {"OverBasic", {" ORG 23500", " DEFS 100"}, Kind::OverBasic, -1, 23500, 100},
        {"PastMemoryEnd", {" ORG 65535", " NOP", " NOP"}, Kind::PastMemoryEnd, -1, 65535, 2},
        {"EntryNotComputed", {" ORG 32768", " RET", " ENT NOWHERE"}, Kind::EntryNotComputed, 2, 0, 0},
        {"EntryMissing", {" ORG 32768", " ENT", " RET"}, Kind::EntryMissing, 1, 0, 0},
        {"EntryOutOfRange", {" ORG 32768", " RET", " ENT -1"}, Kind::EntryOutOfRange, 2, -1, 0},
        {"EntryPastMemory", {" ORG 32768", " RET", " ENT 70000"}, Kind::EntryOutOfRange, 2, 70000, 0},
        {"SecondEntry", {" ENT 32768", " ORG 32768", " RET", " ENT 32768"}, Kind::SecondEntry, 3, 0, 0},
        {"Placed", {" ORG 32768", " RET"}, Kind::NoFault, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineList source(c.lines);
        MessageLog messages;
        ZXCompiler compiler;
        ASSERT_TRUE(compiler.Compile(source, messages));
        ProgramImage image;
        std::string error;
        PlacementFault fault;
        // The placement is checked only if the image was built, so a fault found while building,
        // such as NoCode, is still there to be compared.
        const bool placed = BuildProgramImage(compiler, source, image, error, &fault)
                            && CheckPlacement(image, Placement::WithBasic, error, &fault);
        EXPECT_EQ(placed, c.kind == Kind::NoFault) << error;
        EXPECT_EQ(fault.kind, c.kind) << error;
        EXPECT_EQ(fault.line, c.line);
        EXPECT_EQ(fault.value, c.value);
        EXPECT_EQ(fault.size, c.size);
        // Only this kind names two lines: line is the second ENT (index 3) and other the first
        // (index 0).
        if (c.kind == Kind::SecondEntry) {
            EXPECT_EQ(fault.other, 0);
        }
    }
}

}  // namespace
}  // namespace spectrum
