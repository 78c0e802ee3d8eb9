#include "platform/kernel/dospath.h"
#include "platform/kernel/dosfiles.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/files.h"
#include "platform/kernel/shortnames.h"
#include "platform/kernel/tests/kernel_files_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace px {
namespace {

using testing::DriveTest;

TEST(ShortNames, TypedComponentsAreCutToEightDotThree) {
  struct Case {
    const char* typed;
    const char* expected;  // nullptr: cannot name a file
  } cases[] = {
      {"win.ini", "WIN.INI"},           {"longfilename.text", "LONGFILE.TEX"}, {"name.", "NAME"},
      {"README", "README"},             {"a.b.c", nullptr},                    {"*.wav", nullptr},
      {"my file.txt", nullptr},         {".profile", nullptr},                 {"x+y.txt", nullptr},
      {"~wbf0001.tmp", "~WBF0001.TMP"}, {"12345678.1234", "12345678.123"},
  };
  for (const auto& c : cases) {
    const auto got = shortnames::truncate83(c.typed);
    if (c.expected == nullptr) {
      EXPECT_FALSE(got.has_value()) << c.typed;
    } else {
      EXPECT_EQ(got.value_or("<none>"), c.expected) << c.typed;
    }
  }
}

TEST(ShortNames, LongHostNamesGetStableVfatStyleAliases) {
  const std::vector<std::string> host = {"Drum Loop.wav", "drumkit.wav", "DRUM~1.WAV", "Drum Loop 2.wav",
                                         "readme.txt", "README.TXT", ".hidden", "archive.tar.gz"};
  const auto names = shortnames::assignShortNames(host, {});
  // A valid 8.3 name is kept; of names equal but for case the byte-wise first keeps it.
  EXPECT_EQ(names[1], "DRUMKIT.WAV");
  EXPECT_EQ(names[2], "DRUM~1.WAV");
  EXPECT_EQ(names[5], "README.TXT");
  EXPECT_EQ(names[4], "README~1.TXT");
  // Aliases skip names already taken, in byte-wise order of host names (' ' before '.').
  EXPECT_EQ(names[3], "DRUMLO~1.WAV");
  EXPECT_EQ(names[0], "DRUMLO~2.WAV");
  EXPECT_EQ(names[6], "HIDDEN~1");
  EXPECT_EQ(names[7], "ARCHIV~1.GZ");
  // An alias handed out before is kept when a new name would sort before it.
  const auto again = shortnames::assignShortNames({"Drum Loop 2.wav", "Drum Alpha.wav"}, {{"Drum Loop 2.wav", "DRUMLO~1.WAV"}});
  EXPECT_EQ(again[0], "DRUMLO~1.WAV");
  EXPECT_EQ(again[1], "DRUMAL~1.WAV");
}

// Order keys order names as their text does (bytes unsigned); only names alike in their
// first 16 bytes share a key.
TEST(ShortNames, OrderKeysFollowTheTextOrder) {
  const std::vector<std::string> names = {"",   "A",         "A-",     "A.B",  "AB",       "Z", "~A", "\x82.TXT",
                                          "\xFF", "ABCDEFGH.IJK", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOPR"};
  for (const std::string& a : names) {
    for (const std::string& b : names) {
      const auto ka = shortnames::orderKey(a), kb = shortnames::orderKey(b);
      if (ka != kb) {
        EXPECT_EQ(ka < kb, a < b) << a << " " << b;
      } else {
        EXPECT_TRUE(a == b || (a.size() >= 16 && b.size() >= 16)) << a << " " << b;
      }
    }
  }
}

TEST(ShortNames, DosWildcardTable) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README", true},      {"*.*", "A.TXT", true},       {"*", "README", true},
      {"*", "A.TXT", false},        {"*.wav", "DRUM.WAV", true},  {"*.WAV", "DRUM.WAX", false},
      {"DRUM*.WAV", "DRUM.WAV", true}, {"DRUM*.WAV", "DRUMKIT.WAV", true}, {"D?UM.WAV", "DRUM.WAV", true},
      {"FILE?.WAV", "FILE.WAV", true}, {"FILE?.WAV", "FILE12.WAV", false}, {"*.W*", "A.WRI", true},
      {"*.", "README", true},       {"*.", "A.TXT", false},       {"A*Z.TXT", "ABC.TXT", true},
      {"*.*", ".", true},           {"*.TXT", "..", false},       {"readme.txt", "README.TXT", true},
  };
  for (const auto& c : cases) EXPECT_EQ(shortnames::wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(DriveTest, CaseInsensitivePathWithDriveAndCurrentDirectoryOpensTheRightHostFile) {
  writeHost("C/Sounds/Drums/kick.wav", "kick");
  writeHost("C/Sounds/snare.wav", "snare");
  ASSERT_EQ(dos::chdir("c:\\SOUNDS\\drums"), 0);
  EXPECT_EQ(currentDirectory(), "C:\\SOUNDS\\DRUMS");

  struct Case {
    const char* path;
    const char* content;
  } cases[] = {{"KICK.WAV", "kick"}, {"kick.wav", "kick"}, {"..\\Snare.WAV", "snare"},
               {"c:kick.wav", "kick"}, {"C:\\sounds\\.\\DRUMS\\..\\snare.wav", "snare"}, {"/sounds/drums/KICK.wav", "kick"}};
  for (const auto& c : cases) {
    char buffer[16] = {};
    const HFILE file = _lopen(c.path, OF_READ);
    ASSERT_NE(file, HFILE_ERROR) << c.path;
    EXPECT_EQ(_lread(file, buffer, sizeof buffer), std::strlen(c.content)) << c.path;
    EXPECT_STREQ(buffer, c.content) << c.path;
    _lclose(file);
  }
  // Another drive keeps its own current directory; the current drive changes only by _chdrive.
  ASSERT_EQ(dos::chdir("A:\\"), 0);
  EXPECT_EQ(dos::_getdrive(), 3);
  ASSERT_EQ(dos::_chdrive(1), 0);
  EXPECT_EQ(currentDirectory(), "A:\\");
  EXPECT_EQ(currentDirectory('C'), "C:\\SOUNDS\\DRUMS");
  EXPECT_EQ(dos::_chdrive(26), -1);
}

TEST_F(DriveTest, LongHostNamesAreSeenThroughAliasesAndOpenThroughThem) {
  writeHost("C/Samples/Grand Piano Low.wav", "piano");
  writeHost("C/Samples/Grand Piano High.wav", "high");
  writeHost("C/Samples/kit.wav", "kit");
  std::vector<std::string> names;
  dos::find_t f;
  for (unsigned r = dos::_dos_findfirst("C:\\SAMPLES\\*.*", 0, &f); r == 0; r = dos::_dos_findnext(&f)) names.push_back(f.name);
  EXPECT_EQ(names, (std::vector<std::string>{"GRANDP~1.WAV", "GRANDP~2.WAV", "KIT.WAV"}));

  dos::Stream* s = dos::fopen("c:\\samples\\grandp~2.wav", "rb");
  ASSERT_NE(s, nullptr);
  char buffer[8] = {};
  EXPECT_EQ(dos::fread(buffer, 1, sizeof buffer, s), 5u);
  EXPECT_STREQ(buffer, "piano");
  dos::fclose(s);
  EXPECT_EQ(hostToDosPath(hostPath("C/Samples/Grand Piano High.wav")), "C:\\SAMPLES\\GRANDP~1.WAV");
  // Writing through the alias changes the long-named host file.
  s = dos::fopen("C:\\SAMPLES\\GRANDP~1.WAV", "wb");
  ASSERT_NE(s, nullptr);
  dos::fputs("new", s);
  dos::fclose(s);
  EXPECT_EQ(readHost("C/Samples/Grand Piano High.wav"), "new");
}

TEST_F(DriveTest, NamesOutsideTheDosCodePageGetAnAliasThatOpens) {
  // UTF-8 host names: each character beyond ASCII becomes one '_' of a valid alias; a name
  // with blanks gets its alias too; a byte a DOS program wrote in its code page stays as is.
  writeHost("C/SND/\xC3\xBCmlaut.wav", "umlaut");
  writeHost("C/SND/\xE2\x99\xAA.wav", "note");
  writeHost("C/SND/my take.wav", "take");
  writeHost("C/SND/\x81" "BER.WAV", "oem");
  std::vector<std::string> names;
  dos::find_t f;
  for (unsigned r = dos::_dos_findfirst("C:\\SND\\*.*", 0, &f); r == 0; r = dos::_dos_findnext(&f)) names.push_back(f.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"MYTAKE~1.WAV", "_MLAUT~1.WAV", "_~1.WAV", "\x81" "BER.WAV"}));
  const struct {
    const char* dosName;
    const char* content;
  } opens[] = {{"C:\\SND\\_MLAUT~1.WAV", "umlaut"}, {"c:\\snd\\_~1.wav", "note"}, {"C:\\SND\\MYTAKE~1.WAV", "take"},
               {"C:\\SND\\\x81" "BER.WAV", "oem"}};
  for (const auto& o : opens) {
    dos::Stream* s = dos::fopen(o.dosName, "rb");
    ASSERT_NE(s, nullptr) << o.dosName;
    char buffer[16] = {};
    dos::fread(buffer, 1, sizeof buffer - 1, s);
    dos::fclose(s);
    EXPECT_STREQ(buffer, o.content) << o.dosName;
  }
  for (const auto& n : names)
    for (char c : n) EXPECT_TRUE(c == '.' || c == '~' || shortnames::isShortNameChar(static_cast<unsigned char>(c))) << n;
}

