// Key names and the --keys plan: what a plan holds, frame by frame, and every bad plan refused.
#include <gtest/gtest.h>

#include "keyboard.h"

namespace spectrum {
namespace {

// Each pair is {half-row, bit}. The vectors are compared whole, so the order counts: LEFT must
// give CAPS SHIFT first, then {3, 4}, the key of "5". A name that is no key gives an empty vector,
// not an error.
TEST(KeyboardTest, NamesGiveTheirKeys) {
    struct Case {
        const char* name;
        std::vector<SpectrumKey> keys;
    } const cases[] = {
        {"a", {{1, 0}}},
        {"Q", {{2, 0}}},
        {"0", {{4, 0}}},
        {"5", {{3, 4}}},
        {"b", {{7, 4}}},
        {"enter", {kEnter}},
        {" SPACE ", {kSpace}},
        {"caps shift", {kCapsShift}},
        {"SS", {kSymbolShift}},
        {"LEFT", {kCapsShift, {3, 4}}},
        {"right", {kCapsShift, {4, 2}}},
        {"DELETE", {kCapsShift, {4, 0}}},
        {"BREAK", {kCapsShift, kSpace}},
        {"", {}},
        {"AB", {}},
        {"!", {}},
        {" ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeysNamed(c.name), c.keys);
    }
}

TEST(KeyboardTest, PlanHoldsKeysOverTheirFrames) {
    std::vector<KeyHold> plan;
    std::string error;
    // The entries are out of frame order and one has a space after its comma; a lone frame such as
    // @15 gives first and last the same value.
    ASSERT_TRUE(ParseKeyPlan("SPACE@10-20, caps+5@15,Q@0", plan, error)) << error;
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_EQ(plan[1].keys, (std::vector<SpectrumKey>{kCapsShift, {3, 4}}));
    EXPECT_EQ(plan[1].first, 15);
    EXPECT_EQ(plan[1].last, 15);

    // What the machine's port shows in each frame, half-rows 7 (SPACE), 0 (CAPS), 3 (5), 2 (Q).
    Machine machine(std::vector<uint8_t>(kRomSize, 0));
    const auto held = [&](SpectrumKey key) {
        // IN A,(254) with the half-row's line low, run at 32768.
        machine.Poke(32768, 0xDB);
        machine.Poke(32769, 0xFE);
        CpuState cpu = machine.State();
        cpu.pc = 32768;
        // IN A,(254) puts A on the upper half of the port address, so the one zero bit in A
        // selects the half-row: for half-row 3, FFh ^ 08h = F7h, which reads port F7FEh.
        cpu.af = static_cast<uint16_t>((0xFF ^ (1 << key.halfRow)) << 8);
        machine.SetState(cpu);
        machine.StepInstruction();
        // A held key reads as 0, hence the negation.
        return !((machine.State().af >> 8) & (1 << key.bit));
    };
    // The frames lie on both sides of each edge: 9 and 10, 20 and 21 show that the first and last
    // frames both belong to the hold.
    struct Frame {
        long frame;
        bool space, caps, five, q;
    } const frames[] = {
        {0, false, false, false, true}, {1, false, false, false, false}, {9, false, false, false, false},
        {10, true, false, false, false}, {15, true, true, true, false},  {20, true, false, false, false},
        {21, false, false, false, false},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.frame);
        // The same machine serves all the frames, so keys down in one frame must be released by a
        // later call: Q at frame 1, SPACE at 21.
        ApplyKeyPlan(plan, f.frame, machine);
        EXPECT_EQ(held(kSpace), f.space);
        EXPECT_EQ(held(kCapsShift), f.caps);
        EXPECT_EQ(held({3, 4}), f.five);
        EXPECT_EQ(held({2, 0}), f.q);
    }
}

TEST(KeyboardTest, BadPlansAreRefused) {
    struct Case {
        const char* plan;
        const char* message;
    } const cases[] = {
        {"", "an empty entry"},
        {"SPACE@1,", "an empty entry"},
        {"SPACE", "\"SPACE\" has no @ and frames"},
        {"SPCE@1", "\"SPCE@1\": \"SPCE\" is not a Spectrum key"},
        {"CAPS+@1", "\"CAPS+@1\": \"\" is not a Spectrum key"},
        {"A@", "\"A@\": the frames after @"},
        {"A@x", "\"A@x\": the frames after @"},
        {"A@-3", "\"A@-3\": the frames after @"},
        {"A@1-", "\"A@1-\": the frames after @"},
        {"A@1-2-3", "\"A@1-2-3\": the frames after @"},
        {"A@12345678901", "\"A@12345678901\": the frames after @"},
        {"A@20-10", "\"A@20-10\": the frames end before they begin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plan);
        std::vector<KeyHold> plan;
        std::string error;
        EXPECT_FALSE(ParseKeyPlan(c.plan, plan, error));
        // rfind from position 0 can match only at the start, so the table needs just the beginning
        // of each message.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

}  // namespace
}  // namespace spectrum
