// The cached directory listings: what changes through the file calls or on the host shows
// in the next listing, a folder written into is not read again, and aliases stay with their
// files from one run of the machine to the next.
#include "platform/kernel/dosfiles.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/fileio.h"
#include "platform/kernel/files.h"
#include "platform/kernel/tests/kernel_files_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace px {
namespace {

namespace fs = std::filesystem;

class ListingCacheTest : public testing::DriveTest {
 protected:
  // The DOS names and sizes a find of `pattern` hands out.
  std::map<std::string, DWORD> listing(const std::string& pattern) {
    std::map<std::string, DWORD> found;
    dos::find_t f;
    for (unsigned r = dos::_dos_findfirst(pattern.c_str(), 0, &f); r == 0; r = dos::_dos_findnext(&f))
      found[f.name] = f.size;
    return found;
  }
  // The host file name a DOS path opens ("" when it opens none).
  std::string hostNameOf(const std::string& dosPath) {
    const DosPath p = resolveDosPath(dosPath);
    return p.error == 0 && p.exists ? std::filesystem::path(p.host).filename().string() : std::string();
  }
  // Ends this run of the machine and starts the next on the same machine folder.
  void newRun() {
    MachineConfig config;
    config.directory = machineDir();
    machine().reset(config);
    setupMachineDrives();
  }
  std::vector<fs::path> aliasRecords() {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(machineDir() / "short-names", ec), end; !ec && it != end; it.increment(ec))
      files.push_back(it->path());
    return files;
  }
};

TEST_F(ListingCacheTest, ChangesThroughTheFileCallsAndOnTheHostShowInTheNextListing) {
  writeHost("C/SND/KEEP.WAV", "k");
  writeHost("C/SND/OLD.WAV", "o");
  struct Case {
    const char* what;
    std::function<void()> change;
    std::map<std::string, DWORD> expected;
  } cases[] = {
      {"made through _lcreat", [] { _lclose(_lcreat("C:\\SND\\NEW.WAV", 0)); }, {{"KEEP.WAV", 1}, {"NEW.WAV", 0}, {"OLD.WAV", 1}}},
      {"written through _lwrite",
       [] {
         const HFILE f = _lopen("C:\\SND\\NEW.WAV", OF_WRITE);
         _lwrite(f, "abc", 3);
         _lclose(f);
       },
       {{"KEEP.WAV", 1}, {"NEW.WAV", 3}, {"OLD.WAV", 1}}},
      {"renamed through rename", [] { dos::rename("C:\\SND\\NEW.WAV", "C:\\SND\\MOVED.WAV"); },
       {{"KEEP.WAV", 1}, {"MOVED.WAV", 3}, {"OLD.WAV", 1}}},
      {"deleted through remove", [] { dos::remove("C:\\SND\\MOVED.WAV"); }, {{"KEEP.WAV", 1}, {"OLD.WAV", 1}}},
      {"made on the host", [this] { writeHost("C/SND/HOST.WAV", "hh"); },
       {{"HOST.WAV", 2}, {"KEEP.WAV", 1}, {"OLD.WAV", 1}}},
      {"grown on the host", [this] { std::ofstream(hostPath("C/SND/HOST.WAV"), std::ios::app) << "hhh"; },
       {{"HOST.WAV", 5}, {"KEEP.WAV", 1}, {"OLD.WAV", 1}}},
      {"renamed on the host", [this] { fs::rename(hostPath("C/SND/HOST.WAV"), hostPath("C/SND/MOVED.WAV")); },
       {{"KEEP.WAV", 1}, {"MOVED.WAV", 5}, {"OLD.WAV", 1}}},
      {"deleted on the host", [this] { fs::remove(hostPath("C/SND/OLD.WAV")); }, {{"KEEP.WAV", 1}, {"MOVED.WAV", 5}}},
      {"replaced by pxReplaceFile",
       [] {
         const HFILE f = _lcreat("C:\\SND\\TEMP.$$$", 0);
         _lwrite(f, "1234567", 7);
         _lclose(f);
         pxReplaceFile("C:\\SND\\TEMP.$$$", "C:\\SND\\KEEP.WAV");
       },
       {{"KEEP.WAV", 7}, {"MOVED.WAV", 5}}},
  };
  for (const auto& c : cases) {
    listing("C:\\SND\\*.*");  // the listing before the change is cached
    c.change();
    EXPECT_EQ(listing("C:\\SND\\*.*"), c.expected) << c.what;
  }
}