TEST_F(DriveTest, NamesCreatedThroughFileCallsAreStoredUpperCaseEightDotThree) {
  ASSERT_EQ(dos::mkdir("c:\\newfolder.long"), 0);
  const HFILE file = _lcreat("c:\\NewFolder.Long\\recording.wave", 0);
  ASSERT_NE(file, HFILE_ERROR);
  _lclose(file);
  EXPECT_TRUE(hostExists("C/NEWFOLDE.LON/RECORDIN.WAV"));
}

TEST_F(DriveTest, PathErrorsFollowDos) {
  struct Case {
    std::string path;
    int error;
  } cases[] = {
      {"C:\\NOWHERE\\FILE.TXT", doserr::kPathNotFound},
      {"C:\\..", doserr::kPathNotFound},
      {"Q:\\FILE.TXT", doserr::kInvalidDrive},
      {"C:\\WIN*\\WIN.INI", doserr::kPathNotFound},
      {"C:\\WINDOWS\\WIN.INI\\X", doserr::kPathNotFound},
  };
  for (const auto& c : cases) EXPECT_EQ(resolveDosPath(c.path).error, c.error) << c.path;
  setDriveMedia('A', false);
  EXPECT_EQ(resolveDosPath("A:\\SETUP.EXE").error, doserr::kNotReady);
  EXPECT_EQ(resolveDosPath("C:\\WINDOWS\\SYSTEM\\..\\WIN.INI").dosPath, "C:\\WINDOWS\\WIN.INI");
}

