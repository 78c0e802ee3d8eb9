// Archives made by Debian's arj, extracted by ArjExtractor and compared with the originals.
#include "install/arj/arj_extractor.h"
#include "install/arj/host_files.h"
#include "install/arj/tests/archive_builder.h"
#include "install/arj/tests/peer_files.h"
#include "platform/testing/fixture.h"

#include <gtest/gtest.h>

#include <map>

namespace install::arj {
namespace {

using namespace install::arj::testing;

class ArjPeerTest : public px::testing::MachineTest {
 protected:
  std::filesystem::path dir() const { return machineDir(); }

  std::map<std::string, std::vector<BYTE>> makeFiles(const std::map<std::string, std::vector<BYTE>>& files) {
    for (const auto& [name, bytes] : files) writeFile(dir() / name, bytes);
    return files;
  }

  // The header of `member` as the L command sees it.
  ArjHeader listed(const std::string& archive, const std::string& member) {
    CopyProgress progress;
    ArjExtractor extractor(host_, progress);
    EXPECT_EQ(extractor.ArjMain(4, {{"", "l", (dir() / archive).string(), member}}), kArjOk);
    return extractor.listing().empty() ? ArjHeader{} : extractor.listing().front();
  }

  int extract(const std::string& archive, const std::string& member, const std::string& target) {
    CopyProgress progress;
    ArjExtractor extractor(host_, progress);
    return extractor.ExtractArchive((dir() / archive).string(), member, (dir() / target).string());
  }

