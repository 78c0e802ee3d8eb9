// Hostile [Archive] sections, each run on a fresh machine with the installation medium in
// A:\SETUP: every file below the machine folder is compared before and after, so a line that
// reads or writes outside the medium and the target directories, or is carried out cut or
// twice, shows up as a difference.
#include "install/arj/tests/archive_builder.h"
#include "install/engine/tests/engine_test_support.h"

#include "platform/kernel/dospath.h"

#include <cstdio>
#include <map>

namespace install::engine {
namespace {

using namespace install::engine::testing;
using namespace install::script;

constexpr char kScriptPath[] = "A:\\SETUP\\INSTALL.INI";
constexpr char kDirectory[] = "<directory>";

// Every file and directory below `root`, by its path relative to `root`.
std::map<std::string, std::string> snapshot(const std::filesystem::path& root) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string relative = std::filesystem::relative(entry.path(), root).generic_string();
    entries[relative] = entry.is_directory() ? kDirectory : readText(entry.path());
  }
  return entries;
}

// What was added or changed between two snapshots (a removed entry reads "<removed>").
std::map<std::string, std::string> changes(const std::map<std::string, std::string>& before,
                                           const std::map<std::string, std::string>& after) {
  std::map<std::string, std::string> changed;
  for (const auto& [path, content] : after) {
    const auto old = before.find(path);
    if (old == before.end() || old->second != content) changed[path] = content;
  }
  for (const auto& [path, content] : before) {
    if (!after.contains(path)) changed[path] = "<removed>";
  }
  return changed;
}

// Directory lines spread over 200 existing folders of 10 each, so that the host folders the
// platform lists again after each new directory stay small.
constexpr int kGroupFolders = 200;
constexpr int kDirectoriesPerGroup = 10;

std::string directoryLine(int number) {
  char line[40];
  std::snprintf(line, sizeof line, "1=d,,,main,G%03d\\D%04d,1\r\n", number / kDirectoriesPerGroup, number);
  return line;
}

std::string directoryName(int number) {
  char name[24];
  std::snprintf(name, sizeof name, "C/APP/G%03d/D%04d", number / kDirectoriesPerGroup, number);
  return name;
}

struct HostileCase {
  std::string name;
  std::string archive;                            // the [Archive] section's lines
  std::vector<std::string> questions;             // the failure questions asked, in order
  std::map<std::string, std::string> changes;     // what appears or changes below the machine
};

HostileCase longSection() {
  HostileCase c{"a 40 KB section of 2,000 directory lines", "", {}, {}};
  for (int number = 0; number < kGroupFolders * kDirectoriesPerGroup; ++number) {
    c.archive += directoryLine(number);
    c.changes[directoryName(number)] = kDirectory;
  }
  return c;
}

// A copy line placed so that the first 32,766-byte read of the section ends inside it (the
// section's text starts with the line break after its header; comment lines fill it up).
HostileCase lineAcrossTheChunkEnd() {
  HostileCase c{"a copy line across the end of the first chunk", "", {}, {}};
  const std::string comment = "; " + std::string(60, '-') + "\r\n";
  const std::size_t header_line_break = 2;
  const std::size_t copy_line_start = profile::kSectionCacheBytes - 20;
  while (header_line_break + c.archive.size() + comment.size() + 3 <= copy_line_start) c.archive += comment;
  c.archive += ";" + std::string(copy_line_start - header_line_break - c.archive.size() - 3, '-') + "\r\n";
  c.archive += "1=Disk1,a.txt,A.TXT,main,ACROSS.TXT,10\r\n";   // 40 bytes from 20 before the end
  c.changes["C/APP/ACROSS.TXT"] = "medium A";
  return c;
}