TEST_F(ListingCacheTest, AFolderReplacedOnTheHostIsReadAfreshWithEverythingBelowIt) {
  writeHost("C/A/SUB/ONE.WAV", "1");
  EXPECT_EQ(listing("C:\\A\\SUB\\*.WAV"), (std::map<std::string, DWORD>{{"ONE.WAV", 1}}));
  fs::rename(hostPath("C/A"), hostPath("C/B"));
  writeHost("C/A/SUB/TWO.WAV", "22");
  EXPECT_EQ(listing("C:\\A\\SUB\\*.WAV"), (std::map<std::string, DWORD>{{"TWO.WAV", 2}}));
  EXPECT_EQ(listing("C:\\B\\SUB\\*.WAV"), (std::map<std::string, DWORD>{{"ONE.WAV", 1}}));
  // A folder renamed through the file calls: its old path names nothing until it is made again.
  ASSERT_EQ(dos::rename("C:\\B", "C:\\C"), 0);
  EXPECT_TRUE(listing("C:\\B\\SUB\\*.WAV").empty());
  EXPECT_EQ(dos::mkdir("C:\\B"), 0);
  EXPECT_EQ(dos::mkdir("C:\\B\\SUB"), 0);
  EXPECT_TRUE(listing("C:\\B\\SUB\\*.WAV").empty());
  EXPECT_EQ(listing("C:\\C\\SUB\\*.WAV"), (std::map<std::string, DWORD>{{"ONE.WAV", 1}}));
}

TEST_F(ListingCacheTest, AFolderWrittenIntoIsNotReadAgainForEveryFile) {
  writeHost("C/APP/Long Name.txt", "x");
  ASSERT_EQ(hostNameOf("C:\\APP\\LONGNA~1.TXT"), "Long Name.txt");
  const auto scans = directoryScans();
  for (int n = 0; n < 50; ++n) {
    const std::string temporary = "C:\\APP\\~T" + std::to_string(n) + ".TMP";
    const std::string target = "C:\\APP\\FILE" + std::to_string(n) + ".TXT";
    const HFILE f = _lcreat(temporary.c_str(), 0);
    ASSERT_NE(f, HFILE_ERROR);
    _lwrite(f, "data", 4);
    _lclose(f);
    ASSERT_TRUE(pxReplaceFile(temporary.c_str(), target.c_str())) << target;
    ASSERT_TRUE(resolveDosPath(target).exists) << target;
  }
  EXPECT_EQ(directoryScans(), scans);
  const auto found = listing("C:\\APP\\*.*");
  EXPECT_EQ(found.size(), 51u);
  EXPECT_EQ(found.at("FILE49.TXT"), 4u);
  EXPECT_EQ(hostNameOf("C:\\APP\\LONGNA~1.TXT"), "Long Name.txt");
}

// One find record as a find hands it out.
struct FindRecord {
  std::string name;
  int attributes;
  DWORD size;
  WORD date;
  WORD time;
  bool operator==(const FindRecord&) const = default;
};

std::ostream& operator<<(std::ostream& out, const FindRecord& r) {
  return out << r.name << " " << r.attributes << " " << r.size << " " << r.date << " " << r.time;
}

FindRecord recordOf(const dos::find_t& f) {
  return FindRecord{f.name, static_cast<unsigned char>(f.attrib), f.size, f.wr_date, f.wr_time};
}

// Every record a find of `pattern` hands out, hidden files and folders included, in order.
std::vector<FindRecord> findRecords(const std::string& pattern) {
  std::vector<FindRecord> found;
  dos::find_t f;
  for (unsigned r = dos::_dos_findfirst(pattern.c_str(), dos::_A_HIDDEN | dos::_A_SUBDIR, &f); r == 0; r = dos::_dos_findnext(&f))
    found.push_back(recordOf(f));
  return found;
}