  HostFiles host_;
};

TEST_F(ArjPeerTest, EveryMethodExtractsTheOriginalBytes) {
  if (!px::testing::requireTool("arj")) return;
  const auto files = makeFiles({
      {"empty.bin", {}},
      {"one.bin", {'x'}},
      {"w26624.txt", compressibleText(26624, 3)},
      {"w26625.txt", compressibleText(26625, 4)},
      {"big.txt", compressibleText(200000, 5)},
      {"rnd.bin", randomBytes(20000)},
  });
  for (int method = 0; method <= 4; ++method) {
    SCOPED_TRACE("method " + std::to_string(method));
    const std::string archive = "m" + std::to_string(method) + ".arj";
    ASSERT_EQ(runIn(dir(), "arj a -y -m" + std::to_string(method) + " " + archive +
                               " empty.bin one.bin w26624.txt w26625.txt big.txt rnd.bin"),
              0);
    // The compressible members really use the method under test.
    EXPECT_EQ(listed(archive, "big.txt").method, method);
    for (const auto& [name, original] : files) {
      SCOPED_TRACE(name);
      const std::string target = "out-" + std::to_string(method) + "-" + name;
      EXPECT_EQ(extract(archive, name, target), kArjOk);
      EXPECT_EQ(readFile(dir() / target), original);
    }
  }
}

TEST_F(ArjPeerTest, ArchiveNameWithoutExtensionGetsArj) {
  if (!px::testing::requireTool("arj")) return;
  makeFiles({{"a.txt", compressibleText(5000)}});
  ASSERT_EQ(runIn(dir(), "arj a -y -m1 data.arj a.txt"), 0);
  EXPECT_EQ(extract("data", "A.TXT", "by-plain-name"), kArjOk);
  EXPECT_EQ(readFile(dir() / "by-plain-name"), readFile(dir() / "a.txt"));
  // A trailing "." is removed instead: "DATA." names the file "DATA", which is not there yet.
  EXPECT_EQ(extract("DATA.", "A.TXT", "by-dotted-name"), kArjArchiveMissing);
  std::filesystem::copy_file(dir() / "data.arj", dir() / "data");
  EXPECT_EQ(extract("DATA.", "A.TXT", "by-dotted-name"), kArjOk);
  EXPECT_TRUE(std::filesystem::exists(dir() / "by-dotted-name"));
}

TEST_F(ArjPeerTest, TextMembersLoseBit7OnlyWhenMadeOnAnotherHost) {
  if (!px::testing::requireTool("arj")) return;
  const auto files = makeFiles({{"text.txt", compressibleText(30000, 9)}});
  ASSERT_EQ(runIn(dir(), "arj a -y -t1 text.arj text.txt"), 0);
  ASSERT_EQ(listed("text.arj", "text.txt").file_type, static_cast<BYTE>(FileType::Text));
  EXPECT_EQ(extract("text.arj", "TEXT.TXT", "own-host.txt"), kArjOk);
  EXPECT_EQ(readFile(dir() / "own-host.txt"), files.at("text.txt"));

  std::vector<BYTE> archive = readFile(dir() / "text.arj");
  patchFirstMember(archive, 3, 0);  // host OS 0 (MS-DOS)
  writeFile(dir() / "host0.arj", archive);
  std::vector<BYTE> stripped = files.at("text.txt");
  for (BYTE& b : stripped) b &= 0x7F;
  ASSERT_NE(stripped, files.at("text.txt"));
  // The CRC is taken before bit 7 is cleared, so the member still checks out.
  EXPECT_EQ(extract("host0.arj", "TEXT.TXT", "dos-host.txt"), kArjOk);
  EXPECT_EQ(readFile(dir() / "dos-host.txt"), stripped);
}

TEST_F(ArjPeerTest, EncryptedMemberIsRefusedAndNothingWritten) {
  if (!px::testing::requireTool("arj")) return;
  makeFiles({{"text.txt", compressibleText(3000)}});
  ASSERT_EQ(runIn(dir(), "arj a -y -gsecret enc.arj text.txt"), 0);
  EXPECT_EQ(extract("enc.arj", "TEXT.TXT", "out.txt"), kArjFailed);
  EXPECT_FALSE(std::filesystem::exists(dir() / "out.txt"));
}

TEST_F(ArjPeerTest, ArchiveCommentAndLeadingJunkAreGotOver) {
  if (!px::testing::requireTool("arj")) return;
  const auto files = makeFiles({{"text.txt", compressibleText(10000)}, {"comment.txt", bytesOf("A comment\n")}});
  ASSERT_EQ(runIn(dir(), "arj a -y -zcomment.txt cmt.arj text.txt"), 0);
  std::vector<BYTE> junk(1000, 0x60);
  const std::vector<BYTE> archive = readFile(dir() / "cmt.arj");
  junk.insert(junk.end(), archive.begin(), archive.end());
  writeFile(dir() / "junk.arj", junk);
  EXPECT_EQ(extract("junk.arj", "text.txt", "out.txt"), kArjOk);
  EXPECT_EQ(readFile(dir() / "out.txt"), files.at("text.txt"));
}

// `arj a -v` splits a member over volumes; each piece carries its own size and CRC, so the
// first piece alone would check out as a short file. Split pieces are refused, whole members
// of the same volumes extract.
TEST_F(ArjPeerTest, PiecesOfASplitMemberAreRefusedAndWholeMembersExtract) {
  if (!px::testing::requireTool("arj")) return;
  const auto files = makeFiles({{"small.txt", compressibleText(3000, 11)}, {"big.bin", randomBytes(120000, 12)}});
  for (const char* method : {"-m0", "-m1"}) {
    SCOPED_TRACE(method);
    ASSERT_EQ(runIn(dir(), std::string("rm -f set.* && arj a -y -v50k ") + method + " set.arj small.txt big.bin"), 0);
    ASSERT_TRUE(std::filesystem::exists(dir() / "set.a01"));
    const struct {
      const char* volume;
      BYTE flags;
    } pieces[] = {{"set.arj", kFlagContinuesInNextVolume},
                  {"set.a01", kFlagContinuesInNextVolume | kFlagStartsInPreviousVolume},
                  {"set.a02", kFlagStartsInPreviousVolume}};
    for (const auto& piece : pieces) {
      SCOPED_TRACE(piece.volume);
      const BYTE volume_flags = kFlagContinuesInNextVolume | kFlagStartsInPreviousVolume;
      EXPECT_EQ(listed(std::string(piece.volume) + ".", "big.bin").flags & volume_flags, piece.flags);
      EXPECT_EQ(extract(std::string(piece.volume) + ".", "BIG.BIN", "big.out"), kArjFailed);
      EXPECT_FALSE(std::filesystem::exists(dir() / "big.out"));
    }
    EXPECT_EQ(extract("set.arj", "SMALL.TXT", "small.out"), kArjOk);
    EXPECT_EQ(readFile(dir() / "small.out"), files.at("small.txt"));
  }
}

}  // namespace
}  // namespace install::arj
