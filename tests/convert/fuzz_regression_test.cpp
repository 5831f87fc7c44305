// What the converter's fuzz target found, each source checked by the target's own rules.
#include <gtest/gtest.h>

#include "convert_property.h"

namespace {

TEST(ConvertFuzzRegressionTest, FoundSourcesKeepTheRules) {
    const struct {
        const char* what;
        const char* text;
        bool allConverted;
    } cases[] = {
        // A line marked as left by an earlier conversion, hidden by END or by an IF not
        // taken: the second conversion, where END and IF are comments, listed it alone.
        {"a left line after END", " nop\n end\n ;!! defw 1\n", false},
        {"a left line in an IF not taken", " nop\n if 0\n;!! defw 1\n endif\n", false},
        {"a comment after END", " nop\n end\n ; defw 1\n", true},
        // A name defined by an EQU and again: the first conversion let it pass, the second,
        // where EQU $ is a label line, listed the label twice.
        {"EQU $ and a label of the same name", "X equ $\nX: ds 255\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        convert::Result once, twice;
        const char* fault = convertfuzz::ConvertFault(c.text, KOVRASK_CONVERT_ORACLE "/fuzz-input.asm", once, twice);
        EXPECT_EQ(std::string(fault ? fault : ""), "");
        EXPECT_EQ(once.AllConverted(), c.allConverted);
    }
}

}  // namespace