// A folder that grows by many files through the file calls, with finds, deletes and changes
// on the host in between, lists, finds and names its files exactly as a listing read afresh
// from the host does; a find that is under way when files come hands out those after it.
TEST_F(ListingCacheTest, AFolderGrownThroughTheFileCallsListsAsAFreshListing) {
  writeHost("C/APP/Long Name One.txt", "1");
  writeHost("C/APP/Long Name Two.txt", "22");
  writeHost("C/APP/KEEP.DAT", "k");
  std::vector<std::string> made;  // DOS names of the files made through the file calls
  unsigned seed = 12345;
  auto next = [&seed](unsigned range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % range;
  };
  auto makeFile = [](const std::string& name, int bytes) {
    const std::string temporary = "C:\\APP\\~INS0000.TMP";
    const HFILE f = _lcreat(temporary.c_str(), 0);
    ASSERT_NE(f, HFILE_ERROR);
    _lwrite(f, std::string(static_cast<std::size_t>(bytes), 'x').data(), static_cast<UINT>(bytes));
    _lclose(f);
    ASSERT_TRUE(pxReplaceFile(temporary.c_str(), ("C:\\APP\\" + name).c_str())) << name;
  };
  // What the cached listing says now (records and the host name of each), then the same of a
  // listing read afresh.
  auto compareWithFresh = [this](const std::string& when) {
    const auto cached = findRecords("C:\\APP\\*.*");
    std::vector<std::string> cachedHosts;
    for (const FindRecord& r : cached) cachedHosts.push_back(hostNameOf("C:\\APP\\" + r.name));
    invalidateDirectoryCache();
    const auto fresh = findRecords("C:\\APP\\*.*");
    std::vector<std::string> freshHosts;
    for (const FindRecord& r : fresh) freshHosts.push_back(hostNameOf("C:\\APP\\" + r.name));
    EXPECT_EQ(cached, fresh) << when;
    EXPECT_EQ(cachedHosts, freshHosts) << when;
  };
  findRecords("C:\\APP\\*.*");
  for (int step = 0; step < 400; ++step) {
    const std::string name = "F" + std::to_string(next(100000)) + (next(3) == 0 ? "" : ".DAT");
    const unsigned what = next(20);
    if (what < 12) {
      if (std::find(made.begin(), made.end(), name) == made.end()) made.push_back(name);
      makeFile(name, static_cast<int>(next(50)));
      ASSERT_EQ(hostNameOf("C:\\APP\\" + name), name) << step;
    } else if (what == 12) {
      ASSERT_EQ(dos::mkdir(("C:\\APP\\D" + std::to_string(step)).c_str()), 0);
    } else if (what == 13 && !made.empty()) {
      const std::string gone = made[next(static_cast<unsigned>(made.size()))];
      ASSERT_EQ(dos::remove(("C:\\APP\\" + gone).c_str()), 0) << gone;
      std::erase(made, gone);
    } else if (what == 14) {
      writeHost("C/APP/Host Made " + std::to_string(step) + ".txt", "h");
    } else if (what == 15) {
      writeHost("C/APP/H" + std::to_string(step) + ".DAT", "hh");
    } else if (what == 16) {
      writeHost("C/APP/.hidden" + std::to_string(step), "");
    } else if (what == 17) {
      // A find under way: files made after its first record show when they come after it.
      dos::find_t f;
      ASSERT_EQ(dos::_dos_findfirst("C:\\APP\\F*.*", 0, &f), 0u);
      std::vector<FindRecord> walked{recordOf(f)};
      const std::string first = f.name;
      for (int k = 0; k < 3; ++k) {
        const std::string more = "F" + std::to_string(next(100000)) + ".NEW";
        made.push_back(more);
        makeFile(more, 1);
      }
      while (dos::_dos_findnext(&f) == 0) walked.push_back(recordOf(f));
      std::vector<FindRecord> expected;
      for (const FindRecord& r : findRecords("C:\\APP\\F*.*"))
        if ((r.attributes & dos::_A_SUBDIR) == 0 && (r.name == first || first < r.name)) expected.push_back(r);
      EXPECT_EQ(walked, expected) << step;
    } else if (what == 18) {
      findRecords("C:\\APP\\*.*");  // walked in order without a fresh read
    }
    if (step % 50 == 49) compareWithFresh("step " + std::to_string(step));
  }
  compareWithFresh("the end");
}

// A folder's date follows what is made in it on the host, also while its parent's listing
// is kept: the host reports a change inside a folder to that folder's watch only, so the
// status of a folder entry is not kept.
TEST_F(ListingCacheTest, AFolderEntrysDateFollowsWhatIsMadeInItOnTheHost) {
  writeHost("C/TOP/SUB/OLD.WAV", "o");
  ageHost("C/TOP/SUB");
  const auto dateOf = [] {
    dos::find_t f;
    for (unsigned r = dos::_dos_findfirst("C:\\TOP\\*.*", dos::_A_SUBDIR, &f); r == 0; r = dos::_dos_findnext(&f))
      if (std::string(f.name) == "SUB") return std::make_pair(f.wr_date, f.wr_time);
    return std::make_pair(WORD{0}, WORD{0});
  };
  const auto before = dateOf();
  writeHost("C/TOP/SUB/NEW.WAV", "n");  // the folder's time is now, an hour after `before`
  struct stat now {};
  ASSERT_EQ(::stat(hostPath("C/TOP/SUB").c_str(), &now), 0);
  const auto after = dateOf();
  EXPECT_NE(after, before);
  WORD date = 0, time = 0;
  std::tm tm{};
  localtime_r(&now.st_mtime, &tm);
  date = static_cast<WORD>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  time = static_cast<WORD>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  EXPECT_EQ(after, std::make_pair(date, time));
}

