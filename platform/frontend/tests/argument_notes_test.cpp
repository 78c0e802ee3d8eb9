// The notes pxrun prints about a program's arguments that a DOS program cannot open as they
// stand: long names (also with blanks, or with characters outside the DOS code page) and the
// alias the drive gives them.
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

}  // namespace
}  // namespace px::testing
