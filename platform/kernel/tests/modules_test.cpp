/*
 * Tests of program and library loading. SetUp registers a program SAMPLE that imports a library
 * SAMPLLIB, installs their module files and resets the counters the callbacks raise. sampleWinMain
 * records every start in g_seen and registers its instance data; a second instance copies the
 * first one's counter through GetInstanceData, while the first instance runs a message loop until
 * it is told to quit. The tests start programs through startProgram, WinExec and LoadLibrary and
 * check handles, command lines, the search order, export lookup and the library's LibMain and WEP
 * calls. A last test checks how a program's data files are kept or replaced across installs.
 */
#include "platform/kernel/dospath.h"
#include "platform/kernel/files.h"
#include "platform/kernel/modules.h"
#include "platform/testing/fixture.h"
#include "platform/user/winuser.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace px::testing {
namespace {

// One program's per-instance variables, kept in one block as the programs do.
struct SampleInstanceData {
  char name[16] = {};
  int counter = 0;
};

// What each run of sampleWinMain saw, read by the tests after runUntilIdle.
struct Seen {
  HINSTANCE instance = 0;
  HINSTANCE previous = 0;
  std::string cmdLine;
  SampleInstanceData copied;
  // Stays -1 unless a later instance sets it from GetInstanceData's result.
  int copiedBytes = -1;
};

// Filled in start order; SetUp clears it along with both counters.
std::vector<Seen> g_seen;
// Calls of the library's LibMain and WEP, counted to show that load and unload each happen once.
int g_libMains = 0;
int g_weps = 0;

int sampleWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR cmdLine, int) {
  // Static storage for up to four instances, picked by the number of starts so far, so each
  // registered address stays valid after this call returns.
  static SampleInstanceData blocks[4];
  SampleInstanceData& mine = blocks[g_seen.size() % 4];
  mine = SampleInstanceData{};
  // Registers the block as this instance's data, so a later instance can copy from it through this
  // handle.
  registerInstanceData(instance, &mine, sizeof mine);
  Seen seen;
  seen.instance = instance;
  seen.previous = previous;
  seen.cmdLine = cmdLine;
  if (previous) {
    // Asks for sizeof(int) bytes at counter's address; the test expects the previous instance's 41
    // there and name left empty.
    seen.copiedBytes = GetInstanceData(previous, reinterpret_cast<BYTE*>(&mine.counter), sizeof mine.counter);
    seen.copied = mine;
  } else {
    std::strcpy(mine.name, "first");
    mine.counter = 41;
  }
  g_seen.push_back(seen);
  // The first instance stays until it is told to go; later ones end at once.
  if (!previous) {
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);
  }
  return 0;
}

// Exported by SAMPLLIB as TwiceIt with ordinal 5; it doubles its argument, so 21 gives 42.
int exportedTwice(int v) { return v * 2; }

class ModulesTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    g_seen.clear();
    g_libMains = 0;
    g_weps = 0;
    ModuleDescription program;
    program.name = "SAMPLE";
    program.fileName = "SAMPLE.EXE";
    program.winMain = sampleWinMain;
    // Importing SAMPLLIB makes starting SAMPLE load the library implicitly.
    program.imports = {"SAMPLLIB"};
    registerModule(program);
    ModuleDescription library;
    library.name = "SAMPLLIB";
    library.fileName = "SAMPLLIB.DLL";
    library.isLibrary = true;
    library.libMain = [](HINSTANCE) { ++g_libMains; return TRUE; };
    library.wep = [](int) { ++g_weps; return 1; };
    // Export entry: name, ordinal, address.
    library.exports = {{"TwiceIt", 5, reinterpret_cast<void*>(&exportedTwice)}};
    registerModule(library);
    // Writes the registered modules' files into the machine, where WinExec and LoadLibrary find
    // them by path.
    installModuleFiles();
  }
};

TEST_F(ModulesTest, SecondInstanceSeesThePreviousAndReadsItsData) {
  ASSERT_NE(startProgram("SAMPLE", "one"), 0);
  runUntilIdle();
  UINT result = 0;
  // WinExec runs inside a task; this second instance sees a previous one, so it returns at once.
  runInTask([&] { result = WinExec("C:\\PX4100\\sample.exe two words", 1); });
  runUntilIdle();
  // A result above 32 is an instance handle, and the test checks it is the second instance's
  // handle.
  ASSERT_GT(result, 32u);
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].previous, 0);
  EXPECT_EQ(g_seen[1].previous, g_seen[0].instance);
  EXPECT_EQ(g_seen[1].instance, result);
  EXPECT_EQ(g_seen[1].cmdLine, "two words");
  EXPECT_EQ(g_seen[1].copiedBytes, static_cast<int>(sizeof(int)));
  EXPECT_EQ(g_seen[1].copied.counter, 41);
  EXPECT_STREQ(g_seen[1].copied.name, "");  // only the asked-for bytes are copied
  auto execs = log().ofKind("winexec");
  ASSERT_EQ(execs.size(), 1u);
  // The log keeps the whole command line, while the program receives only the part after the file
  // name.
  EXPECT_EQ(execs[0]["cmdline"], "C:\\PX4100\\sample.exe two words");
}

