// The files a conversion reads: INCLUDE and INCBIN relative to the file naming them, and every
// file that is missing, circular, binary or not a file at all.
#include "convert_helpers.h"
#include "lexer.h"

namespace {

using convert::Reason;
using converttest::Joined;
using converttest::TempDir;

// Writes small source trees into a temporary folder, converts them from disk and compares the
// converted lines, the notes and the list of files read. TempDir::Write puts the files down,
// Convert hands a full path to convert::ConvertFile, and the expectations look at the returned
// Result. GoogleTest builds a new fixture for each test, so the folder is shared within a test but
// not between tests. Loops over cases rely on this: they overwrite main.asm while the files it
// names stay in place. The last test goes through convert::ConvertText and writes no files.
class Files : public ::testing::Test {
protected:
    convert::Result Convert(const std::string& name) { return convert::ConvertFile((dir_.path() / name).string()); }
    TempDir dir_;
};

TEST_F(Files, IncludeIsInlinedBetweenCommentsFromTheFolderOfTheFileNamingIt)
{
    dir_.Write("main.asm", "        org 30000\n        include \"sub/a.asm\"\n        ret\n");
    // b.asm is named without a folder and lies in sub, so it is found relative to sub/a.asm, not
    // to main.asm.
    dir_.Write("sub/a.asm", "first:  nop\n        include 'b.asm'\n");
    dir_.Write("sub/b.asm", "second: halt\n");
    const convert::Result r = Convert("main.asm");
    EXPECT_TRUE(r.AllConverted()) << converttest::LeftReasons(r);
    // The opening marker repeats the statement as written, while the closing one gives the path
    // from the folder of main.asm; nested files close in reverse order, b before a.
    EXPECT_EQ(Joined(r.lines), "        ORG 30000\n"
                               "; >>> include \"sub/a.asm\"\n"
                               "first   NOP\n"
                               "; >>> include 'b.asm'\n"
                               "second  HALT\n"
                               "; <<< sub/b.asm\n"
                               "; <<< sub/a.asm\n"
                               "        RET");
    // What it read besides the source, which the converted file must not overwrite.
    EXPECT_EQ(r.read, (std::vector<std::string>{(dir_.path() / "sub/a.asm").string(), (dir_.path() / "sub/b.asm").string()}));
}

TEST_F(Files, NamesWrittenForDosAreFoundWhateverTheirCaseAndSlashes)
{
    dir_.Write("main.asm", "        include \"Gfx\\SPRITES.ASM\"\n        incbin \"GFX\\Font.Bin\"\n");
    dir_.Write("gfx/sprites.asm", "        nop\n");
    dir_.Write("gfx/font.bin", std::string("\x01\x02", 2));
    const convert::Result r = Convert("main.asm");
    EXPECT_TRUE(r.AllConverted()) << converttest::LeftReasons(r);
    EXPECT_EQ(r.lines[1], "        NOP");
    EXPECT_EQ(r.lines.back(), "        DEFB #01,#02");
    EXPECT_EQ(r.read, (std::vector<std::string>{(dir_.path() / "gfx/sprites.asm").string(), (dir_.path() / "gfx/font.bin").string()}));
}

TEST_F(Files, AnIncludeThatCannotBeReadIsLeftAndNamed)
{
    struct Case {
        const char* include;
        Reason reason;
        const char* detail;
    };
    // The length is given because the text starts with a zero byte, at which a plain C string
    // would end: two control bytes, a space, nop and the newline make 7.
    dir_.Write("binary.asm", std::string("\x00\x01 nop\n", 7));
    std::filesystem::create_directories(dir_.path() / "folder.asm");
    const Case cases[] = {
        {"missing.asm", Reason::FileNotFound, "missing.asm"},
        {"binary.asm", Reason::NotText, "binary.asm"},
        {"folder.asm", Reason::FileUnreadable, "folder.asm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.include);
        dir_.Write("main.asm", std::string("        nop\n        include \"") + c.include + "\"\n        halt\n");
        const convert::Result r = Convert("main.asm");
        ASSERT_EQ(r.notes.size(), 1u);
        EXPECT_TRUE(r.notes[0].left);
        EXPECT_EQ(r.notes[0].reason, c.reason);
        EXPECT_EQ(r.notes[0].detail, c.detail);
        EXPECT_EQ(r.notes[0].line, 2);
        EXPECT_EQ(Joined(r.lines), std::string("        NOP\n;!!         include \"") + c.include + "\"\n        HALT");
    }
}

TEST_F(Files, AnIncludeCycleIsCutAndNamedRoundItsFiles)
{
    // The chain is main, a, b and a again. The detail starts at the file that comes round, so
    // main.asm is not in it, and the note belongs to b.asm, whose second line closes the circle.
    dir_.Write("main.asm", "        include \"a.asm\"\n");
    dir_.Write("a.asm", "        nop\n        include \"b.asm\"\n");
    dir_.Write("b.asm", "        halt\n        include \"a.asm\"\n");
    const convert::Result r = Convert("main.asm");
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_EQ(r.notes[0].reason, Reason::IncludeCycle);
    EXPECT_EQ(r.notes[0].detail, "a.asm → b.asm → a.asm");
    EXPECT_EQ(r.notes[0].file, "b.asm");
    EXPECT_EQ(r.notes[0].line, 2);
    EXPECT_EQ(r.lines[4], ";!!         include \"a.asm\"");

    dir_.Write("self.asm", "        include \"self.asm\"\n");
    const convert::Result self = Convert("self.asm");
    ASSERT_EQ(self.notes.size(), 1u);
    EXPECT_EQ(self.notes[0].reason, Reason::IncludeCycle);
}

TEST_F(Files, ALongChainOfIncludesIsFollowedToItsEnd)
{
    constexpr int kDepth = 300;
    const auto name = [](int k) { return convert::Cat("f", std::to_string(k), ".asm"); };
    for (int k = 0; k < kDepth; ++k) dir_.Write(name(k), convert::Cat("        include \"", name(k + 1), "\"\n"));
    dir_.Write(name(kDepth), "        nop\n");
    const convert::Result r = Convert("f0.asm");
    EXPECT_TRUE(r.AllConverted()) << converttest::LeftReasons(r);
    // Files f0 to f299 give an opening and a closing marker each and f300 gives the NOP: 2 * 300 +
    // 1 = 601 lines, with the NOP at index 300 after the opening markers.
    EXPECT_EQ(r.lines.size(), 2u * kDepth + 1);
    EXPECT_EQ(r.lines[kDepth], "        NOP");
}

TEST_F(Files, IncbinBecomesDefbLinesOfTheBytesAskedFor)
{
    std::string bytes;
    // The values run from 0 to 19 * 13 = 247, so they differ and fit a byte; offset 2 holds 26,
    // which is #1A.
    for (int k = 0; k < 20; ++k) bytes += static_cast<char>(k * 13);
    dir_.Write("data/pic.bin", bytes);
    dir_.Write("empty.bin", "");
    struct Case {
        const char* line;
        const char* after;
    };
    // The numbers after the name are an offset and a count; without a count the rest of the file
    // is taken. A DEFB line holds up to 16 bytes, so 20 bytes make 16 and 4. Offset 20 is the end
    // of the file: it gives no bytes but is no error. A label moves to the first DEFB, or stands
    // alone when there are no bytes.
    const Case cases[] = {
        {"pic:    incbin \"data/pic.bin\",2,3", "; pic:    incbin \"data/pic.bin\",2,3\npic     DEFB #1A,#27,#34"},
        {"        incbin data/pic.bin,18", "; incbin data/pic.bin,18\n        DEFB #EA,#F7"},
        {"        incbin \"data/pic.bin\"",
         "; incbin \"data/pic.bin\"\n"
         "        DEFB #00,#0D,#1A,#27,#34,#41,#4E,#5B,#68,#75,#82,#8F,#9C,#A9,#B6,#C3\n"
         "        DEFB #D0,#DD,#EA,#F7"},
        {"        binary \"data/pic.bin\",20", "; binary \"data/pic.bin\",20"},
        {"none:   incbin \"empty.bin\"", "; none:   incbin \"empty.bin\"\nnone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        dir_.Write("main.asm", c.line);
        const convert::Result r = Convert("main.asm");
        EXPECT_TRUE(r.AllConverted()) << converttest::LeftReasons(r);
        EXPECT_EQ(Joined(r.lines), c.after);
    }
}

TEST_F(Files, IncbinOfBytesThatAreNotThereIsLeft)
{
    dir_.Write("pic.bin", std::string(10, 'x'));
    dir_.Write("big.bin", std::string(70000, 'x'));
    struct Case {
        const char* line;
        Reason reason;
    };
    // Offset 11 lies past the 10 bytes, and 5 + 6 = 11 asks for one more than there are.
    const Case cases[] = {
        {"        incbin \"pic.bin\",11", Reason::IncbinRange},
        {"        incbin \"pic.bin\",5,6", Reason::IncbinRange},
        {"        incbin \"nothere.bin\"", Reason::FileNotFound},
        {"        incbin \"big.bin\"", Reason::IncbinTooLarge},
        {"        incbin", Reason::Malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        dir_.Write("main.asm", c.line);
        const convert::Result r = Convert("main.asm");
        ASSERT_EQ(r.notes.size(), 1u);
        EXPECT_EQ(r.notes[0].reason, c.reason);
        EXPECT_EQ(Joined(r.lines), std::string(";!! ") + c.line);
    }
    // A part of a large file is fine.
    dir_.Write("main.asm", "        incbin \"big.bin\",65000,2");
    EXPECT_EQ(Joined(Convert("main.asm").lines), "; incbin \"big.bin\",65000,2\n        DEFB #78,#78");
}

TEST_F(Files, NothingAfterEndIsRead)
{
    // Were the INCLUDE after END followed, missing.asm would bring a FileNotFound note. The line
    // gets a plain comment sign, not the ;!! mark, so the conversion counts as complete.
    dir_.Write("main.asm", "        nop\n        end\n        include \"missing.asm\"\n");
    const convert::Result r = Convert("main.asm");
    EXPECT_TRUE(r.AllConverted());
    EXPECT_EQ(Joined(r.lines), "        NOP\n        ; end\n;         include \"missing.asm\"");
}

TEST_F(Files, ASourceThatIsNoTextFileConvertsToNothing)
{
    dir_.Write("game.bin", std::string("\x21\x00\x40\x00\x01", 5));
    std::filesystem::create_directories(dir_.path() / "folder.asm");
    struct Case {
        const char* name;
        convert::ReadFailure failure;
    };
    const Case cases[] = {
        {"missing.asm", convert::ReadFailure::NotFound},
        {"folder.asm", convert::ReadFailure::IsDirectory},
        {"game.bin", convert::ReadFailure::NotText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const convert::Result r = Convert(c.name);
        EXPECT_EQ(r.failure, c.failure);
        EXPECT_TRUE(r.lines.empty());
        // Without this an empty result from an unreadable source could pass for a finished
        // conversion.
        EXPECT_FALSE(r.AllConverted());
    }
}

TEST_F(Files, TheConvertedTextEndsItsLinesAsTheSourceDid)
{
    const struct {
        const char* text;
        const char* end;
    } cases[] = {{"nop\r\nret\r\n", "\r\n"}, {"nop\nret", "\n"}, {"nop\rret\r", "\r"}, {"", "\n"}};
    for (const auto& c : cases) {
        const convert::Result r = convert::ConvertText(c.text, "/nonexistent/x.asm");
        EXPECT_EQ(r.lineEnd, c.end);
        // Text() ends the last line too, even where the source did not, as with the second case;
        // an empty source gives empty text.
        EXPECT_EQ(r.Text(), r.lines.empty() ? "" : std::string("        NOP") + c.end + "        RET" + c.end);
    }
    // A byte order mark is no part of the first line, and the text keeps it.
    const convert::Result marked = convert::ConvertText("\xEF\xBB\xBFstart: nop\n", "/nonexistent/x.asm");
    EXPECT_EQ(marked.lines[0], "start   NOP");
    EXPECT_EQ(marked.Text(), "\xEF\xBB\xBFstart   NOP\n");
}

}  // namespace