TEST_F(DriveTest, PathsOfUpTo127CharactersResolveAndLongerOnesFail) {
  std::string dos = "C:";
  std::string host = "C";
  for (int level = 0; level < 13; ++level) {
    dos += "\\AAAAAAAA";
    host += "/AAAAAAAA";
  }
  writeHost(host + "/ABCDEFG", "x");
  writeHost(host + "/ABCDEFGH", "y");
  ASSERT_EQ(dos.size() + 8, 127u);
  EXPECT_TRUE(resolveDosPath(dos + "\\ABCDEFG").exists);
  EXPECT_NE(_lopen((dos + "\\ABCDEFG").c_str(), OF_READ), HFILE_ERROR);
  EXPECT_EQ(resolveDosPath(dos + "\\ABCDEFGH").error, doserr::kPathNotFound);
  OFSTRUCT of;
  EXPECT_EQ(OpenFile((dos + "\\ABCDEFGH").c_str(), &of, OF_READ), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, doserr::kPathNotFound);
}

TEST_F(DriveTest, CurrentDirectoriesArePerTaskAndInheritedFromTheStarter) {
  ASSERT_EQ(dos::chdir("C:\\WINDOWS"), 0);  // machine-wide: the driver's
  std::string parentSeen, childSeen, parentAfter;
  runInTask([&] {
    ASSERT_EQ(dos::chdir("C:\\TEMP"), 0);
    Task& child = scheduler().createTask("child", [&] {
      childSeen = currentDirectory();
      dos::chdir("C:\\PX4100");
      return 0;
    });
    inheritDirectories(*scheduler().currentTask(), child);
    parentSeen = currentDirectory();
    scheduler().yield();
    parentAfter = currentDirectory();
  });
  EXPECT_EQ(parentSeen, "C:\\TEMP");
  EXPECT_EQ(childSeen, "C:\\TEMP");
  EXPECT_EQ(parentAfter, "C:\\TEMP");
  EXPECT_EQ(currentDirectory(), "C:\\WINDOWS");
}