TEST_F(ModulesTest, WinExecFindsProgramsAlongTheSearchOrderAndReportsDosErrors) {
  // A copy of the module file in the Windows directory is found by a plain name.
  std::filesystem::copy_file(hostPath("C/PX4100/SAMPLE.EXE"), hostPath("C/WINDOWS/OTHER.EXE"));
  {
    // A file holding only "MZ" is no module file and yields error 11.
    std::ofstream(hostPath("C/WINDOWS/NOTAPROG.EXE")) << "MZ";
    // A module file whose lines end in CR alone (edited on another system).
    std::ofstream(hostPath("C/WINDOWS/CRONLY.EXE"), std::ios::binary) << "PXMODULE SAMPLE\rsecond line\r";
  }
  // The files were written on the host side, so the directory cache is dropped for them to be
  // seen.
  invalidateDirectoryCache();
  struct Case {
    const char* cmdLine;
    UINT expected;  // 0: success (> 32)
  };
  const Case cases[] = {
      {"other", 0},                        // .EXE added, found in C:\WINDOWS
      {"NOSUCH.EXE", 2},                   // file not found
      {"C:\\NODIR\\SAMPLE.EXE", 3},        // path not found
      {"notaprog", 11},                    // not a program
      {"cronly", 0},                       // its first line ends at the CR
  };
  std::vector<UINT> results;
  runInTask([&] {
    for (const auto& c : cases) results.push_back(WinExec(c.cmdLine, 1));
  });
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    if (cases[i].expected == 0)
      EXPECT_GT(results[i], 32u) << cases[i].cmdLine;
    else
      EXPECT_EQ(results[i], cases[i].expected) << cases[i].cmdLine;
  }
  // Only the two successful starts, other and cronly, reached sampleWinMain; the first of them
  // stays in its message loop.
  runUntilIdle();
  EXPECT_EQ(g_seen.size(), 2u);
}

TEST_F(ModulesTest, OpenFileLooksInTheCallingProgramsDirectory) {
  {
    std::ofstream(hostPath("C/PX4100/BESIDE.DAT")) << "x";
  }
  invalidateDirectoryCache();
  ModuleDescription finder;
  finder.name = "FINDER";
  finder.fileName = "FINDER.EXE";
  // Static because the winMain lambda cannot capture; cleared because it outlives one test.
  static std::string found;
  found.clear();
  finder.winMain = [](HINSTANCE, HINSTANCE, LPSTR, int) {
    OFSTRUCT of;
    // A bare name is looked up in the calling program's directory, and szPathName receives the
    // full DOS path.
    if (OpenFile("BESIDE.DAT", &of, OF_EXIST) != HFILE_ERROR) found = of.szPathName;
    return 0;
  };
  registerModule(finder);
  startProgram("FINDER");
  runUntilIdle();
  EXPECT_EQ(found, "C:\\PX4100\\BESIDE.DAT");
}

