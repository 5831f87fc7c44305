// A fixture for running kovrask-asm in a folder of its own, one per test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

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
