// Fuzz target: a source of another assembler through the converter, its result converted again and compiled.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "convert_property.h"

#ifndef KOVRASK_CONVERT_ORACLE
#error KOVRASK_CONVERT_ORACLE names the folder of the converter's oracle sources
#endif

// The input is read as a file beside the oracle sources, so its INCLUDE and INCBIN lines can
// name their parts; the name itself is no file there.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (convertfuzz::NamesASystemFile(text)) return 0;
    convert::Result once, twice;
    const char* fault = convertfuzz::ConvertFault(text, KOVRASK_CONVERT_ORACLE "/fuzz-input.asm", once, twice);
    if (fault == nullptr) return 0;
    std::fprintf(stderr, "convert_fuzzer: %s\n", fault);
    for (const convert::Result* r : {&once, &twice})
        for (const convert::Note& n : r->notes) std::fprintf(stderr, "  %s\n", convert::NoteText(n).c_str());
    std::abort();
}