TEST_F(ModulesTest, LibrariesLoadOnceExportByNameAndOrdinalAndSayGoodbyeAtTheLastRelease) {
  runInTask([&] {
    HINSTANCE a = LoadLibrary("C:\\PX4100\\SAMPLLIB.DLL");
    ASSERT_GE(a, 33);
    // A lowercase path without extension names the same module, so the handle is shared, the use
    // count is 2 and LibMain ran once.
    HINSTANCE b = LoadLibrary("c:\\px4100\\sampllib");
    EXPECT_EQ(a, b);
    EXPECT_EQ(g_libMains, 1);
    EXPECT_EQ(GetModuleUsage(a), 2);
    // Export names match regardless of case, and MAKEINTRESOURCE(5) looks the export up by
    // ordinal.
    auto byName = reinterpret_cast<int (*)(int)>(GetProcAddress(a, "twiceit"));
    auto byOrdinal = reinterpret_cast<int (*)(int)>(GetProcAddress(a, MAKEINTRESOURCE(5)));
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName, byOrdinal);
    EXPECT_EQ(byName(21), 42);
    EXPECT_EQ(GetProcAddress(a, "Missing"), nullptr);
    EXPECT_NE(GetModuleHandle("SAMPLLIB"), 0);
    char path[80];
    EXPECT_GT(GetModuleFileName(a, path, sizeof path), 0);
    EXPECT_STREQ(path, "C:\\PX4100\\SAMPLLIB.DLL");
    // WEP runs only when the last of the two references is released.
    FreeLibrary(b);
    EXPECT_EQ(g_weps, 0);
    FreeLibrary(a);
    EXPECT_EQ(g_weps, 1);
    EXPECT_EQ(GetModuleHandle("SAMPLLIB"), 0);
    // A missing file gives the DOS error 2 instead of a handle.
    EXPECT_EQ(LoadLibrary("C:\\PX4100\\NOSUCH.DLL"), 2);
    // Arms a failure of the next module load; the test expects 8 as LoadLibrary's result.
    failures().arm("kernel.module", FailureRule::nth(1, 8));
    EXPECT_EQ(LoadLibrary("C:\\PX4100\\SAMPLLIB.DLL"), 8);
  });
}

TEST_F(ModulesTest, ImplicitLibrariesFollowTheProgramsThatImportThem) {
  startProgram("SAMPLE");
  runUntilIdle();
  EXPECT_EQ(g_libMains, 1);
  EXPECT_NE(GetModuleHandle("SAMPLLIB"), 0);
  // Ending the program (a posted WM_QUIT ends its loop) releases its import.
  Task* program = scheduler().tasks().back();
  PostAppMessage(program->handle, WM_QUIT, 0, 0);
  runUntilIdle();
  // The program's end released its import, the only reference, so WEP ran and the module is gone.
  EXPECT_EQ(program->state, Task::State::Ended);
  EXPECT_EQ(g_weps, 1);
  EXPECT_EQ(GetModuleHandle("SAMPLLIB"), 0);
}

}  // namespace
}  // namespace px::testing

namespace px::testing {
namespace {

// Reads a host file's whole content in binary, so line ends come back unchanged.
std::string readHost(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates and writes in binary, so the test controls every byte, CR and LF included.
void writeHost(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// A program's data file in the machine across starts: written when missing, kept once the
// user edited it, and replaced by a new version of the suite's own only when nobody did.
TEST_F(MachineTest, ASuiteFileIsKeptOnceEditedAndFollowsNewVersionsOtherwise) {
  // The dataFiles lambda has no captures, so the version it serves lives in this static and is set
  // before each install.
  static std::string suiteVersion;
  ModuleDescription program;
  program.name = "SKINNED";
  program.fileName = "SKINNED.EXE";
  program.winMain = [](HINSTANCE, HINSTANCE, LPSTR, int) { return 0; };
  // Supplies the file's machine path and its bytes, which are the current suiteVersion.
  program.dataFiles = [] {
    return std::vector<DataFile>{{"C:\\PX4100\\SKIN\\PANEL.BMP", std::vector<BYTE>(suiteVersion.begin(), suiteVersion.end())}};
  };
  registerModule(program);
  const auto skin = hostPath("C/PX4100/SKIN/PANEL.BMP");
  struct Step {
    const char* what;
    std::string suite;        // the suite's version at this start
    std::string userWrites;   // written before the start ("" none; "-" deletes the file)
    std::string expected;     // the file after the start
  };
  const Step steps[] = {
      {"first start writes it", "v1", "", "v1"},
      {"a start without changes keeps it", "v1", "", "v1"},
      {"a new version replaces a file nobody edited", "v2", "", "v2"},
      {"the user's edit survives a restart", "v2", "mine", "mine"},
      {"and a new version of the suite", "v3", "", "mine"},
      {"a deleted file comes back", "v3", "-", "v3"},
  };
  for (const Step& s : steps) {
    suiteVersion = s.suite;
    // Plays the user: "-" deletes the file, and any other non-empty text overwrites it.
    if (s.userWrites == "-") std::filesystem::remove(skin);
    else if (!s.userWrites.empty()) writeHost(skin, s.userWrites);
    // Each turn of the loop is one start: installing again decides for each file whether to write
    // it, keep it or replace it.
    installModuleFiles();
    EXPECT_EQ(readHost(skin), s.expected) << s.what;
  }
  // The module file is a single PXMODULE line naming the module, ended by CR LF.
  EXPECT_EQ(readHost(hostPath("C/PX4100/SKINNED.EXE")), "PXMODULE SKINNED\r\n");
}

}  // namespace
}  // namespace px::testing
