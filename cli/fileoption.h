// The file names that kovrask-asm's options take.
#pragma once

#include <string>

// Why value cannot be the file that option takes ("a file name", "a source file"), or "" when
// it can: an empty name, or another option taken for one (-o --tap), since a value that
// starts with - is an option unless it is - alone, standard output.
std::string FileNameFault(const std::string& option, const std::string& value, const std::string& takes = "a file name");

// Takes value for the output that option names into file: "" when taken, else the reason
// (FileNameFault's, or the option given before: each output goes to one file).
std::string TakeOutputFile(const std::string& option, const std::string& value, std::string& file);
