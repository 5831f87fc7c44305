// The symbol file: every label with its value, as EQU lines that Kovrask assembles.
#pragma once

#include <string>

#include "zxcompiler.h"

// After a successful Compile: a line "NAME EQU #8000" for every label (the first line of
// a label written twice; not an EQU left without a value), sorted by value and then by
// line. A value outside 0 to 65535 is written as a sum of such numbers ("#FFFF+#1171",
// "-#0005"), so that the file assembles to the same values.
std::string SymbolFile(const ZXCompiler& compiler);

// The value as an expression of numbers from 0 to #FFFF that Evaluate turns back into it.
std::string ValueExpression(int64_t value);
