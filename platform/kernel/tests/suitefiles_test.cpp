/*
 * Tests SuiteFileRecord, which installs files under a folder and keeps a record file there. Each
 * test works in a per-process temporary folder that SetUp clears and recreates with a C subfolder,
 * and TearDown removes. One test writes the record by hand with each line-end style and checks
 * that install still replaces the listed file. The other blocks the temporary-file paths with
 * folders and checks that install and save fail without changing the bytes already on disk.
 */
#include "platform/kernel/suitefiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace px {
namespace {

// Reads in binary mode so line ends reach the comparison unchanged.
std::string readSuiteFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Views the text's characters as bytes without copying, so the span is valid only while the text
// lives; the temporaries passed in last to the end of the enclosing full expression.
std::span<const std::uint8_t> suiteBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class SuiteFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel test runs in separate folders, and remove_all clears anything
    // an earlier run with the same id left behind.
    dir_ = std::filesystem::temp_directory_path() / ("suitefiles-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "C");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path record() const { return dir_ / "suite-files.txt"; }
  std::filesystem::path dir_;
};

// The record, read back whatever its line ends, lets the suite update its own unedited file.
TEST_F(SuiteFilesTest, TheRecordReadsWithEveryLineEnd) {
  const auto skin = dir_ / "C" / "SKIN.BMP";
  const std::string old = "old skin";
  // The record line carries the old content's digest in lowercase hex, so the record matches the
  // skin as it is written at the start of each pass.
  const std::string digest = [&] {
    std::ostringstream hex;
    hex << std::hex << SuiteFileRecord::digest(suiteBytes(old));
    return hex.str();
  }();
  for (const char* end : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(end)));
    // Both files are rewritten on each pass, so the skin holds the old bytes again after the
    // previous pass installed new ones.
    std::ofstream(skin, std::ios::binary | std::ios::trunc) << old;
    std::ofstream(record(), std::ios::binary | std::ios::trunc) << "1234 C/OTHER.DLL" << end << digest << " C/SKIN.BMP" << end;
    SuiteFileRecord suite(dir_);
    EXPECT_TRUE(suite.install(skin, suiteBytes("new skin")));
    EXPECT_EQ(readSuiteFile(skin), "new skin");
  }
}

// A folder where the temporary file goes: the save and the install fail and leave the record
// and the file as they were, and the folder stays.
TEST_F(SuiteFilesTest, AWriteThatCannotBeDoneLeavesTheOldBytes) {
  const auto skin = dir_ / "C" / "SKIN.BMP";
  SuiteFileRecord first(dir_);
  ASSERT_TRUE(first.install(skin, suiteBytes("first")));
  ASSERT_TRUE(first.save());
  const std::string saved = readSuiteFile(record());

  for (const bool emptyFolder : {true, false}) {
    SCOPED_TRACE(emptyFolder ? "empty folder" : "folder with a file");
    SuiteFileRecord second(dir_);
    // The target path with .$$$ appended is where the temporary file would go; a folder there,
    // empty or not, must make the write fail.
    const auto blockSkin = skin.string() + ".$$$";
    const auto blockRecord = record().string() + ".$$$";
    for (const std::string& blocker : {blockSkin, blockRecord}) {
      std::filesystem::create_directory(blocker);
      if (!emptyFolder) std::ofstream(blocker + "/inside.txt") << "x";
    }
    EXPECT_FALSE(second.install(skin, suiteBytes("second")));
    EXPECT_EQ(readSuiteFile(skin), "first");
    EXPECT_FALSE(second.save());
    EXPECT_EQ(readSuiteFile(record()), saved);
    for (const std::string& blocker : {blockSkin, blockRecord}) {
      EXPECT_TRUE(std::filesystem::is_directory(blocker));
      std::filesystem::remove_all(blocker);
    }
  }
  // Once the blockers are gone, a fresh record installs again, so the failed attempts left nothing
  // that blocks later writes.
  SuiteFileRecord third(dir_);
  EXPECT_TRUE(third.install(skin, suiteBytes("third")));
  EXPECT_EQ(readSuiteFile(skin), "third");
}

}  // namespace
}  // namespace px