std::vector<HostileCase> hostileCases() {
  const std::string long_name(140, 'N');
  std::vector<HostileCase> cases{longSection(), lineAcrossTheChunkEnd()};
  for (const std::string name : {"..\\EVIL.ARJ", "\\EVIL.ARJ", "C:EVIL.ARJ"}) {
    cases.push_back({"stage field " + name, "1=Disk1," + name + ",,,,10\r\n", {"Install copy error:"}, {}});
    cases.push_back({"archive field " + name, "1=Disk1," + name + ",A.TXT,main,A.TXT,10\r\n", {"Install Error:"}, {}});
    cases.push_back({"source field " + name, "1=Disk1,a.txt," + name + ",main,A.TXT,10\r\n", {"Install copy error:"}, {}});
  }
  cases.push_back({"lines with an empty option field",
                   "1=Disk1,a.txt,A.TXT,,A.TXT,10\r\n"
                   "1=Disk1,,,,NEWDIR,1\r\n"
                   "1=Disk1,medium.arj,A.TXT,,A.TXT,10\r\n",
                   {"Install path error with:", "Install path error with:", "Install path error with:"},
                   {}});
  cases.push_back({"a 20-character disk name", "1=Disk1XXXXXXXXXXXXXXX,a.txt,A.TXT,main,A.TXT,10\r\n", {},
                   {{"C/APP/A.TXT", "medium A"}}});
  cases.push_back({"a 140-character source path", "1=Disk1,a.txt," + long_name + ",main,A.TXT,10\r\n",
                   {"Install copy error:"}, {}});
  cases.push_back({"a 140-character stage name", "1=Disk1," + long_name + ".ARJ,,,,10\r\n", {"Install copy error:"},
                   {}});
  return cases;
}

class HostileScriptTest : public EngineTest {
 protected:
  // The medium: the script and its files in A:\SETUP; tempting files just outside it.
  void makeMachine(const std::string& archive) {
    writeText(hostPath("A/SETUP/INSTALL.INI"),
              "[Install Options]\r\n0xFFFF=main,Main,default,C:\\APP\r\n"
              "[Disks]\r\nDisk1=First disk,INSTALL\r\n[Archive]\r\n" + archive);
    writeText(hostPath("A/SETUP/A.TXT"), "medium A");
    const auto archive_bytes = [](const char* content) {
      const auto bytes = arj::testing::ArchiveBuilder()
                             .add(arj::testing::storedMember("A.TXT", arj::testing::bytesOf(content)))
                             .finish();
      return std::string(bytes.begin(), bytes.end());
    };
    writeText(hostPath("A/SETUP/MEDIUM.ARJ"), archive_bytes("medium archive"));
    writeText(hostPath("A/EVIL.ARJ"), archive_bytes("evil"));
    writeText(hostPath("C/EVIL.ARJ"), archive_bytes("evil"));
    for (int group = 0; group < kGroupFolders; ++group) {
      char name[16];
      std::snprintf(name, sizeof name, "C/APP/G%03d", group);
      std::filesystem::create_directories(hostPath(name));
    }
    px::setCurrentDrive('A');
    px::changeDirectory("A:\\SETUP");
    reader.invalidate();
    engine = std::make_unique<InstallEngine>(reader, kScriptPath, "A:\\SETUP");
    const ScriptFile file{reader, kScriptPath};
    ASSERT_EQ(LoadInstallOptions(file, engine->options), kResultDone);
    engine->disks = LoadDiskTable(file, "A:\\SETUP").value_or(std::vector<DiskRecord>{});
  }
};

TEST_F(HostileScriptTest, EveryLineIsCarriedOutWholeOrNotAtAllAndStaysInside) {
  for (const HostileCase& c : hostileCases()) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    makeMachine(c.archive);
    const auto before = snapshot(machineDir());
    std::vector<std::string> questions;
    int prompts = 0;
    EngineRoutines routines;
    routines.failure_question = [&questions](const std::string& label, const std::string&) {
      questions.push_back(label);
      return false;   // No: go on with the next line
    };
    routines.disk_prompt = [&prompts](const std::string&, std::string&) {
      ++prompts;
      return kResultCancelled;
    };
    EXPECT_EQ(engine->InstallArchiveSection({0x1, 0x1, 0x1}, routines), kResultDone);
    EXPECT_EQ(questions, c.questions);
    EXPECT_EQ(prompts, 0);
    EXPECT_EQ(changes(before, snapshot(machineDir())), c.changes);
    EXPECT_EQ(reader.slots().freeSlots(), profile::kFileSlotCount);
  }
}

}  // namespace
}  // namespace install::engine
