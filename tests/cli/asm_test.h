// A fixture for running kovrask-asm in a folder of its own, one per test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_process.h"

class AsmTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("kovrask-asm-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // A file in the test's folder holding exactly these bytes.
    std::filesystem::path Write(const std::string& name, const std::string& bytes) {
        const std::filesystem::path p = dir / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    static std::string Read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static ProcessResult Asm(std::vector<std::string> args, const ProcessSetup& setup = {}) {
        args.insert(args.begin(), KOVRASK_ASM);
        return RunProcess(args, setup);
    }

    std::filesystem::path dir;
};

// A program of one byte with its entry: what most command tests assemble.
inline const char* const kOneByteProgram =
    "        ORG 32768\n"
    "START   RET\n"
    "        ENT START\n";

// The same, run from inside its folder, so that a file named after an option, or any stray
// file, shows among Files(); s.txt holds the program the test names.
class FolderAsmTest : public AsmTest {
protected:
    explicit FolderAsmTest(const char* program = kOneByteProgram) : program(program) {}
    void SetUp() override {
        AsmTest::SetUp();
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        Write("s.txt", program);
    }
    void TearDown() override {
        std::filesystem::current_path(previous);
        // Folders a test made unwritable are emptied too.
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) ::chmod(e.path().c_str(), 0755);
        AsmTest::TearDown();
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string Joined(const std::vector<std::string>& args) {
        std::string command;
        for (const std::string& a : args) command += " " + a;
        return command;
    }

private:
    const char* program;
    std::filesystem::path previous;
};
