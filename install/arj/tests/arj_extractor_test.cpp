// What ArjExtractor does around the decoders: member matching, archive names, the header
// search limit, refusal keeping the old target, progress and cancel, the commands.
#include "install/arj/arj_extractor.h"
#include "install/arj/name_match.h"
#include "install/arj/tests/archive_builder.h"

#include <gtest/gtest.h>

namespace install::arj {
namespace {

using namespace install::arj::testing;

// Traced through nameMatchesPattern, "README.TXT" fails "README" because the pattern's empty
// extension must match "TXT" exactly, and "*" fails for the same reason. "*X.SYS" matches
// "DRV.SYS" because the star ends the base before X is read. "READ?.TXT" and "A.B?" fail because
// "?" needs a character there.
TEST(ArjNames, MembersMatchPartByPart) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"README.TXT", "README.TXT", true},  {"readme.txt", "README.TXT", true}, {"README.TXT", "README", false},
      {"README", "README", true},          {"README.TXT", "*.*", true},        {"README", "*.*", true},
      {"README.TXT", "*.TXT", true},       {"README.DOC", "*.TXT", false},     {"README.TXT", "READ?E.T?T", true},
      {"READ.TXT", "READ?.TXT", false},    {"README.TXT", "R*.*", true},       {"README.TXT", "*", false},
      {"DRV.SYS", "*X.SYS", true},         {"A.B", "A.B?", false},             {"SETUP.EXE", "SETUP.*", true},
  };
  for (const Case& c : cases) EXPECT_EQ(nameMatchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

// Names are upper-cased and trailing spaces dropped. ".arj" is added in lower case when there is
// no dot, a bare trailing dot is removed, and any other extension is kept.
TEST(ArjNames, ArchiveNamesAreNormalised) {
  EXPECT_EQ(normaliseArchiveName("data"), "DATA.arj");
  EXPECT_EQ(normaliseArchiveName("a:\\disk1\\data.arj  "), "A:\\DISK1\\DATA.ARJ");
  EXPECT_EQ(normaliseArchiveName("DATA."), "DATA");
  EXPECT_EQ(normaliseArchiveName("DATA.ARJX"), "DATA.ARJX");
  EXPECT_EQ(normaliseArchiveName("DATAARJ"), "DATAARJ.arj");
}

// Each extract opens TEST.ARJ from the shared in-memory files with a new extractor but the same
// progress state, so progress carries over between calls.
class ArjExtractorTest : public ::testing::Test {
 protected:
  int extract(const std::string& member, const std::string& target = "OUT") {
    ArjExtractor extractor(files_, progress_);
    return extractor.ExtractArchive("TEST.ARJ", member, target);
  }
  MemoryFiles files_;
  CopyProgress progress_;
};

TEST_F(ArjExtractorTest, MatchingMembersAreFoundAndMissingOnesFail) {
  files_.files["TEST.ARJ"] = ArchiveBuilder()
                                 .add(storedMember("SETUP.INI", bytesOf("ini")))
                                 .add(storedMember("DRIVERS/WAVE.DRV", bytesOf("driver")))
                                 .finish();
  // No member matches README, and OUT is not created.
  EXPECT_EQ(extract("README"), kArjFailed);
  EXPECT_FALSE(files_.files.contains("OUT"));
  // A lower-case pattern still matches SETUP.INI.
  EXPECT_EQ(extract("setup.ini"), kArjOk);
  EXPECT_EQ(files_.files["OUT"], bytesOf("ini"));

  // The bare name starts at the entry-name position.
  MemberSpec wave = storedMember("DRIVERS/WAVE.DRV", bytesOf("driver"));
  // "DRIVERS/" is 8 characters, so the bare name is "WAVE.DRV".
  wave.entry_name_position = 8;
  files_.files["TEST.ARJ"] = ArchiveBuilder().add(wave).finish();
  EXPECT_EQ(extract("DRIVERS/WAVE.DRV", "BY-FULL-NAME"), kArjFailed);  // only the bare name counts
  EXPECT_EQ(extract("WAVE.DRV", "WAVE"), kArjOk);
  EXPECT_EQ(files_.files["WAVE"], bytesOf("driver"));
}

TEST_F(ArjExtractorTest, ACorruptMemberLeavesTheOldTarget) {
  MemberSpec member = storedMember("DATA.BIN", bytesOf("new contents"));
  // Only the recorded CRC is wrong; the data and size are sound.
  member.original_crc ^= 1;
  files_.files["TEST.ARJ"] = ArchiveBuilder().add(member).finish();
  files_.files["OUT"] = bytesOf("old contents");
  EXPECT_EQ(extract("DATA.BIN"), kArjFailed);
  // The refused member never replaces OUT, and no other file is left behind.
  EXPECT_EQ(files_.files["OUT"], bytesOf("old contents"));
  EXPECT_EQ(files_.files.size(), 2u);
}

TEST_F(ArjExtractorTest, HeaderSearchCoversTheFirst500000Bytes) {
  const std::vector<BYTE> archive = ArchiveBuilder().add(storedMember("DATA.BIN", bytesOf("x"))).finish();
  for (std::size_t junk : {std::size_t{1000}, std::size_t{499999}, std::size_t{500000}, std::size_t{500001}}) {
    // The junk bytes all equal the first id byte, 0x60, and sit before the archive.
    std::vector<BYTE> file(junk, 0x60);
    file.insert(file.end(), archive.begin(), archive.end());
    files_.files["TEST.ARJ"] = file;
    files_.files.erase("OUT");
    // After 499999 junk bytes the header is still found; from 500000 on it lies outside the
    // covered range and extraction fails.
    EXPECT_EQ(extract("DATA.BIN"), junk < 500000 ? kArjOk : kArjFailed) << junk << " bytes of junk";
  }
}

TEST_F(ArjExtractorTest, ProgressIsCalledPerStepAndCancelFinishesTheMember) {
  const std::vector<BYTE> big(20000, 'z');
  files_.files["TEST.ARJ"] = ArchiveBuilder()
                                 .add(storedMember("A.BIN", big))
                                 .add(storedMember("B.BIN", bytesOf("second")))
                                 .finish();
  std::vector<DWORD> values;
  // A step of 5000 over 20000 bytes.
  progress_.progress_step = 5000;
  progress_.routine = [&](DWORD value) {
    values.push_back(value);
    return 0;
  };
  EXPECT_EQ(extract("A.BIN"), kArjOk);
  // Checked before each chunk (a short first one, then 4096 bytes): the count reaches 5000
  // after two chunks (about 8100 bytes: 8100 / 5000 = 1) and again two chunks later (3).
  EXPECT_EQ(values, (std::vector<DWORD>{1, 3}));
  // Every byte of A.BIN reached BytesDone; only A.BIN matched, so B.BIN added nothing.
  EXPECT_EQ(progress_.bytes_done, 20000u);

  values.clear();
  // BytesDone restarts at 0, but the extractor's count since its last call stays in the shared
  // state.
  progress_.bytes_done = 0;
  progress_.routine = [&](DWORD value) {
    values.push_back(value);
    return kProgressCancel;
  };
  // Every call asks for a cancel; the run returns kArjCancelled once A.BIN is finished.
  EXPECT_EQ(extract("*.BIN", "ALL"), kArjCancelled);
  EXPECT_EQ(files_.files["ALL"], big);  // the member was finished; B.BIN never started
  // The cancel does not stop calls within the member: two are made before it ends.
  EXPECT_EQ(values.size(), 2u);

  progress_.progress_step = 0;  // progress off: no call, no division
  values.clear();
  EXPECT_EQ(extract("A.BIN", "QUIET"), kArjOk);
  EXPECT_TRUE(values.empty());
}

// The engine extracts one member per extractor; members smaller than ProgressStep still move
// the bar as their bytes add up over the copy step.
TEST_F(ArjExtractorTest, SmallMembersAddUpToProgressCalls) {
  ArchiveBuilder archive;
  for (int n = 0; n < 10; ++n) archive.add(storedMember("M" + std::to_string(n) + ".BIN", std::vector<BYTE>(1000, 'm')));
  files_.files["TEST.ARJ"] = archive.finish();
  std::vector<DWORD> values;
  // Ten 1000-byte members against a step of 4000.
  progress_.progress_step = 4000;
  progress_.routine = [&](DWORD value) {
    values.push_back(value);
    return 0;
  };
  for (int n = 0; n < 10; ++n) ASSERT_EQ(extract("M" + std::to_string(n) + ".BIN"), kArjOk);
  // The count reaches 4000 at the end of the fourth and the eighth member: called as the
  // fifth and the ninth start.
  EXPECT_EQ(values, (std::vector<DWORD>{1, 2}));
  EXPECT_EQ(progress_.bytes_done, 10000u);
}

// Records the size of every read.
class CountingInput final : public ArchiveInput {
 public:
  // Wraps a MemoryInput over the same bytes; only reads are recorded, while seek, tell and size
  // pass straight through.
  CountingInput(std::span<const BYTE> data, std::vector<std::size_t>& reads) : inner_(data), reads_(reads) {}
  std::size_t read(std::span<BYTE> into) override {
    reads_.push_back(into.size());
    return inner_.read(into);
  }
  bool seek(std::uint64_t offset) override { return inner_.seek(offset); }
  std::uint64_t tell() const override { return inner_.tell(); }
  std::uint64_t size() const override { return inner_.size(); }

 private:
  MemoryInput inner_;
  std::vector<std::size_t>& reads_;
};

class CountingFiles final : public ArchiveFiles {
 public:
  explicit CountingFiles(MemoryFiles& files) : files_(files) {}
  bool exists(const std::string& path) override { return files_.exists(path); }
  std::unique_ptr<ArchiveInput> openArchive(const std::string& path) override {
    // Every archive opened here records into the one shared reads list.
    return std::make_unique<CountingInput>(files_.files.at(path), reads);
  }
  std::unique_ptr<MemberOutput> createOutput(const std::string& path) override { return files_.createOutput(path); }
  std::vector<std::size_t> reads;

 private:
  MemoryFiles& files_;
};

TEST_F(ArjExtractorTest, StoredDataIsReadInAlignedChunks) {
  const std::vector<BYTE> content(10000, 's');
  const std::vector<BYTE> archive = ArchiveBuilder().add(storedMember("DATA.BIN", content)).finish();
  files_.files["TEST.ARJ"] = archive;
  CountingFiles counting(files_);
  ArjExtractor extractor(counting, progress_);
  ASSERT_EQ(extractor.ExtractArchive("TEST.ARJ", "DATA.BIN", "OUT"), kArjOk);
  EXPECT_EQ(files_.files["OUT"], content);
  // The data starts at an odd offset: a short first chunk, then 4096-byte ones.
  const std::size_t data_offset = archive.size() - 4 - content.size();
  ASSERT_NE(data_offset % 4096, 0u);
  // Here data_offset is 100 (two 50-byte headers), giving reads of 3996, 4096 and 1908 bytes.
  const std::vector<std::size_t> expected = {4096 - data_offset, 4096, 10000 - (4096 - data_offset) - 4096};
  const auto& reads = counting.reads;
  // Header reads come first, so the three sizes are searched for as a run anywhere in the list.
  EXPECT_NE(std::search(reads.begin(), reads.end(), expected.begin(), expected.end()), reads.end());
}

TEST_F(ArjExtractorTest, CommandsListTestAndRefuseBadRecords) {
  files_.files["TEST.ARJ"] = ArchiveBuilder()
                                 .add(storedMember("ONE.TXT", bytesOf("1")))
                                 .add(storedMember("TWO.TXT", bytesOf("22")))
                                 .finish();
  ArjExtractor extractor(files_, progress_);
  // Only the program name and no command: refused.
  EXPECT_EQ(extractor.ArjMain(1, {{""}}), kArjFailed);
  // The unknown command "q" and the two-letter "ee" are refused.
  EXPECT_EQ(extractor.ArjMain(4, {{"", "q", "TEST.ARJ", ""}}), kArjFailed);
  EXPECT_EQ(extractor.ArjMain(4, {{"", "ee", "TEST.ARJ", ""}}), kArjFailed);

  // The archive name alone lists the members, names and sizes in archive order, and writes
  // nothing.
  EXPECT_EQ(extractor.ArjMain(2, {{"", "test.arj"}}), kArjOk);
  ASSERT_EQ(extractor.listing().size(), 2u);
  EXPECT_EQ(extractor.listing()[1].file_name, "TWO.TXT");
  EXPECT_EQ(extractor.listing()[1].original_bytes, 2u);

  // The target used by the commands that write.
  extractor.setOutputPath("T-OUT");
  // Testing the .TXT members checks them but writes nothing to T-OUT.
  EXPECT_EQ(extractor.ArjMain(4, {{"", "t", "TEST.ARJ", "*.TXT"}}), kArjOk);
  EXPECT_FALSE(files_.files.contains("T-OUT"));
  // Upper-case X extracts the named member to the set path.
  EXPECT_EQ(extractor.ArjMain(4, {{"", "X", "TEST.ARJ", "TWO.TXT"}}), kArjOk);
  EXPECT_EQ(files_.files["T-OUT"], bytesOf("22"));
  // A missing archive fails.
  EXPECT_EQ(extractor.ArjMain(4, {{"", "e", "MISSING.ARJ", ""}}), kArjFailed);
}

}  // namespace
}  // namespace install::arj