// A listing is checked by its folder's stamp at its first uses and watched once the folder is
// used again and again; in every state a change made on the host shows in the next listing:
// a file's new content (which leaves the folder's stamp as it was) and a new name.
TEST_F(ListingCacheTest, AListingCheckedByItsStampThenWatchedShowsEveryHostChange) {
  writeHost("C/USE/ONE.WAV", "1");
  ageHost("C/USE");
  std::map<std::string, DWORD> expected{{"ONE.WAV", 1}};
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const auto scans = directoryScans();
    EXPECT_EQ(listing("C:\\USE\\*.*"), expected);
    EXPECT_EQ(listing("C:\\USE\\*.*"), expected);
    if (round > 0) {
      EXPECT_EQ(directoryScans(), scans);  // unchanged: not read again
    }
    std::ofstream(hostPath("C/USE/ONE.WAV"), std::ios::app) << "1";
    ++expected["ONE.WAV"];
    EXPECT_EQ(listing("C:\\USE\\*.*"), expected);
    const std::string made = "N" + std::to_string(round) + ".WAV";
    writeHost("C/USE/" + made, "nn");
    expected[made] = 2;
    EXPECT_EQ(listing("C:\\USE\\*.*"), expected);
    ageHost("C/USE");  // the next read is not within the host clock's tick of the change
  }
}

// The host reports changes in blocks: a burst of them longer than one block is taken in whole
// by the next call, so a change that came after it, in another watched folder, shows at once.
TEST_F(ListingCacheTest, ABurstOfHostChangesLongerThanOneReadIsTakenInWhole) {
  writeHost("C/BUSY/ONE.WAV", "1");
  writeHost("C/QUIET/ONE.WAV", "1");
  ageHost("C/BUSY");
  ageHost("C/QUIET");
  for (int use = 0; use < 4; ++use) {  // used again and again: both watched
    listing("C:\\BUSY\\*.*");
    listing("C:\\QUIET\\*.*");
  }
  const std::string longName(200, 'n');
  for (int n = 0; n < 300; ++n) writeHost("C/BUSY/" + longName + std::to_string(n) + ".wav", "b");
  writeHost("C/QUIET/TWO.WAV", "22");
  EXPECT_EQ(listing("C:\\QUIET\\*.*"), (std::map<std::string, DWORD>{{"ONE.WAV", 1}, {"TWO.WAV", 2}}));
  EXPECT_EQ(listing("C:\\BUSY\\*.*").size(), 301u);
}

// A write through the drive into a folder whose listing is checked by its stamp: the folder is
// watched before the write, and a change the host made since the listing was read (here
// between the path's resolution and the write) is not lost under the write's own.
TEST_F(ListingCacheTest, AWriteIntoAStampCheckedFolderKeepsWhatTheHostChangedBeforeIt) {
  writeHost("C/MIX/OLD.WAV", "o");
  ageHost("C/MIX");
  struct Case {
    const char* what;
    std::function<void(const DosPath&)> write;  // through the drive, given the resolved path
    const char* dosPath;
    std::map<std::string, DWORD> expected;
  } cases[] = {
      {"a file made", [](const DosPath& p) { fileio::close(fileio::create(p).handle); }, "C:\\MIX\\NEW.WAV",
       {{"HOST1.WAV", 2}, {"NEW.WAV", 0}, {"OLD.WAV", 1}}},
      {"a folder made", [](const DosPath& p) { EXPECT_EQ(fileio::makeDirectory(p), 0); }, "C:\\MIX\\SUB",
       {{"HOST1.WAV", 2}, {"HOST2.WAV", 2}, {"NEW.WAV", 0}, {"OLD.WAV", 1}, {"SUB", 0}}},
      {"a file deleted", [](const DosPath& p) { EXPECT_EQ(fileio::removeFile(p), 0); }, "C:\\MIX\\NEW.WAV",
       {{"HOST1.WAV", 2}, {"HOST2.WAV", 2}, {"HOST3.WAV", 2}, {"OLD.WAV", 1}, {"SUB", 0}}},
  };
  int made = 0;
  for (const auto& c : cases) {
    listing("C:\\MIX\\*.*");  // read (or checked) by its stamp
    const DosPath path = resolveDosPath(c.dosPath);
    writeHost("C/MIX/HOST" + std::to_string(++made) + ".WAV", "hh");
    c.write(path);
    std::map<std::string, DWORD> found;
    dos::find_t f;
    for (unsigned r = dos::_dos_findfirst("C:\\MIX\\*.*", dos::_A_SUBDIR, &f); r == 0; r = dos::_dos_findnext(&f))
      if (f.name[0] != '.') found[f.name] = (f.attrib & dos::_A_SUBDIR) != 0 ? 0 : f.size;
    EXPECT_EQ(found, c.expected) << c.what;
    invalidateDirectoryCache();  // the next case starts from a listing checked by its stamp
    ageHost("C/MIX");
  }
}

