/*
 * Tests replaceHostFile, which writes a target through a temporary file and returns an empty
 * string on success or a non-empty reason on failure. The bytes must land in the target and the
 * temporary must be gone afterwards. On failure, whatever stands in the way is left untouched.
 */
#include "platform/core/hostfile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace px {
namespace {

// Reads the whole file as raw bytes, so contents compare exactly.
std::string readHostFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class HostFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel test processes apart, and removing first clears any leftover
    // from an earlier run.
    dir_ = std::filesystem::temp_directory_path() / ("hostfile-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(HostFileTest, NewAndOldFilesTakeTheBytesAndNoTemporaryFileStays) {
  const auto target = dir_ / "LIST.TXT";
  const auto temp = dir_ / "LIST.$$$";
  EXPECT_EQ(replaceHostFile(target, temp, "first"), "");
  EXPECT_EQ(readHostFile(target), "first");
  EXPECT_EQ(replaceHostFile(target, temp, "second, longer"), "");
  EXPECT_EQ(readHostFile(target), "second, longer");
  EXPECT_FALSE(std::filesystem::exists(temp));
}

// What stands in the way is left as it was: the target keeps its bytes, and a folder in the
// temporary file's place keeps its contents or, empty, stays a folder.
TEST_F(HostFileTest, AFailedReplaceLeavesEverythingAsItWas) {
  const auto target = dir_ / "LIST.TXT";
  const auto temp = dir_ / "LIST.$$$";
  std::ofstream(target) << "kept";
  for (const bool emptyFolder : {true, false}) {
    SCOPED_TRACE(emptyFolder ? "empty folder" : "folder with a file");
    // A folder at the temporary path blocks the write; it must survive both when empty and with a
    // file inside.
    std::filesystem::create_directory(temp);
    if (!emptyFolder) std::ofstream(temp / "inside.txt") << "x";
    EXPECT_NE(replaceHostFile(target, temp, "lost"), "");
    EXPECT_EQ(readHostFile(target), "kept");
    EXPECT_TRUE(std::filesystem::is_directory(temp));
    std::filesystem::remove_all(temp);
  }
  const auto folderTarget = dir_ / "FOLDER";
  std::filesystem::create_directory(folderTarget);
  std::ofstream(folderTarget / "inside.txt") << "x";
  // Here the target itself is a folder with contents: the replace fails, the folder's file remains
  // and no temporary is left.
  EXPECT_NE(replaceHostFile(folderTarget, temp, "lost"), "");
  EXPECT_TRUE(std::filesystem::is_regular_file(folderTarget / "inside.txt"));
  EXPECT_FALSE(std::filesystem::exists(temp));
}

}  // namespace
}  // namespace px
