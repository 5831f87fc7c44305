// kovrask-asm --convert run as a user runs it: the converted file, the list, the exit status.
#include "asm_test.h"

namespace {

using ConvertOption = AsmTest;

TEST_F(ConvertOption, WritesTheConvertedFileBesideTheSourceAndTheCodeAssemblesToo) {
    Write("game.asm", "        org 32768\nstart:  ld a,$ff\n        jr start\n");
    const ProcessResult r = Asm({"--convert", (dir / "game.asm").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "Перевод записан в " + (dir / "game-kovrask.txt").string() + "\n");
    // The label loses its colon but still fills eight columns, and the $ of a hexadecimal number
    // becomes #.
    EXPECT_EQ(Read(dir / "game-kovrask.txt"), "        ORG 32768\nstart   LD A,#FF\n        JR start\n");

    const ProcessResult assembled = Asm({(dir / "game-kovrask.txt").string(), "-o", (dir / "game.bin").string()});
    EXPECT_EQ(assembled.exitCode, 0) << assembled.out;
    // JR stands at 32770 and takes two bytes, so its offset counts from 32772: 32768 - 32772 = -4,
    // the byte FC. The converted label still leads to the same address.
    EXPECT_EQ(Read(dir / "game.bin"), std::string("\x3E\xFF\x18\xFC", 4));
}

TEST_F(ConvertOption, ListsWhatItLeftAndExitsOne) {
    Write("demo.z80", "        ld a,ixh\n        nop\n        sll b\n");
    const ProcessResult r = Asm({"--convert", (dir / "demo.z80").string(), "-o", (dir / "out.txt").string()});
    EXPECT_EQ(r.exitCode, 1);
    const std::string source = (dir / "demo.z80").string();
    // The numbers are those of source lines: 1 and 3 are left, 2 is translated, so the closing
    // count is 2.
    EXPECT_EQ(r.out, "Строка 1: " + source + ":1: недокументированный регистр IXH\n"
                     "Строка 3: " + source + ":3: недокументированная команда SLL\n"
                     "Перевод записан в " + (dir / "out.txt").string() + ", не переведено строк: 2\n");
    // A line that is left keeps its text and indent behind ";!! ", which turns it into a comment
    // and keeps the line count of the source.
    EXPECT_EQ(Read(dir / "out.txt"), ";!!         ld a,ixh\n        NOP\n;!!         sll b\n");
}

TEST_F(ConvertOption, NoticesAloneStillExitZero) {
    Write("two.asm", "        org 100\n        nop\n        org 110\n        nop\n");
    const ProcessResult r = Asm({"--convert", (dir / "two.asm").string()});
    EXPECT_EQ(r.exitCode, 0);
    // The first NOP fills address 100, so the next free address is 101 and 110 - 101 = 9 bytes
    // close the gap.
    EXPECT_NE(r.out.find("ORG 110 заменён на DEFS 9, адреса те же"), std::string::npos) << r.out;
}

TEST_F(ConvertOption, CommandErrorsExitTwoAndWriteNothing) {
    // The explicit length matters: the literal begins with a NUL, and without the 3 the string
    // would be empty.
    Write("binary.asm", std::string("\x00\x01\x02", 3));
    Write("good.asm", "        nop\n");
    Write("left.asm", "        ld a,ixh\n        nop\n");  // a line it leaves
    std::filesystem::create_directories(dir / "folder");
    const std::string old = "an older file\n";
    Write("old.txt", old);
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::string d = dir.string();
    const Case cases[] = {
        {{"--convert", d + "/missing.asm"}, "kovrask-asm: " + d + "/missing.asm: No such file or directory\n"},
        {{"--convert", d + "/binary.asm", "-o", d + "/old.txt"},
         "kovrask-asm: " + d + "/binary.asm: not a text file (it holds NUL bytes)\n"},
        {{"--convert", d + "/folder"}, "kovrask-asm: " + d + "/folder: Is a directory\n"},
        {{"--convert", d + "/good.asm", "-o", d + "/no/such/dir/out.txt"},
         "kovrask-asm: " + d + "/no/such/dir/out.txt: No such file or directory\n"},
        // What was left is listed only once the output is written.
        {{"--convert", d + "/left.asm", "-o", d + "/no/such/dir/out.txt"},
         "kovrask-asm: " + d + "/no/such/dir/out.txt: No such file or directory\n"},
        {{"--convert", d + "/left.asm", "-o", "/dev/full"}, "kovrask-asm: /dev/full: No space left on device\n"},
        {{"--convert", d + "/good.asm", "-o", d + "/good.asm"},
         "kovrask-asm: " + d + "/good.asm: is the source itself; name another output with -o\n"},
        {{"--convert"}, "kovrask-asm: option --convert needs a source file (try --help)\n"},
        {{"--convert", d + "/good.asm", "--tap", "x.tap"}, "kovrask-asm: --convert takes only -o OUT, not --tap (try --help)\n"},
    };
    for (const Case& c : cases) {
        std::string command;
        for (const std::string& a : c.args) command += " " + a;
        SCOPED_TRACE(command);
        const ProcessResult r = Asm(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    // The refused binary source had this file as its -o target, so its old text shows that the
    // target was not emptied before the source was checked.
    EXPECT_EQ(Read(dir / "old.txt"), old);
    EXPECT_EQ(Read(dir / "good.asm"), "        nop\n");
    // A failed command must not leave a file under the default name either, whether or not -o was
    // given.
    EXPECT_FALSE(std::filesystem::exists(dir / "binary-kovrask.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing-kovrask.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "left-kovrask.txt"));
}

// The converted text once went over a file that the source includes, and its text was lost.
TEST_F(ConvertOption, AnOutputThatTheSourceReadsIsRefused) {
    Write("main.asm", "        include \"sub/a.asm\"\n        incbin \"font.bin\"\n");
    std::filesystem::create_directories(dir / "sub");
    Write("sub/a.asm", "        nop\n");
    Write("font.bin", std::string("\x01\x02", 2));
    // A second name for the same file, which the source never mentions. Comparing names would miss
    // it; the refusal has to rest on which file the name leads to.
    std::filesystem::create_hard_link(dir / "font.bin", dir / "font-too.bin");
    const std::string reads = ": is a file the source reads (INCLUDE, INCBIN); name another output with -o\n";
    for (const std::string output : {"sub/a.asm", "font.bin", "font-too.bin"}) {
        SCOPED_TRACE(output);
        const ProcessResult r = Asm({"--convert", (dir / "main.asm").string(), "-o", (dir / output).string()});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "kovrask-asm: " + (dir / output).string() + reads);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(Read(dir / "sub/a.asm"), "        nop\n");
    EXPECT_EQ(Read(dir / "font.bin"), std::string("\x01\x02", 2));
    // This has to come before the next run, which has no -o and so writes that very file.
    EXPECT_FALSE(std::filesystem::exists(dir / "main-kovrask.txt"));
    // The same source converts once the output is a file it does not read, so the includes
    // themselves were not what was refused.
    const ProcessResult r = Asm({"--convert", (dir / "main.asm").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST_F(ConvertOption, HelpNamesTheOption) {
    const ProcessResult r = Asm({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("--convert SOURCE"), std::string::npos);
}

}  // namespace
