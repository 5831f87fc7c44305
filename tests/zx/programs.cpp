// The test programs, and compiling them the way kovrask-asm does.
#include "programs.h"

#include "source.h"
#include "zxcompiler.h"

namespace spectrum::test {

// Supplies assembly programs as lines of text, whose addresses and colours are filled in from the
// arguments, and compiles such lines into an image; a failed compilation ends before the image is
// built, with an error text even when the compiler left no message.
bool CompileImage(const std::vector<std::string>& lines, ProgramImage& image, std::string& error) {
    LineList source(lines);
    MessageLog messages;
    ZXCompiler compiler;
    if (!compiler.Compile(source, messages)) {
        error = messages.lines.empty() ? "no message" : messages.lines.back();
        return false;
    }
    return BuildProgramImage(compiler, source, image, error);
}

// The 0 after the text ends the loop through OR A and RET Z. START lies at origin + text length +
// 1: "HELLO" at 32768 gives 32774.
std::vector<std::string> PrintingProgram(int origin, const std::string& text) {
    return {
        "; prints a text on the upper screen, back to BASIC",
        "        ORG " + std::to_string(origin),
        "TEXT    DEFM \"" + text + "\"",
        "        DEFB 0",
        "START   LD A,2",
        "        CALL 5633       ; CHAN-OPEN: stream 2 is the upper screen",
        "        LD HL,TEXT",
        "NEXT    LD A,(HL)",
        "        OR A",
        "        RET Z",
        "        RST 16",
        "        INC HL",
        "        JR NEXT",
        "        ENT START",
    };
}

// LDIR copies each cell from the one before it, so the first store spreads over 1 + 767 = 768
// cells. Paper 1 gives 1 * 8 + 1 = 9.
std::vector<std::string> FillingProgram(int origin, int paper, int border) {
    return {
        "; fills the screen with one colour and sets the border, then waits",
        "        ORG " + std::to_string(origin),
        "        LD A," + std::to_string(border),
        "        OUT (254),A",
        "        LD HL,22528     ; the attributes: 24 rows of 32 cells",
        "        LD DE,22529",
        "        LD BC,767",
        "        LD (HL)," + std::to_string(paper * 8 + paper),
        "        LDIR",
        "WAIT    HALT",
        "        JR WAIT",
    };
}

}  // namespace spectrum::test
