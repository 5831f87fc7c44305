// Small routines assembled by kovrask-asm and run in an emulated Z80 (libz80ex).
#include <gtest/gtest.h>

#include <z80ex/z80ex.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs small assembly programs end to end. Assemble starts the command-line assembler as a child
// process and returns the bytes it wrote, Machine copies them to 0x8000 and steps an emulated Z80
// until HALT, and the test then compares memory, registers or logged port writes with worked-out
// results. RUN_PROGRAM joins the two halves and ends the test if either fails. A test must fill
// the machine's port inputs before RUN_PROGRAM, because the program has finished by the time the
// macro returns.
constexpr uint16_t kLoadAddress = 0x8000;  // every program starts with ORG 32768
// Counts calls to z80ex_step, not T-states.
constexpr long kStepLimit = 1000000;        // far beyond any of them; a runaway program fails

// 64K of memory, ports that answer by their low byte, and a log of every port write.
class Machine {
public:
    // The emulator keeps this object's address as the user data of its callbacks, so the machine
    // must stay where it was built; that is why copying is deleted below, which also rules out
    // implicit moves.
    Machine()
    {
        cpu_ = z80ex_create(ReadMemory, this, WriteMemory, this, ReadPort, this, WritePort, this,
                            ReadInterruptVector, this);
    }
    ~Machine() { z80ex_destroy(cpu_); }
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Loads the code at kLoadAddress and runs it from there until HALT.
    bool Run(const std::string& code)
    {
        // There is room for 65536 - 32768 = 32768 bytes. Longer code would run past the end of the
        // array, so it is refused with the same false that a program without HALT gives.
        if (code.size() > memory.size() - kLoadAddress)
            return false;
        std::copy(code.begin(), code.end(), memory.begin() + kLoadAddress);
        // The reset comes before the registers are set, because it would overwrite PC and SP. It
        // leaves memory alone.
        z80ex_reset(cpu_);
        z80ex_set_reg(cpu_, regPC, kLoadAddress);
        // The stack grows down from here: the first push writes 0xFEFF and 0xFEFE. Tests compare
        // SP with this value to see that pushes and pops balance.
        z80ex_set_reg(cpu_, regSP, 0xFF00);
        for (long step = 0; step < kStepLimit; ++step) {
            // Tested before stepping, so nothing more runs once HALT has executed and the
            // registers stay as the program left them.
            if (z80ex_doing_halt(cpu_))
                return true;
            z80ex_step(cpu_);
        }
        return false;
    }

    uint16_t Reg(Z80_REG_T r) const { return z80ex_get_reg(cpu_, r); }
    // Low byte first, as the Z80 stores words: 0x34 then 0x12 gives 0x1234. The cast wraps the
    // second address, so a word at 0xFFFF takes its high byte from address 0.
    uint16_t Word(uint16_t address) const { return memory[address] | memory[uint16_t(address + 1)] << 8; }

    // Starts as zeros, so a cell expected to be 0 also shows that no stray write reached it.
    std::array<uint8_t, 65536> memory{};
    std::map<uint8_t, uint8_t> inputs;                   // port low byte -> value read
    // The whole 16-bit port is kept because the Z80 also drives the upper address lines during
    // OUT.
    std::vector<std::pair<uint16_t, uint8_t>> outputs;  // (port, value) in order

private:
    static Machine& Self(void* data) { return *static_cast<Machine*>(data); }
    static Z80EX_BYTE ReadMemory(Z80EX_CONTEXT*, Z80EX_WORD a, int, void* d) { return Self(d).memory[a]; }
    static void WriteMemory(Z80EX_CONTEXT*, Z80EX_WORD a, Z80EX_BYTE v, void* d) { Self(d).memory[a] = v; }
    static Z80EX_BYTE ReadPort(Z80EX_CONTEXT*, Z80EX_WORD port, void* d)
    {
        const auto& in = Self(d).inputs;
        // The cast drops the high byte, so a read of port 0x421F finds the entry for 0x1F. A port
        // without an entry reads 0xFF.
        const auto it = in.find(static_cast<uint8_t>(port));
        return it == in.end() ? 0xFF : it->second;
    }
    static void WritePort(Z80EX_CONTEXT*, Z80EX_WORD port, Z80EX_BYTE v, void* d)
    {
        Self(d).outputs.emplace_back(port, v);
    }
    // Run raises no interrupt; the callback completes the set that z80ex_create takes.
    static Z80EX_BYTE ReadInterruptVector(Z80EX_CONTEXT*, void*) { return 0xFF; }

