// The end of the player: the disc plays on to two seconds before the end of its last track.
#include "discdeck/tests/player_fixture.h"

#include "discdeck/player_state.h"

namespace discdeck::testing {
namespace {

class ExitTest : public PlayerTest {};

TEST_F(ExitTest, DiscPlaysOnToTwoSecondsBeforeTheEnd) {
  struct Case {
    const char* name;
    TrackSpec last;
    std::string expected;   // the last play's range, "" = none after the close
  };
  const Case cases[] = {
      {"3:01", minutes(3, 1), rangeTo(tmsf(3, 2, 59, 0))},
      {"3:00", minutes(3, 0), rangeTo(tmsf(3, 2, 58, 0))},
      {"0:01", minutes(0, 1), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    insertDisc(writeDisc(std::string("EXIT") + c.name[0], {minutes(0, 4), minutes(0, 5), c.last}));
    startPlayer();
    command(CMD_PLAY);
    clearMci();
    post(playerWindow(), iacMessage(), 2, 0);  // the host's close
    EXPECT_EQ(playerWindow(), 0);
    const auto played = plays();
    if (c.expected.empty()) {
      EXPECT_TRUE(played.empty());
    } else {
      ASSERT_EQ(played.size(), 1u);
      EXPECT_EQ(played[0].range, c.expected);
    }
    // The device is closed after the play; the audio goes on.
    const auto calls = mciCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().command, "close");
    ejectDisc();
  }
}

}  // namespace
}  // namespace discdeck::testing
