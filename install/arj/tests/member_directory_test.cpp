// An install extracts an archive's members one line at a time: with a directory kept while
// the archive is unchanged, the headers are read once, not once per member, and every call
// gives what a walk from the start would.
#include "install/arj/arj_extractor.h"
#include "install/arj/member_directory.h"
#include "install/arj/name_match.h"
#include "install/arj/tests/archive_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace install::arj {
namespace {

using namespace install::arj::testing;

// Memory files that can tell an archive's identity (its name and a version the test bumps when
// it replaces the archive) and count the bytes read through every archive input.
class IdentifiedFiles final : public ArchiveFiles {
 public:
  MemoryFiles memory;
  int version = 1;
  std::size_t bytes_read = 0;
  int opens = 0;

  bool exists(const std::string& path) override { return memory.exists(path); }
  std::unique_ptr<ArchiveInput> openArchive(const std::string& path) override {
    ++opens;
    auto input = memory.openArchive(path);
    return input ? std::make_unique<Counting>(std::move(input), bytes_read) : nullptr;
  }
  std::unique_ptr<MemberOutput> createOutput(const std::string& path) override { return memory.createOutput(path); }
  std::string identity(const std::string& path) override { return path + "#" + std::to_string(version); }

 private:
  class Counting final : public ArchiveInput {
   public:
    Counting(std::unique_ptr<ArchiveInput> input, std::size_t& count) : input_(std::move(input)), count_(count) {}
    std::size_t read(std::span<BYTE> into) override {
      const std::size_t n = input_->read(into);
      count_ += n;
      return n;
    }
    bool seek(std::uint64_t offset) override { return input_->seek(offset); }
    std::uint64_t tell() const override { return input_->tell(); }
    std::uint64_t size() const override { return input_->size(); }