TEST_F(DriveTest, DirectoryListingsAreCachedAndFollowHostChanges) {
  writeHost("C/DATA/ONE.TXT", "1");
  ageHost("C");
  ageHost("C/DATA");
  EXPECT_TRUE(resolveDosPath("C:\\DATA\\ONE.TXT").exists);
  const auto scans = directoryScans();
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(resolveDosPath("C:\\DATA\\one.txt").exists);
  EXPECT_EQ(directoryScans(), scans);
  // A file made on the host behind the platform's back is found at once.
  writeHost("C/DATA/TWO.TXT", "2");
  EXPECT_TRUE(resolveDosPath("C:\\DATA\\TWO.TXT").exists);
  std::filesystem::remove(hostPath("C/DATA/ONE.TXT"));
  EXPECT_FALSE(resolveDosPath("C:\\DATA\\ONE.TXT").exists);
}

TEST_F(DriveTest, AWideTreeKeepsOnlyRecentListingsAndEveryAliasAsItWas) {
  writeHost("C/FIRST/Long Name One.wav", "1");
  writeHost("C/FIRST/Long Name Two.wav", "2");
  ageHost("C/FIRST");
  EXPECT_TRUE(resolveDosPath("C:\\FIRST\\LONGNA~2.WAV").exists);
  // A hundred and fifty folders of one file, each listed once: more than the cache keeps.
  for (int d = 0; d < 150; ++d) {
    const std::string folder = "C/WIDE/D" + std::to_string(d);
    writeHost(folder + "/F.WAV", "");
    ageHost(folder);
  }
  ageHost("C/WIDE");
  ageHost("C");
  for (int d = 0; d < 150; ++d) {
    const std::string pattern = "C:\\WIDE\\D" + std::to_string(d) + "\\*.WAV";
    int count = 0;
    dos::find_t f;
    for (unsigned r = dos::_dos_findfirst(pattern.c_str(), 0, &f); r == 0; r = dos::_dos_findnext(&f)) ++count;
    EXPECT_EQ(count, 1) << pattern;
  }
  // The first folder's listing was dropped: it is read again though nothing changed.
  const auto scans = directoryScans();
  EXPECT_TRUE(resolveDosPath("C:\\FIRST\\LONGNA~2.WAV").exists);
  EXPECT_EQ(directoryScans(), scans + 1);
  // Its aliases were not: the name that had ~2 keeps it after the one with ~1 is gone.
  std::filesystem::remove(hostPath("C/FIRST/Long Name One.wav"));
  const DosPath kept = resolveDosPath("C:\\FIRST\\LONGNA~2.WAV");
  EXPECT_TRUE(kept.exists);
  EXPECT_EQ(std::filesystem::path(kept.host).filename(), "Long Name Two.wav");
  EXPECT_FALSE(resolveDosPath("C:\\FIRST\\LONGNA~1.WAV").exists);
}

TEST_F(DriveTest, DirectorySymlinksAreNotFollowed) {
  writeHost("C/REAL/FILE.TXT", "x");
  std::filesystem::create_directory_symlink(hostPath("C/REAL"), hostPath("C/LOOP"));
  std::filesystem::create_symlink(hostPath("C/REAL/FILE.TXT"), hostPath("C/LINK.TXT"));
  EXPECT_FALSE(resolveDosPath("C:\\LOOP").exists);
  EXPECT_TRUE(resolveDosPath("C:\\LINK.TXT").exists);
}

TEST_F(DriveTest, GetcwdFormsAndBufferRules) {
  char buffer[64];
  EXPECT_STREQ(dos::getcwd(buffer, sizeof buffer), "C:\\");
  dos::chdir("\\windows\\system");
  EXPECT_STREQ(dos::_getdcwd(3, buffer, sizeof buffer), "C:\\WINDOWS\\SYSTEM");
  EXPECT_EQ(dos::getcwd(buffer, 5), nullptr);
  EXPECT_EQ(errno, ERANGE);
  char* owned = dos::getcwd(nullptr, 0);
  ASSERT_NE(owned, nullptr);
  EXPECT_STREQ(owned, "C:\\WINDOWS\\SYSTEM");
  std::free(owned);
  EXPECT_EQ(dos::chdir("C:\\NOPE"), -1);
  EXPECT_EQ(dos::chdir("C:\\WINDOWS\\WIN.INI"), -1);
}

TEST_F(DriveTest, SameFileComparesHostIdentity) {
  writeHost("C/Long Name File.txt", "x");
  EXPECT_TRUE(pxSameFile("c:\\longna~1.txt", "C:\\LONGNA~1.TXT"));
  EXPECT_TRUE(pxSameFile("C:\\WINDOWS\\WIN.INI", "C:\\windows\\system\\..\\win.ini"));
  EXPECT_FALSE(pxSameFile("C:\\WINDOWS\\WIN.INI", "C:\\WINDOWS\\SYSTEM.INI"));
  EXPECT_FALSE(pxSameFile("C:\\WINDOWS\\WIN.INI", "C:\\MISSING.INI"));
}


