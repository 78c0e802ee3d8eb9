// config.sys on the machine's drives: byte fixtures made by printf, unix2dos and dos2unix,
// rewritten under both programs' rules and compared with cmp; failures that must leave the
// file as it was.
#include "cdtools/drivelines/configsys.h"

#include "platform/core/failures.h"
#include "platform/kernel/drives.h"
#include "platform/testing/fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace cdtools {
namespace {

namespace fs = std::filesystem;

// Drives are folders of the machine directory. Host path "C/CONFIG.SYS" is the file the code under
// test sees as C:\CONFIG.SYS, so fixtures written here are what readConfigSys finds.
class ConfigSysTest : public px::testing::MachineTest {
 protected:
  // Runs a shell line in the machine directory; its exit status.
  int shell(const std::string& line) {
    // The quotes keep a directory with blanks as one argument, and the && means the line does not
    // run when the cd fails.
    const std::string command = "cd '" + machineDir().string() + "' && " + line;
    // The raw status from std::system is only ever compared with 0 here, and 0 means the shell
    // line succeeded.
    return std::system(command.c_str());
  }
  std::string readHost(const std::string& relative) {
    // Binary mode keeps CR, LF and ^Z bytes untranslated, so comparisons are byte for byte.
    std::ifstream in(hostPath(relative), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void writeHost(const std::string& relative, const std::string& bytes) {
    // The temporary stream truncates an existing file and is flushed and closed at the end of the
    // statement.
    std::ofstream(hostPath(relative), std::ios::binary) << bytes;
  }
  std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    // Only bare names are collected, so two calls can be compared to spot a leftover temporary
    // file.
    for (const auto& entry : fs::directory_iterator(hostPath(folder))) names.insert(entry.path().filename().string());
    return names;
  }
  // Reads config.sys, then rewrites it choosing `type`.
  RewriteResult chooseAndWrite(const DriverLineRules& rules, int type) {
    const ConfigSysReading reading = readConfigSys(rules);
    // An empty path means no config.sys was found on C to Z. EXPECT_FALSE does not stop the test,
    // so the rewrite still runs and its result shows the failure.
    EXPECT_FALSE(reading.path.empty());
    // The type indexes kTypeSwitches: kTypeIde gives the " /T:I" switch and kTypeNone gives "
    // /T:X".
    return rewriteConfigSys(reading.path, newDriverLine(kTypeSwitches[static_cast<std::size_t>(type)]), rules);
  }
};

// Pairs a program's name, used as the failure trace, with the rules that program applies.
struct ProgramRules {
  const char* name;
  DriverLineRules rules;
};
const ProgramRules kBothPrograms[] = {{"DRVPICK", kDrvPickRules}, {"CDLINE", kCdLineRules}};

// Each program starts from the same three CR LF lines. The driver line in the middle carries port,
// interrupt and DMA switches, and it is removed. The new line, which carries only /T:I, goes on
// top, and BUFFERS=20 keeps its missing line end.
TEST_F(ConfigSysTest, FormatsExampleRewrittenByBothProgramsEqualsTheExpectedBytes) {
  for (const ProgramRules& program : kBothPrograms) {
    SCOPED_TRACE(program.name);
    // printf writes \r\n as real CR LF bytes and adds no end after BUFFERS=20.
    ASSERT_EQ(shell("printf 'FILES=30\\r\\nDEVICE=ROMGATE.SYS /T:S /P:340 /I:10 /D:3\\r\\nBUFFERS=20' > C/CONFIG.SYS"), 0);
    EXPECT_EQ(chooseAndWrite(program.rules, kTypeIde), RewriteResult::Written);
    ASSERT_EQ(shell("printf 'DEVICE=ROMGATE.SYS /T:I\\r\\nFILES=30\\r\\nBUFFERS=20' > expected.sys"), 0);
    // cmp exits with 0 only when the two files are byte-identical.
    EXPECT_EQ(shell("cmp C/CONFIG.SYS expected.sys"), 0);
  }
}

// Files from unix2dos and dos2unix keep their own line ends; mixed case stays as it was.
TEST_F(ConfigSysTest, LineEndsFromUnix2dosAndDos2unixAreKept) {
  // Without either tool the test returns early and passes.
  if (!px::testing::requireTool("unix2dos") || !px::testing::requireTool("dos2unix")) return;
  ASSERT_EQ(shell("printf 'Set Temp=C:\\\\Temp\\ndevice=romgate.sys /t:x\\nSTACKS=9,256\\n' > lf.txt && "
                  "cp lf.txt crlf.txt && unix2dos -q crlf.txt && "
                  "printf 'DEVICE=ROMGATE.SYS /T:I\\nSet Temp=C:\\\\Temp\\nSTACKS=9,256\\n' > expected-lf.txt && "
                  "cp expected-lf.txt expected-crlf.txt && unix2dos -q expected-crlf.txt"),
            0);
  for (const ProgramRules& program : kBothPrograms) {
    for (const char* ends : {"crlf", "lf"}) {
      SCOPED_TRACE(std::string(program.name) + " " + ends);
      // Every program and ending pair copies a fresh fixture, so an earlier rewrite never feeds
      // the next one.
      ASSERT_EQ(shell(std::string("cp ") + ends + ".txt C/CONFIG.SYS"), 0);
      EXPECT_EQ(chooseAndWrite(program.rules, kTypeIde), RewriteResult::Written);
      EXPECT_EQ(shell(std::string("cmp C/CONFIG.SYS expected-") + ends + ".txt"), 0);
    }
  }
}

TEST_F(ConfigSysTest, CtrlZEndsTheTextWhereDosStopsReading) {
  ASSERT_EQ(shell("printf 'FILES=30\\r\\nDEVICE=ROMGATE.SYS /T:X\\r\\n\\032DEVICE=ROMGATE.SYS /T:I\\r\\nJUNK' > C/CONFIG.SYS"), 0);
  EXPECT_EQ(readConfigSys(kCdLineRules).settings.type, kTypeNone);
  EXPECT_EQ(chooseAndWrite(kCdLineRules, kTypeIde), RewriteResult::Written);
  EXPECT_EQ(readHost("C/CONFIG.SYS"), "DEVICE=ROMGATE.SYS /T:I\r\nFILES=30\r\n");
}

TEST_F(ConfigSysTest, AThreeMegabyteFileKeepsEveryLine) {
  std::string original;
  std::string expected = "DEVICE=ROMGATE.SYS /T:X\r\n";
  // Each line is about 36 bytes, so 100,000 lines exceed 3 MB.
  for (int i = 0; i < 100'000; ++i) {
    const std::string line = "SET VARIABLE" + std::to_string(i) + "=some longer value\r\n";
    original += line;
    expected += line;
    if (i == 50'000) original += "DEVICEHIGH=ROMGATE.SYS /T:I /P:330\r\n";
  }
  ASSERT_GT(original.size(), 3'000'000u);
  writeHost("C/CONFIG.SYS", original);
  EXPECT_EQ(readConfigSys(kDrvPickRules).settings.type, kTypeIde);
  EXPECT_EQ(chooseAndWrite(kDrvPickRules, kTypeNone), RewriteResult::Written);
  // EXPECT_TRUE on the comparison avoids printing two 3 MB strings on failure.
  EXPECT_TRUE(readHost("C/CONFIG.SYS") == expected);
}

TEST_F(ConfigSysTest, SearchRunsFromCToZAndNeverTriesAOrB) {
  // With C's file gone, only A holds a config.sys, and it must be ignored.
  fs::remove(hostPath("C/CONFIG.SYS"));
  writeHost("A/CONFIG.SYS", "DEVICE=ROMGATE.SYS /T:I\r\n");
  EXPECT_EQ(readConfigSys(kCdLineRules).path, "");
  // When nothing is found, the settings are all defaults, not those of A's file.
  EXPECT_EQ(readConfigSys(kCdLineRules).settings, DriverLineSettings{});

  writeHost("D/config.sys", "DEVICE=ROMGATE.SYS /T:I\r\n");
  const ConfigSysReading fromD = readConfigSys(kCdLineRules);
  // The path is the drive letter plus a lower-case name, whatever the case of the name on disk.
  EXPECT_EQ(fromD.path, "D:\\config.sys");
  EXPECT_EQ(fromD.settings.type, kTypeIde);

  writeHost("C/CONFIG.SYS", "FILES=30\r\n");
  // Once C has a file, C is chosen before D, even though C's file has no driver line.
  EXPECT_EQ(readConfigSys(kCdLineRules).path, "C:\\config.sys");
}

TEST_F(ConfigSysTest, FailuresLeaveTheFileByteIdenticalAndNoTemporaryFile) {
  const std::string original = "FILES=30\r\nDEVICE=ROMGATE.SYS /T:X\r\nBUFFERS=20\r\n";
  // Each case pairs a fault with its removal and gives the result the rewrite must report.
  struct Case {
    const char* name;
    std::function<void()> arm;
    std::function<void()> disarm;
    RewriteResult result;
  };
  // Only a failing open reports NotReopened; every other fault reports WriteFailed.
  const Case cases[] = {
      {"read-only file", [] { px::setFileReadOnly("C:\\CONFIG.SYS", true); },
       [] { px::setFileReadOnly("C:\\CONFIG.SYS", false); }, RewriteResult::WriteFailed},
      {"write failing after 30 bytes", [] { px::setDriveWriteFailAfter('C', 30); },
       [] { px::setDriveWriteFailAfter('C', std::nullopt); }, RewriteResult::WriteFailed},
      {"disk full", [] { px::setDriveFreeSpace('C', 10); }, [] { px::setDriveFreeSpace('C', std::nullopt); },
       RewriteResult::WriteFailed},
      {"the temporary file cannot be made", [] { px::failures().arm("kernel.file.create", px::FailureRule::always()); },
       [] { px::failures().disarm("kernel.file.create"); }, RewriteResult::WriteFailed},
      {"the replace fails", [] { px::failures().arm("kernel.file.rename", px::FailureRule::always()); },
       [] { px::failures().disarm("kernel.file.rename"); }, RewriteResult::WriteFailed},
      {"no second open", [] { px::failures().arm("kernel.file.open", px::FailureRule::always()); },
       [] { px::failures().disarm("kernel.file.open"); }, RewriteResult::NotReopened},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from the same bytes, whatever the previous case did.
    writeHost("C/CONFIG.SYS", original);
    // The names taken before the fault is armed must equal the names afterwards, which proves no
    // temporary file remains.
    const std::set<std::string> before = namesIn("C");
    c.arm();
    EXPECT_EQ(rewriteConfigSys("C:\\config.sys", newDriverLine(kTypeSwitches[kTypeIde]), kCdLineRules), c.result);
    // The fault is removed before the checks, so the next case starts without it.
    c.disarm();
    EXPECT_EQ(readHost("C/CONFIG.SYS"), original);
    EXPECT_EQ(namesIn("C"), before);
  }
}

TEST_F(ConfigSysTest, TemporaryNameAvoidsFilesThatAreThere) {
  writeHost("C/CONFIG.000", "x");
  // CONFIG.000 is taken, so the next number is used. The name is upper case and sits in the folder
  // of the file.
  EXPECT_EQ(temporaryNameBeside("C:\\config.sys"), "C:\\CONFIG.001");
  fs::create_directories(hostPath("C/DOS"));
  // In C:\DOS nothing is taken yet, so the count starts again at 000.
  EXPECT_EQ(temporaryNameBeside("C:\\DOS\\config.sys"), "C:\\DOS\\CONFIG.000");
}

}  // namespace
}  // namespace cdtools