    Z80EX_CONTEXT* cpu_;
};

// Assembles a program of the programs folder with the real command-line assembler.
std::string Assemble(const std::string& name)
{
    // The process id keeps test programs running at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("kovrask-run-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path out = dir / (name + ".zx-code");
    const fs::path log = dir / (name + ".log");
    const std::string source = std::string(KOVRASK_PROGRAMS_DIR) + "/" + name;
    const std::string command = "'" + std::string(KOVRASK_ASM) + "' '" + source + "' -o '" +
                                out.string() + "' > '" + log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    // Both files are read before the folder is removed. If the assembler wrote no output, the
    // stream fails to open and code stays empty, which the check below reports.
    std::ifstream logFile(log);
    const std::string messages{std::istreambuf_iterator<char>(logFile), {}};
    std::ifstream codeFile(out, std::ios::binary);
    std::string code{std::istreambuf_iterator<char>(codeFile), {}};
    fs::remove_all(dir);
    // EXPECT is used because ASSERT cannot return from a function that yields a value. RUN_PROGRAM
    // turns these failures into a stop through HasFailure.
    EXPECT_EQ(status, 0) << name << ":\n" << messages;
    EXPECT_FALSE(code.empty()) << name;
    return code;
}

// Assembles and runs a program; the test stops when either fails.
#define RUN_PROGRAM(machine, name)                                   \
    do {                                                             \
        const std::string code = Assemble(name);                     \
        ASSERT_FALSE(::testing::Test::HasFailure());                 \
        ASSERT_TRUE((machine).Run(code)) << name << " did not halt"; \
    } while (0)

// This lies 4096 bytes above the load address, so longer code would overlap the results.
constexpr uint16_t kOut = 0x9000;  // where the programs leave their results

TEST(Programs, MultiplyByShiftsAndAdds)
{
    Machine m;
    RUN_PROGRAM(m, "multiply.txt");
    // 123 * 45 is 5535, which needs both bytes of the word.
    EXPECT_EQ(m.Word(kOut), 123 * 45);
    EXPECT_EQ(m.Word(kOut + 2), 12340);
    EXPECT_EQ(m.Reg(regHL), 12340);
    EXPECT_EQ(m.Reg(regSP), 0xFF00);
}

TEST(Programs, BlockMovesWithLdirAndLddr)
{
    Machine m;
    RUN_PROGRAM(m, "blockcopy.txt");
    const std::string text = "Hello, Z80";
    // The copy, moved up by two: its first two bytes are what LDDR left behind.
    EXPECT_EQ(std::string(m.memory.begin() + kOut + 2, m.memory.begin() + kOut + 2 + text.size()), text);
    // LDDR copies from the top down, so moving text up by two reads each source byte before it is
    // overwritten. The two lowest bytes are no part of the destination and keep the old start of
    // the text.
    EXPECT_EQ(std::string(m.memory.begin() + kOut, m.memory.begin() + kOut + 2), "He");
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.memory[0x9100 + i], 0xAA) << i;
    // One past the 16 filled bytes: a count one too high would change it.
    EXPECT_EQ(m.memory[0x9110], 0);
    EXPECT_EQ(m.Reg(regBC), 0);
}

TEST(Programs, CountingLoopsWithDjnz)
{
    Machine m;
    RUN_PROGRAM(m, "djnz.txt");
    // 55 is the sum of 1 to 10.
    EXPECT_EQ(m.memory[kOut], 55);
    EXPECT_EQ(m.Word(kOut + 1), 1000);
    EXPECT_EQ(m.Word(kOut + 3), 256);
}

