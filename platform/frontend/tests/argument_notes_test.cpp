// What pxrun gives a program of its arguments and the notes it prints about those a DOS program
// cannot open as they stand: host paths (given as their DOS path when they are on a drive of
// the machine), long names (also with blanks, or with characters outside the DOS code page)
// and the alias the drive gives them; patterns and switches draw none. Each word of the
// command line is one name, blanks and all.
#include "platform/frontend/argument_notes.h"
#include "platform/testing/fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace px::testing {
namespace {

namespace fs = std::filesystem;

class ArgumentNotesTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    fs::create_directories(hostPath("C/SND"));
    for (const char* name : {"my take.wav", "\xC3\xBCmlaut.wav", "SHORT.WAV", "a long name take.wav"})
      std::ofstream(hostPath("C/SND") / name) << "x";
  }
  frontend::ProgramArguments given(const std::vector<std::string>& words) const {
    return frontend::programArguments(words, machineDir());
  }
};

TEST_F(ArgumentNotesTest, LongNamesInArgumentsAreNamedWithTheirAliasOnce) {
  const struct {
    std::vector<std::string> words;
    std::vector<std::string> notes;
  } cases[] = {
      {{"C:\\SND\\SHORT.WAV", "/x"}, {}},
      {{"C:\\SND\\my take.wav"}, {"'C:\\SND\\my take.wav' is not an 8.3 name; the drive calls that file C:\\SND\\MYTAKE~1.WAV"}},
      {{"C:\\SND\\my take.wav", "C:\\SND\\SHORT.WAV"},
       {"'C:\\SND\\my take.wav' is not an 8.3 name; the drive calls that file C:\\SND\\MYTAKE~1.WAV"}},
      {{"C:\\SND\\\xC3\xBCmlaut.wav"},
       {"'C:\\SND\\\xC3\xBCmlaut.wav' is not an 8.3 name; the drive calls that file C:\\SND\\_MLAUT~1.WAV"}},
  };
  for (const auto& c : cases) {
    const frontend::ProgramArguments a = given(c.words);
    EXPECT_EQ(a.notes, c.notes) << c.words.front();
    EXPECT_EQ(a.commandLine.find('~'), std::string::npos) << "a DOS name is given as written: " << a.commandLine;
  }
}

TEST_F(ArgumentNotesTest, OnlyNamesADosProgramCannotOpenDrawANote) {
  struct Case {
    std::vector<std::string> words;
    std::size_t notes;
    const char* says;  // a part of the first note ("" for none)
  };
  const Case cases[] = {
      {{"C:\\SOUNDS\\*.WAV"}, 0, ""},
      {{"C:\\*.WAV", "C:\\SND\\TAKE?.WAV"}, 0, ""},
      {{"C:\\SND\\TAKE.WAV"}, 0, ""},
      {{"/T:I", "-embedding"}, 0, ""},
      {{""}, 0, ""},
      {{"C:\\SND\\LONGERNAME.WAV"}, 1, "is not an 8.3 name"},
      {{"C:\\SND\\*.WAV", "C:\\SND\\LONGERNAME.WAV"}, 1, "'C:\\SND\\LONGERNAME.WAV'"},
      {{"./no-such-take.wav"}, 1, "is a host path"},
      {{"/tmp/x/take.wav"}, 1, "copy the file there"},
      {{"no/such/take.wav"}, 0, ""},  // a relative name only counts as a host path when it is one
      // pxrun's own options after the program's name reach the program; the note says so.
      {{"--headless"}, 1, "'--headless' is given to the program as its argument: pxrun takes its own options only before"},
      {{"C:\\SND\\TAKE.WAV", "--log=x.jsonl"}, 1, "'--log=x.jsonl' is given to the program"},
      {{"--idle-limit", "60"}, 1, "'--idle-limit' is given to the program"},
      {{"-h"}, 1, "'-h' is given to the program"},
      {{"--not-an-option"}, 0, ""},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> notes = given(c.words).notes;
    EXPECT_EQ(notes.size(), c.notes) << c.words.front();
    if (c.notes > 0 && !notes.empty()) {
      EXPECT_NE(notes.front().find(c.says), std::string::npos) << notes.front();
    }
  }
}

// A host path on a drive of the machine reaches the program as the DOS path of that place, the
// whole word one name, absolute or relative to the working folder.
TEST_F(ArgumentNotesTest, AHostPathOnAMachineDriveIsGivenAsItsDosPath) {
  const fs::path file = hostPath("C/SND/a long name take.wav");
  const fs::path relative = fs::relative(file);
  ASSERT_FALSE(relative.empty());
  for (const std::string& word : {file.string(), relative.string()}) {
    const frontend::ProgramArguments a = given({"/play", word, "C:\\SND\\SHORT.WAV"});
    EXPECT_EQ(a.commandLine, "/play C:\\SND\\ALONGN~1.WAV C:\\SND\\SHORT.WAV") << word;
    EXPECT_EQ(a.notes, std::vector<std::string>{"'" + word + "' is a host path; the program is given its DOS path C:\\SND\\ALONGN~1.WAV"});
  }
  // A file still to be made there has its 8.3 form.
  EXPECT_EQ(given({hostPath("C/SND/NEW.WAV").string()}).commandLine, "C:\\SND\\NEW.WAV");
}

}  // namespace
}  // namespace px::testing