// A folder watched because the drive wrote into it, below folders checked by their stamps: when
// the host puts another folder in place of one above it, the path names the new folder, and
// the listing of the old one is not handed out for it.
TEST_F(ListingCacheTest, AWatchedFolderBelowAReplacedStampCheckedFolderIsReadAfresh) {
  // The same whether the drive's folder was given with a closing separator or without.
  for (const std::string closing : {"", "/"}) {
    SCOPED_TRACE("drive folder given as C" + closing);
    mapDrive('C', hostPath("C").string() + closing, DRIVE_FIXED);
    EXPECT_EQ(findDrive('C')->folder, hostPath("C"));
    fs::remove_all(hostPath("C/TOP"));
    writeHost("C/TOP/SUB/DEEP/OLD.WAV", "o");
    for (const char* folder : {"C/TOP/SUB/DEEP", "C/TOP/SUB", "C/TOP"}) ageHost(folder);
    EXPECT_EQ(listing("C:\\TOP\\SUB\\DEEP\\*.*"), (std::map<std::string, DWORD>{{"OLD.WAV", 1}}));
    fileio::close(fileio::create(resolveDosPath("C:\\TOP\\SUB\\DEEP\\MADE.WAV")).handle);
    fs::rename(hostPath("C/TOP/SUB"), hostPath("C/TOP/GONE"));
    writeHost("C/TOP/SUB/DEEP/NEW.WAV", "nn");
    EXPECT_EQ(listing("C:\\TOP\\SUB\\DEEP\\*.*"), (std::map<std::string, DWORD>{{"NEW.WAV", 2}}));
    EXPECT_EQ(listing("C:\\TOP\\GONE\\DEEP\\*.*"), (std::map<std::string, DWORD>{{"MADE.WAV", 0}, {"OLD.WAV", 1}}));
  }
}

// "." and ".." carry the dates of the folder and its parent as the host has them now, whether
// the listing is freshly read, checked by its stamp or watched: each round moves both times.
TEST_F(ListingCacheTest, TheDotEntriesCarryTheFoldersDatesInEveryState) {
  writeHost("C/TOP/SUB/ONE.WAV", "1");
  const auto hostDate = [this](const std::string& folder) {
    struct stat st {};
    EXPECT_EQ(::stat(hostPath(folder).c_str(), &st), 0);
    std::tm tm{};
    localtime_r(&st.st_mtime, &tm);
    return std::make_pair(static_cast<WORD>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday),
                          static_cast<WORD>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2)));
  };
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ageHost("C/TOP/SUB");
    ageHost("C/TOP");
    std::map<std::string, std::pair<WORD, WORD>> dates;
    dos::find_t f;
    for (unsigned r = dos::_dos_findfirst("C:\\TOP\\SUB\\*.*", dos::_A_SUBDIR, &f); r == 0; r = dos::_dos_findnext(&f))
      dates[f.name] = {f.wr_date, f.wr_time};
    EXPECT_EQ(dates["."], hostDate("C/TOP/SUB"));
    EXPECT_EQ(dates[".."], hostDate("C/TOP"));
  }
}

