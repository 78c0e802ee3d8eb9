// [CD Player] in PX-4100.INI: written by crudini, the probe's frame window read from it, the
// values written back at exit and read by python3's configparser.
#include "discdeck/tests/player_fixture.h"

#include "discdeck/player_state.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

namespace discdeck::testing {
namespace {

class SettingsTest : public PlayerTest {
 protected:
  std::string ini() const { return hostPath("C/WINDOWS/PX-4100.INI").string(); }
  // One crudini run writes the case's keys (an ini section merged from its input).
  void write(const std::string& keys) {
    const std::string command = "printf '[CD Player]\\n" + keys + "' | crudini --merge '" + ini() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  // One python3 run reads StartFrame and StopFrame back from each of `files`, a line each.
  static std::vector<std::string> readBack(const std::vector<std::string>& files) {
    std::string command = "python3 -c \"import configparser,sys\nfor f in sys.argv[1:]:\n"
                          "  c=configparser.ConfigParser(); c.optionxform=str; c.read(f); s=c['CD Player']; "
                          "print(s['StartFrame'], s['StopFrame'])\"";
    for (const std::string& f : files) command += " '" + f + "'";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      std::array<char, 128> chunk{};
      while (std::fgets(chunk.data(), static_cast<int>(chunk.size()), pipe) != nullptr) out += chunk.data();
      ::pclose(pipe);
    }
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

TEST_F(SettingsTest, FrameWindowIsCheckedAndWrittenBack) {
  if (!px::testing::requireTool("crudini") || !px::testing::requireTool("python3")) return;
  struct Case {
    const char* name;
    const char* keys;   // the lines crudini writes ("": no settings file at all)
    int startFrame, stopFrame;
  };
  const Case cases[] = {
      {"no keys", "", 0, 5},
      {"start after stop", "StartFrame = 10\\nStopFrame = 8\\n", 0, 5},
      {"stop past the first second", "StartFrame = 0\\nStopFrame = 61\\n", 0, 5},
      {"negative start", "StartFrame = -3\\nStopFrame = 5\\n", 0, 5},
      {"a valid window stays", "StartFrame = 2\\nStopFrame = 9\\n", 2, 9},
  };
  std::vector<std::string> written;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(ini());
    if (*c.keys) write(c.keys);
    insertDisc(writeDisc("FRAMES", {minutes(0, 4), minutes(0, 5)}));
    startPlayer();
    clearMci();
    command(CMD_NEXT);   // the muted probe plays the window of track 2
    const auto played = plays();
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.front().range, rangeOf(tmsf(2, 0, 0, c.startFrame), tmsf(2, 0, 0, c.stopFrame)));
    post(playerWindow(), iacMessage(), 2, 0);
    written.push_back((machineDir() / (std::to_string(written.size()) + ".INI")).string());
    std::filesystem::copy_file(ini(), written.back());
    ejectDisc();
  }
  const std::vector<std::string> values = readBack(written);
  ASSERT_EQ(values.size(), std::size(cases));
  for (std::size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(values[i], std::to_string(cases[i].startFrame) + " " + std::to_string(cases[i].stopFrame)) << cases[i].name;
}

}  // namespace
}  // namespace discdeck::testing