// A find of a name without wildcards hands out what a walk of the whole folder hands out for
// it: the same record (or none), the same place kept for the find-next, and a find-next that
// then finds nothing more and leaves the record as it was.
TEST_F(DriveTest, AFindOfOneNameHandsOutWhatTheWalkOfTheFolderDoes) {
  writeHost("C/SET/ALPHA.TXT", "a");
  writeHost("C/SET/ALPHA", "aa");  // names that sort between ALPHA and ALPHA.TXT
  writeHost("C/SET/ALPHA-", "aaa");
  writeHost("C/SET/BETA", "bb");
  writeHost("C/SET/GAMMA.WAV", "ccc");
  writeHost("C/SET/Long Name.txt", "dddd");
  writeHost("C/SET/.hidden", "eeeee");
  writeHost("C/SET/SUB/INNER.TXT", "f");
  writeHost("C/SET/ZED.TXT", "gggggg");
  constexpr unsigned kAll = dos::_A_HIDDEN | dos::_A_SUBDIR | dos::_A_SYSTEM;
  constexpr std::size_t kPlace = 18;  // find_t.reserved: the search, then the place in the listing
  // The whole folder as a walk hands it out, "." and ".." first.
  std::vector<dos::find_t> walk;
  dos::find_t w;
  for (unsigned r = dos::_dos_findfirst("C:\\SET\\*.*", kAll, &w); r == 0; r = dos::_dos_findnext(&w)) walk.push_back(w);
  ASSERT_EQ(walk.size(), 11u);
  const std::string hiddenName = walk[6].name;  // the hidden file's alias, the seventh in order
  const char* names[] = {"ALPHA.TXT", "alpha.txt", "BETA", "GAMMA.WAV", "LONGNA~1.TXT", "SUB", "ZED.TXT",
                         "NONE.TXT", "ALPHA", "ALPHA-", "ALPHA.TX", "ZZZ", "A", "Long Name.txt", "", "."};
  const unsigned searches[] = {0, dos::_A_HIDDEN, dos::_A_SUBDIR, kAll, dos::_A_VOLID, dos::_A_VOLID | dos::_A_HIDDEN};
  std::vector<std::string> all(std::begin(names), std::end(names));
  all.push_back(hiddenName);
  for (const std::string& name : all) {
    for (const unsigned attributes : searches) {
      const std::string what = name + " attributes " + std::to_string(attributes);
      dos::find_t f;
      const unsigned found = dos::_dos_findfirst(("C:\\SET\\" + name).c_str(), attributes, &f);
      // What the walk hands out for it: the first record of its FCB form that the search's
      // attributes allow, after "." and "..".
      const auto fcb = shortnames::toFcb(name);
      const dos::find_t* expected = nullptr;
      if (attributes != dos::_A_VOLID) {
        for (const dos::find_t& r : walk) {
          const unsigned shown = static_cast<unsigned char>(r.attrib) & (dos::_A_HIDDEN | dos::_A_SYSTEM | dos::_A_SUBDIR);
          if (shortnames::toFcb(r.name) == fcb && (shown & ~attributes) == 0) {
            expected = &r;
            break;
          }
        }
      }
      if (expected == nullptr) {
        EXPECT_NE(found, 0u) << what;
        continue;
      }
      ASSERT_EQ(found, 0u) << what;
      // The record, and the place in the listing the find-next goes on from (the search's own
      // pattern and attributes are kept before it).
      EXPECT_STREQ(f.name, expected->name) << what;
      EXPECT_EQ(f.attrib, expected->attrib) << what;
      EXPECT_EQ(f.size, expected->size) << what;
      EXPECT_EQ(f.wr_date, expected->wr_date) << what;
      EXPECT_EQ(f.wr_time, expected->wr_time) << what;
      EXPECT_EQ(std::memcmp(f.reserved + kPlace, expected->reserved + kPlace, sizeof f.reserved - kPlace), 0) << what;
      const dos::find_t before = f;
      EXPECT_NE(dos::_dos_findnext(&f), 0u) << what;
      EXPECT_EQ(std::memcmp(&f, &before, sizeof f), 0) << what;
    }
  }
}

}  // namespace
}  // namespace px