TEST_F(ListingCacheTest, AliasesStayWithTheirFilesFromRunToRun) {
  writeHost("C/SND/my long take.wav", "take");
  writeHost("C/SND/my long take 9.wav", "nine");
  writeHost("C/SND/TAKE.WAV", "short");
  const std::map<std::string, std::string> first = {
      {"C:\\SND\\MYLONG~1.WAV", "my long take 9.wav"},
      {"C:\\SND\\MYLONG~2.WAV", "my long take.wav"},
      {"C:\\SND\\TAKE.WAV", "TAKE.WAV"},
  };
  for (const auto& [dos, host] : first) EXPECT_EQ(hostNameOf(dos), host) << dos;
  newRun();
  // A file whose name sorts before both is added between the runs: it gets a new alias.
  writeHost("C/SND/my long take 1.wav", "one");
  for (const auto& [dos, host] : first) EXPECT_EQ(hostNameOf(dos), host) << dos;
  EXPECT_EQ(hostNameOf("C:\\SND\\MYLONG~3.WAV"), "my long take 1.wav");
  EXPECT_EQ(listing("C:\\SND\\*.WAV"),
            (std::map<std::string, DWORD>{{"MYLONG~1.WAV", 4}, {"MYLONG~2.WAV", 4}, {"MYLONG~3.WAV", 3}, {"TAKE.WAV", 5}}));
  newRun();
  EXPECT_EQ(hostNameOf("C:\\SND\\MYLONG~3.WAV"), "my long take 1.wav");
  // A file deleted through the file calls frees its alias for good.
  ASSERT_EQ(dos::remove("C:\\SND\\MYLONG~1.WAV"), 0);
  newRun();
  writeHost("C/SND/my long take 0.wav", "zero");
  EXPECT_EQ(hostNameOf("C:\\SND\\MYLONG~1.WAV"), "my long take 0.wav");
  EXPECT_EQ(hostNameOf("C:\\SND\\MYLONG~2.WAV"), "my long take.wav");
  for (const fs::path& record : aliasRecords()) EXPECT_EQ(record.extension(), ".txt") << record;
}

TEST_F(ListingCacheTest, AliasesStayWhenTheMachineFolderIsNamedAnotherWay) {
  writeHost("C/SND/my long take.wav", "take");
  writeHost("C/SND/my long take 9.wav", "nine");
  ASSERT_EQ(hostNameOf("C:\\SND\\MYLONG~1.WAV"), "my long take 9.wav");
  ASSERT_EQ(dos::remove("C:\\SND\\MYLONG~1.WAV"), 0);  // the other keeps ~2
  // The same machine folder named with a "." part and with one ".." back: its folders' paths
  // are not normal now, yet they name the same record.
  for (const fs::path& spelled : {machineDir() / ".", machineDir() / "C" / ".."}) {
    MachineConfig config;
    config.directory = spelled;
    machine().reset(config);
    setupMachineDrives();
    EXPECT_EQ(hostNameOf("C:\\SND\\MYLONG~2.WAV"), "my long take.wav") << spelled;
    EXPECT_EQ(hostNameOf("C:\\SND\\MYLONG~1.WAV"), "") << spelled;
  }
}

// The drive finds an entry of a kept listing by its host name (a host change reported, a
// change made through the file calls, a host path given to the drive) through an index kept
// in step with the listing: every host file keeps a DOS name that leads back to it, names
// that differ only in case keep names of their own, and changes made through the file calls
// do not make a watched folder be read again. The same with every folder checked by its
// stamp, as where the host reports no changes.
class ListingIndexTest : public ListingCacheTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool watched() const { return GetParam(); }
};