   private:
    std::unique_ptr<ArchiveInput> input_;
    std::size_t& count_;
  };
};

std::string memberName(int n) { return "M" + std::to_string(n) + ".TXT"; }

std::vector<BYTE> archiveOf(int members, const std::string& text) {
  ArchiveBuilder builder;
  for (int n = 0; n < members; ++n) builder.add(storedMember(memberName(n), bytesOf(text + std::to_string(n))));
  return builder.finish();
}

TEST(MemberDirectoryTest, EachMemberOfALargeArchiveCostsAboutItsOwnBytes) {
  constexpr int kMembers = 400;
  IdentifiedFiles files;
  files.memory.files["BIG.ARJ"] = archiveOf(kMembers, "text ");
  CopyProgress progress;
  MemberDirectories directories;
  for (int n = 0; n < kMembers; ++n) {
    ArjExtractor extractor(files, progress, &directories);
    ASSERT_EQ(extractor.ExtractArchive("BIG.ARJ", memberName(n), "OUT" + std::to_string(n)), kArjOk) << n;
    EXPECT_EQ(files.memory.files["OUT" + std::to_string(n)], bytesOf("text " + std::to_string(n)));
  }
  // One walk over the headers, then each member's own data: far below a walk per member.
  const std::size_t archive = files.memory.files["BIG.ARJ"].size();
  EXPECT_LT(files.bytes_read, 3 * archive) << "bytes read for " << kMembers << " members of a " << archive
                                           << "-byte archive";
}

// Whatever a walk from the start answers, the kept directory answers too: the members found,
// a missing one, and an archive that goes bad after its first members; an archive replaced
// (another identity) is walked afresh.
TEST(MemberDirectoryTest, AKeptDirectoryAnswersAsAWalkFromTheStart) {
  std::vector<BYTE> broken = archiveOf(3, "x");
  broken.resize(broken.size() - 6);  // the end header cut
  struct Case {
    const char* name;
    std::vector<BYTE> archive;
    std::string member;
  };
  const Case cases[] = {
      {"a member", archiveOf(5, "a"), memberName(3)},
      {"no such member", archiveOf(5, "a"), "NONE.TXT"},
      {"every member", archiveOf(5, "a"), "*.*"},
      {"cut after its members", broken, memberName(1)},
      {"two members of one name in other cases",
       ArchiveBuilder().add(storedMember("DUP.TXT", bytesOf("first"))).add(storedMember("dup.txt", bytesOf("second"))).finish(),
       "Dup.Txt"},
      {"a name without an extension asked with a dot",
       ArchiveBuilder().add(storedMember("A.TXT", bytesOf("a"))).add(storedMember("README", bytesOf("r"))).finish(),
       "readme."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IdentifiedFiles files;
    files.memory.files["T.ARJ"] = c.archive;
    CopyProgress progress;
    ArjExtractor walking(files, progress);
    const int walked = walking.ExtractArchive("T.ARJ", c.member, "WALKED");
    MemberDirectories directories;
    for (int call = 0; call < 2; ++call) {
      ArjExtractor extractor(files, progress, &directories);
      EXPECT_EQ(extractor.ExtractArchive("T.ARJ", c.member, "KEPT"), walked) << "call " << call;
      EXPECT_EQ(extractor.errorCount(), walking.errorCount()) << "call " << call;
      EXPECT_EQ(files.memory.files["KEPT"], files.memory.files["WALKED"]) << "call " << call;
    }
  }
  IdentifiedFiles files;
  files.memory.files["T.ARJ"] = archiveOf(4, "old");
  CopyProgress progress;
  MemberDirectories directories;
  ArjExtractor first(files, progress, &directories);
  ASSERT_EQ(first.ExtractArchive("T.ARJ", memberName(2), "OUT"), kArjOk);
  files.memory.files["T.ARJ"] = archiveOf(6, "new and longer ");
  ++files.version;
  ArjExtractor second(files, progress, &directories);
  ASSERT_EQ(second.ExtractArchive("T.ARJ", memberName(5), "OUT"), kArjOk);
  EXPECT_EQ(files.memory.files["OUT"], bytesOf("new and longer 5"));
}

std::vector<std::string> listedNames(const ArjExtractor& extractor) {
  std::vector<std::string> names;
  for (const ArjHeader& header : extractor.listing()) names.push_back(header.file_name);
  return names;
}

// A listing (the room check's L command) over a kept directory gives what a walk from the start
// lists, and neither opens nor reads the archive.
TEST(MemberDirectoryTest, AKeptListingIsTheWalkedListingAndOpensNothing) {
  std::vector<BYTE> broken = archiveOf(3, "x");
  broken.resize(broken.size() - 6);  // the end header cut
  const std::vector<BYTE> archives[] = {archiveOf(5, "a"), broken};
  for (const std::vector<BYTE>& archive : archives) {
    for (const std::string& pattern : {memberName(3), std::string("m1.txt"), std::string("*.*"), std::string("NONE.TXT")}) {
      SCOPED_TRACE(pattern);
      IdentifiedFiles files;
      files.memory.files["T.ARJ"] = archive;
      CopyProgress progress;
      const InstallCommand list{{"", "l", "T.ARJ", pattern}};
      ArjExtractor walking(files, progress);
      const int walked = walking.ArjMain(4, list);
      MemberDirectories directories;
      ArjExtractor first(files, progress, &directories);
      EXPECT_EQ(first.ArjMain(4, list), walked);
      const int opens = files.opens;
      const std::size_t bytes = files.bytes_read;
      ArjExtractor kept(files, progress, &directories);
      EXPECT_EQ(kept.ArjMain(4, list), walked);
      EXPECT_EQ(kept.errorCount(), walking.errorCount());
      EXPECT_EQ(listedNames(kept), listedNames(walking));
      EXPECT_EQ(files.opens, opens);
      EXPECT_EQ(files.bytes_read, bytes);
    }
  }
}

// A pattern naming one member finds through the directory's index exactly the members, in archive
// order, that comparing it with every header finds.
TEST(MemberDirectoryTest, ANamedMemberFoundByItsIndexIsWhatEveryHeaderComparedFinds) {
  struct Name {
    const char* file_name;
    WORD entry_name_position;
  };
  const Name names[] = {
      {"README", 0},      {"readme.", 0},      {"README.TXT", 0},  {"readme.txt", 0}, {"A.B.C", 0},
      {"a.b.c", 0},       {".PROFILE", 0},     {"DIR\\SUB.DAT", 4}, {"X.", 0},        {"x", 0},
      {"\xe9T\xc9.TXT", 0}, {"READ ME.TXT", 0}, {"", 0},
  };
  MemberDirectory directory;
  for (const Name& name : names) {
    ArjHeader header;
    header.file_name = name.file_name;
    header.entry_name_position = name.entry_name_position;
    directory.headers.push_back(header);
  }
  directory.indexNames();
  const char* const patterns[] = {"README", "readme.", "ReadMe.Txt", "README.TX", "A.B.C", "A.BC", "AB.C",
                               ".profile", "SUB.DAT", "DIR\\SUB.DAT", "x", "X.", "\xe9t\xc9.txt",
                               "\xe9T\xc9.TXT", "READ ME.TXT", ".", "NONE.TXT"};
  for (const char* pattern : patterns) {
    SCOPED_TRACE(pattern);
    ASSERT_TRUE(isPlainPattern(pattern));
    std::vector<std::size_t> compared;
    for (std::size_t i = 0; i < directory.headers.size(); ++i) {
      if (nameMatchesPattern(directory.headers[i].bareName(), pattern)) compared.push_back(i);
    }
    const auto indexed = directory.named(pattern);
    EXPECT_EQ(std::vector<std::size_t>(indexed.begin(), indexed.end()), compared);
  }
  EXPECT_FALSE(isPlainPattern("*.TXT"));
  EXPECT_FALSE(isPlainPattern("READ?E"));
}

}  // namespace
}  // namespace install::arj
