// Files written whole through a temporary file, and read back as bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "codefile.h"

namespace fs = std::filesystem;

namespace {

// Gives each test an empty folder of its own and removes it afterwards. Several tests count the
// folder's entries to prove that no temporary file is left, so nothing else may be written there.
class CodeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number keeps test processes running at once out of each other's folder.
        dir = fs::temp_directory_path() / ("kovrask-codefile-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        // A test that stops while the folder is read-only would otherwise leave one whose files
        // cannot be deleted.
        chmod(dir.c_str(), 0755);
        fs::remove_all(dir);
    }
    std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        // Stream buffer iterators skip no white space, so the bytes come back exactly. A missing
        // file reads as an empty string.
        return {std::istreambuf_iterator<char>(in), {}};
    }
    fs::path dir;
};

TEST_F(CodeFileTest, WritesExactlyTheBytesOverALongerFile) {
    const fs::path p = dir / "out.zx-code";
    // The old content is longer than the new, so a write that failed to shorten the file would
    // leave x's at its end.
    std::ofstream(p) << std::string(100, 'x');
    const std::vector<uint8_t> code = {10, 13, 0, 255, 26};
    std::string error;
    ASSERT_TRUE(WriteCodeFile(p.string(), code, 5, error)) << error;
    // The explicit length is needed because the text contains a zero byte.
    EXPECT_EQ(Read(p), std::string("\n\r\0\xFF\x1A", 5));
    // The length argument decides, not the size of the vector: only 2 of the 5 bytes are to be
    // written.
    ASSERT_TRUE(WriteCodeFile(p.string(), code, 2, error));
    EXPECT_EQ(fs::file_size(p), 2u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no temporary left";
}

TEST_F(CodeFileTest, AFailedWriteLeavesTheOldFileAndSaysWhy) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    const fs::path p = dir / "keep.zx-code";
    std::ofstream(p) << "old";
    // Without write permission on the folder no temporary file can be created in it, though the
    // old file itself stays writable.
    chmod(dir.c_str(), 0555);
    std::string error;
    EXPECT_FALSE(WriteCodeFile(p.string(), {1, 2}, 2, error));
    EXPECT_FALSE(error.empty());
    chmod(dir.c_str(), 0755);
    EXPECT_EQ(Read(p), "old");
}

TEST_F(CodeFileTest, AFolderInTheWayIsAnErrorAndStaysWhole) {
    const fs::path p = dir / "taken";
    // The folder is given content so that it cannot be replaced as an empty one might be.
    fs::create_directories(p / "inside");
    std::string error;
    EXPECT_FALSE(WriteCodeFile(p.string(), {1}, 1, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(p / "inside"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no temporary left";
}

TEST_F(CodeFileTest, AMissingFolderIsAnErrorNotACrash) {
    std::string error;
    EXPECT_FALSE(WriteFileAtomically((dir / "no" / "such" / "file").string(), "x", error));
    // The system's own wording is expected in the error, not just any text.
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

TEST_F(CodeFileTest, ReadsBytesAndRefusesFoldersAndMissingFiles) {
    const fs::path p = dir / "src.txt";
    std::ofstream(p, std::ios::binary) << std::string("A\0\r\n\xC0", 5);
    std::string bytes, error;
    ASSERT_TRUE(ReadFileBytes(p.string(), bytes, error));
    // Zero, CR, LF and a byte above 127 must all pass through unchanged.
    EXPECT_EQ(bytes, std::string("A\0\r\n\xC0", 5));
    EXPECT_FALSE(ReadFileBytes((dir / "missing").string(), bytes, error));
    EXPECT_FALSE(ReadFileBytes(dir.string(), bytes, error));
    EXPECT_EQ(error, "Is a directory");
}

TEST_F(CodeFileTest, ReplacingAFileKeepsItsModeAndEveryNameAndLinkSeesTheNewCode) {
    const fs::path p = dir / "out.zx-code";
    std::ofstream(p) << "old";
    // A mode that a newly created file would not usually get, so keeping it has to be deliberate.
    chmod(p.c_str(), 0640);
    // Renaming a new file over p would leave this second name with the old bytes, so the test
    // demands that the existing file itself receives the code.
    fs::create_hard_link(p, dir / "other-name");
    std::ofstream(dir / "target") << "target";
    fs::create_symlink(dir / "target", dir / "link.zx-code");
    const std::vector<uint8_t> code = {1, 2, 3};
    std::string error;
    ASSERT_TRUE(WriteCodeFile(p.string(), code, 3, error)) << error;
    ASSERT_TRUE(WriteCodeFile((dir / "link.zx-code").string(), code, 2, error)) << error;
    EXPECT_EQ(Read(p), std::string("\1\2\3"));
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms(0640));
    EXPECT_EQ(Read(dir / "other-name"), std::string("\1\2\3")) << "the other name keeps the file";
    EXPECT_TRUE(fs::is_symlink(dir / "link.zx-code")) << "a link is followed";
    EXPECT_EQ(Read(dir / "target"), std::string("\1\2"));
    // The four are the output, its other name, the link and the link's target.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 4) << "no temporary left";
}

TEST_F(CodeFileTest, MapsRegularFilesWithZerosPastTheEndAndLeavesTheRestToReading) {
    // Sizes that end inside a page, at its last bytes and exactly on its end.
    for (const size_t size : {size_t{1}, size_t{4090}, size_t{4096}, size_t{8192 + 17}}) {
        const fs::path p = dir / ("mapped-" + std::to_string(size));
        std::string text(size, 'N');
        text.back() = '\n';
        std::ofstream(p, std::ios::binary) << text;
        MappedFile mapped;
        // The second argument is the largest size accepted, as the refusal of 100 bytes against 99
        // below shows; the third is how many zero bytes must be readable past the end.
        ASSERT_TRUE(mapped.Map(p.string(), 1 << 20, 16)) << size;
        ASSERT_EQ(mapped.Bytes(), text);
        // With 4,096-byte pages, size 4,090 leaves only 6 bytes in its page and 4,096 leaves none,
        // so these zeros must come from beyond the file's last page.
        for (size_t k = 0; k < 16; ++k) EXPECT_EQ(mapped.Bytes().data()[size + k], '\0') << size << " +" << k;
    }
    std::ofstream(dir / "empty").close();
    std::ofstream(dir / "large") << std::string(100, 'x');
    MappedFile mapped;
    EXPECT_FALSE(mapped.Map((dir / "empty").string(), 1 << 20, 16));
    EXPECT_FALSE(mapped.Map((dir / "large").string(), 99, 16));
    EXPECT_FALSE(mapped.Map((dir / "missing").string(), 1 << 20, 16));
    EXPECT_FALSE(mapped.Map(dir.string(), 1 << 20, 16));
    // A device opens and reads without error but is not a regular file, so it must be refused too.
    EXPECT_FALSE(mapped.Map("/dev/zero", 1 << 20, 16));
}

}  // namespace
