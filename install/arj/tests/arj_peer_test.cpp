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

// Data that makes long matches: runs of one byte (each match as long as the method allows,
// the last one shorter, the window's end crossed inside a match), text with binary pieces in
// it, and members several windows long. The decoders' copies of matches take fast and general
// paths by distance and place; the results must be the originals byte for byte.
TEST_F(ArjPeerTest, RunsMixedDataAndLongMembersExtractByteForByte) {
  if (!px::testing::requireTool("arj")) return;
  std::vector<BYTE> mixed = compressibleText(150000, 21);
  const std::vector<BYTE> noise = randomBytes(30000, 22);
  for (std::size_t at = 1000; at + 3000 < mixed.size(); at += 17000) {
    std::copy_n(noise.begin() + static_cast<std::ptrdiff_t>(at % 20000), 3000, mixed.begin() + static_cast<std::ptrdiff_t>(at));
  }
  std::vector<BYTE> stripes;
  for (std::size_t i = 0; stripes.size() < 90001; ++i) stripes.insert(stripes.end(), 1 + i % 23, static_cast<BYTE>(i));
  const auto files = makeFiles({
      {"run.bin", std::vector<BYTE>(100003, 'A')},
      {"run3.bin", std::vector<BYTE>(3 * 26624 + 100, 0)},
      {"stripes.bin", stripes},
      {"mixed.bin", mixed},
      {"long.txt", compressibleText(700000, 23)},
  });
  for (int method = 1; method <= 4; ++method) {
    SCOPED_TRACE("method " + std::to_string(method));
    const std::string archive = "r" + std::to_string(method) + ".arj";
    ASSERT_EQ(runIn(dir(), "arj a -y -m" + std::to_string(method) + " " + archive +
                               " run.bin run3.bin stripes.bin mixed.bin long.txt"),
              0);
    for (const auto& [name, original] : files) {
      SCOPED_TRACE(name);
      EXPECT_EQ(listed(archive, name).method, method);
      const std::string target = "out-" + std::to_string(method) + "-" + name;
      EXPECT_EQ(extract(archive, name, target), kArjOk);
      EXPECT_TRUE(readFile(dir() / target) == original);
    }
  }
}

// A member whose data decodes but whose stored CRC does not match is reported (result 1) and
// leaves nothing: no target where there was none, the old target untouched where there was one.
TEST_F(ArjPeerTest, ACrcMismatchIsReportedAndNothingIsWritten) {
  if (!px::testing::requireTool("arj")) return;
  makeFiles({{"text.txt", compressibleText(60000, 31)}});
  for (int method = 0; method <= 4; ++method) {
    SCOPED_TRACE("method " + std::to_string(method));
    const std::string name = "c" + std::to_string(method);
    ASSERT_EQ(runIn(dir(), "arj a -y -m" + std::to_string(method) + " " + name + ".arj text.txt"), 0);
    std::vector<BYTE> archive = readFile(dir() / (name + ".arj"));
    constexpr std::size_t kOriginalCrcOffset = 20;
    const std::size_t crc_at = firstMemberOffset(archive) + 4 + kOriginalCrcOffset;
    patchFirstMember(archive, kOriginalCrcOffset, static_cast<BYTE>(archive[crc_at] ^ 0x01));
    writeFile(dir() / (name + "bad.arj"), archive);

    EXPECT_EQ(extract(name + "bad.arj", "TEXT.TXT", name + "-new.txt"), kArjFailed);
    EXPECT_FALSE(std::filesystem::exists(dir() / (name + "-new.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir() / (name + "-new.txt.part")));
    const std::vector<BYTE> old_target = bytesOf("the file that was there before");
    writeFile(dir() / (name + "-old.txt"), old_target);
    EXPECT_EQ(extract(name + "bad.arj", "TEXT.TXT", name + "-old.txt"), kArjFailed);
    EXPECT_EQ(readFile(dir() / (name + "-old.txt")), old_target);
    // The archive before the patch extracts.
    EXPECT_EQ(extract(name + ".arj", "TEXT.TXT", name + "-good.txt"), kArjOk);
    EXPECT_EQ(readFile(dir() / (name + "-good.txt")), readFile(dir() / "text.txt"));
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
