// The notes pxrun prints about a program's arguments that a DOS program cannot open as they
// stand: host paths, long names (also with blanks, or with characters outside the DOS code
// page) and the alias the drive gives them; patterns and switches draw none.
#include "platform/frontend/argument_notes.h"
#include "platform/testing/fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace px::testing {
namespace {

TEST_F(MachineTest, LongNamesInArgumentsAreNamedWithTheirAliasOnce) {
  std::filesystem::create_directories(hostPath("C/SND"));
  for (const char* name : {"my take.wav", "\xC3\xBCmlaut.wav", "SHORT.WAV"}) std::ofstream(hostPath("C/SND") / name) << "x";
  const struct {
    const char* args;
    std::vector<std::string> notes;
  } cases[] = {
      {"C:\\SND\\SHORT.WAV /x", {}},
      {"C:\\SND\\my take.wav", {"'C:\\SND\\my take.wav' is not an 8.3 name; the drive calls that file C:\\SND\\MYTAKE~1.WAV"}},
      {"C:\\SND\\my take.wav C:\\SND\\SHORT.WAV",
       {"'C:\\SND\\my take.wav' is not an 8.3 name; the drive calls that file C:\\SND\\MYTAKE~1.WAV"}},
      {"C:\\SND\\\xC3\xBCmlaut.wav",
       {"'C:\\SND\\\xC3\xBCmlaut.wav' is not an 8.3 name; the drive calls that file C:\\SND\\_MLAUT~1.WAV"}},
  };
  for (const auto& c : cases) EXPECT_EQ(frontend::argumentNotes(c.args, machineDir()), c.notes) << c.args;
}

TEST_F(MachineTest, OnlyNamesADosProgramCannotOpenDrawANote) {
  struct Case {
    const char* args;
    std::size_t notes;
    const char* says;  // a part of the first note ("" for none)
  };
  const Case cases[] = {
      {"C:\\SOUNDS\\*.WAV", 0, ""},
      {"C:\\*.WAV C:\\SND\\TAKE?.WAV", 0, ""},
      {"C:\\SND\\TAKE.WAV", 0, ""},
      {"/T:I -embedding", 0, ""},
      {"C:\\SND\\LONGERNAME.WAV", 1, "is not an 8.3 name"},
      {"C:\\SND\\*.WAV C:\\SND\\LONGERNAME.WAV", 1, "'C:\\SND\\LONGERNAME.WAV'"},
      {"./take.wav", 1, "is a host path"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> notes = frontend::argumentNotes(c.args, machineDir());
    EXPECT_EQ(notes.size(), c.notes) << c.args;
    if (c.notes > 0 && !notes.empty()) {
      EXPECT_NE(notes.front().find(c.says), std::string::npos) << notes.front();
    }
  }
}

}  // namespace
}  // namespace px::testing