TEST_P(ListingIndexTest, HostNamesLeadToTheirEntriesThroughEveryChange) {
  watchHostFolders(watched());
  writeHost("C/IDX/Take.wav", "t");
  writeHost("C/IDX/long name one.wav", "1");
  struct Case {
    const char* what;
    std::function<void()> change;
    bool throughTheDrive;
    std::vector<std::string> hostNames;  // what the folder holds afterwards
  } cases[] = {
      {"made on the host, differing only in case", [this] { writeHost("C/IDX/take.wav", "tt"); }, false,
       {"Take.wav", "long name one.wav", "take.wav"}},
      {"made through _lcreat", [] { _lclose(_lcreat("C:\\IDX\\NEW.WAV", 0)); }, true,
       {"NEW.WAV", "Take.wav", "long name one.wav", "take.wav"}},
      {"renamed through rename", [] { dos::rename("C:\\IDX\\NEW.WAV", "C:\\IDX\\MOVED.WAV"); }, true,
       {"MOVED.WAV", "Take.wav", "long name one.wav", "take.wav"}},
      {"deleted through remove", [] { dos::remove("C:\\IDX\\MOVED.WAV"); }, true,
       {"Take.wav", "long name one.wav", "take.wav"}},
      {"made again through _lcreat after its delete", [] { _lclose(_lcreat("C:\\IDX\\MOVED.WAV", 0)); }, true,
       {"MOVED.WAV", "Take.wav", "long name one.wav", "take.wav"}},
      {"renamed on the host into another case", [this] { fs::rename(hostPath("C/IDX/MOVED.WAV"), hostPath("C/IDX/moved.wav")); },
       false, {"Take.wav", "long name one.wav", "moved.wav", "take.wav"}},
      {"the one of a case deleted on the host", [this] { fs::remove(hostPath("C/IDX/Take.wav")); }, false,
       {"long name one.wav", "moved.wav", "take.wav"}},
      {"a folder made through mkdir", [] { dos::mkdir("C:\\IDX\\SUB"); }, true,
       {"SUB", "long name one.wav", "moved.wav", "take.wav"}},
      {"the folder deleted through rmdir", [] { dos::rmdir("C:\\IDX\\SUB"); }, true,
       {"long name one.wav", "moved.wav", "take.wav"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(watched() ? "watched" : "checked by its stamp");
    listing("C:\\IDX\\*.*");  // the listing before the change is kept
    ASSERT_TRUE(hostToDosPath(hostPath("C/IDX/long name one.wav")));  // and its index made
    const auto scans = directoryScans();
    c.change();
    std::vector<std::string> held;
    for (const auto& e : fs::directory_iterator(hostPath("C/IDX"))) held.push_back(e.path().filename().string());
    std::sort(held.begin(), held.end());
    ASSERT_EQ(held, c.hostNames) << c.what;
    std::set<std::string> dosNames;
    for (const std::string& name : c.hostNames) {
      const auto dos = hostToDosPath(hostPath("C/IDX/" + name));
      ASSERT_TRUE(dos) << c.what << ": " << name;
      EXPECT_EQ(hostNameOf(*dos), name) << c.what << ": " << *dos;
      EXPECT_TRUE(dosNames.insert(*dos).second) << c.what << ": " << *dos << " twice";
    }
    if (c.throughTheDrive && watched()) {
      EXPECT_EQ(directoryScans(), scans) << c.what;
    }
    // A change within the host clock's tick leaves a folder's stamp as it was: the stamp
    // check needs the change made in a later tick.
    if (!watched()) ageHost("C/IDX");
  }
}

INSTANTIATE_TEST_SUITE_P(WatchedAndStampChecked, ListingIndexTest, ::testing::Bool());

TEST_F(ListingCacheTest, ADamagedOrMissingAliasRecordCountsAsNone) {
  writeHost("C/SND/my long take.wav", "take");
  writeHost("C/SND/my long take 9.wav", "nine");
  ASSERT_EQ(hostNameOf("C:\\SND\\MYLONG~1.WAV"), "my long take 9.wav");
  const auto records = aliasRecords();
  ASSERT_EQ(records.size(), 1u);
  const fs::path record = records.front();
  std::string whole;
  {
    std::ifstream in(record, std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::string swapped = [&] {  // the aliases handed the other way round, well formed
    std::string text = whole;
    const auto one = text.find("MYLONG~1.WAV");
    const auto two = text.find("MYLONG~2.WAV");
    text[one + 7] = '2';
    text[two + 7] = '1';
    return text;
  }();
  ASSERT_NE(swapped, whole);
  struct Case {
    const char* what;
    std::string content;  // written in the record's place
    bool folderInstead;   // a folder where the record stood
  } cases[] = {
      {"cut before its end line", whole.substr(0, whole.rfind("end ")), false},
      {"cut in the middle of a line", swapped.substr(0, swapped.size() / 2), false},
      {"of another folder", [&] {
         std::string text = swapped;
         const auto line = text.find('\n') + 1;
         text.insert(line, "X");
         return text;
       }(), false},
      {"an alias twice", [&] {
         std::string text = whole;
         const auto two = text.find("MYLONG~2.WAV");
         text[two + 7] = '1';
         return text;
       }(), false},
      {"an alias that is no 8.3 name", [&] {
         std::string text = swapped;
         text.replace(text.find("MYLONG~1.WAV"), 12, "MY LONG~1.WAV");
         return text;
       }(), false},
      {"empty", "", false},
      {"a folder", "", true},
  };
  for (const auto& c : cases) {
    newRun();
    fs::remove_all(record);
    if (c.folderInstead) {
      fs::create_directories(record);
    } else {
      std::ofstream(record, std::ios::binary) << c.content;
    }
    // The aliases are dealt as on a first run; the files stay reachable.
    EXPECT_EQ(hostNameOf("C:\\SND\\MYLONG~1.WAV"), "my long take 9.wav") << c.what;
    EXPECT_EQ(hostNameOf("C:\\SND\\MYLONG~2.WAV"), "my long take.wav") << c.what;
  }
  // A whole record of the swapped aliases is what the next run keeps.
  newRun();
  fs::remove_all(record);
  std::ofstream(record, std::ios::binary) << swapped;
  EXPECT_EQ(hostNameOf("C:\\SND\\MYLONG~1.WAV"), "my long take.wav");
  EXPECT_EQ(hostNameOf("C:\\SND\\MYLONG~2.WAV"), "my long take 9.wav");
  // The same record with CR LF line ends, as an editor may leave it, reads the same.
  newRun();
  fs::remove_all(record);
  std::string crlf;
  for (const char c : swapped) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::ofstream(record, std::ios::binary) << crlf;
  EXPECT_EQ(hostNameOf("C:\\SND\\MYLONG~1.WAV"), "my long take.wav");
  EXPECT_EQ(hostNameOf("C:\\SND\\MYLONG~2.WAV"), "my long take 9.wav");
}

TEST_F(ListingCacheTest, FilePositionsFollowReadsWritesAndSeeksOfEveryKind) {
  std::string bytes;
  for (int i = 0; i < 10000; ++i) bytes += static_cast<char>('a' + i % 26);
  writeHost("C/DATA.BIN", bytes);
  dos::Stream* in = dos::fopen("C:\\DATA.BIN", "rb+");
  ASSERT_NE(in, nullptr);
  char buffer[300];
  long model = 0;
  struct Step {
    const char* what;
    std::function<long()> run;  // the position the model expects after it
  } steps[] = {
      {"fread 100", [&] { dos::fread(buffer, 1, 100, in); return model += 100; }},
      {"fseek +50 from here", [&] { dos::fseek(in, 50, 1); return model += 50; }},
      {"fread 300", [&] { dos::fread(buffer, 1, 300, in); return model += 300; }},
      {"fseek back 20", [&] { dos::fseek(in, -20, 1); return model -= 20; }},
      {"fwrite 10", [&] {
         dos::fwrite("0123456789", 1, 10, in);
         bytes.replace(static_cast<std::size_t>(model), 10, "0123456789");
         return model += 10;
       }},
      {"fseek to 9990", [&] { dos::fseek(in, 9990, 0); return model = 9990; }},
      {"fread past the end", [&] { dos::fread(buffer, 1, 100, in); return model = 10000; }},
      {"fseek 5000 from the end", [&] { dos::fseek(in, -5000, 2); return model = 5000; }},
      {"fread 4097", [&] {
         std::string big(4097, '\0');
         dos::fread(big.data(), 1, big.size(), in);
         return model += 4097;
       }},
  };
  for (const auto& step : steps) {
    const long expected = step.run();
    EXPECT_EQ(dos::ftell(in), expected) << step.what;
    // The handle underneath stands where a reader of the next byte expects it.
    if (expected < 10000) {
      char got = 0;
      dos::fread(&got, 1, 1, in);
      EXPECT_EQ(got, bytes[static_cast<std::size_t>(expected)]) << step.what;
      dos::fseek(in, -1, 1);
    }
  }
  dos::fclose(in);
  EXPECT_EQ(readHost("C/DATA.BIN").substr(430, 10), "0123456789");
  const HFILE f = _lopen("C:\\DATA.BIN", OF_READ);
  EXPECT_EQ(_llseek(f, 0, 1), 0);
  _lread(f, buffer, 200);
  EXPECT_EQ(_llseek(f, 0, 1), 200);
  EXPECT_EQ(_llseek(f, 200, 0), 200);
  EXPECT_EQ(_llseek(f, 0, 2), 10000);
  EXPECT_EQ(_lread(f, buffer, 10), 0u);
  EXPECT_EQ(_llseek(f, 5, 0), 5);
  _lread(f, buffer, 3);
  EXPECT_EQ(std::string(buffer, 3), "fgh");
  _lclose(f);
}

}  // namespace
}  // namespace px
