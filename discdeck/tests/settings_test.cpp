// [CD Player] in PX-4100.INI: written by crudini, the probe's frame window read from it, the
// values written back at exit and read by python3's configparser.
#include "discdeck/tests/player_fixture.h"

#include "discdeck/player_state.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace discdeck::testing {
namespace {

class SettingsTest : public PlayerTest {
 protected:
  std::string ini() const { return hostPath("C/WINDOWS/PX-4100.INI").string(); }
  void set(const char* key, const char* value) {
    const std::string command = "crudini --set '" + ini() + "' 'CD Player' " + key + " " + value;
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  std::string readBack() {
    const std::string command = "python3 -c \"import configparser,sys; c=configparser.ConfigParser(); "
                                "c.optionxform=str; c.read(sys.argv[1]); s=c['CD Player']; "
                                "print(s['StartFrame'], s['StopFrame'])\" '" + ini() + "'";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      std::array<char, 128> chunk{};
      while (std::fgets(chunk.data(), static_cast<int>(chunk.size()), pipe) != nullptr) out += chunk.data();
      ::pclose(pipe);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
};

TEST_F(SettingsTest, FrameWindowIsCheckedAndWrittenBack) {
  if (!px::testing::requireTool("crudini") || !px::testing::requireTool("python3")) return;
  struct Case {
    const char* name;
    const char* start;   // nullptr: the key is not written
    const char* stop;
    int startFrame, stopFrame;
  };
  const Case cases[] = {
      {"no keys", nullptr, nullptr, 0, 5},
      {"start after stop", "10", "8", 0, 5},
      {"stop past the first second", "0", "61", 0, 5},
      {"negative start", "-3", "5", 0, 5},
      {"a valid window stays", "2", "9", 2, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(ini());
    if (c.start) set("StartFrame", c.start);
    if (c.stop) set("StopFrame", c.stop);
    insertDisc(writeDisc("FRAMES", {minutes(0, 4), minutes(0, 5)}));
    startPlayer();
    clearMci();
    command(CMD_NEXT);   // the muted probe plays the window of track 2
    const auto played = plays();
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.front().range, rangeOf(tmsf(2, 0, 0, c.startFrame), tmsf(2, 0, 0, c.stopFrame)));
    post(playerWindow(), iacMessage(), 2, 0);
    EXPECT_EQ(readBack(), std::to_string(c.startFrame) + " " + std::to_string(c.stopFrame));
    ejectDisc();
  }
}

}  // namespace
}  // namespace discdeck::testing
