// kovrask-asm --convert: a source of another assembler rewritten as a Kovrask source.
#pragma once

#include <string>
#include <vector>

// Help lines for the option.
extern const char* const kConvertUsage;

// Whether the arguments ask for a conversion rather than an assembly.
bool IsConvertCommand(const std::vector<std::string>& args);

// Converts SOURCE into OUT (default: SOURCE's name with -kovrask.txt), prints what was left
// and the notes; exit status 0 all converted, 1 something left, 2 the command could not run.
int RunConvert(const std::vector<std::string>& args);

// The default name of the converted file: game.asm gives game-kovrask.txt.
std::string DefaultConvertedName(const std::string& source);