TEST(Programs, CallsAndReturnsThroughTheStack)
{
    Machine m;
    RUN_PROGRAM(m, "stack.txt");
    EXPECT_EQ(m.Word(kOut), 0x1234);
    EXPECT_EQ(m.Word(kOut + 2), 0x5678);
    EXPECT_EQ(m.Word(kOut + 4), 15);
    // The stack pointer Run set, stored as a word by the program itself.
    EXPECT_EQ(m.Word(kOut + 6), 0xFF00);
    EXPECT_EQ(m.memory[kOut + 8], 0);
    EXPECT_EQ(m.memory[kOut + 9], 1);
    EXPECT_EQ(m.memory[kOut + 10], 255);
    EXPECT_EQ(m.memory[kOut + 11], 42);
    EXPECT_EQ(m.memory[kOut + 12], 0x5A);
    EXPECT_EQ(m.memory[kOut + 13], 0);
}

TEST(Programs, BitTestsSetsRotatesAndShifts)
{
    Machine m;
    RUN_PROGRAM(m, "bits.txt");
    // The marker is checked apart from the results, so a wrong branch gets its own message.
    EXPECT_EQ(m.memory[kOut + 15], 0xAA) << "a bit test took the wrong branch";
    const uint8_t expected[] = {5, 0xC0, 0x08, 0x01, 0x03, 0xC0, 0xC0, 0x02, 0x81, 0x82, 0x41, 0x1E};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(m.memory[kOut + i], expected[i]) << "byte " << i;
}

TEST(Programs, IndexedTableAccess)
{
    Machine m;
    RUN_PROGRAM(m, "table.txt");
    EXPECT_EQ(m.Word(kOut), 10000);
    EXPECT_EQ(m.Word(kOut + 2), 3000);
    // The address comes from the program, so the test need not know where the table was assembled.
    // Keys lie three bytes apart, and IY has already moved past the found record: its key is at iy
    // - 3, its neighbours at iy - 6 and iy.
    const uint16_t iy = m.Word(kOut + 4);
    EXPECT_EQ(iy, m.Reg(regIY));
    EXPECT_EQ(m.memory[iy - 3], 0xFF);   // the found record's key, overwritten
    EXPECT_EQ(m.memory[iy], 40);         // the record after it untouched
    EXPECT_EQ(m.memory[iy - 6], 20);
}

TEST(Programs, RelativeJumpsBothWays)
{
    Machine m;
    RUN_PROGRAM(m, "jumps.txt");
    // One number per step in the order reached; a skipped or repeated jump shifts the rest.
    const uint8_t path[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 11, 11};
    for (size_t i = 0; i < std::size(path); ++i)
        EXPECT_EQ(m.memory[kOut + i], path[i]) << "step " << i;
    EXPECT_EQ(m.memory[kOut + 15], 0) << "a jump went the wrong way";
}

TEST(Programs, PortsInAndOut)
{
    Machine m;
    // Port 0xFA must be listed: the default 0xFF would not set the zero flag that the last check
    // needs.
    m.inputs = {{0x1F, 0x37}, {0xFB, 0xC3}, {0xFA, 0x00}};
    RUN_PROGRAM(m, "io.txt");
    const std::vector<std::pair<uint16_t, uint8_t>> written = {
        {0x42FE, 0x42}, {0x7FFE, 0x99}, {0x4241, 0x42}};
    // Comparing whole vectors checks the order, the high port bytes and that no further write took
    // place.
    EXPECT_EQ(m.outputs, written);
    EXPECT_EQ(m.memory[kOut], 0x37);
    EXPECT_EQ(m.memory[kOut + 1], 0xC3);
    EXPECT_EQ(m.memory[kOut + 2], 1) << "IN (HL),(C) did not set the zero flag";
}

}  // namespace
