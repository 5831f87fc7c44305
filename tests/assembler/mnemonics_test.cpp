// Mnemonic lookup: every name found, nothing else.
#include <gtest/gtest.h>

#include "mnemonics.h"

namespace {

// Checks that the name of each mnemonic numbered from 1 to kMnemonicCount looks up as that
// mnemonic.
TEST(MnemonicsTest, EveryNameIsFoundAsItself) {
    for (int i = 1; i <= kMnemonicCount; ++i) {
        const auto m = static_cast<Mnemonic>(i);
        EXPECT_EQ(LookupMnemonic(MnemonicName(m)), m) << MnemonicName(m);
    }
}

TEST(MnemonicsTest, NearMissesAreUnknown) {
    // Case and length both count: nop is unknown, and so is NOP with a NUL byte after it.
    const std::string misses[] = {"", "nop", "Nop", "NO", "NOPS", "LDIRX", "L", "JMP", "MOV", "DEF",
                                  std::string("NOP\0", 4), std::string("\0NOP", 4), "EQU:", "LD ", "ORG\t", "\xCC\xCE\xC2"};
    for (const auto& text : misses) EXPECT_EQ(LookupMnemonic(text), Mnemonic::Unknown) << text;
}

}  // namespace
