// The file names that kovrask-asm's options take.
#include "fileoption.h"

std::string FileNameFault(const std::string& option, const std::string& value, const std::string& takes) {
    if (value.empty()) return "empty file name for " + option;
    if (value[0] == '-' && value != "-")
        return "option " + option + " takes " + takes + ", not " + value + ": write ./" + value +
               " for a file of that name";
    return {};
}

std::string TakeOutputFile(const std::string& option, const std::string& value, std::string& file) {
    if (std::string fault = FileNameFault(option, value); !fault.empty()) return fault;
    // A second one once took the first one's place without a word.
    if (!file.empty()) return "option " + option + " given twice: " + file + " and " + value;
    file = value;
    return {};
}
