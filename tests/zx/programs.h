// Test programs in assembly source, compiled into program images.
#pragma once

#include <string>
#include <vector>

#include "programimage.h"

namespace spectrum::test {

// Compiles the lines; false with the last message or the image's error.
bool CompileImage(const std::vector<std::string>& lines, ProgramImage& image, std::string& error);

// Prints TEXT on the upper screen with RST 16 and returns to BASIC; the text lies at
// ORIGIN, the code after it, and an ENT names the code's first line. 15 bytes of code.
std::vector<std::string> PrintingProgram(int origin, const std::string& text);

// Fills the screen's attributes with one colour (paper PAPER, ink PAPER too), sets the
// border, then waits in a loop of HALTs for ever.
std::vector<std::string> FillingProgram(int origin, int paper, int border);

}  // namespace spectrum::test
